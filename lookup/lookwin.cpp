// The lookup window: searching the call lookup base as the operator types,
// the result layouts with duplicate marks, taking a station into the entry
// line, the locator displays, the distance tables, call information and the
// duplicate time window.
#include "lookup/lookwin.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "lookup/callfile.h"
#include "lookup/find.h"
#include "ui/window.h"
#include "net/dxclust.h"
#include "geo/datetime.h"
#include "geo/locator.h"
#include "input/keys.h"
#include "log/checks.h"
#include "log/logwin.h"
#include "model/qso.h"
#include "platform/fs.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "scoring/stats.h"
#include "util/files.h"
#include "util/text.h"

// Shared state of the last search: the call and locator texts, the mode to repeat, and the band
// kinds of the automatic search. search_texts writes the texts before each do_search, and
// lookup_window resets all of it when the window opens.
SearchState search;
// get_search refills call_lookup and loc_lookup at the start of every do_search. dir_lookup is
// filled only in the direction mode 6.
SearchPattern call_lookup, loc_lookup, dir_lookup;
// Holds one slot more than FIND_LIST_SIZE. do_search fills at most FIND_LIST_SIZE entries and
// blanks every slot after the last result, the extra one included, so no stale station survives a
// shorter search.
std::array<CallEntry, FIND_LIST_SIZE + 1> find_list{};
// The number of valid entries at the front of find_list. It is zero after an empty search, and
// also after one stopped by a key, even though some slots may already hold new entries then.
int cl_search_ok = 0;

// handle stays null until do_win opens the window. Every drawing function here checks it first and
// does nothing without it.
WinRecord look_win{14, 45, 1, 1, nullptr, 1};
// Opened by lookup_window only when contest.dup_timeout is above zero; s_dup_call announces
// expiring duplicates into it.
WinRecord dup_win{10, 32, 4, 47, " End dup time ", 1};
// The kind of display the lookup window shows now (LOOK_CLEAR, LOOK_SEARCH, LOOK_MAP and so on).
// Only lookClearWindow and lookup_window change it.
int lookup_disp = 0;
// Index 0..4 into ownRow/ownCol of locmap_quarter: the place of the own square on the map.
int quarter = 0;
// The display kind that lookupUpdateDisplay shows when the return timer runs out; set as a search
// display starts.
int callTimeout = 0;

