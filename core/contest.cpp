// Opening a contest in the start menu (new, last and old contests), the
// contest directory, the choice of station, year and date, the clock window
// with the computer clock's relation to UTC, and the contest-day check.
#include "core/contest.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/conf.h"
#include "model/config.h"
#include "core/dorven.h"
#include "model/settings.h"
#include "geo/datetime.h"
#include "input/keys.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/files.h"
#include "util/text.h"

namespace {

// The start choices.
const char *const startval[] = {"New... contest", "Last.. contest", "Old... contest", nullptr};
// The choice numbers follow the order of startval, because fixed_menu returns its choice counted
// from 1 and 0 or less after Esc.
constexpr int CHOICE_NEW = 1;
constexpr int CHOICE_LAST = 2;
constexpr int CHOICE_OLD = 3;

// MENU_ROW and MENU_COL place the start menu, the date dialog, every choose() list and the
// logging-type menu; the time-type menu sits 2 rows lower and 4 columns further in.
constexpr int MENU_ROW = 11;
constexpr int MENU_COL = 5;
// The input dialogs of the clock window open below it.
constexpr int CLOCK_DIALOG_ROW = 18;
constexpr int CLOCK_DIALOG_COL = 5;

// MAX_YEARS caps the year menu at 50 entries. FIRST_YEAR is the lowest year the year scan reaches
// and the lowest year valid_date accepts.
constexpr int MAX_YEARS = 50;
constexpr int FIRST_YEAR = 1970;
// An old contest is logged online until this long after 23:59 of its date.
constexpr std::int32_t ONLINE_GRACE = 43200;

// The override counts only when msg_yes_no returns 1; any other answer asks for another date.
const char *const not_contest_day_msg[] = {
    "This date is NOT a contest day!",
    "         Override it?",
    nullptr,
};

// Indexed by my.time_type, which callers clamp to 0..2 before indexing.
const char *const time_type_name[] = {"UTC", "Local", "Local-DST"};

// The order matters: the chosen index minus 1 becomes my.offline, so Online gives 0 and Offline
// gives 1.
MenuItem onoffline_items[] = {
    {"Online", "N", nullptr, 0},
    {"Offline", "F", nullptr, 0},
    {},
};

// The chosen index minus 1 becomes my.time_type (0 UTC, 1 local, 2 DST), matching time_type_name
// and the cases of settimetype.
MenuItem timetype_items[] = {
    {"UTC (QSO log time)", "U", nullptr, 0},
    {"Local time (LT)", "L", nullptr, 0},
    {"Daylight saving time (DST)", "D", nullptr, 0},
    {},
};

// The module's state: the clock window and the date pattern of the year
// chosen last.
struct ContestOpenState {
    // Five rows, one for each row that draw_datetime_win writes: offset, time type, date, time and
    // OK. The 33 columns are also the width every row is padded to.
    WinRecord datetime_win{.rows = 5, .cols = 33, .row = 11, .col = 5, .title = " Computer time is ", .show = 1};
    bool refreshing = false;       // datetime_refresh is in the idle chain
    // -1 matches no real second, so the first refresh after opening always draws the clock rows.
    time_t shown_second = -1;      // the computer time shown last
    // Set by year_selection and handed out by year_pattern for old_contest's date menu.
    std::string year_pattern;      // log_dir + year + "*.LOG"
};
// The single state instance; contest_open_reset replaces it with a default-built one.
ContestOpenState cs;

// ---------------------------------------------------------------- calendar

bool is_leap(int year)
{
    // The Gregorian rule: 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && is_leap(year))
        return 29;
    // month must be 1..12. valid_date only gets here after its month check, because && stops at
    // the first false term.
    return days[month - 1];
}

// A value 0..99 as two digits.
std::string two_digits(int value)
{
    // Only the last two decimal digits are used: 2024 gives "24" and 7 gives "07".
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

bool all_digits(const char *text, std::size_t n)
{
    for (std::size_t i = 0; i < n; i++)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// No digit check is made here; every caller runs all_digits first. Eight digits stay below
// 100000000, which fits an int.
int number_of(const char *text, int n)
{
    int value = 0;
    for (int i = 0; i < n; i++)
        value = value * 10 + (text[i] - '0');
    return value;
}

// A date of year, month and day that the calendar has (from 1970 on).
bool valid_date(int year, int month, int day)
{
    // The range checks come before days_in_month, so it never sees a month outside 1..12.
    return year >= FIRST_YEAR && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= days_in_month(year, month);
}

// Parses "YYYYMMDD" into a valid date.
bool parse_date8(const char *text, int *year, int *month, int *day)
{
    if (!text || std::strlen(text) != 8 || !all_digits(text, 8))
        return false;
    // Example: "20240229" gives year 2024, month 2 and day 29, which is valid because 2024 is a
    // leap year; "20230229" fails.
    const int v = number_of(text, 8);
    *year = v / 10000;
    *month = v / 100 % 100;
    *day = v % 100;
    return valid_date(*year, *month, *day);
}

// Parses "HH", "HHMM" or "HHMMSS" into a valid time of day.
bool parse_time(const char *text, int *hour, int *minute, int *second)
{
    if (!text)
        return false;
    const std::size_t n = std::strlen(text);
    if ((n != 2 && n != 4 && n != 6) || !all_digits(text, n))
        return false;
    *hour = number_of(text, 2);
    *minute = n >= 4 ? number_of(text + 2, 2) : 0;
    *second = n == 6 ? number_of(text + 4, 2) : 0;
    // Only upper bounds are needed, because digit text cannot be negative.
    return *hour <= 23 && *minute <= 59 && *second <= 59;
}

// The calendar time of 12:00 local time on a date text YYYYMMDD.
time_t local_noon(const char *date)
{
    struct tm local = {};
    // atoi does no checking; the date text has already passed complete_date or the clock. tm_isdst
    // = -1 lets mktime decide daylight saving, and noon keeps an hour's shift from moving the
    // result to another day.
    const int v = std::atoi(date);
    local.tm_year = v / 10000 - 1900;
    local.tm_mon = v / 100 % 100 - 1;
    local.tm_mday = v % 100;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    return clock_mktime(&local);
}

// ------------------------------------------------------ the new contest date

// The date typed for a new contest in offline logging: "YYYYMMDD", "MMDD" or
// "DD", the missing leading parts taken from today's log date. Fills date
// (9 bytes) when the result is a real date.
bool complete_date(const char *text, char *date)
{
    // Any length other than 8, 4 or 2 is refused, as is any non-digit.
    const std::size_t n = std::strlen(text);
    if ((n != 8 && n != 4 && n != 2) || !all_digits(text, n))
        return false;
    char full[9];
    std::snprintf(full, sizeof full, "%s", str_datetime(1, datetime(nullptr), nullptr));
    // The typed digits overwrite the tail of today's date. With today 20240315, "0402" gives
    // 20240402, "07" gives 20240307 and "19991231" replaces everything.
    std::memcpy(full + 8 - n, text, n);
    int year = 0, month = 0, day = 0;
    if (!parse_date8(full, &year, &month, &day))
        return false;
    // Copies the terminator as well, so date must hold 9 bytes.
    std::memcpy(date, full, 9);
    return true;
}

// The par_loop check callback: a nonzero result lets the typed text be accepted.
int check_contest_date(char *text)
{
    char date[9];
    return complete_date(text, date) ? 1 : 0;
}

// The " Date " dialog of a new contest in offline logging: 8 digits,
// today's date written in. 1 with the date (YYYYMMDD) in date, 0 after Esc.
int ask_contest_date(char *date)
{
    char text[9];
    // The field starts with today's log date, so Enter alone takes today.
    std::snprintf(text, sizeof text, "%s", str_datetime(1, datetime(nullptr), nullptr));
    EditField field;
    field.width = 8;
    field.type = ET_DIGITS;
    field.flags = EF_REPLACE;
    field.text = text;
    if (par_loop(" Date ", MENU_ROW, MENU_COL, check_contest_date, &field) != 1)
        return 0;
    // The trailing blanks are trimmed, then the date is completed again to fill date.
    return complete_date(trim_right_text(text).c_str(), date) ? 1 : 0;
}

// ----------------------------------------------------------- the clock window

int check_new_date(char *text)
{
    // Check callbacks for the clock window's date and time dialogs.
    int y = 0, m = 0, d = 0;
    return parse_date8(text, &y, &m, &d) ? 1 : 0;
}

int check_new_time(char *text)
{
    int h = 0, m = 0, s = 0;
    return parse_time(text, &h, &m, &s) ? 1 : 0;
}

// The UTC offset typed: an optional "-" and digits; anything else is 0.
long parse_offset(const char *text)
{
    // Examples: "-5" gives -5, "7" gives 7, while "+3", "-" and "" all give 0.
    const char *p = text;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        p++;
    }
    if (!*p || !all_digits(p, std::strlen(p)))
        return 0;
    // strtol sees only digits here; a huge value is caught by the caller's range check.
    const long value = std::strtol(p, nullptr, 10);
    return negative ? -value : value;
}

// Highlights the first occurrence of a letter in a row of the clock window.
void hot_letter(KitWindow *win, int row, const char *line, char letter)
{
    // The letter is matched case-sensitively at its first occurrence, and nothing is highlighted
    // when it is absent. The key loop upper-cases keys, so either case works.
    const char *p = std::strchr(line, letter);
    if (p)
        kit_color_run(win, row, static_cast<int>(p - line), 1, 4, -1);
}

void write_row(int row, const char *text, char letter)
{
    KitWindow *win = cs.datetime_win.handle;
    std::string line = text;
    // Padding to the window width makes a shorter new text fully cover the old one, and a longer
    // text is cut at the width.
    line.resize(static_cast<std::size_t>(cs.datetime_win.cols), ' ');
    kit_write(win, row, 0, line.c_str());
    // The letter's position is looked up in the unpadded text; the offsets are the same as in the
    // padded line.
    hot_letter(win, row, text, letter);
}

// The running computer date and time (rows 2 and 3).
void draw_clock_rows(time_t now)
{
    const struct tm local = clock_localtime(now);
    char line[64];
    std::snprintf(line, sizeof line, " Current date is...... %04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    write_row(2, line, 'd');
    std::snprintf(line, sizeof line, " Current time is...... %02d%02d%02d", local.tm_hour, local.tm_min,
                  local.tm_sec);
    write_row(3, line, 't');
    // Remembered so that datetime_refresh redraws only when the second changes.
    cs.shown_second = now;
}

void draw_datetime_win()
{
    KitWindow *win = cs.datetime_win.handle;
    // Drawing is skipped when the window is not open.
    if (!win)
        return;
    char line[40];
    std::snprintf(line, sizeof line, " Local UTC offset is.. %ld", static_cast<long>(my.utc_offset));
    write_row(0, line, 'L');
    // An out-of-range time type is shown as UTC instead of indexing past time_type_name.
    const int type = my.time_type >= 0 && my.time_type <= 2 ? my.time_type : 0;
    std::snprintf(line, sizeof line, " Time is in........... %s", time_type_name[type]);
    write_row(1, line, 'i');
    draw_clock_rows(clock_now());
    write_row(4, " OK (return)", 'O');
    kit_color_run(win, 4, 0, cs.datetime_win.cols, 0, 2);
    kit_color_run(win, 4, 1, 1, 4, 2);
}

// Idle work while the clock window is open: the date and time once per
// calendar second.
void datetime_refresh()
{
    if (!cs.datetime_win.handle)
        return;
    const time_t now = clock_now();
    // Redraws only rows 2 and 3; the other rows change only through draw_datetime_win.
    if (now != cs.shown_second)
        draw_clock_rows(now);
}

void close_datetime_win()
{
    // The idle routine is removed only when it was installed.
    if (cs.refreshing) {
        key_s_normal(0, datetime_refresh);
        cs.refreshing = false;
    }
    if (cs.datetime_win.handle)
        del_win(&cs.datetime_win);
    // Reset so the next opening redraws the clock at once.
    cs.shown_second = -1;
}

// One of the clock window's input dialogs; 1 with the text (trailing blanks
// removed) in text, 0 after Esc.
int clock_dialog(const char *title, char *text, int width, int type, int (*check)(char *))
{
    EditField field;
    field.width = width;
    field.type = type;
    field.flags = EF_REPLACE;
    field.text = text;
    // Dialogs open at CLOCK_DIALOG_ROW, below the clock window.
    const int r = par_loop(title, CLOCK_DIALOG_ROW, CLOCK_DIALOG_COL, check, &field);
    std::string kept = trim_right_text(text);
    // The text is trimmed even after Esc. It is rewritten with at most width characters, so text
    // must hold width + 1 bytes (5, 9 and 7 for the offset, date and time).
    std::snprintf(text, static_cast<std::size_t>(width) + 1, "%s", kept.c_str());
    return r;
}

// ------------------------------------------------------------- the contests

// The text of one step's outcome in the start window.
void start_textf(const char *format, const char *value)
{
    // The line holds 79 characters; a longer result is cut short.
    char line[80];
    std::snprintf(line, sizeof line, format, value);
    start_text(line);
}

// The contest's own directory and last-contest copy: read the copy (when
// asked), the configuration, write the last-contest file and choose the type
// of logging. 1, or 0 when the copy or the configuration cannot be read.
int open_contest_dir(bool read_copy)
{
    // For example, log_dir "CALL.LOG\" with date 20240315 gives "CALL.LOG\20240315.LOG\". It is
    // used only when the copy is read.
    std::string dir = std::string(logfile.log_dir) + logfile.contest_date + ".LOG\\";
    if (read_copy) {
        // contest_dir must be set before reading, because the contest's copy of the settings is
        // read from there.
        copy_text(logfile.contest_dir, dir);
        if (!rw_logsetting_file(LOGSET_CONTEST_USE + LOGSET_READ))
            return 0;
    }
    // Reads DORVEN.CFG from the contest directory. On failure the caller log_setup restores
    // logfile.
    if (!go_conf_rw(1, "DORVEN", logfile.contest_dir)) {
        msg_update(1, "Can't read configuration (removed) !");
        return 0;
    }
    // Its result is ignored: the last-contest file now names this contest.
    rw_logsetting_file(LOGSET_USE + LOGSET_WRITE);

    // The name is upper-cased so that "home" in any case keeps the contest online.
    std::string name = contest.contest_name;
    for (char &c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The contest is online when its name holds HOME or while the log time is no later than 23:59
    // of its date plus ONLINE_GRACE; otherwise it is logged offline.
    const std::int32_t end_of_day = getsecs(logfile.contest_date, "2359");
    if (name.find("HOME") != std::string::npos || datetime(nullptr) <= end_of_day + ONLINE_GRACE)
        my.offline = 0;
    else
        my.offline = 1;
    return 1;
}

// The contest directory of a new contest: the log directory is made when
// missing; the contest directory must not exist and must be makeable (it is
// made for real when the contest starts). 1, or 0 with a message.
int new_contest_dir()
{
    // The log directory name comes from the station record, with trailing blanks trimmed.
    copy_text(logfile.log_name, trim_right_text(station.log_dir_name));
    std::string log_dir = std::string(logfile.log_name) + ".LOG";
    if (!fs_is_dir(log_dir.c_str()) && !fs_mkdir(log_dir.c_str())) {
        // If the name is not a directory and mkdir reports that it exists, a file of that name is
        // in the way, so the error is given as ENOTDIR.
        const int err = errno == EEXIST ? ENOTDIR : errno;
        char text[80];
        std::snprintf(text, sizeof text, "Can't create log directory: %s", std::strerror(err));
        msg_update(1, text);
        return 0;
    }
    log_dir += '\\';
    copy_text(logfile.log_dir, log_dir);
    const std::string contest_dir = log_dir + logfile.contest_date + ".LOG";
    copy_text(logfile.contest_dir, contest_dir);
    // An existing contest directory for the date is refused, so a new contest never reuses one.
    if (fs_is_dir(contest_dir.c_str())) {
        msg_update(1, "Contest directory for this date exist !");
        return 0;
    }
    if (!fs_mkdir(contest_dir.c_str())) {
        char text[80];
        std::snprintf(text, sizeof text, "Can't create contest directory: %s", std::strerror(errno));
        msg_update(1, text);
        return 0;
    }
    // The directory is made and removed at once only to prove it can be made; save_new_contest
    // makes it for real.
    fs_rmdir(contest_dir.c_str());
    copy_text(logfile.contest_dir, contest_dir + "\\");
    return 1;
}

int new_contest()
{
    // The three templates are chosen one at a time. Esc at any step returns -1, which log_select
    // treats as going back to its menu.
    if (!go_conf_select(logfile.contest_tpl, nullptr, nullptr))
        return -1;
    start_textf("Read contest template file %s !", logfile.contest_tpl);
    if (!go_conf_select(nullptr, logfile.station_tpl, nullptr))
        return -1;
    start_textf("Read station template file %s !", logfile.station_tpl);
    if (!go_conf_select(nullptr, nullptr, logfile.address_tpl))
        return -1;
    start_textf("Read address template file %s !", logfile.address_tpl);
    if (!select_onoffline())
        return -1;

    char date[9] = {};
    // Repeats until a date is accepted or Esc is pressed.
    for (;;) {
        if (!my.offline) {
            // Online logging uses the clock window to confirm the computer clock, then takes
            // today's log date.
            if (!setup_datetime(0))
                return -1;
            std::snprintf(date, sizeof date, "%s", str_datetime(1, datetime(nullptr), nullptr));
        } else if (!ask_contest_date(date)) {
            return -1;
        }
        // The check uses the date's local noon; a bad contest day needs an explicit override.
        if (!contestDayIsBad(local_noon(date)) || msg_yes_no(not_contest_day_msg) == 1)
            break;
        msg_update(1, "Please select other date or press ESC.");
    }
    copy_text(logfile.contest_date, date);
    start_text("Logging date/time set !");
    return new_contest_dir();
}

int old_contest()
{
    // Each step returns 0 when nothing is found, -1 after Esc and a positive value when something
    // is chosen; the first non-positive result is returned.
    int r = lsm_sel_call();
    if (r <= 0)
        return r;
    r = lsm_sel_year();
    if (r <= 0)
        return r;
    r = lsm_sel_date(year_pattern());
    if (r <= 0)
        return r;
    return open_contest_dir(true);
}

// A menu over a list of names: the chosen index from 0, -1 after Esc.
int choose(const char *title, const std::vector<std::string> &names, int select)
{
    std::vector<const char *> texts;
    for (const std::string &n : names)
        texts.push_back(n.c_str());
    texts.push_back(nullptr);
    const int choice = fixed_menu(MENU_ROW, MENU_COL, select, title, texts.data(), 0);
    // fixed_menu counts from 1; the result is turned into an index from 0.
    return choice > 0 ? choice - 1 : -1;
}

// The names (without extension) of the directories matching a pattern.
std::vector<std::string> directory_names(const std::string &pattern, int ascending)
{
    char **table = nullptr;
    // The names are copied into strings before file_lst is called again with a null pattern on the
    // same table.
    file_lst(&table, pattern.c_str(), FA_DIREC, ascending, 0);
    std::vector<std::string> names;
    for (char **p = table; p && *p; p++)
        names.emplace_back(*p);
    file_lst(&table, nullptr, 0, 0, 0);
    return names;
}

} // namespace

int log_select()
{
    // Last contest is preselected unless no last-contest file can be read.
    int select = CHOICE_LAST;
    if (!rw_logsetting_file(LOGSET_USE + LOGSET_READ)) {
        start_text("No previous contest log !\nSetup new contest");
        select = CHOICE_NEW;
    }
    for (;;) {
        // Read again on each pass, because log_setup restores logfile after a failure and a new
        // contest may have changed the file.
        const bool have_last = rw_logsetting_file(LOGSET_USE + LOGSET_READ) == 1;
        if (have_last)
            set_view_logsetting_file(1);
        const int choice = fixed_menu(MENU_ROW, MENU_COL, select, " Open contest ", startval, 1);
        set_view_logsetting_file(0);
        if (choice <= 0)
            return 0;
        // r is 1 when a contest is open, -1 when a step was left, and 0 when nothing was found or
        // a step failed. In the last case a message is shown and New is preselected.
        const int r = log_setup(choice);
        if (r == 1)
            return 1;
        if (r == -1)
            continue;
        welcome_line();
        if (choice == CHOICE_LAST)
            start_text("No previous contest log !\nSetup new contest");
        else if (choice == CHOICE_OLD)
            start_text("No old contest log !\nSetup new contest");
        select = CHOICE_NEW;
    }
}

int log_setup(int choice)
{
    // A step left or failed leaves the last-contest record as it was: the
    // record read for the view or from another contest never stays behind.
    const LogfileRecord before = logfile;
    int r = 0;
    switch (choice) {
    case CHOICE_NEW:
        r = new_contest();
        break;
    case CHOICE_LAST:
        // Last contest: the last-contest file is read again and the contest is opened without
        // reading its copy.
        r = rw_logsetting_file(LOGSET_USE + LOGSET_READ) ? open_contest_dir(false) : 0;
        break;
    case CHOICE_OLD:
        r = old_contest();
        break;
    default:
        r = 0;
        break;
    }
    if (r != 1)
        logfile = before;
    return r;
}

int lsm_sel_call()
{
    // Call directories (*.LOG) in ascending order; with exactly one call no menu is shown.
    const std::vector<std::string> names = directory_names("*.LOG", 1);
    if (names.empty())
        return 0;
    int index = 0;
    if (names.size() > 1) {
        index = choose(" Select call ", names, 1);
        if (index < 0)
            return -1;
    }
    copy_text(logfile.log_name, names[static_cast<std::size_t>(index)]);
    // The call's log directory, e.g. "CALL.LOG\".
    copy_text(logfile.log_dir, std::string(logfile.log_name) + ".LOG\\");
    return 1;
}

int year_selection(const char *log_dir)
{
    const std::string dir = log_dir ? log_dir : "";
    // The total number of contest directories lets the year scan stop once every one of them has
    // been found.
    const int total = file_no_lst((dir + "*.LOG").c_str(), FA_DIREC);
    if (total <= 0)
        return 0;
    std::vector<int> years;
    int counted = 0;
    // Counts down from the current year to 1970, stopping when all directories are counted or 50
    // years are listed.
    for (int year = part_datetime(0, datetime(nullptr));
         year >= FIRST_YEAR && counted < total && static_cast<int>(years.size()) < MAX_YEARS; --year) {
        const int n = file_no_lst((dir + std::to_string(year) + "*.LOG").c_str(), FA_DIREC);
        if (n > 0) {
            years.push_back(year);
            counted += n;
        }
    }
    if (years.empty())
        return 0;
    std::size_t index = 0;
    if (years.size() > 1) {
        std::vector<std::string> lines;
        for (int y : years) {
            char line[16];
            std::snprintf(line, sizeof line, " %d", y);
            lines.emplace_back(line);
        }
        const int chosen = choose("Year selection", lines, 1);
        if (chosen < 0)
            return -1;
        index = static_cast<std::size_t>(chosen);
    }
    // The pattern is stored even when only one year exists and no menu was shown.
    cs.year_pattern = dir + std::to_string(years[index]) + "*.LOG";
    // The number of years, always at least 1 here, so old_contest's check r <= 0 lets it continue.
    return static_cast<int>(years.size());
}

int lsm_sel_year()
{
    return year_selection(logfile.log_dir);
}

const char *year_pattern()
{
    return cs.year_pattern.c_str();
}

int lsm_sel_date(const char *pattern)
{
    if (!pattern || !*pattern)
        return 0;
    const std::vector<std::string> names = directory_names(pattern, 0);
    if (names.empty())
        return 0;
    // While choosing, the settings of the highlighted contest are shown in the view.
    set_view_logsetting_line(menu_highlighted_line);
    set_view_logsetting_file(2);
    const int index = choose(" Select date ", names, 1);
    set_view_logsetting_file(0);
    set_view_logsetting_line(nullptr);
    if (index < 0)
        return -1;
    // The chosen directory name becomes the contest date, e.g. "20240315".
    copy_text(logfile.contest_date, names[static_cast<std::size_t>(index)]);
    return 1;
}

int save_new_contest()
{
    // The trailing backslash is removed for the file-system calls and put back afterwards.
    std::string dir = trim_right_text(logfile.contest_dir, "\\");
    if (dir.empty())
        return 0;
    if (!fs_is_dir(dir.c_str()) && !fs_mkdir(dir.c_str())) {
        char text[80];
        std::snprintf(text, sizeof text, "Can't create contest directory: %s", std::strerror(errno));
        msg_update(1, text);
        return 0;
    }
    copy_text(logfile.contest_dir, dir + "\\");
    // The contest's copy, the last-contest file and DORVEN.CFG are written in that order; the
    // first failure stops the chain.
    if (!rw_logsetting_file(LOGSET_CONTEST_USE + LOGSET_WRITE) || !rw_logsetting_file(LOGSET_USE + LOGSET_WRITE) || !go_conf_rw(0, "DORVEN", logfile.contest_dir)) {
        msg_update(1, "Can't write contest settings !");
        return 0;
    }
    return 1;
}

int setup_datetime(int hot)
{
    // An already open window is reused.
    if (!cs.datetime_win.handle && !do_win(&cs.datetime_win))
        return 0;
    draw_datetime_win();
    // Counts as installed only when key_s_normal returns 1.
    if (!cs.refreshing)
        cs.refreshing = key_s_normal(1, datetime_refresh) == 1;
    int result = 0;
    for (;;) {
        uint16_t key = 0;
        int shift = 0;
        if (hot)
            key_prio(&key, &shift);
        else
            key_press(&key, &shift);
        // No key: the loop keeps waiting.
        if (!key)
            continue;
        if (key == KEY_ESC) {
            result = 0;
            break;
        }
        if (key == KEY_ENTER || key == KEY_PAD_ENTER) {
            result = 1;
            break;
        }
        // The low byte is upper-cased, so letters work in either case.
        const int c = std::toupper(key & 0xFF);
        if (c == 'O') {
            result = 1;
            break;
        }
        if (c == 'L') {
            char text[5];
            // 5 bytes hold any offset from "-12" to "12" plus the terminator.
            copy_text(text, std::to_string(my.utc_offset));
            if (clock_dialog(" UTC offset ", text, 4, ET_SIGNED, nullptr)) {
                const long offset = parse_offset(text);
                // Values outside -12..12, including every non-number, become 0.
                my.utc_offset = offset < -12 || offset > 12 ? 0 : static_cast<int32_t>(offset);
            }
        } else if (c == 'I') {
            selecttimetype();
        } else if (c == 'D') {
            const struct tm local = clock_localtime(clock_now());
            char text[9];
            // tm_year counts from 1900: 124 gives two_digits(20) + two_digits(24) = "2024".
            copy_text(text, two_digits(local.tm_year / 100 + 19) + two_digits(local.tm_year % 100) +
                                two_digits(local.tm_mon + 1) + two_digits(local.tm_mday));
            if (clock_dialog(" New date ", text, 8, ET_DIGITS, check_new_date))
                set_datetime(text, nullptr);
        } else if (c == 'T') {
            const struct tm local = clock_localtime(clock_now());
            char text[7];
            copy_text(text, two_digits(local.tm_hour) + two_digits(local.tm_min) + two_digits(local.tm_sec));
            if (clock_dialog(" New time ", text, 6, ET_DIGITS, check_new_time))
                set_datetime(nullptr, text);
        } else {
            // Any other key leaves the window as it is.
            continue;
        }
        draw_datetime_win();
    }
    // Esc and OK both close the window and recompute the offset; changes made in the dialogs stay
    // even after Esc.
    close_datetime_win();
    settimetype();
    return result;
}

int set_datetime(const char *date, const char *time)
{
    struct tm local = clock_localtime(clock_now());
    bool changed = false;
    // A date is applied only at 8 characters and a time only at 2, 4 or 6; other lengths are
    // ignored, and with nothing to apply the result is 1.
    if (date && std::strlen(date) == 8) {
        int year = 0, month = 0, day = 0;
        if (!parse_date8(date, &year, &month, &day))
            return 0;
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        changed = true;
    }
    if (time) {
        const std::size_t n = std::strlen(time);
        if (n == 2 || n == 4 || n == 6) {
            int hour = 0, minute = 0, second = 0;
            if (!parse_time(time, &hour, &minute, &second))
                return 0;
            local.tm_hour = hour;
            local.tm_min = minute;
            local.tm_sec = second;
            changed = true;
        }
    }
    if (!changed)
        return 1;
    local.tm_isdst = -1;
    // tm_isdst = -1 lets the clock decide daylight saving for the new time.
    return clock_set_local(&local);
}

int select_onoffline()
{
    // The current logging type is preselected.
    const int select = my.offline ? 2 : 1;
    const int choice = open_menu(MENU_ROW, MENU_COL, select, 0, " Type of logging ? ", onoffline_items, 0);
    if (choice <= 0)
        return 0;
    my.offline = static_cast<int16_t>(choice - 1);
    return 1;
}

int selecttimetype()
{
    const int select = my.time_type >= 0 && my.time_type <= 2 ? my.time_type + 1 : 1;
    const int choice = open_menu(MENU_ROW + 2, MENU_COL + 4, select, 0, " Computer time ? ", timetype_items, 0);
    if (choice <= 0)
        return 0;
    my.time_type = static_cast<int16_t>(choice - 1);
    return 1;
}

void settimetype()
{
    // Offsets outside -24..24 become 0 here, a wider range than the dialog's -12..12.
    if (my.utc_offset < -24 || my.utc_offset > 24)
        my.utc_offset = 0;
    switch (my.time_type) {
    case 1:
        my.timeOffset = my.utc_offset;
        break;
    case 2:
        // Daylight saving adds one hour: an offset of 1 with DST gives 2.
        my.timeOffset = my.utc_offset + 1;
        break;
    default:
        my.timeOffset = 0;
        break;
    }
}

int contestDayIsBad(time_t t)
{
    // A contest day or week of 0 turns the check off.
    if (contestDay == 0 || contestWeek == 0)
        return 0;
    struct tm local = clock_localtime(t);
    local.tm_hour = 12;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    // mktime fills in tm_wday; a date it cannot convert counts as a bad day.
    if (clock_mktime(&local) == -1)
        return 1;
    // Sunday is counted as 7 so that weekdays run from Monday = 1.
    const int weekday = local.tm_wday == 0 ? 7 : local.tm_wday;
    // Days 1-7 are week 1 and 8-14 week 2, while days 29-31 fall in week 5. Example: 15 March 2024
    // is a Friday, so weekday 5 and week (15-1)/7+1 = 3.
    const int week = (local.tm_mday - 1) / 7 + 1;
    return weekday != contestDay || week != contestWeek ? 1 : 0;
}

void contest_open_reset()
{
    // The window is closed first so that the idle routine is removed before the state is replaced.
    close_datetime_win();
    cs = ContestOpenState{};
}
