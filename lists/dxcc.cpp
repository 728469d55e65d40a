// DXCC country table: prefix index built from the country file, look-ups.
#include "lists/dxcc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/config.h"
#include "model/settings.h"
#include "geo/locator.h"
#include "platform/fs.h"
#include "util/files.h"
#include "util/text.h"

namespace {

// ---- file access ----

// Modification time of a file, 0 when it cannot be opened.
long long dxcc_io_time(const std::string &dos)
{
    return static_cast<long long>(time_on_file(dos.c_str(), nullptr, nullptr));
}

// Reads a whole file of at most max bytes, as it stands (byte offsets count).
bool dxcc_io_read(const std::string &dos, std::size_t max, std::string *out)
{
    FsStat st;
    if (!fs_stat(dos.c_str(), &st) || st.is_dir || st.size < 0 || static_cast<unsigned long long>(st.size) > max)
        return false;
    return fs_read_file(dos.c_str(), out, false) && out->size() <= max;
}

// Replaces a whole file through a temporary file, so that a crash never
// leaves a half-written index that looks newer than the country file.
bool dxcc_io_write(const std::string &dos, const std::string &data)
{
    return fs_write_file(dos.c_str(), data, false);
}

// Reads the line that begins at a byte offset (at most max characters).
bool dxcc_io_read_line(const std::string &dos, long offset, std::size_t max, std::string *line)
{
    FILE *fp = fs_fopen(dos.c_str(), "rb");
    if (!fp)
        return false;
    line->clear();
    if (std::fseek(fp, offset, SEEK_SET) == 0)
        read_text_line(fp, *line, max);
    std::fclose(fp);
    return !line->empty();
}

// Bounds that keep a hostile or broken country file from exhausting memory;
// today's published file has about 27,500 prefixes, lines below 110
// characters and about 330 kB.
constexpr std::size_t kMaxEntries = 250000;
constexpr std::size_t kMaxPrefix = 32;          // longer tokens are not calls or prefixes
constexpr std::size_t kMaxLine = 8192;          // the rest of a longer line is ignored
constexpr std::size_t kMaxCountryFile = 64u << 20;
constexpr std::size_t kMaxIndexFile = 64u << 20;
// The largest DXCC number a QSO record can hold (16-bit signed).
constexpr int kMaxDxccNumber = 32767;

struct DxccEntry {
    std::string prefix;
    int ordinal;
    long offset;
};

struct DxccState {
    bool loaded = false;
    std::string buffer;                 // all prefix texts, each ended by NUL
    std::vector<std::uint32_t> text;    // offset of each prefix in buffer
    std::vector<int> ordinal;           // country ordinal of each entry
    std::vector<long> offset;           // header offset of each entry
    std::vector<int> first_of_country;  // ordinal -> first index position, -1 none
    std::unordered_map<std::string_view, int> exact;  // "=CALL" text (without "=") -> position
    std::vector<int> prefix_pos;        // positions of the prefix entries, in index order
    std::string country_path;           // the country file, for header look-ups
};
DxccState dxcc;

std::string dir_or(const char *dir, const char *fallback)
{
    return (dir && dir[0]) ? std::string(dir) : std::string(fallback);
}

bool is_token_separator(char c)
{
    return c == ' ' || c == ',' || c == ';' || c == '\r' || c == '\n' || c == '\t';
}

// Collects the prefix entries of a country file held in memory. Lines are
// taken whole (whatever their length); a non-empty line whose first character
// is not a blank is a country header.
std::vector<DxccEntry> collect_entries(const std::string &file)
{
    std::vector<DxccEntry> entries;
    int ordinal = 0;
    long header = 0;
    std::size_t pos = 0;
    while (pos < file.size()) {
        std::size_t end = file.find('\n', pos);
        if (end == std::string::npos)
            end = file.size();
        const std::size_t len = std::min(end - pos, kMaxLine);
        const std::string_view line(file.data() + pos, len);
        const long line_offset = static_cast<long>(pos);
        pos = end + 1;
        if (line.empty() || line[0] == '\r')
            continue;
        if (line[0] != ' ' && line[0] != '\t') {
            ++ordinal;
            header = line_offset;
            continue;
        }
        if (ordinal == 0)
            continue;
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && is_token_separator(line[i]))
                ++i;
            std::size_t j = i;
            while (j < line.size() && !is_token_separator(line[j]))
                ++j;
            std::string_view token = line.substr(i, j - i);
            i = j;
            // Cut at the overrides the format may append: (CQ zone) [ITU zone]
            // <lat/lon> {continent} ~UTC offset~.
            const std::size_t cut = token.find_first_of("([<{~");
            if (cut != std::string_view::npos)
                token = token.substr(0, cut);
            if (token.empty() || token == "=" || token.size() > kMaxPrefix)
                continue;
            if (entries.size() >= kMaxEntries)
                return entries;
            entries.push_back(DxccEntry{std::string(token), ordinal, header});
        }
    }
    return entries;
}

