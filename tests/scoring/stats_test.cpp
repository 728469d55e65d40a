// The statistics window: distance classes and direction sectors (north at
// 360 included), the call-file filters, every view drawn into the lookup
// window for a small contest, the hot key stepping through the views and
// following the entry band, the setup dialog and STAT.SET.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "core/dorven.h"
#include "model/settings.h"
#include "lookup/lookwin.h"
#include "lookup/callfile.h"
#include "geo/datetime.h"
#include "input/keys.h"
#include "model/qso.h"
#include "platform/keyboard.h"
#include "scoring/stats.h"
#include "tests/scoring/scoring_fixture.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"
#include "ui/window.h"

namespace {

constexpr int B144 = 1, B432 = 2;          // default band slots of 144M and 432M
constexpr time_t NOW = 1714831200;         // 2024-05-04 14:00:00
constexpr uint16_t CTRL_W = 0x1117;


// A row of the lookup window (screen row 1 + r, from column 1), trailing blanks cut.
std::string win_row(int r)
{
    std::string l = scr(1 + r, 1, 45);
    return l.substr(0, l.find_last_not_of(' ') + 1);
}

struct StatsTest : ScoringTest {
    void SetUp() override
    {
        ScoringTest::SetUp();
        std::strcpy(station.call, "SM5ABC");
        headless_screen_start(NOW);
        statistics = StatState{};
        lookup_disp = 0;
        ASSERT_EQ(1, do_win(&look_win));
        entry_line(B144);
    }

    void TearDown() override
    {
        lookup.clear();
        del_win(&look_win);
        lookup_disp = 0;
        headless_screen_stop();
        ScoringTest::TearDown();
    }

    // The entry line at slot qso_count on a band.
    void entry_line(int band)
    {
        const int slot = my.qso_count;
        if (!loggen[slot])
            loggen[slot] = std::make_unique<QsoRecord>();
        loggen[slot]->band = static_cast<int16_t>(band);
        my.qso_current = static_cast<int16_t>(slot);
    }

    // Logs a QSO with its points, distance and bearing already decided.
    void qso(const char *time, const char *call, const char *loc, int qrb, int qte, int points = 1, int band = B144,
             char mark = ' ')
    {
        const int band_now = loggen[my.qso_count] ? loggen[my.qso_count]->band : B144;
        QsoRecord &q = append_qso(call, loc, band, 0);
        q.when = getsecs("20240504", time);
        q.qMark = mark;
        q.points = static_cast<int16_t>(points);
        q.qrb = static_cast<int16_t>(qrb);
        q.qte = static_cast<int16_t>(qte);
        entry_line(band_now);
    }

