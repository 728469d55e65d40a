// The Find drop-down: its toggles with the status-line indicator and the
// messages of its searches; the call entry editor: its refusals, editing,
// adding and deleting stations with the hidden call file, and the band
// dialog. Driven by keys on the headless screen.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "bands/bands.h"
#include "model/config.h"
#include "core/listen.h"
#include "model/settings.h"
#include "scoring/stats.h"
#include "geo/locator.h"
#include "model/qso.h"
#include "lookup/callfile.h"
#include "lookup/find.h"
#include "lookup/lookwin.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/text.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int MSG_ROW = 23;
constexpr int STATUS_ROW = 24;

struct FindTest : ::testing::Test {
    TempWorkDir dir;

    void SetUp() override
    {
        headless_screen_start(1714800000);
        edit_reset();
        menu_reset();
        settings_reset();
        config_records_reset();
        loggen_clear();
        find_reset();
        lookup_disp = 0;
        ASSERT_EQ(1, setup_win_msg(1));
        set_entry_call("SM5ABC");
    }
    void TearDown() override
    {
        del_win(&look_win);
        setup_win_msg(0);
        find_reset();
        loggen_clear();
        config_records_reset();
        settings_reset();
        edit_reset();
        menu_reset();
        headless_screen_stop();
    }
    static void set_entry_call(const char *call)
    {
        my.qso_current = 0;
        loggen[0] = std::make_unique<QsoRecord>();
        std::snprintf(loggen[0]->call, sizeof loggen[0]->call, "%-14.14s", call);
    }
    static std::string message() { return headless_line(MSG_ROW); }
    static std::string status() { return headless_line(STATUS_ROW); }
    static bool shown(const std::string &text)
    {
        for (int r = 0; r < KIT_ROWS; r++)
            if (headless_line(r).find(text) != std::string::npos)
                return true;
        return false;
    }
    // Opens the Find menu from the bar position of the "Find" entry and
    // chooses the Auto Find line's label at index (by its letter in the list).
    static int choose_auto_find(int index)
    {
        headless_key(KEY_ENTER);  // "Auto Find" (the first line)
        headless_key(static_cast<uint16_t>('a' + index));
        headless_key(KEY_ESC);
        return find_menu(0, 10);
    }
};

TEST_F(FindTest, MenuShowsItsLinesBelowTheBarEntry)
{
    my.auto_find = 2;
    my.mark_worked = 1;
    // The screen is read while the menu is open: the script ends inside it.
    headless_key(KEY_DOWN);
    EXPECT_THROW(find_menu(0, 10), HeadlessScriptEnd);
    const struct {
        const char *label, *value;
    } lines[] = {{"Auto Find...", "Used band"}, {"Mark worked call...", "YES"}, {"Mark active call...", "NO"},
                 {"Toggle band find.. [Ctrl-A]", ""}, {"Toggle call/loc... [Ctrl-X]", ""}, {"Becon...", ""},
                 {"Previous display...", ""}};
    int row = 1;  // the menu's text begins two rows below the bar, at the entry's column
    for (const auto &l : lines) {
        const std::string text = headless_line(++row);
        EXPECT_EQ(9u, text.find('\xe2')) << headless_screen();  // the border just left of it
        EXPECT_NE(std::string::npos, text.find(l.label)) << l.label << "\n" << headless_screen();
        EXPECT_NE(std::string::npos, text.find(std::string(". ") + l.value)) << l.label << "\n" << text;
        if (std::strcmp(l.label, "Toggle call/loc... [Ctrl-X]") == 0)
            row += 2;  // QSO timeout, Direction
        if (std::strcmp(l.label, "Becon...") == 0)
            row += 4;  // Geographic, Logbook, Note information, DXCC information
    }
    EXPECT_EQ(std::string::npos, headless_line(1).find("Auto Find")) << headless_screen();
    EXPECT_EQ(2, my.auto_find);
}

