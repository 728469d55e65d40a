// The text-window kit on the headless console: composition, borders,
// printing, scrolling, colours, cursor, flush.
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "tests/support/screen_text.h"

namespace {

// SetUp starts the headless console and TearDown calls kit_reset, so every test begins with no
// windows and a blank screen.
class Kit : public ::testing::Test {
protected:
    void SetUp() override { headless_start(); }
    void TearDown() override { kit_reset(); }

    // A shown window of rows x cols at row, col filled with one character.
    KitWindow *filled(int rows, int cols, int row, int col, char ch, uint8_t attr,
                      KitBorder border = {})
    {
        KitWindow *w = kit_create(rows, cols, attr);
        for (int r = 0; r < rows; ++r)
            kit_write(w, r, 0, std::string(static_cast<size_t>(cols), ch).c_str());
        // The window is shown straight away, so the returned window is already visible with its
        // border.
        kit_show(w, KitLocation{3, 0, row, col}, border);
        return w;
    }
};

TEST_F(Kit, EmptyScreenIsBlankLightGrey)
{
    // Every cell starts as a space in attribute 0x07; (24, 79) is the last cell of the 25 x 80
    // screen.
    EXPECT_EQ(std::string(80, ' '), headless_line(0));
    EXPECT_EQ(0x07, headless_attr(24, 79));
}

TEST_F(Kit, CreateRefusesImpossibleSizes)
{
    // Zero rows or columns, more than 25 rows or more than 80 columns give no window; exactly 25 x
    // 80 is allowed.
    EXPECT_EQ(nullptr, kit_create(0, 10, 0x70));
    EXPECT_EQ(nullptr, kit_create(5, 0, 0x70));
    EXPECT_EQ(nullptr, kit_create(26, 10, 0x70));
    EXPECT_EQ(nullptr, kit_create(5, 81, 0x70));
    EXPECT_NE(nullptr, kit_create(25, 80, 0x70));
}

TEST_F(Kit, WindowIsHiddenUntilShown)
{
    KitWindow *w = kit_create(2, 5, 0x70);
    kit_write(w, 0, 0, "HELLO");
    EXPECT_FALSE(kit_is_shown(w));
    // Text written before kit_show stays in the window and does not reach the screen.
    EXPECT_EQ(std::string(80, ' '), headless_line(3));
    kit_show(w, KitLocation{3, 0, 3, 10}, KitBorder{});
    EXPECT_TRUE(kit_is_shown(w));
    EXPECT_EQ("HELLO", scr(3, 10, 5));
    EXPECT_EQ(0x70, headless_attr(3, 10));
    // (4, 14) is the last cell of the 2 x 5 window at (3, 10), so its attribute is the window's;
    // (4, 15) lies just outside and keeps 0x07.
    EXPECT_EQ(0x70, headless_attr(4, 14));
    EXPECT_EQ(0x07, headless_attr(4, 15));
}

TEST_F(Kit, OverlappingWindowsShownAndHiddenRestoreTheScreenBeneath)
{
    KitWindow *a = filled(5, 20, 2, 2, 'A', 0x17);
    // Snapshot with only A shown, compared after the other windows are hidden again.
    std::string before[25];
    for (int r = 0; r < 25; ++r)
        before[r] = headless_line(r);
    // The single border takes one cell on each side, so at row 5 the twelve A cells cover columns
    // 2 to 13, the border columns 14 and 25 and B columns 15 to 24.
    KitWindow *b = filled(4, 10, 4, 15, 'B', 0x4F, KitBorder{KIT_BORDER_SINGLE});
    // B lies above A where they overlap, its border included.
    EXPECT_EQ("AAAAAAAAAAAA│BBBBBBBBBB│", scr(5, 2, 24));
    EXPECT_EQ(0x4F, headless_attr(5, 15));
    KitWindow *c = filled(1, 4, 5, 18, 'C', 0x20);
    EXPECT_EQ("BBBCCCCBBB", scr(5, 15, 10));
    // Taking away the middle window keeps the top one and restores A beneath.
    kit_hide(b);
    // A is 20 wide from column 2, so once B is hidden A shows through at columns 2 to 17 and C
    // still covers 18 to 21.
    EXPECT_EQ("AAAAAAAAAAAAAAAACCCC", scr(5, 2, 20));
    kit_hide(c);
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(before[r], headless_line(r)) << "row " << r;
    // A shown window keeps its contents while hidden.
    kit_show(b, KitLocation{3, 0, 4, 15}, KitBorder{});
    EXPECT_EQ("BBBBBBBBBB", scr(4, 15, 10));
    kit_destroy(a);
    // Destroying A clears its cells; B starts at column 15, so columns 0 to 14 of row 4 are blank.
    EXPECT_EQ(std::string(15, ' '), scr(4, 0, 15));
}

TEST_F(Kit, ShowingAgainRaisesTheWindow)
{
    KitWindow *a = filled(1, 5, 0, 0, 'A', 0x07);
    filled(1, 5, 0, 2, 'B', 0x07);
    EXPECT_EQ("AABBBBB", scr(0, 0, 7));
    // A shown again goes on top of B, so A's five cells now cover B's first three.
    kit_show(a, KitLocation{3, 0, 0, 0}, KitBorder{});
    EXPECT_EQ("AAAAABB", scr(0, 0, 7));
}

TEST_F(Kit, BorderWithTitleAndBottomText)
{
    KitWindow *w = kit_create(2, 10, 0x70);
    KitBorder border{KIT_BORDER_SINGLE | KIT_BORDER_TITLE | KIT_BORDER_BOTTOM, 0x30, "Menu", 0x3E,
                     " Ins"};
    kit_show(w, KitLocation{3, 0, 5, 5}, border);
    // The 2 x 10 window at (5, 5) gets a border from (4, 4) to (7, 15); the title sits centred in
    // the ten inner columns, three lines on each side.
    EXPECT_EQ("┌───Menu───┐", scr(4, 4, 12));
    EXPECT_EQ("│          │", scr(5, 4, 12));
    EXPECT_EQ("└ Ins──────┘", scr(7, 4, 12));
    EXPECT_EQ(0x30, headless_attr(4, 4));
    // Column 8 holds the title's first letter, so it carries the title attribute 0x3E, while the
    // border's own cells carry 0x30.
    EXPECT_EQ(0x3E, headless_attr(4, 8));
    EXPECT_EQ(0x70, headless_attr(5, 5));
}

TEST_F(Kit, TitleWithoutTitleFlagIsNotShownAndLongTitleIsCut)
{
    KitWindow *w = kit_create(1, 6, 0x70);
    kit_show(w, KitLocation{3, 0, 1, 1}, KitBorder{KIT_BORDER_SINGLE, 0x30, "Title"});
    // Without KIT_BORDER_TITLE the title text is ignored and the top border is all lines.
    EXPECT_EQ("┌──────┐", scr(0, 0, 8));
    kit_show(w, KitLocation{3, 0, 1, 1}, KitBorder{0x41, 0x30, "A long title"});
    // With the flags 0x41 the title is drawn, cut to the six inner columns.
    EXPECT_EQ("┌A long┐", scr(0, 0, 8));
}

TEST_F(Kit, BorderOutsideTheScreenIsClipped)
{
    KitWindow *w = kit_create(25, 80, 0x07);
    kit_show(w, KitLocation{3, 0, 0, 0}, KitBorder{KIT_BORDER_SINGLE});
    // A 25 x 80 window at (0, 0) leaves no room for its border, which is dropped, so row 0 shows
    // the window's blank cells.
    EXPECT_EQ(std::string(80, ' '), headless_line(0));
}

TEST_F(Kit, PrintingNewlineWrapAndScroll)
{
    KitWindow *w = kit_create(3, 6, 0x07);
    kit_show(w, KitLocation{3, 0, 0, 0}, KitBorder{});
    kit_select(w);
    // kit_printf returns the number of characters printed, here 3.
    EXPECT_EQ(3, kit_printf("%s", "one"));
    kit_printf("\ntwo\n%d", 3);
    EXPECT_EQ("one   ", scr(0, 0, 6));
    EXPECT_EQ("two   ", scr(1, 0, 6));
    EXPECT_EQ("3     ", scr(2, 0, 6));
    // A newline on the last line scrolls the window up.
    kit_printf("\nfour");
    EXPECT_EQ("two   ", scr(0, 0, 6));
    EXPECT_EQ("four  ", scr(2, 0, 6));
    // Text reaching the right edge continues on the next line (here: scrolls).
    kit_printf("56789");
    // "four" plus "56" fills the six columns; the wrap on the last row scrolls, so "789" lands on
    // the new last row.
    EXPECT_EQ("four56", scr(1, 0, 6));
    EXPECT_EQ("789   ", scr(2, 0, 6));
    // "\r" returns to the start of the line.
    kit_printf("\rX");
    // "\r" moves to column 0 without clearing, so only the first character is replaced.
    EXPECT_EQ("X89   ", scr(2, 0, 6));
}

TEST_F(Kit, ExactlyFullLineThenNewlineLeavesNoEmptyLine)
{
    KitWindow *w = kit_create(2, 4, 0x07);
    kit_show(w, KitLocation{3, 0, 0, 0}, KitBorder{});
    kit_select(w);
    // After exactly four characters the cursor waits at the edge, so the following newline moves
    // down one line, not two.
    kit_printf("abcd\nef");
    EXPECT_EQ("abcd", scr(0, 0, 4));
    EXPECT_EQ("ef  ", scr(1, 0, 4));
}

TEST_F(Kit, OneLineWindowReplacesItsLineOnNewline)
{
    KitWindow *w = kit_create(1, 20, 0x07);
    kit_show(w, KitLocation{3, 0, 23, 12}, KitBorder{});
    kit_select(w);
    // "%.5s" cuts the text to "first".
    kit_printf("\n %.5s", "first message");
    EXPECT_EQ(" first", scr(23, 12, 6));
    kit_printf("\n %.5s", "next");
    // In a one-line window the newline blanks the line, so nothing of "first" remains after "
    // next".
    EXPECT_EQ(" next     ", scr(23, 12, 10));
}

TEST_F(Kit, PrintingWithoutCurrentWindowDoesNothing)
{
    // With no current window nothing is printed and 0 is returned.
    EXPECT_EQ(0, kit_printf("nothing"));
    KitWindow *w = kit_create(1, 5, 0x07);
    kit_select(w);
    kit_destroy(w);
    // Destroying the current window also clears kit_current.
    EXPECT_EQ(nullptr, kit_current());
    EXPECT_EQ(0, kit_printf("x"));
}

TEST_F(Kit, PrintAttributeAndGoto)
{
    KitWindow *w = kit_create(3, 10, 0x70);
    kit_show(w, KitLocation{3, 0, 0, 0}, KitBorder{});
    kit_select(w);
    kit_goto(1, 4);
    // The new attribute applies to text printed from now on; cells already written keep 0x70.
    kit_set_attr(w, 0x4F);
    kit_printf("R");
    EXPECT_EQ('R', kit_cell(w, 1, 4).ch);
    EXPECT_EQ(0x4F, kit_cell(w, 1, 4).attr);
    EXPECT_EQ(0x70, kit_cell(w, 1, 3).attr);
    EXPECT_EQ(1, kit_cursor_row());
    // After printing at column 4 the cursor stands at column 5.
    EXPECT_EQ(5, kit_cursor_col());
    // Row 99 is clamped to the last row, 2, and column -3 to 0.
    kit_goto(99, -3);  // clamped into the window
    EXPECT_EQ(2, kit_cursor_row());
    EXPECT_EQ(0, kit_cursor_col());
}

struct ScrollCase {
    int lines;
    // As the cases show, 0 scrolls up and 1 scrolls down.
    int direction;
    const char *rows[3];
};

TEST_F(Kit, ScrollUpDownAndWholeHeight)
{
    // Scrolling by the full height or more, in either direction, blanks every row.
    const ScrollCase cases[] = {
        {1, 0, {"bbb", "ccc", "   "}},
        {2, 0, {"ccc", "   ", "   "}},
        {1, 1, {"   ", "aaa", "bbb"}},
        {3, 0, {"   ", "   ", "   "}},
        {9, 1, {"   ", "   ", "   "}},
    };
    for (const ScrollCase &sc : cases) {
        // The fixture resets only after the whole test, so each case resets itself.
        kit_reset();
        KitWindow *w = kit_create(3, 3, 0x07);
        kit_write(w, 0, 0, "aaa");
        kit_write(w, 1, 0, "bbb");
        kit_write(w, 2, 0, "ccc");
        kit_show(w, KitLocation{3, 0, 0, 0}, KitBorder{});
        kit_select(w);
        kit_scroll(sc.lines, sc.direction, 0x1E);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(sc.rows[r], scr(r, 0, 3))
                << "lines " << sc.lines << " dir " << sc.direction << " row " << r;
        // Freed lines are blank in the given attribute.
        int freed = sc.direction == 0 ? 2 : 0;
        EXPECT_EQ(0x1E, headless_attr(freed, 0));
    }
}

TEST_F(Kit, ColourRunAndBlockKeepCharacters)
{
    KitWindow *w = kit_create(3, 10, 0x70);
    kit_write(w, 1, 0, "0123456789");
    kit_show(w, KitLocation{3, 0, 0, 0}, KitBorder{});
    // The run starts at row 1, column 2 and is 3 cells long, so columns 2 to 4 change and columns
    // 1 and 5 keep 0x70.
    kit_color_run(w, 1, 2, 3, 4, -1);  // red text, background kept
    EXPECT_EQ(0x70, headless_attr(1, 1));
    EXPECT_EQ(0x74, headless_attr(1, 2));
    EXPECT_EQ(0x74, headless_attr(1, 4));
    EXPECT_EQ(0x70, headless_attr(1, 5));
    EXPECT_EQ("0123456789", scr(1, 0, 10));
    kit_color_run(w, 1, 3, 1, -1, 2);  // green background, text kept
    // Column 3 already has foreground 4; only its background changes to 2.
    EXPECT_EQ(0x24, headless_attr(1, 3));
    kit_color_block(w, 0, 8, 5, 20, 0, 2);  // clipped to the window
    // The block reaches past the 10-column window, so only columns 8 and 9 change; column 10 lies
    // outside and keeps 0x07, column 7 stays untouched.
    EXPECT_EQ(0x20, headless_attr(0, 8));
    EXPECT_EQ(0x20, headless_attr(2, 9));
    EXPECT_EQ(0x07, headless_attr(2, 10));
    EXPECT_EQ(0x70, headless_attr(2, 7));
}

TEST_F(Kit, HighlightRow)
{
    KitWindow *w = kit_create(3, 4, 0x70);
    // Until it is set, the highlight attribute equals the window's own attribute.
    EXPECT_EQ(0x70, kit_highlight(w));
    kit_set_highlight(w, 0x4F);
    kit_show(w, KitLocation{3, 0, 0, 0}, KitBorder{});
    // Only row 1 is painted, across all four columns.
    kit_highlight_row(w, 1);
    EXPECT_EQ(0x70, headless_attr(0, 0));
    EXPECT_EQ(0x4F, headless_attr(1, 0));
    EXPECT_EQ(0x4F, headless_attr(1, 3));
}

TEST_F(Kit, HardwareCursorFollowsWindowAndIsSavedAndRestored)
{
    KitWindow *w = kit_create(2, 10, 0x07);
    kit_show(w, KitLocation{3, 0, 10, 20}, KitBorder{});
    kit_select(w);
    kit_goto(1, 3);
    kit_show_cursor(w);
    EXPECT_TRUE(kit_screen_cursor_visible());
    // The screen cursor is the window origin plus the window cursor: (10 + 1, 20 + 3) = (11, 23).
    EXPECT_EQ(11, kit_screen_cursor_row());
    EXPECT_EQ(23, kit_screen_cursor_col());
    kit_cursor_save();
    kit_goto(0, 0);
    kit_show_cursor(w);
    kit_hide_cursor();
    EXPECT_FALSE(kit_screen_cursor_visible());
    // Restore brings back both the saved position and the visibility, undoing the later goto and
    // hide.
    kit_cursor_restore();
    EXPECT_TRUE(kit_screen_cursor_visible());
    EXPECT_EQ(11, kit_screen_cursor_row());
    EXPECT_EQ(23, kit_screen_cursor_col());
    kit_hide(w);
    kit_show_cursor(w);  // a window not shown has no cursor on screen
    EXPECT_FALSE(kit_screen_cursor_visible());
}

TEST_F(Kit, DisplayModeAndPage)
{
    int cols = 0, page = -1;
    // The headless console reports mode 3, 80 columns and page 0.
    EXPECT_EQ(3, kit_get_mode(&cols, &page));
    EXPECT_EQ(80, cols);
    EXPECT_EQ(0, page);
    // Mode 7 is refused with 0 and mode 3 accepted with 1; page 1 is accepted and page 8 refused.
    EXPECT_EQ(0, kit_set_mode(7));
    EXPECT_EQ(1, kit_set_mode(3));
    EXPECT_EQ(1, kit_set_page(1));
    EXPECT_EQ(0, kit_set_page(8));
    // cols may be null when only the page is wanted.
    kit_get_mode(nullptr, &page);
    EXPECT_EQ(1, page);
}

TEST_F(Kit, FlushSendsOnlyChangedCells)
{
    KitWindow *w = kit_create(1, 10, 0x70);
    kit_show(w, KitLocation{3, 0, 5, 5}, KitBorder{});
    kit_flush();
    // The first flush sends all 80 x 25 = 2000 cells.
    EXPECT_EQ(2000, headless_cells_sent());
    EXPECT_EQ("          ", headless_display_line(5).substr(5, 10));
    kit_select(w);
    kit_printf("ab");
    kit_flush();
    // Only the two changed cells are sent, giving 2002.
    EXPECT_EQ(2002, headless_cells_sent());
    EXPECT_EQ("ab", headless_display_line(5).substr(5, 2));
    kit_flush();
    // Nothing changed, so nothing more is sent.
    EXPECT_EQ(2002, headless_cells_sent());
    kit_redraw_all();  // everything again
    // kit_redraw_all sends every cell again: 2002 + 2000 = 4002.
    EXPECT_EQ(4002, headless_cells_sent());
    EXPECT_EQ("ab", headless_display_line(5).substr(5, 2));
}

TEST_F(Kit, Cp437GlyphsRoundTrip)
{
    EXPECT_EQ(U'┌', cp437_to_unicode(0xDA));
    EXPECT_EQ(U'å', cp437_to_unicode(0x86));
    EXPECT_EQ(U'Ö', cp437_to_unicode(0x99));
    // Byte 0 shows as a space, which maps back to 0x20, so the round trip below starts at 1.
    EXPECT_EQ(U' ', cp437_to_unicode(0x00));
    for (int i = 1; i < 256; ++i)
        EXPECT_EQ(i, unicode_to_cp437(cp437_to_unicode(static_cast<uint8_t>(i)))) << i;
    // A character with no code-page byte maps to 0.
    EXPECT_EQ(0, unicode_to_cp437(U'€'));
    EXPECT_EQ("åäö ÅÄÖ", cp437_to_utf8("\x86\x84\x94 \x8F\x8E\x99"));
}

}  // namespace