namespace {

// Palette entries of the window: 2 not yet worked / worked on another band,
// 3 active, 4 worked on this band (a duplicate).
constexpr int COLOR2 = 0x71;
constexpr int COLOR3 = 0x72;
constexpr int COLOR4 = 0x74;

constexpr int LOOK_ROWS = 14;
constexpr int LOOK_COLS = 45;
constexpr int MAX_SQUARES = 126;  // 14 rows of 9 squares, 5 columns each
constexpr int SQUARES_PER_ROW = 9;
// 42 QSOs make three columns of 14 rows at 13 characters each, 39 of the window's 45 columns.
constexpr int DUP_LIST_MAX = 42;
// Entries searched between two looks at the keyboard: a waiting key stops
// the search within a few microseconds, without a system call per entry.
constexpr std::size_t KEY_POLL_ENTRIES = 512;
// Entries passed over by their marks alone between two looks (each costs a
// nanosecond or two).
constexpr std::size_t KEY_POLL_MARKS = 16384;

// The search's index of the table: for every entry a 64-bit mark of the
// characters and character pairs of its call and of its locator. A text
// that contains a word has every mark bit of the word, so an entry whose
// mark lacks one cannot match and is passed over without a look at its
// texts. Built again when the table changed (lookup_changes) or its size
// or place in memory did.
struct SearchIndex {
    // One mark per table entry, at the same index as in lookup, so do_search can read ix.call[i]
    // and ix.loc[i] for each i below the table size.
    std::vector<uint64_t> call, loc;
    unsigned changes = 0;
    std::size_t size = 0;
    const CallEntry *data = nullptr;
    bool built = false;
};
SearchIndex search_index;

// The mark of a text of at most len characters (a blank or the end stops it).
uint64_t text_mark(const char *text, int len)
{
    // Each character sets bit (c * 7) & 63, and each adjacent pair sets one more bit. For 'A'
    // (65), 65 * 7 = 455, and 455 & 63 = 7. Because the marks are only ORed together, any text
    // that contains a word has a superset of the word's bits, as long as the word holds no blank,
    // which take_word ensures.
    uint64_t m = 0;
    unsigned prev = 0;
    for (int i = 0; i < len && text[i] != '\0' && text[i] != ' '; ++i) {
        const unsigned c = static_cast<unsigned char>(text[i]);
        m |= uint64_t{1} << ((c * 7u) & 63u);
        if (i > 0)
            m |= uint64_t{1} << ((prev * 31u + c * 17u + 13u) & 63u);
        prev = c;
    }
    return m;
}

const SearchIndex &current_index()
{
    SearchIndex &ix = search_index;
    // When nothing changed, the index built earlier is reused with no work; otherwise one full
    // pass over the table rebuilds it.
    if (ix.built && ix.changes == lookup_changes && ix.size == lookup.size() && ix.data == lookup.data())
        return ix;
    // Resized to the table first, so the indices stay aligned with lookup even when the table
    // shrank.
    ix.call.resize(lookup.size());
    ix.loc.resize(lookup.size());
    for (std::size_t i = 0; i < lookup.size(); ++i) {
        ix.call[i] = text_mark(lookup[i].call, 14);
        ix.loc[i] = text_mark(lookup[i].loc, 6);
    }
    ix.changes = lookup_changes;
    ix.size = lookup.size();
    ix.data = lookup.data();
    ix.built = true;
    return ix;
}

// The return timer of the search display.
struct ReturnTimer {
    int display = 0;      // configured display to return to (0 none)
    int countdown = 0;    // seconds left; 0 stopped
    long lastSecond = -1; // clock second of the last update
    int mapBand = -1;     // band the locator map was drawn for
    int dupCount = -1;    // QSOs of the dup list when drawn
    long dupDrawn = 0;    // second the dup list was drawn
    long dupSecond = -1;  // second of the last announcement check
};
ReturnTimer timer;

// The table slot each listed station had when it was found: the first place
// to look for it (the sort or a delete may have moved it since).
std::array<int, FIND_LIST_SIZE + 1> find_slot{};
// The slot of a listed station seen now by a link (lookup_seen), not in the table.
constexpr int SEEN_SLOT = -2;

// The band of the QSO on the entry line, or -1. The range check keeps the result usable as an
// index into contest.band and as a bit number of the band masks.
int entry_band()
{
    if (my.qso_current < 0 || my.qso_current >= LOGGEN_SIZE || !loggen[my.qso_current])
        return -1;
    const int b = loggen[my.qso_current]->band;
    return b >= 0 && b < BMP_SLOTS ? b : -1;
}

// Null when qso_current is out of range or its log slot is empty; callers then treat both texts as
// blank.
QsoRecord *entry_qso()
{
    if (my.qso_current < 0 || my.qso_current >= LOGGEN_SIZE)
        return nullptr;
    return loggen[my.qso_current].get();
}

// Any non-zero answer of newBioskey(1) counts as a waiting key. Searches and drawing loops return
// early on it, leaving partial results.
bool key_waiting() { return newBioskey(1) != 0; }

// The text without trailing spaces.
std::string trimmed(const char *text, std::size_t max)
{
    // strnlen stops at max, so fixed-width fields such as the 14-character call or the 6-character
    // locator are read without needing a terminator.
    std::string s(text, strnlen(text, max));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Whether `text` (len characters) contains `word` from position `from` on.
bool contains(const char *text, int len, const char *word, int wlen, int from)
{
    // An empty word is found in any text.
    if (wlen == 0)
        return true;
    const char first = word[0];
    // Runs only while i + wlen <= len, so no byte past len is read. The first character is tested
    // before memcmp as a cheap filter.
    for (int i = from; i + wlen <= len; ++i)
        if (text[i] == first && std::memcmp(text + i + 1, word + 1, wlen - 1) == 0)
            return true;
    return false;
}

// A word ends at the end of the text, at a blank or at a dot; the dot separates head and tail in
// get_search.
bool is_word_char(char c) { return c != '\0' && c != ' ' && c != '.'; }

// Copies a word of at most max characters; returns the characters read.
int take_word(const char *p, char *out, int max, int *len)
{
    // The whole word is walked even past max, and its full length is returned so the caller skips
    // all of it. Only the first max characters are stored, so out needs room for max + 1 bytes.
    int n = 0, k = 0;
    while (is_word_char(p[n])) {
        if (k < max)
            out[k++] = p[n];
        ++n;
    }
    out[k] = '\0';
    *len = k;
    return n;
}

// Accepts only digits: "045" gives 45 with ok set. An empty text or any other character gives 0
// with ok false.
int number_of(const char *text, int len, bool *ok)
{
    *ok = len > 0;
    int v = 0;
    for (int i = 0; i < len; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            *ok = false;
            return 0;
        }
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

// The direction search's parameters from the call field's text.
struct Direction {
    bool valid = false;
    bool anyBearing = false;
    // Without a given width, the search takes 10 degrees on each side of the bearing; range -1
    // means no distance limit.
    int bearing = 0, width = 10, range = -1;
};

// The word kinds map as follows. "90" (kind 1) is bearing 90 with width 10. "90 20" or "90.20"
// (kind 2) gives width 20, since the second number is below 100, while "90 300" sets range 300
// instead. "90." (kind 3) is a bearing alone, and ".300" (kind 4) is range 300 at any bearing.
Direction parse_direction(const char *text)
{
    Direction d;
    SearchPattern p;
    const int kind = get_search(text, &p);
    bool ok1 = false, ok2 = false;
    switch (kind) {
    case 1:
        d.bearing = number_of(p.tail, p.tailLen, &ok1);
        d.valid = ok1;
        break;
    case 2: {
        d.bearing = number_of(p.head, p.headLen, &ok1);
        const int second = number_of(p.tail, p.tailLen, &ok2);
        d.valid = ok1 && ok2;
        if (second < 100)
            d.width = second;
        else
            d.range = second;
        break;
    }
    case 3:
        d.bearing = number_of(p.head, p.headLen, &ok1);
        d.valid = ok1;
        break;
    case 4:
        d.range = number_of(p.head, p.headLen, &ok1);
        d.valid = ok1;
        d.anyBearing = true;
        break;
    default:
        break;
    }
    // A bearing above 360 makes the search invalid; a range-only search has no bearing to check.
    if (!d.anyBearing && d.bearing > 360)
        d.valid = false;
    return d;
}

bool direction_matches(const Direction &d, const CallEntry &e)
{
    // Only stations farther than the range pass: with range 300, a station at exactly 300 is left
    // out.
    if (d.range >= 0 && e.qrb <= d.range)
        return false;
    if (d.anyBearing)
        return true;
    // The window wraps through north. Bearing 5 with width 10 gives lo -5 and hi 15, so q >= 355
    // or q <= 15 match. Bearing 355 gives hi 365, so q >= 345 or q <= 5 match. q is first folded
    // into 0..359, so a negative qte also works.
    int lo = d.bearing - d.width, hi = d.bearing + d.width;
    const int q = ((e.qte % 360) + 360) % 360;
    if (lo < 0)
        return q >= lo + 360 || q <= hi;
    if (hi >= 360)
        return q >= lo || q <= hi - 360;
    return q >= lo && q <= hi;
}

// The name of an entry from the name file, "-" when it has none.
std::string entry_name(const CallEntry &e)
{
    // Without a name position the name file is not asked; a failed or empty answer also shows "-".
    if (e.namePos < 0)
        return "-";
    std::string name;
    const std::string call = trimmed(e.call, 14);
    if (searchName(call.c_str(), &name) < 0 || name.empty())
        return "-";
    return name;
}

void put(int row, int col, const std::string &text, int attr = -1)
{
    // Text outside the window is dropped, and the rest is cut at the right edge, so a line never
    // wraps into the next row.
    if (look_win.handle && row >= 0 && row < LOOK_ROWS && col >= 0 && col < LOOK_COLS)
        kit_write(look_win.handle, row, col, text.substr(0, LOOK_COLS - col).c_str(), attr);
}

std::string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char *format, ...)
{
    // Results longer than 255 characters are cut by vsnprintf.
    char buf[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

// One step of a 4-character square: east (dx) and north (dy), the digits
// rolling over into the letters.
void step_square(char *sq, int dx, int dy)
{
    // Field letter times 10 plus square digit numbers each axis 0..179, wrapping at both ends. For
    // example, JO31 one step east: 9 * 10 + 3 + 1 = 94 gives J and 4, so JO41. JO39 one step
    // north: 14 * 10 + 9 + 1 = 150 gives P and 0, so JP30.
    int lon = (sq[0] - 'A') * 10 + (sq[2] - '0') + dx;
    int lat = (sq[1] - 'A') * 10 + (sq[3] - '0') + dy;
    lon = ((lon % 180) + 180) % 180;
    lat = ((lat % 180) + 180) % 180;
    sq[0] = static_cast<char>('A' + lon / 10);
    sq[2] = static_cast<char>('0' + lon % 10);
    sq[1] = static_cast<char>('A' + lat / 10);
    sq[3] = static_cast<char>('0' + lat % 10);
    // Writes the terminator at index 4, so sq needs at least 5 bytes.
    sq[4] = '\0';
}

// Worked wins over active. -1 leaves the default colour.
int square_attr(const char *sq, int band)
{
    if (isworked_loc(sq, band))
        return COLOR4;
    if (isact_loc(sq, band))
        return COLOR3;
    return -1;
}

// The QSOs that count for the dup window: contest band, non-zero points.
bool dup_counted(const QsoRecord &q)
{
    return q.band >= 0 && q.band < BMP_SLOTS && contest.band[q.band].in_contest && q.points != 0;
}

// The dup time is held in minutes: 30 gives 1800 seconds.
long dup_seconds() { return static_cast<long>(contest.dup_timeout) * 60; }

}  // namespace

// ------------------------------------------------------------ parsing

int get_search(const char *text, SearchPattern *p)
{
    *p = SearchPattern{};
    // Returns the pattern kind. A blank or empty text gives 0, matching everything. ".ABC" gives
    // 4, with head ABC found anywhere. "DL.JO" or "DL JO" gives 2, head DL as prefix plus tail JO
    // after it. "DL." gives 3, a prefix only. "DL" alone gives 1, stored in tail and found
    // anywhere.
    if (!text || text[0] == ' ' || text[0] == '\0')
        return 0;
    if (text[0] == '.') {
        take_word(text + 1, p->head, 13, &p->headLen);
        return p->headLen ? 4 : 0;
    }
    char word[16];
    int wlen = 0;
    const int n = take_word(text, word, 13, &wlen);
    const char *rest = text + n;
    if (*rest == '.') {
        if (is_word_char(rest[1])) {
            std::memcpy(p->head, word, wlen + 1);
            p->headLen = wlen;
            take_word(rest + 1, p->tail, 15, &p->tailLen);
            return 2;
        }
        std::memcpy(p->head, word, wlen + 1);
        p->headLen = wlen;
        return 3;
    }
    // Extra blanks between the words are skipped, so "DL  JO" is still kind 2; blanks after a
    // single word leave kind 1.
    while (*rest == ' ')
        ++rest;
    if (is_word_char(*rest)) {
        std::memcpy(p->head, word, wlen + 1);
        p->headLen = wlen;
        take_word(rest, p->tail, 15, &p->tailLen);
        return 2;
    }
    std::memcpy(p->tail, word, wlen + 1);
    p->tailLen = wlen;
    return 1;
}

// In kind 2 the tail is searched only after the head's length, so head and tail cannot overlap. In
// kind 4 a locator is searched from its second character on, so ".O3" finds JO31.
bool match_text(const char *text, int len, int kind, const SearchPattern &p, bool locator)
{
    switch (kind) {
    case 0:
        return true;
    case 1:
        return contains(text, len, p.tail, p.tailLen, 0);
    case 2:
        return std::strncmp(text, p.head, p.headLen) == 0 && contains(text, len, p.tail, p.tailLen, p.headLen);
    case 3:
        return std::strncmp(text, p.head, p.headLen) == 0;
    case 4:
        return contains(text, len, p.head, p.headLen, locator ? 1 : 0);
    default:
        return false;
    }
}

// Kind 2 takes the bands used in the log, kind 3 the contest bands, and kind 4 the entry line's
// band. Kind 1 and every other value give 0, which means no band filter. Kinds 2 and 3 take only
// bands that bmp_text names.
uint32_t getBandCode(int kind)
{
    uint32_t mask = 0;
    if (kind == 2 || kind == 3) {
        for (int b = 0; b < BMP_SLOTS; ++b)
            if (bmp_text(BMP_BAND, b) && (kind == 2 ? contest.band[b].used_in_log : contest.band[b].in_contest))
                mask |= 1u << b;
    } else if (kind == 4) {
        const int b = entry_band();
        if (b >= 0)
            mask = 1u << b;
    }
    return mask;
}

namespace {
// Compares all 14 call bytes and all 6 locator bytes, padding included.
bool same_station(const CallEntry &a, const CallEntry &b)
{
    return std::memcmp(a.call, b.call, 14) == 0 && std::memcmp(a.loc, b.loc, 6) == 0;
}

// Computes distance and bearings once; qrbKnown then stops a second computation.
void known_distance(CallEntry &e)
{
    if (!e.qrbKnown)
        calc_lookup_entry(e);
}
}  // namespace

// Compares n entries in order by call, then by locator, and returns -1 or 1 at the first
// difference, or 0 when all are equal. toggleAutoSearch uses it to see whether another band kind
// changed the list.
int compIntList(const CallEntry *a, const CallEntry *b, int n)
{
    for (int i = 0; i < n; ++i) {
        const int c = std::memcmp(a[i].call, b[i].call, 14);
        if (c != 0)
            return c < 0 ? -1 : 1;
        const int l = std::memcmp(a[i].loc, b[i].loc, 6);
        if (l != 0)
            return l < 0 ? -1 : 1;
    }
    return 0;
}

namespace {
// Whether the nth listed station is still known: in the table, or seen now.
bool still_listed(int n)
{
    // A station taken from a link is looked up again by its call among the stations seen now; a
    // table station by its slot.
    if (n >= 0 && n < cl_search_ok && n < FIND_LIST_SIZE && find_slot[n] == SEEN_SLOT)
        return lookup_seen_find(find_list[n].call) != nullptr;
    return find_list_slot(n) >= 0;
}
}  // namespace

// Tries the remembered slot first, then scans the whole table. Gives -1 for an index past the
// result count or for a station no longer in the table.
int find_list_slot(int n)
{
    if (n < 0 || n >= cl_search_ok || n >= FIND_LIST_SIZE)
        return -1;
    const CallEntry &want = find_list[n];
    const int hint = find_slot[n];
    if (hint == SEEN_SLOT)
        return -1;  // seen on a link now, never in the table: not searched for
    if (hint >= 0 && hint < static_cast<int>(lookup.size()) && same_station(lookup[hint], want))
        return hint;
    for (std::size_t i = 0; i < lookup.size(); ++i)
        if (same_station(lookup[i], want))
            return static_cast<int>(i);
    return -1;
}

// ------------------------------------------------------------ searching

namespace {
// The mark every text matching a pattern of the kind has.
uint64_t pattern_mark(int kind, const SearchPattern &p)
{
    switch (kind) {
    case 1: return text_mark(p.tail, p.tailLen);
    case 2: return text_mark(p.head, p.headLen) | text_mark(p.tail, p.tailLen);
    case 3:
    case 4: return text_mark(p.head, p.headLen);
    // Kind 0 gives mark 0, which every entry contains, so the index then filters nothing.
    default: return 0;
    }
}
}  // namespace

// Modes: 1 is the call field, 2 the locator field, 3 whichever of the two holds text, 4 the call
// with the band filter of search.autoFind, and 6 the direction search on the call field's text.
int do_search(int mode)
{
    const int kcall = get_search(search.callText, &call_lookup);
    const int kloc = get_search(search.locText, &loc_lookup);
    bool useCall = mode == 1 || mode == 4 || mode == 3;
    bool useLoc = mode == 2 || mode == 3;
    if (mode == 3) {
        const bool hasCall = kcall != 0, hasLoc = kloc != 0;
        // In mode 3 with both fields blank, the result is empty without a pass over the table.
        if (!hasCall && !hasLoc)
            return cl_search_ok = 0;
        useCall = hasCall;
        useLoc = hasLoc;
    }
    Direction dir;
    if (mode == 6) {
        get_search(search.callText, &dir_lookup);
        dir = parse_direction(search.callText);
        if (!dir.valid)
            return cl_search_ok = 0;
    }
    uint32_t mask = 0;
    // Only mode 4 filters by band; bandFilter records whether a filter applied to this search.
    if (mode == 4)
        mask = getBandCode(search.autoFind);
    search.bandMask = mask;
    search.bandFilter = mask != 0;
    int count = 0;
    const std::size_t size = lookup.size();
    // The words' marks: an entry without all of them cannot match.
    const SearchIndex &ix = current_index();
    // Direction searches ignore the texts, and so does an unused field; both get mark 0 and pass
    // the index test.
    const uint64_t call_mark = mode != 6 && useCall ? pattern_mark(kcall, call_lookup) : 0;
    const uint64_t loc_mark = mode != 6 && useLoc ? pattern_mark(kloc, loc_lookup) : 0;
    std::size_t looked = 0;  // entries whose texts were looked at
    for (std::size_t i = 0; i < size; ++i) {
        // Checked also for entries skipped by their marks, and at i = 0 before any work. A key
        // ends the search with an empty result.
        if ((i % KEY_POLL_MARKS) == 0 && key_waiting())
            return cl_search_ok = 0;
        if ((ix.call[i] & call_mark) != call_mark || (ix.loc[i] & loc_mark) != loc_mark)
            continue;
        // looked counts only the entries whose texts are compared, the costly ones.
        if ((++looked % KEY_POLL_ENTRIES) == 0 && key_waiting())
            return cl_search_ok = 0;
        CallEntry &e = lookup[i];
        bool ok;
        if (mode == 6) {
            // e refers into the table, so the computed distance stays there for later searches and
            // displays.
            known_distance(e);
            ok = direction_matches(dir, e);
        } else {
            ok = (!useCall || match_text(e.call, 14, kcall, call_lookup, false)) &&
                 (!useLoc || match_text(e.loc, 6, kloc, loc_lookup, true));
            // With a band filter, the station must be active on at least one band of the mask.
            if (ok && mask && !(e.bands & mask))
                ok = false;
        }
        if (ok) {
            find_slot[count] = static_cast<int>(i);
            find_list[count++] = e;
            // The list stops at FIND_LIST_SIZE, so with more matches the table order decides which
            // are shown.
            if (count >= FIND_LIST_SIZE)
                break;
        }
    }
    // Stations seen now (the chat's users) whose call the table did not list.
    for (const CallEntry &e : lookup_seen()) {
        if (count >= FIND_LIST_SIZE)
            break;
        // Stations seen now are never listed while a band mask applies. In a direction search they
        // are tested with the distance they already carry.
        const bool ok = mode == 6 ? direction_matches(dir, e)
                                  : (!useCall || match_text(e.call, 14, kcall, call_lookup, false)) &&
                                        (!useLoc || match_text(e.loc, 6, kloc, loc_lookup, true)) && !mask;
        // A seen station whose call is already listed from the table is skipped, whatever its
        // locator.
        if (!ok || std::any_of(find_list.begin(), find_list.begin() + count,
                               [&](const CallEntry &f) { return std::memcmp(f.call, e.call, 14) == 0; }))
            continue;
        find_slot[count] = SEEN_SLOT;
        find_list[count++] = e;
    }
    // Blanks every slot after the results up to FIND_LIST_SIZE, so compIntList and find_list_slot
    // never see a stale station.
    for (int i = count; i <= FIND_LIST_SIZE; ++i) {
        find_list[i] = CallEntry{};
        find_slot[i] = -1;
    }
    return cl_search_ok = count;
}

namespace {
// A search of a mode for a call and a locator text.
int search_texts(int mode, const std::string &call, const std::string &loc)
{
    // An empty text is stored as a blank, which get_search reads as kind 0.
    std::snprintf(search.callText, sizeof search.callText, "%s", call.empty() ? " " : call.c_str());
    std::snprintf(search.locText, sizeof search.locText, "%s", loc.empty() ? " " : loc.c_str());
    int run = mode;
    // -88 alternates. After a non-call search it runs a call search (1). After a call search it
    // copies the first 6 characters of the call field into the locator text and runs a locator
    // search (2), which clears lastWasCall again.
    if (mode == -88) {
        if (!search.lastWasCall) {
            run = 1;
        } else {
            std::snprintf(search.locText, sizeof search.locText, "%.6s", search.callText);
            run = 2;
        }
    }
    search.lastMode = mode == -88 ? run : mode;
    search.lastWasCall = run == 1 || run == 4 || run == 3 || run == 6;
    // With an empty table and no stations seen now, the window is cleared and no search runs.
    if (lookup.empty() && lookup_seen().empty()) {
        cl_search_ok = 0;
        lookClearWindow(LOOK_CLEAR);
        return 0;
    }
    const int n = do_search(run);
    // A direction search is shown like a call search. Mode 2 shows locators in the widest layout
    // and draws no duplicate marks.
    disp_search(n, run == 6 ? 1 : run);
    return n;
}
}  // namespace

int lookup_search(int mode)
{
    // -99 repeats the last mode; after a -88 search that is the mode actually run.
    if (mode == -99)
        mode = search.lastMode;
    // Without a QSO on the entry line both texts stay blank.
    const QsoRecord *q = entry_qso();
    const std::string call = q ? trimmed(q->call, 14) : std::string();
    const std::string loc = q ? trimmed(q->loc, 6) : std::string();
    return search_texts(mode, call, loc);
}

int lookup_station(const char *call, const char *loc)
{
    // Needs the open window and a non-empty call. It runs a band-filtered call search (4) with the
    // operator's automatic kind.
    if (!look_win.handle || !call || !*call)
        return 0;
    search.autoFind = my.auto_find;
    sort_lookup_quick();
    return search_texts(4, trimmed(call, 14), loc ? trimmed(loc, 6) : std::string());
}

int do_lookup(int mode)
{
    // Returns 1 without searching while the window is closed.
    if (!look_win.handle)
        return 1;
    search.autoFind = my.auto_find;
    find_autocall(1);
    sort_lookup_quick();
    return lookup_search(mode);
}

// ------------------------------------------------------------ showing

void disp_dup(int row, int col, const CallEntry &entry)
{
    // Colours segments of the call by band. The 10 first call characters are split into one
    // segment per contest band: with 3 contest bands each segment is 3 wide, at offsets 0, 3 and
    // 6. With more than 10 contest bands the width is 0 and nothing is marked.
    const CallEntry *e = &entry;
    if (!look_win.handle)
        return;
    int contestBands = 0;
    for (int b = 0; b < BMP_SLOTS; ++b)
        if (contest.band[b].in_contest)
            ++contestBands;
    if (contestBands == 0)
        return;  // no contest band: no band marks
    const int entryBand = entry_band();
    const QsoRecord *cur = entry_qso();
    uint32_t worked = 0;
    const long now = datetime(nullptr);
    for (int s = 0; s < my.qso_count && s < LOGGEN_SIZE; ++s) {
        const QsoRecord *q = loggen[s].get();
        // The entry line's own QSO, non-contest bands and QSOs without points are not duplicates.
        if (!q || q == cur || q->band < 0 || q->band >= BMP_SLOTS || !contest.band[q->band].in_contest || q->points == 0)
            continue;
        if (std::strncmp(q->call, e->call, 14) != 0)
            continue;
        // When contest.qso_number_mode is not NUMBER_NONE, only QSOs in the entry line's mode
        // count.
        if (contest.qso_number_mode != NUMBER_NONE && cur && q->mode != cur->mode)
            continue;
        // With a dup time set, QSOs older than it no longer count as worked.
        if (contest.dup_timeout > 0 && q->when < now - dup_seconds())
            continue;
        worked |= 1u << q->band;
    }
    if (!worked && !e->bands)
        return;
    const int width = 10 / contestBands;
    if (width == 0)
        return;
    int seg = 0;
    for (int b = 0; b < BMP_SLOTS; ++b) {
        if (!contest.band[b].in_contest)
            continue;
        int attr = -1;
        if ((worked >> b) & 1)
            attr = b == entryBand ? COLOR4 : (my.mark_worked ? COLOR2 : -1);
        else if (((e->bands >> b) & 1) && my.mark_active)
            attr = COLOR3;
        if (attr >= 0) {
            const std::string part(e->call + seg * width, width);
            put(row, col + seg * width, part, attr);
        }
        ++seg;
    }
}

void disp_search(int count, int mode)
{
    // Layout by count: up to 6 stations take two rows each, with the name; 7 to 14 take one row
    // each with the distance; 15 to 28 fill columns 22 characters wide; more fill columns 11 wide,
    // 14 rows each.
    lookClearWindow(LOOK_SEARCH);
    if (!look_win.handle)
        return;
    const int band = entry_band();
    for (int i = 0; i < count && i < FIND_LIST_SIZE; ++i) {
        // A key stops the drawing, leaving the lines drawn so far.
        if (key_waiting())
            return;
        const char letter = static_cast<char>('A' + i);
        if (count <= 14) {
            // The distance is computed in the table, so that the background
            // work does not do it again.
            const int slot = find_list_slot(i);
            // Only the layouts that show distances compute them.
            if (slot >= 0 && !lookup[slot].qrbKnown) {
                calc_lookup_entry(lookup[slot]);
                find_list[i] = lookup[slot];
            }
        }
        const CallEntry *e = &find_list[i];
        if (count <= 14) {
            // With fewer than 7 stations each takes rows 2i and 2i + 1, so row 12 is the last
            // used.
            const int row = count < 7 ? 2 * i : i;
            put(row, 0, fmt("%c %-10.10s %-6.6s : %5d km, ->%3d, <-%3d", letter, e->call, e->loc, e->qrb, e->qte,
                            e->qteBack));
            if (mode != 2)
                disp_dup(row, 2, *e);
            if (count < 7)
                put(row + 1, 0, fmt("  %-42.42s", entry_name(*e).c_str()));
        } else if (count <= 28) {
            // Column by 14 rows: i = 20 is drawn at row 6, column 22.
            const int row = i % LOOK_ROWS, col = (i / LOOK_ROWS) * 22;
            put(row, col, fmt("%c %-10.10s %-6.6s", letter, e->call, e->loc));
            if (mode != 2)
                disp_dup(row, col + 2, *e);
        } else {
            const int row = i % LOOK_ROWS, col = (i / LOOK_ROWS) * 11;
            if (mode == 2) {
                char sq[5];
                std::snprintf(sq, sizeof sq, "%.4s", e->loc);
                // Only the locator is shown here; a square not yet worked on the entry band is
                // highlighted.
                put(row, col, fmt("%-6.6s", e->loc), isworked_loc(sq, band) ? -1 : COLOR2);
            } else {
                put(row, col, fmt("%-10.10s", e->call));
                disp_dup(row, col, *e);
            }
        }
    }
}

// ------------------------------------------------------------ taking a station

int lookup_pick_index(uint16_t key, int shift)
{
    // The key's low byte is the character and the high byte the scan code.
    const int ch = key & 0xFF;
    const int scan = (key >> 8) & 0xFF;
    if ((shift & KS_ALT) && ch == 0 && scan >= 0x78 && scan <= 0x81)
        return scan - 0x78;  // Alt+1 .. Alt+9, Alt+0 the tenth
    if ((shift & (KS_LSHIFT | KS_RSHIFT)) && !(shift & (KS_CTRL | KS_ALT)) && ch >= 'A' && ch <= 'Z')
        return ch - 'A';
    return -1;
}

// Letters give indices 0..25, '1'..'9' give 0..8 and '0' gives 9.
int cl_get_call_loc(int key)
{
    int n;
    if (key >= 'A' && key <= 'Z')
        n = key - 'A';
    else if (key >= '0' && key <= '9')
        n = key == '0' ? 9 : key - '1';
    else
        return 0;
    // The station shown under the letter, wherever the table holds it now;
    // one deleted meanwhile is not taken.
    if (n >= cl_search_ok || !still_listed(n)) {
        msg_update(0, "No call/locator found !");
        return 0;
    }
    const CallEntry *e = &find_list[n];
    const std::string call = trimmed(e->call, 14), loc = trimmed(e->loc, 6);
    log_new_call_loc(call.c_str(), loc.c_str(), 2);
    return 1;
}

int toggleAutoSearch()
{
    // Steps the kind downward, 4, 3, 2, 1, then 4 again, from the last automatic kind or from
    // my.auto_find. Kinds with the same band mask as the last one tried are skipped, unless back
    // at the start. Each remaining kind runs a search with my.auto_find set to it for that search
    // only. The loop stops at the first list that differs from before, or back at the start,
    // within 5 steps.
    const int start = my.auto_find;
    // A copy of the list before the steps, to compare each new result with.
    const std::array<CallEntry, FIND_LIST_SIZE + 1> previous = find_list;
    uint32_t mask = getBandCode(search.autoKind ? search.autoKind : start);
    int kind = search.autoKind ? search.autoKind : start;
    for (int step = 0; step < 5; ++step) {
        kind = kind <= 1 ? 4 : kind - 1;
        const uint32_t m = getBandCode(kind);
        if (kind != start && m == mask)
            continue;
        mask = m;
        search.autoKind = kind;
        my.auto_find = static_cast<int16_t>(kind);
        const int saved = search.lastMode;
        do_lookup(-99);
        search.lastMode = saved;
        my.auto_find = static_cast<int16_t>(start);
        // search.autoKind keeps the kind that ended the loop, while my.auto_find is already back
        // to its start value.
        if (kind == start || compIntList(previous.data(), find_list.data(), FIND_LIST_SIZE) != 0)
            break;
    }
    return 1;
}

// ------------------------------------------------------------ window kinds

void lookClearWindow(int kind)
{
    // Starting a search display from another display arms the return timer. It will return to the
    // display left (setting 1) or to the configured one. The count is the configured time plus
    // one, because lookupUpdateDisplay shows the display when the count reaches 1: 5 seconds gives
    // 6. A further search keeps the count running; any other display stops it.
    if (kind == LOOK_SEARCH && lookup_disp != LOOK_SEARCH) {
        callTimeout = my.prev_disp_select == 1 ? lookup_disp : timer.display;
        timer.countdown = my.prev_disp_time > 0 ? my.prev_disp_time + 1 : 0;
    } else if (kind != LOOK_SEARCH) {
        timer.countdown = 0;
    }
    if (look_win.handle)
        kit_clear(look_win.handle);
    lookup_disp = kind;
}

void initUpdateDisplay()
{
    // Setting 1 returns to the display that was left, which lookClearWindow takes; it and any
    // unknown setting leave timer.display 0.
    switch (my.prev_disp_select) {
    case 2: timer.display = LOOK_MAP; break;
    case 3: timer.display = LOOK_DUPS; break;
    case 4: timer.display = LOOK_STATS; break;
    default: timer.display = 0; break;
    }
}

// The operator's choice of the display the window returns to after a search,
// and after how many seconds; then the choice takes effect.
void editUpdateDisplay()
{
    // The menu edits both settings in place; initUpdateDisplay then maps the new choice to a
    // display.
    menuPrevDisp(&my.prev_disp_select, &my.prev_disp_time);
    initUpdateDisplay();
}

namespace {
// The map is drawn with how 2: its quarter neither cycles nor resets, and it is drawn whatever is
// shown.
void show_display(int kind)
{
    switch (kind) {
    case LOOK_MAP: locmap_quarter(2); break;
    case LOOK_STATS: lookup_disp == LOOK_STATS ? statToggel(1) : statToggel(0); break;
    case LOOK_DUPS: s_dup_call(nullptr, 0, 1); break;
    default: break;
    }
}
}  // namespace

// Does its work at most once per clock second. It gives s_dup_call its announcement tick, counts
// the return timer down, and refreshes a dup list on display; that refresh redraws only when the
// count changed or a minute passed.
void lookupUpdateDisplay()
{
    const long now = datetime(nullptr);
    if (now == timer.lastSecond)
        return;
    timer.lastSecond = now;
    s_dup_call(nullptr, 1, 1);
    if (timer.countdown > 0) {
        if (--timer.countdown == 1) {
            timer.countdown = 0;
            show_display(callTimeout);
        }
    }
    if (lookup_disp == LOOK_DUPS)
        s_dup_call(nullptr, 0, 0);
}

void lookupCheckWindow()
{
    // Redraws the map when the entry line's band changed since it was drawn.
    if (lookup_disp == LOOK_MAP && entry_band() != timer.mapBand)
        locmap_quarter(1);
    statToggel(1);
}

// ------------------------------------------------------------ locator displays

int isworked_loc(const char *square, int band)
{
    // Prefix match: a 4-character square matches every 6-character locator in it. Only QSOs whose
    // qMark is a blank count; band -1 takes every band.
    const std::size_t n = std::strlen(square);
    for (int s = 0; s < my.qso_count && s < LOGGEN_SIZE; ++s) {
        const QsoRecord *q = loggen[s].get();
        if (!q || q->qMark != ' ' || (band >= 0 && q->band != band))
            continue;
        if (std::strncmp(q->loc, square, n) == 0)
            return 1;
    }
    return 0;
}

int isact_loc(const char *square, int band)
{
    const std::size_t n = std::strlen(square);
    for (const CallEntry &e : lookup) {
        // With a band given, only entries active on it count; band numbers of 32 and up never do.
        if (band >= 0 && (band >= 32 || !((e.bands >> band) & 1)))
            continue;
        if (std::strncmp(e.loc, square, n) == 0)
            return 1;
    }
    return 0;
}

// Up to 126 squares, 9 to a row, each in a 5-column cell from column 1: the tenth square (i = 9)
// is drawn at row 1, column 1.
int loc_search()
{
    lookClearWindow(LOOK_SQUARES);
    if (!look_win.handle)
        return 0;
    const int band = entry_band();
    for (int i = 0; i < MAX_SQUARES && i < static_cast<int>(locup.size()); ++i) {
        if (key_waiting())
            return 0;
        char sq[5];
        std::snprintf(sq, sizeof sq, "%.4s", locup[i].data());
        put(i / SQUARES_PER_ROW, (i % SQUARES_PER_ROW) * 5 + 1, sq, square_attr(sq, band));
    }
    return 1;
}

// how 0 is the operator's key: it moves to the next quarter while the map of the same band is
// shown, otherwise it starts at the middle view. how 1 redraws only a map already shown. Other
// values draw with the quarter as it is.
int locmap_quarter(int how)
{
    const int band = entry_band();
    if (how == 0) {
        if (lookup_disp == LOOK_MAP && band == timer.mapBand)
            quarter = (quarter + 1) % 5;
        else
            quarter = 0;
    } else if (how == 1 && lookup_disp != LOOK_MAP) {
        return 0;
    }
    char own[8] = {};
    std::snprintf(own, sizeof own, "%.4s", station.locator);
    // The map needs the own station's locator to have at least 4 characters by if_locator.
    if (if_locator(own) < 4 || !look_win.handle)
        return 0;
    lookClearWindow(LOOK_MAP);
    timer.mapBand = band;
    // Own square at the middle (quarter 0), bottom left (1, map to the north-east), top left (2),
    // top right (3) or bottom right (4).
    static constexpr int ownRow[5] = {6, 13, 0, 0, 13};
    static constexpr int ownCol[5] = {4, 0, 0, 8, 8};
    const int orow = ownRow[quarter], ocol = ownCol[quarter];
    for (int r = 0; r < LOOK_ROWS; ++r) {
        if (key_waiting())
            return 1;
        for (int c = 0; c < SQUARES_PER_ROW; ++c) {
            char sq[6];
            std::memcpy(sq, own, 5);
            // dy = orow - r, so rows above the own square lie to the north and columns right of it
            // to the east.
            step_square(sq, c - ocol, orow - r);
            put(r, c * 5 + 1, sq, square_attr(sq, band));
        }
    }
    // The markers frame the own square; at the left or right edge only the one that fits inside
    // the window is drawn.
    const int col = ocol * 5;
    if (quarter == 0) {
        put(orow, col, ">");
        put(orow, col + 5, "<");
    } else if (quarter <= 2) {
        put(orow, col + 5, "<");
    } else {
        put(orow, col, ">");
    }
    return 1;
}

int square_map(const char *field)
{
    // Takes a field of two letters A..R and counts the table's entries in each of its 100 squares:
    // JO31 counts into count[3][1].
    if (!field || !((field[0] >= 'A' && field[0] <= 'R') && (field[1] >= 'A' && field[1] <= 'R')))
        return 0;
    int count[10][10] = {};
    for (const CallEntry &e : lookup) {
        if (e.loc[0] != field[0] || e.loc[1] != field[1])
            continue;
        if (e.loc[2] < '0' || e.loc[2] > '9' || e.loc[3] < '0' || e.loc[3] > '9')
            continue;
        ++count[e.loc[2] - '0'][e.loc[3] - '0'];
    }
    lookClearWindow(LOOK_SQUARES);
    if (!look_win.handle)
        return 0;
    const int band = entry_band();
    put(0, 0, " --0123456789--");
    int active = 0, worked = 0;
    // North at the top: digit 9 of the latitude is drawn in row 1 and digit 0 in row 10.
    for (int lat = 9; lat >= 0; --lat) {
        const int row = 1 + (9 - lat);
        put(row, 0, fmt(" %d-", lat));
        for (int lon = 0; lon <= 9; ++lon) {
            const int n = count[lon][lat];
            char sq[5] = {field[0], field[1], static_cast<char>('0' + lon), static_cast<char>('0' + lat), '\0'};
            const bool w = n > 0 && dup_loc(sq, band, my.qso_current) != 0;
            if (n)
                ++active;
            if (w)
                ++worked;
            // One column per square, so 10 or more stations show as X.
            put(row, 3 + lon, n >= 10 ? "X" : n ? fmt("%d", n) : ".", w ? COLOR4 : -1);
        }
        put(row, 13, fmt("-%d", lat));
    }
    put(11, 0, " --0123456789--");
    put(1, 18, "Status for sq-field");
    put(2, 18, fmt("%2.2s", field));
    put(4, 18, "# of active squares");
    put(5, 18, fmt("%3d", active));
    put(7, 18, "# of worked squares");
    put(8, 18, fmt("%3d", worked));
    return 1;
}

int call_info(const char *call)
{
    // Lines hold fields split by ';', with '*' lines skipped. The first field's first character is
    // never compared: the field's other characters must equal the call's characters at the same
    // positions, so a field "?A5" matches any call whose second and third characters are "A5".
    FILE *fp = call && *call ? fs_fopen("INFO\\CALLINFO.TXT", "r") : nullptr;
    if (!fp) {
        msg_update(0, "Callsign have no information in file !");
        return 0;
    }
    std::string line;
    while (read_text_line(fp, line, 200)) {
        if (line.empty() || line[0] == '*')
            continue;
        const std::vector<std::string> words = split_fields(line, ';');
        if (words.size() < 3 || words[0].size() < 2)
            continue;
        const std::string &w = words[0];
        // Calls shorter than the field are passed over, which keeps the comparison within the
        // call.
        if (std::strlen(call) < w.size() || std::strncmp(call + 1, w.c_str() + 1, w.size() - 1) != 0)
            continue;
        lookClearWindow(LOOK_CLEAR);
        put(0, 0, fmt("         Information about %s", call));
        put(1, 0, " ------------------------------------------");
        // At most 10 fields are shown, in rows 2 to 11.
        for (std::size_t k = 1; k < words.size() && k <= 10; ++k)
            put(static_cast<int>(k) + 1, 0, fmt("         %-25.25s", words[k].c_str()));
        std::fclose(fp);
        return 1;
    }
    std::fclose(fp);
    msg_update(0, "Callsign have no information in file !");
    return 0;
}

int show_qrb(int source, const char *own, const char *first, const char *second)
{
    char me[8] = {};
    std::snprintf(me, sizeof me, "%.6s", own ? own : "");
    // The own locator must have all 6 characters as bad_text_loc counts them.
    if (bad_text_loc(me) < 6)
        return 0;
    const int n1 = first ? bad_text_loc(first) : 0, n2 = second ? bad_text_loc(second) : 0;
    // The longer locator of the two is taken; on a tie the second one.
    const char *text = n2 >= n1 ? second : first;
    const int n = std::max(n1, n2);
    if (n == 0)
        return 0;
    char loc[8] = {};
    std::snprintf(loc, sizeof loc, "%.*s", n, text);
    // Source 2 puts a single line on the status line, and only for a full 6-character locator.
    if (source == 2) {
        if (n != 6)
            return 0;
        int16_t d = 0, q = 0, back = 0;
        get_qrb(me, loc, &d, &q, &back);
        msg_update(2, fmt("%s: %5d km, -->%3d deg, <--%3d deg", loc, d, q, back).c_str());
        return 1;
    }
    lookClearWindow(LOOK_CLEAR);
    if (!look_win.handle)
        return 0;
    if (n == 6) {
        int16_t d = 0, q = 0, back = 0;
        get_qrb(me, loc, &d, &q, &back);
        put(5, 0, fmt(" %s to %s is %5d km and %3d deg", me, loc, d, q));
        get_qrb(loc, me, &d, &q, &back);
        put(7, 0, fmt(" %s to %s is %5d km and %3d deg", loc, me, d, q));
        return 1;
    }
    put(0, 0, fmt(" From : %s; QRB km, >To/<From", me));
    static constexpr char subs[3] = {'A', 'L', 'X'};
    static constexpr char digits[3] = {'0', '5', '9'};
    // A 3 x 3 grid of distances, north row first: for a 4-character square the subsquares A, L and
    // X give west, middle and east (JO31AX top left to JO31XA bottom right); otherwise the digits
    // 0, 5 and 9 do the same inside the field.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            char cell[8] = {};
            if (n == 4)
                std::snprintf(cell, sizeof cell, "%.4s%c%c", loc, subs[c], subs[2 - r]);
            else
                std::snprintf(cell, sizeof cell, "%.2s%c%c", loc, digits[c], digits[2 - r]);
            int16_t d = 0, q = 0, back = 0;
            get_qrb(me, cell, &d, &q, &back);
            const int row = 2 + r * 4, col = 1 + c * 15;
            put(row, col, fmt("%-6s", cell));
            put(row + 1, col, fmt("%4d km", d));
            put(row + 2, col, fmt(">%3d/<%3d", q, back));
        }
    }
    return 1;
}

// ------------------------------------------------------------ dup time window

void dup_view(int show)
{
    if (dup_win.handle)
        disp_win(show ? 1 : 0, &dup_win);
}

namespace {
void dup_view_show(int on) { dup_view(on); }
}  // namespace

// With tick set, it announces once per clock second, in the dup window, each counted QSO whose dup
// time ended since the last check. The first check starts at the current second, so earlier
// endings are not announced. Without tick, it lists in the lookup window up to 42 counted QSOs
// still inside their dup time, optionally only calls containing pattern.
int s_dup_call(const char *pattern, int tick, int clear)
{
    if (contest.dup_timeout <= 0)
        return 0;
    const long now = datetime(nullptr);
    if (tick) {
        if (now == timer.dupSecond)
            return 0;
        const long from = timer.dupSecond < 0 ? now : timer.dupSecond;
        timer.dupSecond = now;
        if (!dup_win.handle)
            return 0;
        int shown = 0;
        for (int s = 0; s < my.qso_count && s < LOGGEN_SIZE; ++s) {
            const QsoRecord *q = loggen[s].get();
            if (!q || !dup_counted(*q))
                continue;
            const long leaves = q->when + dup_seconds();
            // From the last checked second (exclusive) to now (inclusive), so each ending is
            // announced once.
            if (leaves > from && leaves <= now) {
                char hhmm[16] = {};
                str_datetime(2, static_cast<int32_t>(now), hhmm);
                kit_select(dup_win.handle);
                const char *bandName = bmp_text(BMP_BAND, q->band), *modeName = bmp_text(BMP_MODE, q->mode);
                kit_printf("\n %s : %-12.12s %4.4s %-4.4s", hhmm, q->call, bandName ? bandName : "",
                           modeName ? modeName : "");
                kit_highlight_row(dup_win.handle, kit_cursor_row());
                ++shown;
            }
        }
        if (shown)
            key_poll_add(dup_view_show, 20);
        return shown;
    }
    // The dup list in the lookup window.
    int count = 0;
    std::array<int, DUP_LIST_MAX> slots{};
    for (int s = 0; s < my.qso_count && s < LOGGEN_SIZE && count < DUP_LIST_MAX; ++s) {
        const QsoRecord *q = loggen[s].get();
        if (!q || !dup_counted(*q) || q->when + dup_seconds() <= now)
            continue;
        if (pattern && *pattern && !std::strstr(q->call, pattern))
            continue;
        slots[count++] = s;
    }
    // Unless clear is set, an unchanged count drawn less than a minute ago is not drawn again.
    if (!clear && lookup_disp == LOOK_DUPS && count == timer.dupCount && now - timer.dupDrawn < 60)
        return count;
    if (!look_win.handle)
        return count;
    lookClearWindow(LOOK_DUPS);
    timer.dupCount = count;
    timer.dupDrawn = now;
    for (int i = 0; i < count; ++i) {
        const QsoRecord *q = loggen[slots[i]].get();
        // Minutes left, rounded up: 61 seconds left show 2, 60 seconds show 1.
        const long left = (q->when + dup_seconds() - now + 59) / 60;
        // 14 rows per column, 13 characters wide: the sixteenth QSO (i = 15) goes to row 1, column
        // 13.
        put(i % LOOK_ROWS, (i / LOOK_ROWS) * 13, fmt("%8.8s %3d", q->call, static_cast<int>(left)));
    }
    return count;
}

// ------------------------------------------------------------ opening and closing

int lookup_window(int on)
{
    if (on) {
        // Opening resets the list, the search state, the timers and the map quarter, even when the
        // window was already open.
        if (!look_win.handle && !do_win(&look_win))
            return 0;
        lookup_disp = LOOK_CLEAR;
        cl_search_ok = 0;
        find_list.fill(CallEntry{});
        find_slot.fill(-1);
        search = SearchState{};
        timer = {};
        quarter = 0;
        initUpdateDisplay();
        if (contest.dup_timeout > 0 && !dup_win.handle)
            do_win(&dup_win);
        return 1;
    }
    // Closing deletes both windows and forgets the list and the timers.
    del_win(&dup_win);
    del_win(&look_win);
    lookup_disp = LOOK_CLEAR;
    cl_search_ok = 0;
    timer = {};
    return 1;
}

void lookup_window_print(const char *text)
{
    if (!look_win.handle || !text)
        return;
    // The window selected before is selected again afterwards, so the caller's output goes where
    // it went.
    KitWindow *was = kit_current();
    kit_select(look_win.handle);
    kit_puts(text);
    if (was)
        kit_select(was);
}

int lookup_sole_listed(char *call, char *loc)
{
    // Only while the search display is shown and exactly one station is listed and still known.
    // The fixed-width fields are copied whole, so the buffers must hold 14 and 6 bytes.
    if (lookup_disp != LOOK_SEARCH || cl_search_ok != 1 || !still_listed(0))
        return 0;
    std::memcpy(call, find_list[0].call, sizeof find_list[0].call);
    std::memcpy(loc, find_list[0].loc, sizeof find_list[0].loc);
    return 1;
}

int lookup_view(int on)
{
    if (on)
        return lookup_window(1);
    // The per-second update is removed before the windows it draws into are deleted.
    key_s_normal(0, lookupUpdateDisplay);
    return lookup_window(0);
}

void lookup_view_ready()
{
    statInit();
    // The per-second update is registered only after the statistics are initialised.
    key_s_normal(1, lookupUpdateDisplay);
}
