// Log time: the clock of every QSO.
//
// A log time is a 32-bit signed count of seconds since 1 January 1970 00:00
// on the log time scale (UTC), converted to and from calendar fields with the
// plain Gregorian calendar (no time zone, no daylight-saving shift). The
// current log time is the computer clock's date and time minus my.timeOffset
// hours. Date texts are YYYYMMDD, time texts HHMM or HHMMSS; the day number
// of the call file is (Y - 1970) * 372 + (M - 1) * 31 + (D - 1).
#pragma once

#include <cstdint>

// The current log time; also stored through t when t is not null.
std::int32_t datetime(std::int32_t *t);

// Field of a log time (t = 0: now): 0 year, 1 month (1..12), 2 day (1..31),
// 3 hour, 4 minute, 5 second; -1 for an unknown field.
int part_datetime(int field, std::int32_t t);

// Month (field 1) or day (field 2) of a log time (t = 0: now) as one
// character: 1..26 give 'A'..'Z', 27..31 give '0'..'4'; anything else '-'.
char char_datetime(int field, std::int32_t t);

// Text of a log time: form 0 "YYYYMMDD HHMM", 1 "YYYYMMDD", 2 "HHMM",
// 3 "HHMMSS"; any other form gives an empty text. The result lives in a
// buffer that the next call overwrites; it is also copied to out (at least
// 14 bytes) when out is not null.
const char *str_datetime(int form, std::int32_t t, char *out);

// Log time of a date text YYYYMMDD and a time text HHMM (seconds 0).
std::int32_t getsecs(const char *date, const char *time);
// Log time of a date text YYYYMMDD and a time text HHMMSS.
std::int32_t getsecsfull(const char *date, const char *time);

// Day number of a date text YYYYMMDD (years 1970 to 2058).
std::int16_t dateCompress(const char *date);
// Date text of a day number into out (at least 9 bytes); returns out.
char *dateExpand(char *out, std::int16_t day);

// Clock window: 1 opens the 1 x 10 window at row 23, column 1 and puts
// update_time into the idle chain; 0 closes both. Returns 1, or 0 when the
// window could not be opened or was not open.
int setup_win_time(int on);
// Idle work: shows the log time " HH:MM:SS" on a fresh line of the clock
// window once per new second.
void update_time();

// Closes the clock window and forgets the last time shown (tests).
void datetime_reset();
