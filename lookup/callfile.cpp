// The call file database; see lookup/callfile.h.
#include "lookup/callfile.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "geo/datetime.h"
#include "geo/locator.h"
#include "input/keys.h"
#include "log/checks.h"
#include "model/qso.h"
#include "model/ports.h"
#include "platform/fs.h"
#include "ui/edit.h"
#include "ui/window.h"
#include "util/files.h"
#include "util/text.h"

// The call file entries. Entries [0, lk.sorted) are in `before` order; the last pendingSort
// entries were added one at a time and wait for sort_lookup_quick, which inserts each by binary
// search.
std::vector<CallEntry> lookup;
// The squares (first four locator characters) that occur in the table. They are in ascending text
// order unless lk.locup_dirty is set, and rebuild_locup then rebuilds them from lk.squares.
std::vector<LocSquare> locup;
// Band names read from the call file that the band table lacks: bit n of an entry's otherBands
// stands for other_text[n]. They are kept so they are written back unchanged.
char other_text[OTHER_BAND_SLOTS][5] = {};
int no_other_band = 0;
// The number of band slots that have a name, counted at each start.
int no_active_band = 0;
int pendingSort = 0;
unsigned lookup_changes = 0;

namespace {

constexpr const char *CALLFILE_DIR = "INFO\\CALLFILE\\";
constexpr const char *NAME_FILE = "info\\name.txt";
constexpr const char *HIDDEN_FILE = "INTERNAL\\hcall.txt";
// Written at the top of every whole rewrite. parse_line skips them because they begin with '*'.
constexpr const char *const REMARKS[] = {
    "*  LINE BEGINING WITH '*' IS REMARKE LINES !\n",
    "*  USE ONLY UPPERCASE LETTER IN THIS FILE  !\n",
    "*  CALL   LOCATOR   LAST DATE   # OF QSO   BAND BAND...\n",
};
// Longer lines of the call file are cut to this length when read. name_at reads at most this much
// of a name line.
constexpr std::size_t CALL_LINE_MAX = 1024;
constexpr int SORT_CHUNK = 1024;  // entries merged into the sorted part per idle step
constexpr int CALC_STEP = 256;    // distances computed per idle step

// The module's state beside the globals.
struct LookupState {
    bool open = false;        // the table is allocated
    bool window = false;      // started with the lookup window
    bool read_whole = true;   // the table holds the whole call file (or none existed)
    bool limit = false;       // the capacity was met (and said on the message line)
    int sorted = 0;           // leading entries known to be in order
    bool locup_dirty = false; // locup is not in ascending order
    // One bit per square index, so updateLocList adds each square to locup only once.
    std::bitset<LOCUP_CAPACITY> squares;
    int calc_next = 0;        // next entry of the background distances
    bool calc_on = false;     // calc_lookup is in the idle chain
};
LookupState lk;

// A null text counts as empty.
std::string trim_field(const char *text) { return trim_right_text(text ? text : ""); }

std::string callfile_path(const char *name)
{
    // For example, "CONTEST" gives "INFO\CALLFILE\CONTEST.TXT". Callers check the name with
    // valid_name first.
    return std::string(CALLFILE_DIR) + name + ".TXT";
}

// A call file name is at most 8 letters, digits, '-' or '_': nothing else
// may reach the path.
bool valid_name(const char *name)
{
    // This rejects any '.', '/' or '\\' as well, because only letters, digits, '-' and '_' pass.
    if (!name || !*name || std::strlen(name) > 8)
        return false;
    for (const char *p = name; *p; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '-' && *p != '_')
            return false;
    return true;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int month_days(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1..12.
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// True for the day number of a real date 1970-2058.
bool valid_day(unsigned day)
{
    // A day number gives each year 372 = 12*31 days and each month 31, leaving gaps after short
    // months. For example, 5 March 2024 is 54*372 + 2*31 + 4 = 20154; decoded, 20154/372 = 54
    // gives 2024, 66/31 = 2 gives March and 66%31 = 4 gives day 5.
    const int y = static_cast<int>(day / 372) + 1970;
    const int m = static_cast<int>(day % 372 / 31) + 1;
    const int d = static_cast<int>(day % 372 % 31) + 1;
    return y <= 2058 && d <= month_days(y, m);
}

// Index of a square in text order ("AA00" 0 ... "RR99" 32399), -1 when the
// text does not begin with a square.
int square_index(const char *loc)
{
    if (bad_text_loc(loc) < 4)
        return -1;
    // For example, "JN79": (9*18 + 13) = 175, then 1757, then 17579.
    return (((loc[0] - 'A') * 18 + (loc[1] - 'A')) * 10 + (loc[2] - '0')) * 10 + (loc[3] - '0');
}

// A locator of 4 or 6 valid characters (blanks after it allowed): its length, else 0.
int locator_length(const char *loc)
{
    // The trimmed text must be exactly as long as the valid part bad_text_loc counts, so trailing
    // characters beyond a 4- or 6-character locator give 0.
    const std::string text = trim_field(loc);
    const int n = bad_text_loc(text.c_str());
    return (n == 4 || n == 6) && text.size() == static_cast<std::size_t>(n) ? n : 0;
}

// A call that may enter the table: no blank, '.' or ';' in it, at most 14
// characters, and not bad for the QSO checks.
bool valid_call(const char *call)
{
    // The 14-character limit matches the blank-padded call field of an entry. Control and
    // non-ASCII bytes are refused as well.
    const std::string text = trim_field(call);
    if (text.empty() || text.size() > 14 || text.find_first_of(" .;\t") != std::string::npos)
        return false;
    for (unsigned char c : text)
        if (c < 33 || c > 126)
            return false;
    return bad_call(text.c_str()) == 0;
}

// Call file order: call ascending, then the more worked entry first, then locator.
bool before(const CallEntry &a, const CallEntry &b)
{
    // Calls are blank-padded to 14 bytes, so "OK1AB" sorts before "OK1ABC" because a blank is
    // below any letter.
    const int c = std::memcmp(a.call, b.call, 14);
    if (c != 0)
        return c < 0;
    if (a.qsoCount != b.qsoCount)
        return a.qsoCount > b.qsoCount;
    return std::memcmp(a.loc, b.loc, 6) < 0;
}

void rebuild_locup()
{
    locup.clear();
    for (int i = 0; i < LOCUP_CAPACITY; ++i) {
        if (!lk.squares[i])
            continue;
        LocSquare s{};
        // This is the inverse of square_index: 1800 = 18*10*10 per first letter, so 17579 gives
        // 'J' (17579/1800 = 9), 'N' (175%18 = 13), '7' and '9'. Walking the bits upward yields
        // text order, so the list comes out sorted.
        s[0] = static_cast<char>('A' + i / 1800);
        s[1] = static_cast<char>('A' + i / 100 % 18);
        s[2] = static_cast<char>('0' + i / 10 % 10);
        s[3] = static_cast<char>('0' + i % 10);
        locup.push_back(s);
    }
    lk.locup_dirty = false;
}

// Empties the table, the squares, the other bands and the sort state.
void fresh_table()
{
    lookup.clear();
    lookup_touch();
    locup.clear();
    lk.squares.reset();
    std::memset(other_text, 0, sizeof other_text);
    no_other_band = 0;
    pendingSort = 0;
    lk.sorted = 0;
    lk.locup_dirty = false;
    lk.calc_next = 0;
    lk.read_whole = true;
    // Clearing limit lets limit_reached speak again for the new table.
    lk.limit = false;
}

int count_bands()
{
    int n = 0;
    for (int b = 0; b < BMP_SLOTS; ++b)
        if (bmp_text(BMP_BAND, b))
            ++n;
    return n;
}

void print_window(const char *text)
{
    // Progress text goes only to the window; without it nothing is shown.
    if (lk.window)
        lookup_window_line(text);
}

// Sets the bit of a band name of the call file: a band of the band table, or
// one of other_text (added when new).
void add_band_word(CallEntry &e, const std::string &word)
{
    // Longer words are ignored. "%3s" right-aligns shorter ones, so "2" becomes "  2" before it is
    // looked up as a band name. Once OTHER_BAND_SLOTS unknown names are held, further unknown
    // names are dropped.
    if (word.size() > 4)
        return;
    char text[8];
    std::snprintf(text, sizeof text, "%3s", word.c_str());
    const int slot = bmp_number(BMP_BAND, text);
    if (slot >= 0 && slot < BMP_SLOTS) {
        e.bands |= 1u << slot;
        return;
    }
    for (int n = 0; n < no_other_band; ++n) {
        if (std::strcmp(other_text[n], text) == 0) {
            e.otherBands |= 1u << n;
            return;
        }
    }
    if (no_other_band >= OTHER_BAND_SLOTS)
        return;
    copy_text(other_text[no_other_band], text);
    e.otherBands |= 1u << no_other_band;
    ++no_other_band;
}

// One line of the call file into an entry; false for remarks and lines
// without a valid call and locator.
bool parse_line(std::string_view line, CallEntry *out)
{
    // Line layout: the call, which ends at a blank, '.' or tab, then blank-separated words:
    // locator, date YYYYMMDD, QSO count, then band names. For example, "OK1ABC JN79AB 20240305 3
    // 144" gives lastDate 20154, qsoCount 3 and the bit of band "144".
    if (line.empty() || line[0] == '*')
        return false;
    const std::size_t call_end = line.find_first_of(" .\t");
    const std::string call(line.substr(0, call_end));
    if (call.empty() || !valid_call(call.c_str()))
        return false;
    std::vector<std::string> words;
    if (call_end != std::string_view::npos) {
        std::string_view rest = line.substr(call_end + 1);
        std::size_t i = 0;
        while (i < rest.size()) {
            while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
                ++i;
            std::size_t j = i;
            while (j < rest.size() && rest[j] != ' ' && rest[j] != '\t')
                ++j;
            if (j > i)
                words.emplace_back(rest.substr(i, j - i));
            i = j;
        }
    }
    if (words.empty())
        return false;
    const int loc_len = bad_text_loc(words[0].c_str());
    if (loc_len != 4 && loc_len != 6)
        return false;
    CallEntry e;
    std::snprintf(e.call, sizeof e.call, "%-14.14s", call.c_str());
    // Only the valid leading locator characters are kept.
    std::snprintf(e.loc, sizeof e.loc, "%-6.6s", words[0].substr(0, loc_len).c_str());
    // A date word of fewer than 8 characters, or an invalid date, leaves lastDate 0. Day 0 (1
    // January 1970) cannot be told from no date.
    if (words.size() > 1 && words[1].size() > 7) {
        const int day = lookup_date(words[1].c_str());
        e.lastDate = static_cast<uint16_t>(day > 0 ? day : 0);
    }
    if (words.size() > 2) {
        long count = 0;
        for (char c : words[2]) {
            if (c < '0' || c > '9')
                break;
            // The count stops at the first non-digit and is clamped so it cannot wrap the 16-bit
            // field: "70000" gives 65535.
            count = std::min(count * 10 + (c - '0'), 65535L);
        }
        e.qsoCount = static_cast<uint16_t>(count);
    }
    for (std::size_t w = 3; w < words.size(); ++w)
        add_band_word(e, words[w]);
    // -1 means no name line yet; readName fills it in later.
    e.namePos = -1;
    *out = e;
    return true;
}

// This is the layout parse_line reads back: fields separated by three blanks, bands by two. Named
// table bands come first, then other_text bands in slot order.
std::string entry_line(const CallEntry &e)
{
    char date[16];
    dateExpand(date, static_cast<int16_t>(e.lastDate));
    char head[96];
    std::snprintf(head, sizeof head, "%s   %s   %s   %d   ", e.call, e.loc, date, e.qsoCount);
    std::string line = head;
    for (int b = 0; b < BMP_SLOTS; ++b) {
        const char *name = bmp_text(BMP_BAND, b);
        if (name && (e.bands & (1u << b)))
            line += std::string(name) + "  ";
    }
    for (int n = 0; n < no_other_band; ++n)
        if (e.otherBands & (1u << n))
            line += std::string(other_text[n]) + "  ";
    line += "\n";
    return line;
}

// Puts the unsorted part [sorted, end) of the table in order.
void sort_part(int end, int limit)
{
    // The sorted part can be longer than end when the table shrank or pendingSort grew, so it is
    // clamped first.
    if (lk.sorted > end)
        lk.sorted = end;
    if (lk.sorted >= end)
        return;
    // At most `limit` entries are sorted per call. For example, sorted 1000, end 3000 and limit
    // 1024 sort [1000, 2024), merge them, and leave sorted at 2024 for the next idle step.
    const int stop = std::min(end, lk.sorted + limit);
    lookup_touch();
    auto first = lookup.begin();
    std::stable_sort(first + lk.sorted, first + stop, before);
    // The merge is skipped when the new chunk already follows the sorted part, as with a file
    // written in order.
    if (lk.sorted > 0 && before(lookup[lk.sorted], lookup[lk.sorted - 1]))
        std::inplace_merge(first, first + lk.sorted, first + stop, before);
    lk.sorted = stop;
}

// Entries added one at a time are left out of the chunk sort; sort_lookup_quick places them.
int table_end() { return std::max(0, static_cast<int>(lookup.size()) - pendingSort); }

void calc_on()
{
    if (lk.window && !lk.calc_on) {
        lk.calc_next = 0;
        // calc_on stays true only when key_s_normal reports the idle function registered (1).
        lk.calc_on = key_s_normal(1, calc_lookup) == 1;
    }
}

// The lines of the name file with their byte offsets (remarks left out).
struct NameLine {
    // The byte offset of the line's start in the name file, stored as an entry's namePos and read
    // back by name_at.
    long pos;
    std::string call;
    std::string name;
};

void name_file_ready()
{
    if (!fs_exists(NAME_FILE) && fs_exists("info\\name.def"))
        fileCopy("name.def", "name.txt", "info\\", "info\\");
}

// The whole name file is read again on each call. Lines are "call;name;", and a trailing '\r' is
// dropped from the text but still counted in the offsets.
std::vector<NameLine> name_lines()
{
    std::vector<NameLine> out;
    name_file_ready();
    std::string text;
    if (!fs_read_file(NAME_FILE, &text, false))
        return out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line[0] != '*') {
            const std::vector<std::string> f = split_fields(line, ';');
            const std::string call = trim_text(f[0]);
            if (!call.empty())
                out.push_back({static_cast<long>(pos), call, f.size() > 1 ? f[1] : std::string()});
        }
        pos = end + 1;
    }
    return out;
}

std::string name_at(long pos)
{
    // Offsets stay valid while the name file only grows, because addFileName only appends.
    FILE *fp = fs_fopen(NAME_FILE, "rb");
    if (!fp)
        return {};
    std::string line;
    if (std::fseek(fp, pos, SEEK_SET) != 0 || !read_text_line(fp, line, CALL_LINE_MAX))
        line.clear();
    std::fclose(fp);
    const std::vector<std::string> f = split_fields(line, ';');
    return f.size() > 1 ? f[1] : std::string();
}

// The capacity met: said once on the message line (and kept for the memory box).
void limit_reached(const char *what)
{
    if (lk.limit)
        return;
    lk.limit = true;
    const std::string text = std::string("Call file full: ") + what + " !";
    msg_update(1, text.c_str());
}

// Makes a new entry at the end of the table; false when it is full (a
// worked station goes in past the capacity).
bool append_entry(const CallEntry &e, bool worked = false)
{
    // Stations of QSOs (worked) always enter, even past LOOKUP_CAPACITY; others are refused at the
    // capacity.
    if (static_cast<int>(lookup.size()) >= LOOKUP_CAPACITY && !worked) {
        limit_reached("no more stations added");
        return false;
    }
    lookup.push_back(e);
    lookup_touch();
    return true;
}

} // namespace