// Rebuilds the index file from the country file; false when the country
// file cannot be read or the index cannot be written.
bool build_index(const std::string &country, const std::string &index)
{
    std::string file;
    if (!dxcc_io_read(country, kMaxCountryFile, &file))
        return false;
    std::vector<DxccEntry> entries = collect_entries(file);
    // Descending byte order: of two prefixes of which one begins the other,
    // the longer comes first. The exact calls ("=") follow all prefixes, so
    // that the DXCC number of every country with a prefix (its first index
    // position) stays small however many exact calls the file lists. Stable,
    // so that a text given twice keeps the country that names it first.
    std::stable_sort(entries.begin(), entries.end(), [](const DxccEntry &a, const DxccEntry &b) {
        const bool a_exact = a.prefix[0] == '=', b_exact = b.prefix[0] == '=';
        if (a_exact != b_exact)
            return b_exact;
        return std::string_view(b.prefix) < std::string_view(a.prefix);
    });
    std::size_t total = 0;
    for (const DxccEntry &e : entries)
        total += e.prefix.size() + 1;
    std::string out;
    out.reserve(entries.size() * 24 + 32);
    char line[96];
    std::snprintf(line, sizeof line, "%d;%d;\r\n", static_cast<int>(entries.size()), static_cast<int>(total));
    out += line;
    for (const DxccEntry &e : entries) {
        std::snprintf(line, sizeof line, "%s;%d;%ld;\r\n", e.prefix.c_str(), e.ordinal, e.offset);
        out += line;
    }
    return dxcc_io_write(index, out);
}

// Reads a whole decimal field of an index line ending in ";"; false when it
// is not a number.
bool parse_long(std::string_view field, long *value)
{
    if (field.empty() || field.size() > 18)
        return false;
    std::size_t i = 0;
    bool neg = false;
    if (field[0] == '-') {
        neg = true;
        i = 1;
    }
    if (i >= field.size())
        return false;
    long v = 0;
    for (; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9')
            return false;
        v = v * 10 + (field[i] - '0');
    }
    *value = neg ? -v : v;
    return true;
}

// Splits an index line into its ";"-ended fields.
std::vector<std::string_view> index_fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t semi = line.find(';', pos);
        if (semi == std::string_view::npos)
            break;
        fields.push_back(line.substr(pos, semi - pos));
        pos = semi + 1;
    }
    return fields;
}

