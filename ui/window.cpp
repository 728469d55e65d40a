// The window layer: window records over the kit, indicators, the status
// line, the notices and the message window.
#include "ui/window.h"

#include <cstdio>
#include <cstring>

#include "input/keys.h"
#include "platform/clock.h"

// The layer's only shared state: status-line places, notice slots, the tick second and the message
// mode. win_reset puts it back to its defaults.
WinState win_state;
// 1 row by 56 columns at row 23, column 12, no title, shown when created. win_reset rebuilds the
// record from these same values.
WinRecord msg_win = {1, 56, 23, 12, nullptr, 1, nullptr, {}, {}};

namespace {

constexpr uint8_t FRAME_COLOR = 0x30;      // black on cyan
constexpr uint8_t INDICATOR_COLOR = 0x20;  // black on green
// Seconds added to the current second to give msg_expiry for a mode-0 message.
constexpr int MSG_SECONDS = 3;

// Whole calendar seconds. The notice tick and the message expiry compare only these, never
// anything finer.
long now_second() { return static_cast<long>(clock_now()); }

// Length of a text without its trailing blanks.
int trimmed_len(const char *text)
{
    // A null text counts as empty, so callers refuse it like a text of blanks.
    if (!text)
        return 0;
    int n = static_cast<int>(std::strlen(text));
    // For example "AB  " gives 2 and "   " gives 0.
    while (n > 0 && text[n - 1] == ' ')
        --n;
    return n;
}

// Creates and shows an indicator len characters wide (plus a blank each side).
void indicator_show(Indicator *ind, int len)
{
    // A re-shown indicator replaces its old kit window instead of leaving it on the screen.
    if (ind->handle)
        kit_destroy(ind->handle);
    // Unset positions are resolved once and stored. For example a text of 6 centres at column (82
    // - 6) / 2 = 38.
    if (ind->row == -1)
        ind->row = 12;
    if (ind->col == -1)
        ind->col = static_cast<int16_t>((82 - len) / 2);
    ind->handle = kit_create(1, len + 2, INDICATOR_COLOR);
    // When creation fails, handle stays null and shown is 0. Later reprints (kind 2) then return
    // at once.
    if (!ind->handle) {
        ind->shown = 0;
        return;
    }
    // Exactly len characters are copied. They go at column 1, which leaves a blank at column 0 and
    // at column len + 1.
    std::string text(ind->text ? ind->text : "", static_cast<size_t>(len));
    kit_write(ind->handle, 0, 1, text.c_str());
    kit_color_block(ind->handle, 0, 0, 0, len + 1, 0, 2);
    ind->border = KitBorder{};
    int mode_page = 0;
    ind->location = KitLocation{kit_get_mode(nullptr, &mode_page), mode_page, ind->row, ind->col};
    kit_show(ind->handle, ind->location, ind->border);
    ind->shown = 1;
}

// Linear search of the used places for this very record (pointer equality). Returns -1 when the
// indicator is not on the line.
int sp_find(const Indicator *ind)
{
    for (int i = 0; i < SP_ENTRIES; ++i)
        if (win_state.sp[i].in_use && win_state.sp[i].ind == ind)
            return i;
    return -1;
}

void notice_take(int slot)
{
    WinState::Notice &n = win_state.notices[slot];
    // A free slot returns early, so notice_count is never lowered twice for one notice.
    if (n.seconds == 0)
        return;
    sp_indicator(&n.ind, 0);
    n.seconds = 0;
    n.text[0] = '\0';
    // Taking away the last notice also takes msg_line_timeout out of the idle chain. It goes back
    // in at the next msg_line_add.
    if (--win_state.notice_count == 0)
        key_s_normal(0, msg_line_timeout);
}

}  // namespace

