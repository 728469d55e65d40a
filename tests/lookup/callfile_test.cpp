// The call file database: reading and writing INFO\CALLFILE\<name>.TXT,
// worked stations added, names, the hidden call file, the background sort
// and distances.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "core/listen.h"
#include "model/settings.h"
#include "geo/datetime.h"
#include "geo/locator.h"
#include "input/keys.h"
#include "model/qso.h"
#include "lookup/callfile.h"
#include "lookup/lookwin.h"
#include "platform/screen.h"
#include "tests/log/log_fixture.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/temp_dir.h"
#include "ui/edit.h"
#include "ui/window.h"
#include "util/text.h"

namespace {

const char *const CALLFILE = "INFO/CALLFILE/TEST.TXT";
const std::string HEADER = "*  LINE BEGINING WITH '*' IS REMARKE LINES !\r\n"
                           "*  USE ONLY UPPERCASE LETTER IN THIS FILE  !\r\n"
                           "*  CALL   LOCATOR   LAST DATE   # OF QSO   BAND BAND...\r\n";

struct CallfileTest : ::testing::Test {
    TempWorkDir dir;

    void SetUp() override
    {
        settings_reset();
        config_records_reset();
        bmp_reset();
        key_reset();
        lookup_reset();
        TempWorkDir::put("INTERNAL/.keep", "");
        wire_ports();  // the lookup window reached through its port, as at start
        TempWorkDir::put("INFO/CALLFILE/.keep", "");
        sample_contest_bands();
        copy_text(my.callfile_name, "TEST");
    }

    void TearDown() override
    {
        lookup_reset();
        key_reset();
        bmp_clear();
        bmp_reset();
        settings_reset();
        config_records_reset();
    }

    static std::string call(int slot) { return trim_right_text(lookup[slot].call); }
    static std::string file() { return TempWorkDir::get(CALLFILE); }
    static int day(const char *date) { return lookup_date(date); }
    static int find(const char *c)
    {
        for (int i = 0; i < lookup_entries(); ++i)
            if (call(i) == c)
                return i;
        return -1;
    }
};

// A call of the generated files: X, five digits, AB (always a valid call).
std::string gen_call(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "X%05dAB", n);
    return text;
}

std::string gen_loc(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%c%c%d%dAA", 'A' + n % 18, 'A' + n / 18 % 18, n / 324 % 10, n / 3240 % 10);
    return text;
}

std::string gen_file(int stations)
{
    std::string text = "* generated\r\n";
    for (int n = 0; n < stations; ++n)
        text += gen_call(n) + " " + gen_loc(n) + " 20240504 2 144M\r\n";
    return text;
}

} // namespace

TEST_F(CallfileTest, RoundTripKeepsEveryFieldInThePaddedLayout)
{
    TempWorkDir::put(CALLFILE, "* my own remark\r\n"
                               "SM5ABC JO89XX 20240504 3 144M 432M\r\n"
                               "OH2XY.   KP20LE   20230101   1   122G  144M  76G\r\n"
                               "G4BAD ZZ11AA 20240101 1 144M\r\n"
                               "DL1AAA JO51\r\n"
                               "F1XX\r\n");
    ASSERT_EQ(1, lookup_start_end(1));
    ASSERT_EQ(3, lookup_entries());  // the locator beyond R and the line without one are dropped
    EXPECT_EQ("DL1AAA", call(0));    // sorted by call
    EXPECT_EQ("OH2XY", call(1));
    EXPECT_EQ("SM5ABC", call(2));
    const CallEntry &s = lookup[2];
    EXPECT_STREQ("JO89XX", s.loc);
    EXPECT_EQ(day("20240504"), s.lastDate);
    EXPECT_EQ(3, s.qsoCount);
    EXPECT_EQ((1u << 1) | (1u << 2), s.bands);
    EXPECT_EQ(-1, s.namePos);
    EXPECT_EQ(0, lookup[0].lastDate);
    EXPECT_EQ(0, lookup[0].qsoCount);
    EXPECT_STREQ("JO51  ", lookup[0].loc);
    ASSERT_EQ(2, no_other_band);
    EXPECT_STREQ("122G", other_text[0]);  // four characters kept whole
    EXPECT_STREQ("76G", other_text[1]);
    EXPECT_EQ(3u, lookup[1].otherBands);
    ASSERT_EQ(3u, locup.size());
    EXPECT_STREQ("JO51", locup[0].data());
    EXPECT_STREQ("JO89", locup[1].data());
    EXPECT_STREQ("KP20", locup[2].data());

    ASSERT_EQ(1, lookup_start_end(0));
    EXPECT_EQ(HEADER +
                  "DL1AAA           JO51     19700101   0   \r\n"
                  "OH2XY            KP20LE   20230101   1   144M  122G  76G  \r\n"
                  "SM5ABC           JO89XX   20240504   3   144M  432M  \r\n",
              file());
    // No temporary file is left beside it.
    int files = 0;
    for (const auto &e : std::filesystem::directory_iterator("INFO/CALLFILE"))
        files += e.path().filename() != ".keep";
    EXPECT_EQ(1, files);

    // Read again, the file is written back the same.
    const std::string once = file();
    ASSERT_EQ(1, lookup_start_end(1));
    EXPECT_EQ(3, lookup_entries());
    lookup_start_end(0);
    EXPECT_EQ(once, file());
}

