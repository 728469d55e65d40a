// Schedules on the headless screen with the fake clock: the sked file read
// and written back, the alarms in log and local time and every hour, the
// " Sked info " window, the notice and the beeps, the editor and the setup
// menu driven by keys, SKED.SET and the pop-up of a destroyed window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "input/keys.h"
#include "net/sked.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/local_time.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"

namespace {

// The file that SetUp's sked file name "SKEDS" is expected to resolve to, relative to the test's
// working directory; the tests write it before sked_init reads it and read it back after saves.
constexpr const char *SKED_FILE = "INFO/SKEDFILE/SKEDS.TXT";

// One line of the sked file as the program writes it (CR LF).
std::string sked_line(int time, int local, const char *call, const char *freq, const char *info = "")
{
    // Room for the whole line: 4 + 1 + 14 + 10 + 20 characters, five separators, CR LF and the
    // terminating NUL.
    char buf[128];
    // Stays empty when no info is given, so such a line ends in ";;" rather than in twenty spaces.
    char inf[32] = "";
    if (*info)
        std::snprintf(inf, sizeof inf, "%-20.20s", info);
    // Pads or cuts each field to the width the program stores. For example, sked_line(15, 1,
    // "OH2XYZ", "432.100") gives "  15;1;OH2XYZ        ;   432.100;;" plus CR LF.
    std::snprintf(buf, sizeof buf, "%4d;%1d;%-14.14s;%10.10s;%s;\r\n", time, local, call, freq, inf);
    return buf;
}

// Row r of the " Sked info " window's text area (screen rows 4-13, columns 47-78).
std::string win_line(int r) { return scr(4 + r, 47, 32); }

// Searches the whole headless screen, for texts whose row or column the test does not pin down.
bool screen_has(const std::string &text) { return headless_screen().find(text) != std::string::npos; }

// SKED.SET from its three words and ten reserved bytes.
std::string sked_set(int on, int beep, int display, const std::string &reserved = std::string(10, '\0'))
{
    // The three words are stored as 16-bit little-endian values. For example, sked_set(1, 0, 25)
    // starts with the bytes 01 00 00 00 19 00, and the ten reserved bytes follow, 16 bytes in all.
    std::string b;
    for (int w : {on, beep, display}) {
        b += static_cast<char>(w & 0xff);
        b += static_cast<char>((w >> 8) & 0xff);
    }
    return b + reserved;
}

// One alarm burst as the sound recorder sees it: three events, tone, pause, tone. The alarm tests
// count bursts by multiples of three.
const std::vector<SoundEvent> TWO_BEEPS = {{1500, 100}, {0, 100}, {1500, 100}};

// Each test runs on a fresh temporary directory with every module reset, so table, window, sounds
// and settings files never leak between tests.
class SkedTest : public ::testing::Test {
protected:
    // Gives each test its own working directory; the relative paths used with TempWorkDir::put/get
    // and std::filesystem resolve inside it.
    TempWorkDir dir;