TEST_F(FindTest, CurBandFromOffShowsIndicatorAndSearchesAtOnce)
{
    ASSERT_EQ(1, do_win(&look_win));  // the search shows its hits here
    my.auto_find = 0;
    EXPECT_EQ(0, choose_auto_find(4));
    EXPECT_EQ(4, my.auto_find);
    EXPECT_NE(std::string::npos, status().find("Find-Cur")) << headless_screen();
    // The search ran on the entry line's call (the lookup base finds nothing).
    EXPECT_NE(std::string::npos, message().find("No hit in call search !")) << headless_screen();
}

TEST_F(FindTest, OffClearsShownResultsAndRemovesTheIndicator)
{
    my.auto_find = 1;
    ASSERT_EQ(1, find_autocall(1));
    ASSERT_NE(std::string::npos, status().find("Find-All"));
    lookup_disp = 1;  // search results in the lookup window
    EXPECT_EQ(0, choose_auto_find(0));
    EXPECT_EQ(0, my.auto_find);
    EXPECT_EQ(0, lookup_disp);
    EXPECT_EQ(std::string::npos, status().find("Find-")) << headless_screen();
    EXPECT_EQ(std::string::npos, message().find("No hit")) << headless_screen();
}

TEST_F(FindTest, OffKeepsAnotherDisplayOfTheLookupWindow)
{
    my.auto_find = 3;
    find_autocall(1);
    lookup_disp = 4;  // the statistics
    choose_auto_find(0);
    EXPECT_EQ(4, lookup_disp);
}

TEST_F(FindTest, UnchangedAutoFindNeitherSearchesNorTouchesTheIndicator)
{
    my.auto_find = 2;
    choose_auto_find(2);
    EXPECT_EQ(2, my.auto_find);
    EXPECT_EQ(std::string::npos, status().find("Find-")) << headless_screen();
    EXPECT_EQ(std::string::npos, message().find("No hit")) << headless_screen();
}

TEST_F(FindTest, IndicatorTextsFollowAutoFindAndUpdateInPlace)
{
    const struct {
        int value;
        const char *text;
        int stored;
    } cases[] = {{1, "Find-All", 1}, {2, "Find-Use", 2}, {3, "Find-Act", 3}, {4, "Find-Cur", 4},
                 {7, "Find-All", 1}, {-2, "Find-All", 1}};
    for (const auto &c : cases) {
        my.auto_find = static_cast<int16_t>(c.value);
        EXPECT_EQ(1, find_autocall(1)) << c.value;
        EXPECT_EQ(c.stored, my.auto_find) << c.value;
        const std::string line = status();
        EXPECT_NE(std::string::npos, line.find(c.text)) << c.value << ": " << line;
        // One indicator only: updating never adds a second one.
        EXPECT_EQ(line.find("Find-"), line.rfind("Find-")) << line;
    }
    my.auto_find = 0;
    find_autocall(1);  // off: removed
    EXPECT_EQ(std::string::npos, status().find("Find-"));
    my.auto_find = 2;
    find_autocall(1);
    find_autocall(0);
    EXPECT_EQ(std::string::npos, status().find("Find-"));
}

// The reset takes the indicator off the status line: the indicators in
// front of it may move afterwards, and the indicator shown again stands
// where they left room, with its full text.
TEST_F(FindTest, ResetTakesTheIndicatorOffTheStatusLine)
{
    Indicator front;
    ASSERT_EQ(1, sp_set(&front, "NUM", true));
    my.auto_find = 1;
    ASSERT_EQ(1, find_autocall(1));
    ASSERT_EQ(" NUM  Find-All ", status().substr(0, 15)) << headless_screen();
    find_reset();
    EXPECT_EQ(std::string::npos, status().find("Find-")) << headless_screen();
    sp_set(&front, nullptr, false);  // the indicator in front goes
    EXPECT_EQ(std::string(11, ' '), status().substr(0, 11)) << headless_screen();
    EXPECT_EQ(1, find_autocall(1));
    EXPECT_EQ(" Find-All ", status().substr(0, 10)) << headless_screen();
    find_autocall(0);
    EXPECT_EQ(std::string(11, ' '), status().substr(0, 11)) << headless_screen();
}