TEST_F(CallfileTest, MissingCallFileIsCreatedOnlyWhenStationsExist)
{
    ASSERT_EQ(1, lookup_start_end(1));
    lookup_start_end(0);
    EXPECT_FALSE(std::filesystem::exists(CALLFILE));
    ASSERT_EQ(1, lookup_start_end(1));
    EXPECT_EQ(1, add_lookup(LK_QSO, "SM5ABC        ", "JO89XX", 1, "20240504"));
    lookup_start_end(0);
    EXPECT_EQ(HEADER + "SM5ABC           JO89XX   20240504   1   144M  \r\n", file());
}

TEST_F(CallfileTest, ResetTakesTheLookupWindowDownWithTheTable)
{
    headless_screen_start(1714827600);
    TempWorkDir::put(CALLFILE, "SM5ABC JO89XX 20240504 3 144M\r\n");
    ASSERT_EQ(1, lookup_start_end(1));
    ASSERT_TRUE(kit_is_shown(look_win.handle));
    lookup_reset();
    EXPECT_EQ(nullptr, look_win.handle);
    EXPECT_EQ(0, lookup_entries());
    // Opened again, the table gets a window of its own.
    ASSERT_EQ(1, lookup_start_end(1));
    EXPECT_TRUE(kit_is_shown(look_win.handle));
    lookup_start_end(0);
    headless_screen_stop();
}

TEST_F(CallfileTest, AFullTableOfStationsIsKeptAndWrittenBackWhole)
{
    ASSERT_GE(LOOKUP_CAPACITY, 200000);
    TempWorkDir::put(CALLFILE, gen_file(LOOKUP_CAPACITY));  // capacity + 1 lines with the remark
    ASSERT_EQ(1, lookup_start_end(1));
    ASSERT_EQ(LOOKUP_CAPACITY, lookup_entries());
    EXPECT_EQ(0, lookup_limit_reached());
    EXPECT_EQ(gen_call(LOOKUP_CAPACITY - 1), call(LOOKUP_CAPACITY - 1));
    EXPECT_EQ(static_cast<std::size_t>(LOOKUP_CAPACITY < LOCUP_CAPACITY ? LOOKUP_CAPACITY : LOCUP_CAPACITY),
              locup.size());
    lookup_start_end(0);
    const std::string text = file();
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    EXPECT_EQ(3 + LOOKUP_CAPACITY, lines);
    char last[64];
    std::snprintf(last, sizeof last, "%-14s   %s   20240504   2   144M  \r\n", gen_call(LOOKUP_CAPACITY - 1).c_str(),
                  gen_loc(LOOKUP_CAPACITY - 1).c_str());
    EXPECT_NE(std::string::npos, text.find(last));
}

