// Opening a contest: the " Open contest " choice with its new, last and old
// contests, the contest directory, the station, year and date lists, the
// clock window and the clock corrections, the time type and the contest-day
// check. Headless, with scripted keys, the fake clock and a temporary
// working directory.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "core/conf.h"
#include "model/config.h"
#include "core/contest.h"
#include "core/dorven.h"
#include "model/settings.h"
#include "input/keys.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "tests/support/headless_screen.h"
#include "tests/support/local_time.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {


// The local date and time of t as "YYYYMMDD HHMMSS", the form the cases give; noon on 14 May 2022
// is "20220514 120000".
std::string local_text(time_t t)
{
    const struct tm l = clock_localtime(t);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d %02d%02d%02d", l.tm_year + 1900, l.tm_mon + 1, l.tm_mday,
                  l.tm_hour, l.tm_min, l.tm_sec);
    return text;
}

// Searches the whole headless screen after kit_flush, so a text anywhere on it counts.
bool screen_has(const std::string &text)
{
    kit_flush();
    return headless_screen().find(text) != std::string::npos;
}

uint16_t key(char c)
{
    return key_code_for_char(static_cast<uint8_t>(c));
}

// Types a text and Enter.
void type_enter(const std::string &text)
{
    headless_type(text);
    headless_key(KEY_ENTER);
}

// The LogfileRecord in the byte form of DORVEN.USE, so a record can be compared with a file's
// contents directly.
std::string use_bytes(const LogfileRecord &rec)
{
    const auto b = logfile_to_bytes(rec);
    return std::string(reinterpret_cast<const char *>(b.data()), b.size());
}

// Compares two records by that byte form rather than field by field.
bool same_logfile(const LogfileRecord &a, const LogfileRecord &b)
{
    return use_bytes(a) == use_bytes(b);
}

// Each test starts from the fake clock at local_time(2022, 5, 14), which is noon as the clock
// cases show. It also starts with reset modules, an INTERNAL directory for bmp_init and the
// last-contest file DORVEN.USE, and an open message window; TearDown closes and resets them again.
struct ContestOpen : ::testing::Test {
    // The temporary working directory that every relative path of a test uses.
    TempWorkDir dir;
    void SetUp() override
    {
        headless_screen_start(local_time(2022, 5, 14));
        edit_reset();
        menu_reset();
        dorven_reset();
        settings_reset();
        config_records_reset();
        contest_open_reset();
        bmp_reset();
        TempWorkDir::put("INTERNAL/.keep", "");
        bmp_init("DORVEN", "INTERNAL\\");
        setup_win_msg(1);
    }
    void TearDown() override
    {
        contest_open_reset();
        set_view_logsetting_file(0);
        set_view_logsetting_line(nullptr);
        setup_win_msg(0);
        dorven_reset();
        bmp_clear();
        bmp_reset();
        edit_reset();
        menu_reset();
        headless_screen_stop();
        settings_reset();
        config_records_reset();
    }

    // One template of each kind (a contest "NAC", a station "SM5ABC" whose
    // log directory is SM5ABC, an address "ADDR"): the template choice takes
    // them without asking.
    static void make_templates(int day = 0, int week = 0)
    {
        fs::create_directories("CONFIG");
        std::strcpy(contest.contest_name, "NAC");
        // The weekday and week go into the NAC template; 0 for either leaves the contest-day check
        // off.
        contestDay = static_cast<int16_t>(day);
        contestWeek = static_cast<int16_t>(week);
        contest.band[2].used_in_log = 1;
        std::strcpy(station.call, "SM5ABC");
        std::strcpy(station.locator, "JO99AA");
        std::strcpy(station.log_dir_name, "SM5ABC");
        std::strcpy(address.name, "Op");
        ASSERT_EQ(1, conf_template_rw(0, CONF_CONTEST, "NAC"));
        ASSERT_EQ(1, conf_template_rw(0, CONF_STATION, "SM5ABC"));
        ASSERT_EQ(1, conf_template_rw(0, CONF_ADDRESS, "ADDR"));
        // The logfile record names the three templates just written.
        std::strcpy(logfile.contest_tpl, "NAC");
        std::strcpy(logfile.station_tpl, "SM5ABC");
        std::strcpy(logfile.address_tpl, "ADDR");
    }