// ------------------------------------------------------------------ dates, calls

int lookup_date(const char *text)
{
    if (!text)
        return -1;
    // The first 8 characters must be digits; a shorter text stops at its terminating null. For
    // example, "20240305" gives 20154, while "20240230" gives -1.
    for (int i = 0; i < 8; ++i)
        if (text[i] < '0' || text[i] > '9')
            return -1;
    const int y = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
    const int m = (text[4] - '0') * 10 + (text[5] - '0');
    const int d = (text[6] - '0') * 10 + (text[7] - '0');
    if (y < 1970 || y > 2058 || m < 1 || m > 12 || d < 1 || d > month_days(y, m))
        return -1;
    return (y - 1970) * 372 + (m - 1) * 31 + (d - 1);
}

std::string lookup_base_call(const char *call)
{
    // The longest '/'-separated part wins, the first on a tie: "DL/OK1ABC/P" gives "OK1ABC".
    // Looping while start <= size also takes the piece after the last '/'.
    const std::string text = trim_field(call);
    std::string best;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        if (end - start > best.size())
            best = text.substr(start, end - start);
        start = end + 1;
    }
    return best;
}

// ------------------------------------------------------------------ start and end

int lookup_start_end(int how)
{
    // how >= 1 starts and how <= 0 ends. The table is allocated only on the first start. With how
    // >= 10 nothing is read and no window opens.
    if (how >= 1) {
        if (!lk.open) {
            fresh_table();
            lookup.reserve(LOOKUP_CAPACITY);
            lk.open = true;
        }
        no_active_band = count_bands();
        if (how >= 10) {
            lk.window = false;
            return 1;
        }
        // Entries read from the file are placed by the chunk sort, not as pending ones.
        pendingSort = 0;
        // 0 when the window cannot open; the call file is then not read.
        if (!lookup_window_on(1))
            return 0;
        lk.window = true;
        print_window("\nRead data from file ");
        lupr_read_write(1, my.callfile_name);
        print_window("\nSorting... ");
        // One chunk is sorted now; sort_lookup_back, put in the idle chain below, sorts the rest.
        sort_lookup(1);
        readName();
        calc_on();
        key_s_normal(1, sort_lookup_back);
        lookup_window_ready();
        return 1;
    }
    if (!lk.open)
        return 1;
    // The file is written back only when a start with the window read it.
    if (lk.window) {
        print_window("\nWrite data to file ");
        lupr_read_write(0, my.callfile_name);
    }
    fresh_table();
    lookup.shrink_to_fit();
    if (lk.window) {
        key_s_normal(0, calc_lookup);
        key_s_normal(0, sort_lookup_back);
        lookup_window_on(0);
    }
    // The state is reset last, so the window and idle flags above are still read before they are
    // cleared.
    lk = LookupState{};
    return 1;
}

