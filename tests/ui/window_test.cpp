// The window layer on the headless screen: window records, status line,
// notices and the message window with its three modes.
#include <gtest/gtest.h>

#include <string>

#include "input/keys.h"
#include "input/timers.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "ui/window.h"
#include "ui_test_support.h"
#include "tests/support/headless_screen.h"

namespace {

// Each test runs on a headless screen started at a fixed clock value and stopped afterwards.
class Win : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_screen_start(1700000000);
    }
    void TearDown() override { headless_screen_stop(); }
    // Waits ms on the clock with the idle chain running, then reads the key.
    uint16_t idle_then_key(int ms, uint16_t key = KEY_ENTER)
    {
        headless_keys({{0, 0, ms}, {key}});
        uint16_t k = 0;
        int s = 0;
        // The shift state s is read and dropped, and only the key is returned.
        key_prio(&k, &s);
        return k;
    }
};

TEST_F(Win, CentredWindowWithTitle)
{
    // With row and col set to -1 the window is centred, and its inner area starts at 9, 29. The
    // title sits (20 - 5) / 2 = 7 cells into the top edge and makes the border type 0x41.
    WinRecord w{5, 20, -1, -1, "Title", 1, nullptr, {}, {}};
    ASSERT_EQ(1, do_win(&w));
    EXPECT_EQ(9, w.row);
    EXPECT_EQ(29, w.col);
    EXPECT_EQ(0x41, w.border.type);
    EXPECT_EQ("┌───────Title────────┐", scr(8, 28, 22));
    EXPECT_EQ("└────────────────────┘", scr(14, 28, 22));
    EXPECT_EQ(0x30, headless_attr(8, 28));
    EXPECT_EQ(0x70, headless_attr(9, 29));  // black on light grey
    del_win(&w);
}

TEST_F(Win, WindowWithoutTitleHasPlainFrame)
{
    // Without a title the border type is 0x01 and the top edge is a plain line.
    WinRecord w{1, 4, 2, 2, nullptr, 1, nullptr, {}, {}};
    ASSERT_EQ(1, do_win(&w));
    EXPECT_EQ(0x01, w.border.type);
    EXPECT_EQ("┌────┐", scr(1, 1, 6));
    del_win(&w);
}

struct RefuseCase {
    int16_t rows, cols, row, col;
};

TEST_F(Win, DoWinRefuses)
{
    // Each case is refused and leaves handle null: zero rows, zero columns, row 25 or column 81
    // off the screen, and 26 rows, more than the screen holds.
    const RefuseCase cases[] = {{0, 5, 1, 1}, {5, 0, 1, 1}, {1, 5, 25, 1}, {1, 5, 1, 81}, {26, 5, 0, 0}};
    for (const RefuseCase &c : cases) {
        WinRecord w{c.rows, c.cols, c.row, c.col, nullptr, 1, nullptr, {}, {}};
        EXPECT_EQ(0, do_win(&w)) << c.rows << "x" << c.cols << " at " << c.row << "," << c.col;
        EXPECT_EQ(nullptr, w.handle);
    }
}

TEST_F(Win, HiddenAtCreationShownAndHiddenAgainRestoresBeneath)
{
    WinRecord under{10, 40, 2, 2, nullptr, 1, nullptr, {}, {}};
    do_win(&under);
    kit_select(under.handle);
    kit_printf("beneath");
    // With the sixth field set to 0 the window is created hidden, so "over" leaves "beneath"
    // showing until disp_win(1).
    WinRecord dup{10, 32, 4, 47, " End dup time ", 0, nullptr, {}, {}};
    do_win(&dup);
    WinRecord over{3, 10, 3, 5, nullptr, 0, nullptr, {}, {}};
    ASSERT_EQ(1, do_win(&over));
    EXPECT_EQ("beneath", scr(2, 2, 7));
    EXPECT_EQ(1, disp_win(1, &over));
    EXPECT_EQ("│          │", scr(3, 4, 12));
    EXPECT_EQ(1, disp_win(0, &over));
    EXPECT_EQ("beneath", scr(2, 2, 7));
    // del_win returns 1 once and 0 after that, and a deleted window can no longer be shown.
    EXPECT_EQ(1, del_win(&over));
    EXPECT_EQ(0, del_win(&over));
    EXPECT_EQ(0, disp_win(1, &over));
    del_win(&under);
    del_win(&dup);
}

