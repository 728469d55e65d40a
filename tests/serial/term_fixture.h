// What the terminal's tests over a serial line and over the TCP link share:
// the terminal's records made fresh for station SM5ABC, the words of
// TERM.SET as written, and the screens captured in the terminal window's
// waits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "model/config.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "serial/term.h"
#include "tests/support/temp_dir.h"

// The word at offset in INTERNAL\TERM.SET; -999 when the file is short.
inline int set_word(int offset)
{
    const std::string b = TempWorkDir::get("INTERNAL/TERM.SET");
    if (b.size() < 38)
        return -999;
    return static_cast<int16_t>(static_cast<uint8_t>(b[offset]) | (static_cast<uint8_t>(b[offset + 1]) << 8));
}

// Screens captured in the waits of the terminal window: the last as UTF-8,
// every one as raw code page 437 rows; g_in_wait runs once, in the next
// wait, before the capture.
inline std::string g_screen;
inline std::vector<std::vector<std::string>> g_snaps;
inline std::function<void()> g_in_wait;
inline void capture_hook(int ms)
{
    if (g_in_wait) {
        auto fn = g_in_wait;
        g_in_wait = nullptr;
        fn();
    }
    clock_test_advance_ms(ms);
    g_screen = headless_screen();
    std::vector<std::string> rows;
    for (int r = 0; r < KIT_ROWS; ++r)
        rows.push_back(headless_text(r));
    g_snaps.push_back(rows);
}

// The settings and the terminal fresh, serial use allowed, terminal 1 chosen,
// data in INTERNAL\, station SM5ABC; nothing captured yet.
inline void term_fresh()
{
    settings_reset();
    term_reset();
    my.serial_allowed = 1;
    my.term_port = 1;
    my.data_dir = "INTERNAL\\";
    std::snprintf(station.call, sizeof station.call, "%s", "SM5ABC");
    g_screen.clear();
    g_snaps.clear();
    g_in_wait = nullptr;
}
