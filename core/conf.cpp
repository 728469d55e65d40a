// Contest configuration: the binary parts of the templates and of DORVEN.CFG,
// the station information file, the template manager with its set-up
// dialogs, the band check, the DXCC country file choice and the first-run
// easy setup.
#include "core/conf.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "log/checks.h"
#include "log/logwin.h"
#include "scoring/points.h"
#include "geo/locator.h"
#include "platform/fs.h"
#include "ui/edit.h"
#include "ui/filesel.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/files.h"
#include "util/lebytes.h"
#include "util/text.h"

namespace {

// Relative directory of all templates; it is joined in front of a name and one of the extensions
// below.
constexpr const char *kConfigDir = "CONFIG\\";
// Indexed by template kind, as are kListTitle, kTemplateDialog and the part sizes in
// conf_template_rw, so CONF_CONTEST, CONF_STATION and CONF_ADDRESS must stay 0, 1 and 2.
constexpr const char *kExt[3] = {".CNF", ".STN", ".ADR"};
// A part whose stored version is below 100 is not decoded, and the current values in memory stay
// as they were.
constexpr int kMinVersion = 100;
constexpr int kMaxListed = 18;         // band, mode and propagation lines of the dialogs
// Longer .SIN lines are cut to this length on reading.
constexpr std::size_t kSinLineMax = 4096;
// Written as the first line of every .SIN file. Lines beginning with "*" are skipped on reading
// and dropped on rewriting, so the header never doubles.
constexpr const char *kSinHead = "* Station info file";
// Always the last entry of the DXCC list, and the fallback when no stored name matches a file.
constexpr const char *kDefaultCty = "CTY.DAT";

// ---------------------------------------------------------------- byte parts

// The writer and reader of one part of a file held in b, at offsets counted
// from byte at of b.
LeWriter part_out(std::string &b, std::size_t at)
{
    // The writer has no bound of its own, so the caller sizes b first (a zero-filled buffer of the
    // part's size) and every offset must lie inside it.
    return LeWriter{reinterpret_cast<uint8_t *>(b.data()) + at};
}

LeReader part_in(const std::string &b, std::size_t at)
{
    // The reader is bounded by the bytes left after at, so at must not exceed b.size();
    // read_part_file checks the size first.
    return LeReader{reinterpret_cast<const uint8_t *>(b.data()) + at, b.size() - at};
}

// Each part begins with its version as a little-endian 16-bit number, and its record follows two
// bytes later.
int16_t version_at(const std::string &b, std::size_t at)
{
    int16_t v = 0;
    part_in(b, at).i16(0, v);
    return v;
}

// The contest record's fields at their offsets; one list for both directions.
template <class IO, class Rec> void contest_fields(IO &io, Rec &c)
{
    namespace o = contest_offset;
    // One list serves both directions: IO is an LeWriter when encoding and an LeReader when
    // decoding, so a field added here is written and read at the same offset, counted from the
    // record's start.
    io.i16(o::valid_locator, c.valid_locator);
    io.i16(o::max_qso_number, c.max_qso_number);
    io.i16(o::qso_number_band, c.qso_number_band);
    io.i16(o::point_calculation, c.point_calculation);
    io.i16(o::log_type, c.log_type);
    io.i16(o::edi_log, c.edi_log);
    io.i16(o::dup_timeout, c.dup_timeout);
    io.i16(o::qso_message, c.qso_message);
    io.bytes(o::contest_name, c.contest_name, sizeof c.contest_name);
    io.bytes(o::contest_section, c.contest_section, sizeof c.contest_section);
    io.bytes(o::contest_ops, c.contest_ops, sizeof c.contest_ops);
    io.bytes(o::spare114, c.spare114, sizeof c.spare114);
    for (int k = 0; k < CONF_BANDS; ++k) {
        // Band entries are CONTEST_BAND_SIZE bytes apart; eleven 16-bit fields take bytes 0 to 21
        // of each, and the spare bytes follow.
        const std::size_t at = o::band + CONTEST_BAND_SIZE * static_cast<std::size_t>(k);
        auto &e = c.band[k];
        io.i16(at + 0, e.used_in_log);
        io.i16(at + 2, e.in_contest);
        io.i16(at + 4, e.min_points);
        io.i16(at + 6, e.max_points);
        io.i16(at + 8, e.band_multiplier);
        io.i16(at + 10, e.loc_multiplier);
        io.i16(at + 12, e.loc_bonus);
        io.i16(at + 14, e.msg_multiplier);
        io.i16(at + 16, e.msg_bonus);
        io.i16(at + 18, e.dxcc_multiplier);
        io.i16(at + 20, e.dxcc_bonus);
        io.bytes(at + 22, e.spare, sizeof e.spare);
    }
    // Inside the last band entry's spare tail: after it in both directions.
    io.i16(o::dup_call_check, c.dup_call_check);
    io.i16(o::cabrillo_log, c.cabrillo_log);
    io.bytes(o::cabrillo_contest, c.cabrillo_contest, sizeof c.cabrillo_contest);
    io.bytes(o::spare674, c.spare674, sizeof c.spare674);
    // The mode flags and the propagation flags are 16-bit values stored 4 bytes apart.
    for (int i = 0; i < CONF_MODES; ++i)
        io.i16(o::mode_used + 4 * static_cast<std::size_t>(i), c.mode_used[i]);
    io.i16(o::qso_number_mode, c.qso_number_mode);
    io.bytes(o::spare754, c.spare754, sizeof c.spare754);
    for (int i = 0; i < CONF_PROPS; ++i)
        io.i16(o::prop_used + 4 * static_cast<std::size_t>(i), c.prop_used[i]);
    io.bytes(o::message_text, c.message_text, sizeof c.message_text);
}

// Each band's station entry holds its spare bytes at offset 0 and its description text from offset
// 2.
template <class IO, class Rec> void station_fields(IO &io, Rec &s)
{
    namespace o = station_offset;
    io.bytes(o::call, s.call, sizeof s.call);
    io.bytes(o::locator, s.locator, sizeof s.locator);
    io.bytes(o::smfg, s.smfg, sizeof s.smfg);
    io.bytes(o::operators, s.operators, sizeof s.operators);
    io.bytes(o::log_dir_name, s.log_dir_name, sizeof s.log_dir_name);
    io.bytes(o::qth_address1, s.qth_address1, sizeof s.qth_address1);
    io.bytes(o::qth_address2, s.qth_address2, sizeof s.qth_address2);
    for (int k = 0; k < CONF_BANDS; ++k) {
        const std::size_t at = o::band_info + STATION_BAND_SIZE * static_cast<std::size_t>(k);
        io.bytes(at, s.band_info[k].spare, sizeof s.band_info[k].spare);
        io.bytes(at + 2, s.band_info[k].text, sizeof s.band_info[k].text);
    }
}

template <class IO, class Rec> void address_fields(IO &io, Rec &a)
{
    namespace o = address_offset;
    io.bytes(o::name, a.name, sizeof a.name);
    io.bytes(o::call, a.call, sizeof a.call);
    io.bytes(o::addr1, a.addr1, sizeof a.addr1);
    io.bytes(o::addr2, a.addr2, sizeof a.addr2);
    io.bytes(o::postal_code, a.postal_code, sizeof a.postal_code);
    io.bytes(o::city, a.city, sizeof a.city);
    io.bytes(o::country, a.country, sizeof a.country);
    io.bytes(o::phone, a.phone, sizeof a.phone);
    io.bytes(o::email, a.email, sizeof a.email);
    io.bytes(o::bbs, a.bbs, sizeof a.bbs);
    io.bytes(o::club, a.club, sizeof a.club);
}


// ------------------------------------------------------------- DXCC files

struct DxccList {
    // Built by dxcc_list_build; labels points into the strings of names, so both are rebuilt
    // together.
    std::vector<std::string> names;     // "CTY_xx.DAT" sorted, then "CTY.DAT"
    std::vector<const char *> labels;   // the same, null-terminated (the dialog's choice)
    int choice = 0;                     // index of dxcc_file_name in names
};
// Shared with the "DXCC file" choice of the general dialog, which edits dxcc.choice directly.
DxccList dxcc;

bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }

