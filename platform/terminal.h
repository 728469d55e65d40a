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
// Rings the terminal bell (the beep where there is no sound device).
void terminal_bell();