int select_callfile(const char *name)
{
    // No name, an empty name or a name beginning with '_' means no call file: the current file is
    // saved, the table emptied and 0 returned. An invalid name changes nothing.
    const bool none = !name || !*name || name[0] == '_';
    if (!none && !valid_name(name))
        return 0;
    if (lk.open && my.callfile_name[0])
        lupr_read_write(0, my.callfile_name);
    fresh_table();
    if (none) {
        my.callfile_name[0] = '\0';
        return 0;
    }
    copy_text(my.callfile_name, name);
    // When the table is not open, only the name is stored.
    if (!lk.open)
        return 0;
    int r = lupr_file(name);
    // Only a call file that does not exist is created; one that could not be
    // read is left as it is.
    if (r == 0 && !fs_exists(callfile_path(name).c_str())) {
        // With the table empty, this writes only the remark lines, which creates the file, and it
        // is then read again.
        write_lookup(name, -1);
        r = lupr_file(name);
    }
    sort_lookup(1);
    readName();
    calc_on();
    // 1 only when the file was read whole.
    return r == 1 ? 1 : 0;
}

// ------------------------------------------------------------------ reading and writing

int lupr_read_write(int read, const char *name)
{
    // A read returns 1 only when the whole file was read.
    if (!valid_name(name))
        return 0;
    if (read)
        return lupr_file(name) == 1 ? 1 : 0;
    // A call file that was not read whole keeps what it has: the stations
    // added meanwhile were appended to it already.
    if (!lk.read_whole)
        return 0;
    // An empty table with no file creates no empty file.
    if (lookup.empty() && !fs_exists(callfile_path(name).c_str()))
        return 1;
    return write_lookup(name, -1);
}