TEST_F(CallfileTest, CallFileLongerThanTheTableIsNeverWrittenBack)
{
    const std::string original = gen_file(LOOKUP_CAPACITY + 1);
    TempWorkDir::put(CALLFILE, original);
    ASSERT_EQ(1, lookup_start_end(1));
    EXPECT_EQ(LOOKUP_CAPACITY, lookup_entries());
    EXPECT_EQ(0, lupr_read_write(0, "TEST"));
    lookup_start_end(0);
    EXPECT_EQ(original, file());
}

TEST_F(CallfileTest, ACtrlZInsideTheFileNeitherEndsTheReadNorTheFile)
{
    // Call files joined byte for byte: the first part's closing Ctrl-Z stands
    // on a line of its own or before the next part's first station.
    const char *const joins[] = {"\x1A\r\n", "\x1A"};
    for (const char *join : joins) {
        TempWorkDir::put(CALLFILE, "SM1AAA JO89AA 20240101 1 144M\r\n" + std::string(join) +
                                       "SM2BBB JO89BB 20240101 1 144M\r\nSM3CCC JO89CC 20240101 1 144M\r\n");
        ASSERT_EQ(1, lookup_start_end(1));
        EXPECT_EQ(3, lookup_entries());
        EXPECT_EQ(1, select_callfile("OTHER"));  // written back on the switch
        lookup_start_end(0);
        EXPECT_EQ(HEADER + "SM1AAA           JO89AA   20240101   1   144M  \r\n"
                           "SM2BBB           JO89BB   20240101   1   144M  \r\n"
                           "SM3CCC           JO89CC   20240101   1   144M  \r\n",
                  file());
        copy_text(my.callfile_name, "TEST");
    }
}

TEST_F(CallfileTest, AddingWorkedStationsOfEveryKind)
{
    TempWorkDir::put(CALLFILE, HEADER + "SM5ABC JO89XX 20230101 3 432M\r\nSM5ABC JO89XW 20230101 1 432M\r\n");
    ASSERT_EQ(1, lookup_start_end(1));

    // A saved QSO of a known station adds to the entry whose locator matches exactly.
    EXPECT_EQ(0, add_lookup(LK_QSO, "SM5ABC        ", "JO89XW", 1, "20240504"));
    const int xw = find("SM5ABC") + 1;  // the busier JO89XX comes first
    EXPECT_STREQ("JO89XW", lookup[xw].loc);
    EXPECT_EQ(2, lookup[xw].qsoCount);
    EXPECT_EQ(day("20240504"), lookup[xw].lastDate);
    EXPECT_EQ((1u << 1) | (1u << 2), lookup[xw].bands);
    EXPECT_EQ(3, lookup[xw - 1].qsoCount);
    // An older date does not lower the last date.
    add_lookup(LK_QSO, "SM5ABC", "JO89XW", 0, "20200101");
    EXPECT_EQ(day("20240504"), lookup[xw].lastDate);

    // A new call: 1, one line appended at once, distances known, square listed.
    const std::string before = file();
    EXPECT_EQ(1, add_lookup(LK_QSO, "OH2XY         ", "KP20LE", 2, "20240504"));
    EXPECT_EQ(before + "OH2XY            KP20LE   20240504   1   432M  \r\n", file());
    const CallEntry &oh = lookup.back();
    int16_t qrb = 0, qte = 0, back = 0;
    get_qrb("JO99AA", "KP20LE", &qrb, &qte, &back);
    EXPECT_TRUE(oh.qrbKnown);
    EXPECT_EQ(qrb, oh.qrb);
    EXPECT_EQ(qte, oh.qte);
    EXPECT_EQ(back, oh.qteBack);
    EXPECT_EQ(1, pendingSort);
    EXPECT_EQ("OH2XY", call(lookup_entries() - 1));  // appended until the next search
    sort_lookup_quick();
    EXPECT_EQ(0, pendingSort);
    EXPECT_EQ("OH2XY", call(0));

    // A station heard on the network: no date, the hidden call file gets it.
    EXPECT_EQ(1, add_lookup(LK_NET, "SM7XYZ", "JO65AB", 1, "20240504"));
    EXPECT_EQ(0, lookup.back().lastDate);
    EXPECT_EQ("2;SM7XYZ;JO65AB;144M;\r\n", TempWorkDir::get("INTERNAL/hcall.txt"));

    // Building from old logs: no line appended, no distance yet.
    const std::string before_build = file();
    EXPECT_EQ(1, add_lookup(LK_BUILD, "G4ABC", "IO91AA", 1, "20220101"));
    EXPECT_EQ(before_build, file());
    EXPECT_FALSE(lookup.back().qrbKnown);

    // A four-character locator is a station of its own.
    EXPECT_EQ(1, add_lookup(LK_QSO, "SM5ABC", "JO89", 1, "20240504"));
}