TEST_F(Win, ColorWinSetsTheColoursOfLaterWindows)
{
    // color_win(1, 14, ...) gives later windows the attribute 0x1E: background 1 in the high
    // nibble, foreground 14 in the low.
    color_win(1, 14, 0, 0);
    WinRecord w{1, 3, 0, 0, nullptr, 1, nullptr, {}, {}};
    do_win(&w);
    EXPECT_EQ(0x1E, headless_attr(0, 0));
    del_win(&w);
}

TEST_F(Win, IndicatorCentredBlackOnGreen)
{
    // "WAIT" with a blank on each side takes 6 cells from row 12, column 39, in black on green.
    // Mode 2 reprints the new text in place, and mode 0 removes it and clears the row.
    Indicator ind;
    ind.text = "WAIT";
    sp_indicator(&ind, 1);
    EXPECT_EQ(12, ind.row);
    EXPECT_EQ(39, ind.col);
    EXPECT_EQ(" WAIT ", scr(12, 39, 6));
    EXPECT_EQ(0x20, headless_attr(12, 39));
    EXPECT_EQ(0x20, headless_attr(12, 44));
    ind.text = "GO  ";
    sp_indicator(&ind, 2);
    EXPECT_EQ(" GO   ", scr(12, 39, 6));
    sp_indicator(&ind, 0);
    EXPECT_EQ(nullptr, ind.handle);
    EXPECT_EQ(std::string(80, ' '), headless_line(12));
}

TEST_F(Win, StatusLinePacksAndRemovingMovesTheRestLeft)
{
    Indicator a, b, c;
    a.text = "ONE";
    b.text = "SECOND  ";  // trailing blanks do not count
    c.text = "3";
    // Each indicator takes its text without trailing blanks plus a blank on each side, packed side
    // by side. a takes 5 cells from 0, b takes 8 from 5, and c takes 3 from 13, ending at column
    // 15.
    EXPECT_EQ(1, sp_line(&a, 1));
    EXPECT_EQ(1, sp_line(&b, 1));
    EXPECT_EQ(1, sp_line(&c, 1));
    EXPECT_EQ(" ONE  SECOND  3 ", headless_line(24).substr(0, 16));
    EXPECT_EQ(0, a.col);
    EXPECT_EQ(5, b.col);
    EXPECT_EQ(13, c.col);
    EXPECT_EQ(0x20, headless_attr(24, 15));
    EXPECT_EQ(0x07, headless_attr(24, 16));
    // Removing b moves c left to column 5 and blanks the rest of the row.
    EXPECT_EQ(1, sp_line(&b, 0));
    EXPECT_EQ(" ONE  3 ", headless_line(24).substr(0, 8));
    EXPECT_EQ(5, c.col);
    EXPECT_EQ(std::string(72, ' '), headless_line(24).substr(8));
    EXPECT_EQ(0, sp_line(&b, 0));  // not on the line
    // Update reprints in place; for an indicator not on the line it adds it.
    c.text = "4";
    EXPECT_EQ(1, sp_line(&c, 2));
    EXPECT_EQ(" ONE  4 ", headless_line(24).substr(0, 8));
    EXPECT_EQ(1, sp_line(&b, 2));
    EXPECT_EQ(" ONE  4  SECOND ", headless_line(24).substr(0, 16));
}

