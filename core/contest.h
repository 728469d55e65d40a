// Opening a contest: the " Open contest " choice of the start menu (new,
// last and old contests), the contest directory (log directory name + ".LOG\"
// + date + ".LOG\"), the choice of station, year and date of an old contest,
// the computer clock's relation to UTC (time type, UTC offset and the clock
// window that corrects the clock inside the program) and the contest-day
// check.
#pragma once

#include <cstdint>
#include <ctime>

// The " Open contest " choice: 1 when a contest is open, 0 when the operator
// left with Esc.
int log_select();

// Opens a contest by choice 1 (new), 2 (last), 3 (old): 1 done, 0 failed
// (with a message), -1 when the operator left a step. A new contest in
// offline logging takes its date from the " Date " dialog ("YYYYMMDD", "MMDD"
// or "DD", the missing parts from today's date). A step left or failed
// leaves `logfile` as it was.
int log_setup(int choice);

// " Select call ": the station directories "*.LOG" of the working directory
// (one is taken without asking); sets logfile.log_name and logfile.log_dir.
// 1 chosen, 0 when there is none, -1 after Esc.
int lsm_sel_call();

// Picks the year of an old contest in log_dir and prepares the date pattern
// (log_dir + year + "*.LOG", see year_pattern). The number of years found,
// 0 when there is no contest, -1 after Esc.
int year_selection(const char *log_dir);
// year_selection on logfile.log_dir.
int lsm_sel_year();
// The date pattern prepared by the last year_selection.
const char *year_pattern();

// " Select date ": the contest directories matching the pattern, newest
// first, with the last-contest view following the highlighted line; the
// chosen date goes to logfile.contest_date. 1 chosen, 0 none, -1 after Esc.
int lsm_sel_date(const char *pattern);

// Creates the contest directory and writes the contest's copy of the
// last-contest file, the last-contest file and DORVEN.CFG into it. 1, or 0
// when the directory cannot be made or a file cannot be written.
int save_new_contest();

// The clock window " Computer time is ": 1 for OK, 0 for Esc; hot non-zero
// keeps the global hot keys active.
int setup_datetime(int hot);

// Sets the computer clock's date (8 digits YYYYMMDD) and/or time (HH, HHMM or
// HHMMSS) through the program's clock correction (the system clock is never
// set); null or other lengths leave that part. 1 done, 0 when a part is out
// of range (the clock is then left as it was).
int set_datetime(const char *date, const char *time);

// " Type of logging ? ": Online sets my.offline 0, Offline 1; 0 after Esc.
int select_onoffline();
// " Computer time ? ": sets my.time_type 0 UTC, 1 local, 2 local DST; 0 after Esc.
int selecttimetype();
// Recomputes my.timeOffset from time_type and utc_offset (an offset outside
// -24..24 becomes 0).
void settimetype();

// 1 when the local date of calendar time t is not the configured contest
// weekday and week of the month (contestDay, contestWeek), else 0.
int contestDayIsBad(time_t t);

// Back to the start state (tests).
void contest_open_reset();