TEST_F(CallfileTest, OnlyValidCallsLocatorsAndDatesAreAdded)
{
    ASSERT_EQ(1, lookup_start_end(1));
    struct Case {
        const char *call, *loc;
        int added;
    } const cases[] = {
        {"SM5ABC", "JO89XX", 1}, {"SMABC", "JO89XX", 0},  {"S 5ABC", "JO89XX", 0},
        {"SM5;AB", "JO89XX", 0}, {"SM5ABCDEFGHIJKL", "JO89XX", 0}, {"SM5ABD", "JO", 0},
        {"SM5ABD", "JO8", 0},    {"SM5ABD", "JO89X", 0},  {"SM5ABD", "ZZ89XX", 0},
        {"SM5ABD", "", 0},       {"SM5ABD", "JO89", 1},   {"", "JO89XX", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.added, add_lookup(LK_QSO, c.call, c.loc, 1, "20240504")) << c.call << " " << c.loc;

    struct DateCase {
        const char *text;
        bool valid;
    } const dates[] = {{"19700101", true},  {"19691231", false}, {"20240229", true}, {"20230229", false},
                       {"20241301", false}, {"20240431", false}, {"20581231", true}, {"20590101", false},
                       {"2024050", false},  {"2024AB04", false}};
    for (const DateCase &d : dates)
        EXPECT_EQ(d.valid, lookup_date(d.text) >= 0) << d.text;

    // A bad date is no last date; the late dates of 2058 survive the file.
    EXPECT_EQ(1, add_lookup(LK_QSO, "OH1AA", "KP20LE", 1, "20231301"));
    EXPECT_EQ(0, lookup.back().lastDate);
    EXPECT_EQ(1, add_lookup(LK_QSO, "OH1AB", "KP20LE", 1, "20581231"));
    EXPECT_NE(std::string::npos, file().find("OH1AB            KP20LE   20581231   1"));

    CallEntry e;
    std::strcpy(e.call, "OH9XX");
    std::strcpy(e.loc, "KP20LE");
    e.lastDate = static_cast<uint16_t>(day("20240430") + 1);  // 31 April
    EXPECT_EQ(-2, addCompleteLookup(e));
    std::strcpy(e.call, "OHX");
    e.lastDate = 0;
    EXPECT_EQ(-2, addCompleteLookup(e));
}

TEST_F(CallfileTest, EntriesFromTheEditorGoToTheFileAndTheHiddenFile)
{
    ASSERT_EQ(1, lookup_start_end(1));
    CallEntry e;
    std::strcpy(e.call, "OH2XY");
    std::strcpy(e.loc, "KP20");
    e.qsoCount = 4;
    e.lastDate = static_cast<uint16_t>(day("20240504"));
    ASSERT_EQ(0, addCompleteLookup(e));
    EXPECT_EQ("OH2XY            KP20     20240504   4   \r\n", file());
    EXPECT_EQ("1;OH2XY;KP20;;\r\n", TempWorkDir::get("INTERNAL/hcall.txt"));
    EXPECT_TRUE(lookup.back().qrbKnown);
    EXPECT_STREQ("KP20", locup.back().data());
    addHiddenCallfile(0, "SM5ABC        ", "JO89XX", nullptr);
    addHiddenCallfile(2, "SM5A;BC", "JO89XX", "144M");  // a separator never reaches the file
    EXPECT_EQ("1;OH2XY;KP20;;\r\n0;SM5ABC;JO89XX;;\r\n", TempWorkDir::get("INTERNAL/hcall.txt"));
}

TEST_F(CallfileTest, FullTableRefusesHeardStationsButNeverAWorkedOne)
{
    headless_screen_start(1714827600);
    setup_win_msg(1);
    TempWorkDir::put(CALLFILE, gen_file(LOOKUP_CAPACITY));
    ASSERT_EQ(1, lookup_start_end(1));
    EXPECT_EQ(std::string::npos, headless_screen().find("Call file full"));
    // Heard on the network or typed into the editor: refused, said once.
    EXPECT_EQ(0, add_lookup(LK_NET, "SM5ABC", "JO89XX", 1, "20240504"));
    EXPECT_EQ(1, lookup_limit_reached());
    EXPECT_NE(std::string::npos, headless_screen().find("Call file full: no more stations added !"))
        << headless_screen();
    CallEntry e;
    std::strcpy(e.call, "SM5ABC");
    std::strcpy(e.loc, "JO89XX");
    EXPECT_EQ(-1, addCompleteLookup(e));
    // A worked station goes in past the capacity and into the file.
    EXPECT_EQ(1, add_lookup(LK_QSO, "G4ABC", "IO91WM", 1, "20240504"));
    EXPECT_EQ(LOOKUP_CAPACITY + 1, lookup_entries());
    EXPECT_EQ(0, add_lookup(LK_QSO, gen_call(7).c_str(), gen_loc(7).c_str(), 1, "20240504"));
    EXPECT_EQ(3, lookup[find(gen_call(7).c_str())].qsoCount);
    lookup_start_end(0);
    EXPECT_NE(std::string::npos, file().find("G4ABC            IO91WM   20240504   1   144M"));
    setup_win_msg(0);
    headless_screen_stop();
}

TEST_F(CallfileTest, CallFileLongerThanTheTableIsSaidAndAWorkedStationKept)
{
    headless_screen_start(1714827600);
    setup_win_msg(1);
    TempWorkDir::put(CALLFILE, gen_file(LOOKUP_CAPACITY + 2));
    ASSERT_EQ(1, lookup_start_end(1));
    EXPECT_EQ(1, lookup_limit_reached());
    EXPECT_NE(std::string::npos, headless_screen().find("Call file full: rest of file not read !"))
        << headless_screen();
    EXPECT_EQ(1, add_lookup(LK_QSO, "G4ABC", "IO91WM", 1, "20240504"));
    lookup_start_end(0);
    const std::string text = file();
    EXPECT_NE(std::string::npos, text.find(gen_call(LOOKUP_CAPACITY + 1)));  // the unread rest is kept
    EXPECT_NE(std::string::npos, text.find("G4ABC            IO91WM   20240504   1   144M"));
    setup_win_msg(0);
    headless_screen_stop();
}

TEST_F(CallfileTest, OtherBandsBeyondSixteenAreKept)
{
    std::string line = "SM5ABC JO89XX 20240504 1";
    for (int n = 0; n < 20; ++n)
        line += " " + std::to_string(100 + n) + "G";
    TempWorkDir::put(CALLFILE, line + "\r\n");
    ASSERT_EQ(1, lookup_start_end(1));
    EXPECT_EQ(20, no_other_band);
    EXPECT_EQ((1u << 20) - 1, lookup[0].otherBands);
    lookup_start_end(0);
    EXPECT_NE(std::string::npos, file().find("100G  101G") );
    EXPECT_NE(std::string::npos, file().find("119G  \r\n"));
}

TEST_F(CallfileTest, ChangingTheCallFileStartsFresh)
{
    TempWorkDir::put(CALLFILE, "SM5ABC JO89XX 20240504 1 144M 77G\r\n");
    const std::string other = "OH2XY KP20LE 20240504 2 432M\r\n";
    TempWorkDir::put("INFO/CALLFILE/OTHER.TXT", other);
    ASSERT_EQ(1, lookup_start_end(1));
    ASSERT_EQ(1, add_lookup(LK_QSO, "G4ABC", "IO91AA", 1, "20240504"));

    EXPECT_EQ(1, select_callfile("OTHER"));
    EXPECT_STREQ("OTHER", my.callfile_name);
    ASSERT_EQ(1, lookup_entries());
    EXPECT_EQ("OH2XY", call(0));
    ASSERT_EQ(1u, locup.size());
    EXPECT_STREQ("KP20", locup[0].data());
    EXPECT_EQ(0, no_other_band);
    EXPECT_EQ(0, pendingSort);
    EXPECT_EQ(other, TempWorkDir::get("INFO/CALLFILE/OTHER.TXT"));  // an existing file is not rewritten
    // The old file got everything of the run.
    EXPECT_NE(std::string::npos, file().find("G4ABC"));
    EXPECT_NE(std::string::npos, file().find("77G"));

    // A new name creates the file (the remark lines only).
    EXPECT_EQ(1, select_callfile("NEWONE"));
    EXPECT_EQ(0, lookup_entries());
    EXPECT_EQ(HEADER, TempWorkDir::get("INFO/CALLFILE/NEWONE.TXT"));
    // No name, or a name that would leave the directory.
    EXPECT_EQ(0, select_callfile("../X"));
    EXPECT_STREQ("NEWONE", my.callfile_name);
    EXPECT_EQ(0, select_callfile("_NONE"));
    EXPECT_STREQ("", my.callfile_name);
    EXPECT_EQ(0, lupr_read_write(0, my.callfile_name));
}

TEST_F(CallfileTest, ReopenedContestDoesNotCountItsQsosTwice)
{
    TempWorkDir::put(CALLFILE, "SM5ABC JO89XX 20230101 5 432M\r\n");
    // First run: two QSOs with a known station, one with a new one.
    ASSERT_EQ(1, lookup_start_end(1));
    add_lookup(LK_QSO, "SM5ABC", "JO89XX", 1, "20240504");
    add_lookup(LK_QSO, "SM5ABC", "JO89XX", 2, "20240504");
    add_lookup(LK_QSO, "OH2XY", "KP20LE", 1, "20240504");
    lookup_start_end(0);
    // The contest is opened again: its log is read (kind 3) once more.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(1, lookup_start_end(1));
        add_lookup(LK_LOG, "SM5ABC", "JO89XX", 1, "20240504");
        add_lookup(LK_LOG, "SM5ABC", "JO89XX", 2, "20240504");
        add_lookup(LK_LOG, "OH2XY", "KP20LE", 1, "20240504");
        EXPECT_EQ(7, lookup[find("SM5ABC")].qsoCount) << run;
        EXPECT_EQ(1, lookup[find("OH2XY")].qsoCount) << run;
        lookup_start_end(0);
    }
    // A log that this call file never saw (another station's) counts fully.
    ASSERT_EQ(1, lookup_start_end(1));
    add_lookup(LK_LOG, "SM5ABC", "JO89XX", 1, "20240601");
    add_lookup(LK_LOG, "SM5ABC", "JO89XX", 2, "20240601");
    add_lookup(LK_LOG, "G4ABC", "IO91AA", 1, "20240601");
    add_lookup(LK_LOG, "G4ABC", "IO91AA", 2, "20240601");
    EXPECT_EQ(9, lookup[find("SM5ABC")].qsoCount);
    EXPECT_EQ(2, lookup[find("G4ABC")].qsoCount);
}

