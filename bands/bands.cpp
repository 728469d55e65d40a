// Band, mode and propagation tables, the band file and INTERNAL\BANDINFO.TXT.
#include "bands/bands.h"

#include <array>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "model/config.h"
#include "model/settings.h"
#include "model/qso.h"
#include "platform/fs.h"
#include "ui/menu.h"
#include "util/files.h"
#include "util/text.h"

char edi_band_code[BMP_SLOTS];
const char *edi_band_text[BMP_SLOTS];
int (*bmp_conf_setup)(int on) = nullptr;

namespace {

constexpr const char *kModule = "D_BMPSEL";
constexpr std::size_t kNameMax = 4;
constexpr std::size_t kBandInfoMax = 100;
constexpr const char *kBandInfoFile = "INTERNAL\\BANDINFO.TXT";

// Lines longer than this are cut (the rest of the line is ignored); a band
// file written from 19 bands with long EDI texts stays well below it.
constexpr std::size_t kLineLimit = 4096;
// Where the band, mode and propagation choice menus open.
constexpr int kMenuRow = 5;
constexpr int kMenuCol = 35;

using NameTable = std::array<std::string, BMP_SLOTS>;

struct BmpState {
    std::array<NameTable, 3> names;          // empty text = empty slot
    std::array<std::int32_t, BMP_SLOTS> mhz{};
    std::array<std::string, BMP_SLOTS> edi_text;
    std::unique_ptr<BandInfoList> band_info;  // loaded by cbc_read
};
BmpState bmp;

// ---- what the tables need of files, the configuration and the log ----

// Reads the lines of a text file (line ends removed, each line cut to max
// characters); false when the file cannot be read.
bool bmp_io_read_lines(const std::string &path, std::size_t max, std::vector<std::string> *lines)
{
    std::string text;
    lines->clear();
    if (!fs_read_file(path.c_str(), &text, true))
        return false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, std::min(end - pos, max));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines->push_back(std::move(line));
        pos = end + 1;
    }
    return true;
}

// Replaces a text file whole (CR LF line ends).
bool bmp_io_write_lines(const std::string &path, const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &l : lines)
        text += l + "\n";
    return fs_write_file(path.c_str(), text, true);
}

[[noreturn]] void bmp_io_fatal(const char *message, const char *module, int line)
{
    error_exit(message, module, line);
}

bool bmp_io_band_used(int slot)
{
    return contest.band[slot].used_in_log != 0;
}

bool bmp_io_band_in_contest(int slot)
{
    return contest.band[slot].in_contest != 0;
}

// Band of the QSO in the entry line, -1 when there is none.
int bmp_io_entry_band()
{
    const int slot = my.qso_current;
    if (slot < 0 || slot >= LOGGEN_SIZE || !loggen[static_cast<std::size_t>(slot)])
        return -1;
    return loggen[static_cast<std::size_t>(slot)]->band;
}

// A slot the log offers: bands "Band used in log", modes "Used mode",
// propagations "Used propagations".
bool bmp_io_enabled(int kind, int slot)
{
    switch (kind) {
    case BMP_BAND: return contest.band[slot].used_in_log != 0;
    case BMP_MODE: return contest.mode_used[slot] != 0;
    default: return contest.prop_used[slot] != 0;
    }
}

// The operator's choice from a menu of names (counted from 1, 0 after Esc),
// opened with the highlight on select (from 1).
int bmp_io_menu(const char *title, const std::vector<std::string> &names, int select)
{
    std::vector<const char *> texts;
    for (const std::string &n : names)
        texts.push_back(n.c_str());
    texts.push_back(nullptr);
    return fixed_menu(kMenuRow, kMenuCol, select, title, texts.data(), 0);
}

const char *const kDefaultLines[6] = {
    "50M;144M;432M;1.3G;2.3G;3.4G;5.7G;10G;24G;",
    "50;144;432;1296;2320;3400;5668;10368;24048;",
    "50 MHz;144 MHz;432 MHz;1,3 GHz;2,3 GHz;3,4 GHz;5,7 GHz;10 GHz;24 GHz;",
    "A;C;E;G;H;I;J;K;L;",
    // "MGM" (the digital modes) behind the older list, so that the mode
    // slots of configurations written before it keep their meaning.
    "SSB;CW;FM;AM;RTTY;SSTV;ATV;????;MGM",
    "TR;AUR;AUE;ES;MS;BS;F2;ION;FAI;TEP;EME;SAT",
};

// Publishes the EDI texts of the state through edi_band_text.
void publish_edi_text()
{
    for (int i = 0; i < BMP_SLOTS; ++i)
        edi_band_text[i] = bmp.edi_text[static_cast<std::size_t>(i)].c_str();
}

