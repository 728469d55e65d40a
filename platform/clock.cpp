// The clock source: system local time with the program's correction, and
// 18.2 Hz ticks from CLOCK_MONOTONIC; or fake times set by tests.
#include "platform/clock.h"

#include <cerrno>

namespace {

struct ClockState {
    bool fake = false;
    int64_t fake_wall_ms = 0;   // fake wall time, ms since the epoch
    int64_t fake_mono_ms = 0;   // fake monotonic time, ms since the start
    int64_t correction_s = 0;   // added to the system wall time
    bool started = false;
    int64_t start_ns = 0;       // real monotonic reading at the clock's start
};
ClockState clk;

int64_t real_mono_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

int64_t system_wall_ms()
{
    if (clk.fake)
        return clk.fake_wall_ms;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Monotonic nanoseconds since the clock's start.
int64_t mono_ns()
{
    if (clk.fake)
        return clk.fake_mono_ms * 1000000LL;
    if (!clk.started) {
        clk.started = true;
        clk.start_ns = real_mono_ns();
    }
    return real_mono_ns() - clk.start_ns;
}

int64_t floor_div(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

int64_t clock_now_ms()
{
    return system_wall_ms() + clk.correction_s * 1000;
}

time_t clock_now()
{
    return static_cast<time_t>(floor_div(clock_now_ms(), 1000));
}

struct tm clock_localtime(time_t t)
{
    struct tm out{};
    localtime_r(&t, &out);
    return out;
}

struct tm clock_gmtime(time_t t)
{
    struct tm out{};
    gmtime_r(&t, &out);
    return out;
}

time_t clock_mktime(struct tm *local)
{
    local->tm_isdst = -1;
    return mktime(local);
}

long clock_utc_offset(time_t t)
{
    struct tm lt = clock_localtime(t);
    return lt.tm_gmtoff;
}

int64_t clock_correction()
{
    return clk.correction_s;
}

void clock_set_correction(int64_t seconds)
{
    clk.correction_s = seconds;
}

int clock_set_local(const struct tm *local)
{
    struct tm want = *local;
    time_t t = clock_mktime(&want);
    if (t == static_cast<time_t>(-1))
        return 0;
    clk.correction_s = static_cast<int64_t>(t) - floor_div(system_wall_ms(), 1000);
    return 1;
}

int64_t clock_monotonic_ms()
{
    return mono_ns() / 1000000;
}

int64_t clock_system_ms()
{
    return real_mono_ns() / 1000000;
}

int32_t clock_ticks()
{
    // 18.2 ticks per second: ticks = ns * 182 / 10^10, kept in 32 bits like the BIOS count.
    int64_t ns = mono_ns();
    int64_t ticks = static_cast<int64_t>((static_cast<__int128>(ns) * 182) / 10000000000LL);
    return static_cast<int32_t>(static_cast<uint32_t>(ticks));
}

int clock_ms_to_quarter()
{
    return static_cast<int>(250 - clock_monotonic_ms() % 250);
}

void clock_sleep_ms(int ms)
{
    if (ms <= 0)
        return;
    if (clk.fake) {
        clock_test_advance_ms(ms);
        return;
    }
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void clock_test_fake(time_t wall)
{
    clk = ClockState{};
    clk.fake = true;
    clk.fake_wall_ms = static_cast<int64_t>(wall) * 1000;
}

void clock_test_advance_ms(int64_t ms)
{
    clk.fake_wall_ms += ms;
    clk.fake_mono_ms += ms;
}

void clock_test_set_wall(time_t wall)
{
    clk.fake_wall_ms = static_cast<int64_t>(wall) * 1000;
}

void clock_test_set_ticks(int32_t ticks)
{
    // A millisecond inside the tick: the first one of it (the count truncates
    // toward zero, so below zero that is the last one).
    int64_t scaled = static_cast<int64_t>(ticks) * 10000;
    clk.fake_mono_ms = ticks >= 0 ? (scaled + 181) / 182 : floor_div(scaled, 182);
}

void clock_reset()
{
    clk = ClockState{};
}