// "CTY_" two letters A-Z ".DAT" (upper case).
bool is_cty_letters_name(const std::string &n)
{
    // The test is exact and case-sensitive, so callers upper-case the name first; "cty_sm.dat"
    // passes only after that step.
    return n.size() == 10 && n.compare(0, 4, "CTY_") == 0 && is_letter(n[4]) && is_letter(n[5]) &&
           n.compare(6, 4, ".DAT") == 0;
}

void dxcc_list_build()
{
    dxcc.names.clear();
    for (const FsEntry &e : fs_find("INFO\\CTY_??.DAT", 0)) {
        std::string n = e.name;
        for (char &ch : n)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (is_cty_letters_name(n) && std::find(dxcc.names.begin(), dxcc.names.end(), n) == dxcc.names.end())
            dxcc.names.push_back(n);
    }
    std::sort(dxcc.names.begin(), dxcc.names.end());
    dxcc.names.push_back(kDefaultCty);
    dxcc.labels.clear();
    for (const std::string &n : dxcc.names)
        dxcc.labels.push_back(n.c_str());
    dxcc.labels.push_back(nullptr);
    // The default choice is the last entry, "CTY.DAT"; it changes only when dxcc_file_name equals
    // a listed name exactly.
    dxcc.choice = static_cast<int>(dxcc.names.size()) - 1;
    for (std::size_t i = 0; i < dxcc.names.size(); ++i)
        if (dxcc.names[i] == dxcc_file_name)
            dxcc.choice = static_cast<int>(i);
}

// The stored letters (bits 1 to 10 of the qso_message word) select a listed
// name, else "CTY.DAT".
void dxcc_choose(int16_t word)
{
    dxcc_list_build();
    // Bits 1 to 10 hold two 5-bit letter codes, and bit 0 is the message flag. For example, a word
    // of 1242 gives bits 621, so the letters are 621 >> 5 = 19 ('S') and 621 & 31 = 13 ('M'),
    // which names "CTY_SM.DAT".
    const int bits = (static_cast<uint16_t>(word) >> 1) & 0x3FF;
    std::string chosen = kDefaultCty;
    if (bits) {
        std::string want = "CTY_";
        want += static_cast<char>(((bits >> 5) & 0x1F) + 64);
        want += static_cast<char>((bits & 0x1F) + 64);
        want += ".DAT";
        // The decoded name is taken only if that file is in the list; otherwise the default stays.
        if (std::find(dxcc.names.begin(), dxcc.names.end(), want) != dxcc.names.end())
            chosen = want;
    }
    copy_text(dxcc_file_name, chosen);
    // Built a second time so that dxcc.choice points at the name just chosen.
    dxcc_list_build();
}

// Bits 1 to 10 of the stored qso_message word for dxcc_file_name.
int dxcc_bits()
{
    std::string n = dxcc_file_name;
    for (char &ch : n)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (!is_cty_letters_name(n))
        return 0;
    // The inverse of dxcc_choose: for "CTY_SM.DAT" the result is (19 << 6) | (13 << 1) = 1242. Any
    // other name, "CTY.DAT" included, gives 0, which reads back as the default.
    return (((n[4] - 64) & 0x1F) << 6) | (((n[5] - 64) & 0x1F) << 1);
}

void dxcc_chosen(int index)
{
    // An index outside the list leaves the file name unchanged.
    if (index >= 0 && index < static_cast<int>(dxcc.names.size()))
        copy_text(dxcc_file_name, dxcc.names[static_cast<std::size_t>(index)]);
}

// ------------------------------------------------------------- part coding

void encode_contest(std::string &b, std::size_t at)
{
    ContestRecord c = contest;
    // Packs the EDI flag into bit 0, the weekday into bits 1 to 4 and the week into bits 5 to 8.
    // For example, flag 1, weekday 6 and week 2 give 1 | 12 | 64 = 77.
    c.edi_log = static_cast<int16_t>((contest.edi_log & 1) | ((contestDay & 0xF) << 1) | ((contestWeek & 0xF) << 5));
    c.qso_message = static_cast<int16_t>((contest.qso_message & 1) | dxcc_bits());
    part_out(b, at).i16(0, CONF_VERSION);
    LeWriter rec = part_out(b, at + 2);
    contest_fields(rec, c);
    // After writing, the globals keep only the flag bits. The packed values live in the file, and
    // in memory they stay in contestDay, contestWeek and dxcc_file_name.
    contest.edi_log &= 1;
    contest.qso_message &= 1;
}

// The Cabrillo choice and name lie in bytes that older files left unused:
// only a 1 turns the log on, and a name with any byte outside the printable
// ASCII characters (never typed in the set-up) is taken as none.
void cabrillo_read(ContestRecord &c)
{
    c.cabrillo_log = c.cabrillo_log == 1 ? 1 : 0;
    terminate_field(c.cabrillo_contest);
    for (const char *p = c.cabrillo_contest; *p; ++p)
        if (static_cast<unsigned char>(*p) < 32 || static_cast<unsigned char>(*p) > 126) {
            std::memset(c.cabrillo_contest, 0, sizeof c.cabrillo_contest);
            break;
        }
}

void decode_contest(const std::string &b, std::size_t at)
{
    if (version_at(b, at) < kMinVersion)
        return;
    // Starts from the current record, so any member that contest_fields does not list keeps its
    // value in memory.
    ContestRecord c = contest;
    LeReader in = part_in(b, at + 2);
    contest_fields(in, c);
    terminate_field(c.contest_name);
    terminate_field(c.contest_section);
    terminate_field(c.contest_ops);
    terminate_field(c.message_text);
    cabrillo_read(c);
    // Unpacks the weekday and the week before the word is cut to its flag bit.
    contestDay = static_cast<int16_t>((static_cast<uint16_t>(c.edi_log) >> 1) & 0xF);
    contestWeek = static_cast<int16_t>((static_cast<uint16_t>(c.edi_log) >> 5) & 0xF);
    // The DXCC choice is taken from the full word, before masking drops its letter bits.
    dxcc_choose(c.qso_message);
    c.edi_log &= 1;
    c.qso_message &= 1;
    // The global record is replaced only at the end, as a whole, after every check and conversion.
    contest = c;
}

void encode_station(std::string &b, std::size_t at)
{
    part_out(b, at).i16(0, CONF_VERSION);
    LeWriter rec = part_out(b, at + 2);
    station_fields(rec, station);
}

void decode_station(const std::string &b, std::size_t at)
{
    if (version_at(b, at) < kMinVersion)
        return;
    // Unlike the contest record, the station record starts zeroed, so any member not read from the
    // file is zero.
    StationRecord s{};
    LeReader in = part_in(b, at + 2);
    station_fields(in, s);
    terminate_field(s.call);
    terminate_field(s.locator);
    terminate_field(s.smfg);
    terminate_field(s.operators);
    terminate_field(s.log_dir_name);
    terminate_field(s.qth_address1);
    terminate_field(s.qth_address2);
    for (auto &e : s.band_info)
        terminate_field(e.text);
    // When a template is read, sin_read then replaces the band texts from the .SIN file.
    station = s;
}