// Entries are appended to the table as it stands; callers empty it first. Returns 0 for an invalid
// name or a missing file, -1 when the file is unreadable or longer than the table holds, and 1
// when it was read.
int lupr_file(const char *name)
{
    if (!valid_name(name))
        return 0;
    const std::string path = callfile_path(name);
    if (!fs_exists(path.c_str()))
        return 0;
    std::string text;
    if (!fs_read_file(path.c_str(), &text, true)) {
        lk.read_whole = false;
        return -1;
    }
    if (!lk.open) {
        lookup.reserve(LOOKUP_CAPACITY);
        lk.open = true;
    }
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, std::min(end - pos, CALL_LINE_MAX));
        pos = end + 1;
        // A dot is printed for each line read while the entry count is a multiple of 25.
        if (lookup.size() % 25 == 0)
            print_window(".");
        CallEntry e;
        if (!parse_line(line, &e))
            continue;
        // The capacity is checked before appending, so reading never goes past it; the remaining
        // lines stay unread.
        if (static_cast<int>(lookup.size()) >= LOOKUP_CAPACITY) {
            // A longer file than the table holds is never written back cut.
            lk.read_whole = false;
            limit_reached("rest of file not read");
            return -1;
        }
        append_entry(e);
        updateLocList(e.loc);
    }
    return 1;
}

