// DORVEN.SET and the last-contest files on disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "model/settings.h"
#include "platform/clock.h"
#include "input/keys.h"
#include "platform/headless.h"
#include "ui/window.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Round-trips the settings file and the last-contest records through a scratch work directory that
// has an INTERNAL folder. set_dorven writes (0) or reads (1) the settings file. rw_logsetting_file
// takes a selector whose tens digit picks the file and whose units digit picks write, read or
// delete. ViewTest adds a headless screen and checks the box that set_view_logsetting_file draws,
// which follows the line returned by a callback. TearDown also resets the clock, because some
// tests fake it.
struct SettingsFileTest : ::testing::Test {
    TempWorkDir dir;
    void SetUp() override
    {
        settings_reset();
        TempWorkDir::put("INTERNAL/.keep", "");
    }
    void TearDown() override
    {
        settings_reset();
        clock_reset();
    }
    static void fill_logfile() { sample_logfile(logfile, "NAC144"); }
};

} // namespace

TEST_F(SettingsFileTest, SetFileIsVersionWordAndBlock)
{
    std::strcpy(my.callfile_name, "CALLS");
    my.auto_find = 1;
    my.utc_offset = 1;
    my.scatter_mode = 2;
    ASSERT_EQ(1, set_dorven(0, "INTERNAL\\DORVEN.SET"));
    std::string bytes = TempWorkDir::get("INTERNAL/DORVEN.SET");
    // The file is a two-byte version word (121, 0) followed by a 99-byte block, 101 bytes in all.
    // In the block, callfile_name starts at offset 0, auto_find sits at 18 and scatter_mode at 77.
    ASSERT_EQ(101u, bytes.size());
    EXPECT_EQ(121, static_cast<unsigned char>(bytes[0]));
    EXPECT_EQ(0, bytes[1]);
    EXPECT_EQ("CALLS", std::string(bytes.data() + 2));
    EXPECT_EQ(1, bytes[2 + 18]);
    EXPECT_EQ(2, bytes[2 + 77]);

    // The reset clears the values first, so the checks below can only pass if the read restores
    // them.
    settings_reset();
    ASSERT_EQ(1, set_dorven(1, "INTERNAL\\DORVEN.SET"));
    EXPECT_STREQ("CALLS", my.callfile_name);
    EXPECT_EQ(1, my.auto_find);
    EXPECT_EQ(1, my.utc_offset);
    EXPECT_EQ(2, my.scatter_mode);
}

TEST_F(SettingsFileTest, VersionWordIsIgnoredOnReading)
{
    std::string bytes(101, '\0');
    // A version word of 50 instead of 121 still reads with success, and the block is taken as it
    // stands.
    bytes[0] = 50;
    bytes[2] = 'X';
    bytes[2 + 42] = 3; // term_port
    TempWorkDir::put("INTERNAL/DORVEN.SET", bytes);
    ASSERT_EQ(1, set_dorven(1, "INTERNAL\\DORVEN.SET"));
    EXPECT_STREQ("X", my.callfile_name);
    EXPECT_EQ(3, my.term_port);
}

TEST_F(SettingsFileTest, ShortSetFileIsReadAsFarAsItGoes)
{
    my.term_port = 4;
    // Fourteen bytes hold the version word, "AB" and ten zeros. term_port sits at block offset 42,
    // beyond the end of the file, so it keeps its value of 4.
    std::string bytes = std::string("\x79\x00", 2) + "AB" + std::string(10, '\0');
    TempWorkDir::put("INTERNAL/DORVEN.SET", bytes);
    ASSERT_EQ(1, set_dorven(1, "INTERNAL\\DORVEN.SET"));
    EXPECT_STREQ("AB", my.callfile_name);
    EXPECT_EQ(4, my.term_port);
}