    // An existing contest of the station: its directory with its copy of
    // the last-contest file and its configuration (contest name as given).
    static LogfileRecord make_contest(const char *call, const char *date, const char *name = "NAC",
                                      bool with_copy = true, bool with_cfg = true)
    {
        LogfileRecord rec{};
        std::strcpy(rec.contest_tpl, "NAC");
        std::strcpy(rec.station_tpl, call);
        std::strcpy(rec.address_tpl, "ADDR");
        std::strcpy(rec.log_name, call);
        std::strcpy(rec.contest_date, date);
        // The log directory is "CALL.LOG\" and the contest directory "CALL.LOG\DATE.LOG\", the
        // same form a new contest gets.
        std::snprintf(rec.log_dir, sizeof rec.log_dir, "%s.LOG\\", call);
        std::snprintf(rec.contest_dir, sizeof rec.contest_dir, "%s.LOG\\%s.LOG\\", call, date);
        // The same contest directory with slashes, for std::filesystem and TempWorkDir.
        const std::string host = std::string(call) + ".LOG/" + date + ".LOG";
        fs::create_directories(host);
        if (with_copy)
            TempWorkDir::put(host + "/DORVEN.USE", use_bytes(rec));
        if (with_cfg) {
            // Saves and restores the contest record so that the given name reaches only this
            // DORVEN.CFG; station.log_dir_name is left set to the call.
            const ContestRecord keep = contest;
            std::strcpy(contest.contest_name, name);
            std::strcpy(station.log_dir_name, call);
            EXPECT_EQ(1, go_conf_rw(0, "DORVEN", rec.contest_dir));
            contest = keep;
        }
        return rec;
    }

    // Makes a record the last-contest file.
    static void make_last(const LogfileRecord &rec) { TempWorkDir::put("INTERNAL/DORVEN.USE", use_bytes(rec)); }

    // After a script that ended inside a dialog: the windows, menus and
    // fields it left open go, the message window comes back.
    static void after_script_end()
    {
        // When the keys run out, HeadlessScriptEnd is thrown inside a dialog. These calls close
        // what it left and reopen the message window, so the next log_select starts from the menu.
        contest_open_reset();
        set_view_logsetting_file(0);
        set_view_logsetting_line(nullptr);
        setup_win_msg(0);
        dorven_reset();
        win_reset();
        edit_reset();
        menu_reset();
        kit_reset();
        key_reset();
        setup_win_msg(1);
    }
};

} // namespace

// ------------------------------------------------------------- contest day

TEST_F(ContestOpen, ContestDayOfTheSecondSaturday)
{
    // Saturday is weekday 6 and Sunday 7, and the week counts that weekday's occurrences in the
    // month. May 2022 begins on a Sunday, so Saturday 7 May is in week 1 and 14 May in week 2. A
    // zero weekday or week turns the check off.
    struct Case {
        int day, week;
        time_t when;
        int bad;
    } cases[] = {
        {6, 2, local_time(2022, 5, 14), 0},               // the 2:nd Saturday of May 2022
        {6, 2, local_time(2022, 5, 14, 0, 0, 5), 0},      // early in the day
        {6, 2, local_time(2022, 5, 14, 23, 59, 59), 0},   // late in the day
        {6, 2, local_time(2022, 5, 7), 1},                // a Saturday of the first week
        {6, 2, local_time(2022, 5, 21), 1},               // a Saturday of the third week
        {6, 2, local_time(2022, 5, 8), 1},                // Sunday of the second week
        {7, 2, local_time(2022, 5, 8), 0},                // Sunday counts as 7
        {6, 0, local_time(2022, 5, 7), 0},                // no week: every day passes
        {0, 2, local_time(2022, 5, 7), 0},                // no weekday: every day passes
        {0, 0, local_time(2022, 5, 7), 0},
    };
    for (const Case &c : cases) {
        contestDay = static_cast<int16_t>(c.day);
        contestWeek = static_cast<int16_t>(c.week);
        EXPECT_EQ(c.bad, contestDayIsBad(c.when)) << c.day << "/" << c.week << " " << local_text(c.when);
    }
}

// ---------------------------------------------------------------- time type

TEST_F(ContestOpen, TimeTypeGivesTheLogTimeOffset)
{
    // settimetype sets timeOffset from the type: 0 (UTC) gives 0, 1 (local) the offset, 2 (DST)
    // the offset plus 1. An offset outside -24..24 is first reset to 0, so local with 25 gives 0
    // and DST with 25 gives 1.
    struct Case {
        int type, offset;
        int time_offset, offset_after;
    } cases[] = {
        {0, 2, 0, 2},   {1, 2, 2, 2},    {2, 2, 3, 2},     {1, -5, -5, -5}, {2, -24, -23, -24},
        {1, 24, 24, 24}, {1, 25, 0, 0},  {2, 25, 1, 0},    {1, -25, 0, 0},  {0, 99, 0, 0},
    };
    for (const Case &c : cases) {
        my.time_type = static_cast<int16_t>(c.type);
        my.utc_offset = c.offset;
        settimetype();
        EXPECT_EQ(c.time_offset, my.timeOffset) << c.type << " " << c.offset;
        EXPECT_EQ(c.offset_after, my.utc_offset) << c.type << " " << c.offset;
    }
}

// The value 25 survives writing and reading the settings file; only settimetype resets it.
TEST_F(ContestOpen, OffsetOfTwentyFiveFromTheSettingsFileIsReset)
{
    my.time_type = 1;
    my.utc_offset = 25;
    ASSERT_EQ(1, set_dorven(0, "INTERNAL\\DORVEN.SET"));
    settings_reset();
    ASSERT_EQ(1, set_dorven(1, "INTERNAL\\DORVEN.SET"));
    ASSERT_EQ(25, my.utc_offset);
    settimetype();
    EXPECT_EQ(0, my.utc_offset);
    EXPECT_EQ(0, my.timeOffset);
}

