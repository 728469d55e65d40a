// The terminal console: the window kit drawn with ncursesw (code page 437
// glyphs as Unicode, PC colours as colour pairs, only changed cells sent)
// and keys decoded from what the terminal sends (platform/keydecode.h).
//
// A terminal smaller than 80 x 25 is first asked to grow (the xterm
// window-size request); until it is large enough a message says what size
// Dorven needs, and the screen comes back as soon as it fits. The terminal
// is restored on every way out: terminal_close, exit, error_exit and the
// signals SIGINT, SIGTERM and SIGHUP (through platform/exit.h).
#pragma once

#include <cstdio>

// Opens the terminal on standard input and output and makes it the
// console. 1 done, 0 when standard input or output is not a terminal.
int terminal_open();
// The same on the given descriptors and terminal type (benchmarks drive a
// pseudo-terminal this way); term null: $TERM.
int terminal_open_on(int in_fd, int out_fd, const char *term);
// Puts the terminal back as it was found and returns to the headless console.
void terminal_close();
// Whether the terminal console is open.
bool terminal_is_open();
// Hands the terminal back to the operator for a while (a shell): the key
// reports switched on at open are switched off, the full screen is left
// (the screen cleared when clear_screen is set) and the terminal modes
// found at open are restored. The descriptors of the terminal go to *in_fd
// and *out_fd. 0 when the terminal console is not open.
int terminal_suspend(bool clear_screen, int *in_fd, int *out_fd);
// Takes the terminal back after terminal_suspend: program modes, key
// reports and the full screen again; the size is read anew and the whole
// screen is sent at the next flush.
void terminal_resume();
// Rings the terminal bell (the beep where there is no sound device).
void terminal_bell();
