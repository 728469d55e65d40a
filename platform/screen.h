// The text-window kit: an 80 x 25 screen of cells (a code page 437 byte and
// an attribute byte) on which every visible thing is a window.
//
// A window owns its own cell buffer and cursor; it is created hidden, filled,
// and shown at a location, above every window shown before it. Taking it off
// the screen restores what lies beneath (the screen is composed from the
// stack of shown windows), and the window keeps its contents for the next
// show. Printing and cursor moves act on the selected (current) window.
//
// Positions: a window's location is the screen row and column of the
// top-left character of its text area; the border, when there is one, is
// drawn one cell outside the text area (and clipped at the screen edges).
// Rows and columns inside a window count from 0.
//
// Attributes are the PC text attribute byte: background * 16 + foreground,
// 16 foreground colours (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey, 8-15 their bright forms) and 8 backgrounds.
//
// Nothing reaches the real terminal until kit_flush(); the keyboard wait
// flushes before it blocks, so callers rarely need it. Only the cells that
// changed since the last flush are sent.
#pragma once

#include <cstdint>
#include <string>

constexpr int KIT_ROWS = 25;
constexpr int KIT_COLS = 80;

// One screen or window cell: a code page 437 character and its attribute.
struct KitCell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const KitCell &) const = default;
};

// Border types (low bits) and flags of a border block.
constexpr uint16_t KIT_BORDER_NONE = 0;
constexpr uint16_t KIT_BORDER_SINGLE = 1;       // single line, no title
constexpr uint16_t KIT_BORDER_TITLE = 0x40;     // flag: title in the top line
constexpr uint16_t KIT_BORDER_BOTTOM = 0x200;   // flag: text in the bottom line (menus)

// How a window is framed when it is shown. The kit copies the texts.
struct KitBorder {
    uint16_t type = KIT_BORDER_NONE;  // 0, 1 or 0x41, optionally | 0x200
    uint8_t color = 0x30;             // attribute of the frame lines
    const char *title = nullptr;      // top-line text (type & 0x40), centred
    uint8_t title_color = 0x30;       // attribute of the title text
    const char *bottom = nullptr;     // bottom-line text (type & 0x200), from the left corner
};

// Where a window is shown: display mode, video page and the screen position
// of its text area's top-left character.
struct KitLocation {
    int mode = 3;  // 3: 80 x 25 colour text, the only mode this screen has
    int page = 0;
    int row = 0;
    int col = 0;
};

struct KitWindow;  // the kit's window; callers hold only the pointer

// --- Windows -------------------------------------------------------------

// Creates a hidden window of rows x cols filled with blanks in attr.
// Returns null when the kit refuses (a size of 0 or larger than the screen).
KitWindow *kit_create(int rows, int cols, uint8_t attr);
// Takes the window off the screen (if shown) and destroys it with its
// contents; a null handle is ignored. A destroyed current window leaves no
// window selected.
void kit_destroy(KitWindow *win);
// Shows the window at loc with the border, above every shown window (a
// window already shown moves to the top and to the new place).
// Returns 1, or 0 for a null handle.
int kit_show(KitWindow *win, const KitLocation &loc, const KitBorder &border);
// Takes the window off the screen; what lies beneath reappears and the
// window keeps its contents. Returns 1 when it was shown, else 0.
int kit_hide(KitWindow *win);
// Whether the window is on the screen.
bool kit_is_shown(const KitWindow *win);
// The window's size and where it is (or was last) shown.
int kit_rows(const KitWindow *win);
int kit_cols(const KitWindow *win);
KitLocation kit_location(const KitWindow *win);
// Sets the highlight attribute of a (menu) window and reads it back; the
// default is the window's attribute.
void kit_set_highlight(KitWindow *win, uint8_t attr);
uint8_t kit_highlight(const KitWindow *win);
// Draws a whole row of the window in its highlight attribute (the selected
// menu line); the characters stay.
void kit_highlight_row(KitWindow *win, int row);

// --- The current window and printing -------------------------------------