// Loads the index file into memory; false (nothing loaded) when it cannot be
// read or its header line is broken. Broken entry lines are skipped.
bool load_index(const std::string &index)
{
    std::string file;
    if (!dxcc_io_read(index, kMaxIndexFile, &file))
        return false;
    std::size_t pos = 0;
    auto next_line = [&](std::string_view *line) {
        if (pos >= file.size())
            return false;
        std::size_t end = file.find('\n', pos);
        if (end == std::string::npos)
            end = file.size();
        std::size_t len = end - pos;
        if (len > 0 && file[pos + len - 1] == '\r')
            --len;
        *line = std::string_view(file.data() + pos, len);
        pos = end + 1;
        return true;
    };
    std::string_view line;
    if (!next_line(&line))
        return false;
    const std::vector<std::string_view> head = index_fields(line);
    long count = 0, size = 0;
    if (head.size() < 2 || !parse_long(head[0], &count) || !parse_long(head[1], &size) || count < 0 ||
        size < 0 || static_cast<std::size_t>(count) > kMaxEntries)
        return false;
    dxcc.buffer.clear();
    dxcc.buffer.reserve(std::min<std::size_t>(static_cast<std::size_t>(size), kMaxEntries * (kMaxPrefix + 1)));
    dxcc.text.clear();
    dxcc.ordinal.clear();
    dxcc.offset.clear();
    int max_ordinal = 0;
    while (static_cast<long>(dxcc.text.size()) < count && next_line(&line)) {
        const std::vector<std::string_view> f = index_fields(line);
        long ord = 0, off = 0;
        if (f.size() < 3 || f[0].empty() || f[0].size() > kMaxPrefix ||
            f[0].find('\0') != std::string_view::npos || !parse_long(f[1], &ord) || !parse_long(f[2], &off) ||
            ord < 1 || ord > static_cast<long>(kMaxEntries) || off < 0)
            continue;
        dxcc.text.push_back(static_cast<std::uint32_t>(dxcc.buffer.size()));
        dxcc.buffer.append(f[0]);
        dxcc.buffer.push_back('\0');
        dxcc.ordinal.push_back(static_cast<int>(ord));
        dxcc.offset.push_back(off);
        max_ordinal = std::max(max_ordinal, static_cast<int>(ord));
    }
    // The extra element of each array marks the end of the table.
    dxcc.text.push_back(static_cast<std::uint32_t>(dxcc.buffer.size()));
    dxcc.ordinal.push_back(-1);
    dxcc.offset.push_back(-1);
    dxcc.first_of_country.assign(static_cast<std::size_t>(max_ordinal) + 1, -1);
    dxcc.exact.clear();
    dxcc.prefix_pos.clear();
    const int n = static_cast<int>(dxcc.text.size()) - 1;
    for (int i = 0; i < n; ++i) {
        int &first = dxcc.first_of_country[static_cast<std::size_t>(dxcc.ordinal[static_cast<std::size_t>(i)])];
        if (first < 0)
            first = i;
        const char *p = dxcc.buffer.data() + dxcc.text[static_cast<std::size_t>(i)];
        if (p[0] == '=')
            dxcc.exact.emplace(std::string_view(p + 1), i);
        else
            dxcc.prefix_pos.push_back(i);
    }
    dxcc.loaded = true;
    return true;
}

void release()
{
    dxcc = DxccState{};
}

int entries()
{
    return dxcc.loaded ? static_cast<int>(dxcc.text.size()) - 1 : 0;
}

// The call up to its first blank.
std::string_view call_text(const char *call)
{
    if (!call)
        return {};
    std::string_view c(call);
    const std::size_t blank = c.find(' ');
    if (blank != std::string_view::npos)
        c = c.substr(0, blank);
    return c;
}

} // namespace

void dxcc_setup(int on, const char *name)
{
    release();
    if (!on || !name || !name[0])
        return;
    const std::string info = dir_or(my.info_dir, "INFO\\");
    const std::string country = info + name;
    const std::string index = std::string("INTERNAL\\") + name;
    if (dxcc_io_time(country) >= dxcc_io_time(index))
        build_index(country, index);
    load_index(index);
    dxcc.country_path = country;
}

void dxcc_reset()
{
    release();
}

int dxcc_entry_count()
{
    return entries();
}

