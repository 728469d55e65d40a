// The terminal console backend: ncursesw output, raw key input decoded by
// the key table, size checks, and the restore on every way out.
#include "platform/terminal.h"
#include "platform/keyboard.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/console.h"
#include "platform/exit.h"
#include "platform/keydecode.h"
#include "platform/screen.h"

namespace {

// How long decode_input waits for more bytes after key_decode reports an incomplete sequence;
// after that wait, whatever has arrived is decoded with the final flag set.
constexpr int ESC_WAIT_MS = 50;  // time for the rest of an escape sequence

// Everything about the open terminal; terminal_open_on and terminal_close reset it whole with
// TermState{}, so each field's default here is its closed value.
struct TermState {
    bool open = false;
    int in_fd = -1, out_fd = -1;
    FILE *in = nullptr, *out = nullptr;
    SCREEN *screen = nullptr;
    bool utf8 = true;
    bool colors = false;
    int color_base = 8;  // colour pairs per background: 16 or 8
    // False while the window is smaller than KIT_ROWS by KIT_COLS: cells are not drawn, keys are
    // held and the size message is shown instead.
    bool fits = true;
    int rows = 0, cols = 0;
    // Raw bytes from in_fd wait here until key_decode turns them into entries of keys, which
    // t_read_key takes from the front.
    std::string input;  // bytes read, not yet decoded
    std::deque<DecodedKey> keys;
    // Shift flags of the last key taken by t_read_key, reported by t_shift_flags.
    uint8_t shift = 0;
    // The terminal modes from before ncurses set raw mode; close, suspend and restore_now put them
    // back, but only when saved_ok says tcgetattr succeeded.
    struct termios saved_tios {};
    bool saved_ok = false;
    const char *reports_on = key_reports_on;    // extended key reports asked for
    const char *reports_off = key_reports_off;
};

// The Linux console knows neither modifyOtherKeys nor CSI u: it gets only
// the application keypad.
const char linux_reports_on[] = "\033=";
const char linux_reports_off[] = "\033>";

TermState term;

// Written by the signal handlers: the restore must be async-signal-safe, so
// its bytes are prepared when the terminal opens.
char restore_bytes[512];
size_t restore_len = 0;
int restore_out_fd = -1, restore_in_fd = -1;
struct termios restore_tios;
volatile sig_atomic_t restore_armed = 0;

volatile sig_atomic_t winch_flag = 0;
// A nonblocking self-pipe: on_winch and idle_wake write a byte to it, and t_wait polls its read
// end so that a resize or a wake from another thread ends the wait at once.
int wake_pipe[2] = {-1, -1};

void on_winch(int)
{
    winch_flag = 1;
    // Before the pipe exists only the flag is set; the next t_update or t_key_waiting still sees
    // it.
    if (wake_pipe[1] >= 0) {
        // The write may change errno, and the interrupted code must find its own value there.
        int saved = errno;
        char c = 1;
        (void)!write(wake_pipe[1], &c, 1);
        errno = saved;
    }
}

// Puts the terminal back without ncurses (safe inside a signal handler).
void restore_now()
{
    if (!restore_armed)
        return;
    // Disarmed before writing, so that a second signal or the exit path restores at most once.
    restore_armed = 0;
    size_t off = 0;
    while (off < restore_len) {
        ssize_t n = write(restore_out_fd, restore_bytes + off, restore_len - off);
        if (n <= 0)
            break;
        off += static_cast<size_t>(n);
    }
    // TCSAFLUSH also discards input that has not yet been read.
    tcsetattr(restore_in_fd, TCSAFLUSH, &restore_tios);
}

void add_restore(const char *s)
{
    // tigetstr gives null for an absent capability and (char *)-1 for one that is not a string;
    // neither has bytes to add. A string that does not fit whole is left out rather than cut.
    if (!s || s == reinterpret_cast<const char *>(-1))
        return;
    size_t n = std::strlen(s);
    if (restore_len + n < sizeof restore_bytes) {
        std::memcpy(restore_bytes + restore_len, s, n);
        restore_len += n;
    }
}

// Key reports go off, attributes are reset, the cursor is shown and the alternate screen is left,
// in that order. The restore is armed only when the saved modes exist.
void prepare_restore()
{
    restore_len = 0;
    add_restore(term.reports_off);
    add_restore("\033[0m");
    add_restore(tigetstr("cnorm"));
    add_restore(tigetstr("rmcup"));
    restore_out_fd = term.out_fd;
    restore_in_fd = term.in_fd;
    restore_tios = term.saved_tios;
    restore_armed = term.saved_ok ? 1 : 0;
}

// Retries after EINTR; any other failure, or a write of nothing, gives up quietly.
void write_all(int fd, const char *s, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, s, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

// PC colour number (0-7) to the curses colour.
constexpr short pc_colour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The colour pair of a foreground and background; pair 0 (light grey on
// black) and the pair of black on black trade places.
short pair_of(int fg, int bg)
{
    // Example: light grey (7) on black (0) gives 7, which uses pair 0, the default colours; black
    // on black takes pair 7 instead. With 16 per background, yellow bright (14) on blue (1) is
    // pair 30.
    int p = bg * term.color_base + fg;
    if (p == 7)
        return 0;
    if (p == 0)
        return 7;
    return static_cast<short>(p);
}

void setup_colours()
{
    term.colors = has_colors();
    if (!term.colors)
        return;
    start_color();
    // Sixteen foregrounds for each of eight backgrounds need 128 pairs and 16 colours; otherwise
    // bright foregrounds fall back to A_BOLD.
    term.color_base = (COLORS >= 16 && COLOR_PAIRS >= 128) ? 16 : 8;
    // Makes pair 0 white on black, the colours pair_of gives light grey on black.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < term.color_base; ++fg) {
            short p = pair_of(fg, bg);
            // Pair 0 cannot be set with init_pair; assume_default_colors has already set it.
            if (p == 0)
                continue;
            // A bright foreground (8-15) is the base curses colour plus 8.
            short f = static_cast<short>(pc_colour[fg & 7] + (fg >= 8 ? 8 : 0));
            init_pair(p, f, pc_colour[bg]);
        }
}

attr_t attrs_of(uint8_t a, short *pair)
{
    // The attribute byte holds the foreground in its low four bits and the background in bits 4-6;
    // bit 7 is ignored. Example: 0x1E gives foreground 14 on background 1.
    const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
    attr_t attrs = A_NORMAL;
    if (!term.colors) {
        *pair = 0;
        // Without colours, any background shows as reverse video and a bright foreground as bold.
        if (bg != 0)
            attrs |= A_REVERSE;
        if (fg >= 8)
            attrs |= A_BOLD;
        return attrs;
    }
    if (term.color_base == 16) {
        *pair = pair_of(fg, bg);
    } else {
        *pair = pair_of(fg & 7, bg);
        if (fg >= 8)
            attrs |= A_BOLD;
    }
    return attrs;
}

// Box drawing and blocks for a terminal without UTF-8.
chtype ascii_glyph(uint8_t ch)
{
    if (ch >= 0x20 && ch < 0x7F)
        return ch;
    // Single and double lines both map to the same line drawing, the shades map to the
    // checkerboard, a few codes map to plain letters, and anything else shows as '?'.
    switch (ch) {
    case 0xB3: case 0xBA: return ACS_VLINE;
    case 0xC4: case 0xCD: return ACS_HLINE;
    case 0xDA: case 0xC9: return ACS_ULCORNER;
    case 0xBF: case 0xBB: return ACS_URCORNER;
    case 0xC0: case 0xC8: return ACS_LLCORNER;
    case 0xD9: case 0xBC: return ACS_LRCORNER;
    case 0xC3: case 0xCC: return ACS_LTEE;
    case 0xB4: case 0xB9: return ACS_RTEE;
    case 0xC2: case 0xCB: return ACS_TTEE;
    case 0xC1: case 0xCA: return ACS_BTEE;
    case 0xC5: case 0xCE: return ACS_PLUS;
    case 0xB0: case 0xB1: case 0xB2: return ACS_CKBOARD;
    case 0xDB: return ACS_BLOCK;
    case 0x86: case 0x84: return 'a';
    case 0x8F: case 0x8E: return 'A';
    case 0x94: return 'o';
    case 0x99: return 'O';
    case 0x00: return ' ';
    default: return '?';
    }
}

void show_size_message()
{
    erase();
    const char *l1 = "Dorven needs a terminal of at least 80 x 25 characters.";
    char l2[96];
    std::snprintf(l2, sizeof l2, "This one is %d x %d. Please make the window larger.", term.cols, term.rows);
    // One line above the middle; on a very short window the message starts at row 0 and each line
    // is cut at the window width.
    int r = term.rows / 2 - 1;
    if (r < 0)
        r = 0;
    mvaddnstr(r, 0, l1, term.cols);
    if (r + 1 < term.rows)
        mvaddnstr(r + 1, 0, l2, term.cols);
    curs_set(0);
    refresh();
}

void read_size()
{
    struct winsize ws {};
    // The window size from the tty comes first; curses' LINES and COLS are used when the ioctl
    // fails or reports zero.
    if (ioctl(term.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        term.rows = ws.ws_row;
        term.cols = ws.ws_col;
    } else {
        term.rows = LINES;
        term.cols = COLS;
    }
    term.fits = term.rows >= KIT_ROWS && term.cols >= KIT_COLS;
}

// After SIGWINCH: take the new size, then show the screen or the message.
void handle_resize()
{
    // Cleared first, so that a resize arriving during the redraw sets the flag again and is
    // handled on the next call.
    winch_flag = 0;
    read_size();
    resize_term(term.rows, term.cols);
    clear();
    if (term.fits) {
        kit_redraw_all();
    } else {
        show_size_message();
    }
}

// ---- the backend record ----

void t_put_cell(int row, int col, KitCell cell)
{
    // Skipped while the window is too small; handle_resize redraws everything through
    // kit_redraw_all once it fits again.
    if (!term.fits)
        return;
    short pair = 0;
    attr_t attrs = attrs_of(cell.attr, &pair);
    if (term.utf8) {
        wchar_t wc[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), 0};
        cchar_t cc;
        setcchar(&cc, wc, attrs, pair, nullptr);
        mvadd_wch(row, col, &cc);
    } else {
        mvaddch(row, col, ascii_glyph(cell.ch) | attrs | COLOR_PAIR(pair));
    }
}

void t_update(int cursor_row, int cursor_col, bool visible)
{
    // The signal handler only sets the flag; the resize and redraw happen here, outside the
    // handler.
    if (winch_flag)
        handle_resize();
    if (!term.fits)
        return;
    if (visible)
        move(cursor_row, cursor_col);
    curs_set(visible ? 1 : 0);
    refresh();
}

void t_clear()
{
    if (term.open)
        clear();
}

// Reads what the terminal sent (waiting up to ms) into the input buffer.
// Returns false when the terminal is gone.
bool fill_input(int ms)
{
    struct pollfd p {term.in_fd, POLLIN, 0};
    int r = poll(&p, 1, ms);
    // A timeout or a poll error counts as no input, not as a lost terminal.
    if (r <= 0)
        return true;
    char buf[256];
    ssize_t n = read(term.in_fd, buf, sizeof buf);
    if (n > 0) {
        term.input.append(buf, static_cast<size_t>(n));
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    // A read of 0 bytes (end of file) or a hard error means the terminal is gone.
    return false;
}

void decode_input()
{
    while (!term.input.empty()) {
        DecodedKey d;
        auto *b = reinterpret_cast<const uint8_t *>(term.input.data());
        size_t n = key_decode(b, term.input.size(), false, &d);
        if (n == 0) {
            // Part of a sequence: give the rest a moment, then take what came.
            if (!fill_input(ESC_WAIT_MS))
                break;
            b = reinterpret_cast<const uint8_t *>(term.input.data());
            n = key_decode(b, term.input.size(), true, &d);
        }
        // Bytes that decoded to code 0 are consumed without producing a key.
        term.input.erase(0, n);
        if (d.code != 0)
            term.keys.push_back(d);
    }
}

int t_key_waiting()
{
    if (winch_flag)
        handle_resize();
    if (!term.fits)
        return 0;  // keys wait until the operator can see the screen again
    if (term.keys.empty()) {
        if (!fill_input(0)) {
            // The terminal is gone (hang-up): leave as on SIGHUP.
            std::raise(SIGHUP);
            return 0;
        }
        decode_input();
    }
    return term.keys.empty() ? 0 : 1;
}

uint16_t t_read_key(uint8_t *shift)
{
    if (!t_key_waiting())
        return 0;
    DecodedKey d = term.keys.front();
    term.keys.pop_front();
    term.shift = d.shift;
    if (shift)
        *shift = d.shift;
    return d.code;
}

uint8_t t_shift_flags() { return term.shift; }

void t_wait(int ms)
{
    // Keys or bytes already waiting end the wait at once; while the window is too small they are
    // ignored here, because t_key_waiting does not hand them out.
    if (term.fits && (!term.keys.empty() || !term.input.empty()))
        return;
    // The wake pipe (resize), the watched serial lines and the keyboard;
    // while the terminal is too small the keyboard is left out.
    struct pollfd p[10];
    int n = 0;
    p[n++] = {wake_pipe[0], POLLIN, 0};
    int fds[8];
    const int nw = idle_watched_fds(fds, 8);
    for (int i = 0; i < nw; ++i)
        p[n++] = {fds[i], POLLIN, 0};
    if (term.fits)
        p[n++] = {term.in_fd, POLLIN, 0};
    int r = poll(p, static_cast<nfds_t>(n), ms);
    if (r > 0 && (p[0].revents & POLLIN)) {
        char buf[16];
        // Draining the pipe keeps the next poll from waking at once on stale bytes.
        while (read(wake_pipe[0], buf, sizeof buf) > 0) {
        }
    }
    if (winch_flag)
        handle_resize();
}

}  // namespace

void idle_wake()
{
    // Also called from other threads, such as the TCP reader; before the pipe exists nothing is
    // written.
    if (wake_pipe[1] >= 0) {
        char c = 1;
        (void)!write(wake_pipe[1], &c, 1);  // a full pipe already wakes the wait
    }
}

namespace {

// Handed to console_set_backend when the terminal opens; terminal_close sets the backend back to
// null.
ConsoleBackend terminal_backend = {t_put_cell,  t_update,      t_clear, t_key_waiting,
                                   t_read_key, t_shift_flags, t_wait};

}  // namespace

int terminal_open() { return terminal_open_on(STDIN_FILENO, STDOUT_FILENO, nullptr); }

// Returns 1 when the terminal is open, or already was, and 0 when either descriptor is not a tty
// or ncurses cannot start.
int terminal_open_on(int in_fd, int out_fd, const char *type)
{
    if (term.open)
        return 1;
    if (!isatty(in_fd) || !isatty(out_fd))
        return 0;
    std::setlocale(LC_ALL, "");
    // When the environment's locale is not UTF-8, C.UTF-8 is tried for characters; utf8 then
    // records whether that worked.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    term = TermState{};
    term.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    term.in_fd = in_fd;
    term.out_fd = out_fd;
    term.saved_ok = tcgetattr(in_fd, &term.saved_tios) == 0;
    // Duplicates, so that fclose on the streams leaves the caller's descriptors open.
    term.in = fdopen(dup(in_fd), "r");
    term.out = fdopen(dup(out_fd), "w");
    if (!term.in || !term.out)
        return 0;
    const char *name = type ? type : std::getenv("TERM");
    if (!name || !*name)
        name = "xterm";
    if (std::strncmp(name, "linux", 5) == 0) {
        term.reports_on = linux_reports_on;
        term.reports_off = linux_reports_off;
    }
    term.screen = newterm(name, term.out, term.in);
    if (!term.screen)  // a terminal type without a description: the common one
        term.screen = newterm("xterm", term.out, term.in);
    if (!term.screen) {
        std::fclose(term.in);
        std::fclose(term.out);
        return 0;
    }
    set_term(term.screen);
    // Raw, unechoed input without keypad translation: the bytes reach key_decode as the terminal
    // sent them.
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    setup_colours();
    // Prepared after newterm and set_term, so that tigetstr reads this terminal's strings.
    prepare_restore();
    exit_register_restore(restore_now);
    exit_install_signal_handlers();
    // Created once and kept across closes and reopens, since idle_wake may use it at any time.
    if (wake_pipe[0] < 0 && pipe(wake_pipe) == 0) {
        fcntl(wake_pipe[0], F_SETFL, O_NONBLOCK);
        fcntl(wake_pipe[1], F_SETFL, O_NONBLOCK);
        fcntl(wake_pipe[0], F_SETFD, FD_CLOEXEC);
        fcntl(wake_pipe[1], F_SETFD, FD_CLOEXEC);
    }
    struct sigaction sa {};
    sa.sa_handler = on_winch;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGWINCH, &sa, nullptr);
    // Flushes the curses stream before writing straight to the descriptor, so that the bytes keep
    // their order.
    std::fflush(term.out);
    write_all(out_fd, term.reports_on, std::strlen(term.reports_on));
    read_size();
    if (!term.fits) {
        // Ask the terminal to grow (many honour the xterm request).
        char req[32];
        // Asks for at least KIT_ROWS by KIT_COLS and keeps any dimension that is already large
        // enough.
        int n = std::snprintf(req, sizeof req, "\033[8;%d;%dt", term.rows < KIT_ROWS ? KIT_ROWS : term.rows,
                              term.cols < KIT_COLS ? KIT_COLS : term.cols);
        write_all(out_fd, req, static_cast<size_t>(n));
    }
    term.open = true;
    console_set_backend(&terminal_backend);
    clear();
    // While the window does not fit, t_put_cell draws nothing, so the redraw that follows leaves
    // the message on screen.
    if (!term.fits)
        show_size_message();
    kit_redraw_all();
    return 1;
}

void terminal_close()
{
    if (!term.open)
        return;
    // Unregistered and disarmed first, so that a later exit or signal does not write the restore
    // over a closed terminal.
    exit_unregister_restore(restore_now);
    restore_armed = 0;
    write_all(term.out_fd, term.reports_off, std::strlen(term.reports_off));
    endwin();
    delscreen(term.screen);
    std::fclose(term.in);
    std::fclose(term.out);
    if (term.saved_ok)
        tcsetattr(term.in_fd, TCSAFLUSH, &term.saved_tios);
    signal(SIGWINCH, SIG_DFL);
    // wake_pipe is not part of TermState and stays open.
    term = TermState{};
    console_set_backend(nullptr);
}

bool terminal_is_open() { return term.open; }

int terminal_suspend(bool clear_screen, int *in_fd, int *out_fd)
{
    if (!term.open)
        return 0;
    // Hands the terminal back in its saved modes and passes out its descriptors; the screen
    // contents stay with ncurses until terminal_resume.
    write_all(term.out_fd, term.reports_off, std::strlen(term.reports_off));
    endwin();
    std::fflush(term.out);
    if (clear_screen) {
        const char *cl = tigetstr("clear");
        if (cl && cl != reinterpret_cast<char *>(-1))
            write_all(term.out_fd, cl, std::strlen(cl));
    }
    if (term.saved_ok)
        tcsetattr(term.in_fd, TCSAFLUSH, &term.saved_tios);
    if (in_fd)
        *in_fd = term.in_fd;
    if (out_fd)
        *out_fd = term.out_fd;
    return 1;
}

void terminal_resume()
{
    if (!term.open)
        return;
    // reset_prog_mode returns to the modes ncurses saved when endwin ran in terminal_suspend.
    reset_prog_mode();
    write_all(term.out_fd, term.reports_on, std::strlen(term.reports_on));
    // Input typed while the terminal was suspended is dropped, not replayed as keys.
    term.input.clear();
    term.keys.clear();
    term.shift = 0;
    // Forces a full repaint, since whatever ran in between has drawn over the screen.
    clearok(curscr, TRUE);
    refresh();
    handle_resize();  // the shell may have left the terminal at another size
}

void terminal_bell()
{
    if (term.open) {
        beep();
        // Sends the bell now instead of with the next update.
        refresh();
    }
}
