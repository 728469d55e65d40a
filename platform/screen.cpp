// The text-window kit: windows with their own cells, composed bottom to top
// onto the 80 x 25 screen, and the flush that sends only changed cells to
// the console backend.
#include "platform/screen.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/console.h"

// A window keeps its own rows×cols cells, stored row by row. loc is the screen position of cell
// (0,0). A border is drawn one cell outside that area, so it is never part of cells.
struct KitWindow {
    int rows = 0;
    int cols = 0;
    uint8_t attr = 0x07;        // attribute the window was created with
    uint8_t print_attr = 0x07;  // attribute of printed text
    uint8_t highlight = 0x07;   // highlight attribute (menus)
    std::vector<KitCell> cells;
    int cur_row = 0;
    int cur_col = 0;  // == cols: the next printable character wraps first
    bool shown = false;
    KitLocation loc;
    uint16_t border_type = KIT_BORDER_NONE;
    uint8_t border_color = 0x30;
    uint8_t title_color = 0x30;
    std::string title;
    std::string bottom;

    // No bounds check here; every caller checks the row and column first.
    KitCell &at(int r, int c) { return cells[static_cast<size_t>(r * cols + c)]; }
    const KitCell &at(int r, int c) const { return cells[static_cast<size_t>(r * cols + c)]; }
};