    // Resets come before the screen and clock start. The two placeholder files make INTERNAL and
    // INFO/SKEDFILE exist before any settings or sked file is written.
    void SetUp() override
    {
        settings_reset();
        config_records_reset();
        bmp_reset();
        TempWorkDir::put("INTERNAL/.keep", "");
        TempWorkDir::put("INFO/SKEDFILE/.keep", "");
        sample_contest_bands();  // 50, 144, 432, 1296 ... MHz, all used in the log
        // Computer clock 16:14:30 local; the log time runs two hours behind.
        headless_screen_start(local_time(2024, 5, 4, 16, 14, 30));
        // The log time runs two hours behind local time, so 16:14:30 local is 14:14:30 in the log.
        // The alarm tests rely on this split to tell 'z' skeds from 'L' skeds.
        my.timeOffset = 2;
        sked_reset();
        sound_reset();
        edit_reset();
        menu_reset();
        setup_win_msg(1);
        // Makes Ctrl-Z the cycling key that brings a hidden " Sked info " window back, as
        // SkedViewShowsHidesAndPopsUpForTheCyclingKey checks.
        key_poll_setup(key_ctrl('Z'));
        // Set after sked_reset so the name stays; "SKEDS" is the name behind SKED_FILE.
        std::strcpy(my.sked_file, "SKEDS");
    }
    // Stops the screen only after the modules that draw on it are reset, then clears the band and
    // settings state SetUp prepared.
    void TearDown() override
    {
        sked_reset();
        edit_reset();
        menu_reset();
        sound_reset();
        headless_screen_stop();
        bmp_clear();
        bmp_reset();
        config_records_reset();
        settings_reset();
    }
    // Starts the run with the sked file given.
    void start(const std::string &file)
    {
        // The file has to exist before sked_init(1) reads it. Because ASSERT_EQ sits in a void
        // helper, a failure returns only from start, and the test goes on.
        TempWorkDir::put(SKED_FILE, file);
        ASSERT_EQ(1, sked_init(1));
    }
    // Moves the clock to the next whole minute plus s seconds and runs the idle chain.
    static void minute_passes(int seconds_after = 0)
    {
        // Rounds down to the whole minute and adds 60. With 16:14:30, now % 60 is 30, so the clock
        // goes to 16:15:00 plus seconds_after; key_check then runs the alarm check.
        const time_t now = clock_now();
        clock_test_set_wall(now - now % 60 + 60 + seconds_after);
        key_check();
    }
    // Joins the stored fields with '|'. Numbers come out unpadded (time 0900 reads "900"), while
    // call, freq and info keep the padding they were stored with.
    static std::string sked_text(int i)
    {
        const Sked *s = sked_at(i);
        if (!s)
            return "(none)";
        return std::to_string(s->time) + "|" + std::to_string(s->local) + "|" + s->call + "|" + s->freq + "|" +
               s->info;
    }
};

// ------------------------------------------------------------ reading

TEST_F(SkedTest, ReadingKeepsGoodLinesAndSkipsCommentsMissingFieldsAndHostileOnes)
{
    // Kept: 1430, " 15" with leading spaces, and a line without freq and info. Skipped: the
    // comment, lines without a call, the empty line, hour 24, minute 75, negative, non-digit and
    // five-digit times, a local flag other than 0 or 1, and empty local or call fields.
    start("* skeds of the contest\r\n"
          "1430;0;SM5ABC;144.300;Tropo;\r\n"
          "  15;1;OH2XYZ;432.100;\r\n"
          "1000;0;SM6DEF\r\n"
          "1200;1\r\n"
          "1200\r\n"
          "\r\n"
          "2400;0;X;144;\r\n"
          "1275;0;X;144;\r\n"
          "-5;0;X;144;\r\n"
          "12a0;0;X;144;\r\n"
          "12000;0;X;144;\r\n"
          "1200;2;X;144;\r\n"
          "1200;;X;144;\r\n"
          "1200;0;;144;\r\n"
          "0900;0;%s%n%s;%x%n;\x1b[2J%s\x07;\r\n"
          "0930;0;VERYLONGCALLSIGN12;1234567890123;an info text longer than twenty;\r\n");
    // The hostile line is kept as plain text: percent signs stay and the ESC and BEL bytes are
    // gone. The long line is cut to 14, 10 and 20 characters.
    const std::vector<std::string> want = {
        "1430|0|SM5ABC        |   144.300|Tropo               ",
        "15|1|OH2XYZ        |   432.100|",
        "1000|0|SM6DEF        |          |",
        "900|0|%s%n%s        |      %x%n|[2J%s               ",
        "930|0|VERYLONGCALLSI|1234567890|an info text longer ",
    };
    // Asserted first so the loop below never asks for a sked past the table's end.
    ASSERT_EQ(static_cast<int>(want.size()), sked_count());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(want[i], sked_text(static_cast<int>(i))) << "sked " << i;
}

TEST_F(SkedTest, AtMostOneHundredSkedsAreRead)
{
    std::string file;
    // Each sked sits behind its own comment line, to show that comments do not use up table slots.
    for (int i = 0; i < 101; ++i) {
        file += "* comment lines do not count\r\n";
        // i % 60 gives the minutes and i / 60 * 100 adds an hour after sixty skeds, so every time
        // is valid: i = 100 gives 1000 + 40 + 100 = 1140.
        file += sked_line(1000 + i % 60 + i / 60 * 100, 0, ("C" + std::to_string(i)).c_str(), "144.300");
    }
    start(file);
    ASSERT_EQ(SKED_MAX, sked_count());
    // The first hundred skeds of the file are kept and the 101st is dropped.
    EXPECT_EQ("C99", std::string(sked_at(99)->call).substr(0, 3));
    EXPECT_EQ(nullptr, sked_at(100));
}

TEST_F(SkedTest, MissingFileOrNoNameGivesAnEmptyTable)
{
    // A missing file is not an error: the run starts with an empty table.
    ASSERT_EQ(1, sked_init(1));  // SKEDS.TXT does not exist
    EXPECT_EQ(0, sked_count());
    // Ends the run before the name changes, so the next sked_init(1) starts afresh.
    sked_init(0);
    my.sked_file[0] = '\0';
    TempWorkDir::put(SKED_FILE, sked_line(1200, 0, "SM5ABC", "144.300"));
    ASSERT_EQ(1, sked_init(1));
    EXPECT_EQ(0, sked_count());
}

// ------------------------------------------------------------ writing

TEST_F(SkedTest, LeavingTheEditorWritesTheFileBackByteForByte)
{
    // Already in time order (15, 1200, 2359), so a save that sorts leaves the bytes as they were.
    const std::string file = sked_line(15, 1, "OH2XYZ", "432.100") + sked_line(1200, 0, "SM5ABC", "144.300", "Tropo") +
                             sked_line(2359, 1, "DL1ABC/P", "1296.200", "JO31");
    start(file);
    // Queued before sked_edit so the editor leaves at once and saves.
    headless_key(KEY_ESC);
    EXPECT_EQ(1, sked_edit());
    EXPECT_EQ(file, TempWorkDir::get(SKED_FILE));
    // Written through a temporary file: nothing else is left in the directory.
    int files = 0;
    // Anything besides .keep and the sked file would be a temporary file left behind.
    for (const auto &e : std::filesystem::directory_iterator("INFO/SKEDFILE"))
        files += e.path().filename() != ".keep";
    EXPECT_EQ(1, files);
}

TEST_F(SkedTest, ContestEndLeavesAnUnchangedFileAsItIs)
{
    // A comment line and a hand-written layout would not survive a rewrite; their presence shows
    // the file was not written at contest end.
    const std::string hand = "* my skeds\r\n1430;0;SM5ABC;144.300;;\r\n";
    start(hand);
    EXPECT_EQ(1, sked_init(0));
    EXPECT_EQ(hand, TempWorkDir::get(SKED_FILE));  // comments and layout stay
}

TEST_F(SkedTest, AFailedWriteIsReportedAndTriedAgainAtContestEnd)
{
    start(sked_line(1430, 0, "SM5ABC", "144.300"));
    // Something in the way of the sked file: the editor cannot write it.
    std::filesystem::remove(SKED_FILE);
    // A directory in place of the file makes the editor's write fail.
    std::filesystem::create_directory(SKED_FILE);
    // ENTER opens the only sked and 'L' flips its local flag from 0 to 1, so the table differs
    // from the file; the two ESCs leave.
    headless_keys({{KEY_ENTER}, {'L'}, {KEY_ESC}, {KEY_ESC}});
    sked_edit();
    EXPECT_NE(std::string::npos, headless_line(23).find("Sked file not saved !"));
    std::filesystem::remove(SKED_FILE);
    // Once the obstacle is gone, ending the run writes the changed table, local flag 1 included.
    EXPECT_EQ(1, sked_init(0));
    EXPECT_EQ(sked_line(1430, 1, "SM5ABC", "144.300"), TempWorkDir::get(SKED_FILE));
}

// ------------------------------------------------------------ alarms

TEST_F(SkedTest, AlarmsInLogTimeAndInLocalTime)
{
    // Log time 14:14:30, local time 16:14:30.
    start(sked_line(1415, 0, "SM5LOG", "144.300", "log time") + sked_line(1615, 1, "SM5LOC", "144.300", "local") +
          sked_line(1615, 0, "SM5NOT", "144.300") + sked_line(1415, 1, "SM5NO", "144.300"));
    // At 14:14:30 no sked is due yet.
    key_check();
    EXPECT_TRUE(sound_recorded().empty());
    minute_passes();  // 14:15 log, 16:15 local
    // Only SM5LOG (log 14:15) and SM5LOC (local 16:15) match. SM5NOT is 16:15 in log time and
    // SM5NO is 14:15 in local time. Each alarm takes two rows, the later one at the bottom.
    EXPECT_EQ(" 1415z SM5LOG           144.300 ", win_line(6));
    EXPECT_EQ(" log time                       ", win_line(7));
    EXPECT_EQ(" 1615L SM5LOC           144.300 ", win_line(8));
    EXPECT_EQ(" local                          ", win_line(9));
    EXPECT_NE(std::string::npos, headless_line(3).find(" Sked info "));  // popped up
    // The later alarm's first row carries attribute 0x02 from column 47 to column 78; its info row
    // does not.
    EXPECT_EQ(0x02, headless_attr(4 + 8, 47));
    EXPECT_EQ(0x02, headless_attr(4 + 8, 78));
    EXPECT_NE(0x02, headless_attr(4 + 9, 47));
    EXPECT_NE(std::string::npos, headless_line(22).find("Sked !"));
    // Two alarms of the same second sound one burst: at most one a second.
    EXPECT_EQ(TWO_BEEPS, sound_recorded());
}

TEST_F(SkedTest, WithoutHourOffsetLocalAndLogTimeAlarmTogether)
{
    // With no offset, log and local times are both 16:14:30, so a 'z' and an 'L' sked at 1615 fall
    // due in the same minute.
    my.timeOffset = 0;  // log time 16:14:30 too
    start(sked_line(1615, 0, "SM5LOG", "144.300") + sked_line(1615, 1, "SM5LOC", "144.300"));
    minute_passes();
    EXPECT_EQ(" 1615z SM5LOG           144.300 ", win_line(6));
    EXPECT_EQ(" 1615L SM5LOC           144.300 ", win_line(8));
}

TEST_F(SkedTest, MinuteSkedsAlarmEveryHourOnceAMinute)
{
    // A time below 100 is a minute of every hour: 15 fires at minute 15 of each hour, in log and
    // in local time.
    start(sked_line(15, 0, "SM5MIN", "432.100") + sked_line(15, 1, "SM5MNL", "432.100"));
    key_check();
    minute_passes();  // 14:15 log
    EXPECT_EQ(" 0015z SM5MIN           432.100 ", win_line(6));
    EXPECT_EQ(" 0015L SM5MNL           432.100 ", win_line(8));
    EXPECT_EQ(TWO_BEEPS, sound_recorded());  // the two alarms of one second: one burst
    // Neither a second check in the same minute nor one 20 seconds later adds a burst: three
    // events stay three.
    key_check();  // the same minute again
    clock_test_advance_ms(20000);
    key_check();
    EXPECT_EQ(3u, sound_recorded().size());
    minute_passes();  // 14:16
    EXPECT_EQ(3u, sound_recorded().size());
    // From 14:16:00, 59 minutes more is 15:15:00 log time, so both skeds fire again and add one
    // more burst.
    clock_test_set_wall(clock_now() + 59 * 60);  // 15:15
    key_check();
    EXPECT_EQ(6u, sound_recorded().size());
}

TEST_F(SkedTest, OnlySkedsOnABandUsedInTheLogAlarm)
{
    struct Case {
        const char *freq;
        bool used_1296;
        bool alarms;
    } cases[] = {
        {"1296.200", true, true}, {"1296.200", false, false}, {"1200", true, true},
        {"1500", true, false},    {"28.500", true, false},    {"", true, false},
        {"abc", true, false},     {"99999999999", true, false},
    };
    // Each case starts from a fresh table, sound log and clock, because minute_passes moved the
    // clock forward.
    for (const Case &c : cases) {
        sked_reset();
        sound_reset();
        // The 1296 MHz band counts as used only when this flag is set. As the cases show, "1200"
        // is taken as that band while "1500", "28.500", an empty, non-numeric or overflowing
        // frequency alarm on no band.
        contest.band[3].used_in_log = c.used_1296 ? 1 : 0;  // slot 3: 1296 MHz
        clock_test_set_wall(local_time(2024, 5, 4, 16, 14, 30));
        start(sked_line(1415, 0, "SM5ABC", c.freq));
        minute_passes();
        EXPECT_EQ(c.alarms, !sound_recorded().empty()) << c.freq << " 1296 used " << c.used_1296;
    }
}

TEST_F(SkedTest, NoBeepWithoutAlertBeepAndNoPopUpWithDisplayTimeZero)
{
    // All zeros: no beep and a display time of 0, so the alarm neither pops up nor shows the "Sked
    // !" notice.
    TempWorkDir::put("INTERNAL/SKED.SET", sked_set(0, 0, 0));
    start(sked_line(1415, 0, "SM5ABC", "144.300"));
    minute_passes();
    EXPECT_TRUE(sound_recorded().empty());
    EXPECT_EQ(std::string::npos, headless_line(3).find(" Sked info "));
    EXPECT_EQ(std::string::npos, headless_line(22).find("Sked !"));
    EXPECT_EQ(1, sked_view(1));  // the alarm is in the window all the same
    // A single alarm lands on rows 8 and 9, the bottom of the text area.
    EXPECT_EQ(" 1415z SM5ABC           144.300 ", win_line(8));
}

TEST_F(SkedTest, ThePopUpGoesAfterTheDisplayTime)
{
    // The beep is on and the display time is five seconds; the scripted pause below is longer than
    // that.
    TempWorkDir::put("INTERNAL/SKED.SET", sked_set(0, 1, 5));
    start(sked_line(1415, 0, "SM5ABC", "144.300"));
    minute_passes();
    ASSERT_NE(std::string::npos, headless_line(3).find(" Sked info "));
    headless_keys({{0, 0, 6000}, {'x'}});
    uint16_t key = 0;
    int shift = 0;
    key_press(&key, &shift);
    EXPECT_EQ(std::string::npos, headless_line(3).find(" Sked info "));
}

// A temporary display whose window was destroyed does nothing when its turn comes.
TEST_F(SkedTest, ThePopUpOfADestroyedWindowDoesNothing)
{
    start(sked_line(1415, 0, "SM5ABC", "144.300"));
    minute_passes();
    ASSERT_NE(std::string::npos, headless_line(3).find(" Sked info "));
    // Ends the run while the pop-up's timed hide is still pending, so the window it refers to no
    // longer exists.
    ASSERT_EQ(1, sked_init(0));
    msg_update(2, "quiet");
    headless_keys({{key_ctrl('Z'), 4}, {key_ctrl('Z'), 4}});
    uint16_t key = 0;
    int shift = 0;
    key_press(&key, &shift);
    key_press(&key, &shift);
    // Clears the cycling key again so Ctrl-Z does not reach the sked window after this test.
    key_poll_setup(0);
    // The message put on row 23 before the key presses is still there: the pending pop-up neither
    // redrew nor reported anything.
    EXPECT_NE(std::string::npos, headless_line(23).find("quiet"));
    EXPECT_FALSE(screen_has(" Sked info "));
    EXPECT_FALSE(screen_has("No sked file loaded !"));
}

// ------------------------------------------------------------ window

TEST_F(SkedTest, SkedViewWithoutAWindowSaysNoSkedFileLoaded)
{
    // Without sked_init there is no window, and both a plain show and a timed show return 0.
    EXPECT_EQ(0, sked_view(1));
    EXPECT_NE(std::string::npos, headless_line(23).find("No sked file loaded !"));
    EXPECT_EQ(0, sked_view(10));
}

TEST_F(SkedTest, SkedViewShowsHidesAndPopsUpForTheCyclingKey)
{
    start("");
    EXPECT_EQ(std::string::npos, headless_line(3).find(" Sked info "));  // created hidden
    EXPECT_EQ(1, sked_view(1));
    EXPECT_NE(std::string::npos, headless_line(3).find(" Sked info "));
    EXPECT_EQ(1, sked_view(0));
    EXPECT_EQ(std::string::npos, headless_line(3).find(" Sked info "));
    // The menu's "Sked view": ten seconds, then the cycling key brings it back.
    EXPECT_EQ(1, sked_view(10));
    EXPECT_NE(std::string::npos, headless_line(3).find(" Sked info "));
    headless_keys({{0, 0, 11000}, {'x'}});
    uint16_t key = 0;
    int shift = 0;
    key_press(&key, &shift);
    EXPECT_EQ(std::string::npos, headless_line(3).find(" Sked info "));
    headless_keys({{key_ctrl('Z'), 4}});
    key_press(&key, &shift);
    EXPECT_NE(std::string::npos, headless_line(3).find(" Sked info "));
}

// ------------------------------------------------------------ SKED.SET

TEST_F(SkedTest, SkedSetIsReadAndWrittenWhole)
{
    // Non-zero reserved bytes prove that they are carried through unchanged.
    const std::string reserved = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a";
    TempWorkDir::put("INTERNAL/SKED.SET", sked_set(1, 0, 25, reserved));
    start("");
    EXPECT_NE(std::string::npos, headless_line(3).find(" Sked info "));  // it was on screen
    // 'D' and the digits 40 set the display time, and 'B' turns the beep on. The file is written
    // on leaving the menu.
    headless_keys({{'D'}, {'4'}, {'0'}, {KEY_ENTER}, {'B'}, {KEY_ESC}});
    sk_setup();
    EXPECT_EQ(sked_set(1, 1, 40, reserved), TempWorkDir::get("INTERNAL/SKED.SET"));
    sked_view(0);
    sked_init(0);
    // The first word follows whether the window is on screen at the end, now 0.
    EXPECT_EQ(sked_set(0, 1, 40, reserved), TempWorkDir::get("INTERNAL/SKED.SET"));
}

TEST_F(SkedTest, SkedSetOutOfRangeIsBroughtIntoRange)
{
    // 7 and 9 both become 1, and 5000 becomes 60, the top of the display time range.
    TempWorkDir::put("INTERNAL/SKED.SET", sked_set(7, 9, 5000));
    start("");
    sked_init(0);
    EXPECT_EQ(sked_set(1, 1, 60), TempWorkDir::get("INTERNAL/SKED.SET"));
}

TEST_F(SkedTest, SkedSetMissingGivesBeepAndTenSeconds)
{
    start("");
    sked_init(0);
    // With no SKED.SET the window is off, the beep on and the display time 10.
    EXPECT_EQ(sked_set(0, 1, 10), TempWorkDir::get("INTERNAL/SKED.SET"));
}

// ------------------------------------------------------------ editor

TEST_F(SkedTest, EditorWithoutSkedFileName)
{
    my.sked_file[0] = '\0';
    start("");
    // Without a file name the editor refuses at once and returns 0.
    EXPECT_EQ(0, sked_edit());
    EXPECT_NE(std::string::npos, headless_line(23).find("No sked file name !"));
}

TEST_F(SkedTest, EditorStartsWithANewSkedOnAnEmptyTable)
{
    start("");
    headless_keys({{'T'}});
    // On an empty table the editor opens a new sked right away: T sets the time and L sets the
    // local flag from 0 to 1.
    headless_type("1430");
    headless_keys({{KEY_ENTER}, {'L'}, {'C'}});
    headless_type("sm5abc");
    headless_keys({{KEY_ENTER}, {'F'}});
    headless_type("144.300");
    headless_keys({{KEY_ENTER}, {'I'}});
    // ';' separates fields in the file, so it is saved as ',' (see the expected line). The
    // lower-case call is saved in capitals.
    headless_type("tropo;JO89");
    headless_keys({{KEY_ENTER}, {KEY_ESC}, {KEY_ESC}});
    EXPECT_EQ(1, sked_edit());
    EXPECT_EQ(sked_line(1430, 1, "SM5ABC", "144.300", "tropo,JO89"), TempWorkDir::get(SKED_FILE));
}

TEST_F(SkedTest, EditorInsertsEditsDeletesAndSorts)
{
    const std::string file = sked_line(1500, 0, "SM5AAA", "144.300") + sked_line(1200, 0, "SM6BBB", "432.100") +
                             sked_line(1300, 1, "OH1CCC", "1296.200");
    const std::string a = sked_line(1500, 0, "SM5AAA", "144.300");
    const std::string b = sked_line(1200, 0, "SM6BBB", "432.100");
    const std::string c = sked_line(1300, 1, "OH1CCC", "1296.200");
    struct Case {
        const char *name;
        std::vector<ScriptKey> keys;
        std::string want;
    } cases[] = {
        {"nothing: sorted", {{KEY_ESC}}, b + c + a},
        {"edit", {{KEY_DOWN}, {KEY_ENTER}, {'L'}, {'T'}, {'1'}, {'6'}, {'0'}, {'0'}, {KEY_ENTER}, {KEY_ESC}, {KEY_ESC}},
         b + a + sked_line(1600, 0, "OH1CCC", "1296.200")},
        {"insert a copy",
         {{KEY_INS}, {'T'}, {'1'}, {'2'}, {'3'}, {'0'}, {KEY_ENTER}, {'C'}, {'S'}, {'M'}, {'7'}, {'D'}, {KEY_ENTER},
          {KEY_ESC}, {KEY_ESC}},
         b + sked_line(1230, 0, "SM7D", "432.100") + c + a},
        {"delete", {{KEY_DOWN}, {KEY_DEL}, {KEY_ESC}}, b + a},
        {"minutes above 59", {{KEY_ENTER}, {'T'}, {'1'}, {'2'}, {'7'}, {'5'}, {KEY_ENTER}, {KEY_ESC}, {KEY_ESC}},
         b + c + a},
        {"above 2359", {{KEY_ENTER}, {'T'}, {'2'}, {'4'}, {'0'}, {'0'}, {KEY_ENTER}, {KEY_ESC}, {KEY_ESC}, {KEY_ESC}},
         b + c + a},
    };
    for (const Case &k : cases) {
        // Clears the table from the last case before start reads the file again.
        sked_reset();
        start(file);
        for (const ScriptKey &s : k.keys)
            headless_keys({s});
        sked_edit();
        // Every scripted key must be used up, so a missing or extra ESC shows up as a failure.
        EXPECT_EQ(0, headless_keys_left()) << k.name;
        EXPECT_EQ(k.want, TempWorkDir::get(SKED_FILE)) << k.name;
    }
}

TEST_F(SkedTest, EditorMenuShowsOneLinePerSked)
{
    start(sked_line(1300, 1, "OH1CCC", "1296.200") + sked_line(1200, 0, "SM6BBBBBBB", "432.100"));
    headless_keys({});
    // An empty script ends the editor with HeadlessScriptEnd once it waits for a key, with its
    // menu still drawn.
    EXPECT_THROW(sked_edit(), HeadlessScriptEnd);
    EXPECT_TRUE(screen_has("Sked [call/fq]"));
    // Each line shows the time with 'z' (log) or 'L' (local), the call cut to 8 characters and the
    // freq, in time order.
    EXPECT_TRUE(screen_has("A: 1200z SM6BBBBB    432.100"));
    EXPECT_TRUE(screen_has("B: 1300L OH1CCC     1296.200"));
}

TEST_F(SkedTest, AFullTableRefusesAnInsertWithAMessage)
{
    std::string file;
    // The times come from the same formula as in the reading test: all valid, the last being 1139.
    for (int i = 0; i < SKED_MAX; ++i)
        file += sked_line(1000 + i % 60 + i / 60 * 100, 0, ("C" + std::to_string(i)).c_str(), "144.300");
    start(file);
    headless_keys({{KEY_INS}});
    // INS on a full table shows the message and adds nothing.
    EXPECT_THROW(sked_edit(), HeadlessScriptEnd);
    EXPECT_NE(std::string::npos, headless_line(23).find("Sked table full (100) !"));
    EXPECT_EQ(SKED_MAX, sked_count());
    headless_keys({{KEY_INS}, {KEY_ESC}});
    sked_edit();
    // Leaving writes the unchanged table, with the same bytes as the file start wrote.
    EXPECT_EQ(file, TempWorkDir::get(SKED_FILE));
}

// ------------------------------------------------------------ setup and file change

TEST_F(SkedTest, ChoosingAnotherSkedFileInTheSetupMenu)
{
    TempWorkDir::put("INFO/SKEDFILE/OTHER.TXT", sked_line(900, 0, "SM0OTH", "50.100"));
    start(sked_line(1200, 0, "SM5ABC", "144.300"));
    // "A: OTHER", "B: SKEDS": choose OTHER.
    headless_keys({{'F'}, {'a'}, {KEY_ESC}});
    sk_setup();
    EXPECT_STREQ("OTHER", my.sked_file);
    ASSERT_EQ(1, sked_count());
    EXPECT_EQ("900|0|SM0OTH        |    50.100|", sked_text(0));
    // Changing files leaves the old file as it was.
    EXPECT_EQ(sked_line(1200, 0, "SM5ABC", "144.300"), TempWorkDir::get(SKED_FILE));
}

TEST_F(SkedTest, ANewSkedFileStartsAsACopyAndADeletedOneLeavesNoSkedFile)
{
    const std::string skeds = sked_line(1200, 0, "SM5ABC", "144.300") + sked_line(1300, 0, "SM6ABC", "432.100");
    start(skeds);
    // Creates NEW as a copy of the current SKEDS and switches to it.
    EXPECT_EQ(1, sked_read_file("NEW", "SKEDS"));
    EXPECT_STREQ("NEW", my.sked_file);
    EXPECT_EQ(skeds, TempWorkDir::get("INFO/SKEDFILE/NEW.TXT"));
    EXPECT_EQ(2, sked_count());
    // Deleting a file not in use leaves the current name and table alone.
    EXPECT_EQ(1, sked_read_file(nullptr, "SKEDS"));  // not the file in use
    EXPECT_STREQ("NEW", my.sked_file);
    // Deleting the file in use clears the name and the table, and the editor then refuses.
    EXPECT_EQ(1, sked_read_file(nullptr, "NEW"));
    EXPECT_STREQ("", my.sked_file);
    EXPECT_EQ(0, sked_count());
    EXPECT_EQ(0, sked_edit());
}

TEST_F(SkedTest, ASkedFileNameBeginningWithUnderscoreMeansNone)
{
    TempWorkDir::put("INFO/SKEDFILE/_NONE.TXT", "");
    start(sked_line(1200, 0, "SM5ABC", "144.300"));
    // Picking a name that begins with '_' clears the name and the table but does not touch
    // SKEDS.TXT.
    headless_keys({{'F'}, {'b'}, {KEY_ESC}});  // "A: SKEDS", "B: _NONE"
    sk_setup();
    EXPECT_STREQ("", my.sked_file);
    EXPECT_EQ(0, sked_count());
    EXPECT_EQ(sked_line(1200, 0, "SM5ABC", "144.300"), TempWorkDir::get(SKED_FILE));
}

} // namespace