// With which < 0, the file is rewritten with the remarks and every entry, and on success the table
// is emptied, so a caller that goes on must read it again. With which >= 0, only that entry's line
// is appended.
int write_lookup(const char *name, int which)
{
    if (!valid_name(name))
        return 0;
    const std::string path = callfile_path(name);
    if (which < 0) {
        std::string text;
        text.reserve(lookup.size() * 64 + 160);
        for (const char *r : REMARKS)
            text += r;
        for (const CallEntry &e : lookup)
            text += entry_line(e);
        if (!fs_write_file(path.c_str(), text, true))
            return 0;
        lookup.clear();
        lookup_touch();
        pendingSort = 0;
        lk.sorted = 0;
        lk.calc_next = 0;
        return 1;
    }
    // A slot beyond the table gives 0.
    if (which >= static_cast<int>(lookup.size()))
        return 0;
    return fs_append(path.c_str(), entry_line(lookup[which]), true) ? 1 : 0;
}

// ------------------------------------------------------------------ sorting

void sort_lookup(int start)
{
    // start < 0 sorts everything, pending entries included, at once. start > 0 treats entries from
    // start-1 on as unsorted and sorts one chunk. start 0 sorts one more chunk, which is the
    // background step.
    if (start < 0) {
        lk.sorted = 0;
        pendingSort = 0;
        sort_part(static_cast<int>(lookup.size()), static_cast<int>(lookup.size()));
        rebuild_locup();
        return;
    }
    if (start > 0) {
        lookup_touch();
        // For example, sort_lookup(1) sets sorted to 0, so the whole table is sorted again chunk
        // by chunk.
        lk.sorted = std::min(start - 1, static_cast<int>(lookup.size()));
        lk.locup_dirty = true;
    }
    sort_part(table_end(), SORT_CHUNK);
    if (lk.locup_dirty)
        rebuild_locup();
}