namespace {

constexpr int CELLS = KIT_ROWS * KIT_COLS;

// Frame characters of the single-line border (code page 437).
constexpr uint8_t BOX_H = 0xC4, BOX_V = 0xB3, BOX_TL = 0xDA, BOX_TR = 0xBF, BOX_BL = 0xC0,
                  BOX_BR = 0xD9;

// windows owns every window. stack holds non-owning pointers into windows in drawing order, and
// each pointer appears at most once.
struct KitState {
    std::vector<std::unique_ptr<KitWindow>> windows;  // every existing window
    std::vector<KitWindow *> stack;                   // shown windows, bottom first
    KitWindow *current = nullptr;
    std::array<KitCell, CELLS> screen{};  // composed screen
    std::array<KitCell, CELLS> sent{};    // what the display shows
    bool sent_valid = false;              // false: the display must get every cell
    bool dirty = true;                    // the composed screen is out of date
    int cursor_row = 0, cursor_col = 0;
    bool cursor_visible = false;
    int saved_row = 0, saved_col = 0;
    bool saved_visible = false;
    // Mode 3 is the only mode kit_set_mode accepts.
    int mode = 3;
    int page = 0;
};

KitState kit;

// A linear search of the owned windows, so a pointer to a destroyed or unknown window is refused
// instead of being used.
bool valid(const KitWindow *win)
{
    if (!win)
        return false;
    for (const auto &w : kit.windows)
        if (w.get() == win)
            return true;
    return false;
}

// Clips off-screen positions. This drops the border of a window that touches a screen edge, such
// as a top border on row -1.
void put_screen(int row, int col, KitCell cell)
{
    if (row < 0 || row >= KIT_ROWS || col < 0 || col >= KIT_COLS)
        return;
    kit.screen[static_cast<size_t>(row * KIT_COLS + col)] = cell;
}

void put_text(int row, int col, const std::string &text, int maxlen, uint8_t attr)
{
    int n = std::min(static_cast<int>(text.size()), maxlen);
    for (int i = 0; i < n; ++i)
        put_screen(row, col + i, KitCell{static_cast<uint8_t>(text[static_cast<size_t>(i)]), attr});
}

// The frame surrounds the cell area. Example: a 3×10 window at row 5, column 20 gets frame rows 4
// and 8 and frame columns 19 and 30.
void draw_window(const KitWindow &w)
{
    const int top = w.loc.row, left = w.loc.col;
    for (int r = 0; r < w.rows; ++r)
        for (int c = 0; c < w.cols; ++c)
            put_screen(top + r, left + c, w.at(r, c));
    // Only the low four bits decide whether a frame is drawn. The title and bottom-text flags take
    // effect only when there is a frame.
    if ((w.border_type & 0x0F) == 0)
        return;
    const uint8_t a = w.border_color;
    const int bottom = top + w.rows, right = left + w.cols;
    for (int c = left; c < right; ++c) {
        put_screen(top - 1, c, KitCell{BOX_H, a});
        put_screen(bottom, c, KitCell{BOX_H, a});
    }
    for (int r = top; r < bottom; ++r) {
        put_screen(r, left - 1, KitCell{BOX_V, a});
        put_screen(r, right, KitCell{BOX_V, a});
    }
    put_screen(top - 1, left - 1, KitCell{BOX_TL, a});
    put_screen(top - 1, right, KitCell{BOX_TR, a});
    put_screen(bottom, left - 1, KitCell{BOX_BL, a});
    put_screen(bottom, right, KitCell{BOX_BR, a});
    if ((w.border_type & KIT_BORDER_TITLE) && !w.title.empty()) {
        // The title is centred and cut to the window width. Example: a 4-character title in 10
        // columns starts at left + 3.
        int len = std::min(static_cast<int>(w.title.size()), w.cols);
        put_text(top - 1, left + (w.cols - len) / 2, w.title, len, w.title_color);
    }
    // The bottom text is left-aligned on the lower frame row, in the border colour, and cut to
    // cols characters.
    if ((w.border_type & KIT_BORDER_BOTTOM) && !w.bottom.empty())
        put_text(bottom, left, w.bottom, w.cols, w.border_color);
}

// Rebuilds the whole screen whenever anything changed. Windows later in stack overwrite earlier
// ones, so the last one shown is on top.
void compose()
{
    if (!kit.dirty)
        return;
    kit.screen.fill(KitCell{' ', 0x07});
    for (const KitWindow *w : kit.stack)
        draw_window(*w);
    kit.dirty = false;
}

// Changes to a hidden window leave the screen clean. kit_show marks it dirty when the window
// appears.
void touch(const KitWindow *win)
{
    if (win && win->shown)
        kit.dirty = true;
}

// Walks rows top-down so each source row below is read before it is overwritten. lines is capped
// at rows, so a large value blanks the window.
void scroll_up(KitWindow &w, int lines, uint8_t attr)
{
    lines = std::min(lines, w.rows);
    for (int r = 0; r < w.rows; ++r)
        for (int c = 0; c < w.cols; ++c)
            w.at(r, c) = r + lines < w.rows ? w.at(r + lines, c) : KitCell{' ', attr};
}

void scroll_down(KitWindow &w, int lines, uint8_t attr)
{
    lines = std::min(lines, w.rows);
    // Walks rows bottom-up for the same reason as scroll_up: sources are read before they are
    // overwritten.
    for (int r = w.rows - 1; r >= 0; --r)
        for (int c = 0; c < w.cols; ++c)
            w.at(r, c) = r - lines >= 0 ? w.at(r - lines, c) : KitCell{' ', attr};
}

void newline(KitWindow &w)
{
    w.cur_col = 0;
    // On the last row the window scrolls, and the new row takes print_attr.
    if (w.cur_row + 1 < w.rows)
        ++w.cur_row;
    else
        scroll_up(w, 1, w.print_attr);
}

void put_char(KitWindow &w, uint8_t ch)
{
    if (ch == '\n') {
        newline(w);
        return;
    }
    if (ch == '\r') {
        w.cur_col = 0;
        return;
    }
    // The wrap is deferred. After the last column is written, cur_col equals cols and the wrap
    // happens only at the next printable character. Example: in 10 columns, 10 characters followed
    // by '\n' give one line break, not a blank line.
    if (w.cur_col >= w.cols)
        newline(w);
    w.at(w.cur_row, w.cur_col) = KitCell{ch, w.print_attr};
    ++w.cur_col;
}

// A negative fg or bg leaves that half unchanged. The foreground is the low nibble and the
// background the high one. Example: 0x1F with fg 4 becomes 0x14.
uint8_t recolor(uint8_t attr, int fg, int bg)
{
    if (fg >= 0)
        attr = static_cast<uint8_t>((attr & 0xF0) | (fg & 0x0F));
    if (bg >= 0)
        attr = static_cast<uint8_t>((attr & 0x0F) | ((bg & 0x0F) << 4));
    return attr;
}

}  // namespace

KitWindow *kit_create(int rows, int cols, uint8_t attr)
{
    // A window larger than the screen, or empty, is refused. A new window starts hidden and is not
    // selected.
    if (rows <= 0 || cols <= 0 || rows > KIT_ROWS || cols > KIT_COLS)
        return nullptr;
    auto w = std::make_unique<KitWindow>();
    w->rows = rows;
    w->cols = cols;
    w->attr = w->print_attr = w->highlight = attr;
    w->cells.assign(static_cast<size_t>(rows * cols), KitCell{' ', attr});
    kit.windows.push_back(std::move(w));
    return kit.windows.back().get();
}