void encode_address(std::string &b, std::size_t at)
{
    part_out(b, at).i16(0, CONF_VERSION);
    LeWriter rec = part_out(b, at + 2);
    address_fields(rec, address);
}

void decode_address(const std::string &b, std::size_t at)
{
    if (version_at(b, at) < kMinVersion)
        return;
    AddressRecord a{};
    LeReader in = part_in(b, at + 2);
    address_fields(in, a);
    terminate_field(a.name);
    terminate_field(a.call);
    terminate_field(a.addr1);
    terminate_field(a.addr2);
    terminate_field(a.postal_code);
    terminate_field(a.city);
    terminate_field(a.country);
    terminate_field(a.phone);
    terminate_field(a.email);
    terminate_field(a.bbs);
    terminate_field(a.club);
    address = a;
}

// The whole file when it can be read and holds at least need bytes.
bool read_part_file(const std::string &path, std::size_t need, std::string *out)
{
    // A file that is too short counts as unreadable, even though *out may already hold its bytes.
    return fs_read_file(path.c_str(), out, false) && out->size() >= need;
}

// ----------------------------------------------------- station information

// The band a .SIN line belongs to: the first band (table order) whose name
// the line begins with; -1 for none.
int sin_band_of(const std::string &line)
{
    // Bands without a name are skipped. A line shorter than a name cannot match it, and an earlier
    // band wins when two names could match.
    for (int k = 0; k < CONF_BANDS; ++k) {
        const char *name = bmp_text(BMP_BAND, k);
        if (!name || !*name)
            continue;
        if (line.compare(0, std::strlen(name), name) == 0)
            return k;
    }
    return -1;
}

// A station description as it may stand in a .SIN line: no ";" (which would
// end the description there on reading) and no control characters.
std::string sin_clean(const char *text)
{
    // For example, "Rig; 100 W" becomes "Rig, 100 W".
    std::string s = text;
    for (char &c : s) {
        if (c == ';')
            c = ',';
        else if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    }
    return s;
}

// The lines of a text file (line ends removed, each cut to max characters);
// false when the file cannot be opened.
bool read_lines(const std::string &path, std::size_t max, std::vector<std::string> *lines)
{
    // The file is opened in text mode, and a failed open leaves *lines untouched.
    FILE *fp = fs_fopen(path.c_str(), "rt");
    if (!fp)
        return false;
    std::string line;
    while (read_text_line(fp, line, max))
        lines->push_back(line);
    std::fclose(fp);
    return true;
}

void sin_read(const char *name)
{
    // All texts are cleared first, so a band without a line ends up empty, and so do all bands
    // when the file is missing.
    for (auto &e : station.band_info)
        e.text[0] = '\0';
    std::vector<std::string> lines;
    read_lines(std::string(kConfigDir) + name + ".SIN", kSinLineMax, &lines);
    for (const std::string &line : lines) {
        if (!line.empty() && line[0] == '*')
            continue;
        const int k = sin_band_of(line);
        if (k < 0)
            continue;
        // The text is the second ";" field: "<band>;Rig, 100 W;" gives "Rig, 100 W". A line with
        // no ";" gives an empty text.
        const std::vector<std::string> f = split_fields(line, ';');
        copy_text(station.band_info[k].text, f.size() > 1 ? f[1] : std::string());
    }
}

bool sin_write(const char *name)
{
    const std::string sin = std::string(kConfigDir) + name + ".SIN";
    const std::string tmp = std::string(kConfigDir) + name + ".TMP";
    std::vector<std::string> old;
    // The old file is read only to keep its order and its lines of no band; a missing file gives
    // an empty list.
    read_lines(sin, kSinLineMax, &old);
    bool had[CONF_BANDS] = {};
    std::string text = std::string(kSinHead) + "\n";
    auto band_line = [](int k) {
        return std::string(bmp_text(BMP_BAND, k)) + ";" + sin_clean(station.band_info[k].text) + ";\n";
    };
    for (const std::string &line : old) {
        if (!line.empty() && line[0] == '*')
            continue;
        const int k = sin_band_of(line);
        if (k >= 0) {
            // Every line of a band is rewritten with the current text, even when the band occurs
            // on more than one line.
            text += band_line(k);
            had[k] = true;
        } else {
            // Lines whose start matches no band name are kept as they were, in their place.
            text += line + "\n";
        }
    }
    // Named bands that had no line in the old file are appended in table order.
    for (int k = 0; k < CONF_BANDS; ++k)
        if (!had[k] && bmp_text(BMP_BAND, k))
            text += band_line(k);
    // The text is written to a .TMP file and renamed over the .SIN, so a failed write leaves the
    // old file. A failed rename removes the temporary file.
    if (!fs_write_file(tmp.c_str(), text, true))
        return false;
    if (!fs_rename(tmp.c_str(), sin.c_str())) {
        fs_remove(tmp.c_str());
        return false;
    }
    return true;
}

// ------------------------------------------------------------ dialog state

// The dynamic parts of the dialogs, built by conf_setup from the tables.
struct ConfLists {
    // band_labels, the item labels and the sin_texts all point into these vectors' own strings.
    // The lists are rebuilt only whole, by conf_setup, and are never grown afterwards.
    std::vector<std::string> band_names;
    std::vector<const char *> band_labels;   // null-terminated
    std::vector<std::string> mode_names, prop_names;
    std::vector<SmItem> mode_items, prop_items, sin_items;
    std::vector<SmItem *> mode_list, prop_list, sin_list; // null-terminated
    std::vector<SmText> sin_texts;
};
ConfLists lists;
// A shared empty item list, which menus point at whenever there are no lists.
SmItem *const kNoItems[] = {nullptr};

SmItem *const *list_or_empty(std::vector<SmItem *> &v)
{
    return v.empty() ? kNoItems : v.data();
}

void conf_install()
{
    // Registers conf_setup as bmp_conf_setup only once. If a band table is already loaded at that
    // moment, the lists are built at once.
    if (bmp_conf_setup != conf_setup) {
        bmp_conf_setup = conf_setup;
        if (bmp_text(BMP_BAND, 0))
            conf_setup(1);
    }
}

// ------------------------------------------------------------ labels

const char *const kValidLocator[] = {"NOT USED", "JO99", "JO99AA", "JO99, not own loc", "JO99AA, not own loc", nullptr};
const char *const kMaxQso[] = {"Max  999", "Max 9999", nullptr};
const char *const kNumbering[] = {"No number", "Common number", "Separate number", nullptr};
const char *const kPoints[] = {"1 point/km", "1 point/mile", "SMOH points", "Locator Ring", nullptr};
const char *const kLogType[] = {"No log file", "REG 1 type", "DORVEN Compact", "DORVEN Compact-SM",
                                "Old fashion SSA", nullptr};
const char *const kDupCheck[] = {"No dupe check", "Complete call", "Slash call (/M)", nullptr};
const char *const kWeekday[] = {"Not used", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
                                "Sunday", nullptr};
const char *const kWeek[] = {"Not used", "1:st", "2:nd", "3:de", "4:th", "5:th", nullptr};

// ------------------------------------------------ " Contest name setup "