void sort_lookup_back() { sort_lookup(0); }

// The chunk sort is finished in full, then each pending entry, oldest first, is put in place by
// binary search and rotate. Equal entries go after the ones already there. For example, with 10
// entries and 2 pending, entry 8 goes into [0, 8), then entry 9 into [0, 9).
void sort_lookup_quick()
{
    sort_part(table_end(), table_end());
    if (pendingSort > 0)
        lookup_touch();
    while (pendingSort > 0) {
        const int idx = static_cast<int>(lookup.size()) - pendingSort;
        auto first = lookup.begin();
        auto at = std::upper_bound(first, first + idx, lookup[idx], before);
        std::rotate(at, first + idx, first + idx + 1);
        --pendingSort;
        lk.sorted = idx + 1;
    }
}

// ------------------------------------------------------------------ distances

void calc_lookup_entry(CallEntry &entry)
{
    // Distance and bearings are taken from the station's own locator.
    int16_t qrb = 0, qte = 0, back = 0;
    get_qrb(station.locator, entry.loc, &qrb, &qte, &back);
    entry.qrb = static_cast<uint16_t>(qrb);
    entry.qte = qte;
    entry.qteBack = back;
    entry.qrbKnown = true;
}

void calc_lookup()
{
    const int n = static_cast<int>(lookup.size());
    // Only computed entries count toward CALC_STEP; entries already known are skipped without
    // counting.
    for (int done = 0; done < CALC_STEP && lk.calc_next < n; ++lk.calc_next) {
        CallEntry &e = lookup[lk.calc_next];
        if (!e.qrbKnown) {
            calc_lookup_entry(e);
            ++done;
        }
    }
    if (lk.calc_next >= n) {
        // The background sort may have moved entries not yet known behind
        // the pass: another pass then, until every one is known.
        lk.calc_next = 0;
        // While any entry is still unknown, the idle step stays registered and the pass starts
        // again at 0.
        if (std::any_of(lookup.begin(), lookup.end(), [](const CallEntry &e) { return !e.qrbKnown; }))
            return;
        key_s_normal(0, calc_lookup);
        lk.calc_on = false;
        lk.calc_next = 0;
    }
}

void calc_lookup_all()
{
    for (CallEntry &e : lookup)
        if (!e.qrbKnown)
            calc_lookup_entry(e);
}

// ------------------------------------------------------------------ adding

void updateLocList(const char *locator)
{
    // Only the first four characters count: "JN79AB" records "JN79". A square sorting before the
    // last one listed marks locup for rebuilding.
    const int i = square_index(locator);
    if (i < 0 || lk.squares[i])
        return;
    lk.squares.set(i);
    LocSquare s{};
    std::memcpy(s.data(), locator, 4);
    if (!locup.empty() && std::memcmp(locup.back().data(), s.data(), 4) > 0)
        lk.locup_dirty = true;
    locup.push_back(s);
}

