// The one clock source of the program. Wall time is the system's local time
// plus the in-program correction (setting the date or time in the program
// sets that correction; the system clock is never touched). Ticks run at
// 18.2 per second from a monotonic clock, counted from the clock's start.
// Tests switch the source to fake time and move it by hand; nothing sleeps.
#pragma once

#include <cstdint>
#include <ctime>

// Wall time now, calendar seconds, correction included.
time_t clock_now();
// Wall time now in milliseconds since the epoch, correction included.
int64_t clock_now_ms();
// Broken-down local time of a calendar time (the system time zone).
struct tm clock_localtime(time_t t);
// Broken-down UTC of a calendar time.
struct tm clock_gmtime(time_t t);
// Calendar seconds of a broken-down local time (normalised like mktime; -1 when impossible).
time_t clock_mktime(struct tm *local);
// The system time zone's offset from UTC at a calendar time, seconds east (CET: 3600).
long clock_utc_offset(time_t t);

// The in-program correction in seconds, added to the system time.
int64_t clock_correction();
// Sets the correction in seconds.
void clock_set_correction(int64_t seconds);
// Sets the correction so that the wall time now is the local time given; 1 done, 0 impossible time.
int clock_set_local(const struct tm *local);

// Monotonic milliseconds since the clock's start (never goes back).
int64_t clock_monotonic_ms();
// The system's monotonic milliseconds, never the fake time of tests: for
// the rate limits of a line's reader, which may read it on its own thread.
int64_t clock_system_ms();
// Ticks (18.2 per second) since the clock's start, as a signed 32-bit count.
int32_t clock_ticks();
// Milliseconds until the next quarter second of the monotonic clock, 1 to 250.
int clock_ms_to_quarter();
// Waits the milliseconds (a retry pause); on fake time it only moves the fake clocks on.
void clock_sleep_ms(int ms);

// Tests: switch to fake time with this wall time (seconds) and monotonic time 0;
// the correction is cleared.
void clock_test_fake(time_t wall);
// Tests: moves fake wall and monotonic time forward together by milliseconds.
void clock_test_advance_ms(int64_t ms);
// Tests: sets the fake wall time (seconds), leaving the monotonic time.
void clock_test_set_wall(time_t wall);
// Tests: sets the fake monotonic time to the first millisecond of the given tick.
void clock_test_set_ticks(int32_t ticks);
// Back to the real clocks, restarting the monotonic count; correction cleared.
void clock_reset();