    // A call-file station with its distance and bearing computed.
    void station_of_file(const char *call, int qrb, int qte, uint16_t bands = 1u << B144,
                         const char *last = "20240101", int count = 1)
    {
        CallEntry e;
        pad(e.call, call, 14);
        pad(e.loc, "JO89AA", 6);
        e.qrb = static_cast<uint16_t>(qrb);
        e.qte = static_cast<int16_t>(qte);
        e.qteBack = static_cast<int16_t>((qte + 180) % 360 + 1);
        e.qrbKnown = true;
        e.lastDate = static_cast<uint16_t>(dateCompress(last));
        e.bands = bands;
        e.qsoCount = static_cast<uint16_t>(count);
        e.namePos = -1;
        lookup.push_back(e);
    }
};

TEST(StatsClasses, DistanceClassesAndDirectionSectors)
{
    const struct {
        int value, cls, sector;
    } cases[] = {{0, 0, 0},     {29, 0, 0},    {30, 0, 1},   {99, 0, 3},     {100, 1, 3},   {359, 3, 11},
                 {360, 3, 0},   {1099, 10, 0}, {1100, 11, 0}, {5000, 11, 10}, {-30, 0, 11}, {720, 7, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(c.cls, stat_class(c.value)) << c.value;
        EXPECT_EQ(c.sector, stat_sector(c.value)) << c.value;
    }
}

// A QSO and a call-file station at bearing 360 are due north: sector 0.
TEST_F(StatsTest, BearingOf360CountsInSectorZero)
{
    station_of_file("SM6AAA", 250, 360);
    qso("1400", "SM6AAA", "JO89AA", 250, 360);
    const StatCounts c = stat_count(0, B144);
    EXPECT_EQ(1, c.wrkDir[0]);
    EXPECT_EQ(1, c.logDir[0]);
    EXPECT_EQ(0, c.wrkDir[11]);
    ASSERT_EQ(1, statToggel(0));
    EXPECT_EQ("-030    1    1  100", scr(3, 1 + 24, 19));
}

// Only QSOs with points on the band and call-file stations worked on the
// band, not before the back time and at least the minimum number of times.
TEST_F(StatsTest, CountsFollowTheBandBackTimeAndMinimum)
{
    qso("1400", "SM6AAA", "JO89AA", 150, 40);
    qso("1401", "SM6BBB", "JO89AA", 150, 40, 0);             // no points
    qso("1402", "SM6CCC", "JO89AA", 150, 40, 1, B432);        // other band
    station_of_file("SM6AAA", 150, 40, 1u << B144, "20240101", 1);
    station_of_file("SM6BBB", 150, 40, 1u << B432, "20240101", 5);  // other band
    station_of_file("SM6CCC", 150, 40, 1u << B144, "20230404", 5);  // 13 months ago
    station_of_file("SM6DDD", 150, 40, 1u << B144, "20230604", 2);  // 11 months ago
    const struct {
        int back, min, wrk;
    } cases[] = {{0, 0, 3}, {12, 0, 2}, {12, 2, 1}, {0, 5, 1}, {0, 6, 0}};
    for (const auto &k : cases) {
        statistics.set.backTime = static_cast<int16_t>(k.back);
        statistics.set.minQso = static_cast<int16_t>(k.min);
        statistics.set.earliestDay = static_cast<int16_t>(dateCompress("20240504") - 31 * k.back);
        const StatCounts c = stat_count(0, B144);
        EXPECT_EQ(k.wrk, c.wrkDist[1]) << k.back << " " << k.min;
        EXPECT_EQ(1, c.logDist[1]);
        EXPECT_EQ(1, c.logDir[1]);
    }
}

// Call-file stations whose distance is not computed yet are counted at
// their real distance, not in the first class and sector.
TEST_F(StatsTest, StationsNotYetComputedCountAtTheirDistance)
{
    std::strcpy(station.locator, "JO99AA");
    station_of_file("SM6AAA", 0, 0);
    lookup[0].qteBack = 0;
    lookup[0].qrbKnown = false;  // not measured yet by the background pass
    const StatCounts c = stat_count(0, B144);
    EXPECT_EQ(0, c.wrkDist[0]);
    EXPECT_EQ(1, c.wrkDist[1]);  // about 111 km
    EXPECT_EQ(1, c.wrkDir[9]);   // due west
}

TEST_F(StatsTest, DistanceAndDirectionView)
{
    station_of_file("SM6AAA", 50, 10);
    station_of_file("SM6BBB", 60, 200);
    station_of_file("SM6CCC", 1500, 359);
    qso("1400", "SM6AAA", "JO89AA", 50, 10);
    qso("1401", "SM7ZZZ", "JO89AA", 1050, 100);
    ASSERT_EQ(1, statToggel(0));
    EXPECT_EQ(4, lookup_disp);
    EXPECT_EQ("Distance", win_row(0).substr(0, 8));
    EXPECT_EQ("144 MHz", scr(1, 1 + 22 - 3, 7));
    EXPECT_EQ("Direction", scr(1, 1 + 36, 9));
    EXPECT_EQ("  km   Wrk  Log    % │   Deg  Wrk  Log    %", win_row(1));
    EXPECT_EQ("- 100    2    1   50 │  -030    1    1  100", win_row(2));
    EXPECT_EQ("- 200    0    0  --- │  -060    0    0  ---", win_row(3));
    EXPECT_EQ("- 400    0    0  --- │  -120    0    1  ---", win_row(5));
    EXPECT_EQ("-1100    0    1  --- │  -330    0    0  ---", win_row(12));
    EXPECT_EQ("   >     1    0    0 │  -360    1    0    0", win_row(13));
    EXPECT_EQ("-210    1    0    0", scr(1 + 8, 1 + 24, 19));
}

TEST_F(StatsTest, CountsThatDoNotFitAreShortenedInsideTheirColumn)
{
    for (int i = 0; i < 12000; ++i)
        station_of_file("SM5AAA", 50, 10);
    for (int i = 0; i < 3; ++i)
        station_of_file("SM5BBB", 250, 100);
    for (int i = 0; i < 40; ++i)
        qso("1400", "SM5CCC", "JO89AA", 250, 100);
    ASSERT_EQ(1, statToggel(0));
    EXPECT_EQ("- 100  12k    0    0 │  -030  12k    0    0", win_row(2));
    // 40 QSOs of 3 stations: 1333 % stays in the column too.
    EXPECT_EQ("- 300    3   40   1k │  -090    0    0  ---", win_row(4));
    EXPECT_EQ("-120    3   40   1k", scr(1 + 5, 1 + 24, 19));
    // The window's right edge stays where it is.
    for (int r = 2; r < 14; ++r)
        EXPECT_EQ("\u2502", scr(1 + r, 46, 1)) << r;

    statistics.view = 6;
    lookup_disp = 1;
    ASSERT_EQ(1, statToggel(0));
    EXPECT_EQ("5   12k   40    0     │     5    0    0  ---", win_row(7)) << win_row(7);
}

TEST(StatsCounts, ShortenedFormsOfEveryWidth)
{
    struct Case {
        long n;
        const char *text;
    } const cases[] = {{0, "  0"},      {999, "999"},     {1000, " 1k"},     {12000, "12k"},  {99999, "99k"},
                       {100000, ".1M"}, {250000, ".2M"},  {1000000, " 1M"}, {99999999, "99M"}, {100000000, "***"},
                       {-1, "***"}};
    for (const Case &c : cases)
        EXPECT_EQ(c.text, stat_count_text(c.n)) << c.n;
}

TEST_F(StatsTest, DistrictView)
{
    station_of_file("SM5AAA", 10, 10);
    station_of_file("SA5BBB", 10, 10);
    station_of_file("OH2CCC", 10, 10);
    station_of_file("DL1DDD", 10, 10);
    qso("1400", "SM5AAA", "JO89AA", 10, 10);
    qso("1401", "OH9EEE", "KP20AA", 10, 10);
    qso("1402", "7S5FFF", "JO89AA", 10, 10);
    statistics.view = 6;
    lookup_disp = 1;
    ASSERT_EQ(1, statToggel(0));
    EXPECT_EQ("SM", win_row(0).substr(0, 2));
    EXPECT_EQ("OH", scr(1, 1 + 43, 2));
    EXPECT_EQ("  SM   Wrk  Log    % │    OH  Wrk  Log    %", win_row(1));
    EXPECT_EQ("0     0    0  ---     │     0    0    0  ---", win_row(2));
    EXPECT_EQ("2     0    0  ---     │     2    1    0    0", win_row(4));
    EXPECT_EQ("5     2    2  100     │     5    0    0  ---", win_row(7));
    EXPECT_EQ("│     8    0    0  ---", win_row(10).substr(22));
    EXPECT_EQ("│     9    0    1  ---", win_row(11).substr(22));
    EXPECT_EQ(std::string::npos, win_row(10).substr(0, 22).find_first_not_of(' '));
}

// Views 1 to 5: the heading centred on line 0 and the band's list below.
TEST_F(StatsTest, ListViews)
{
    qso("1400", "OH2AA", "KP20LE", 800, 60);
    qso("1405", "SM6XYZ", "JO57XQ", 400, 250);
    qso("1410", "SM7HRD", "JO65AA", 0, 0, 0, B144, 'H');
    qso("1415", "SM7NC", "JO65AA", 0, 0, 0, B144, 'C');
    const struct {
        int view;
        const char *heading;
        int row;
        const char *first;
    } cases[] = {{1, "Top list for 144 MHz", 2, " 1400  OH2AA             KP20LE    800   60"},
                 {2, "Loc list for 144 MHz", 1, " JO57: 1 KP20: 1"},
                 {4, "Not complete QSO list for 144 MHz", 1, " 1415z:SM7NC"},
                 {5, "Heard station list for 144 MHz", 1, " 1410z:SM7HRD"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.view);
        statistics.view = c.view;
        statistics.band = B144;
        lookup_disp = 1;
        ASSERT_EQ(1, statToggel(0));
        const int col = 22 - static_cast<int>(std::strlen(c.heading)) / 2;
        EXPECT_EQ(c.heading, scr(1, 1 + col, static_cast<int>(std::strlen(c.heading))));
        EXPECT_EQ(c.first, win_row(c.row).substr(0, std::strlen(c.first)));
    }
    statistics.view = 1;
    lookup_disp = 1;
    ASSERT_EQ(1, statToggel(0));
    EXPECT_EQ("Time  Call              Loc        km  deg", win_row(1));
    EXPECT_EQ(" 1405  SM6XYZ            JO57XQ    400  250", win_row(3));
    statistics.view = 3;
    lookup_disp = 1;
    ASSERT_EQ(1, statToggel(0));
    EXPECT_EQ("DXCC list for 144 MHz", scr(1, 1 + 22 - 10, 21));
}

// Ctrl-W typed in the contest run: the key goes through the priority chain
// to the run's hot keys; 1 when a handler took it.
int press_ctrl_w()
{
    headless_key(CTRL_W, 4);
    uint16_t key = 0;
    int shift = 0;
    key_prio(&key, &shift);
    return key == 0 ? 1 : 0;
}

// The hot key shows the statistics in the last view, then steps the views
// round; a new entry band keeps the view; the redraw call draws only while
// the statistics are shown and never steps.
TEST_F(StatsTest, HotKeyStepsTheViewsAndFollowsTheEntryBand)
{
    ASSERT_EQ(1, key_s_prio(1, dorven_hotkey));
    qso("1400", "OH2AA", "KP20LE", 800, 60);
    statistics.view = 5;
    lookup_disp = 1;  // the call search is shown
    EXPECT_EQ(0, statToggel(1));
    EXPECT_EQ(1, lookup_disp);

    ASSERT_EQ(1, press_ctrl_w());
    EXPECT_EQ(5, statistics.view);
    EXPECT_EQ(4, lookup_disp);
    EXPECT_NE(std::string::npos, win_row(0).find("Heard station list for 144 MHz"));
    ASSERT_EQ(1, press_ctrl_w());
    EXPECT_EQ(6, statistics.view);
    EXPECT_EQ("SM", win_row(0).substr(0, 2));
    ASSERT_EQ(1, press_ctrl_w());
    EXPECT_EQ(0, statistics.view);
    EXPECT_EQ("Distance", win_row(0).substr(0, 8));
    ASSERT_EQ(1, press_ctrl_w());
    EXPECT_EQ(1, statistics.view);

    entry_line(B432);
    ASSERT_EQ(1, press_ctrl_w());
    EXPECT_EQ(1, statistics.view);
    EXPECT_EQ(B432, statistics.band);
    EXPECT_NE(std::string::npos, win_row(0).find("Top list for 432 MHz"));

    entry_line(B144);
    ASSERT_EQ(1, statToggel(1));
    EXPECT_EQ(1, statistics.view);
    EXPECT_EQ(B144, statistics.band);
    EXPECT_NE(std::string::npos, win_row(0).find("Top list for 144 MHz"));
}

// Without a lookup window nothing is drawn into another window.
TEST_F(StatsTest, NothingWithoutTheLookupWindow)
{
    del_win(&look_win);
    EXPECT_EQ(0, statToggel(0));
    EXPECT_EQ(0, lookup_disp);
}

std::string block(int back, int earliest, int min)
{
    std::string b(16, '\0');
    const int v[] = {back, earliest, min};
    for (int i = 0; i < 3; ++i) {
        b[2 * i] = static_cast<char>(v[i] & 0xff);
        b[2 * i + 1] = static_cast<char>((v[i] >> 8) & 0xff);
    }
    return b;
}

// The dialog writes the 16-byte block; statInit reads it back and computes
// the earliest day from today.
TEST_F(StatsTest, SetupDialogWritesTheSettingsAndInitReadsThem)
{
    auto names = [] {
        std::set<std::string> n;
        for (const auto &f : std::filesystem::directory_iterator("INTERNAL"))
            n.insert(f.path().filename().string());
        return n;
    };
    const std::set<std::string> before = names();
    headless_type("b12");
    headless_key(KEY_ENTER);
    headless_type("q3");
    headless_key(KEY_ENTER);
    headless_key(KEY_ESC);
    ASSERT_EQ(1, statSetup());
    std::set<std::string> new_files;
    for (const std::string &n : names())
        if (!before.count(n))
            new_files.insert(n);
    const int today = dateCompress("20240504");
    EXPECT_EQ(block(12, today - 372, 3), TempWorkDir::get("INTERNAL/STAT.SET"));
    EXPECT_EQ(std::set<std::string>{"STAT.SET"}, new_files) << "no temporary file left behind";

    statistics = StatState{};
    statistics.view = 4;
    statInit();
    EXPECT_EQ(0, statistics.view);
    EXPECT_EQ(12, statistics.set.backTime);
    EXPECT_EQ(3, statistics.set.minQso);
    EXPECT_EQ(today - 372, statistics.set.earliestDay);
}

// The dialog redraws the statistics when they are shown.
TEST_F(StatsTest, SetupRedrawsTheShownStatistics)
{
    station_of_file("SM6AAA", 50, 10, 1u << B144, "20240101", 1);
    ASSERT_EQ(1, statToggel(0));
    EXPECT_EQ("- 100    1    0    0", win_row(2).substr(0, 20));
    headless_type("q2");
    headless_key(KEY_ENTER);
    headless_key(KEY_ESC);
    ASSERT_EQ(1, statSetup());
    EXPECT_EQ("- 100    0    0  ---", win_row(2).substr(0, 20));
}

// A missing, short or out-of-range STAT.SET leaves the settings as they were.
TEST_F(StatsTest, BadSettingsFileKeepsTheSettings)
{
    const struct {
        const char *what;
        bool present;
        std::string bytes;
    } cases[] = {{"missing", false, ""},
                 {"short", true, block(5, 100, 5).substr(0, 5)},
                 {"empty", true, ""},
                 {"back time out of range", true, block(500, 100, 5)},
                 {"minimum out of range", true, block(5, 100, -1)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("INTERNAL/STAT.SET");
        if (c.present)
            TempWorkDir::put("INTERNAL/STAT.SET", c.bytes);
        statistics.set = StatSettings{7, 1234, 4};
        EXPECT_EQ(0, stat_read());
        EXPECT_EQ(7, statistics.set.backTime);
        EXPECT_EQ(1234, statistics.set.earliestDay);
        EXPECT_EQ(4, statistics.set.minQso);
    }
    TempWorkDir::put("INTERNAL/STAT.SET", block(9, 100, 2));
    EXPECT_EQ(1, stat_read());
    EXPECT_EQ(9, statistics.set.backTime);
    EXPECT_EQ(2, statistics.set.minQso);
}

// A settings file that cannot be written is reported and not called saved.
TEST_F(StatsTest, UnwritableSettingsAreReported)
{
    ASSERT_EQ(1, setup_win_msg(1));
    TempWorkDir::put("INTERNAL/STAT.SET/in-the-way", "");
    headless_type("b12");
    headless_key(KEY_ENTER);
    headless_key(KEY_ESC);
    EXPECT_EQ(0, statSetup());
    EXPECT_NE(std::string::npos, headless_line(23).find("Can't write STAT.SET !"));
    EXPECT_TRUE(std::filesystem::is_directory("INTERNAL/STAT.SET"));
    setup_win_msg(0);
}

}  // namespace
