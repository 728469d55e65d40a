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

// --- Serial terminal, schedules ---
int term_init(int how);
int sked_init(int on);


// --- Lookup window ---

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
