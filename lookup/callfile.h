// The call file database: the in-memory table of known stations (call,
// locator, last date, QSO count, worked bands), read at contest start from
// INFO\CALLFILE\<name>.TXT, kept sorted by call, extended with every QSO and
// written back at the end; the name file (info\name.txt), the hidden call
// file (internal\hcall.txt) and the list of distinct locator squares.
//
// The table holds up to LOOKUP_CAPACITY stations and `locup` every
// 4-character square. A call file longer than the table is read up to it
// (and never written back whole); stations heard or built past it are not
// added; worked stations (saved QSOs, the contest log) always go in. Either
// limit is said once on the message line, and the memory box shows it. Distances and bearings are filled in the background
// (calc_lookup); anything that counts by distance first calls
// calc_lookup_all so that no entry is counted before it is known.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int LOOKUP_CAPACITY = 250000;  // stations in the table (worked stations may go past it)
constexpr int LOCUP_CAPACITY = 32400;    // every 4-character square (18 x 18 x 10 x 10)
constexpr int OTHER_BAND_SLOTS = 32;     // band names of the call file not in the band table

// Kinds of add_lookup.
constexpr int LK_BUILD = 0;    // building a call file from old logs
constexpr int LK_QSO = 1;      // a saved QSO, or one received through the common file
constexpr int LK_NET = 2;      // a station heard on the station network
constexpr int LK_LOG = 3;      // a QSO read from the contest log at contest start

// One known station.
struct CallEntry {
    char call[15] = {};        // "%-14.14s"
    char loc[7] = {};          // "%-6.6s"
    uint16_t qrb = 0;          // km from the own locator
    int16_t qte = 0;           // bearing from the own station
    int16_t qteBack = 0;       // bearing from the station back to the own station
    uint16_t lastDate = 0;     // day number of the last QSO (geo/datetime.h); 0 unknown
    uint32_t bands = 0;        // bit n: band slot n worked
    uint32_t otherBands = 0;   // bit n: other_text[n] worked
    uint16_t qsoCount = 0;     // QSOs counted for the station
    int32_t namePos = -1;      // byte offset of its line in the name file, -1 none
    bool qrbKnown = false;     // qrb, qte and qteBack computed
    bool fromLog = false;      // counted from the contest log read at this start
};

// The table, sorted by call (new entries at the end until sort_lookup_quick).
extern std::vector<CallEntry> lookup;
// Distinct 4-character squares of the table ("JO89" and a terminator).
using LocSquare = std::array<char, 5>;
extern std::vector<LocSquare> locup;
// Band names ("%3s") of the call file that are not in the band table.
extern char other_text[OTHER_BAND_SLOTS][5];
extern int no_other_band;
// Bands of the band table.
extern int no_active_band;
// Entries appended since the last insertion pass.
extern int pendingSort;
// Counts the changes of the table's calls and locators and of their order:
// whatever changes them in place calls lookup_touch (the search's index of
// the table is built again after a change, or when the size changed).
extern unsigned lookup_changes;
inline void lookup_touch() { ++lookup_changes; }

// how 0 ends; 1..9 starts with the lookup window (reads the call file and
// the name file); 10 and above starts without window (batch tools). 1, or 0
// when the window cannot be had.
int lookup_start_end(int how);
// Switches to another call file (empty or beginning with '_': none); 1 when read.
int select_callfile(const char *name);
// read 1: reads the named call file into the table (1 read, 0 not); read 0:
// writes the whole table to it (only after a complete read). 0 for no name.
int lupr_read_write(int read, const char *name);
// Reads the call file: 1 read, 0 no file, -1 not read whole (memory, read error, full table).
int lupr_file(const char *name);
// which -1: rewrites the file with every entry (then releases the table);
// a slot: appends that entry. 1 done, 0 not.
int write_lookup(const char *name, int which);
// start > 0: restarts the sort at start-1; -1: sorts everything now; 0: one more step.
void sort_lookup(int start);
void sort_lookup_back();
// Puts the entries appended since the last search into their sorted place.
void sort_lookup_quick();
// Idle work: distances of the next entries; leaves the idle chain when all are known.
void calc_lookup();
// Computes the distances of every entry not yet known.
void calc_lookup_all();
// Computes one entry's distance and bearings from the own locator.
void calc_lookup_entry(CallEntry &entry);
// Adds a worked station (kinds LK_*); 1 when a new entry was made.
int add_lookup(int kind, const char *call, const char *locator, int band, const char *date);
// Adds an entry made with the call entry editor: 0, -1 table full, -2 bad call, locator or date.
int addCompleteLookup(const CallEntry &entry);
// Adds the locator's square to locup.
void updateLocList(const char *locator);
// The day number of a date text YYYYMMDD (1970-2058), or -1 when it is no such date.
int lookup_date(const char *text);
// The call without its '/' parts (its longest '/'-separated part, trailing blanks cut).
std::string lookup_base_call(const char *call);

// Names.
void readName();
void readNameCall(CallEntry &entry);
// The first entry whose call contains pattern and has a name: its slot, the
// name into *name; -1 when none.
int searchName(const char *pattern, std::string *name);
// Shows the name of the call on the message line; 1 when shown.
int lookupName(const char *call);
// Appends "call;name;" to the name file; 1 done.
int addFileName(const char *call, const char *name);
// The name dialog for the entry line's call (Ctrl-N).
int addName();
// Appends a line to the hidden call file (0 deleted, 1 editor, 2 network).
void addHiddenCallfile(int kind, const char *call, const char *locator, const char *band);

// Stations seen now by a link (the VHF chat's users with a locator), sorted
// by call, distances known: the lookup window's search lists those the
// table does not after the table's matches. They never enter the table nor
// the call file (a worked one goes in with its QSO). The link replaces the
// whole list whenever its users change; an empty list clears it.
void lookup_seen_set(std::vector<CallEntry> stations);
const std::vector<CallEntry> &lookup_seen();
// The seen station of a call (blank-padded or not), null when none.
const CallEntry *lookup_seen_find(const char *call);

// The number of entries of the table.
int lookup_entries();
// 1 when the table met its capacity since the call file was read (stations
// of the file not read, or heard stations not added), else 0.
int lookup_limit_reached();
// Takes the lookup window down and forgets the table and every state (tests).
void lookup_reset();
