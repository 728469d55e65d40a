// QSO checks and duplicates: the time, date, report, number and locator
// rules and the duplicate tests for calls and locator squares.
#include "log/checks.h"

#include <cstdio>
#include <cstring>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "geo/datetime.h"
#include "log/logfile.h"
#include "model/qso.h"
#include "platform/keyboard.h"
#include "ui/edit.h"
#include "ui/window.h"
#include "util/text.h"

// Filled by checks_tables_setup and -1 until it runs. Index 0 is 1 when the contest has no
// per-mode numbering, else 0. Index 1 is the mode number of "CW" and index 2 that of "SSB".
int mode_cw_ssb[3] = {0, -1, -1};
// Propagation numbers of "TR", "AUR" and "RS" at 1 to 3, looked up by checks_tables_setup. bad_rst
// reads index 2 to give a CW report the third character 'A'.
int type_a_t[4] = {1, -1, -1, -1};

namespace {

constexpr int32_t DAY_SECONDS = 86400;

// A usable slot is inside loggen and holds a record.
bool slot_ok(int slot) { return slot >= 0 && slot < LOGGEN_SIZE && loggen[slot]; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Two digits at text[i], or -1.
int two_digits(const char *text, int i)
{
    // field_char reads blanks past the end, so a text shorter than two characters fails the digit
    // test instead of being read past its terminator.
    char a = field_char(text, i), b = field_char(text, i + 1);
    if (!is_digit(a) || !is_digit(b))
        return -1;
    return (a - '0') * 10 + (b - '0');
}



bool band_in_contest(int band)
{
    return band >= 0 && band < CONF_BANDS && contest.band[band].in_contest != 0;
}

bool leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12. qso_date_check tests the month before calling this.
    return m == 2 && leap_year(y) ? 29 : days[m - 1];
}

// Calendar date of a log time (plain Gregorian, no time zone).
void split_date(int32_t t, int &y, int &m, int &d)
{
    // Worked example: t = 2678400 gives 31 days, so era 4, doe 135111, yoe 369, doy 337 and mp 11.
    // That yields d 1, m 2 and y 1970, which is 1 February 1970. Years are counted from March, so
    // a leap day falls at the end of a year.
    int64_t days = t / DAY_SECONDS;
    // Division truncates toward zero, so for a time before 1970 with a remainder the day is
    // stepped back. For example, t = -1 becomes day -1, which is 31 December 1969.
    if (t % DAY_SECONDS < 0)
        --days;
    days += 719468;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t doe = days - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// Log time of midnight of a calendar date.
int64_t date_seconds(int y, int m, int d)
{
    // Inverse of split_date. January and February count as the end of the previous March-based
    // year, so 1970-02-01 gives 2678400.
    y -= m <= 2 ? 1 : 0;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return (era * 146097 + doe - 719468) * DAY_SECONDS;
}

int32_t time_of_day(int32_t t)
{
    // % keeps the sign of a negative time, so a day is added to keep the result in 0 to 86399.
    int32_t s = t % DAY_SECONDS;
    return s < 0 ? s + DAY_SECONDS : s;
}

int32_t midnight(int32_t t) { return t - time_of_day(t); }

// The time the entry QSO's time or date is built on when it has none: the
// previous QSO's, else the current log time.
int32_t fallback_time(int slot)
{
    if (slot > 0 && loggen[slot - 1] && loggen[slot - 1]->when != 0)
        return loggen[slot - 1]->when;
    return datetime(nullptr);
}


}  // namespace

// The character at place i of a field that holds n characters; an unused
// place (end of the text) reads as a space.
char field_char(const char *text, int i)
{
    // Every place up to i is checked for the terminator, so text[i] is read only when the string
    // really reaches it.
    for (int k = 0; k <= i; ++k)
        if (text[k] == '\0')
            return ' ';
    return text[i];
}

// These are the qMark values that bad_rst sets for HRD, BCN and TRY.
bool is_heard_try_beacon(char mark) { return mark == 'H' || mark == '<' || mark == 'T'; }

bool numbered_log()
{
    return contest.qso_number_band != NUMBER_NONE || contest.qso_number_mode != NUMBER_NONE;
}

// Stays false until checks_tables_setup has found a "CW" mode, since mode_cw_ssb[1] is -1 before
// that.
bool qso_on_cw(int slot) { return slot_ok(slot) && mode_cw_ssb[1] >= 0 && loggen[slot]->mode == mode_cw_ssb[1]; }

void checks_tables_setup()
{
    // Must run after the contest settings and the mode and propagation tables are loaded. Both
    // tables keep -1 for a name that was not found.
    mode_cw_ssb[0] = contest.qso_number_mode == NUMBER_NONE ? 1 : 0;
    mode_cw_ssb[1] = bmp_number(BMP_MODE, "CW");
    mode_cw_ssb[2] = bmp_number(BMP_MODE, "SSB");
    type_a_t[0] = 1;
    type_a_t[1] = bmp_number(BMP_PROP, "TR");
    type_a_t[2] = bmp_number(BMP_PROP, "AUR");
    type_a_t[3] = bmp_number(BMP_PROP, "RS");
}

// Returns 0 for a good time and 1 for a bad one. If a previous QSO exists and the third character
// is blank, the text gives only minutes within the previous QSO's hour, rolling into the next hour
// when they are smaller. For example, previous 14:50 with "05" gives 15:05. Otherwise HHMM is
// placed on the day of the QSO's own time or the fallback time. The time is stored before the
// order test.
int bad_time(int slot, const char *text)
{
    if (!text || !slot_ok(slot))
        return 1;
    QsoRecord &q = *loggen[slot];
    int32_t when;
    if (slot > 0 && loggen[slot - 1] && field_char(text, 2) == ' ') {
        int minutes = two_digits(text, 0);
        if (minutes < 0 || minutes >= 60)
            return 1;
        int32_t base = loggen[slot - 1]->when;
        int prev_min = static_cast<int>(time_of_day(base) / 60 % 60);
        when = base + (minutes - prev_min) * 60;
        if (minutes < prev_min)
            when += 3600;
    } else {
        int hours = two_digits(text, 0), minutes = two_digits(text, 2);
        if (hours < 0 || minutes < 0 || hours > 23 || minutes > 59)
            return 1;
        int32_t day = midnight(q.when != 0 ? q.when : fallback_time(slot));
        when = day + hours * 3600 + minutes * 60;
    }
    q.when = when;
    return qsotime_limits(slot);
}

// Checks order only in logs numbered per band. Returns 1 when the QSO lies before the previous
// one, or after the next one when it is not the last QSO.
int qsotime_limits(int slot)
{
    if (contest.qso_number_band == NUMBER_NONE || !slot_ok(slot))
        return 0;
    const QsoRecord &q = *loggen[slot];
    if (slot > 0 && loggen[slot - 1] && loggen[slot - 1]->when > q.when)
        return 1;
    if (slot >= my.qso_count)
        return 0;
    if (slot + 1 == my.qso_count)
        return 0;
    return loggen[slot + 1] && q.when > loggen[slot + 1]->when ? 1 : 0;
}

// Accepts DD or MMDD after the first QSO, or YYYYMMDD. The missing year and month come from the
// previous QSO's date, and the time of day is kept. For example, a base of 1970-02-01 with "15"
// gives 1970-02-15. On any error the old time is restored and 0 is returned.
int qso_date_check(int slot, char *text)
{
    if (!text || !slot_ok(slot))
        return 0;
    QsoRecord &q = *loggen[slot];
    int32_t base = slot > 0 && loggen[slot - 1] ? loggen[slot - 1]->when : q.when;
    int32_t day_time = time_of_day(q.when != 0 ? q.when : base);
    int y = 1970, m = 1, d = 1;
    split_date(base, y, m, d);

    int errors = 0;
    if (slot > 0 && field_char(text, 2) == ' ') {
        d = two_digits(text, 0);
    } else if (slot > 0 && field_char(text, 4) == ' ') {
        m = two_digits(text, 0);
        d = two_digits(text, 2);
    } else {
        int hi = two_digits(text, 0), lo = two_digits(text, 2);
        y = hi < 0 || lo < 0 ? -1 : hi * 100 + lo;
        m = two_digits(text, 4);
        d = two_digits(text, 6);
    }
    // Log times are 32-bit seconds from 1970: years 1970 to 2037.
    if (y < 1970 || y > 2037 || m < 1 || m > 12)
        ++errors;
    else if (d < 1 || d > days_in_month(y, m))
        ++errors;

    int32_t old = q.when;
    if (!errors) {
        q.when = static_cast<int32_t>(date_seconds(y, m, d) + day_time);
        if (qsotime_limits(slot))
            ++errors;
    }
    if (errors) {
        q.when = old;
        msg_update(1, "Bad time  YYYYMMDD, MMDD or DD !");
        return 0;
    }
    return 1;
}

// Returns 0 for a usable call: three leading non-blanks, no inner blank and at least one digit.
// "SM5ABC" passes, while "ABC" and "SM" fail.
int bad_call(const char *call)
{
    if (!call)
        return 1;
    for (int i = 0; i < 3; ++i)
        if (field_char(call, i) == ' ')
            return 1;
    // A blank inside the call ("SM5ABC  /P") splits it for the dupe test and the EDI line.
    if (trim_right_text(call).find(' ') != std::string::npos)
        return 1;
    for (const char *p = call; *p; ++p)
        if (is_digit(*p))
            return 0;
    return 1;
}

// Returns 0 when the report is accepted and may rewrite it, so report needs room for four
// characters. which 0 refuses an entry whose received report begins with 'T', and refuses the B, H
// and Y shortcuts.
int bad_rst(int slot, int which, char *report)
{
    if (!report || !slot_ok(slot))
        return 1;
    QsoRecord &q = *loggen[slot];
    if (which == 0 && q.rxRst[0] == 'T')
        return 1;
    char c0 = field_char(report, 0), c1 = field_char(report, 1), c2 = field_char(report, 2);

    // One character: B, H or Y becomes BCN, HRD or TRY and sets the mark. A digit d becomes "5d"
    // plus '9' on CW ('A' for the type_a_t[2] propagation), so "7" on CW gives "579".
    if (c1 == ' ') {
        if (c0 == 'B' || c0 == 'H' || c0 == 'Y') {
            if (which == 0)
                return 1;
            const char *word = c0 == 'B' ? "BCN" : c0 == 'H' ? "HRD" : "TRY";
            std::strcpy(report, word);
            q.qMark = c0 == 'B' ? '<' : c0 == 'H' ? 'H' : 'T';
            return 0;
        }
        if (c0 == 'M' || c0 == 'O' || c0 == 'R' || c0 == 'T')
            return 0;
        if (is_digit(c0)) {
            char third = ' ';
            if (qso_on_cw(slot))
                third = type_a_t[2] >= 0 && q.prop == type_a_t[2] ? 'A' : '9';
            report[0] = '5';
            report[1] = c0;
            report[2] = third;
            report[3] = '\0';
            return 0;
        }
        return 1;
    }

    // Two characters: "RO", or two digits with the first at most 5. The pair is refused on CW when
    // numbering is per mode.
    if (c2 == ' ') {
        if (c0 == 'R' && c1 == 'O')
            return 0;
        if (!is_digit(c0) || !is_digit(c1) || c0 > '5')
            return 1;
        return !mode_cw_ssb[0] && qso_on_cw(slot) ? 1 : 0;
    }

    // Three or more characters: R plus two digits, or the HRD, BCN and TRY words when which is 1.
    // Otherwise two digits (the first at most 5) are followed by A, R, M or S, or by a digit when
    // the mode check allows.
    if (c0 == 'R')
        return is_digit(c1) && is_digit(c2) ? 0 : 1;
    if (which == 1) {
        char mark = 0;
        if (std::strncmp(report, "HRD", 3) == 0)
            mark = 'H';
        else if (std::strncmp(report, "BCN", 3) == 0)
            mark = '<';
        else if (std::strncmp(report, "TRY", 3) == 0)
            mark = 'T';
        if (mark) {
            q.qMark = mark;
            return 0;
        }
    }
    if (!is_digit(c0) || c0 > '5' || !is_digit(c1))
        return 1;
    if (c2 == 'A' || c2 == 'R' || c2 == 'M' || c2 == 'S')
        return 0;
    if (is_digit(c2))
        return mode_cw_ssb[0] || qso_on_cw(slot) ? 0 : 1;
    return 1;
}

// Reads up to four characters and skips blanks. An empty or zero number passes only when the
// received report begins with H, B or T. The number is rewritten zero-padded, so "7" becomes
// "007", or " 007" when max_qso_number is set. number must hold five bytes.
int bad_rxn(int slot, char *number)
{
    if (!number || !slot_ok(slot))
        return 1;
    int value = 0;
    bool any = false;
    for (int i = 0; i < 4 && number[i]; ++i) {
        char c = number[i];
        if (c == ' ')
            continue;
        if (!is_digit(c))
            return 1;
        value = value * 10 + (c - '0');
        any = true;
    }
    char r = loggen[slot]->rxRst[0];
    if ((!any || value == 0) && r != 'H' && r != 'B' && r != 'T')
        return 1;
    if (contest.max_qso_number == 0 && value > 999)
        return 1;
    // Max 9999: width 4, at least three digits (" 007").
    char text[16] = {};
    std::snprintf(text, sizeof text, contest.max_qso_number == 0 ? "%03d" : "%4.3d", value);
    std::memcpy(number, text, 5);
    return 0;
}

int bad_loc(const char *locator)
{
    // Modes 1 and 3 need a whole square and modes 2 and 4 need six characters. Any unknown mode
    // rejects the locator.
    switch (contest.valid_locator) {
    case 0:
        return 0;
    case 1:
    case 3:
        return locator && bad_text_loc(locator) >= 4 ? 0 : 1;
    case 2:
    case 4:
        return locator && bad_text_loc(locator) >= 6 ? 0 : 1;
    default:
        return 1;
    }
}

// Returns the valid length: 2 ("JO"), 4 ("JO65"), 6 ("JO65AB") or 0. "JO6" returns 0 because the
// fourth character is blank. Only capitals are accepted.
int bad_text_loc(const char *locator)
{
    if (!locator)
        return 0;
    auto field_letter = [](char c) { return c >= 'A' && c <= 'R'; };
    auto sub_letter = [](char c) { return c >= 'A' && c <= 'X'; };
    if (!field_letter(field_char(locator, 0)) || !field_letter(field_char(locator, 1)))
        return 0;
    if (field_char(locator, 2) == ' ')
        return 2;
    if (!is_digit(field_char(locator, 2)) || !is_digit(field_char(locator, 3)))
        return 0;
    if (field_char(locator, 4) == ' ')
        return 4;
    if (!sub_letter(field_char(locator, 4)) || !sub_letter(field_char(locator, 5)))
        return 0;
    return 6;
}

// Returns the 1-based slot of the first earlier QSO with the same call, or 0. The search covers
// slots before slot and stops at an empty one. It skips marked QSOs, other bands when band is 0 or
// more, other modes when numbering is per mode, and QSOs older than dup_timeout minutes.
int dup_call(const char *call, int band, int slot)
{
    if (!call || slot < 0 || slot >= LOGGEN_SIZE || !loggen[slot])
        return 0;
    if (contest.dup_call_check != 1 && contest.dup_call_check != 2)
        return 0;
    int len = validLenCall(call);
    if (len == 0)
        return 0;
    bool limited = contest.dup_timeout > 0;
    int32_t limit = 0;
    if (limited) {
        int32_t own = loggen[slot]->when != 0 ? loggen[slot]->when : datetime(nullptr);
        limit = own - contest.dup_timeout * 60;
    }
    if (band >= 0 && !band_in_contest(band))
        return 0;
    int mode = loggen[slot]->mode;
    for (int i = 0; i < slot; ++i) {
        const QsoRecord *r = loggen[i].get();
        if (!r)
            break;
        if (band >= 0 && r->band != band)
            continue;
        if (r->qMark != ' ')
            continue;
        if (validLenCall(r->call) != len || std::strncmp(r->call, call, len) != 0)
            continue;
        if (contest.qso_number_mode != NUMBER_NONE && r->mode != mode)
            continue;
        if (limited && r->when < limit)
            continue;
        return i + 1;
    }
    return 0;
}

// Compares only the first four characters, the square. A negative slot searches the whole log up
// to my.qso_count.
int dup_loc(const char *locator, int band, int slot)
{
    // A locator without a whole square has worked no square.
    if (!locator || bad_text_loc(locator) < 4)
        return 0;
    if (slot < 0)
        slot = my.qso_count;
    if (band >= 0 && !band_in_contest(band))
        return 0;
    for (int i = 0; i < slot && i < LOGGEN_SIZE; ++i) {
        const QsoRecord *r = loggen[i].get();
        if (!r)
            break;
        if (band >= 0 && r->band != band)
            continue;
        if (r->qMark != ' ')
            continue;
        bool same = true;
        for (int k = 0; k < 4; ++k)
            if (field_char(r->loc, k) != field_char(locator, k))
                same = false;
        if (same)
            return i + 1;
    }
    return 0;
}

// The length used for comparing calls. It runs up to the first blank, and in check mode 2 it stops
// at a last slash that has at most two characters after it. "SM5ABC/P" gives 6, while "DL/SM5ABC"
// gives 9. Other modes return 0, which turns dup_call off.
int validLenCall(const char *call)
{
    if (!call)
        return 0;
    int len = 0;
    while (call[len] && call[len] != ' ')
        ++len;
    if (contest.dup_call_check == 1)
        return len;
    if (contest.dup_call_check != 2)
        return 0;
    int slash = -1;
    for (int i = 0; i < len; ++i)
        if (call[i] == '/')
            slash = i;
    if (slash >= 0 && len - slash <= 3)
        return slash;
    return len;
}

// Returns the last n characters of the call, read up to the first blank with slashes removed.
// tailOfCall(3, "SM5ABC/P") returns "BCP". The result lives in a static buffer that the next call
// overwrites, and a call longer than 14 characters gives null.
const char *tailOfCall(int n, const char *call)
{
    static char tail[16];
    if (!call || std::strlen(call) > 14)
        return nullptr;
    char plain[16];
    int len = 0;
    for (const char *p = call; *p && *p != ' '; ++p)
        if (*p != '/')
            plain[len++] = *p;
    plain[len] = '\0';
    if (n < 0)
        n = 0;
    int from = len > n ? len - n : 0;
    std::strcpy(tail, plain + from);
    return tail;
}