// Kinds: LK_NET comes without a date; LK_LOG and LK_QSO may pass the capacity; LK_BUILD skips
// names, distance, the file append and the pending count. Returns 1 only when a new entry was
// made; an existing one is updated and gives 0.
int add_lookup(int kind, const char *call, const char *locator, int band, const char *date)
{
    if (!lk.open || !valid_call(call) || !locator_length(locator))
        return 0;
    CallEntry key;
    std::snprintf(key.call, sizeof key.call, "%-14.14s", trim_field(call).c_str());
    std::snprintf(key.loc, sizeof key.loc, "%-6.6s", trim_field(locator).c_str());
    // A band outside the slots adds no bit.
    const uint32_t bit = band >= 0 && band < BMP_SLOTS ? 1u << band : 0u;
    const int day = kind == LK_NET ? -1 : lookup_date(date);
    for (CallEntry &e : lookup) {
        // An entry matches only when both call and locator match, so one call with another locator
        // becomes a second entry.
        if (std::memcmp(e.call, key.call, 14) != 0 || std::memcmp(e.loc, key.loc, 6) != 0)
            continue;
        e.bands |= bit;
        // A QSO of the contest log was counted when it was saved: read again
        // at a later start it counts only when it is newer than the station's
        // last QSO, or the station was first counted from this log.
        const bool newer = day > 0 && static_cast<unsigned>(day) > e.lastDate;
        // For example, an entry from the file dated 20154 that meets a log QSO dated 20154 is not
        // counted again; a QSO dated 20160 counts and marks the entry fromLog, after which every
        // log QSO for it counts.
        if (kind != LK_LOG || newer || e.fromLog) {
            if (e.qsoCount < 65535)
                ++e.qsoCount;
            if (kind == LK_LOG)
                e.fromLog = true;
        }
        if (day > 0 && static_cast<unsigned>(day) > e.lastDate)
            e.lastDate = static_cast<uint16_t>(day);
        return 0;
    }
    key.lastDate = static_cast<uint16_t>(day > 0 ? day : 0);
    key.qsoCount = 1;
    key.bands = bit;
    key.fromLog = kind == LK_LOG;
    if (kind != LK_BUILD)  // a call file being built has no names to find
        readNameCall(key);
    if (!append_entry(key, kind == LK_QSO || kind == LK_LOG))
        return 0;
    const int slot = static_cast<int>(lookup.size()) - 1;
    if (kind != LK_BUILD) {
        calc_lookup_entry(lookup[slot]);
        // The new line is appended to the call file at once, so a file that was not read whole
        // still gains it.
        write_lookup(my.callfile_name, slot);
        updateLocList(key.loc);
        // The new entry is left at the end for sort_lookup_quick.
        ++pendingSort;
    }
    if (kind == LK_NET)
        addHiddenCallfile(LK_NET, key.call, key.loc, bit ? bmp_text(BMP_BAND, band) : nullptr);
    return 1;
}

int addCompleteLookup(const CallEntry &entry)
{
    // Returns -1 when the table is closed or full, -2 when call, locator or date is invalid, and 0
    // when the entry was added. Entries that already exist are not looked for.
    if (!lk.open)
        return -1;
    if (static_cast<int>(lookup.size()) >= LOOKUP_CAPACITY) {
        limit_reached("no more stations added");
        return -1;
    }
    // A date must be 0 or a real day number.
    if (!valid_call(entry.call) || !locator_length(entry.loc) || (entry.lastDate && !valid_day(entry.lastDate)))
        return -2;
    CallEntry e = entry;
    std::snprintf(e.call, sizeof e.call, "%-14.14s", trim_field(entry.call).c_str());
    std::snprintf(e.loc, sizeof e.loc, "%-6.6s", trim_field(entry.loc).c_str());
    e.fromLog = false;
    calc_lookup_entry(e);
    readNameCall(e);
    // This cannot fail here because the capacity was checked above.
    append_entry(e);
    const int slot = static_cast<int>(lookup.size()) - 1;
    write_lookup(my.callfile_name, slot);
    addHiddenCallfile(1, e.call, e.loc, nullptr);
    updateLocList(e.loc);
    ++pendingSort;
    return 0;
}

void addHiddenCallfile(int kind, const char *call, const char *locator, const char *band)
{
    // Each line is "kind;call;locator;band;", with the band left empty when none is given.
    const std::string c = trim_field(call), l = trim_field(locator), b = trim_field(band);
    // A separator or line end would break the line.
    if ((c + l + b).find_first_of(";\r\n") != std::string::npos)
        return;
    char line[96];
    if (!b.empty())
        std::snprintf(line, sizeof line, "%d;%s;%s;%s;\n", kind, c.c_str(), l.c_str(), b.c_str());
    else
        std::snprintf(line, sizeof line, "%d;%s;%s;;\n", kind, c.c_str(), l.c_str());
    fs_append(HIDDEN_FILE, line, true);
}

int lookup_entries() { return static_cast<int>(lookup.size()); }

int lookup_limit_reached() { return lk.limit ? 1 : 0; }

// ------------------------------------------------------------------ names

void readName()
{
    // Each name line sets namePos on every entry with the same base call, a later line overriding
    // an earlier one. Entries with no line keep the namePos they had.
    std::unordered_map<std::string, std::vector<int>> slots;
    for (int i = 0; i < static_cast<int>(lookup.size()); ++i)
        slots[lookup_base_call(lookup[i].call)].push_back(i);
    for (const NameLine &l : name_lines()) {
        auto it = slots.find(lookup_base_call(l.call.c_str()));
        if (it == slots.end())
            continue;
        for (int i : it->second)
            lookup[i].namePos = static_cast<int32_t>(l.pos);
    }
}