// Selects the window on which printing and cursor moves act (null: none).
void kit_select(KitWindow *win);
KitWindow *kit_current();
// Prints formatted text at the current window's cursor in its print
// attribute. "\n" moves to the start of the next line, "\r" to the start of
// this one; a newline or a wrap on the last line scrolls the window up by
// one line. Any other byte is shown as its code page 437 glyph. Text that
// reaches the right edge continues on the next line. Returns the number of
// bytes printed; nothing happens without a current window.
int kit_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The same for a plain text (no format).
int kit_puts(const char *text);
// Moves the current window's cursor (clamped into the window).
void kit_goto(int row, int col);
// The current window's cursor.
int kit_cursor_row();
int kit_cursor_col();
// Sets the attribute for later printing into the window (created with the
// window's attribute).
void kit_set_attr(KitWindow *win, uint8_t attr);
uint8_t kit_attr(const KitWindow *win);
// Writes a text at row, col of the window without moving its cursor and
// without wrapping (cut at the right edge); attr < 0 keeps each cell's
// attribute.
void kit_write(KitWindow *win, int row, int col, const char *text, int attr = -1);
// Reads one cell of a window (a blank for positions outside it).
KitCell kit_cell(const KitWindow *win, int row, int col);
// Scrolls the current window by lines (direction 0 up: the text moves up;
// 1 down); the freed lines become blanks in attr. Scrolling the whole height
// or more clears the window. The cursor stays.
void kit_scroll(int lines, int direction, uint8_t attr);
// Fills the whole window with blanks in its attribute, cursor to 0, 0.
void kit_clear(KitWindow *win);

// --- Colours ---------------------------------------------------------------

// Colours len cells of a row from col on; fg or bg < 0 keeps that part of
// each cell's attribute. The characters stay.
void kit_color_run(KitWindow *win, int row, int col, int len, int fg, int bg);
// The same for the rectangle top..bottom x left..right (inclusive).
void kit_color_block(KitWindow *win, int top, int left, int bottom, int right, int fg, int bg);

// --- Hardware cursor -------------------------------------------------------

// Places the hardware cursor at the window's cursor and shows it (the field
// editor's cursor). It is hidden when the window is not shown.
void kit_show_cursor(KitWindow *win);
// Hides the hardware cursor.
void kit_hide_cursor();
// Saves the cursor shape (visible or not) and position; restore puts back
// what was saved last.
void kit_cursor_save();
void kit_cursor_restore();
// The hardware cursor's screen position and visibility.
int kit_screen_cursor_row();
int kit_screen_cursor_col();
bool kit_screen_cursor_visible();

// --- Display mode and page, redraw -----------------------------------------

// Reads the display mode; columns and the active page go to the pointers
// when they are not null. Dorven's screen is always mode 3, 80 columns.
int kit_get_mode(int *columns, int *page);
// Sets the display mode (only 3 exists; others are refused with 0).
int kit_set_mode(int mode);
// Sets the active page (0 to 7); returns 1, 0 when out of range.
int kit_set_page(int page);
// Clears the physical screen: the next flush sends every cell again.
void kit_clear_page();
// Draws every shown window again in its order, sending the whole screen
// (after the screen was disturbed, e.g. by a shell).
void kit_redraw_all();

// --- The composed screen ---------------------------------------------------

// One cell of the composed screen (what is, or will at the next flush be,
// visible).
KitCell kit_screen_cell(int row, int col);
// Sends the changed cells and the cursor to the display.
void kit_flush();
// Destroys every window and resets the kit to an empty screen with no
// window selected (program end, tests).
void kit_reset();

// --- Code page 437 ---------------------------------------------------------

// The Unicode character of each code page 437 glyph (0 shows as a blank).
char32_t cp437_to_unicode(uint8_t ch);
// The code page 437 byte of a Unicode character, or 0 when it has none.
uint8_t unicode_to_cp437(char32_t u);
// A code page 437 text as UTF-8.
std::string cp437_to_utf8(const std::string &text);