TEST_F(FindTest, MarkLinesToggleTheirSettings)
{
    my.mark_worked = 0;
    my.mark_active = 1;
    headless_keys({{KEY_DOWN}, {KEY_ENTER}, {KEY_DOWN}, {KEY_ENTER}, {KEY_ESC}});
    EXPECT_EQ(0, find_menu(0, 10));
    EXPECT_EQ(1, my.mark_worked);
    EXPECT_EQ(0, my.mark_active);
}

TEST_F(FindTest, MenuReopensOnTheLineChosenLast)
{
    my.mark_active = 0;
    headless_keys({{KEY_DOWN}, {KEY_DOWN}, {KEY_ENTER}, {KEY_ESC}});
    find_menu(0, 10);
    ASSERT_EQ(1, my.mark_active);
    headless_keys({{KEY_ENTER}, {KEY_ESC}});  // Enter on the remembered line
    find_menu(0, 10);
    EXPECT_EQ(0, my.mark_active);
}

TEST_F(FindTest, SearchesReportWhenNothingIsFound)
{
    const struct {
        int downs;
        const char *text;
        int level;
    } cases[] = {{4, "No hit in locator search !", 0}, {6, "No hit in direction search !", 0},
                 {11, "No DXCC !", 2}};
    ASSERT_EQ(1, do_win(&look_win));  // the searches show their hits here
    for (const auto &c : cases) {
        menu_reset();
        find_reset();
        msg_update(2, " ");
        for (int i = 0; i < c.downs; i++)
            headless_key(KEY_DOWN);
        headless_key(KEY_ENTER);  // an action line ends the menu
        EXPECT_EQ(0, find_menu(0, 10)) << c.text;
        EXPECT_EQ(0, headless_keys_left()) << c.text;
        EXPECT_NE(std::string::npos, message().find(c.text)) << c.text << "\n" << headless_screen();
    }
}

TEST_F(FindTest, GreyLeftAndRightLeaveForTheNeighbouringBarEntries)
{
    headless_key(0x4BE0);  // grey Left
    EXPECT_EQ(-1, find_menu(0, 10));
    headless_key(0x4DE0);  // grey Right
    EXPECT_EQ(-2, find_menu(0, 10));
}

TEST_F(FindTest, GeographicLineSearchesTheGeographyList)
{
    headless_keys({{'g'}});
    find_menu(0, 10);
    EXPECT_NE(std::string::npos, message().find("geographic")) << headless_screen();
}

TEST_F(FindTest, PreviousDisplayMenuEditsTheGivenSettings)
{
    int16_t select = 0, seconds = 10;
    // "Back to": Map display; "Back after": 61 is refused, 30 taken.
    headless_keys({{KEY_ENTER}, {KEY_DOWN}, {KEY_DOWN}, {KEY_ENTER}, {KEY_DOWN}, {KEY_ENTER}});
    headless_type("61");
    headless_key(KEY_ENTER);
    headless_type("30");
    headless_keys({{KEY_ENTER}, {KEY_ESC}});
    EXPECT_EQ(0, menuPrevDisp(&select, &seconds));
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_EQ(2, select);
    EXPECT_EQ(30, seconds);
}

// ---------------------------------------------------------------- call entry editor

const char *const HIDDEN = "INTERNAL/hcall.txt";
const char *const NAMES = "INFO/name.txt";