SmText t_contest_name{contest.contest_name, nullptr, 30, ET_TEXT_SW, 0, 0};
SmText t_contest_section{contest.contest_section, nullptr, 15, ET_TEXT_SW, 0, 0};
SmText t_contest_ops{contest.contest_ops, nullptr, 50, ET_TEXT_SW, 0, 0};
SmChoice c_log_type{&contest.log_type, nullptr, kLogType, 0};
// The weekday and the week are stored in edi_log bits 1 to 4 and 5 to 8 when a file is written;
// their 8 and 6 labels fit in 4 bits.
SmChoice c_weekday{&contestDay, nullptr, kWeekday, 0};
SmChoice c_week{&contestWeek, nullptr, kWeek, 0};

SmItem i_contest_name{SM_TEXT, "Contest name", "Nn", 0, &t_contest_name};
SmItem i_contest_section{SM_TEXT, "Contest section", "Ss", 0, &t_contest_section};
SmItem i_contest_ops{SM_TEXT, "Contest op's", "Oo", 0, &t_contest_ops};
SmItem i_log_type{SM_CHOICE, "Contest log type", "Ll", 0, &c_log_type};
SmItem i_weekday{SM_CHOICE, "Contest weekday", "Ww", 0, &c_weekday};
SmItem i_week{SM_CHOICE, "Contest day of month", "Mm", 0, &c_week};
// In memory edi_log holds only the EDI flag, because encoding and decoding mask it to bit 0.
SmItem i_edi{SM_YESNO, "Contest EDI log", "Dd", 0, SmInt(&contest.edi_log)};

// A Cabrillo contest name is one word: blanks at its ends go, the others
// become "-".
void cabrillo_name_set(char *text)
{
    std::string word = trim_text(text);
    std::replace(word.begin(), word.end(), ' ', '-');
    // Trimming and replacing never make the text longer, so the copy fits the buffer it came from.
    // For example, " my test " becomes "my-test".
    std::strcpy(text, word.c_str());
}

SmText t_cabrillo_contest{contest.cabrillo_contest, cabrillo_name_set, 23, ET_UPPER, 0, 0};
SmItem i_cabrillo{SM_YESNO, "Cabrillo log", "Cc", 0, SmInt(&contest.cabrillo_log)};
SmItem i_cabrillo_contest{SM_TEXT, "Cabrillo contest", "Tt", 0, &t_cabrillo_contest};
SmItem *const name_items[] = {&i_contest_name, &i_contest_section, &i_contest_ops, &i_log_type,
                              &i_weekday,      &i_week,            &i_edi,         &i_cabrillo,
                              &i_cabrillo_contest, nullptr};
SmMenu name_menu{" Contest name setup ", 0, 0, name_items, 0, 0, 0};

// ------------------------------------------------ " General contest setup "

void message_set(char *text)
{
    // The message flag follows the first character: a message that begins with a blank counts as
    // none.
    contest.qso_message = (text[0] != ' ' && text[0] != '\0') ? 1 : 0;
}

SmText t_message{contest.message_text, message_set, 6, ET_CALL, 0, 0};
SmChoice c_valid_loc{&contest.valid_locator, nullptr, kValidLocator, 0};
SmChoice c_nr_band{&contest.qso_number_band, nullptr, kNumbering, 0};
SmChoice c_nr_mode{&contest.qso_number_mode, nullptr, kNumbering, 0};
SmChoice c_max_qso{&contest.max_qso_number, nullptr, kMaxQso, 0};
SmChoice c_points{&contest.point_calculation, nullptr, kPoints, 0};
SmChoice c_dup_check{&contest.dup_call_check, nullptr, kDupCheck, 0};
// The labels are null until general_setup sets them from the freshly built DXCC list.
SmChoice c_dxcc{&dxcc.choice, dxcc_chosen, nullptr, 0};
SmNumber n_dup_timeout{&contest.dup_timeout, nullptr, 4, 0, 3599};
// The items of these menus are filled in by conf_setup from the band information's mode and
// propagation names.
SmMenu mode_menu{" Used mode ", 0, 0, kNoItems, 0, 0, 0};
SmMenu prop_menu{" Used propagations ", 0, 0, kNoItems, 0, 0, 0};

SmItem i_message{SM_TEXT, "QSO Message", "Ee", 0, &t_message};
SmItem i_valid_loc{SM_CHOICE, "Valid locator", "Ll", 0, &c_valid_loc};
SmItem i_nr_band{SM_CHOICE, "QSO number band", "Qq", 0, &c_nr_band};
SmItem i_nr_mode{SM_CHOICE, "QSO number mode", "Ss", 0, &c_nr_mode};
SmItem i_max_qso{SM_CHOICE, "Max QSO number", "Mm", 0, &c_max_qso};
SmItem i_points{SM_CHOICE, "Point calculation", "Pp", 0, &c_points};
SmItem i_dup_check{SM_CHOICE, "Dup call check", "Cc", 0, &c_dup_check};
SmItem i_dxcc{SM_CHOICE, "DXCC file", "Xx", 0, &c_dxcc};
SmItem i_dup_timeout{SM_NUMBER, "Dup QSO timeout [min]", "Dd", 0, &n_dup_timeout};
SmItem i_modes{SM_SUBMENU, "Select mode", "Oo", 0, &mode_menu};
SmItem i_props{SM_SUBMENU, "Select propagation", "Rr", 0, &prop_menu};
SmItem *const general_items[] = {&i_message, &i_valid_loc, &i_nr_band, &i_nr_mode, &i_max_qso, &i_points,
                                 &i_dup_check, &i_dxcc, &i_dup_timeout, &i_modes, &i_props, nullptr};
SmMenu general_menu{" General contest setup ", 0, 0, general_items, 0, 0, 0};
// The general dialog of a running contest: numbering, maximum number, dupe check, DXCC file and
// timeout are left out.
SmItem *const running_items[] = {&i_message, &i_valid_loc, &i_points, &i_modes, &i_props, nullptr};
SmMenu running_menu{" General contest setup ", 0, 0, running_items, 0, 0, 0};

void general_setup()
{
    // The list is rebuilt on every opening, so CTY_xx.DAT files added in INFO since the last
    // opening are offered too.
    dxcc_list_build();
    c_dxcc.labels = dxcc.labels.data();
    sm_menu(&general_menu);
}

// ------------------------------------------------ band set-up

struct BandEdit {
    // The dialog's working values, turned back into contest.band[k] after the dialog.
    // band_menu.title points at title, and list_last is the 1-based row of the band list to
    // highlight.
    int in_contest = 0, used = 0, count = 0;
    char title[32] = {};
    int list_last = 1;
};
BandEdit band_edit;

// Pointed at the fields of the band being edited by band_setup; each time, the range is 0 to 9999
// with width 4.
SmNumber n_band[9] = {};
SmItem i_band_in{SM_YESNO, "Band in contest", "Cc", 0, SmInt(&band_edit.in_contest)};
SmItem i_band_used{SM_YESNO, "Band used in log", nullptr, 0, SmInt(&band_edit.used)};
SmItem i_band_count{SM_YESNO, "Count in multiband", "Tt", 0, SmInt(&band_edit.count)};
SmItem i_band_n[9] = {
    {SM_NUMBER, "Min points", "Ii", 0, &n_band[0]},      {SM_NUMBER, "Max points QSO", "Aa", 0, &n_band[1]},
    {SM_NUMBER, "Loc multiplier", "Ll", 0, &n_band[2]},  {SM_NUMBER, "Msg multiplier", "Mm", 0, &n_band[3]},
    {SM_NUMBER, "Band multiplier", "Bb", 0, &n_band[4]}, {SM_NUMBER, "DXCC multiplier", nullptr, 0, &n_band[5]},
    {SM_NUMBER, "Loc bonus", "Oo", 0, &n_band[6]},       {SM_NUMBER, "Msg bonus", "Ss", 0, &n_band[7]},
    {SM_NUMBER, "DXCC bonus", "Xx", 0, &n_band[8]},
};
SmItem *const band_items[] = {&i_band_in, &i_band_used, &i_band_count, &i_band_n[0], &i_band_n[1],
                              &i_band_n[2], &i_band_n[3], &i_band_n[4], &i_band_n[5], &i_band_n[6],
                              &i_band_n[7], &i_band_n[8], nullptr};