TEST_F(CallfileTest, NameLinesMatchTheCallWithoutItsSlashParts)
{
    TempWorkDir::put(CALLFILE, "SM5ABC/P JO89XX 20240504 1\r\nSM5ABCD JO89XX 20240504 1\r\n"
                               "DL/SM5AB JO89XX 20240504 1\r\nOH2XY KP20 20240504 1\r\n");
    const std::string names = "* names\r\nSM5ABC;Nils;\r\nSM5AB;Bo;\r\nSM5ABC;Nisse;\r\n";
    TempWorkDir::put("INFO/name.txt", names);
    ASSERT_EQ(1, lookup_start_end(1));
    const long nisse = static_cast<long>(names.find("SM5ABC;Nisse"));
    const long bo = static_cast<long>(names.find("SM5AB;Bo"));
    EXPECT_EQ(nisse, lookup[find("SM5ABC/P")].namePos);  // the later line wins
    EXPECT_EQ(-1, lookup[find("SM5ABCD")].namePos);      // not a part of another call
    EXPECT_EQ(bo, lookup[find("DL/SM5AB")].namePos);
    EXPECT_EQ(-1, lookup[find("OH2XY")].namePos);

    std::string name;
    EXPECT_EQ(find("DL/SM5AB"), searchName("SM5AB", &name));  // first in table order with a name
    EXPECT_EQ("Bo", name);
    EXPECT_EQ(-1, searchName("OH2XY", &name));

    // A new station finds its name at once.
    add_lookup(LK_QSO, "SM5ABC", "JO89XX", 1, "20240504");
    EXPECT_EQ(nisse, lookup.back().namePos);
    EXPECT_EQ("SM5ABC", lookup_base_call("DL/SM5ABC/P"));
    EXPECT_EQ("SM5ABC", lookup_base_call("SM5ABC/MM    "));
}

