// Calendar seconds of a local date and time (the system time zone), for
// setting the fake computer clock in tests.
#pragma once

#include <ctime>

#include "platform/clock.h"

inline time_t local_time(int y, int mo, int d, int h = 12, int mi = 0, int s = 0)
{
    struct tm t = {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return clock_mktime(&t);
}
