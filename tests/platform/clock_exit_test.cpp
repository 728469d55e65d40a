// The clock source on fake time, and the terminal-restore registry.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/exit.h"

namespace {

class ClockTest : public ::testing::Test {
protected:
    // TZ is pinned to UTC so local time equals UTC for T0. The old value is saved with a separate
    // flag, so an unset TZ and an empty TZ are told apart and TearDown restores exactly what was
    // there. tzset makes the C library read TZ again.
    void SetUp() override
    {
        const char *tz = std::getenv("TZ");
        old_tz_ = tz ? tz : "";
        had_tz_ = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        // The clock module's state is reset after every test, so fake time and corrections made
        // here do not reach later tests.
        clock_reset();
        if (had_tz_)
            setenv("TZ", old_tz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::string old_tz_;
    bool had_tz_ = false;
};

// 2024-05-12 14:30:00 UTC
constexpr time_t T0 = 1715524200;

// struct tm counts years from 1900 and months from zero, so the expected fields carry those
// offsets.
TEST_F(ClockTest, FakeWallTimeAndLocalTime)
{
    clock_test_fake(T0);
    EXPECT_EQ(T0, clock_now());
    struct tm lt = clock_localtime(clock_now());
    EXPECT_EQ(124, lt.tm_year);
    EXPECT_EQ(4, lt.tm_mon);
    EXPECT_EQ(12, lt.tm_mday);
    EXPECT_EQ(14, lt.tm_hour);
    // Advancing 1500 ms moves the whole-second clock by one, because the half second is cut off,
    // while the millisecond clock moves by the full 1500.
    clock_test_advance_ms(1500);
    EXPECT_EQ(T0 + 1, clock_now());
    EXPECT_EQ(T0 * 1000 + 1500, clock_now_ms());
    clock_test_set_wall(T0 + 3600);
    EXPECT_EQ(T0 + 3600, clock_now());
}

TEST_F(ClockTest, LocalTimeFollowsTimeZone)
{
    // POSIX TZ rule: one hour east of UTC, with summer time between the last Sundays of March and
    // October.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    clock_test_fake(T0);
    EXPECT_EQ(16, clock_localtime(clock_now()).tm_hour); // summer time: UTC+2
    EXPECT_EQ(14, clock_gmtime(clock_now()).tm_hour);
    EXPECT_EQ(7200, clock_utc_offset(clock_now()));
    EXPECT_EQ(3600, clock_utc_offset(T0 - 120 * 86400)); // January: winter time
}

// The wanted local time is 10:30 while the fake clock reads 14:30. The program keeps the
// difference, -14400 s, as a correction on top of the running clock and leaves the system clock
// alone.
TEST_F(ClockTest, CorrectionSetsProgramTimeNotSystemTime)
{
    clock_test_fake(T0);
    struct tm want = clock_localtime(T0);
    want.tm_hour = 10; // the operator sets 10:30:00
    ASSERT_EQ(1, clock_set_local(&want));
    EXPECT_EQ(-4 * 3600, clock_correction());
    EXPECT_EQ(T0 - 4 * 3600, clock_now());
    clock_test_advance_ms(60000);
    EXPECT_EQ(T0 - 4 * 3600 + 60, clock_now()); // the corrected clock runs on
    clock_set_correction(0);
    EXPECT_EQ(T0 + 60, clock_now());
}

// One tick is about 55 ms, counted down to whole ticks. For example 54 ms gives 0 ticks and 55 ms
// gives 1, and 3600000 ms gives 3600000 × 18.2 / 1000 = 65520. The loop advances only by the gap
// since the previous case, so both clocks are checked at each absolute offset.
TEST_F(ClockTest, TicksAt18Point2PerSecond)
{
    clock_test_fake(T0);
    EXPECT_EQ(0, clock_ticks());
    struct Case {
        int64_t ms;
        int32_t ticks;
    } cases[] = {{54, 0}, {55, 1}, {1000, 18}, {10000, 182}, {60000, 1092}, {3600000, 65520}};
    int64_t at = 0;
    for (const Case &c : cases) {
        clock_test_advance_ms(c.ms - at);
        at = c.ms;
        EXPECT_EQ(c.ticks, clock_ticks()) << c.ms;
        EXPECT_EQ(c.ms, clock_monotonic_ms());
    }
}

// For positive counts, stepping back 1 ms drops to t-1, so the clock was set to the first
// millisecond of tick t. For negative counts, stepping forward 1 ms reaches t+1, so it sits on the
// tick's last millisecond. The cases include the ends of the int32 range.
TEST_F(ClockTest, SetTicksLandsOnTheTick)
{
    clock_test_fake(T0);
    for (int32_t t : {1, 2, 17, 18, 100, 119, 65536, 1000000, 2147483647}) {
        clock_test_set_ticks(t);
        EXPECT_EQ(t, clock_ticks());
        clock_test_advance_ms(-1);
        EXPECT_EQ(t - 1, clock_ticks());
    }
    for (int32_t t : {-1, -2, -5, -119, -2147483647}) {
        clock_test_set_ticks(t);
        EXPECT_EQ(t, clock_ticks());
        clock_test_advance_ms(1);
        EXPECT_EQ(t + 1, clock_ticks());
    }
}

// On a whole second the wait is a full 250 ms rather than 0, and it shrinks by each millisecond
// that passes.
TEST_F(ClockTest, QuarterSecondWait)
{
    clock_test_fake(T0);
    EXPECT_EQ(250, clock_ms_to_quarter());
    clock_test_advance_ms(1);
    EXPECT_EQ(249, clock_ms_to_quarter());
    clock_test_advance_ms(248);
    EXPECT_EQ(1, clock_ms_to_quarter());
}

// On fake time a sleep moves both the monotonic and the wall clock and does not wait. A negative
// sleep changes nothing.
TEST_F(ClockTest, SleepOnFakeTimeMovesTheClocks)
{
    clock_test_fake(T0);
    clock_sleep_ms(150);
    EXPECT_EQ(150, clock_monotonic_ms());
    EXPECT_EQ(T0 * 1000 + 150, clock_now_ms());
    clock_sleep_ms(-5);
    EXPECT_EQ(150, clock_monotonic_ms());
}

// On the real clock only the order and the sign of the readings can be checked.
TEST(ClockReal, MonotonicNeverGoesBack)
{
    clock_reset();
    int64_t a = clock_monotonic_ms();
    int64_t b = clock_monotonic_ms();
    EXPECT_LE(a, b);
    EXPECT_GE(a, 0);
}

std::string restore_trace;
void restore_a() { restore_trace += "a"; }
void restore_b() { restore_trace += "b"; }

// The registry rejects duplicates and null, and it runs the last registered restore first. A run
// empties it, so the second run adds nothing to "ba". After restore_a is unregistered, only b
// runs.
TEST(ExitRegistry, RunsEachOnceLastFirst)
{
    exit_reset();
    restore_trace.clear();
    EXPECT_EQ(1, exit_register_restore(restore_a));
    EXPECT_EQ(1, exit_register_restore(restore_b));
    EXPECT_EQ(1, exit_register_restore(restore_a)); // ignored: already there
    exit_run_restores();
    EXPECT_EQ("ba", restore_trace);
    exit_run_restores();
    EXPECT_EQ("ba", restore_trace);
    exit_register_restore(restore_a);
    exit_register_restore(restore_b);
    exit_unregister_restore(restore_a);
    exit_run_restores();
    EXPECT_EQ("bab", restore_trace);
    EXPECT_EQ(0, exit_register_restore(nullptr));
    exit_reset();
}

// Writes to stderr so the death test's pattern can find the text in the child's output.
void restore_says() { std::fputs("restored\n", stderr); }

TEST(ExitRegistryDeath, ExitProgramRestoresFirst)
{
    exit_reset();
    EXPECT_EXIT(
        {
            exit_register_restore(restore_says);
            exit_program(7);
        },
        ::testing::ExitedWithCode(7), "restored");
}

// The handler must run the restores and then end the process by the same signal, not by a normal
// exit, as KilledBySignal checks.
TEST(ExitRegistryDeath, SignalRestoresThenDies)
{
    exit_reset();
    EXPECT_EXIT(
        {
            exit_register_restore(restore_says);
            exit_install_signal_handlers();
            std::raise(SIGTERM);
        },
        ::testing::KilledBySignal(SIGTERM), "restored");
}

} // namespace