TEST_F(CallfileTest, NameFileComesFromItsDefaultAndTakesNewNames)
{
    TempWorkDir::put("INFO/name.def", "*default\r\nOH2XY;Pekka;\r\n");
    TempWorkDir::put(CALLFILE, "OH2XY KP20LE 20240504 1\r\n");
    ASSERT_EQ(1, lookup_start_end(1));
    EXPECT_EQ("*default\r\nOH2XY;Pekka;\r\n", TempWorkDir::get("INFO/name.txt"));
    EXPECT_GE(lookup[0].namePos, 0);
    EXPECT_EQ(1, addFileName("OH2XY", "Matti"));
    EXPECT_EQ(0, addFileName("OH2XY", "Ma;tti"));
    readName();
    std::string name;
    EXPECT_EQ(0, searchName("OH2XY", &name));
    EXPECT_EQ("Matti", name);
}

TEST_F(CallfileTest, NameOnTheMessageLineAndTheNameDialog)
{
    headless_screen_start(1714827600);
    setup_win_msg(1);
    TempWorkDir::put(CALLFILE, "OH2XY KP20LE 20240504 1\r\nOH3XY KP20 20240504 1\r\n");
    TempWorkDir::put("INFO/name.txt", "OH2XY;Pekka;\r\nOH3XY;Matti;\r\n");
    ASSERT_EQ(1, lookup_start_end(1));
    ASSERT_FALSE(lookup[0].qrbKnown);
    EXPECT_EQ(1, lookupName("OH2XY"));
    char expect[96];
    std::snprintf(expect, sizeof expect, "%-36.36s %5dkm >%03d <%03d", "Pekka", lookup[0].qrb, lookup[0].qte,
                  lookup[0].qteBack);
    EXPECT_TRUE(lookup[0].qrbKnown);
    EXPECT_NE(std::string::npos, headless_screen().find(expect)) << headless_screen();
    EXPECT_EQ(1, lookupName("OH3XY"));
    EXPECT_EQ(0, lookupName("SM5ABC"));

    // Ctrl-N on an entry line holding OH2XY/P: the last name is offered.
    loggen[0] = std::make_unique<QsoRecord>();
    std::strcpy(loggen[0]->call, "OH2XY/P       ");
    my.qso_current = 0;
    headless_key(0x4F00);  // End
    headless_type(" Pe");
    headless_key(0x1C0D);
    EXPECT_EQ(1, addName());
    EXPECT_EQ("OH2XY;Pekka;\r\nOH3XY;Matti;\r\nOH2XY;Pekka Pe;\r\n", TempWorkDir::get("INFO/name.txt"));
    lookup_start_end(0);
    loggen[0].reset();
    setup_win_msg(0);
    headless_screen_stop();
}