TEST_F(Win, StatusLineSetPutsAFreshIndicatorOnAndTakesItOff)
{
    Indicator a, b;
    a.text = "OLD";
    a.row = 3;  // a used record: set starts it afresh
    // With true, sp_set puts the text on the line; with false, it takes the indicator off.
    EXPECT_EQ(1, sp_set(&a, "CALL", true));
    EXPECT_EQ(1, sp_set(&b, "LOC", true));
    EXPECT_EQ(" CALL  LOC ", headless_line(24).substr(0, 11));
    EXPECT_EQ(1, sp_set(&a, nullptr, false));
    EXPECT_EQ(" LOC ", headless_line(24).substr(0, 5));
    EXPECT_EQ(0, sp_set(&a, nullptr, false));  // not on the line: nothing
    EXPECT_EQ(0, sp_set(&a, "   ", true));     // a blank text is refused
    EXPECT_EQ(std::string(75, ' '), headless_line(24).substr(5));
}

TEST_F(Win, StatusLineRefusesEmptyTooLongAndFull)
{
    Indicator empty, wide, last;
    empty.text = "   ";
    EXPECT_EQ(0, sp_line(&empty, 1));
    std::string t78(78, 'X');  // 0 + 78 + 2 reaches column 80
    wide.text = t78.c_str();
    EXPECT_EQ(0, sp_line(&wide, 1));
    std::string t77(77, 'X');
    wide.text = t77.c_str();
    EXPECT_EQ(1, sp_line(&wide, 1));
    EXPECT_EQ(1, sp_line(&wide, 0));
    // Ten 2-character indicators use only 40 cells, yet an eleventh is refused. Once ten[0] is
    // removed, the nine left take 4 cells each, so last goes in at 9 × 4 = 36.
    Indicator ten[10];
    for (Indicator &i : ten) {
        i.text = "AB";
        EXPECT_EQ(1, sp_line(&i, 1));
    }
    last.text = "C";
    EXPECT_EQ(0, sp_line(&last, 1));
    EXPECT_EQ(1, sp_line(&ten[0], 0));
    EXPECT_EQ(1, sp_line(&last, 1));
    EXPECT_EQ(36, last.col);
}

TEST_F(Win, NoticesShowRefreshAndTimeOut)
{
    // A notice with 0 seconds is refused with -1. Others get a slot: slot n uses row 22 from
    // column 10n, with the text cut to 8 characters and a blank on each side.
    EXPECT_EQ(-1, msg_line_add("X", 0));
    EXPECT_EQ(0, msg_line_add("DN-CHAT", 2));
    EXPECT_EQ(1, msg_line_add("DN-QSO-LONGER", 5));
    EXPECT_EQ(" DN-CHAT   DN-QSO-L ", headless_line(22).substr(0, 20));
    EXPECT_EQ(0x20, headless_attr(22, 19));
    // Adding it again keeps one notice and restarts its time.
    idle_then_key(1100);
    EXPECT_EQ(0, msg_line_add("DN-CHAT", 3));
    EXPECT_EQ(3, win_state.notices[0].seconds);
    EXPECT_EQ(2, win_state.notice_count);
    idle_then_key(2100);
    EXPECT_EQ(" DN-CHAT ", headless_line(22).substr(0, 9));
    idle_then_key(1000);
    EXPECT_EQ(std::string(10, ' '), headless_line(22).substr(0, 10));
    EXPECT_EQ(" DN-QSO-L ", headless_line(22).substr(10, 10));
    idle_then_key(3000);
    EXPECT_EQ(std::string(80, ' '), headless_line(22));
    EXPECT_EQ(0, win_state.notice_count);
    EXPECT_EQ(0, key_s_normal(0, msg_line_timeout));  // left the idle chain
}

TEST_F(Win, NinthNoticeIsRefusedAndRemoveAllClears)
{
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(i, msg_line_add(("N" + std::to_string(i)).c_str(), 100));
    // Durations above 60 seconds are stored as 60.
    EXPECT_EQ(60, win_state.notices[0].seconds);
    EXPECT_EQ(-1, msg_line_add("NINE", 5));
    // Removing slot 3 blanks columns 30 to 39 and frees the slot, which the next add reuses.
    msg_line_remove(3);
    EXPECT_EQ(std::string(10, ' '), headless_line(22).substr(30, 10));
    EXPECT_EQ(3, msg_line_add("NINE", 5));
    msg_line_removeall(0);
    EXPECT_EQ(std::string(80, ' '), headless_line(22));
    EXPECT_EQ(0, key_s_normal(0, msg_line_timeout));
}