SmMenu band_menu{nullptr, 0, 0, band_items, 0, 0, 0};

// " Setup band %s " for band k: a stored 2 shows as in contest and counted in
// the multiband total; on leaving, a band in the contest is used in the log
// and stores 2 when it is counted.
void band_setup(int k)
{
    if (k < 0 || k >= CONF_BANDS || !bmp_text(BMP_BAND, k))
        return;
    ContestBand &e = contest.band[k];
    // This order must match the labels of i_band_n, from "Min points" to "DXCC bonus".
    int16_t *fields[9] = {&e.min_points,      &e.max_points, &e.loc_multiplier,
                          &e.msg_multiplier,  &e.band_multiplier, &e.dxcc_multiplier,
                          &e.loc_bonus,       &e.msg_bonus,  &e.dxcc_bonus};
    for (int i = 0; i < 9; ++i)
        n_band[i] = SmNumber{fields[i], nullptr, 4, 0, 9999};
    band_edit.in_contest = e.in_contest != 0;
    // A stored 2 shows as in contest and counted; a stored 1 shows as in contest only.
    band_edit.count = e.in_contest == 2;
    band_edit.used = e.used_in_log != 0;
    std::snprintf(band_edit.title, sizeof band_edit.title, " Setup band %s ", bmp_text(BMP_BAND, k));
    band_menu.title = band_edit.title;
    sm_menu(&band_menu);
    if (band_edit.in_contest) {
        e.used_in_log = 1;
        e.in_contest = static_cast<int16_t>(band_edit.count ? 2 : 1);
    } else {
        e.in_contest = 0;
        // A band outside the contest keeps the "used in log" value from the dialog.
        e.used_in_log = static_cast<int16_t>(band_edit.used);
    }
}

// The band list "Band setup": Enter opens the band's set-up, until Esc. The
// band table has no add or remove operation, so the list offers no Ins/Del
// (in a running contest the logged QSOs keep their band numbers as well).
void band_list()
{
    // Only the null terminator is present, so no band is named.
    if (lists.band_labels.size() < 2)
        return;
    for (;;) {
        // fixed_menu returns a 1-based row; 0 or less ends the list.
        const int r = fixed_menu(-1, -1, band_edit.list_last, "Band setup", lists.band_labels.data(), 0);
        if (r <= 0)
            return;
        band_edit.list_last = r;
        band_setup(r - 1);
    }
}

int bands_used()
{
    // Counts the named bands marked as used in the log.
    int n = 0;
    for (int k = 0; k < CONF_BANDS; ++k)
        if (bmp_text(BMP_BAND, k) && contest.band[k].used_in_log)
            ++n;
    return n;
}

// ------------------------------------------------ " Contest setup "

SmAction a_general{general_setup, 0};
SmAction a_bands{band_list, 0};
SmItem i_name_setup{SM_SUBMENU, "Name of the contest", "Nn", 0, &name_menu};
SmItem i_general{SM_ACTION, "General setup", "Gg", 0, &a_general};
SmItem i_band_setup{SM_ACTION, "Band setup", "Bb", 0, &a_bands};
SmItem *const contest_items[] = {&i_name_setup, &i_general, &i_band_setup, nullptr};
SmMenu contest_menu{" Contest setup ", 0, 0, contest_items, 0, 0, 0};

// ------------------------------------------------ " My station setup "

void call_changed(char *text)
{
    // The log directory follows every change of the call. For example, "SM5ABC/P" gives
    // "SM5ABC-P".
    conf_log_dir_name(text, station.log_dir_name);
}

// A station description never keeps a ";": it would end the text in the
// station information file.
void sin_changed(char *text)
{
    for (char *p = text; *p; ++p)
        if (*p == ';')
            *p = ',';
}

SmText t_call{station.call, call_changed, 14, ET_CALL, 0, 0};
SmText t_locator{station.locator, nullptr, 6, ET_CALL, 0, 0};
SmText t_smfg{station.smfg, nullptr, 6, ET_CALL, 0, 0};
// Width 8 matches the limit of conf_log_dir_name.
SmText t_log_dir{station.log_dir_name, nullptr, 8, ET_FILE, 0, 0};
SmText t_qth1{station.qth_address1, nullptr, 50, ET_TEXT_SW, 0, 0};
SmText t_qth2{station.qth_address2, nullptr, 50, ET_TEXT_SW, 0, 0};
SmMenu sin_menu{" Station information [RIGG, PWR, ANT] ", 0, 0, kNoItems, 0, 0, 0};

SmItem i_call{SM_TEXT, "Callsign", "Cc", 0, &t_call};
SmItem i_locator{SM_TEXT, "Locator", "Ll", 0, &t_locator};
SmItem i_smfg{SM_TEXT, "SMFG", "Ss", 0, &t_smfg};
SmItem i_log_dir{SM_TEXT, "Log directory", "Dd", 0, &t_log_dir};
SmItem i_qth1{SM_TEXT, "QTH address 1", "1", 0, &t_qth1};
SmItem i_qth2{SM_TEXT, "QTH address 2", "2", 0, &t_qth2};
SmItem i_sin{SM_SUBMENU, "Station for bands", "Bb", 0, &sin_menu};
SmItem *const station_items[] = {&i_call, &i_locator, &i_smfg, &i_log_dir, &i_qth1, &i_qth2, &i_sin, nullptr};
SmMenu station_menu{" My station setup ", 0, 0, station_items, 0, 0, 0};

// The first-run dialog, with the call and the locator only.
SmItem *const easy_items[] = {&i_call, &i_locator, nullptr};
SmMenu easy_menu{" Station setup ", 0, 0, easy_items, 0, 0, 0};

// ------------------------------------------------ " My address setup "

SmText t_addr[11] = {
    {address.name, nullptr, 50, ET_TEXT_SW, 0, 0},   {address.call, nullptr, 14, ET_TEXT_SW, 0, 0},
    {address.addr1, nullptr, 50, ET_TEXT_SW, 0, 0},  {address.addr2, nullptr, 50, ET_TEXT_SW, 0, 0},
    {address.postal_code, nullptr, 10, ET_TEXT_SW, 0, 0}, {address.city, nullptr, 30, ET_TEXT_SW, 0, 0},
    {address.country, nullptr, 50, ET_TEXT_SW, 0, 0}, {address.phone, nullptr, 50, ET_TEXT_SW, 0, 0},
    {address.email, nullptr, 50, ET_TEXT_SW, 0, 0},  {address.bbs, nullptr, 50, ET_TEXT_SW, 0, 0},
    {address.club, nullptr, 50, ET_TEXT_SW, 0, 0},
};
SmItem i_addr[11] = {
    {SM_TEXT, "Name", "Nn", 0, &t_addr[0]},        {SM_TEXT, "Call", "Cc", 0, &t_addr[1]},
    {SM_TEXT, "Addr1", "1", 0, &t_addr[2]},        {SM_TEXT, "Addr2", "2", 0, &t_addr[3]},
    {SM_TEXT, "Postal code", "Oo", 0, &t_addr[4]}, {SM_TEXT, "City", "Ii", 0, &t_addr[5]},
    {SM_TEXT, "Country", "Uu", 0, &t_addr[6]},     {SM_TEXT, "Phone", "Pp", 0, &t_addr[7]},
    {SM_TEXT, "E-mail", "Ee", 0, &t_addr[8]},      {SM_TEXT, "BBS", "Bb", 0, &t_addr[9]},
    {SM_TEXT, "Club", "Ll", 0, &t_addr[10]},
};
SmItem *const address_items[] = {&i_addr[0], &i_addr[1], &i_addr[2], &i_addr[3], &i_addr[4], &i_addr[5],
                                 &i_addr[6], &i_addr[7], &i_addr[8], &i_addr[9], &i_addr[10], nullptr};
