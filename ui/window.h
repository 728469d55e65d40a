// The program's window layer over the text-window kit: a static record per
// window from which a framed window is created and shown; indicators (small
// one-row tags in black on green); the status line on row 24, made of
// indicators that pack themselves from the left; the row of short timed
// notices on row 22; and the one-line message window on row 23 in which
// every module reports progress and errors with msg_update.
#pragma once

#include <cstdint>

#include "platform/screen.h"

// One window of the program (a static record in its module).
struct WinRecord {
    int16_t rows = 0, cols = 0;   // text area inside the border
    int16_t row = 0, col = 0;     // screen place of the text area; -1 = centred
    const char *title = nullptr;  // top border text, or null
    int16_t show = 0;             // non-zero: shown when created
    KitWindow *handle = nullptr;  // the kit's window, null while it does not exist
    KitBorder border{};           // set by do_win (menus add 0x200 and a bottom text)
    KitLocation location{};       // where the window is shown
};

// One indicator: a one-row window without border, two columns wider than
// its text (a blank, the text, a blank), black on green.
struct Indicator {
    const char *text = nullptr;
    int16_t row = -1;  // -1 = row 12
    int16_t col = -1;  // -1 = centred: (82 - length) / 2
    int16_t shown = 0;
    KitWindow *handle = nullptr;
    KitBorder border;
    KitLocation location;
};

constexpr int SP_ENTRIES = 10;    // status-line places
constexpr int NOTICE_SLOTS = 8;   // notices on row 22
constexpr int NOTICE_MAX_SECONDS = 60;

// Colours of new windows (default background 7, foreground 0).
struct WinColor {
    int background = 7;
    int foreground = 0;
};

// The state of the window layer (one record; win_reset() empties it).
struct WinState {
    WinColor w_color;
    struct SpEntry {
        int16_t col = 0;
        bool in_use = false;
        Indicator *ind = nullptr;
    } sp[SP_ENTRIES];
    struct Notice {
        Indicator ind;
        char text[9] = {};
        int seconds = 0;  // 0 = slot free
    } notices[NOTICE_SLOTS];
    int notice_count = 0;
    long notice_second = -1;  // calendar second of the last notice tick
    int msg_mode = -1;        // mode of the message shown, -1 none
    long msg_expiry = 0;      // calendar second after which a mode-0 message goes
};

extern WinState win_state;
// The message window: 1 row by 56 columns at row 23, column 12.
extern WinRecord msg_win;

// Destroys the layer's own windows (message window, notices) and forgets
// the status line and the notices (tests; program end). Indicator records
// and windows of other modules are theirs: kit_reset() clears the screen.
void win_reset();

// Creates the kit window of rows x cols in the w_color attribute with a
// single-line border (title in the top line when there is one; colours
// 0x30), resolves -1 positions, and shows it when show is set. 1, or 0 when
// rows or cols is 0, the kit refuses, the row is above 24 or the column
// above 80.
int do_win(WinRecord *win);
// Takes the window off the screen and destroys it; 1 when it was destroyed.
int del_win(WinRecord *win);
// on 0: takes the window off the screen but keeps it; on 1: shows it again
// at its location (on top). 1 done, 0 when the window does not exist.
int disp_win(int on, WinRecord *win);
// Sets the colours of windows created afterwards (x and y are kept, unused).
void color_win(int background, int foreground, int x, int y);
// Clears the physical screen and redraws every shown window (after a shell).
void win_redraw();
// 1: saves the cursor shape and position; 0: restores them.
void win_cursor(int save);

// kind 1: creates and shows the indicator; 2: reprints its text (trailing
// blanks removed) in its window; 0: takes it away and destroys the window.
void sp_indicator(Indicator *ind, int kind);
// The status line: kind 1 adds the indicator, 0 removes it (the ones behind
// move left), 2 updates its text in place (adding it when not there).
// 1 done, 0 refused (empty text, line full, or reaching column 80).
int sp_line(Indicator *ind, int kind);
// A fresh indicator with the text put on the status line (on), or the
// indicator taken off (nothing when it is not there); as sp_line.
int sp_set(Indicator *ind, const char *text, bool on);

// Shows or refreshes a notice of 8 characters for seconds (at most 60);
// returns its slot, or -1 when seconds is not positive or all 8 are used.
int msg_line_add(const char *text, int seconds);
// Takes one notice away.
void msg_line_remove(int slot);
// ticking 1: one second passes for every notice; 0: all notices go.
void msg_line_removeall(int ticking);
// Idle function: msg_line_removeall(1) once per calendar second.
void msg_line_timeout();

// on 1: creates msg_win and puts msg_timeout into the idle chain and
// msg_keypress into the key-press chain; 0 when the window cannot be
// created. on 0: destroys it and removes both; 0 when it did not exist.
int setup_win_msg(int on);
// Shows a message: mode 0 goes after about 3 seconds, 1 at the next key,
// 2 stays until replaced. A null text lets a message of that mode expire.
// Nothing happens while the message window does not exist.
void msg_update(int mode, const char *text);
// Key-press chain: clears a message that waits for a key.
void msg_keypress();
// Idle chain: clears a mode-0 message that has expired.
void msg_timeout();