void win_reset()
{
    // Only windows this layer owns are destroyed. Status-line indicators belong to their callers'
    // records.
    for (int i = 0; i < NOTICE_SLOTS; ++i)
        if (win_state.notices[i].ind.handle)
            kit_destroy(win_state.notices[i].ind.handle);
    if (msg_win.handle)
        kit_destroy(msg_win.handle);
    msg_win = WinRecord{1, 56, 23, 12, nullptr, 1, nullptr, {}, {}};
    win_state = WinState{};
}

int do_win(WinRecord *win)
{
    if (!win || win->rows <= 0 || win->cols <= 0)
        return 0;
    // Centring example: msg_win's 1 x 56 gives row (23 - 1) / 2 = 11 and column (78 - 56) / 2 =
    // 11.
    if (win->row == -1)
        win->row = static_cast<int16_t>((23 - win->rows) / 2);
    if (win->col == -1)
        win->col = static_cast<int16_t>((78 - win->cols) / 2);
    // Checked after centring, so a window too big to centre gets a negative position and is
    // refused.
    if (win->row > 24 || win->col > 80 || win->row < 0 || win->col < 0)
        return 0;
    const WinColor &c = win_state.w_color;
    // The attribute is background times 16 plus foreground. The defaults 7 and 0 give 0x70.
    KitWindow *h = kit_create(win->rows, win->cols, static_cast<uint8_t>(c.background * 16 + c.foreground));
    if (!h)
        return 0;
    // The new window is made first, so a refused creation leaves an existing window in place.
    if (win->handle)  // a record created twice: the old window goes
        kit_destroy(win->handle);
    win->handle = h;
    // Only the bottom-border bit and the bottom text survive a rebuild. The kind, colours and
    // title are set afresh below.
    uint16_t flags = win->border.type & KIT_BORDER_BOTTOM;
    const char *bottom = win->border.bottom;
    win->border = KitBorder{};
    // The 0x40 bit is added only when the record has a title.
    win->border.type = static_cast<uint16_t>((win->title ? 0x41 : 0x01) | flags);
    win->border.color = FRAME_COLOR;
    win->border.title = win->title;
    win->border.title_color = FRAME_COLOR;
    win->border.bottom = bottom;
    int page = 0;
    win->location = KitLocation{kit_get_mode(nullptr, &page), page, win->row, win->col};
    // The window exists even when it is not shown. disp_win(1, ...) can show it later at the
    // stored location.
    if (win->show)
        kit_show(h, win->location, win->border);
    return 1;
}

int del_win(WinRecord *win)
{
    if (!win || !win->handle)
        return 0;
    kit_destroy(win->handle);
    // Cleared so that disp_win, del_win and setup_win_msg see the window as gone.
    win->handle = nullptr;
    return 1;
}

int disp_win(int on, WinRecord *win)
{
    if (!win || !win->handle)
        return 0;
    if (on)
        return kit_show(win->handle, win->location, win->border);
    kit_hide(win->handle);
    return 1;
}

void color_win(int background, int foreground, int x, int y)
{
    (void)x;
    (void)y;
    // Values are masked to their ranges. For example background 9 and foreground 18 become 1 and
    // 2.
    win_state.w_color.background = background & 0x07;
    win_state.w_color.foreground = foreground & 0x0F;
}

void win_redraw()
{
    int columns = 0, page = 0;
    kit_get_mode(&columns, &page);
    kit_clear_page();
    kit_redraw_all();
}

void win_cursor(int save)
{
    if (save)
        kit_cursor_save();
    else
        kit_cursor_restore();
}