// Empties the name tables, the frequencies and the EDI texts and codes.
void clear_tables()
{
    for (auto &table : bmp.names)
        table = NameTable{};
    bmp.mhz.fill(0);
    for (auto &t : bmp.edi_text)
        t.clear();
    publish_edi_text();
    std::memset(edi_band_code, 0, sizeof edi_band_code);
}

// Splits a list line into its elements at ";" and line ends; empty elements
// are dropped.
std::vector<std::string> split_list(const std::string &line)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
        if (c == ';' || c == '\n' || c == '\r') {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

int number_in(const NameTable &table, int kind, const char *name);

// Fills one name table from a list line by the list rule: propagation names
// are translated, every name is cut to 4 characters, repeats are skipped.
// Returns false when the list yields no name or more than 19 different ones;
// the table is then left as it was.
bool fill_table(int kind, const std::string &line)
{
    NameTable table;
    int used = 0;
    for (std::string element : split_list(line)) {
        if (kind == BMP_PROP)
            element = change_prop(element.c_str());
        if (element.size() > kNameMax)
            element.resize(kNameMax);
        if (number_in(table, kind, element.c_str()) >= 0)
            continue;
        if (used >= BMP_SLOTS)
            return false;
        table[static_cast<std::size_t>(used++)] = element;
    }
    if (used == 0)
        return false;
    bmp.names[static_cast<std::size_t>(kind)] = table;
    return true;
}

int number_in(const NameTable &table, int kind, const char *name)
{
    if (!name)
        return -1;
    // Bands skip their leading blanks before the name is cut to 4 characters,
    // so that " 144M" finds 144M.
    if (kind == BMP_BAND)
        while (*name == ' ')
            ++name;
    char key[kNameMax + 1] = {};
    std::strncpy(key, name, kNameMax);
    const char *k = key;
    if (kind != BMP_BAND) {
        for (int i = 3; i >= 1; --i)
            if (key[i] == ' ')
                key[i] = '\0';
        if (key[0] == ' ')
            return -1;
    }
    for (int i = 0; i < BMP_SLOTS; ++i) {
        const std::string &slot = table[static_cast<std::size_t>(i)];
        if (slot.empty())
            return -1;
        if (slot == k)
            return i;
    }
    return -1;
}

int used_slots(int kind)
{
    int n = 0;
    while (n < BMP_SLOTS && !bmp.names[static_cast<std::size_t>(kind)][static_cast<std::size_t>(n)].empty())
        ++n;
    return n;
}

// Band file path of a configuration: CONFIG\<name>.PMB in the configuration
// directory, <dir>DORVEN.PMB anywhere else.
std::string band_file_path(const char *name, const char *dir)
{
    const std::string d = dir ? dir : "";
    bool config = d.size() == 7;
    for (std::size_t i = 0; config && i < 7; ++i)
        config = std::toupper(static_cast<unsigned char>(d[i])) == "CONFIG\\"[i];
    if (config)
        return d + (name ? name : "") + ".PMB";
    return d + "DORVEN.PMB";
}

bool write_lines(const std::string &path, const std::vector<std::string> &lines)
{
    return bmp_io_write_lines(path, lines);
}

// The line of a table written to the band file: each element followed by ";".
std::string table_line(int kind)
{
    std::string line;
    for (int i = 0; i < used_slots(kind); ++i)
        line += bmp.names[static_cast<std::size_t>(kind)][static_cast<std::size_t>(i)] + ";";
    return line;
}

// Replaces EDI texts (text = true) or codes of the bands from the band
// information list; false when the list cannot be loaded.
bool fill_from_band_info(bool text)
{
    const BandInfoList *list = cbc_read();
    if (!list)
        return false;
    const std::size_t n = std::min<std::size_t>(list->name.size(), BMP_SLOTS);
    for (std::size_t i = 0; i < n; ++i) {
        const int slot = number_in(bmp.names[BMP_BAND], BMP_BAND, list->name[i].c_str());
        if (slot < 0)
            continue;
        if (text)
            bmp.edi_text[static_cast<std::size_t>(slot)] = list->edi_text[i];
        else
            edi_band_code[slot] = list->edi_code[i];
    }
    cbc_read();
    publish_edi_text();
    return true;
}

// Reads the data lines of a text file: comment lines ("*") are dropped and at
// most 7 data lines are kept (a seventh already makes the file invalid).
std::vector<std::string> data_lines(const std::string &path)
{
    std::vector<std::string> all;
    bmp_io_read_lines(path, kLineLimit, &all);
    std::vector<std::string> out;
    for (const std::string &l : all) {
        if (!l.empty() && l[0] == '*')
            continue;
        out.push_back(l);
        if (out.size() > 6)
            break;
    }
    return out;
}

bool enabled(int kind, int slot)
{
    if (slot < 0 || slot >= BMP_SLOTS)
        return false;
    if (bmp.names[static_cast<std::size_t>(kind)][static_cast<std::size_t>(slot)].empty())
        return false;
    return bmp_io_enabled(kind, slot);
}

} // namespace

