// Placeholders for the operations of subsystems that are not built yet.
//
// Each placeholder does nothing and reports success, except where noted: the
// program frame and the contest log call them at their places so that a
// contest run works end to end. Every entry here is removed when its
// subsystem lands with the real operation (and its own header).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/conf.h"
#include "core/contest.h"
#include "core/mainmenu.h"
#include "geo/loctools.h"
#include "lists/reflists.h"
#include "lookup/lookwin.h"
#include "log/checks.h"
#include "log/logwin.h"
#include "log/yearqsl.h"
#include "scoring/comment.h"
#include "scoring/edi.h"
#include "scoring/export.h"
#include "scoring/points.h"
#include "scoring/reports.h"
#include "scoring/stats.h"
#include "ui/window.h"

// --- Call file database ---
// Adds a call to the call lookup base (kind 1/3: worked); 1 when new.
int add_lookup(int kind, const char *call, const char *locator, int band, const char *date);





// --- Call file, lookup window, find toggles ---
int lookup_start_end(int mode);
int find_autocall(int show);
int addName();

// --- Serial terminal, schedules ---
int term_init(int how);
int sked_init(int on);


// --- Lookup window ---
// The call entry editor for a Shift+Ctrl letter.
void cl_edit_callentry(uint16_t key, int shift);

// --- Station network ---
// Sends a saved QSO with the station's score to the network (D*QSO).
void dnet_send_qso(int slot);

// --- Call file database ---
// One known station of the call file.
struct CallEntry {
    char call[15];      // space-padded to 14
    char loc[7];        // space-padded to 6
    uint16_t qrb;       // km from the own locator
    int16_t qte;        // bearing from the own station
    int16_t qteBack;    // bearing back to the own station
    uint16_t lastDate;  // day number of the last QSO, 0 unknown
    uint16_t bands;     // bit n: band slot n worked
    uint16_t otherBands;
    uint16_t qsoCount;
    int32_t namePos;
};
// The call file's table: at most 3000 entries, a null pointer ends it (empty here).
extern CallEntry *lookup[3001];
// Switches to another call file (empty or '_': none).
int select_callfile(const char *name);
// Sorts the call file's table (-1: all in one go).
int sort_lookup(int start);
// Writes the call file's table under a name (-1: the whole table).
int write_lookup(const char *name, int which);
// The number of entries in the call file's table.
int lookup_entries();
// The distinct 4-character locator squares of the table; a null pointer ends it.
extern char *locup[450];
// Inserts the entries appended since the last search into their sorted place.
void sort_lookup_quick();
// The first entry whose call contains the pattern and that has a name: its slot
// and the name, or -1.
int searchName(const char *pattern, std::string *name);

// --- Find toggles ---
// The Find menu of the run-time bar: 0, or -1/-2 for the neighbouring entries.
int find_menu(int row, int col);


// --- Schedules ---
// The " Sked setup " menu.
int sk_setup();
// The sked editor.
int sked_edit();
// Shows (1), hides (0) or registers (above 1) the " Sked info " window.
int sked_view(int how);

// --- Serial terminal ---
// The " Terminal setup " menu (1 in a contest run, 0 outside).
int term_setup(int in_run);
// The terminal window until Esc (1 stand-alone, 0 in a contest run).
int term_loop(int stand_alone);

// --- DX cluster ---
// The DX cluster set-up menu.
int dx_setup();
// Shows (1), hides (0) or registers (above 1) the DX information window.
int dxinfo_view(int how);
// Searches the received spots for a pattern.
int dx_dx_search(const char *pattern);
// The spot dialog for a call and locator.
int dx_send_dx(const char *call, const char *locator);
// The chat group editor.
int dx_chatSetup();

// --- Station network ---
// The station network set-up menu.
int dnet_setup();
// Shows (1), hides (0) or registers (above 1) the " DNet info " window.
int dnet_info_toggle(int how);
// The chat dialog of a type 0 to 5.
int dnet_chat_display(int type);
// The top list of the stations of the network.
int dnet_top_display();
// The network searches 0 to 3 over the received QSO information.
int dnet_search(int type, const char *pattern);