void sp_indicator(Indicator *ind, int kind)
{
    if (!ind)
        return;
    switch (kind) {
    case 1:
        // The width comes from the full text length, trailing blanks included. sp_line passes the
        // trimmed length instead.
        indicator_show(ind, ind->text ? static_cast<int>(std::strlen(ind->text)) : 0);
        break;
    case 2: {
        if (!ind->handle)
            return;
        // The existing window's width is kept. For example a window made for "ABCD" is 6 wide, and
        // the new text "XY" is written as " XY   ".
        const int width = kit_cols(ind->handle);
        std::string text(ind->text ? ind->text : "", static_cast<size_t>(trimmed_len(ind->text)));
        text = " " + text;
        text.resize(static_cast<size_t>(width), ' ');
        kit_write(ind->handle, 0, 0, text.c_str());
        kit_color_block(ind->handle, 0, 0, 0, width - 1, 0, 2);
        break;
    }
    // Text, row and col stay in the record, so kind 1 shows it again at the same place.
    case 0:
        if (ind->handle)
            kit_destroy(ind->handle);
        ind->handle = nullptr;
        ind->shown = 0;
        break;
    default:
        break;
    }
}

int sp_line(Indicator *ind, int kind)
{
    if (!ind)
        return 0;
    WinState &w = win_state;
    int at = sp_find(ind);
    // An indicator already on the line is reprinted whether kind is 1 or 2. A kind 2 that is not
    // yet on the line is added below.
    if (kind == 2 && at >= 0) {
        sp_indicator(ind, 2);
        return 1;
    }
    if (kind == 1 || kind == 2) {
        if (at >= 0) {  // already on the line: only its text is reprinted
            sp_indicator(ind, 2);
            return 1;
        }
        const int len = trimmed_len(ind->text);
        if (len == 0)
            return 0;
        // Places are kept packed from the left, so the first free place follows the last used one.
        // Its col was set when the previous one was added.
        int i = 0;
        while (i < SP_ENTRIES && w.sp[i].in_use)
            ++i;
        // The indicator would take up to column col + len + 2. For example col 70 with len 8
        // reaches 80 and is refused.
        if (i == SP_ENTRIES || w.sp[i].col + len + 2 >= 80)
            return 0;
        w.sp[i].in_use = true;
        w.sp[i].ind = ind;
        // The next place's start is precomputed. Place 0 always starts at column 0.
        if (i + 1 < SP_ENTRIES)
            w.sp[i + 1].col = static_cast<int16_t>(w.sp[i].col + len + 2);
        ind->row = 24;
        ind->col = w.sp[i].col;
        indicator_show(ind, len);
        return 1;
    }
    if (kind == 0) {
        if (at < 0)
            return 0;
        // Example: A (len 3, col 0), B (col 5) and C (col 10). Removing A destroys all three, then
        // B goes to column 0 and C to 0 + len(B) + 2.
        int last = at;
        while (last + 1 < SP_ENTRIES && w.sp[last + 1].in_use)
            ++last;
        for (int i = at; i <= last; ++i)
            sp_indicator(w.sp[i].ind, 0);
        for (int i = at; i < last; ++i) {
            Indicator *moved = w.sp[i + 1].ind;
            const int len = trimmed_len(moved->text);
            w.sp[i].ind = moved;
            moved->row = 24;
            moved->col = w.sp[i].col;
            w.sp[i + 1].col = static_cast<int16_t>(w.sp[i].col + len + 2);
            indicator_show(moved, len);
        }
        // Only the final used place is freed. Its col stays as the start for the next add.
        w.sp[last].in_use = false;
        w.sp[last].ind = nullptr;
        return 1;
    }
    return 0;
}

int sp_set(Indicator *ind, const char *text, bool on)
{
    if (!ind)
        return 0;
    // Turning off an indicator that is not on the line returns 0 and changes nothing.
    if (!on)
        return sp_line(ind, 0);
    *ind = Indicator{};
    // The record is reset first, so row and col are -1 and the handle is null. sp_line then places
    // it afresh.
    ind->text = text;
    return sp_line(ind, 1);
}