void kit_destroy(KitWindow *win)
{
    if (!valid(win))
        return;
    // The window is taken off stack and out of current first, so no pointer to it remains after
    // the erase frees it.
    kit_hide(win);
    if (kit.current == win)
        kit.current = nullptr;
    std::erase_if(kit.windows, [win](const auto &w) { return w.get() == win; });
}

int kit_show(KitWindow *win, const KitLocation &loc, const KitBorder &border)
{
    if (!valid(win))
        return 0;
    // Showing a window that is already shown moves it to the top. Location and border are replaced
    // on every call.
    std::erase(kit.stack, win);
    kit.stack.push_back(win);
    win->shown = true;
    win->loc = loc;
    win->border_type = border.type;
    win->border_color = border.color;
    win->title_color = border.title_color;
    // The title and bottom text are copied into std::string, so the caller's strings need not
    // outlive the call. Null means no text.
    win->title = border.title ? border.title : "";
    win->bottom = border.bottom ? border.bottom : "";
    kit.dirty = true;
    return 1;
}

int kit_hide(KitWindow *win)
{
    if (!valid(win) || !win->shown)
        return 0;
    std::erase(kit.stack, win);
    win->shown = false;
    kit.dirty = true;
    return 1;
}

bool kit_is_shown(const KitWindow *win) { return valid(win) && win->shown; }
int kit_rows(const KitWindow *win) { return valid(win) ? win->rows : 0; }
int kit_cols(const KitWindow *win) { return valid(win) ? win->cols : 0; }
KitLocation kit_location(const KitWindow *win) { return valid(win) ? win->loc : KitLocation{}; }

void kit_set_highlight(KitWindow *win, uint8_t attr)
{
    if (valid(win))
        win->highlight = attr;
}

uint8_t kit_highlight(const KitWindow *win) { return valid(win) ? win->highlight : 0x07; }

void kit_highlight_row(KitWindow *win, int row)
{
    if (!valid(win) || row < 0 || row >= win->rows)
        return;
    for (int c = 0; c < win->cols; ++c)
        win->at(row, c).attr = win->highlight;
    touch(win);
}

void kit_select(KitWindow *win) { kit.current = valid(win) ? win : nullptr; }
KitWindow *kit_current() { return kit.current; }

int kit_puts(const char *text)
{
    KitWindow *w = kit.current;
    if (!w || !text)
        return 0;
    // The count includes '\n' and '\r', which move the cursor without writing a cell.
    int n = 0;
    for (const char *p = text; *p; ++p, ++n)
        put_char(*w, static_cast<uint8_t>(*p));
    touch(w);
    return n;
}

int kit_printf(const char *format, ...)
{
    if (!kit.current || !format)
        return 0;
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (n < 0)
        return 0;
    // The output did not fit in buf. The list is started again because the first vsnprintf
    // consumed it, and the text is formatted into a buffer of the exact size.
    if (static_cast<size_t>(n) >= sizeof buf) {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        va_start(ap, format);
        std::vsnprintf(big.data(), big.size(), format, ap);
        va_end(ap);
        return kit_puts(big.data());
    }
    return kit_puts(buf);
}

void kit_goto(int row, int col)
{
    KitWindow *w = kit.current;
    if (!w)
        return;
    w->cur_row = std::clamp(row, 0, w->rows - 1);
    // The column is clamped to cols - 1, so kit_goto never leaves the window in the wrap-pending
    // state.
    w->cur_col = std::clamp(col, 0, w->cols - 1);
}

int kit_cursor_row() { return kit.current ? kit.current->cur_row : 0; }
int kit_cursor_col() { return kit.current ? kit.current->cur_col : 0; }

void kit_set_attr(KitWindow *win, uint8_t attr)
{
    if (valid(win))
        win->print_attr = attr;
}

uint8_t kit_attr(const KitWindow *win) { return valid(win) ? win->attr : 0x07; }

// Does not move the cursor and stops at the window's right edge. A negative attr keeps each cell's
// own attribute.
void kit_write(KitWindow *win, int row, int col, const char *text, int attr)
{
    if (!valid(win) || !text || row < 0 || row >= win->rows || col < 0)
        return;
    for (int c = col; *text && c < win->cols; ++c, ++text) {
        KitCell &cell = win->at(row, c);
        cell.ch = static_cast<uint8_t>(*text);
        if (attr >= 0)
            cell.attr = static_cast<uint8_t>(attr);
    }
    touch(win);
}

KitCell kit_cell(const KitWindow *win, int row, int col)
{
    if (!valid(win) || row < 0 || row >= win->rows || col < 0 || col >= win->cols)
        return KitCell{};
    return win->at(row, col);
}