// ------------------------------------------------------------ setting clock

TEST_F(ContestOpen, SetDateTimeMovesTheProgramClockOnly)
{
    // set_datetime takes an 8-digit YYYYMMDD date and a 2-, 4- or 6-digit time, with missing
    // minutes and seconds as zero. A part of another length is ignored, and an impossible value in
    // either part makes it return 0 with nothing changed. Only the program's clock correction
    // moves; the system time stays as it was.
    struct Case {
        const char *date, *time;
        int result;
        const char *after;  // the local date and time afterwards
    } cases[] = {
        {"20220601", nullptr, 1, "20220601 120000"},
        {"20240229", nullptr, 1, "20240229 120000"},
        {nullptr, "08", 1, "20220514 080000"},
        {nullptr, "0815", 1, "20220514 081500"},
        {nullptr, "235959", 1, "20220514 235959"},
        {"20221231", "000000", 1, "20221231 000000"},
        {"2022060", "123", 1, "20220514 120000"},   // other lengths leave the clock
        {"", "", 1, "20220514 120000"},
        {"20221301", nullptr, 0, "20220514 120000"},  // month 13
        {"20220532", nullptr, 0, "20220514 120000"},  // day 32
        {"20220431", nullptr, 0, "20220514 120000"},  // April has 30 days
        {"20230229", nullptr, 0, "20220514 120000"},  // not a leap year
        {"20220500", nullptr, 0, "20220514 120000"},  // day 0
        {"2022x601", nullptr, 0, "20220514 120000"},  // not digits
        {nullptr, "24", 0, "20220514 120000"},
        {nullptr, "1260", 0, "20220514 120000"},
        {nullptr, "123460", 0, "20220514 120000"},
        {nullptr, "1a", 0, "20220514 120000"},
        {"20220601", "2400", 0, "20220514 120000"},  // a bad part refuses the whole
        {"20221301", "0800", 0, "20220514 120000"},
    };
    for (const Case &c : cases) {
        // A fresh fake clock per case, so a correction from an earlier case does not carry over.
        clock_test_fake(local_time(2022, 5, 14));
        // clock_now() minus the correction is the time without the program's correction.
        const time_t system_before = clock_now() - clock_correction();
        EXPECT_EQ(c.result, set_datetime(c.date, c.time)) << (c.date ? c.date : "-") << " " << (c.time ? c.time : "-");
        EXPECT_EQ(c.after, local_text(clock_now())) << (c.date ? c.date : "-") << " " << (c.time ? c.time : "-");
        // Only the in-program correction moved: the system time stayed.
        EXPECT_EQ(system_before, clock_now() - clock_correction());
        if (!c.result) {
            EXPECT_EQ(0, clock_correction());
        }
    }
}

// ------------------------------------------------------------- clock window

TEST_F(ContestOpen, ClockWindowShowsTheComputerTime)
{
    my.utc_offset = 2;
    my.time_type = 1;
    clock_test_fake(local_time(2022, 5, 14, 10, 20, 30));
    headless_wait(1000);       // one second passes
    headless_key(key('x'));  // a key without a meaning; the script ends with the window open
    EXPECT_THROW(setup_datetime(0), HeadlessScriptEnd);
    kit_flush();
    EXPECT_NE(std::string::npos, headless_line(10).find(" Computer time is "));
    EXPECT_EQ(4, headless_attr(11, 6) & 0x0F);  // the hot letters L, i, d, t, O
    EXPECT_EQ(4, headless_attr(12, 7) & 0x0F);
    EXPECT_EQ(4, headless_attr(13, 14) & 0x0F);
    EXPECT_EQ(4, headless_attr(14, 12) & 0x0F);
    EXPECT_EQ(4, headless_attr(15, 6) & 0x0F);
    // Rows 11 to 15 of the window show the UTC offset 2, type 1 as Local, and the time one second
    // after 10:20:30.
    EXPECT_EQ(" Local UTC offset is.. 2", scr(11, 5, 24));
    EXPECT_EQ(" Time is in........... Local", scr(12, 5, 28));
    EXPECT_EQ(" Current date is...... 20220514", scr(13, 5, 31));
    EXPECT_EQ(" Current time is...... 102031", scr(14, 5, 29));
    EXPECT_EQ(" OK (return)", scr(15, 5, 12));
    EXPECT_EQ(2, headless_attr(15, 20) >> 4);  // the OK line on green
    // contest_open_reset closes the window, and its title is gone from the screen.
    contest_open_reset();
    kit_flush();
    EXPECT_EQ(std::string::npos, headless_screen().find("Computer time is"));
}

