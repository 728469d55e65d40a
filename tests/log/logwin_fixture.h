// The log window on a headless screen with the fake clock, over the sample
// contest of the log file tests: started, driven by keys, read back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "bands/bands.h"
#include "core/listen.h"
#include "model/config.h"
#include "input/keys.h"
#include "log/logwin.h"
#include "scoring/points.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/keydecode.h"
#include "ui/edit.h"
#include "ui/window.h"
#include "tests/log/log_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/screen_text.h"

namespace {

constexpr time_t NOW = 1714800000;  // 2024-05-04 05:20:00 UTC

struct LogWinTest : LogTest {
    void SetUp() override
    {
        headless_screen_start(NOW);
        edit_reset();
        LogTest::SetUp();
        setup_win_msg(1);
        run_listeners(true);  // the log's events reach the window, the lookup and the network
    }
    void TearDown() override
    {
        run_listeners(false);
        log_start_end(0);
        setup_win_msg(0);
        edit_reset();
        LogTest::TearDown();
        headless_screen_stop();
    }

    // Starts the log window over the log file as it is.
    static void start()
    {
        ASSERT_EQ(1, log_start_end(1));
        read_log();
        check_log(0, 0);
    }

    // Keys of the run loop: characters as typed, '\r' Enter, ' ' the space bar.
    static void keys(const std::string &text)
    {
        for (char c : text)
            check_log(c == '\r' ? KEY_ENTER : key_code_for_char(static_cast<uint8_t>(c)), 0);
    }
    static void key(uint16_t code, int shift = 0) { check_log(code, shift); }
    static void hot(uint16_t code) { ASSERT_EQ(1, log_hotkey(code, KS_CTRL)); }

    static std::string screen()
    {
        kit_flush();
        return headless_screen();
    }
    static bool on_screen(const std::string &text) { return screen().find(text) != std::string::npos; }
    // Row r (0..5) of the log window's text area.
    static std::string log_row(int r)
    {
        kit_flush();
        return scr(16 + r, 1, 77);
    }
    static std::string field(int f) { return log_field(f)->text; }
};

// The log window with the points running beside it, as in a contest run.
struct LogWinPointsTest : LogWinTest {
    void SetUp() override
    {
        LogWinTest::SetUp();
        contest.valid_locator = 2;  // "JO99AA": the square is a multiplier
        contest.dup_call_check = 1;
        for (int b = 2; b < 9; ++b)
            contest.band[b].in_contest = 0;  // 50M and 144M score
    }
    void TearDown() override
    {
        log_start_end(0);
        points_start_end(0);
        LogWinTest::TearDown();
    }
    static void start_with_points()
    {
        ASSERT_EQ(1, points_start_end(1));
        start();
    }
    // Row r of the points window (0: first band), its 32 text columns.
    static std::string points_row(int r)
    {
        loop_pass();  // the loop's pass shows the changed sums
        kit_flush();
        const int top = 15 - (point->multiBandCount ? 3 : 2);
        return scr(top + r, 47, 32);
    }
};

} // namespace
