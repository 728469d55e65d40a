// The Find drop-down: its toggles with the status-line indicator and the
// messages of its searches, driven by keys on the headless screen.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/config.h"
#include "core/settings.h"
#include "core/unbuilt.h"
#include "log/qso.h"
#include "lookup/find.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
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

}  // namespace