TEST_F(ContestOpen, ClockWindowKeys)
{
    struct Case {
        const char *name;
        std::vector<ScriptKey> keys;
        int result;
        int utc_offset, time_type, time_offset;
        const char *after;  // local date and time afterwards
    } cases[] = {
        {"Enter", {{KEY_ENTER}}, 1, 2, 1, 2, "20220514 102030"},
        {"O", {{key('o')}}, 1, 2, 1, 2, "20220514 102030"},
        {"Esc", {{KEY_ESC}}, 0, 2, 1, 2, "20220514 102030"},
        {"offset 13 is 0", {{key('L')}, {key('1')}, {key('3')}, {KEY_ENTER}, {KEY_ENTER}}, 1, 0, 1, 0,
         "20220514 102030"},
        {"offset -5", {{key('l')}, {key('-')}, {key('5')}, {KEY_ENTER}, {KEY_ENTER}}, 1, -5, 1, -5,
         "20220514 102030"},
        {"offset -13 is 0", {{key('l')}, {key('-')}, {key('1')}, {key('3')}, {KEY_ENTER}, {KEY_ENTER}}, 1, 0, 1, 0,
         "20220514 102030"},
        {"offset 12", {{key('l')}, {key('1')}, {key('2')}, {KEY_ENTER}, {KEY_ESC}}, 0, 12, 1, 12,
         "20220514 102030"},
        {"offset Esc", {{key('l')}, {key('9')}, {KEY_ESC}, {KEY_ENTER}}, 1, 2, 1, 2, "20220514 102030"},
        {"DST", {{key('i')}, {key('d')}, {KEY_ENTER}}, 1, 2, 2, 3, "20220514 102030"},
        {"UTC", {{key('I')}, {key('u')}, {KEY_ENTER}}, 1, 2, 0, 0, "20220514 102030"},
        {"date", {{key('d')}, {key('2')}, {key('0')}, {key('2')}, {key('2')}, {key('0')}, {key('6')}, {key('0')},
                  {key('1')}, {KEY_ENTER}, {KEY_ESC}},
         0, 2, 1, 2, "20220601 102030"},
        {"bad date refused", {{key('D')}, {key('2')}, {key('0')}, {key('2')}, {key('2')}, {key('1')}, {key('3')},
                              {key('0')}, {key('1')}, {KEY_ENTER}, {KEY_ESC}, {KEY_ENTER}},
         1, 2, 1, 2, "20220514 102030"},
        {"time", {{key('t')}, {key('0')}, {key('8')}, {key('1')}, {key('5')}, {KEY_ENTER}, {KEY_ENTER}}, 1, 2, 1, 2,
         "20220514 081500"},
        {"hour", {{key('T')}, {key('2')}, {key('3')}, {KEY_ENTER}, {KEY_ENTER}}, 1, 2, 1, 2, "20220514 230000"},
        {"bad time refused", {{key('t')}, {key('2')}, {key('4')}, {KEY_ENTER}, {KEY_ESC}, {KEY_ENTER}}, 1, 2, 1, 2,
         "20220514 102030"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clock_test_fake(local_time(2022, 5, 14, 10, 20, 30));
        my.utc_offset = 2;
        my.time_type = 1;
        my.timeOffset = 0;
        for (const ScriptKey &k : c.keys)
            headless_key(k.code, k.shift);
        EXPECT_EQ(c.result, setup_datetime(0));
        // Every queued key must be used; a window that closed early would leave some.
        EXPECT_EQ(0, headless_keys_left());
        EXPECT_EQ(c.utc_offset, my.utc_offset);
        EXPECT_EQ(c.time_type, my.time_type);
        EXPECT_EQ(c.time_offset, my.timeOffset);  // settimetype ran on closing
        EXPECT_EQ(c.after, local_text(clock_now()));
        EXPECT_FALSE(screen_has("Computer time is"));
    }
}

TEST_F(ContestOpen, ClockWindowDateMovesTheClockByWholeDays)
{
    clock_test_fake(local_time(2022, 5, 14, 10, 20, 30));
    const time_t before = clock_now();
    headless_key(key('d'));
    type_enter("20220515");
    // HHMM sets the seconds to zero, so 10:20:30 becomes 11:20:00 on the new day.
    headless_key(key('t'));
    type_enter("1120");
    headless_key(KEY_ENTER);
    ASSERT_EQ(1, setup_datetime(0));
    // One day and 59 minutes 30 seconds later (no change of daylight saving between).
    EXPECT_EQ(before + 86400 + 3570, clock_now());
}

// --------------------------------------------------------------- new contest

TEST_F(ContestOpen, NewOnlineContestWithoutLastContest)
{
    // No INTERNAL/DORVEN.USE exists yet, so the start window reports no previous contest.
    make_templates();
    // The start window tells, the menu waits.
    EXPECT_THROW(log_select(), HeadlessScriptEnd);
    EXPECT_TRUE(screen_has("No previous contest log !"));
    EXPECT_TRUE(screen_has("Setup new contest"));
    EXPECT_TRUE(screen_has(" Open contest "));
    EXPECT_TRUE(screen_has("A: New... contest"));
    // Background colour 4 marks the highlighted row: row 11, "New... contest", and not row 12.
    EXPECT_EQ(4, headless_attr(11, 8) >> 4);  // the highlight stands on "New... contest"
    EXPECT_NE(4, headless_attr(12, 8) >> 4);
    after_script_end();

    // Enter: "New... contest" is preselected; N: online; Enter: the clock is right.
    headless_keys({{KEY_ENTER}, {key('n')}, {KEY_ENTER}});
    ASSERT_EQ(1, log_select());
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_TRUE(screen_has("Read contest template file NAC !"));
    EXPECT_TRUE(screen_has("Read station template file SM5ABC !"));
    EXPECT_TRUE(screen_has("Read address template file ADDR !"));
    EXPECT_TRUE(screen_has("Logging date/time set !"));
    // 'n' chose online logging.
    EXPECT_EQ(0, my.offline);
    // The date comes from the clock, and the names from the single template of each kind. log_dir
    // is the station's log directory name plus ".LOG\", and contest_dir adds the date with
    // ".LOG\".
    EXPECT_STREQ("20220514", logfile.contest_date);
    EXPECT_STREQ("SM5ABC", logfile.log_name);
    EXPECT_STREQ("SM5ABC.LOG\\", logfile.log_dir);
    EXPECT_STREQ("SM5ABC.LOG\\20220514.LOG\\", logfile.contest_dir);
    EXPECT_STREQ("NAC", logfile.contest_tpl);
    EXPECT_STREQ("SM5ABC", logfile.station_tpl);
    EXPECT_STREQ("ADDR", logfile.address_tpl);
    // Nothing of the contest exists before the contest starts.
    EXPECT_FALSE(fs::exists("SM5ABC.LOG/20220514.LOG"));
    EXPECT_FALSE(fs::exists("INTERNAL/DORVEN.USE"));

    // save_new_contest makes the contest directory and writes the record as DORVEN.USE there and
    // in INTERNAL; the configuration then reads back from that directory.
    ASSERT_EQ(1, save_new_contest());
    EXPECT_TRUE(fs::is_directory("SM5ABC.LOG/20220514.LOG"));
    EXPECT_STREQ("SM5ABC.LOG\\20220514.LOG\\", logfile.contest_dir);
    EXPECT_EQ(use_bytes(logfile), TempWorkDir::get("SM5ABC.LOG/20220514.LOG/DORVEN.USE"));
    EXPECT_EQ(use_bytes(logfile), TempWorkDir::get("INTERNAL/DORVEN.USE"));
    EXPECT_EQ(1, go_conf_rw(1, "DORVEN", logfile.contest_dir));
    // A second save over the existing directory is no error.
    EXPECT_EQ(1, save_new_contest());
}

TEST_F(ContestOpen, NewContestOnAnExistingDateIsRefused)
{
    // The directory for the clock's date exists already, so the new contest is refused with a
    // message on row 23 and no last-contest file is written.
    make_templates();
    fs::create_directories("SM5ABC.LOG/20220514.LOG");
    headless_keys({{KEY_ENTER}, {key('n')}, {KEY_ENTER}});
    // The failure leads back to the " Open contest " menu with "New... contest"
    // preselected; the script ends there.
    EXPECT_THROW(log_select(), HeadlessScriptEnd);
    EXPECT_NE(std::string::npos, headless_line(23).find("Contest directory for this date exist !"));
    EXPECT_TRUE(screen_has(" Open contest "));
    EXPECT_TRUE(fs::is_directory("SM5ABC.LOG/20220514.LOG"));
    EXPECT_FALSE(fs::exists("INTERNAL/DORVEN.USE"));
}

TEST_F(ContestOpen, DirectoryFailuresSayWhy)
{
    // A file standing where a directory is needed makes log_setup(1) return 0 and show the reason
    // on row 23, a message other than the "exist !" one of a date already taken. The file keeps
    // its content.
    struct Case {
        const char *name;
        const char *file;  // a file standing where a directory is needed
        const char *message;
    } cases[] = {
        {"log directory is a file", "SM5ABC.LOG", "Can't create log directory: Not a directory"},
        {"contest directory is a file", "SM5ABC.LOG/20220514.LOG", "Can't create contest directory: File exists"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case made, so each case meets only its own file.
        fs::remove_all("SM5ABC.LOG");
        make_templates();
        TempWorkDir::put(c.file, "x");
        // log_setup(1) runs the new-contest steps without the menu, so the keys start at the type
        // of logging: 'n' for online, then Enter for the clock window.
        headless_keys({{key('n')}, {KEY_ENTER}});
        EXPECT_EQ(0, log_setup(1));
        kit_flush();
        EXPECT_NE(std::string::npos, headless_line(23).find(c.message)) << headless_line(23);
        EXPECT_EQ(std::string::npos, headless_line(23).find("exist !"));
        EXPECT_EQ("x", TempWorkDir::get(c.file));
    }
}

// Each failure returns 0 with INTERNAL/DORVEN.USE still absent, so the last-contest file is
// written only after the contest directory and its copy.
TEST_F(ContestOpen, SaveNewContestReportsFailure)
{
    make_templates();
    // The directory cannot be made: its log directory is a file.
    TempWorkDir::put("SM5ABC.LOG", "x");
    std::strcpy(logfile.contest_dir, "SM5ABC.LOG\\20220514.LOG\\");
    EXPECT_EQ(0, save_new_contest());
    EXPECT_FALSE(fs::exists("INTERNAL/DORVEN.USE"));
    // The contest's copy cannot be written: a directory stands in its place.
    fs::remove("SM5ABC.LOG");
    fs::create_directories("SM5ABC.LOG/20220514.LOG/DORVEN.USE");
    EXPECT_EQ(0, save_new_contest());
    EXPECT_FALSE(fs::exists("INTERNAL/DORVEN.USE"));
    // No contest directory at all.
    logfile.contest_dir[0] = '\0';
    EXPECT_EQ(0, save_new_contest());
}

TEST_F(ContestOpen, NotAContestDayAsksAndRepeatsTheDate)
{
    // Only the second Saturday passes; the clock stands on 7 May, the first Saturday.
    make_templates(6, 2);  // the 2:nd Saturday
    clock_test_fake(local_time(2022, 5, 7));
    // New, offline, today's date (7 May 2022, first week): the question.
    headless_keys({{KEY_ENTER}, {key('f')}, {KEY_ENTER}});
    EXPECT_THROW(log_select(), HeadlessScriptEnd);
    EXPECT_TRUE(screen_has("This date is NOT a contest day!"));
    EXPECT_TRUE(screen_has("         Override it?"));
    after_script_end();

    // No: the message and the date again, where the script ends.
    headless_keys({{key('f')}, {KEY_ENTER}, {key('n')}});
    EXPECT_THROW(log_setup(1), HeadlessScriptEnd);
    EXPECT_NE(std::string::npos, headless_line(23).find("Please select other date or press ESC."));
    EXPECT_TRUE(screen_has(" Date "));
    EXPECT_FALSE(fs::exists("SM5ABC.LOG/20220507.LOG"));
    after_script_end();

    // No, then the 14th: it passes.
    headless_keys({{key('f')}, {KEY_ENTER}, {key('n')}});
    // Two digits are a day of the clock's month, so "14" is 20220514, the second Saturday.
    type_enter("14");
    EXPECT_EQ(1, log_setup(1));
    EXPECT_STREQ("20220514", logfile.contest_date);
    EXPECT_EQ(1, my.offline);

    // Yes: the date is taken all the same.
    headless_keys({{key('f')}, {KEY_ENTER}, {key('y')}});
    EXPECT_EQ(1, log_setup(1));
    EXPECT_STREQ("20220507", logfile.contest_date);
    EXPECT_EQ(0, headless_keys_left());
}

TEST_F(ContestOpen, OfflineDateDialog)
{
    make_templates();
    clock_test_fake(local_time(2022, 5, 7));
    // Two digits are a day of the clock's month, four are a month and day of its year, and eight a
    // whole date. Other lengths and impossible dates are refused, such as 29 Feb 2022, 30 Feb 2024
    // and 31 Dec 1969. After a refusal, Esc makes log_setup return -1.
    struct Case {
        const char *typed;  // null: today's date as written in
        const char *date;   // null: refused, then Esc
    } cases[] = {
        {nullptr, "20220507"}, {"31", "20220531"},   {"0601", "20220601"}, {"20230115", "20230115"},
        {"32", nullptr},       {"1301", nullptr},    {"0229", nullptr},    {"20240230", nullptr},
        {"5", nullptr},        {"123", nullptr},     {"19691231", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "today");
        headless_keys({{key('f')}});
        if (c.typed)
            headless_type(c.typed);
        headless_key(KEY_ENTER);
        if (!c.date)
            headless_key(KEY_ESC);
        // A marker date, so a refused case can be seen to leave contest_date as it was.
        std::strcpy(logfile.contest_date, "19990101");
        EXPECT_EQ(c.date ? 1 : -1, log_setup(1));
        EXPECT_EQ(0, headless_keys_left());
        EXPECT_STREQ(c.date ? c.date : "19990101", logfile.contest_date);
    }
}

// ------------------------------------------------------- last and old contest

TEST_F(ContestOpen, LastContestIsPreselected)
{
    // The fixture clock stands on the contest's own date, so the contest opens online. Enter takes
    // the preselected last contest, and the last-contest file stays as it was.
    const LogfileRecord last = make_contest("SM5ABC", "20220514");
    make_last(last);
    headless_key(KEY_ENTER);
    ASSERT_EQ(1, log_select());
    EXPECT_TRUE(same_logfile(last, logfile));
    EXPECT_EQ(0, my.offline);
    EXPECT_EQ(use_bytes(last), TempWorkDir::get("INTERNAL/DORVEN.USE"));
    EXPECT_FALSE(screen_has("No previous contest log !"));
}

TEST_F(ContestOpen, OldContestWithOneStationAndYearGoesToTheDates)
{
    make_contest("SM5ABC", "20220514");
    LogfileRecord other = make_contest("SM5ABC", "20220507");
    // A different contest template in this copy tells the two dates apart in the view.
    std::strcpy(other.contest_tpl, "SAC");
    TempWorkDir::put("SM5ABC.LOG/20220507.LOG/DORVEN.USE", use_bytes(other));
    // "Old... contest"; the last-contest view follows the highlighted date.
    headless_key(key('c'));
    headless_wait(300);
    EXPECT_THROW(log_select(), HeadlessScriptEnd);
    EXPECT_EQ(" Date    : 20220514", scr(11, 50, 19));
    EXPECT_EQ(" Contest : NAC     ", scr(12, 50, 19));
    after_script_end();
    headless_keys({{key('c')}, {KEY_DOWN}});
    headless_wait(300);
    EXPECT_THROW(log_select(), HeadlessScriptEnd);
    EXPECT_EQ(" Date    : 20220507", scr(11, 50, 19));
    EXPECT_EQ(" Contest : SAC     ", scr(12, 50, 19));
    EXPECT_TRUE(screen_has(" Select date "));
    EXPECT_FALSE(screen_has(" Select call "));
    EXPECT_FALSE(screen_has("Year selection"));
    EXPECT_NE(std::string::npos, headless_line(11).find("A: 20220514"));  // newest first
    EXPECT_NE(std::string::npos, headless_line(12).find("B: 20220507"));
    after_script_end();

    // 'b' picks the second date; its copy becomes logfile and the last-contest file.
    headless_keys({{key('c')}, {key('b')}});
    ASSERT_EQ(1, log_select());
    EXPECT_STREQ("20220507", logfile.contest_date);
    EXPECT_STREQ("SM5ABC.LOG\\20220507.LOG\\", logfile.contest_dir);
    EXPECT_EQ(use_bytes(logfile), TempWorkDir::get("INTERNAL/DORVEN.USE"));
}

// log_setup(3) runs the old-contest steps without the menu: a list of stations, then a list of
// years, then the dates.
TEST_F(ContestOpen, OldContestWithSeveralStationsAndYears)
{
    make_contest("SM5ABC", "20220514");
    make_contest("SM5ABC", "20210515");
    make_contest("SM5ABC", "20210508");
    make_contest("SM6XYZ", "20220507");
    clock_test_fake(local_time(2022, 6, 1));

    EXPECT_THROW(log_setup(3), HeadlessScriptEnd);  // the station list is shown
    EXPECT_TRUE(screen_has(" Select call "));
    EXPECT_TRUE(screen_has("A: SM5ABC"));
    EXPECT_TRUE(screen_has("B: SM6XYZ"));
    after_script_end();

    headless_key(key('a'));
    EXPECT_THROW(log_setup(3), HeadlessScriptEnd);  // the year list is shown
    EXPECT_TRUE(screen_has("Year selection"));
    EXPECT_NE(std::string::npos, headless_line(11).find("A:  2022"));
    EXPECT_NE(std::string::npos, headless_line(12).find("B:  2021"));
    after_script_end();

    // 'a' picks SM5ABC and 'b' the year 2021. Its dates are listed 20210515 then 20210508, so Down
    // and Enter give 20210508.
    headless_keys({{key('a')}, {key('b')}, {KEY_DOWN}, {KEY_ENTER}});
    ASSERT_EQ(1, log_setup(3));
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_STREQ("20210508", logfile.contest_date);
    EXPECT_STREQ("SM5ABC.LOG\\", logfile.log_dir);
    EXPECT_STREQ("SM5ABC", logfile.log_name);
}

// year_selection returns how many years the DATE.LOG directories of a log directory cover: 0 when
// there are none or the directory is missing. With one year it sets the pattern without asking;
// with more it asks, newest first, and returns -1 on Esc.
TEST_F(ContestOpen, YearSelectionCounts)
{
    clock_test_fake(local_time(2022, 6, 1));
    EXPECT_EQ(0, year_selection("NONE.LOG\\"));
    fs::create_directories("SM5ABC.LOG");
    EXPECT_EQ(0, year_selection("SM5ABC.LOG\\"));
    fs::create_directories("SM5ABC.LOG/20190603.LOG");
    EXPECT_EQ(1, year_selection("SM5ABC.LOG\\"));
    // The pattern is the log directory, the chosen year and "*.LOG".
    EXPECT_STREQ("SM5ABC.LOG\\2019*.LOG", year_pattern());
    fs::create_directories("SM5ABC.LOG/20220507.LOG");
    fs::create_directories("SM5ABC.LOG/20220514.LOG");
    // 'b' is the second year listed, 2019, after 2022.
    headless_key(key('b'));
    EXPECT_EQ(2, year_selection("SM5ABC.LOG\\"));
    EXPECT_STREQ("SM5ABC.LOG\\2019*.LOG", year_pattern());
    headless_key(KEY_ESC);
    EXPECT_EQ(-1, year_selection("SM5ABC.LOG\\"));
}

TEST_F(ContestOpen, OldContestsOnlineOrOffline)
{
    // An old contest of 14 May opens online until just before noon on the 15th: 11:59 is online
    // and 12:00 offline. The names "My home QTH" and "HOMEBREW" open online at every date in the
    // table.
    struct Case {
        const char *name;
        time_t now;
        int offline;
    } cases[] = {
        {"NAC", local_time(2022, 5, 14, 18, 0, 0), 0},
        {"NAC", local_time(2022, 5, 15, 11, 59, 0), 0},   // 12 hours after 23:59
        {"NAC", local_time(2022, 5, 15, 12, 0, 0), 1},
        {"NAC", local_time(2025, 1, 1), 1},
        {"My home QTH", local_time(2025, 1, 1), 0},
        {"HOMEBREW", local_time(2030, 7, 1), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + local_text(c.now));
        fs::remove_all("SM5ABC.LOG");
        make_contest("SM5ABC", "20220514", c.name);
        std::strcpy(contest.contest_name, c.name);  // what the configuration holds
        clock_test_fake(c.now);
        // Starts from the opposite value, so the check shows that log_setup set it.
        my.offline = static_cast<int16_t>(1 - c.offline);
        headless_key(KEY_ENTER);  // the only date
        ASSERT_EQ(1, log_setup(3));
        EXPECT_EQ(c.offline, my.offline);
    }
}

// A date whose directory has no DORVEN.USE cannot be opened: log_setup returns 0, and the
// last-contest file, logfile and that directory stay as they were.
TEST_F(ContestOpen, OldContestWithoutItsCopyWritesNothing)
{
    const LogfileRecord last = make_contest("SM5ABC", "20220514");
    make_last(last);
    make_contest("SM5ABC", "20220507", "NAC", false, true);  // no DORVEN.USE copy
    // logfile holds the last contest, so any change the failed open made to it would show.
    logfile = last;
    headless_key(key('b'));  // 20220507
    EXPECT_EQ(0, log_setup(3));
    EXPECT_EQ(use_bytes(last), TempWorkDir::get("INTERNAL/DORVEN.USE"));
    EXPECT_TRUE(same_logfile(last, logfile));
    EXPECT_FALSE(fs::exists("SM5ABC.LOG/20220507.LOG/DORVEN.USE"));

    // Through the menu: the failure is told and "New... contest" preselected.
    headless_keys({{key('c')}, {key('b')}});
    EXPECT_THROW(log_select(), HeadlessScriptEnd);
    EXPECT_TRUE(screen_has("No old contest log !"));
    EXPECT_EQ(use_bytes(last), TempWorkDir::get("INTERNAL/DORVEN.USE"));
}

TEST_F(ContestOpen, OldContestWithoutItsConfigurationWritesNothing)
{
    // If reading from a directory that does not exist reports success, the reader cannot show the
    // failure this test needs, so the test is skipped.
    if (go_conf_rw(1, "DORVEN", "NO.LOG\\20000101.LOG\\") == 1)
        GTEST_SKIP() << "the configuration reader is not built in this tree";
    const LogfileRecord last = make_contest("SM5ABC", "20220514");
    make_last(last);
    make_contest("SM5ABC", "20220507", "NAC", true, false);  // no DORVEN.CFG
    logfile = last;
    headless_key(key('b'));
    EXPECT_EQ(0, log_setup(3));
    // Row 23 reports the unreadable configuration; the last-contest file and logfile stay as they
    // were.
    EXPECT_NE(std::string::npos, headless_line(23).find("Can't read configuration (removed) !"));
    EXPECT_EQ(use_bytes(last), TempWorkDir::get("INTERNAL/DORVEN.USE"));
    EXPECT_TRUE(same_logfile(last, logfile));
}

// ------------------------------------------------------------------ Esc keys

TEST_F(ContestOpen, EscAtEachStepShowsTheMenuAgain)
{
    // 'a' is New, then 'n' online or 'f' offline, and 'c' is Old. With two stations and two years
    // for SM5ABC, 'c' 'a' 'a' reaches the date list. Each case presses Esc at one step, which must
    // lead back to the " Open contest " menu; one more Esc leaves it with logfile unchanged, no
    // last-contest file and no selection window.
    make_templates();
    make_contest("SM5ABC", "20210515");
    make_contest("SM5ABC", "20220514");
    make_contest("SM6XYZ", "20220507");
    struct Case {
        const char *name;
        std::vector<ScriptKey> keys;  // from the " Open contest " menu on
    } cases[] = {
        {"type of logging", {{key('a')}, {KEY_ESC}}},
        {"clock window", {{key('a')}, {key('n')}, {KEY_ESC}}},
        {"offline date", {{key('a')}, {key('f')}, {KEY_ESC}}},
        {"station", {{key('c')}, {KEY_ESC}}},
        {"year", {{key('c')}, {key('a')}, {KEY_ESC}}},
        {"date", {{key('c')}, {key('a')}, {key('a')}, {KEY_ESC}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LogfileRecord before = logfile;
        for (const ScriptKey &k : c.keys)
            headless_key(k.code, k.shift);
        headless_key(KEY_ESC);  // the menu again: Esc leaves it
        EXPECT_EQ(0, log_select());
        EXPECT_EQ(0, headless_keys_left());
        EXPECT_TRUE(same_logfile(before, logfile));
        EXPECT_FALSE(fs::exists("INTERNAL/DORVEN.USE"));
        EXPECT_FALSE(screen_has("Select"));
    }
}
