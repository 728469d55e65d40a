// The clock window on the headless screen with the injected clock.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "model/settings.h"
#include "geo/datetime.h"
#include "input/keys.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "ui/window.h"

namespace {

class ClockWindow : public ::testing::Test {
protected:
    // Each test starts on a fresh headless screen with no window, key, settings or log-time state
    // left over. The fake clock is set only after those resets. tm_year counts from 1900 and
    // tm_mon from 0, so 8 is the ninth month. tm_isdst -1 leaves summer time undecided, following
    // the mktime convention.
    void SetUp() override
    {
        headless_start();
        win_reset();
        key_reset();
        settings_reset();
        datetime_reset();
        struct tm local = {};
        local.tm_year = 2024 - 1900;
        local.tm_mon = 8;
        local.tm_mday = 15;
        local.tm_hour = 16;
        local.tm_min = 32;
        local.tm_sec = 5;
        local.tm_isdst = -1;
        clock_test_fake(clock_mktime(&local));
    }
    void TearDown() override
    {
        datetime_reset();
        key_reset();
        win_reset();
        kit_reset();
        clock_reset();
        settings_reset();
    }
    // The clock's text area: row 23, columns 1 to 10.
    static std::string clock_text() { return headless_text(23).substr(1, 10); }
};

TEST_F(ClockWindow, ShowsLogTimeAndFollowsTheSeconds)
{
    // An offset of 2 is subtracted from the computer clock, so 16:32:05 on the fake clock shows as
    // 14:32:05.
    my.timeOffset = 2;
    ASSERT_EQ(1, setup_win_time(1));
    EXPECT_EQ(" 14:32:05 ", clock_text());
    // Time moves only when the fake clock is advanced. The window is redrawn only during a
    // key_check pass, so each step needs both calls.
    clock_test_advance_ms(1000);
    key_check();  // one pass of the idle chain
    EXPECT_EQ(" 14:32:06 ", clock_text());
    clock_test_advance_ms(59000);
    key_check();
    EXPECT_EQ(" 14:33:05 ", clock_text());
}

TEST_F(ClockWindow, NothingIsRedrawnWithinTheSameSecond)
{
    ASSERT_EQ(1, setup_win_time(1));
    // Flushing first makes the cell count cover only what is sent after the 300 ms step.
    // 16:32:05.3 is still the same second, so nothing new may go out.
    kit_flush();
    const long flushed = headless_cells_sent();
    clock_test_advance_ms(300);
    key_check();
    kit_flush();
    EXPECT_EQ(flushed, headless_cells_sent());
    EXPECT_EQ(" 16:32:05 ", clock_text());
}

TEST_F(ClockWindow, ClosingRemovesWindowAndIdleWork)
{
    // setup_win_time(0) reports 0 when no clock window is open, and 1 when it closed one.
    EXPECT_EQ(0, setup_win_time(0));  // not open
    ASSERT_EQ(1, setup_win_time(1));
    EXPECT_EQ(1, setup_win_time(0));
    EXPECT_EQ(std::string(10, ' '), clock_text());
    // A second passes and the idle chain runs, yet the area stays blank, so closing also removed
    // the redraw from the idle work.
    clock_test_advance_ms(1000);
    key_check();
    EXPECT_EQ(std::string(10, ' '), clock_text());
    EXPECT_EQ(0, setup_win_time(0));
}

TEST_F(ClockWindow, KeepsTheSelectedWindowOfOthers)
{
    ASSERT_EQ(1, setup_win_time(1));
    // The clock redraws itself during the idle pass, and afterwards the window the caller had
    // selected must still be current.
    KitWindow *mine = kit_create(2, 10, 0x07);
    kit_select(mine);
    clock_test_advance_ms(1000);
    key_check();
    EXPECT_EQ(mine, kit_current());
    kit_destroy(mine);
}

} // namespace