// Opens the message window in SetUp. Its text area is row 23, columns 12 to 67, and shown() puts
// one leading blank before a text and pads it to those 56 cells.
class Msg : public Win {
protected:
    void SetUp() override
    {
        Win::SetUp();
        ASSERT_EQ(1, setup_win_msg(1));
    }
    std::string line() { return scr(23, 12, 56); }
    std::string shown(const std::string &text)
    {
        std::string s = " " + text;
        s.resize(56, ' ');
        return s;
    }
};

TEST_F(Msg, MessageWindowPlaceAndSetup)
{
    EXPECT_EQ("┌", scr(22, 11, 1));
    EXPECT_EQ(0x70, headless_attr(23, 12));
    // setup_win_msg(0) closes the window, returning 1 the first time and 0 once it is already
    // closed.
    EXPECT_EQ(1, setup_win_msg(0));
    EXPECT_EQ(0, setup_win_msg(0));
    msg_update(2, "dropped");  // no window: nothing happens
    EXPECT_EQ(std::string(56, ' '), line());
}

TEST_F(Msg, ModeZeroGoesAfterAboutThreeSeconds)
{
    // A mode 0 text is still shown after 2.5 s and is gone by 4.5 s.
    msg_update(0, "Saved QSO #1, SM5XYZ");
    EXPECT_EQ(shown("Saved QSO #1, SM5XYZ"), line());
    idle_then_key(2500);
    EXPECT_EQ(shown("Saved QSO #1, SM5XYZ"), line());
    idle_then_key(2000);
    EXPECT_EQ(std::string(56, ' '), line());
}

TEST_F(Msg, ModeOneClearedByKeyPress)
{
    msg_update(1, "Press a key");
    // The script ends inside key_prio after a 10 s pause, which throws HeadlessScriptEnd. The mode
    // 1 text survives that wait, and only the key that follows clears it.
    headless_keys({{0, 0, 10000}});
    EXPECT_THROW(
        {
            uint16_t k;
            int s;
            key_prio(&k, &s);
        },
        HeadlessScriptEnd);
    EXPECT_EQ(shown("Press a key"), line());
    idle_then_key(10, KEY_ESC);
    EXPECT_EQ(std::string(56, ' '), line());
}

TEST_F(Msg, ModeTwoStaysUntilReplacedEvenAfterModeZeroAndKeys)
{
    // The mode 2 text replaces "first" and outlasts 10 s and a key. Null texts in modes 1 and 0
    // leave it in place, and only a new text replaces it.
    msg_update(0, "first");
    msg_update(2, "Connection lost");
    idle_then_key(10000);
    EXPECT_EQ(shown("Connection lost"), line());
    msg_update(1, nullptr);
    msg_update(0, nullptr);
    EXPECT_EQ(shown("Connection lost"), line());
    msg_update(0, "replaced");
    EXPECT_EQ(shown("replaced"), line());
}

TEST_F(Msg, LongMessageShowsItsFirst54Characters)
{
    const std::string sixty = "123456789012345678901234567890123456789012345678901234567890";
    msg_update(2, sixty.c_str());
    // The 56 cells hold a blank, the first 54 characters and a closing blank.
    EXPECT_EQ(" " + sixty.substr(0, 54) + " ", line());
}

TEST_F(Msg, MessageKeepsTheCurrentWindowSelected)
{
    WinRecord w{1, 10, 5, 5, nullptr, 1, nullptr, {}, {}};
    do_win(&w);
    kit_select(w.handle);
    // msg_update writes to its own window and then selects w again, the window that was current
    // before.
    msg_update(0, "hello");
    EXPECT_EQ(w.handle, kit_current());
    del_win(&w);
}

}  // namespace