TEST_F(SettingsFileTest, MissingSetFileTakesTheTimeTypeFromTheSystem)
{
    struct Case {
        const char *tz;
        time_t when;
        int time_type, utc_offset;
    } cases[] = {
        {"UTC0", 1714800000, 0, 0},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1714800000, 2, 1},  // May: summer time
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1700000000, 1, 1},  // November
        {"EST5EDT,M3.2.0,M11.1.0", 1714800000, 2, -5},
        {"JST-9", 1700000000, 1, 9},
    };
    // TZ is restored after the loop so that later tests do not run in the last zone of the table.
    const char *old_tz = std::getenv("TZ");
    std::string saved = old_tz ? old_tz : "";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tz);
        setenv("TZ", c.tz, 1);
        // tzset is needed so the C library rereads TZ before set_dorven asks for local time.
        tzset();
        settings_reset();
        my.auto_find = 1;
        clock_test_fake(c.when);
        // With no file, set_dorven returns 0. The cases expect time_type 0 for UTC, 2 while summer
        // time is in force and 1 otherwise. utc_offset is the standard offset in hours east, so
        // EST gives -5 even in May.
        EXPECT_EQ(0, set_dorven(1, "INTERNAL\\DORVEN.SET"));
        EXPECT_EQ(1, my.auto_find);  // nothing else changes
        EXPECT_EQ(c.time_type, my.time_type);
        EXPECT_EQ(c.utc_offset, my.utc_offset);
    }
    if (old_tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    // An existing file, however short, is not a first run.
    TempWorkDir::put("INTERNAL/DORVEN.SET", std::string("\x79\x00", 2));
    my.time_type = 1;
    my.utc_offset = 3;
    EXPECT_EQ(1, set_dorven(1, "INTERNAL\\DORVEN.SET"));
    EXPECT_EQ(1, my.time_type);
    EXPECT_EQ(3, my.utc_offset);
}