// ------------------------------------------------------------ a sked from another window

// sked_add appends a sked of the log time now (16:14:30 local is 14:14 log
// time) or of a time given, texts cleaned and padded, and writes the file;
// a full table and a missing sked file name refuse it.
TEST_F(SkedTest, SkedAddAppendsInLogTimeAndWritesTheFile)
{
    // One sked already in the table, so the added skeds take indexes 1 to 3.
    start(sked_line(1300, 0, "DL1ABC", "144.300"));
    ASSERT_EQ(1, sked_add("OZ1ABC", "432", "JO65FR"));
    // The call's surrounding spaces are trimmed, ';' becomes ',' and the ESC byte is dropped; 945
    // is taken as given.
    ASSERT_EQ(1, sked_add(" G4ABC ", "", "a;b\x1b", 945));
    EXPECT_EQ("1414|0|OZ1ABC        |       432|JO65FR              ", sked_text(1));
    EXPECT_EQ("945|0|G4ABC         |          |a,b                 ", sked_text(2));
    EXPECT_EQ(sked_line(1300, 0, "DL1ABC", "144.300") + sked_line(1414, 0, "OZ1ABC", "432", "JO65FR") +
                  sked_line(945, 0, "G4ABC", "", "a,b"),
              TempWorkDir::get(SKED_FILE));
    // An impossible time is the time now.
    ASSERT_EQ(1, sked_add("SM6XYZ", "1296", "", 1275));
    EXPECT_EQ(1414, sked_at(3)->time);

    my.sked_file[0] = '\0';
    // With no file name the add is refused and the count stays at 4.
    EXPECT_EQ(0, sked_add("SM7XYZ", "144", ""));
    EXPECT_NE(std::string::npos, headless_line(23).find("No sked file name !"));
    EXPECT_EQ(4, sked_count());
}

TEST_F(SkedTest, SkedAddRefusesAFullTable)
{
    std::string file;
    for (int i = 0; i < SKED_MAX; ++i)
        file += sked_line(1000 + i % 60, 0, ("C" + std::to_string(i)).c_str(), "144.300");
    start(file);
    EXPECT_EQ(0, sked_add("OZ1ABC", "432", "JO65FR"));
    EXPECT_NE(std::string::npos, headless_line(23).find("Sked table full (100) !"));
    EXPECT_EQ(SKED_MAX, sked_count());
    // The refused add leaves the file exactly as start wrote it.
    EXPECT_EQ(file, TempWorkDir::get(SKED_FILE));
}