TEST_F(CallfileTest, CompletingDistancesBeforeCounting)
{
    TempWorkDir::put(CALLFILE, gen_file(500));
    ASSERT_EQ(1, lookup_start_end(1));
    int unknown = 0;
    for (const CallEntry &e : lookup)
        unknown += !e.qrbKnown;
    EXPECT_EQ(500, unknown);
    calc_lookup_all();
    for (const CallEntry &e : lookup) {
        int16_t qrb = 0, qte = 0, back = 0;
        get_qrb("JO99AA", e.loc, &qrb, &qte, &back);
        ASSERT_TRUE(e.qrbKnown);
        ASSERT_EQ(qrb, e.qrb);
        ASSERT_EQ(qte, e.qte);
        ASSERT_EQ(back, e.qteBack);
    }
}

TEST_F(CallfileTest, BackgroundSortAndDistancesOnTheIdleClock)
{
    headless_screen_start(1714827600);
    // 3000 stations in falling order and their squares in falling order.
    std::string text;
    for (int n = 2999; n >= 0; --n)
        text += gen_call(n) + " " + gen_loc(n) + " 20240504 1 144M\r\n";
    TempWorkDir::put(CALLFILE, text);
    ASSERT_EQ(1, lookup_start_end(1));
    // One step at start: not everything is in order yet, no distance known.
    bool ordered = true;
    for (int i = 1; i < lookup_entries(); ++i)
        ordered = ordered && call(i - 1) < call(i);
    EXPECT_FALSE(ordered);

    headless_wait(10000);  // ten idle seconds
    headless_key(0x011B);
    key_normal();
    for (int i = 1; i < lookup_entries(); ++i)
        ASSERT_LT(call(i - 1), call(i)) << i;
    for (std::size_t i = 1; i < locup.size(); ++i)
        ASSERT_LT(std::string(locup[i - 1].data()), std::string(locup[i].data()));
    for (const CallEntry &e : lookup)
        ASSERT_TRUE(e.qrbKnown);
    // The distance work has left the idle chain; the sort stays.
    for (KeyFn fn : key_state.normal_chain)
        EXPECT_NE(fn, &calc_lookup);
    EXPECT_EQ(0, key_s_normal(0, calc_lookup));
    EXPECT_EQ(1, key_s_normal(0, sort_lookup_back));
    key_s_normal(1, sort_lookup_back);
    lookup_start_end(0);
    headless_screen_stop();
}