TEST_F(SettingsFileTest, LastContestFilesBySelector)
{
    fill_logfile();
    TempWorkDir::put("SM5ABC.LOG/20240504.LOG/.keep", "");
    struct Case {
        int write, read, del;
        const char *file;
    } cases[] = {
        {0, 1, 2, "INTERNAL/DORVEN.USE"},
        {10, 11, 12, "SM5ABC.LOG/20240504.LOG/DORVEN.USE"},
        {20, 21, 22, "INTERNAL/DORVEN.UBU"},
        {30, 31, 32, "INTERNAL/DORVEN.UBU"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        fill_logfile();
        // In the units digit, 0 writes, 1 reads and 2 deletes. Tens 0 uses INTERNAL, tens 1 uses
        // the contest directory, and tens 2 and 3 both use DORVEN.UBU. Each record is 126 bytes
        // and starts with the contest template name.
        ASSERT_EQ(1, rw_logsetting_file(c.write));
        std::string bytes = TempWorkDir::get(c.file);
        ASSERT_EQ(126u, bytes.size());
        EXPECT_EQ(0, bytes.compare(0, 6, "NAC144"));
        // contest_dir survives the wipe because selector 11 finds its file through that directory.
        std::string saved_dir = logfile.contest_dir;
        logfile = LogfileRecord{};
        std::strcpy(logfile.contest_dir, saved_dir.c_str());
        ASSERT_EQ(1, rw_logsetting_file(c.read));
        EXPECT_STREQ("NAC144", logfile.contest_tpl);
        EXPECT_STREQ("SM5ABC", logfile.station_tpl);
        EXPECT_STREQ("ADDR", logfile.address_tpl);
        EXPECT_STREQ("20240504", logfile.contest_date);
        EXPECT_STREQ("SM5ABC.LOG\\20240504.LOG\\", logfile.contest_dir);
        EXPECT_EQ(1, rw_logsetting_file(c.del));
        EXPECT_EQ("", TempWorkDir::get(c.file));
        // After the delete the file is gone, so reading it fails with 0.
        EXPECT_EQ(0, rw_logsetting_file(c.read));
    }
}

TEST_F(SettingsFileTest, MissingFileLeavesTheRecord)
{
    fill_logfile();
    // A missing file makes the read return 0 and leaves the record untouched.
    EXPECT_EQ(0, rw_logsetting_file(1));
    EXPECT_STREQ("NAC144", logfile.contest_tpl);
    EXPECT_EQ(1, rw_logsetting_file(2)); // deleting a missing file
}

TEST_F(SettingsFileTest, MovedContestDirectoryGivesTheNewNames)
{
    fill_logfile();
    TempWorkDir::put("SM5ABC.LOG/20240504.LOG/.keep", "");
    ASSERT_EQ(1, rw_logsetting_file(10));
    std::filesystem::create_directories("SM5XYZ.LOG");
    std::filesystem::rename("SM5ABC.LOG/20240504.LOG", "SM5XYZ.LOG/20240601.LOG");

    logfile = LogfileRecord{};
    std::strcpy(logfile.contest_dir, "SM5XYZ.LOG\\20240601.LOG\\");
    // Selector 11 takes its names from contest_dir. For example, "SM5XYZ.LOG\20240601.LOG\" yields
    // log_dir "SM5XYZ.LOG\", date "20240601" and log_name "SM5XYZ", while the template still comes
    // from the file.
    ASSERT_EQ(1, rw_logsetting_file(11));
    EXPECT_STREQ("SM5XYZ.LOG\\20240601.LOG\\", logfile.contest_dir);
    EXPECT_STREQ("SM5XYZ.LOG\\", logfile.log_dir);
    EXPECT_STREQ("20240601", logfile.contest_date);
    EXPECT_STREQ("SM5XYZ", logfile.log_name);
    EXPECT_STREQ("NAC144", logfile.contest_tpl);

    // The other files are read without the correction.
    fill_logfile();
    ASSERT_EQ(1, rw_logsetting_file(20));
    std::strcpy(logfile.contest_dir, "SM5XYZ.LOG\\20240601.LOG\\");
    // Selector 21 reads DORVEN.UBU and keeps the stored date and directory even though contest_dir
    // was changed beforehand.
    ASSERT_EQ(1, rw_logsetting_file(21));
    EXPECT_STREQ("20240504", logfile.contest_date);
    EXPECT_STREQ("SM5ABC.LOG\\20240504.LOG\\", logfile.contest_dir);
}

namespace {

// The view reads the highlighted menu line through current_menu_line, so a test steers the view by
// changing this pointer.
const char *menu_line = nullptr;
const char *current_menu_line() { return menu_line; }

struct ViewTest : SettingsFileTest {
    void SetUp() override
    {
        SettingsFileTest::SetUp();
        headless_start();
        key_reset();
        win_reset();
        set_view_logsetting_line(current_menu_line);
    }
    void TearDown() override
    {
        // The view is closed before the window and key records are reset.
        set_view_logsetting_file(0);
        set_view_logsetting_line(nullptr);
        win_reset();
        key_reset();
        kit_reset();
        SettingsFileTest::TearDown();
    }
    static std::string view_row(int r)
    {
        kit_flush();
        // Row 11 + r, columns 50 to 69, is the 20-character view box. kit_flush first makes the
        // headless text match what was drawn.
        return headless_text(11 + r).substr(50, 20);
    }
};

} // namespace

TEST_F(ViewTest, ShowsTheLastContestOnce)
{
    fill_logfile();
    ASSERT_EQ(1, set_view_logsetting_file(1));
    EXPECT_EQ(" Date    : 20240504 ", view_row(0));
    EXPECT_EQ(" Contest : NAC144   ", view_row(1));
    EXPECT_EQ(" Station : SM5ABC   ", view_row(2));
    EXPECT_EQ(" Address : ADDR     ", view_row(3));
    ASSERT_EQ(1, set_view_logsetting_file(0));
    // Mode 1 opens the view and 0 closes it. A second close returns 0, and the box stays erased.
    EXPECT_EQ(0, set_view_logsetting_file(0));
    EXPECT_EQ(std::string(20, ' '), view_row(0));
}

TEST_F(ViewTest, FollowsTheHighlightedDate)
{
    fill_logfile();
    TempWorkDir::put("SM5ABC.LOG/20240504.LOG/.keep", "");
    ASSERT_EQ(1, rw_logsetting_file(10));
    std::strcpy(logfile.contest_date, "20240601");
    std::strcpy(logfile.contest_tpl, "UKW");
    std::strcpy(logfile.contest_dir, "SM5ABC.LOG\\20240601.LOG\\");
    TempWorkDir::put("SM5ABC.LOG/20240601.LOG/.keep", "");
    ASSERT_EQ(1, rw_logsetting_file(10));

    menu_line = "A: 20240504";
    // Mode 2 takes the date from the highlighted line, here "A: 20240504", and loads that
    // contest's record into logfile, contest_dir included.
    ASSERT_EQ(1, set_view_logsetting_file(2));
    EXPECT_EQ(" Contest : NAC144   ", view_row(1));
    EXPECT_STREQ("SM5ABC.LOG\\20240504.LOG\\", logfile.contest_dir);
    menu_line = "20240601";
    key_check();  // one pass of the idle chain
    EXPECT_EQ(" Date    : 20240601 ", view_row(0));
    EXPECT_EQ(" Contest : UKW      ", view_row(1));
}