int msg_line_add(const char *text, int seconds)
{
    if (seconds <= 0)
        return -1;
    if (seconds > NOTICE_MAX_SECONDS)
        seconds = NOTICE_MAX_SECONDS;
    char padded[9];
    // The text is cut or padded to exactly 8 characters. For example "OK" becomes "OK      ", so
    // equal texts compare equal below.
    std::snprintf(padded, sizeof padded, "%-8.8s", text ? text : "");
    WinState &w = win_state;
    // The same text already showing only gets its time renewed. It keeps its slot, and the count
    // does not change.
    for (int i = 0; i < NOTICE_SLOTS; ++i)
        if (w.notices[i].seconds > 0 && std::strcmp(w.notices[i].text, padded) == 0) {
            w.notices[i].seconds = seconds;
            return i;
        }
    for (int i = 0; i < NOTICE_SLOTS; ++i) {
        WinState::Notice &n = w.notices[i];
        if (n.seconds > 0)
            continue;
        // The first notice puts msg_line_timeout in the idle chain and starts the tick clock. If
        // that registration fails, nothing is shown.
        if (w.notice_count == 0) {
            if (!key_s_normal(1, msg_line_timeout))
                return -1;
            w.notice_second = now_second();
        }
        std::memcpy(n.text, padded, sizeof padded);
        n.ind = Indicator{};
        n.ind.text = n.text;
        n.ind.row = 22;
        // Slots sit 10 columns apart on row 22. For example slot 7 is at column 70.
        n.ind.col = static_cast<int16_t>(i * 10);
        sp_indicator(&n.ind, 1);
        n.seconds = seconds;
        ++w.notice_count;
        return i;
    }
    return -1;
}

void msg_line_remove(int slot)
{
    if (slot >= 0 && slot < NOTICE_SLOTS)
        notice_take(slot);
}

void msg_line_removeall(int ticking)
{
    for (int i = 0; i < NOTICE_SLOTS; ++i) {
        WinState::Notice &n = win_state.notices[i];
        if (n.seconds == 0)
            continue;
        // A notice at 1 goes on this tick. For example 3 seconds lasts three ticks.
        if (!ticking || n.seconds == 1)
            notice_take(i);
        else
            --n.seconds;
    }
}

void msg_line_timeout()
{
    long now = now_second();
    // The idle chain may call this many times per second. Only a change of second ticks the
    // notices.
    if (now == win_state.notice_second)
        return;
    win_state.notice_second = now;
    msg_line_removeall(1);
}

int setup_win_msg(int on)
{
    if (on) {
        // A second setup does not register the chains twice.
        if (msg_win.handle)
            return 1;
        if (!do_win(&msg_win))
            return 0;
        key_s_normal(1, msg_timeout);
        key_s_press(1, msg_keypress);
        win_state.msg_mode = -1;
        return 1;
    }
    if (!msg_win.handle)
        return 0;
    del_win(&msg_win);
    key_s_normal(0, msg_timeout);
    key_s_press(0, msg_keypress);
    win_state.msg_mode = -1;
    return 1;
}

void msg_update(int mode, const char *text)
{
    if (!msg_win.handle)
        return;
    WinState &w = win_state;
    if (text) {
        KitWindow *old = kit_current();
        kit_select(msg_win.handle);
        // The leading newline scrolls the one-row window, which removes the previous message. A
        // blank plus at most 54 characters fits the 56 columns.
        kit_printf("\n %.54s", text);
        kit_select(old);
        w.msg_mode = mode;
        // The message is cleared once now exceeds the expiry, so it lasts 3 to 4 seconds.
        w.msg_expiry = now_second() + MSG_SECONDS;
        kit_flush();  // shown at once, also before a long operation
        return;
    }
    // A clear request of another mode leaves the message alone. Mode 2 never passes the test
    // below, so it stays until replaced.
    if (mode != w.msg_mode)
        return;
    bool clear = (mode == 0 && now_second() > w.msg_expiry) || mode == 1;
    if (!clear)
        return;
    KitWindow *old = kit_current();
    kit_select(msg_win.handle);
    kit_printf("\n");
    kit_select(old);
    w.msg_mode = -1;
}

void msg_keypress() { msg_update(1, nullptr); }

void msg_timeout() { msg_update(0, nullptr); }
