// The beacon, geography, logbook and note lists: the beacon reduction and its
// restore, the line filters of the searches, the searches and the note
// editors driven by keys on a headless screen with the fake clock.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bands/bands.h"
#include "model/config.h"
#include "core/listen.h"
#include "model/settings.h"
#include "geo/datetime.h"
#include "geo/locator.h"
#include "lists/reflists.h"
#include "log/logwin.h"
#include "model/qso.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "ui/edit.h"
#include "ui/window.h"
#include "tests/log/log_fixture.h"
#include "tests/support/headless_screen.h"

namespace {

constexpr time_t NOW = 1725633120;  // 2024-09-06 14:32:00 UTC

const char *const BEACONS = "SM5ABC.LOG/BEACON.TXT";
const char *const ORIGINAL = "info/bcn-org.txt";

// Own locator JO99AA. The 2 m section has one beacon next door, one about
// 600 km away and two lines with locators that give no distance; the 70 cm
// section has only the far one.
const std::string FULL_LIST = "* 2 m\r\n"
                              "144.412 SK5NEAR JO99AB  next door\r\n"
                              "144.471 OZ7FAR JO55WM\r\n"
                              "144.450 SK0BAD XX99ZZ\r\n"
                              "144.455 SK0CUT JO9\r\n"
                              "* 70 cm\r\n"
                              "432.471 OZ7FAR JO55WM\r\n";

int km_to(const char *loc)
{
    int16_t km = 0, qte = 0;
    get_qrb("JO99AA", loc, &km, &qte, nullptr);
    return km;
}

struct ListsTest : LogTest {
    void SetUp() override
    {
        headless_screen_start(NOW);
        edit_reset();
        LogTest::SetUp();
        setup_win_msg(1);
        wire_ports();  // the entry line reached through its port, as at start
        std::strcpy(my.beacon_file, "SM5ABC.LOG\\BEACON.TXT");
        std::strcpy(my.geogra_file, "INFO\\GEOGRA.TXT");
        TempWorkDir::put("info/.keep", "");
    }
    void TearDown() override
    {
        log_start_end(0);
        setup_win_msg(0);
        edit_reset();
        LogTest::TearDown();
        headless_screen_stop();
    }
    // Starts the log window over an empty log; the entry line is slot 0.
    static void start_log(const char *band)
    {
        ASSERT_EQ(1, log_start_end(1));
        read_log();
        check_log(0, 0);
        loggen[my.qso_current]->band = static_cast<int16_t>(bmp_number(BMP_BAND, band));
    }
    static bool on_screen(const std::string &text)
    {
        kit_flush();
        return headless_screen().find(text) != std::string::npos;
    }
};

// ------------------------------------------------------------ beacon reduction

TEST_F(ListsTest, ReductionKeepsTheNearBeaconsAndRestoresTheFullList)
{
    ASSERT_LT(km_to("JO99AB"), 300);
    ASSERT_GT(km_to("JO55WM"), 300);
    TempWorkDir::put(BEACONS, FULL_LIST);
    EXPECT_EQ(1, bcn_reduction("JO99AA", 300));
    EXPECT_EQ(FULL_LIST, TempWorkDir::get(ORIGINAL));
    EXPECT_EQ("*!JO99AA;300\r\n"
              "* 2 m\r\n"
              "144.412 SK5NEAR JO99AB  next door\r\n"
              "* 70 cm\r\n"
              " No beacon within selected range. \r\n",
              TempWorkDir::get(BEACONS));

    // The same locator and distance: nothing to do.
    const std::string reduced = TempWorkDir::get(BEACONS);
    EXPECT_EQ(0, bcn_reduction("JO99AA", 300));
    EXPECT_EQ(reduced, TempWorkDir::get(BEACONS));

    // Another distance: rebuilt from the full list, the far beacons come back
    // and the lines without a usable locator stay out.
    EXPECT_EQ(1, bcn_reduction("JO99AA", 20000));
    EXPECT_EQ("*!JO99AA;20000\r\n"
              "* 2 m\r\n"
              "144.412 SK5NEAR JO99AB  next door\r\n"
              "144.471 OZ7FAR JO55WM\r\n"
              "* 70 cm\r\n"
              "432.471 OZ7FAR JO55WM\r\n",
              TempWorkDir::get(BEACONS));
    EXPECT_EQ(FULL_LIST, TempWorkDir::get(ORIGINAL));

    // Distance 0 restores the full list; a plain list stays as it is.
    EXPECT_EQ(1, bcn_reduction("JO99AA", 0));
    EXPECT_EQ(FULL_LIST, TempWorkDir::get(BEACONS));
    EXPECT_EQ(0, bcn_reduction("JO99AA", 0));
    EXPECT_EQ(FULL_LIST, TempWorkDir::get(BEACONS));
}

TEST_F(ListsTest, ReductionForAnotherLocatorAndWithoutFiles)
{
    TempWorkDir::put(BEACONS, FULL_LIST);
    ASSERT_EQ(1, bcn_reduction("JO99AA", 300));
    // From the far beacon's own square only it is left in range.
    EXPECT_EQ(1, bcn_reduction("JO55WM", 10));
    const std::string text = TempWorkDir::get(BEACONS);
    EXPECT_EQ(0u, text.find("*!JO55WM;10\r\n"));
    EXPECT_EQ(std::string::npos, text.find("SK5NEAR"));
    EXPECT_NE(std::string::npos, text.find("432.471 OZ7FAR JO55WM"));
    // No distance is measured from a text that is no locator.
    EXPECT_EQ(0, bcn_reduction("XX", 300));
    EXPECT_EQ(text, TempWorkDir::get(BEACONS));
    // Far from every beacon: each section says it kept none.
    EXPECT_EQ(1, bcn_reduction("KP20LE", 10));
    EXPECT_EQ("*!KP20LE;10\r\n* 2 m\r\n No beacon within selected range. \r\n"
              "* 70 cm\r\n No beacon within selected range. \r\n",
              TempWorkDir::get(BEACONS));

    // A missing beacon list is neither reduced nor made up.
    std::filesystem::remove(BEACONS);
    std::filesystem::remove(ORIGINAL);
    EXPECT_EQ(0, bcn_reduction("JO99AA", 300));
    EXPECT_EQ(0, bcn_reduction("JO99AA", 0));
    EXPECT_FALSE(std::filesystem::exists(BEACONS));

    // A reduced list whose full copy is gone is left as it was.
    TempWorkDir::put(BEACONS, "*!JO99AA;300\r\n* 2 m\r\n");
    EXPECT_EQ(-1, bcn_reduction("JO99AA", 500));
    EXPECT_EQ(-1, bcn_reduction("JO99AA", 0));
    EXPECT_EQ("*!JO99AA;300\r\n* 2 m\r\n", TempWorkDir::get(BEACONS));
}

// A write that fails (the disk full) leaves the beacon list as it was.
TEST_F(ListsTest, FailedReductionWriteKeepsTheBeaconList)
{
    std::string big = "* 2 m\r\n";
    for (int i = 0; i < 200; ++i)
        big += "144.412 SK5NEAR JO99AB  a beacon next door with a long comment\r\n";
    TempWorkDir::put(ORIGINAL, big);
    TempWorkDir::put(BEACONS, "*!JO99AA;1\r\n* 2 m\r\n No beacon within selected range. \r\n");
    const std::string before = TempWorkDir::get(BEACONS);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        _exit(bcn_reduction("JO99AA", 300) == -1 && bcn_reduction("JO99AA", 0) == -1 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(before, TempWorkDir::get(BEACONS));
    EXPECT_EQ(big, TempWorkDir::get(ORIGINAL));
}

TEST_F(ListsTest, RangeDialogStoresTheRangeAndReduces)
{
    TempWorkDir::put(BEACONS, FULL_LIST);
    headless_type("300");
    headless_key(KEY_ENTER);
    EXPECT_EQ(1, bcn_ans_reduction("JO99AA", 0));
    EXPECT_EQ(300, my.beacon_range);
    EXPECT_EQ(0u, TempWorkDir::get(BEACONS).find("*!JO99AA;300\r\n"));
    // Esc changes nothing.
    headless_key(KEY_ESC);
    EXPECT_EQ(0, bcn_ans_reduction("JO99AA", 300));
    EXPECT_EQ(300, my.beacon_range);
}

// ------------------------------------------------------------- line filters

TEST_F(ListsTest, BeaconLinesOfTheEntryBandOnly)
{
    start_log("144M");
    char near_line[80];
    int16_t km = 0, qte = 0;
    get_qrb("JO99AA", "JO99AB", &km, &qte, nullptr);
    std::snprintf(near_line, sizeof near_line, "%10.10s %-10.10s %-6.6s %5d km ->%3d", "144.412", "SK5NEAR",
                  "JO99AB", km, qte);
    struct Case {
        const char *search, *line;
        bool shown;
    };
    const Case cases[] = {
        {"", "144.412 SK5NEAR JO99AB  next door", true},
        {"SK5", "144.412\tSK5NEAR\tJO99AB", true},     // the call holds the text
        {"JO99", "144.412 SK5NEAR JO99AB", true},      // the locator does
        {"144.41", "144.412 SK5NEAR JO99AB", true},    // the frequency does
        {"OZ", "144.412 SK5NEAR JO99AB", false},       // none does
        {"", "432.430 SK5NEAR JO99AB", false},         // another band than the entry line's
        {"", "144.412 SK5NEAR XX99ZZ", false},         // no locator
        {"", "144.412 SK5NEAR JO", false},             // only a field
        {"", "144.412 SK5NEAR", false},                // missing locator
        {"", "* 2 m", false},                          // section header
        {"", "", false},
    };
    for (const Case &c : cases) {
        std::string out;
        EXPECT_EQ(c.shown ? 1 : 0, bcn_line(c.search, 0, c.line, out)) << c.search << " / " << c.line;
        if (c.shown) {
            EXPECT_EQ(near_line, out) << c.line;
        }
    }
}

TEST_F(ListsTest, GeographyAndLogbookLines)
{
    int16_t km = 0, qte = 0, back = 0;
    get_qrb("JO99AA", "JO65GQ", &km, &qte, &back);
    char expect[96];
    std::snprintf(expect, sizeof expect, "%-20.20s %-6.6s %5d km ->%3d <-%3d", "KOBENHAVN", "JO65GQ", km, qte, back);
    std::string out;
    EXPECT_EQ(1, geo_line("", 0, "KOBENHAVN JO65GQ Denmark", out));
    EXPECT_EQ(expect, out);
    EXPECT_EQ(1, geo_line("HAVN   ", 0, "KOBENHAVN\tJO65GQ", out));
    EXPECT_EQ(0, geo_line("JO65", 0, "KOBENHAVN JO65GQ", out));   // only the name is searched
    EXPECT_EQ(0, geo_line("", 0, "KOBENHAVN XX65GQ", out));
    EXPECT_EQ(0, geo_line("", 0, "KOBENHAVN", out));

    const char *qso = "20240504;1402;SM5XYZ;144M;x;59;x;59;JO89XX;more";
    EXPECT_EQ(1, logbook_line("", 0, qso, out));
    EXPECT_EQ("20240504 1402 SM5XYZ 144M 59 59 JO89XX", out);
    EXPECT_EQ(1, logbook_line("XYZ", 0, qso, out));       // field 3, the call
    EXPECT_EQ(1, logbook_line("202405", 0, qso, out));    // field 1, the date
    EXPECT_EQ(0, logbook_line("144M", 0, qso, out));      // no other field
    EXPECT_EQ(0, logbook_line("", 0, "DATE;TIME;CALL;BAND;x;S;x;R;LOC", out));
    EXPECT_EQ(0, logbook_line("", 0, "20240504;1402;SM5XYZ;144M;x;59;x;59", out));
}

// ------------------------------------------------------------------ searches

TEST_F(ListsTest, PickedBeaconGoesIntoTheEntryLine)
{
    TempWorkDir::put(BEACONS, FULL_LIST);
    start_log("144M");
    // The 70 cm beacon is not offered on 2 m: the second line is the far 2 m one.
    headless_keys({{KEY_DOWN}, {KEY_ENTER}});
    EXPECT_EQ(2, bcn_search(""));
    const QsoRecord &q = *loggen[my.qso_current];
    EXPECT_STREQ("BCN", q.rxRst);
    EXPECT_STREQ("OZ7FAR        ", q.call);
    EXPECT_STREQ("JO55WM", q.loc);
    EXPECT_DOUBLE_EQ(144.471, q.freq);
    EXPECT_EQ(bmp_number(BMP_MODE, "CW"), q.mode);

    EXPECT_EQ(0, bcn_search("PA0"));
    EXPECT_TRUE(on_screen("No beacon found !"));
}

TEST_F(ListsTest, SearchesOfMissingListsSayNothingWasFound)
{
    EXPECT_EQ(0, geo_search(""));
    EXPECT_TRUE(on_screen("No hit in geographic search !"));
    EXPECT_EQ(0, bcn_search(""));
    EXPECT_TRUE(on_screen("No beacon found !"));
}

TEST_F(ListsTest, GeographySearchShowsMatchingPlaces)
{
    TempWorkDir::put("INFO/GEOGRA.TXT", "STOCKHOLM JO99AH\r\nUPPSALA JO89TU\r\nOSLO JO59JV\r\n");
    headless_key(KEY_ESC);
    EXPECT_EQ(1, geo_search("UPP           "));
    headless_key(KEY_ESC);
    EXPECT_EQ(3, geo_search(""));
}

// A single logbook is searched once and the search ends; with two the year
// is asked again until Esc.
TEST_F(ListsTest, LogbookSearchByYear)
{
    TempWorkDir::put("SM5ABC.LOG/LOG_2023.TXT", "20230506;1402;SM5XYZ;144M;x;59;x;59;JO89XX;\r\n");
    headless_key(KEY_ESC);  // leaves the browser; no second year question
    EXPECT_EQ(1, logbook_search("SM5XYZ"));
    EXPECT_EQ(0, headless_keys_left());

    TempWorkDir::put("SM5ABC.LOG/LOG_2024.TXT", "20240504;1402;OH2AA;432M;x;59;x;59;KP20LE;\r\n");
    headless_keys({{KEY_DOWN}, {KEY_ENTER}, {KEY_ENTER}, {KEY_ESC}, {KEY_ESC}});
    EXPECT_EQ(1, logbook_search("SM5XYZ"));  // 2024: nothing; 2023: one line; then Esc
    EXPECT_TRUE(on_screen("No hit in logbook search !"));
}

// --------------------------------------------------------------------- notes

TEST_F(ListsTest, NoteTitledByTheQsoGoesToTheYearsFile)
{
    start_log("144M");
    QsoRecord &q = *loggen[my.qso_current];
    q.when = getsecs("20240906", "1432");
    std::snprintf(q.call, sizeof q.call, "%-14s", "SM5XYZ");
    headless_key(KEY_ENTER);  // "Title as qso call"
    headless_type("Antenna down");
    headless_key(KEY_ESC);
    headless_key('y');
    EXPECT_EQ(1, note_add());
    std::string expect = "*\\20240906 1432 SM5XYZ\r\nAntenna down\r\n";
    for (int i = 0; i < 9; ++i)
        expect += "\r\n";
    EXPECT_EQ(expect, TempWorkDir::get("SM5ABC.LOG/NOTE2024.TXT"));
    EXPECT_TRUE(on_screen("Save !"));
}

TEST_F(ListsTest, NoteWithOwnTitleAndNoteNotSaved)
{
    // No QSO time: the typed title under the current log time.
    headless_type("Rain");
    headless_key(KEY_ENTER);
    headless_type("Wet");
    headless_key(KEY_ESC);
    headless_key('y');
    EXPECT_EQ(1, note_add());
    EXPECT_EQ(0u, TempWorkDir::get("SM5ABC.LOG/NOTE2024.TXT").find("*\\20240906 1432 Rain\r\nWet\r\n"));
    // Esc without a change saves nothing.
    const std::string before = TempWorkDir::get("SM5ABC.LOG/NOTE2024.TXT");
    headless_type("Calm");
    headless_key(KEY_ENTER);
    headless_key(KEY_ESC);
    EXPECT_EQ(0, note_add());
    EXPECT_EQ(before, TempWorkDir::get("SM5ABC.LOG/NOTE2024.TXT"));
}

const std::string NOTES = "*\\20240906 1432 SM5XYZ\r\nfirst\r\n"
                          "*\\20240906 1500 Rain\r\nsecond\r\n"
                          "*\\20240906 1600 Last\r\nthird\r\n";

TEST_F(ListsTest, NoteViewEditsTheChosenRecordOnly)
{
    TempWorkDir::put("SM5ABC.LOG/NOTE2024.TXT", NOTES);
    headless_keys({{KEY_DOWN}, {KEY_ENTER}});  // the second record
    headless_type("Very ");
    headless_key(KEY_ESC);
    headless_key('y');
    EXPECT_EQ(1, note_disp(0));
    std::string expect = "*\\20240906 1432 SM5XYZ\r\nfirst\r\n*\\20240906 1500 Rain\r\nVery second\r\n";
    for (int i = 0; i < 9; ++i)
        expect += "\r\n";
    expect += "*\\20240906 1600 Last\r\nthird\r\n";
    EXPECT_EQ(expect, TempWorkDir::get("SM5ABC.LOG/NOTE2024.TXT"));
    EXPECT_TRUE(on_screen("Information saved..."));
}

TEST_F(ListsTest, RecordFileKeepsLinesBeyondTheEditorAndFilters)
{
    std::string text = "*\\LONG\r\n";
    for (int i = 1; i <= 12; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    text += "*\\OTHER\r\nx\r\n";
    TempWorkDir::put("SM5ABC.LOG/INFO.TXT", text);
    InfoFile desc;
    desc.path = "SM5ABC.LOG\\INFO.TXT";
    desc.filter = "OTH and more";
    desc.menu_title = "List";
    headless_type("y");  // the only match opens at once
    headless_key(KEY_ESC);
    headless_key('y');
    EXPECT_EQ(1, svf_info(&desc));
    std::string after = TempWorkDir::get("SM5ABC.LOG/INFO.TXT");
    EXPECT_EQ(0u, after.find(text.substr(0, text.find("*\\OTHER"))));
    EXPECT_NE(std::string::npos, after.find("*\\OTHER\r\nyx\r\n"));

    // The long record: the two lines the editor cannot hold stay behind it.
    desc.filter = "LONG";
    headless_type("A");
    headless_key(KEY_ESC);
    headless_key('y');
    EXPECT_EQ(1, svf_info(&desc));
    after = TempWorkDir::get("SM5ABC.LOG/INFO.TXT");
    EXPECT_EQ(0u, after.find("*\\LONG\r\nAline 1\r\n line 2\r\n"));
    EXPECT_NE(std::string::npos, after.find("line 10\r\nline 11\r\nline 12\r\n*\\OTHER"));

    desc.filter = "NONE";
    EXPECT_EQ(-1, svf_info(&desc));
    desc.path = "SM5ABC.LOG\\MISSING.TXT";
    EXPECT_EQ(-2, svf_info(&desc));
}

TEST_F(ListsTest, NoteViewWithoutNotes)
{
    EXPECT_EQ(0, note_disp(0));
    EXPECT_TRUE(on_screen("No information in note file !"));
    TempWorkDir::put("SM5ABC.LOG/NOTE2023.TXT", "no records here\r\n");
    EXPECT_EQ(0, note_disp(0));
    EXPECT_TRUE(on_screen("No information in note file !"));
}

// A note file whose rewrite fails stays whole, and no success is reported.
TEST_F(ListsTest, FailedNoteRewriteKeepsTheFile)
{
    std::string big = NOTES;
    for (int i = 0; i < 120; ++i)
        big += "*\\20240906 17" + std::to_string(10 + i % 50) + " More\r\nsome text of the note\r\n";
    TempWorkDir::put("SM5ABC.LOG/NOTE2024.TXT", big);
    ASSERT_LT(4096u, big.size());
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        InfoFile desc;
        desc.path = "SM5ABC.LOG\\NOTE2024.TXT";
        desc.filter = "Rain";
        headless_type("x");
        headless_key(KEY_ESC);
        headless_key('y');
        const int r = svf_info(&desc);
        _exit(r == -3 && !on_screen("Information saved...") && on_screen("Can't open file !") ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(big, TempWorkDir::get("SM5ABC.LOG/NOTE2024.TXT"));
    for (const auto &e : std::filesystem::directory_iterator("SM5ABC.LOG"))
        EXPECT_NE('.', e.path().filename().string()[0]) << "a work file was left: " << e.path();
}

} // namespace
