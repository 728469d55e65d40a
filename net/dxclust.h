// The DX cluster: spots, talk and group chat on the line stream of the
// terminal when it is connected to a DX cluster node; the " DX info " and
// " DX talk " windows, DX_CLUST.TXT, the spot search and the spot dialog.
#pragma once

#include <cstdint>

// Starts (3, 4, 5) or stops (0) the part; the type, or 0.
int dx_init(int type);
// The " DX cluster setup " menu.
int dx_setup();
// The receive path of one line (mode 1 live); nonzero when taken.
int dx_information(const char *line, int mode);
// The spot dialog for a call (blank: a CQ spot) and locator.
int dx_send_dx(const char *call, const char *locator);
// The dialog's "Add MY CQ" action.
int dx_send_dx_add();
// Sends a TALK (chat 0) or CHAT (chat 1) command to a partner or group.
int dx_talk_dx(int chat, const char *partner, const char *text);
// Shows (1), hides (0) or registers (above 1) the " DX info " window.
int dxinfo_view(int how);
// Shows (1) or hides (0) the " DX talk " window.
int dxtalk_view(int how);
// The spot search for a pattern.
int dx_dx_search(const char *pattern);
// Appends a line to the DX_CLUST.TXT files.
int dx_file_write(const char *line);
// Reads DX_CLUST.TXT back (mode 0 at start, 1 to fill a chat dialog with a partner).
int dx_file_read(int mode, const char *partner);
// 1 when the contest directory's DX_CLUST.TXT is kept and exists.
int dx_file_exist();
// CHATGRP.TXT into the call list, and back.
int dx_chatRead();
int dx_chatWrite();
// The chat group editor.
int dx_chatSetup();

// --- Settings, state and test hooks ---------------------------------------

// The cluster settings of INTERNAL\DXCL.SET (26 bytes, little-endian words).
struct DxSettings {
    int16_t mode = 0;         // terminal type the part runs under (3, 4, 5), 0 off
    int16_t infoShown = 0;    // the " DX info " window is on screen
    int16_t alertFilter = 1;  // 0 "No Alert" .. 6 "Current band"
    int16_t infoBeep = 1;     // beep when a spot is shown
    int16_t infoTime = 10;    // seconds the " DX info " pop-up stays, 0..99
    int16_t saveToFile = 1;   // keep DX_CLUST.TXT in the contest directory
    int16_t talkBeep = 1;     // beep when a talk line arrives
    int16_t talkTime = 20;    // seconds the " DX talk " pop-up stays, 0..99
    uint8_t reserved[10] = {};
};
constexpr int DX_SETTINGS_SIZE = 26;

// The settings in use (read by dx_init and dx_setup, written at the stop).
DxSettings &dx_settings();
// Where commands for the node go (null: back to term_send_eol); the
// function gets the whole line and returns 0 when it was sent.
using DxSendFn = int (*)(const char *line);
void dx_set_send(DxSendFn fn);
// The " DX info " and " DX talk " windows while the part runs (tests).
struct WinRecord;
WinRecord *dx_info_window();
WinRecord *dx_talk_window();
// Forgets the module state and destroys its windows (tests; program end).
void dx_reset();