SmMenu address_menu{" My address setup ", 0, 0, address_items, 0, 0, 0};

// ------------------------------------------------ " Edit current CFG "

// The band list of a running contest: afterwards at least one band is used,
// the points are recomputed and the log redrawn.
void running_bands()
{
    band_list();
    // go_conf_bandcheck(1) reopens the list as long as no band is used, so the loop ends only once
    // at least one band is used.
    while (lists.band_labels.size() > 1 && go_conf_bandcheck(1) == 0) {
    }
    // Band points may have changed, so the whole log is recounted before it is redrawn.
    calc_points(1);
    log_disp(LOG_DISP_LINE);
    win_redraw();
}

SmAction a_running_bands{running_bands, 0};
SmItem i_edit_name{SM_SUBMENU, "Name of the contest", "Nn", 0, &name_menu};
SmItem i_edit_general{SM_SUBMENU, "Contest general", "Cc", 0, &running_menu};
SmItem i_edit_bands{SM_ACTION, "Band points", "Bb", 0, &a_running_bands};
SmItem i_edit_station{SM_SUBMENU, "Station information", "Ss", 0, &station_menu};
SmItem i_edit_address{SM_SUBMENU, "Resp op address", "Rr", 0, &address_menu};
SmItem *const edit_items[] = {&i_edit_name, &i_edit_general, &i_edit_bands, &i_edit_station, &i_edit_address,
                              nullptr};
SmMenu edit_menu{" Edit current CFG ", 0, 0, edit_items, 0, 0, 0};

// ------------------------------------------------ template lists

const char *const kListTitle[3] = {" Contest ", " Station ", " Address "};
SmMenu *const kTemplateDialog[3] = {&contest_menu, &station_menu, &address_menu};

// Modes 0, 1 and 2 marked when no mode is; the same for propagations.
void default_modes_props()
{
    bool any = false;
    for (int i = 0; i < CONF_MODES; ++i)
        any = any || contest.mode_used[i];
    if (!any)
        for (int i = 0; i < 3; ++i)
            contest.mode_used[i] = 1;
    any = false;
    for (int i = 0; i < CONF_PROPS; ++i)
        any = any || contest.prop_used[i];
    if (!any)
        for (int i = 0; i < 3; ++i)
            contest.prop_used[i] = 1;
}

void show_saved(int ok, const char *form, const std::string &file)
{
    char text[80];
    // form takes the file name as its only argument; a failure is shown at level 1 instead of 0.
    std::snprintf(text, sizeof text, ok ? form : "Can't save %s !", file.c_str());
    msg_update(ok ? 0 : 1, text);
}

// Enter in a template list: read, dialog, write back.
void template_edit(int kind, const std::string &name)
{
    // An unreadable template opens no dialog. A readable one is written back after the dialog,
    // whatever was changed in it.
    if (!conf_template_rw(1, kind, name.c_str()))
        return;
    sm_menu(kTemplateDialog[kind]);
    show_saved(conf_template_rw(0, kind, name.c_str()), "Saved edited file %s.", name + kExt[kind]);
}

// Ins in a template list (or no template of the kind): a new template,
// starting from the highlighted one when there is one.
void template_new(int kind, const char *highlighted)
{
    char name[16] = "";
    if (!ask_filename(kListTitle[kind], name))
        return;
    // An existing file of that name is never overwritten.
    if (file_exist(name, kConfigDir, kExt[kind])) {
        char text[80];
        std::snprintf(text, sizeof text, "New file %s%s exist !", name, kExt[kind]);
        msg_update(0, text);
        return;
    }
    // With nothing highlighted, the new template starts from the values currently in memory.
    if (highlighted && !conf_template_rw(1, kind, highlighted))
        return;
    if (kind == CONF_CONTEST) {
        // A new contest takes the mode and propagation lists of the band
        // information (INTERNAL\BANDINFO.TXT; without it they stay as read).
        new_mode_prop();
        // Clearing everything and then applying the default marks modes 0 to 2 and propagations 0
        // to 2.
        std::memset(contest.mode_used, 0, sizeof contest.mode_used);
        std::memset(contest.prop_used, 0, sizeof contest.prop_used);
        default_modes_props();
        // Rebuilds the dialog lists so that they show the new mode and propagation names.
        conf_setup(1);
    }
    sm_menu(kTemplateDialog[kind]);
    show_saved(conf_template_rw(0, kind, name), "Created new file %s.", std::string(name) + kExt[kind]);
}

// Del in a template list: asked first.
void template_delete(int kind, const std::string &name)
{
    const std::string file = name + kExt[kind];
    const std::string question = " Delete " + file + " ? ";
    const char *lines[] = {question.c_str(), nullptr};
    // Only an answer of 1 deletes.
    if (msg_yes_no(lines) != 1)
        return;
    const std::string path = kConfigDir + file;
    char text[80];
    // A missing file is reported as a failure.
    if (fs_exists(path.c_str()) && fs_remove(path.c_str()))
        std::snprintf(text, sizeof text, "Delete of %s OK !", file.c_str());
    else
        std::snprintf(text, sizeof text, "Can't delete %s !", file.c_str());
    msg_update(0, text);
}

// Set by the Ins and Del callbacks during the menu, and cleared before each menu so that a plain
// Enter leaves 0.
int list_key = 0;  // 1 Ins, 2 Del pressed in the template list
void list_ins(int) { list_key = 1; }
void list_del(int) { list_key = 2; }

// The template list of a kind until Esc.
// The names of a file listing, freed when it goes out of scope.
struct NameList {
    char **t = nullptr;
    NameList(const NameList &) = delete;
    NameList &operator=(const NameList &) = delete;
    NameList() = default;
    // file_lst with a null pattern is called to free the names in t.
    ~NameList() { file_lst(&t, nullptr, 0, 0, 0); }
};

void template_list(int kind, int hot)
{
    // Remembered between passes so the list reopens on the last chosen row.
    int select = 1;
    const std::string pattern = std::string(kConfigDir) + "*" + kExt[kind];
    for (;;) {
        if (kind == CONF_CONTEST)
            default_modes_props();
        std::string chosen;
        int r = 0;
        {
            NameList names;
            const int n = file_lst(&names.t, pattern.c_str(), 0, 1, 0);
            if (n > 0) {
                list_key = 0;
                // The row is capped at the list's length, which a delete may have made shorter.
                r = new_fixed_menu(-1, -1, std::min(select, n), kListTitle[kind], names.t, hot, list_ins, list_del,
                                   nullptr);
                if (r <= 0)
                    return;
                // The name is copied before the listing is freed at the end of the block.
                chosen = names.t[r - 1];
            }
        }
        if (r == 0) {
            // No template of the kind: a new one at once.
            template_new(kind, nullptr);
            // If there is still no template of the kind after the attempt, the list is left;
            // otherwise it is shown.
            if (file_no_lst(pattern.c_str(), 0) == 0)
                return;
            continue;
        }
        select = r;
        if (list_key == 1)
            template_new(kind, chosen.c_str());
        else if (list_key == 2)
            template_delete(kind, chosen);
        else
            template_edit(kind, chosen);
    }
}

