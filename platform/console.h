// The console backend record: what the text-window kit and the keyboard
// need of a real or simulated console. Two backends fill it: the terminal
// (ncursesw) and headless (tests). Only platform/ includes this header.
#pragma once

#include <cstdint>

#include "platform/screen.h"

struct ConsoleBackend {
    // Puts one cell on the display (only changed cells are passed).
    void (*put_cell)(int row, int col, KitCell cell);
    // Places the hardware cursor and sends what was put since the last call.
    void (*update)(int cursor_row, int cursor_col, bool cursor_visible);
    // Forgets what the display shows: the next flush sends every cell.
    void (*clear)();
    // 1 when a key is waiting (after decoding what the terminal sent).
    int (*key_waiting)();
    // Takes the waiting key: BIOS key code, shift bits into *shift.
    // Returns 0 when none is waiting.
    uint16_t (*read_key)(uint8_t *shift);
    // Shift bits of the last key read (1 right Shift, 2 left Shift, 4 Ctrl, 8 Alt).
    uint8_t (*shift_flags)();
    // Blocks until a key may be waiting or ms milliseconds have passed.
    void (*wait)(int ms);
};

// The backend in use (the headless one until the terminal is opened).
ConsoleBackend *console_backend();
void console_set_backend(ConsoleBackend *backend);

// The descriptors watched by the idle wait (idle_watch_fd); returns how
// many were put into fds (at most max).
int idle_watched_fds(int *fds, int max);