void kit_scroll(int lines, int direction, uint8_t attr)
{
    KitWindow *w = kit.current;
    if (!w || lines <= 0)
        return;
    // direction 0 scrolls up; any other value scrolls down.
    if (direction == 0)
        scroll_up(*w, lines, attr);
    else
        scroll_down(*w, lines, attr);
    touch(w);
}

void kit_clear(KitWindow *win)
{
    if (!valid(win))
        return;
    // Clears with the attribute the window was created with, not print_attr, and homes the cursor.
    std::fill(win->cells.begin(), win->cells.end(), KitCell{' ', win->attr});
    win->cur_row = win->cur_col = 0;
    touch(win);
}

void kit_color_block(KitWindow *win, int top, int left, int bottom, int right, int fg, int bg)
{
    if (!valid(win))
        return;
    // The bounds are inclusive and clipped to the window. Nothing changes when top > bottom or
    // left > right.
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, win->rows - 1);
    right = std::min(right, win->cols - 1);
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            win->at(r, c).attr = recolor(win->at(r, c).attr, fg, bg);
    touch(win);
}

void kit_color_run(KitWindow *win, int row, int col, int len, int fg, int bg)
{
    // Colours len cells of one row starting at col.
    if (len > 0)
        kit_color_block(win, row, col, row, col + len - 1, fg, bg);
}

void kit_show_cursor(KitWindow *win)
{
    if (!valid(win) || !win->shown) {
        kit.cursor_visible = false;
        return;
    }
    kit.cursor_row = win->loc.row + win->cur_row;
    // Converts to screen coordinates. A wrap-pending cursor is shown on the last column.
    kit.cursor_col = win->loc.col + std::min(win->cur_col, win->cols - 1);
    kit.cursor_visible = true;
}

void kit_hide_cursor() { kit.cursor_visible = false; }

// There is a single save slot, so nested saves overwrite each other.
void kit_cursor_save()
{
    kit.saved_row = kit.cursor_row;
    kit.saved_col = kit.cursor_col;
    kit.saved_visible = kit.cursor_visible;
}

void kit_cursor_restore()
{
    kit.cursor_row = kit.saved_row;
    kit.cursor_col = kit.saved_col;
    kit.cursor_visible = kit.saved_visible;
}

int kit_screen_cursor_row() { return kit.cursor_row; }
int kit_screen_cursor_col() { return kit.cursor_col; }
bool kit_screen_cursor_visible() { return kit.cursor_visible; }

int kit_get_mode(int *columns, int *page)
{
    if (columns)
        *columns = KIT_COLS;
    if (page)
        *page = kit.page;
    return kit.mode;
}

int kit_set_mode(int mode)
{
    if (mode != 3)
        return 0;
    kit.mode = mode;
    return 1;
}

int kit_set_page(int page)
{
    if (page < 0 || page > 7)
        return 0;
    kit.page = page;
    return 1;
}

void kit_clear_page()
{
    // The backend clear erased the display, so sent no longer matches it. The next flush must
    // resend every cell.
    kit.sent_valid = false;
    console_backend()->clear();
}

void kit_redraw_all()
{
    // The screen is marked dirty before the clear and flush, so the flush sends a freshly composed
    // screen.
    kit.dirty = true;
    kit_clear_page();
    kit_flush();
}

KitCell kit_screen_cell(int row, int col)
{
    if (row < 0 || row >= KIT_ROWS || col < 0 || col >= KIT_COLS)
        return KitCell{};
    // Composes first, so reads see pending changes without a flush.
    compose();
    return kit.screen[static_cast<size_t>(row * KIT_COLS + col)];
}

void kit_flush()
{
    compose();
    ConsoleBackend *b = console_backend();
    for (int i = 0; i < CELLS; ++i) {
        const auto k = static_cast<size_t>(i);
        // Only cells that differ from what was last sent go out. After a clear or a reset every
        // cell does, because sent_valid is false.
        if (!kit.sent_valid || kit.sent[k] != kit.screen[k]) {
            b->put_cell(i / KIT_COLS, i % KIT_COLS, kit.screen[k]);
            kit.sent[k] = kit.screen[k];
        }
    }
    kit.sent_valid = true;
    // The cursor is updated after the cells, so it lands on the finished screen.
    b->update(kit.cursor_row, kit.cursor_col, kit.cursor_visible);
}

void kit_reset()
{
    // Drops every window; the owning pointers free them. Pointers held elsewhere then fail
    // valid().
    kit = KitState{};
    console_backend()->clear();
}