// Ten stations SM0ABC ... SM9ABC in JO99AA, each worked twice on 144M on
// 4 May 2024; SM3ABC has the name OLLE. The last search listed SM2ABC and
// SM4ABC under A and B.
struct EditorTest : FindTest {
    void SetUp() override
    {
        FindTest::SetUp();
        bmp_reset();
        lookup_reset();
        wire_ports();  // the lookup window reached through its port, as at start
        TempWorkDir::put("INTERNAL/.keep", "");
        TempWorkDir::put("INFO/CALLFILE/.keep", "");
        TempWorkDir::put(NAMES, "*names\r\nSM3ABC;OLLE;\r\n");
        std::string text = "* stations\r\n";
        for (int n = 0; n < 10; n++)
            text += "SM" + std::to_string(n) + "ABC JO99AA 20240504 2 144M\r\n";
        TempWorkDir::put("INFO/CALLFILE/TEST.TXT", text);
        sample_contest_bands();
        copy_text(my.callfile_name, "TEST");
        ASSERT_EQ(1, lookup_start_end(1));
        ASSERT_EQ(10, lookup_entries());
        list({2, 4});
    }
    void TearDown() override
    {
        lookup_reset();
        bmp_clear();
        bmp_reset();
        list({});
        FindTest::TearDown();
    }
    static void list(std::initializer_list<int> slots)
    {
        cl_search_ok = 0;
        for (int slot : slots)
            find_list[cl_search_ok++] = slot < static_cast<int>(lookup.size()) ? lookup[slot] : CallEntry{};
    }
    static std::string call(int slot) { return lookup[slot].call; }
    static std::string loc(int slot) { return lookup[slot].loc; }
    // Chooses a line of the open dialog by its hot letter, types a text into
    // it and presses Enter.
    static void enter(char hot, const std::string &text)
    {
        headless_key(static_cast<uint16_t>(hot));
        headless_type(text);
        headless_key(KEY_ENTER);
    }
    static bool name_file_unchanged() { return TempWorkDir::get(NAMES) == "*names\r\nSM3ABC;OLLE;\r\n"; }
};

TEST_F(EditorTest, LetterBeyondTheResultsDoesNothingAndLetterBEditsTheSecond)
{
    // No key is scripted: a dialog that opened would end the script.
    EXPECT_NO_THROW(cl_edit_callentry('C', KS_CTRL));
    EXPECT_NO_THROW(cl_edit_callentry('@', KS_CTRL));
    list({2, 10});  // a result that no longer is in the table
    EXPECT_NO_THROW(cl_edit_callentry('B', KS_CTRL));
    list({2, 4});
    EXPECT_FALSE(shown(" Callist edit ")) << headless_screen();

    enter('q', "7");
    headless_key(KEY_ESC);
    cl_edit_callentry('b', KS_CTRL);
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_EQ(7, lookup[4].qsoCount);
    EXPECT_EQ(2, lookup[2].qsoCount);
}

TEST_F(EditorTest, EditDialogShowsTheStationAndItsName)
{
    list({3});
    headless_key(KEY_DOWN);  // the script ends with the dialog open
    EXPECT_THROW(cl_edit_callentry('A', KS_CTRL), HeadlessScriptEnd);
    EXPECT_TRUE(shown(" Callist edit ")) << headless_screen();
    for (const char *text : {"Callsign...... SM3ABC", "Locator....... JO99AA", "Information... OLLE",
                             "Last worked... 20240504", "No of qso..... 2", "Active bands", "DELETE IT !"})
        EXPECT_TRUE(shown(text)) << text << "\n" << headless_screen();
}