const char *change_prop(const char *name)
{
    if (!name)
        return name;
    if (std::strcmp(name, "A") == 0)
        return "AUR";
    if (std::strcmp(name, "AE") == 0)
        return "AUE";
    if (std::strcmp(name, "T") == 0)
        return "TR";
    return name;
}

bool bmp_file_ok(const char *name, const char *dir)
{
    const std::string path = band_file_path(name, dir);
    return fs_exists(path.c_str()) && data_lines(path).size() == 6;
}

int bmp_init(const char *name, const char *dir)
{
    const std::string path = band_file_path(name, dir);
    std::vector<std::string> lines = data_lines(path);
    if (lines.size() != 6) {
        lines.assign(std::begin(kDefaultLines), std::end(kDefaultLines));
        write_lines(path, lines);
    }
    for (int kind = BMP_BAND; kind <= BMP_PROP; ++kind)
        bmp.names[static_cast<std::size_t>(kind)] = NameTable{};
    if (!fill_table(BMP_BAND, lines[0]))
        bmp_io_fatal("Init band info", kModule, __LINE__);
    if (!fill_table(BMP_MODE, lines[4]))
        bmp_io_fatal("Init mode info", kModule, __LINE__);
    if (!fill_table(BMP_PROP, lines[5]))
        bmp_io_fatal("Init prop info", kModule, __LINE__);
    const int bands = used_slots(BMP_BAND);

    const std::vector<std::string> mhz = split_list(lines[1]);
    if (static_cast<int>(mhz.size()) < bands)
        bmp_io_fatal("Init MHz info", kModule, __LINE__);
    bmp.mhz.fill(0);
    for (int i = 0; i < bands; ++i)
        bmp.mhz[static_cast<std::size_t>(i)] =
            static_cast<std::int32_t>(std::strtol(mhz[static_cast<std::size_t>(i)].c_str(), nullptr, 10));

    for (auto &t : bmp.edi_text)
        t.clear();
    const std::vector<std::string> texts = split_list(lines[2]);
    if (static_cast<int>(texts.size()) >= bands) {
        for (int i = 0; i < bands; ++i)
            bmp.edi_text[static_cast<std::size_t>(i)] = texts[static_cast<std::size_t>(i)];
        publish_edi_text();
    } else if (!fill_from_band_info(true)) {
        bmp_io_fatal("Init EDI text info", kModule, __LINE__);
    }

    std::memset(edi_band_code, 0, sizeof edi_band_code);
    const std::vector<std::string> codes = split_list(lines[3]);
    if (!codes.empty() && codes[0].size() == 1 && static_cast<int>(codes.size()) >= bands) {
        for (int i = 0; i < bands; ++i)
            edi_band_code[i] = codes[static_cast<std::size_t>(i)][0];
    } else if (!fill_from_band_info(false)) {
        bmp_io_fatal("Init EDI code info", kModule, __LINE__);
    }
    publish_edi_text();

    if (bmp_conf_setup && bmp_conf_setup(1) < 0)
        bmp_io_fatal("Init conf info", kModule, __LINE__);
    return 1;
}

int bmp_set_file(const char *name, const char *dir)
{
    const int bands = used_slots(BMP_BAND);
    std::vector<std::string> lines(6);
    lines[0] = table_line(BMP_BAND);
    for (int i = 0; i < bands; ++i) {
        lines[1] += std::to_string(bmp.mhz[static_cast<std::size_t>(i)]) + ";";
        lines[2] += bmp.edi_text[static_cast<std::size_t>(i)] + ";";
        lines[3] += std::string(1, edi_band_code[i] ? edi_band_code[i] : ' ') + ";";
    }
    lines[4] = table_line(BMP_MODE);
    lines[5] = table_line(BMP_PROP);
    return write_lines(band_file_path(name, dir), lines) ? 1 : 0;
}

void bmp_clear()
{
    clear_tables();
    if (bmp_conf_setup)
        bmp_conf_setup(0);
}

void bmp_reset()
{
    bmp.band_info.reset();
    clear_tables();
    bmp_conf_setup = nullptr;
}

const char *bmp_text(int kind, int slot)
{
    if (kind < BMP_BAND || kind > BMP_PROP || slot < 0 || slot >= BMP_SLOTS)
        return nullptr;
    const std::string &s = bmp.names[static_cast<std::size_t>(kind)][static_cast<std::size_t>(slot)];
    return s.empty() ? nullptr : s.c_str();
}