// Carries the hot argument of go_conf_main into the menu callbacks, which take no arguments.
int conf_hot = 0;
void conf_menu_contest() { template_list(CONF_CONTEST, conf_hot); }
void conf_menu_station() { template_list(CONF_STATION, conf_hot); }
void conf_menu_address() { template_list(CONF_ADDRESS, conf_hot); }

MenuItem template_items[] = {
    {"Contest", "Cc", conf_menu_contest, 0},
    {"Station", "Ss", conf_menu_station, 0},
    {"Resp op address", "Rr", conf_menu_address, 0},
    {},
};

// open_menu returns 1-based rows here: conf_testlog_edit handles rows 6 and 7 itself and returns
// the others.
MenuItem exit_items[] = {
    {"Cancel exit (ESC)", "Cc", nullptr, 0},
    {"Back to start menu", "Bb", nullptr, 0},
    {"Exit DORVEN", "Xx", nullptr, 0},
    {"Main comment (EDI-file)", "Mm", nullptr, 0},
    {"Second comment", "Ss", nullptr, 0},
    {"Edit contest name", "Nn", nullptr, 0},
    {"Edit resp address", "Aa", nullptr, 0},
    {},
};

void report_unsaved(const char *name, const char *dir, int ok)
{
    // Shows nothing when the save succeeded; a null name or dir is printed as empty.
    if (ok)
        return;
    char text[80];
    std::snprintf(text, sizeof text, "Can't save %s%s.CFG !", dir ? dir : "", name ? name : "");
    msg_update(1, text);
}

} // namespace

// ---------------------------------------------------------------- files

int conf_template_rw(int read, int kind, const char *name)
{
    // read is 1 to load and 0 to save. A null or empty name and an unknown kind both give 0.
    if (!name || !*name || kind < CONF_CONTEST || kind > CONF_ADDRESS)
        return 0;
    conf_install();
    const std::string path = std::string(kConfigDir) + name + kExt[kind];
    // A file must hold at least its part's size to be read, and a written file is exactly that
    // size.
    static constexpr std::size_t kSize[3] = {CONF_CONTEST_PART, CONF_STATION_PART, CONF_ADDRESS_PART};
    if (read) {
        std::string buf;
        if (!read_part_file(path, kSize[kind], &buf))
            return 0;
        if (kind == CONF_CONTEST) {
            // The band information of the template is loaded before its record is decoded.
            bmp_init(name, kConfigDir);
            decode_contest(buf, 0);
        } else if (kind == CONF_STATION) {
            decode_station(buf, 0);
            // A station template also reads its .SIN file, which replaces the band texts just
            // decoded.
            sin_read(name);
        } else {
            decode_address(buf, 0);
        }
        return 1;
    }
    fs_mkdir("CONFIG");
    // Zero-filled, so every byte that is not encoded, spare bytes included, is written as 0.
    std::string buf(kSize[kind], '\0');
    if (kind == CONF_CONTEST) {
        // A contest is written only when bmp_set_file succeeds for the name.
        if (!bmp_set_file(name, kConfigDir))
            return 0;
        encode_contest(buf, 0);
    } else if (kind == CONF_STATION) {
        encode_station(buf, 0);
    } else {
        encode_address(buf, 0);
    }
    if (!fs_write_file(path.c_str(), buf, false))
        return 0;
    // The .STN is already written when the .SIN fails; the result is 0 all the same.
    if (kind == CONF_STATION && !sin_write(name))
        return 0;
    return 1;
}

int go_conf_rw(int read, const char *name, const char *dir)
{
    if (!name)
        return 0;
    conf_install();
    // A null dir means the current directory.
    const std::string path = std::string(dir ? dir : "") + name + ".CFG";
    if (read) {
        std::string buf;
        if (!read_part_file(path, CONF_CFG_SIZE, &buf))
            return 0;
        // A .CFG holds the three parts back to back: contest at 0, station after it and address
        // after both. Each part is decoded on its own, so one with an old version leaves only its
        // own values unchanged. No .SIN file is read here.
        bmp_init(name, dir ? dir : "");
        decode_contest(buf, 0);
        decode_station(buf, CONF_CONTEST_PART);
        decode_address(buf, CONF_CONTEST_PART + CONF_STATION_PART);
        return 1;
    }
    if (!bmp_set_file(name, dir ? dir : ""))
        return 0;
    std::string buf(CONF_CFG_SIZE, '\0');
    encode_contest(buf, 0);
    encode_station(buf, CONF_CONTEST_PART);
    encode_address(buf, CONF_CONTEST_PART + CONF_STATION_PART);
    return fs_write_file(path.c_str(), buf, false) ? 1 : 0;
}

// ---------------------------------------------------------------- dialogs

int conf_setup(int on)
{
    // Every call starts from empty lists; the menus are set back to kNoItems so they point at
    // nothing freed. on = 0 stops here.
    lists = ConfLists{};
    mode_menu.items = kNoItems;
    prop_menu.items = kNoItems;
    sin_menu.items = kNoItems;
    if (!on)
        return 0;
    // Each list ends at the first missing name, with at most 18 entries.
    for (int k = 0; k < kMaxListed && bmp_text(BMP_BAND, k); ++k)
        lists.band_names.emplace_back(bmp_text(BMP_BAND, k));
    for (int i = 0; i < kMaxListed && bmp_text(BMP_MODE, i); ++i)
        lists.mode_names.emplace_back(bmp_text(BMP_MODE, i));
    for (int i = 0; i < kMaxListed && bmp_text(BMP_PROP, i); ++i)
        lists.prop_names.emplace_back(bmp_text(BMP_PROP, i));
    for (const std::string &n : lists.band_names)
        lists.band_labels.push_back(n.c_str());
    lists.band_labels.push_back(nullptr);

    for (std::size_t i = 0; i < lists.mode_names.size(); ++i)
        lists.mode_items.push_back({SM_YESNO, lists.mode_names[i].c_str(), nullptr, 0, SmInt(&contest.mode_used[i])});
    for (std::size_t i = 0; i < lists.prop_names.size(); ++i)
        lists.prop_items.push_back({SM_YESNO, lists.prop_names[i].c_str(), nullptr, 0, SmInt(&contest.prop_used[i])});
    // Reserved so that no push moves the texts while they are being added.
    lists.sin_texts.reserve(lists.band_names.size());
    for (std::size_t k = 0; k < lists.band_names.size(); ++k)
        lists.sin_texts.push_back({station.band_info[k].text, sin_changed, 45, ET_TEXT_SW, 0, 0});
    for (std::size_t k = 0; k < lists.band_names.size(); ++k)
        lists.sin_items.push_back({SM_TEXT, lists.band_names[k].c_str(), nullptr, 0, &lists.sin_texts[k]});
    for (SmItem &it : lists.mode_items)
        lists.mode_list.push_back(&it);
    for (SmItem &it : lists.prop_items)
        lists.prop_list.push_back(&it);
    for (SmItem &it : lists.sin_items)
        lists.sin_list.push_back(&it);
    lists.mode_list.push_back(nullptr);
    lists.prop_list.push_back(nullptr);
    lists.sin_list.push_back(nullptr);
    mode_menu.items = list_or_empty(lists.mode_list);
    prop_menu.items = list_or_empty(lists.prop_list);
    sin_menu.items = list_or_empty(lists.sin_list);
    // -1 when the band table names no band, 0 otherwise.
    return lists.band_names.empty() ? -1 : 0;
}