TEST_F(EditorTest, EditorTakesOnlyValidCallsLocatorsAndDates)
{
    const struct {
        char hot;
        const char *text;
        const char *message;
    } refused[] = {
        {'c', "ABC", "Bad call !"},       {'c', "SMABC", "Bad call !"},   {'l', "JO9", "Bad locator !"},
        {'l', "JO99B", "Bad locator !"},  {'l', "XX99", "Bad locator !"}, {'l', "JO99ZZ", "Bad locator !"},
        {'w', "20590101", "Bad date !"},  {'w', "19691231", "Bad date !"}, {'w', "20240230", "Bad date !"},
        {'w', "2024050", "Bad date !"},
    };
    for (const auto &c : refused) {
        msg_update(2, " ");
        enter(c.hot, c.text);
        headless_key(KEY_ESC);
        cl_edit_callentry('A', KS_CTRL);
        EXPECT_EQ(0, headless_keys_left()) << c.text;
        EXPECT_NE(std::string::npos, message().find(c.message)) << c.text << "\n" << headless_screen();
        EXPECT_EQ("SM2ABC        ", call(2)) << c.text;
        EXPECT_EQ("JO99AA", loc(2)) << c.text;
        EXPECT_EQ(lookup_date("20240504"), lookup[2].lastDate) << c.text;
    }
    // A refusal keeps the dialog open: a valid text afterwards is taken. (The
    // editor repeated the last search after each edit: list SM2ABC again.)
    list({2, 4});
    enter('l', "JO9");
    enter('l', "JO65");
    enter('w', "20580101");
    enter('c', "OH2XY");
    headless_key(KEY_ESC);
    cl_edit_callentry('A', KS_CTRL);
    // The changed call goes back into call order in the table.
    EXPECT_EQ("OH2XY         ", call(0));
    EXPECT_EQ("SM1ABC        ", call(2));
    EXPECT_EQ("SM3ABC        ", call(3));
    const CallEntry &e = lookup[0];
    EXPECT_EQ("JO65  ", std::string(e.loc));
    EXPECT_EQ(lookup_date("20580101"), e.lastDate);
    // Distances from the own locator to the new locator.
    int16_t km = 0, qte = 0, back = 0;
    get_qrb(station.locator, "JO65  ", &km, &qte, &back);
    EXPECT_EQ(km, e.qrb);
    EXPECT_EQ(qte, e.qte);
    EXPECT_EQ(back, e.qteBack);
    EXPECT_EQ(10, lookup_entries());
    EXPECT_EQ("", TempWorkDir::get(HIDDEN));  // an edit leaves the hidden call file alone
}

TEST_F(EditorTest, NameIsAppendedOnlyWhenGivenOrChangedTrimmedWithoutSeparator)
{
    // No name and Information left empty: nothing written.
    headless_key(KEY_ESC);
    cl_edit_callentry('A', KS_CTRL);
    EXPECT_TRUE(name_file_unchanged()) << TempWorkDir::get(NAMES);
    // A name kept as it was: nothing written.
    list({3});
    headless_keys({{KEY_ESC}});
    cl_edit_callentry('A', KS_CTRL);
    EXPECT_TRUE(name_file_unchanged()) << TempWorkDir::get(NAMES);
    list({3});
    enter('i', "OLLE");
    headless_key(KEY_ESC);
    cl_edit_callentry('A', KS_CTRL);
    EXPECT_TRUE(name_file_unchanged()) << TempWorkDir::get(NAMES);
    // A new name: one line, trimmed, the separator taken out; found at once.
    list({2});
    enter('i', "  KALLE;ANKA  ");
    headless_key(KEY_ESC);
    cl_edit_callentry('A', KS_CTRL);
    EXPECT_EQ("*names\r\nSM3ABC;OLLE;\r\nSM2ABC;KALLE ANKA;\r\n", TempWorkDir::get(NAMES));
    std::string name;
    EXPECT_EQ(2, searchName("SM2ABC", &name));
    EXPECT_EQ("KALLE ANKA", name);
}

TEST_F(EditorTest, DeleteRemovesTheStationAndRecordsItInTheHiddenFile)
{
    list({5});
    headless_key('d');
    cl_edit_callentry('A', KS_CTRL);
    EXPECT_EQ(0, headless_keys_left());  // the delete ended the dialog
    ASSERT_EQ(9, lookup_entries());
    EXPECT_EQ("SM6ABC        ", call(5));
    EXPECT_EQ("SM4ABC        ", call(4));
    EXPECT_EQ("SM9ABC        ", call(8));
    EXPECT_EQ("0;SM5ABC;JO99AA;;\r\n", TempWorkDir::get(HIDDEN));
    // The table written at the end no longer holds the station.
    lookup_start_end(0);
    const std::string file = TempWorkDir::get("INFO/CALLFILE/TEST.TXT");
    EXPECT_EQ(std::string::npos, file.find("SM5ABC")) << file;
    EXPECT_NE(std::string::npos, file.find("SM6ABC")) << file;
}

