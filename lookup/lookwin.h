// The lookup window: the upper-left panel of the contest screen. While the
// operator types a call (or a locator) into the entry line it searches the
// call lookup base and lists the matching stations with their locators,
// distances and names; a station is taken into the entry line with Shift
// and its letter, or with Alt and a digit (1..9, 0 for the tenth). The same
// window shows the locator square list, the map of squares around the own
// square, the worked-square map of one field, the distance tables, call
// information and the QSOs still inside the duplicate time window; the
// " End dup time " window announces QSOs whose duplicate time ran out.
#pragma once

#include <array>
#include <cstdint>

#include "lookup/callfile.h"
#include "ui/window.h"

// Display kinds of the lookup window (`lookup_disp`).
enum : int {
    LOOK_CLEAR = 0,   // cleared or a free-form display
    LOOK_SEARCH = 1,  // search results
    LOOK_SQUARES = 2, // locator square list or square map
    LOOK_MAP = 3,     // locator map
    LOOK_STATS = 4,   // statistics
    LOOK_DUPS = 5,    // QSOs inside the dup window
};

constexpr int FIND_LIST_SIZE = 56;  // results of one search at most

// A search text split into a head (up to 13 characters) and a tail.
struct SearchPattern {
    char head[14] = {};
    int headLen = 0;
    char tail[16] = {};
    int tailLen = 0;
};

// The search state.
struct SearchState {
    char callText[16] = {};  // text searched as call
    char locText[8] = {};    // text searched as locator
    int found = 0;           // results of the last search
    uint32_t bandMask = 0;   // band mask of the search as you type
    int bandFilter = 0;      // band-filter flag of the search as you type
    int autoKind = 0;        // filter kind of the last Ctrl+A step
    int lastMode = 1;        // mode of the last search (for -99)
    int lastWasCall = 1;     // the last search searched calls
    int autoFind = 0;        // copy of the station setting auto_find
};

extern SearchState search;
extern SearchPattern call_lookup, loc_lookup, dir_lookup;
// The result list: copies of the entries found, in table order;
// `cl_search_ok` of them are used. An entry is known by its call and
// locator, never by its slot, which the background sort, a new QSO or a
// delete moves; find_list_slot finds its slot at the time of use.
extern std::array<CallEntry, FIND_LIST_SIZE + 1> find_list;
extern int cl_search_ok;

extern WinRecord look_win;  // 14 x 45 at row 1, column 1, no title
extern WinRecord dup_win;   // 10 x 32 at row 4, column 47, " End dup time "
extern int lookup_disp;     // the display kind shown
extern int quarter;         // part of the locator map, 0 to 4
extern int callTimeout;     // display to return to after a search display

// Runs a search: 1 call, 2 locator, 3 call and locator, 4 call with band
// filter, 6 direction, -88 the Ctrl+X search, -99 the last mode again.
// Number of results; 1 without lookup window.
int do_lookup(int mode);
int lookup_search(int mode);
// The search as you type for a call (and locator) not in the entry line:
// the call-file stations it finds listed as for a typed call. The number
// found; 0 without lookup window or call.
int lookup_station(const char *call, const char *loc);
// Searches the table by mode into find_list; number of results, 0 when a
// key is waiting.
int do_search(int mode);
// Splits a search text: kind 0 empty, 1 one word, 2 two words, 3 word and
// '.', 4 '.' and a word.
int get_search(const char *text, SearchPattern *pattern);
// Whether a padded call or locator matches a parsed pattern of a kind
// (locator: kind 4 from the second character on).
bool match_text(const char *text, int len, int kind, const SearchPattern &p, bool locator);
void disp_search(int count, int mode);
void disp_dup(int row, int col, const CallEntry &entry);

int toggleAutoSearch();
uint32_t getBandCode(int kind);
// Compares two result lists over n places by call and locator: -1, 0, 1.
int compIntList(const CallEntry *a, const CallEntry *b, int n);
// The table slot of the nth listed station now, -1 when the table no longer
// holds it or it is a station seen on a link now (never in the table).
int find_list_slot(int n);

// Key in the entry line: Shift+letter (the Shift bit set) or Alt+digit;
// 1 when a station was taken into the entry line.
int cl_get_call_loc(int key);
// Position (0..25) in the result list that a key picks, or -1 when it picks
// none: Shift+'A'..'Z' with a Shift bit, Alt+1..9 and Alt+0 (the tenth).
int lookup_pick_index(uint16_t key, int shift);

void lookClearWindow(int kind);
void lookupCheckWindow();
void lookupUpdateDisplay();
void initUpdateDisplay();
void editUpdateDisplay();

int loc_search();
int locmap_quarter(int how);
int square_map(const char *field);
int call_info(const char *call);
int show_qrb(int source, const char *own, const char *first, const char *second);

int s_dup_call(const char *pattern, int tick, int clear);
void dup_view(int show);
int isworked_loc(const char *square, int band);
int isact_loc(const char *square, int band);

// 1: opens the lookup window (and the " End dup time " window in contests
// with a dup timeout) and takes the display settings; 0: closes them. 1 done.
int lookup_window(int on);
// The one station listed as a search result, when exactly one is: 1 and its
// call and locator as the list holds them (call 15, loc 7 bytes).
int lookup_sole_listed(char *call, char *loc);
// The window of the call file's reading: opened (1) or closed (0) with its
// redraw work; lookup_view_ready starts the statistics and the redraws once
// the file is read.
int lookup_view(int on);
void lookup_view_ready();
// Prints a progress text into the lookup window.
void lookup_window_print(const char *text);