int bmp_number(int kind, const char *name)
{
    if (kind < BMP_BAND || kind > BMP_PROP)
        return -1;
    return number_in(bmp.names[static_cast<std::size_t>(kind)], kind, name);
}

std::int32_t mhz_of_band(int slot)
{
    if (slot < 0 || slot >= BMP_SLOTS)
        return 0;
    return bmp.mhz[static_cast<std::size_t>(slot)];
}

int band_of_fq(int form, std::int32_t mhz)
{
    const int bands = used_slots(BMP_BAND);
    for (int i = 0; i < bands; ++i) {
        // In 64 bits: a band file may hold any 32-bit MHz value.
        const std::int64_t m = bmp.mhz[static_cast<std::size_t>(i)];
        if (m - m / 10 <= mhz && mhz <= m + m / 10) {
            if (form != 0)
                return i;
            int flags = 0;
            if (bmp_io_band_used(i))
                flags |= 1;
            if (bmp_io_band_in_contest(i))
                flags |= 2;
            if (bmp_io_entry_band() == i)
                flags |= 4;
            return flags;
        }
    }
    return form != 0 ? -1 : 0;
}

bool band_has_fq(int slot, double mhz)
{
    if (slot < 0 || slot >= used_slots(BMP_BAND) || !std::isfinite(mhz) || mhz < 0 || mhz > 2147483647.0)
        return false;
    const std::int64_t m = bmp.mhz[static_cast<std::size_t>(slot)];
    const std::int64_t whole = static_cast<std::int64_t>(mhz);
    return m > 0 && m - m / 10 <= whole && whole <= m + m / 10;
}

int bmp_select(int kind, int step, int current)
{
    if (kind < BMP_BAND || kind > BMP_PROP || current < -1 || current >= BMP_SLOTS)
        return -1;
    if (step == 1) {
        for (int k = 1; k <= BMP_SLOTS; ++k) {
            const int slot = (current + k) % BMP_SLOTS;
            if (slot == current)
                return current;
            if (enabled(kind, slot))
                return slot;
        }
        return current >= 0 ? current : -1;
    }
    std::vector<std::string> names;
    int select = 1;
    for (int i = 0; i < BMP_SLOTS; ++i) {
        if (!enabled(kind, i))
            continue;
        if (i == current)
            select = static_cast<int>(names.size()) + 1;
        names.push_back(bmp.names[static_cast<std::size_t>(kind)][static_cast<std::size_t>(i)]);
    }
    if (names.size() < 2)
        return -1;
    static const char *const titles[3] = {"Select band", "Select mode", "Select prop"};
    const int chosen = bmp_io_menu(titles[kind], names, select);
    if (chosen < 1 || chosen > static_cast<int>(names.size()))
        return -1;
    return bmp_number(kind, names[static_cast<std::size_t>(chosen - 1)].c_str());
}

int new_mode_prop()
{
    std::vector<std::string> lines;
    if (!bmp_io_read_lines(kBandInfoFile, kLineLimit, &lines))
        return 0;
    bool mode = false, prop = false;
    for (const std::string &l : lines) {
        if (l.compare(0, 5, "MODE=") == 0)
            mode = fill_table(BMP_MODE, l.substr(5)) || mode;
        else if (l.compare(0, 5, "PROP=") == 0)
            prop = fill_table(BMP_PROP, l.substr(5)) || prop;
    }
    return (mode ? 1 : 0) + (prop ? 1 : 0);
}

const BandInfoList *cbc_read()
{
    if (bmp.band_info) {
        bmp.band_info.reset();
        return nullptr;
    }
    std::vector<std::string> lines;
    if (!bmp_io_read_lines(kBandInfoFile, kLineLimit, &lines))
        return nullptr;
    auto list = std::make_unique<BandInfoList>();
    for (const std::string &l : lines) {
        if (list->name.size() >= kBandInfoMax)
            break;
        if (l.empty() || l[0] < '0' || l[0] > '9')
            continue;
        const std::vector<std::string> fields = split_fields(l, ';');
        if (fields.size() < 4 || fields[0].empty() || fields[3].empty())
            continue;
        std::string name = fields[0];
        if (name.size() > kNameMax)
            name.resize(kNameMax);
        list->name.push_back(name);
        list->mhz.push_back(fields[1]);
        list->edi_text.push_back(fields[2]);
        list->edi_code.push_back(fields[3][0]);
    }
    if (list->name.empty())
        return nullptr;
    bmp.band_info = std::move(list);
    return bmp.band_info.get();
}