TEST_F(EditorTest, AddTakesAStationWithCallAndLocator)
{
    enter('c', "OH2XY");
    enter('l', "KP20");
    enter('w', "20240504");
    enter('q', "3");
    headless_key(KEY_ESC);
    cl_edit_callentry(KEY_SPACE, KS_CTRL | KS_LSHIFT);
    EXPECT_EQ(0, headless_keys_left());
    ASSERT_EQ(11, lookup_entries());
    const CallEntry &e = lookup.back();
    EXPECT_STREQ("OH2XY         ", e.call);
    EXPECT_STREQ("KP20  ", e.loc);
    EXPECT_EQ(lookup_date("20240504"), e.lastDate);
    EXPECT_EQ(3, e.qsoCount);
    EXPECT_NE(std::string::npos, message().find("Add call to callist")) << headless_screen();
    EXPECT_EQ("1;OH2XY;KP20;;\r\n", TempWorkDir::get(HIDDEN));
}

TEST_F(EditorTest, AddWithoutCallOrLocatorAddsNothingAndSaysNothing)
{
    const char *const calls[] = {"", "OH2XY"};
    const char *const locs[] = {"KP20", ""};
    for (int i = 0; i < 2; i++) {
        if (*calls[i])
            enter('c', calls[i]);
        if (*locs[i])
            enter('l', locs[i]);
        headless_key(KEY_ESC);
        cl_add_callentry();
        EXPECT_EQ(10, lookup_entries()) << i;
        EXPECT_EQ(std::string::npos, message().find("Add call")) << headless_screen();
        EXPECT_EQ("", TempWorkDir::get(HIDDEN));
    }
}

TEST_F(EditorTest, AddDialogStartsAtDayZeroAndHasNoNameOrDelete)
{
    headless_key(KEY_DOWN);
    EXPECT_THROW(cl_add_callentry(), HeadlessScriptEnd);
    EXPECT_TRUE(shown(" Callist add ")) << headless_screen();
    EXPECT_TRUE(shown("Last worked... 19700101")) << headless_screen();
    EXPECT_TRUE(shown("No of qso..... 0")) << headless_screen();
    EXPECT_FALSE(shown("Information")) << headless_screen();
    EXPECT_FALSE(shown("DELETE IT !")) << headless_screen();
}

TEST_F(EditorTest, BandDialogShowsEachBandAndSetsExactlyTheAnsweredOnes)
{
    // The band dialog of SM2ABC (144M only): one line per band of the table.
    headless_keys({{'b'}, {KEY_DOWN}});
    EXPECT_THROW(cl_edit_callentry('A', KS_CTRL), HeadlessScriptEnd);
    EXPECT_TRUE(shown("Active bands")) << headless_screen();
    EXPECT_TRUE(shown("50M... NO")) << headless_screen();
    EXPECT_TRUE(shown("144M.. YES")) << headless_screen();
    EXPECT_TRUE(shown("432M.. NO")) << headless_screen();
    EXPECT_TRUE(shown("24G... NO")) << headless_screen();
    // A fresh screen for the second dialog; the windows kept in records go
    // first, so that none keeps a window the kit has forgotten.
    menu_reset();
    find_reset();
    setup_win_msg(0);
    del_win(&look_win);
    headless_start();
    ASSERT_EQ(1, setup_win_msg(1));
    ASSERT_EQ(1, do_win(&look_win));

    // 50M on, 144M off, 432M on; the dialog stays open afterwards.
    lookup[2].otherBands = 5;
    headless_keys({{'b'}, {KEY_ENTER}, {KEY_DOWN}, {KEY_ENTER}, {KEY_DOWN}, {KEY_ENTER}, {KEY_ESC}, {KEY_ESC}});
    cl_edit_callentry('A', KS_CTRL);
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_EQ(0b101u, lookup[2].bands);
    EXPECT_EQ(5u, lookup[2].otherBands);
}

TEST_F(EditorTest, BandsOfAnAddedStationLeaveTheOthersAlone)
{
    enter('c', "OH2XY");
    enter('l', "KP20");
    headless_keys({{'b'}, {KEY_DOWN}, {KEY_DOWN}, {KEY_ENTER}, {KEY_ESC}, {KEY_ESC}});
    cl_add_callentry();
    ASSERT_EQ(11, lookup_entries());
    EXPECT_EQ(0b100u, lookup.back().bands);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(0b10u, lookup[i].bands) << i;
}

}  // namespace