static std::string file() { return TempWorkDir::get(CALLFILE); }

// The contest log read at contest start (kind 3) through the real log reader.
struct CallfileLogTest : LogTest {
    void SetUp() override
    {
        LogTest::SetUp();
        key_reset();
        lookup_reset();
        wire_ports();  // the lookup window reached through its port, as at start
        TempWorkDir::put("INFO/CALLFILE/.keep", "");
        copy_text(my.callfile_name, "TEST");
    }
    void TearDown() override
    {
        lookup_reset();
        key_reset();
        LogTest::TearDown();
    }
    static int count_of(const char *c)
    {
        for (const CallEntry &e : lookup)
            if (trim_right_text(e.call) == c)
                return e.qsoCount;
        return -1;
    }
    // One contest start and end: the call file, then the log.
    static int open_contest_count(const char *c)
    {
        EXPECT_EQ(1, lookup_start_end(1));
        EXPECT_EQ(1, log_file_start_end(1));
        read_log();
        const int n = count_of(c);
        log_file_start_end(0);
        lookup_start_end(0);
        return n;
    }
};

TEST_F(CallfileLogTest, ReopeningAContestCountsItsQsosOnce)
{
    TempWorkDir::put(LOG_HOST, fixture("current.log"));
    // The station was worked before this contest: the log's QSO counts once.
    TempWorkDir::put(CALLFILE, "SM5XYZ JO89XX 20230101 4 432M\r\n");
    EXPECT_EQ(5, open_contest_count("SM5XYZ"));
    EXPECT_EQ(5, open_contest_count("SM5XYZ"));
    EXPECT_EQ(5, open_contest_count("SM5XYZ"));
    EXPECT_NE(std::string::npos, file().find("SM5XYZ           JO89XX   20240504   5   144M  432M"));
    // Only QSOs that count enter the call file: OH2ABC is a duplicate.
    EXPECT_EQ(-1, open_contest_count("OH2ABC"));
}
