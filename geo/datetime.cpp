// Log time, date and time texts, the day number of the call file.
#include "geo/datetime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/settings.h"
#include "input/keys.h"
#include "platform/clock.h"
#include "platform/screen.h"
#include "ui/window.h"

namespace {

struct CalendarFields {
    int year, month, day, hour, minute, second;
};

// Days since 1970-01-01 of a Gregorian date (valid for any year).
std::int64_t days_from_civil(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (m + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CalendarFields fields_of(std::int32_t t)
{
    std::int64_t secs = t;
    std::int64_t days = secs / 86400;
    std::int64_t rem = secs % 86400;
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    CalendarFields f;
    f.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    f.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    f.year = static_cast<int>(yoe + era * 400 + (f.month <= 2));
    f.hour = static_cast<int>(rem / 3600);
    f.minute = static_cast<int>(rem / 60 % 60);
    f.second = static_cast<int>(rem % 60);
    return f;
}

// Log time of calendar fields; out-of-range months are carried into the year
// so that a malformed date text gives a wrong time, never undefined behaviour.
std::int32_t time_of(long year, long month, long day, long hour, long minute, long second)
{
    std::int64_t y = year;
    std::int64_t m0 = month - 1;
    y += m0 >= 0 ? m0 / 12 : (m0 - 11) / 12;
    m0 -= (m0 >= 0 ? m0 / 12 : (m0 - 11) / 12) * 12;
    const std::int64_t days = days_from_civil(y, static_cast<int>(m0 + 1), 1) + (day - 1);
    const std::int64_t secs = days * 86400 + hour * 3600L + minute * 60L + second;
    return static_cast<std::int32_t>(secs);
}

// The leading decimal number of a text (0 when there is none), held within
// nine digits so that a broken date or time text of any length gives a wrong
// time, never an arithmetic overflow.
long number_of(const char *text)
{
    constexpr long kLimit = 999999999L;
    const long v = text ? std::strtol(text, nullptr, 10) : 0;
    return std::clamp(v, -kLimit, kLimit);
}

// Whole number of the characters from..from+len-1 of a date text; stops at
// the end of the text or at a character that is not a digit.
int digits_at(const char *text, int from, int len)
{
    const std::size_t n = std::strlen(text);
    int v = 0;
    for (int i = from; i < from + len && static_cast<std::size_t>(i) < n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            break;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

struct DatetimeState {
    char text[32];                  // the text of str_datetime
    WinRecord time_win{.rows = 1, .cols = 10, .row = 23, .col = 1, .show = 1};  // the clock window, no title
    bool shown_any = false;         // a time was shown since the window opened
    std::int32_t last_shown = 0;    // the log time shown last
};
DatetimeState dt_state;

} // namespace

std::int32_t datetime(std::int32_t *t)
{
    // The computer clock's local date and time as a count of seconds (the
    // calendar time plus the time zone's offset), then back by the hours the
    // clock runs ahead of the log time.
    const time_t wall = clock_now();
    const std::int32_t now = static_cast<std::int32_t>(wall + clock_utc_offset(wall)) -
                             static_cast<std::int32_t>(my.timeOffset * 3600L);
    if (t)
        *t = now;
    return now;
}

int part_datetime(int field, std::int32_t t)
{
    if (t == 0)
        t = datetime(nullptr);
    const CalendarFields f = fields_of(t);
    switch (field) {
    case 0: return f.year;
    case 1: return f.month;
    case 2: return f.day;
    case 3: return f.hour;
    case 4: return f.minute;
    case 5: return f.second;
    default: return -1;
    }
}

char char_datetime(int field, std::int32_t t)
{
    if (field != 1 && field != 2)
        return '-';
    const int v = part_datetime(field, t);
    if (v >= 1 && v <= 26)
        return static_cast<char>('A' + v - 1);
    if (v >= 27 && v <= 31)
        return static_cast<char>('0' + v - 27);
    return '-';
}

const char *str_datetime(int form, std::int32_t t, char *out)
{
    const CalendarFields f = fields_of(t);
    char *buf = dt_state.text;
    const std::size_t size = sizeof dt_state.text;
    switch (form) {
    case 0:
        std::snprintf(buf, size, "%04d%02d%02d %02d%02d", f.year, f.month, f.day, f.hour, f.minute);
        break;
    case 1:
        std::snprintf(buf, size, "%04d%02d%02d", f.year, f.month, f.day);
        break;
    case 2:
        std::snprintf(buf, size, "%02d%02d", f.hour, f.minute);
        break;
    case 3:
        std::snprintf(buf, size, "%02d%02d%02d", f.hour, f.minute, f.second);
        break;
    default:
        buf[0] = '\0';
        break;
    }
    if (out)
        std::strcpy(out, buf);
    return buf;
}

std::int32_t getsecs(const char *date, const char *time)
{
    const long d = number_of(date), hm = number_of(time);
    return time_of(d / 10000, d / 100 % 100, d % 100, hm / 100, hm % 100, 0);
}

std::int32_t getsecsfull(const char *date, const char *time)
{
    const long d = number_of(date), hms = number_of(time);
    return time_of(d / 10000, d / 100 % 100, d % 100, hms / 10000, hms / 100 % 100, hms % 100);
}

std::int16_t dateCompress(const char *date)
{
    const int y = digits_at(date, 0, 4), m = digits_at(date, 4, 2), d = digits_at(date, 6, 2);
    return static_cast<std::int16_t>((y - 1970) * 372 + (m - 1) * 31 + (d - 1));
}

char *dateExpand(char *out, std::int16_t day)
{
    if (!out)
        return nullptr;
    const int n = static_cast<std::uint16_t>(day);  // day numbers of 2058 pass 32767
    char text[40];
    std::snprintf(text, sizeof text, "%4d%02d%02d", n / 372 + 1970, n % 372 / 31 + 1, n % 372 % 31 + 1);
    std::memcpy(out, text, 8);
    out[8] = '\0';
    return out;
}

int setup_win_time(int on)
{
    if (on) {
        if (dt_state.time_win.handle)
            return 1;
        if (!do_win(&dt_state.time_win))
            return 0;
        if (!key_s_normal(1, update_time)) {
            del_win(&dt_state.time_win);
            return 0;
        }
        dt_state.shown_any = false;
        update_time();
        return 1;
    }
    if (!dt_state.time_win.handle)
        return 0;
    key_s_normal(0, update_time);
    del_win(&dt_state.time_win);
    return 1;
}

void update_time()
{
    if (!dt_state.time_win.handle)
        return;
    const std::int32_t now = datetime(nullptr);
    if (dt_state.shown_any && now == dt_state.last_shown)
        return;
    dt_state.shown_any = true;
    dt_state.last_shown = now;
    const CalendarFields f = fields_of(now);
    // Print into the clock window and give the selection back to whoever had it.
    KitWindow *const previous = kit_current();
    kit_select(dt_state.time_win.handle);
    kit_printf("\n %02d:%02d:%02d", f.hour, f.minute, f.second);
    kit_select(previous == dt_state.time_win.handle ? nullptr : previous);
}

void datetime_reset()
{
    if (dt_state.time_win.handle) {
        key_s_normal(0, update_time);
        del_win(&dt_state.time_win);
    }
    dt_state = DatetimeState{};
}
