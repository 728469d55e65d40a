// Placeholders for the operations of subsystems that are not built yet.
//
// Each placeholder does nothing and reports success, except where noted: the
// program frame and the contest log call them at their places so that a
// contest run works end to end. Every entry here is removed when its
// subsystem lands with the real operation (and its own header).
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/conf.h"
#include "core/contest.h"
#include "core/mainmenu.h"
#include "geo/loctools.h"
#include "lists/reflists.h"
#include "log/checks.h"
#include "log/logwin.h"
#include "log/yearqsl.h"
#include "lookup/callfile.h"
#include "lookup/find.h"
#include "scoring/comment.h"
#include "scoring/edi.h"
#include "scoring/export.h"
#include "scoring/points.h"
#include "scoring/reports.h"
#include "scoring/stats.h"
#include "ui/window.h"






// --- Call file, lookup window, find toggles ---
int locmap_quarter(int kind);
int show_qrb(int kind, const char *own_locator, const char *call, const char *locator);
int square_map(const char *text);
int loc_search();

// --- Serial terminal, schedules ---
int term_init(int how);
int sked_init(int on);


// --- Lookup window ---
// The lookup window (14 x 45 at row 1, column 1); its handle stays null until a
// caller creates it.
extern WinRecord look_win;
// What the lookup window shows (4: the statistics).
extern int lookup_disp;
// Records the display kind of the lookup window and clears the window when it exists.
void lookClearWindow(int kind);
// Searches the call lookup base (4: the call being typed; -88: by locator); hits.
int do_lookup(int code);
// Closes the lookup window when the entry line no longer matches it.
void lookupCheckWindow();
// Puts the call and locator listed under a letter into the entry line; 1 when done.
int cl_get_call_loc(int letter);
// Switches the automatic call search on or off.
int toggleAutoSearch();
// Opens (1) the lookup window with its result list, its display settings
// and the duplicate window, or closes them (0); 1 done.
int lookup_window(int on);
// Prints a progress text into the lookup window.
void lookup_window_print(const char *text);
// Idle work of the lookup window (dup window, return timer).
void lookupUpdateDisplay();
// The dup list of the QSOs inside the contest's dup timeout whose call holds the given one.
int s_dup_call(const char *call, int mode, int band);
// The previous-display settings of the lookup window (runs menuPrevDisp).
void editUpdateDisplay();
// The slots of the lookup base listed by the last search, and their number.
extern int find_list[56];
extern int cl_search_ok;

// --- Station network ---
// Sends a saved QSO with the station's score to the network (D*QSO).
void dnet_send_qso(int slot);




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