int dxcc_check(const char *call)
{
    if (!dxcc.loaded)
        return -1;
    const std::string_view c = call_text(call);
    if (c.empty())
        return -1;
    const auto exact = dxcc.exact.find(c);
    if (exact != dxcc.exact.end())
        return dxcc.ordinal[static_cast<std::size_t>(exact->second)];
    // The prefix entries in index order: the first match is the longest.
    for (const int i : dxcc.prefix_pos) {
        const char *p = dxcc.buffer.data() + dxcc.text[static_cast<std::size_t>(i)];
        std::size_t k = 0;
        while (p[k] != '\0' && k < c.size() && p[k] == c[k])
            ++k;
        if (p[k] == '\0')
            return dxcc.ordinal[static_cast<std::size_t>(i)];
    }
    return -1;
}

int dxcc_country_number(int ordinal)
{
    if (!dxcc.loaded || ordinal < 0 || static_cast<std::size_t>(ordinal) >= dxcc.first_of_country.size())
        return -1;
    const int number = dxcc.first_of_country[static_cast<std::size_t>(ordinal)];
    // A QSO keeps its DXCC number in 16 bits: a country whose first entry
    // lies beyond that (only in a country file far larger than any published
    // one) is unknown rather than taken for another country.
    return number <= kMaxDxccNumber ? number : -1;
}

int dxcc_number(const char *call)
{
    return dxcc_country_number(dxcc_check(call));
}

namespace {

// The header fields of a country (name, ..., latitude, west longitude, UTC
// offset, primary prefix); false for an unknown number, an unreadable
// header or one without a primary prefix.
bool country_fields(int number, std::vector<std::string> *f)
{
    if (number < 0 || number >= entries())
        return false;
    std::string line;
    if (!dxcc_io_read_line(dxcc.country_path, dxcc.offset[static_cast<std::size_t>(number)], kMaxLine, &line))
        return false;
    *f = split_fields(line, ':');
    return f->size() >= 8 && !trim_text((*f)[7], " \t").empty();
}

// The locator of a country's position (header latitude and west longitude).
void country_locator(const std::vector<std::string> &f, char (&loc)[7])
{
    double lat = std::strtod(f[4].c_str(), nullptr);
    double lon = -std::strtod(f[5].c_str(), nullptr);
    // Keep the position inside the locator grid.
    if (!(lat < 89.999))
        lat = lat >= 89.999 ? 89.999 : 0.0;
    if (lat < -90.0)
        lat = -90.0;
    if (!(lon < 179.999))
        lon = lon >= 179.999 ? 179.999 : 0.0;
    if (lon < -180.0)
        lon = -180.0;
    latlon_loc(lat, lon, loc);
}

} // namespace

std::string dxcc_country_name(int kind, int number)
{
    if (number < 0 || number >= entries())
        return "Unknown DXCC";
    std::vector<std::string> f;
    if (!country_fields(number, &f))
        return std::string();
    const std::string prefix = trim_text(f[7], " \t");
    const std::string country = f[0];
    if (kind == 2)
        return country;
    if (kind == 3)
        return prefix;
    const double utc = std::strtod(f[6].c_str(), nullptr);
    char loc[7];
    country_locator(f, loc);
    std::int16_t km = 0, qte = 0, back = 0;
    get_qrb(station.locator, loc, &km, &qte, &back);
    char text[160];
    std::snprintf(text, sizeof text, "%.23s (%s), %+3.1fh, %ukm >%03d <%03d", country.c_str(), prefix.c_str(), -utc + 0.0,
                  static_cast<unsigned>(static_cast<std::uint16_t>(km)), qte, back);
    return text;
}

int dxcc_country_bearing(int number)
{
    std::vector<std::string> f;
    if (!country_fields(number, &f))
        return -1;
    char loc[7];
    country_locator(f, loc);
    std::int16_t km = 0, qte = 0;
    get_qrb(station.locator, loc, &km, &qte, nullptr);
    return qte;
}

std::string dxcc_find(const char *call)
{
    return dxcc_country_name(1, dxcc_number(call));
}