void readNameCall(CallEntry &entry)
{
    const std::string base = lookup_base_call(entry.call);
    entry.namePos = -1;
    // This reads the whole name file; the last matching line wins, and an empty base keeps -1.
    for (const NameLine &l : name_lines())
        if (!base.empty() && lookup_base_call(l.call.c_str()) == base)
            entry.namePos = static_cast<int32_t>(l.pos);
}

int searchName(const char *pattern, std::string *name)
{
    if (!pattern || !*pattern)
        return -1;
    // The first entry in table order that has a name and whose padded call contains the pattern is
    // chosen: "OK1AB" also finds "OK1ABC".
    for (int i = 0; i < static_cast<int>(lookup.size()); ++i) {
        const CallEntry &e = lookup[i];
        if (e.namePos < 0 || !std::strstr(e.call, pattern))
            continue;
        if (name)
            *name = name_at(e.namePos);
        return i;
    }
    return -1;
}

int lookupName(const char *call)
{
    std::string name;
    const int slot = searchName(call, &name);
    if (slot < 0)
        return 0;
    CallEntry &e = lookup[slot];
    char text[96];
    // Distance and bearings are shown only for a 6-character locator; otherwise only the name is
    // shown.
    if (bad_text_loc(e.loc) == 6) {
        if (!e.qrbKnown)
            calc_lookup_entry(e);
        std::snprintf(text, sizeof text, "%-36.36s %5dkm >%03d <%03d", name.c_str(), e.qrb, e.qte, e.qteBack);
    } else {
        std::snprintf(text, sizeof text, "%-42.42s", name.c_str());
    }
    msg_update(2, text);
    return 1;
}

int addFileName(const char *call, const char *name)
{
    const std::string c = trim_field(call), n = trim_field(name);
    // An empty call, or a ';' or line end in either text, is refused, because it would break the
    // line format name_lines splits.
    if (c.empty() || (c + n).find_first_of(";\r\n") != std::string::npos)
        return 0;
    name_file_ready();
    return fs_append(NAME_FILE, c + ";" + n + ";\n", true) ? 1 : 0;
}

int addName()
{
    const QsoRecord *q = my.qso_current >= 0 && my.qso_current < LOGGEN_SIZE ? loggen[my.qso_current].get() : nullptr;
    // The current QSO's call is used, or the previous QSO's when the current one has none.
    std::string base = q ? lookup_base_call(q->call) : std::string();
    if (base.empty() && my.qso_current > 0 && loggen[my.qso_current - 1])
        base = lookup_base_call(loggen[my.qso_current - 1]->call);
    if (base.empty())
        return 0;
    std::string last;
    // The last line whose call equals the base exactly supplies the text the field starts with.
    for (const NameLine &l : name_lines())
        if (l.call == base)
            last = l.name;
    // 36 characters for the field plus the terminating null.
    char text[37];
    std::snprintf(text, sizeof text, "%-36.36s", last.c_str());
    EditField f;
    f.width = 36;
    f.type = ET_TEXT_SW;
    f.text = text;
    const std::string title = " Name of " + base + " ";
    auto no_separator = [](char *t) { return std::strpbrk(t, ";") ? 0 : 1; };
    if (par_loop(title.c_str(), 0, 0, no_separator, &f) != 1)
        return 0;
    if (!addFileName(base.c_str(), text))
        return 0;
    // Reading the names again lets the table's entries point to the appended line.
    readName();
    return 1;
}

namespace {
// These must be in ascending order of their 14-byte blank-padded calls, because lookup_seen_find
// searches them by binary search; lookup_seen_set does not sort them.
std::vector<CallEntry> seen_stations;
}  // namespace

void lookup_seen_set(std::vector<CallEntry> stations) { seen_stations = std::move(stations); }

const std::vector<CallEntry> &lookup_seen() { return seen_stations; }

const CallEntry *lookup_seen_find(const char *call)
{
    if (!call)
        return nullptr;
    char key[15];
    // The call is padded the same way as the entries so the 14-byte comparison matches.
    std::snprintf(key, sizeof key, "%-14.14s", trim_text(call).c_str());
    const auto it = std::lower_bound(seen_stations.begin(), seen_stations.end(), key,
                                     [](const CallEntry &e, const char *k) { return std::memcmp(e.call, k, 14) < 0; });
    return it != seen_stations.end() && std::memcmp(it->call, key, 14) == 0 ? &*it : nullptr;
}

void lookup_reset()
{
    // Unlike lookup_start_end(0), the table is dropped without writing the call file.
    seen_stations.clear();
    // The lookup window goes with the table: a window record kept past the
    // screen's end would destroy whichever window later gets its address.
    lookup_window_on(0);
    fresh_table();
    lookup.shrink_to_fit();
    lk = LookupState{};
}