int go_conf_exist()
{
    // The first kind with no template: 1 contest, 2 station, 3 address; 0 when all three exist.
    if (file_no_lst("CONFIG\\*.CNF", 0) == 0)
        return 1;
    if (file_no_lst("CONFIG\\*.STN", 0) == 0)
        return 2;
    if (file_no_lst("CONFIG\\*.ADR", 0) == 0)
        return 3;
    return 0;
}

int go_conf_main(int once, int hot)
{
    conf_install();
    conf_hot = hot;
    for (;;) {
        const int r = open_menu(11, 5, 0, 0, " Template configuration ", template_items, hot);
        // With once, the menu's choice is returned, a negative one as 0. Otherwise the menu
        // reopens until Esc and 1 is returned.
        if (once)
            return r < 0 ? 0 : r;
        if (r <= 0)
            return 1;
    }
}

int go_conf_select(char *contest_name, char *station_name, char *address_name)
{
    conf_install();
    struct Pick {
        char *dest;
        int kind;
        const char *title;
    } picks[] = {{contest_name, CONF_CONTEST, " Select contest "},
                 {station_name, CONF_STATION, " Select station "},
                 {address_name, CONF_ADDRESS, " Select address "}};
    for (const Pick &p : picks) {
        if (!p.dest)
            continue;
        // Room for 8 characters and the terminator; all 9 bytes are copied, so each destination
        // must hold 9.
        char chosen[9] = "";
        const std::string pattern = std::string(kConfigDir) + "*" + kExt[p.kind];
        if (list_file(p.title, chosen, 5, 30, pattern.c_str(), 0, 1, sizeof chosen) <= 0)
            return 0;
        std::memcpy(p.dest, chosen, sizeof chosen);
        // A cancel or an unreadable file returns 0 at once; picks made before it stay loaded and
        // the later ones are skipped.
        if (!conf_template_rw(1, p.kind, chosen))
            return 0;
    }
    return 1;
}

void go_edit_conf(const char *name, const char *dir)
{
    conf_install();
    sm_menu(&edit_menu);
    // The .CFG is always rewritten after the dialog, and only a failure is reported.
    report_unsaved(name, dir, go_conf_rw(0, name, dir));
}

int go_conf_bandcheck(int ask)
{
    conf_install();
    const int n = bands_used();
    // Nothing is asked when a band is used, when ask is 0 or when no band is named; the count is
    // returned.
    if (n > 0 || !ask || lists.band_labels.size() < 2)
        return n;
    for (;;) {
        const int r = fixed_menu(-1, -1, 1, " No band selected ", lists.band_labels.data(), 0);
        if (r <= 0)
            break;
        // The list stays open until Esc, and the result is the new count, which may still be 0.
        band_setup(r - 1);
    }
    return bands_used();
}

int conf_testlog_edit(const char *name, const char *dir)
{
    conf_install();
    int select = 4;
    for (;;) {
        const int choice = open_menu(8, 20, select, 0, " Exit/update contest log ", exit_items, 0);
        // Returns choices 1 to 5, and 0 for a negative result; choices 6 and 7 open the name or
        // address dialog, save, and reopen the menu on that row.
        if (choice < 6)
            return choice < 0 ? 0 : choice;
        sm_menu(choice == 6 ? &name_menu : &address_menu);
        report_unsaved(name, dir, go_conf_rw(0, name, dir));
        select = choice;
    }
}

void conf_log_dir_name(const char *call, char *out)
{
    int n = 0;
    // Only letters, digits, "-" and "_" stand in a directory name: a "\\" or
    // ":" from a call read from a file must never lead elsewhere.
    for (const char *p = call ? call : ""; *p && *p != ' ' && n < 8; ++p) {
        // "/" becomes "-", any other sign is dropped, and at most 8 characters are kept, stopping
        // at a blank. For example, "OH2/SM5ABC" gives "OH2-SM5A".
        const char c = *p == '/' ? '-' : *p;
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')
            out[n++] = c;
    }
    // out must hold 9 bytes.
    out[n] = '\0';
}

void goEasySetup()
{
    conf_install();
    // Both start empty, so leaving the first dialog unchanged means nothing was entered.
    station.call[0] = '\0';
    station.locator[0] = '\0';
    // Step 1: call and locator until both are valid; Esc without a change
    // leaves the set-up without writing anything.
    for (;;) {
        const std::string call_before = station.call, loc_before = station.locator;
        sm_menu(&easy_menu);
        if (call_before == station.call && loc_before == station.locator)
            return;
        if (bad_call(station.call)) {
            msg_update(1, "Bad call");
            continue;
        }
        // The locator must be exactly 6 characters long, and if_locator must also return 6 for it.
        if (if_locator(station.locator) != 6 || std::strlen(station.locator) != 6) {
            msg_update(1, "Bad locator");
            continue;
        }
        break;
    }
    // The template name is the log directory name derived from the call.
    char base[9];
    conf_log_dir_name(station.call, base);
    copy_text(station.log_dir_name, base);
    // Step 2.
    if (file_exist(base, kConfigDir, ".STN")) {
        msg_update(1, "Configuration exist");
        return;
    }
    // Step 3.
    char text[80];
    // The station template is written first, together with its .SIN file; the address dialog then
    // follows, and any failed save ends the set-up.
    if (!conf_template_rw(0, CONF_STATION, base)) {
        std::snprintf(text, sizeof text, "Can't save %s.STN !", base);
        msg_update(1, text);
        return;
    }
    sm_menu(&address_menu);
    if (!conf_template_rw(0, CONF_ADDRESS, base)) {
        std::snprintf(text, sizeof text, "Can't save %s.ADR !", base);
        msg_update(1, text);
        return;
    }
    // Step 4: the copies from the defaults; their errors are ignored.
    struct Copy {
        const char *def, *dir, *ext;
    } copies[] = {{"CALLINIT.DEF", "INFO\\CALLFILE\\", ".TXT"},
                  {"SKEDINIT.DEF", "INFO\\SKEDFILE\\", ".TXT"},
                  {"KMEMINIT.DEF", "INTERNAL\\", ".KKB"}};
    for (const Copy &c : copies) {
        // A copy is made only when the target is missing and the default file exists in INTERNAL.
        if (file_exist(base, c.dir, c.ext) || !file_exist(c.def, "INTERNAL\\", nullptr))
            continue;
        fs_mkdir("INFO");
        fs_mkdir(c.dir);
        const std::string dst = std::string(base) + c.ext;
        fileCopy(c.def, dst.c_str(), "INTERNAL\\", c.dir);
    }
}

void conf_reset()
{
    // Clears the lists and unhooks conf_setup only if it is still the registered hook.
    conf_setup(0);
    if (bmp_conf_setup == conf_setup)
        bmp_conf_setup = nullptr;
    dxcc = DxccList{};
    band_edit = BandEdit{};
    list_key = 0;
    conf_hot = 0;
    // Walks to each list's terminating entry and clears its last.
    for (MenuItem *m : {template_items, exit_items}) {
        while (m->text)
            ++m;
        m->last = 0;
    }
    // Forgets the remembered row of every dialog.
    for (SmMenu *m : {&name_menu, &general_menu, &running_menu, &mode_menu, &prop_menu, &band_menu, &contest_menu,
                      &station_menu, &sin_menu, &easy_menu, &address_menu, &edit_menu})
        m->last = 0;
}
