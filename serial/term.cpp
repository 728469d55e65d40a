/*
 * The terminal of the program: it opens the link its settings name (a COM port through the serial
 * driver, the TCP link through serial/tcplink.h, a pair of exchange files polled by a timer, or
 * nothing), turns the received bytes into lines, and shows, stores and hands on each line.
 * term_init(1) reads INTERNAL\TERM.SET, the key memories and the input history, opens the link and
 * windows and hooks term_receive into the normal chain and term_hotkey into the priority chain.
 * term_loop runs the window's keys until ESC, and term_init(0) undoes all of it and writes the
 * files back. Received lines pass through receive_byte, line_end and line_handler into the screen,
 * a 256-record scroll-back file, an optional download file and the DX and network takers. One
 * TermState record holds all of this shared state.
 */
#include "serial/term.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/config.h"
#include "model/ports.h"
#include "model/settings.h"
#include "input/keys.h"
#include "input/timers.h"
#include "log/checks.h"
#include "log/share.h"
#include "net/dnet.h"
#include "net/dxclust.h"
#include "platform/fs.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "serial/tcplink.h"
#include "ui/edit.h"
#include "ui/filesel.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/files.h"
#include "util/lebytes.h"

// The takers each dispatched line is offered to: line_handler calls the first two by terminal
// type, and termPromptCall calls the third with each newly seen prompt line; a null entry is
// skipped.
TermLineTakers term_line_takers = {dx_information, dnet_information, dx_file_write};

namespace {

// TERM.SET is a binary block of little-endian words, and TERM.TKB and TERM.BUF are text files of
// one entry per line.
const char *const SET_FILE = "INTERNAL\\TERM.SET";
const char *const TKB_FILE = "INTERNAL\\TERM.TKB";
const char *const BUF_FILE = "INTERNAL\\TERM.BUF";
// Kept in my.data_dir, or INTERNAL when that is empty (see scroll_path).
const char *const SCROLL_FILE = "TERMBUFF.TXT";

constexpr int KEY_MEMORIES = 12;
constexpr int KEY_MEMORY_LEN = 60;
constexpr int HISTORY_SLOTS = 10;
constexpr int FIELD_WIDTH = 76;
// Characters beyond this still appear on the screen but are not kept, and the line is marked
// lineOver.
constexpr int LINE_MAX = 150;      // characters kept of a received line
// A scroll-back record holds at most 78 characters in its 88 bytes; the bytes after the text stay
// zero, so a record reads back as a zero-terminated text.
constexpr int SCREEN_LINE = 78;    // characters of one scroll-back record
constexpr int RECORD_SIZE = 88;
constexpr int RECORDS = 256;
constexpr int VIEW_ROWS = 16;
// The most exchange-file lines term_share_timer takes in one tick.
constexpr int SHARE_LINES_PER_TICK = 200;
// Received bytes handled in one receive pass: the rest waits for the next
// pass of the loop, so that a stream of spots never holds up a key.
constexpr int RECEIVE_PASS_BYTES = 256;
// The keep-alive timer ticks once a minute and the count is cleared by every line received or
// sent, so an empty line goes out on the fifth tick without traffic.
constexpr int KEEP_ALIVE_MINUTES = 4;  // an empty line when the count passes this

// Memory values of the port word, after port_exchange: 0..3 are COM1..COM4, 4 the exchange files,
// 5 no link.
constexpr int PORT_FILE = 4;
constexpr int PORT_NONE = 5;

// Each key code holds the scan code in its high byte and the character in its low byte; term_loop
// sends the low byte of the four control keys, and memory_of_key relies on the function keys
// having a low byte of 0.
constexpr uint16_t KEY_CTRL_Q = 0x1011;
constexpr uint16_t KEY_CTRL_S = 0x1F13;
constexpr uint16_t KEY_CTRL_Z = 0x2C1A;
constexpr uint16_t KEY_CTRL_C = 0x2E03;
constexpr uint16_t KEY_CTRL_T = 0x1414;
constexpr uint16_t KEY_CTRL_PGUP = 0x84E0;
constexpr uint16_t KEY_CTRL_PGDN = 0x76E0;
constexpr uint16_t KEY_F1 = 0x3B00;
constexpr uint16_t KEY_F10 = 0x4400;
constexpr uint16_t KEY_F11 = 0x8500;
constexpr uint16_t KEY_F12 = 0x8600;

// How the scroll-back view changes.
enum class View { Follow, PageBack, Oldest, PageForward };

// The one record of the terminal's state, shared by the receive pass, the timers, the window loop
// and the setup menu.
struct TermState {
    TermSettings set;
    // Lets term_stop write the settings back when term_start read them and then found the terminal
    // switched off (for example by ci_port_rule).
    bool loaded = false;      // `set` was read from TERM.SET since the last stop
    bool running = false;
    bool standAlone = false;
    bool inLoop = false;      // the terminal window is open
    // Guards term_receive and term_share_timer against running inside each other or themselves.
    bool receiving = false;   // a receive pass is under way
    std::array<std::array<char, KEY_MEMORY_LEN + 1>, KEY_MEMORIES> keys{};
    int keyLast = 0;          // the memory chosen last in the editor

    // The line being received.
    std::array<char, LINE_MAX + 2> lineBuf{};
    // Characters in lineBuf; lineBuf keeps a zero after them, hence its two extra bytes.
    int lineLen = 0;
    bool lineOver = false;    // more than LINE_MAX characters arrived
    bool lastCR = false;      // the byte before was a CR (a CR LF ends one line)
    // Cleared at start and on each new TCP connection.
    bool loginDone = false;   // the automatic login answered on this connection
    // 1 after a poll that found the connection up, 0 otherwise; a change is what term_receive
    // reports.
    int tcpState = 0;         // what tcp_link_poll said last
    bool closePending = false; // a lost connection is noted once its bytes are handled

    std::optional<std::string> promptCall;
    std::optional<std::string> downloadPath;
    char downloadName[10] = {};
    char downloadText[32] = {};
    int keepAliveTicks = 0;
    ShareFile termShare;
    int shareTimer = -1;
    int keepTimer = -1;
    bool inNormalChain = false;
    bool inPrioChain = false;

    // The input line and its history.
    std::array<char, FIELD_WIDTH + 1> field{};
    bool fieldChanged = false;
    std::array<std::string, HISTORY_SLOTS> history;
    // HISTORY_SLOTS means the field is new text rather than a history entry being browsed; 0..9
    // index the entry shown, with 9 the newest.
    int historyPos = HISTORY_SLOTS;

    // The scroll-back.
    int bufPos = 0;
    int viewPos = 0;
    // 0 while the window follows live text; otherwise how many records the view stands back from
    // bufPos, at most RECORDS.
    int scrollBack = 0;
};

TermState term;

// The 16 rows match VIEW_ROWS and the 78 columns match SCREEN_LINE, so one record fills one row.
WinRecord term_win = [] {
    WinRecord w;
    w.rows = 16;
    w.cols = 78;
    w.row = 2;
    w.col = 1;
    w.title = " Terminal window [ESC exit] ";
    return w;
}();
// The input line sits on row 2 of this window, below the rows send_input scrolls up.
WinRecord input_win = [] {
    WinRecord w;
    w.rows = 3;
    w.cols = 78;
    w.row = 19;
    w.col = 1;
    return w;
}();

Indicator scroll_ind;
Indicator upload_ind;
Indicator standalone_entry;
Indicator download_entry;

EditField input_field;

// ------------------------------------------------------------ settings

// The fields of TERM.SET, one list for reading and writing.
template <typename Io, typename Rec> void term_settings_fields(Io &io, Rec &s)
{
    // The same list serves LeReader in settings_read and LeWriter in settings_write, so the byte
    // offsets of reading and writing cannot drift apart.
    io.i16(0, s.termType);
    io.i16(2, s.comm.port);
    io.i16(4, s.comm.speed);
    io.i16(6, s.comm.dataBits);
    io.i16(8, s.comm.parity);
    io.i16(10, s.comm.stopBits);
    io.i16(12, s.comm.handshake);
    io.i16(14, s.comm.eol);
    io.i16(16, s.comm.reserved);
    io.i16(18, s.bufPos);
    io.i16(20, s.keepAlive);
    io.bytes(22, s.reserved, sizeof s.reserved);
}

// Memory port values and those in TERM.SET: 2 and 4, 3 and 5 exchanged.
int16_t port_exchange(int16_t port)
{
    // Exchanging 2 with 4 and 3 with 5 is its own inverse, so settings_read and settings_write
    // both apply it: the exchange-file value 4 is written as 2 and read back as 4.
    switch (port) {
    case 2: return 4;
    case 4: return 2;
    case 3: return 5;
    case 5: return 3;
    default: return port;
    }
}

// A word that indexes a choice list or a ring: back to 0 when out of range.
int16_t in_range(int16_t v, int max)
{
    // For example a speed word of 7 checked against 3 becomes 0, the first choice.
    return v >= 0 && v <= max ? v : 0;
}

void settings_read()
{
    // When TERM.SET cannot be read, the defaults of TermSettings stand.
    TermSettings s;
    std::string bytes;
    if (fs_read_file(SET_FILE, &bytes, false)) {
        const LeReader in{reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()};
        term_settings_fields(in, s);
        s.termType = in_range(s.termType, 5);
        // The port is exchanged into its memory value first, then checked against the TCP value,
        // the highest the menu offers.
        s.comm.port = in_range(port_exchange(s.comm.port), TERM_PORT_TCP);
        s.comm.speed = in_range(s.comm.speed, 3);
        s.comm.dataBits = in_range(s.comm.dataBits, 3);
        s.comm.parity = in_range(s.comm.parity, 2);
        s.comm.stopBits = in_range(s.comm.stopBits, 1);
        s.comm.handshake = in_range(s.comm.handshake, 1);
        s.comm.eol = in_range(s.comm.eol, 1);
        s.bufPos = in_range(s.bufPos, RECORDS - 1);
        // After this every word indexes a choice list or the scroll-back ring without going out of
        // range.
        s.keepAlive = in_range(s.keepAlive, 1);
    }
    term.set = s;
    term.loaded = true;
}

void settings_write()
{
    // A copy, so that term.set keeps the memory port value while the file gets the exchanged one.
    TermSettings s = term.set;
    s.comm.port = port_exchange(s.comm.port);
    // A zeroed block of 38 bytes; bytes the field list does not write stay 0.
    uint8_t block[38] = {};
    LeWriter out{block};
    term_settings_fields(out, s);
    const std::string bytes(reinterpret_cast<const char *>(block), sizeof block);
    if (!fs_is_dir("INTERNAL"))
        fs_mkdir("INTERNAL");
    fs_write_file(SET_FILE, bytes, false);
}

// The lines of a text file without their line ends; empty when it is missing.
std::vector<std::string> text_lines(const char *path)
{
    // A last line without LF is still taken, and a final LF adds no empty line.
    std::vector<std::string> lines;
    std::string text;
    if (!fs_read_file(path, &text, true))
        return lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void keys_read()
{
    // A missing TERM.TKB leaves all twelve memories empty.
    for (auto &k : term.keys)
        k.fill('\0');
    std::vector<std::string> lines = text_lines(TKB_FILE);
    // Lines past the twelfth are ignored, and the precision cuts each line to 60 characters.
    for (size_t i = 0; i < lines.size() && i < KEY_MEMORIES; ++i)
        std::snprintf(term.keys[i].data(), term.keys[i].size(), "%-.60s", lines[i].c_str());
}

void keys_write()
{
    // All twelve lines are written, empty ones too, so that each memory keeps its line number when
    // read back.
    std::string text;
    for (const auto &k : term.keys)
        text += std::string(k.data()) + "\n";
    if (!fs_is_dir("INTERNAL"))
        fs_mkdir("INTERNAL");
    fs_write_file(TKB_FILE, text, true);
}

// A history entry: cut to the field width, trailing blanks removed.
std::string history_text(std::string_view text)
{
    std::string s(text.substr(0, FIELD_WIDTH));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Drops the oldest entry and stores text as the newest.
void history_push(const std::string &text)
{
    // The newest entry is always in the last slot, index 9.
    for (int i = 0; i + 1 < HISTORY_SLOTS; ++i)
        term.history[i] = term.history[i + 1];
    term.history[HISTORY_SLOTS - 1] = history_text(text);
}

void history_read()
{
    // Each line of the file is pushed in order, so with more than ten lines only the last ten
    // stay, and with fewer the oldest slots stay empty.
    for (auto &h : term.history)
        h.clear();
    for (const std::string &line : text_lines(BUF_FILE))
        history_push(line);
}

void history_write()
{
    // Empty entries are skipped; the others go oldest first, the order history_read needs to
    // rebuild the slots.
    std::string text;
    for (const auto &h : term.history)
        if (!h.empty())
            text += history_text(h) + "\n";
    if (!fs_is_dir("INTERNAL"))
        fs_mkdir("INTERNAL");
    fs_write_file(BUF_FILE, text, true);
}

// The rig-control port rule: a terminal on the COM port kept for rig
// control moves to another port and is switched off. 1 when it acted.
int ci_port_rule()
{
    // my.ci_port counts COM ports from 1 (0 is none) while the port word counts from 0, hence the
    // c.port + 1.
    CommSetup &c = term.set.comm;
    if (my.ci_port == 0 || c.port < 0 || c.port > 3 || my.ci_port != c.port + 1)
        return 0;
    // With the rig on COM1 the terminal moves to COM2, otherwise to COM1; the terminal type
    // becomes 0 so it stays off until the operator changes it.
    c.port = my.ci_port == 1 ? 1 : 0;
    term.set.termType = 0;
    return 1;
}

// ------------------------------------------------------------ the screen

// Prints into the terminal window through the kit, keeping the window that
// was selected. Only code page 437 characters reach the cells: received
// control bytes (escape sequences, bells, DEL) are dropped here.
std::string cells_of(const char *text)
{
    // Bytes of 0x80 and above stay: they are code page 437 characters.
    std::string clean;
    for (const char *p = text; p && *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != 0x7F)
            clean += static_cast<char>(c);
    }
    return clean;
}

void win_text(WinRecord &win, const char *text, bool newline)
{
    if (!win.handle)
        return;
    std::string clean = cells_of(text);
    if (newline)
        clean += '\n';
    // The kit prints into its current window, so that window is selected for the print and the
    // previous one restored.
    KitWindow *prev = kit_current();
    kit_select(win.handle);
    kit_puts(clean.c_str());
    kit_select(prev);
}

void screen_text(const char *text, bool newline = false)
{
    // While the operator looks at the scroll-back, live text is kept out of the window so it does
    // not overwrite the view; scroll_store still records it.
    if (term.scrollBack == 0)
        win_text(term_win, text, newline);
}

std::string scroll_path()
{
    // my.data_dir is joined as it stands, so it has to end in a separator.
    return (my.data_dir.empty() ? std::string("INTERNAL\\") : my.data_dir) + SCROLL_FILE;
}

// A new scroll-back file: 256 records holding a single blank.
void scroll_create(const std::string &path)
{
    // Each record gets a blank in its first byte and zeros after, so an unused record shows as one
    // blank row.
    std::string bytes(RECORDS * RECORD_SIZE, '\0');
    for (int i = 0; i < RECORDS; ++i)
        bytes[static_cast<size_t>(i) * RECORD_SIZE] = ' ';
    fs_write_file(path.c_str(), bytes, false);
}

// Writes one record at bufPos and advances it.
void scroll_record(std::string_view text)
{
    const std::string path = scroll_path();
    // The file is opened per record; when it does not exist the record is lost and bufPos stays,
    // until scroll_show creates the file.
    FILE *fp = fs_fopen(path.c_str(), "r+b");
    if (!fp)
        return;
    char block[RECORD_SIZE] = {};
    const size_t n = std::min(text.size(), static_cast<size_t>(SCREEN_LINE));
    std::memcpy(block, text.data(), n);
    const bool ok = std::fseek(fp, static_cast<long>(term.bufPos) * RECORD_SIZE, SEEK_SET) == 0 &&
                    std::fwrite(block, 1, RECORD_SIZE, fp) == RECORD_SIZE;
    std::fclose(fp);
    if (!ok)
        return;
    // bufPos advances only after a complete write, so a failed write is retried at the same
    // record.
    term.bufPos = (term.bufPos + 1) % RECORDS;
    // While scrolled back, viewPos names fixed records, so growing scrollBack keeps the same lines
    // on the screen; once it reaches RECORDS the oldest shown record is being overwritten, and the
    // view moves along with bufPos.
    if (term.scrollBack) {
        if (term.scrollBack < RECORDS)
            ++term.scrollBack;
        else
            term.viewPos = term.bufPos;
    }
}

// Stores a screen line: records of 78 characters, the last one shorter
// (empty when the line fills its records exactly).
void scroll_store(std::string_view line)
{
    // Example: a line of 160 characters gives records of 78, 78 and 4; one of 156 gives 78, 78 and
    // an empty record that marks its end.
    if (line.size() < SCREEN_LINE) {
        scroll_record(line);
        return;
    }
    size_t pos = 0;
    while (line.size() - pos >= SCREEN_LINE) {
        scroll_record(line.substr(pos, SCREEN_LINE));
        pos += SCREEN_LINE;
    }
    scroll_record(line.substr(pos));
}

int wrap_pos(int pos)
{
    // The double modulo maps negative positions into the ring: -5 becomes 251.
    return ((pos % RECORDS) + RECORDS) % RECORDS;
}

// Changes the view and shows it again.
void scroll_show(View change)
{
    // The old indicator goes first, because its column depends on the depth, which may change
    // below.
    if (scroll_ind.handle)
        sp_indicator(&scroll_ind, 0);
    switch (change) {
    case View::Follow:
        term.scrollBack = 0;
        term.viewPos = term.bufPos - VIEW_ROWS;
        break;
    case View::PageBack:
        // Paging back from live text lands 30 records back (15 here, 15 below); each further page
        // adds 15, and from 255 the view jumps to the whole ring: 30, 45, ... 240, 255, then 256.
        if (term.scrollBack == 0) {
            term.scrollBack = 15;
            term.viewPos = term.bufPos - 15;
        }
        if (term.scrollBack < 255) {
            term.scrollBack += 15;
            term.viewPos -= 15;
        } else {
            term.scrollBack = RECORDS;
            term.viewPos = term.bufPos;
        }
        break;
    case View::Oldest:
        term.scrollBack = RECORDS;
        term.viewPos = term.bufPos;
        break;
    case View::PageForward:
        // Paging forward from live text does nothing; within 30 records of it the view returns to
        // live.
        if (term.scrollBack == 0)
            break;
        if (term.scrollBack > 30) {
            term.scrollBack -= 15;
            term.viewPos += 15;
        } else {
            term.scrollBack = 0;
            term.viewPos = term.bufPos - VIEW_ROWS;
        }
        break;
    }
    term.viewPos = wrap_pos(term.viewPos);
    if (term.scrollBack) {
        static const char text[] = "SCROLL";
        scroll_ind = Indicator{};
        scroll_ind.text = text;
        scroll_ind.row = 18;
        // The indicator moves along row 18 with the depth: (80 - 6) / 15 is 4, so 30 records back
        // gives column 5 and the whole ring column 65.
        scroll_ind.col = static_cast<int16_t>(1 + ((80 - 6) / 15) * (term.scrollBack / 16));
        sp_indicator(&scroll_ind, 1);
    }
    if (!term_win.handle)
        return;
    kit_clear(term_win.handle);
    win_text(term_win, "", true);
    const std::string path = scroll_path();
    FILE *fp = fs_fopen(path.c_str(), "rb");
    // A missing scroll-back file is created here and the window stays empty.
    if (!fp) {
        scroll_create(path);
        return;
    }
    for (int i = 0; i < VIEW_ROWS; ++i) {
        char block[RECORD_SIZE] = {};
        const int rec = (term.viewPos + i) % RECORDS;
        if (std::fseek(fp, static_cast<long>(rec) * RECORD_SIZE, SEEK_SET) != 0 ||
            std::fread(block, 1, RECORD_SIZE, fp) != RECORD_SIZE)
            std::memset(block, 0, sizeof block);
        // Forcing the last byte to zero bounds cells_of even when a record in the file holds no
        // zero.
        block[RECORD_SIZE - 1] = '\0';  // a damaged record ends inside its field
        std::string cells = cells_of(block);
        if (cells.size() > static_cast<size_t>(SCREEN_LINE))
            cells.resize(SCREEN_LINE);
        const bool shortLine = cells.size() < static_cast<size_t>(SCREEN_LINE);
        // A short row gets a line end and a row filling all 78 columns gets none; the last row
        // never does.
        win_text(term_win, cells.c_str(), shortLine && i != VIEW_ROWS - 1);
    }
    std::fclose(fp);
    // Following live text, the final line end leaves the window ready for the next received
    // characters.
    if (term.scrollBack == 0)
        win_text(term_win, "", true);
}

// ------------------------------------------------------------ receiving

void download_stop()
{
    if (!term.downloadPath)
        return;
    // Clears the path first, so line_handler stops appending at once, then removes the status
    // entry.
    term.downloadPath.reset();
    sp_line(&download_entry, 0);
}

// One complete received line (code page 437).
void line_handler(const char *line, bool dispatch)
{
    // The characters are already on the screen (receive_byte printed them); the line end moves on
    // to the next row.
    term.keepAliveTicks = 0;
    screen_text("", true);
    scroll_store(line);
    // The download file receives every line, stand-alone or not, before the dispatch below.
    if (term.downloadPath)
        fs_append(term.downloadPath->c_str(), std::string(line) + "\n", true);
    if (term.standAlone || !dispatch)
        return;
    // termPromptCall returns 0 for a node prompt, which is then not offered to the takers.
    if (termPromptCall(0, line) == 0)
        return;
    // By terminal type: 3, 4 and 5 offer the line to the DX taker, whose nonzero return ends the
    // dispatch; 2, 4 and 5 then give it to the network taker; type 1 only shows and stores.
    const int type = term.set.termType;
    if (type == 3 || type == 4 || type == 5) {
        if (term_line_takers.dx_information && term_line_takers.dx_information(line, 1))
            return;
    }
    if (type == 2 || type == 4 || type == 5) {
        if (term_line_takers.dnet_information)
            term_line_takers.dnet_information(line, 1);
    }
}

void line_clear()
{
    term.lineLen = 0;
    term.lineBuf[0] = '\0';
    term.lineOver = false;
}

// The automatic login: the line received so far ends in "login:" (and
// perhaps one blank) when the ring is empty or the line ends; answered once
// per connection. 1 when it answered.
int login_check()
{
    // An over-long line is never taken for the login request.
    if (!my.has_login_text || term.loginDone || term.lineOver)
        return 0;
    std::string_view line(term.lineBuf.data(), static_cast<size_t>(term.lineLen));
    if (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    // Example: "Please enter your call, login: " loses its final blank and ends in "login:", so it
    // is answered.
    if (line.size() < 6 || line.substr(line.size() - 6) != "login:")
        return 0;
    term.loginDone = true;
    // The login text the operator set, or the station's call when that text is empty;
    // term_send_eol adds the line end.
    term_send_eol(my.login_text.empty() ? station.call : my.login_text.c_str());
    return 1;
}

void line_end()
{
    // Zero-terminated again before the line is checked and handed on.
    term.lineBuf[static_cast<size_t>(term.lineLen)] = '\0';
    login_check();
    to_doswin(0, term.lineBuf.data());
    // An over-long line keeps its first characters on the screen and in the
    // files, but is never taken for a prompt, spot or network message.
    line_handler(term.lineBuf.data(), !term.lineOver);
    // The next received byte starts a new line.
    line_clear();
}

void receive_byte(int b)
{
    // Bells are dropped without ending or showing anything.
    if (b == 7)
        return;
    // A LF right after a CR is swallowed, so "abc" CR LF gives one line; a LF alone also ends a
    // line.
    if (b == 10) {
        const bool afterCR = term.lastCR;
        term.lastCR = false;
        if (!afterCR)
            line_end();
        return;
    }
    // Set on every byte, so lastCR only says whether the byte just before was a CR.
    term.lastCR = b == 13;
    if (b == 13) {
        line_end();
        return;
    }
    if (b < 0x20 || b == 0x7F)
        return;
    // Converted to the screen's code page one character at a time, as it arrives.
    const char c = static_cast<char>(to_doswin_char(0, b));
    const char text[2] = {c, '\0'};
    screen_text(text);
    // Shown but not stored: the line keeps its first 150 characters and is marked over-long.
    if (term.lineLen >= LINE_MAX) {
        term.lineOver = true;
        return;
    }
    term.lineBuf[static_cast<size_t>(term.lineLen++)] = c;
    term.lineBuf[static_cast<size_t>(term.lineLen)] = '\0';
}

// A line of the terminal's own (connection state) on the screen and in the scroll-back.
void note_line(const char *text)
{
    // A partly received line is ended on the screen and then thrown away, so the note starts on a
    // row of its own.
    if (term.lineLen > 0)
        screen_text("", true);
    line_clear();
    screen_text(text, true);
    scroll_store(text);
}

int serial_slot()
{
    // The TCP link lives in the driver's slot SERIAL_TCP; COM ports 0..3 are the driver's ports of
    // the same numbers.
    return term.set.comm.port == TERM_PORT_TCP ? SERIAL_TCP : term.set.comm.port;
}

// The normal-chain receive function: handles at most RECEIVE_PASS_BYTES
// of the ring; when more wait, the loop comes back at once for them.
void term_receive()
{
    // link_open hooks this function only for a COM port or the TCP link.
    if (term.receiving || !term.running)
        return;
    term.receiving = true;
    // A new connection is noted before the first bytes it brings, a lost
    // one after the last bytes it brought (the node's parting words).
    if (term.set.comm.port == TERM_PORT_TCP) {
        const int state = tcp_link_poll();
        // tcpState starts at 0 in link_open, so the first poll that finds the connection up prints
        // "*** Connected", and one that finds it down prints nothing.
        if (state >= 0 && state != term.tcpState) {
            if (state == 1) {
                term.loginDone = false;
                term.lastCR = false;
                term.closePending = false;
                note_line("*** Connected");
            } else {
                // The closed note waits until the ring is empty, so the node's last bytes come
                // before it.
                term.closePending = true;
            }
            term.tcpState = state;
        }
    }
    const int slot = serial_slot();
    bool emptied = false;
    // Stops after 256 bytes even when more wait; emptied tells whether getSerial ran dry.
    for (int n = 0; n < RECEIVE_PASS_BYTES; ++n) {
        const int b = getSerial(slot);
        if (b == -1) {
            emptied = true;
            break;
        }
        receive_byte(b);
    }
    if (emptied) {
        // A login request comes without a line end: the node waits for the answer.
        if (login_check())
            line_clear();
        if (term.closePending)
            note_line("*** Connection closed, retrying");
        term.closePending = false;
    } else {
        // Bytes still wait, so the loop comes back without its idle pause.
        idle_wake();  // more bytes wait: the next pass comes without the idle pause
    }
    term.receiving = false;
}

// The exchange-file poll (timer).
void term_share_timer(int)
{
    // Shares the receiving guard with term_receive, so exchange-file lines and serial lines never
    // mix inside one line.
    if (term.receiving || !term.running)
        return;
    term.receiving = true;
    char buf[160];
    // At most 200 lines per one-second tick; empty reads are skipped.
    for (int n = 0; n < SHARE_LINES_PER_TICK && isReadFileShare(&term.termShare); ++n) {
        if (readFileShare(buf, sizeof buf, &term.termShare) > 0 && buf[0])
            termLineHandler(buf);
    }
    term.receiving = false;
}

int term_hotkey(uint16_t key, int shift)
{
    // Only Ctrl+T with the Ctrl shift state, and only while the window is not already open; 1
    // tells the priority chain the key was taken.
    if (key != KEY_CTRL_T || shift != KS_CTRL || term.inLoop)
        return 0;
    term_loop(0);
    return 1;
}

// ------------------------------------------------------------ start and stop

std::string share_name(const char *name)
{
    std::string dir = my.common_dir.empty() ? std::string("INTERNAL") : my.common_dir;
    // A trailing backslash is removed before the name is joined, so "C:\COMMON\" gives
    // "C:\COMMON\term.in".
    if (!dir.empty() && dir.back() == '\\')
        dir.pop_back();
    return dir + "\\" + name;
}

// Opens the link of the port value; false when it cannot be used.
bool link_open()
{
    const int port = term.set.comm.port;
    if (port == PORT_FILE) {
        const std::string in = share_name("term.in");
        const std::string out = share_name("term.out");
        // The exchange files are read by the one-second timer; there is no ring and no
        // normal-chain hook for them.
        openFileShare(in.c_str(), out.c_str(), 0, 1, 1, &term.termShare);
        term.shareTimer = setTimer(1000, term_share_timer);
        if (term.shareTimer < 0) {
            closeFileShare(&term.termShare);
            return false;
        }
        return true;
    }
    // No link: nothing to open, and sending returns -1.
    if (port == PORT_NONE)
        return true;
    if (port == TERM_PORT_TCP) {
        TcpSetup setup;
        // Missing or damaged TERMTCP.SET gives the defaults of TcpSetup.
        tcp_setup_read(&setup);
        if (tcp_link_open(&setup) != 0)
            return false;
        term.tcpState = 0;
    } else if (serial_start(&term.set.comm, 21) != 0) {
        return false;
    }
    // When the receive function cannot be hooked, the link just opened is closed again, so a
    // failure leaves nothing open.
    if (!key_s_normal(1, term_receive)) {
        if (port == TERM_PORT_TCP)
            tcp_link_close();
        else
            closeSerial(port);
        return false;
    }
    term.inNormalChain = true;
    return true;
}

void link_close()
{
    const int port = term.set.comm.port;
    if (port == PORT_FILE) {
        // The timer is cleared and the files closed; the normal chain was never hooked for them.
        if (term.shareTimer > 0)
            clearTimer(term.shareTimer);
        term.shareTimer = -1;
        closeFileShare(&term.termShare);
        return;
    }
    if (port == PORT_NONE)
        return;
    if (port == TERM_PORT_TCP)
        tcp_link_close();
    else
        closeSerial(port);
    // Unhooked after the link is closed; inNormalChain keeps a failed hook from being removed.
    if (term.inNormalChain)
        key_s_normal(0, term_receive);
    term.inNormalChain = false;
}

void field_clear()
{
    // The field is held as FIELD_WIDTH blanks rather than an empty text.
    space_fill(FIELD_WIDTH, term.field.data());
    term.fieldChanged = false;
    input_field.cursor = 0;
}

int term_start(int how)
{
    // Settings are read on every start, so a change made in the setup menu takes effect at the
    // next start.
    settings_read();
    ci_port_rule();
    // Terminal switched off (possibly by the rig-control rule): returns 0 with loaded still set,
    // so term_stop writes the changed settings.
    if (term.set.termType == 0)
        return 0;
    // A how above 10 starts the terminal stand-alone: no hotkey and no dispatch of lines to the
    // takers.
    term.standAlone = how > 10;
    keys_read();
    // The link opens before the windows; each later failure closes it again.
    if (!link_open())
        return 0;
    line_clear();
    term.lastCR = false;
    term.loginDone = false;
    term.keepAliveTicks = 0;
    if (!do_win(&term_win) || !do_win(&input_win) ||
        (!term.standAlone && !(term.inPrioChain = key_s_prio(1, term_hotkey) != 0))) {
        del_win(&term_win);
        del_win(&input_win);
        link_close();
        return 0;
    }
    input_field = EditField{};
    input_field.window = input_win.handle;
    input_field.row = 2;
    input_field.col = 0;
    input_field.width = FIELD_WIDTH;
    input_field.type = ET_TEXT_SW;
    input_field.text = term.field.data();
    field_clear();
    history_read();
    term.historyPos = HISTORY_SLOTS;
    term.scrollBack = 0;
    // The scroll-back goes on at the record where the last session stopped.
    term.bufPos = term.viewPos = term.set.bufPos;
    term.running = true;
    scroll_show(View::Follow);
    if (!term.standAlone) {
        const int type = term.set.termType;
        if (type == 3 || type == 4 || type == 5)
            dx_init(type);
        if (type == 2 || type == 4 || type == 5)
            dnet_init(type);
    }
    key_poll_clear(0);
    // The timer ticks once a minute; term_send_timer counts the ticks.
    if (term.set.keepAlive)
        term.keepTimer = setTimer(60000, term_send_timer);
    // The terminal type, which term_setup stores in my.term_port.
    return term.set.termType;
}

int term_stop()
{
    if (!term.running) {
        // Only settings read by a start that found the terminal off are written here; nothing else
        // is open.
        if (term.loaded && term.set.termType == 0)
            settings_write();
        term.loaded = false;
        return 0;
    }
    // Mode 2 forgets the remembered prompt call.
    termPromptCall(2, nullptr);
    if (term.keepTimer > 0)
        clearTimer(term.keepTimer);
    term.keepTimer = -1;
    download_stop();
    if (!term.standAlone) {
        const int type = term.set.termType;
        // The takers are switched off in the reverse order of term_start.
        if (type == 2 || type == 4 || type == 5)
            dnet_init(0);
        if (type == 3 || type == 4 || type == 5)
            dx_init(0);
    }
    if (scroll_ind.handle)
        sp_indicator(&scroll_ind, 0);
    term.scrollBack = 0;
    term.viewPos = wrap_pos(term.bufPos - VIEW_ROWS);
    // Stored into the settings before settings_write below, so the next start continues at this
    // record.
    term.set.bufPos = static_cast<int16_t>(term.bufPos);
    history_write();
    for (auto &h : term.history)
        h.clear();
    if (term.inPrioChain)
        key_s_prio(0, term_hotkey);
    term.inPrioChain = false;
    del_win(&term_win);
    del_win(&input_win);
    input_field = EditField{};
    // Closed while term.set still names the port that was opened.
    link_close();
    line_clear();
    keys_write();
    settings_write();
    term.running = false;
    term.loaded = false;
    return 0;
}

// ------------------------------------------------------------ the window

void input_show()
{
    display_text(&input_field);
}

// Scrolls the input window up one row (the text of the field stays above).
void input_scroll()
{
    if (!input_win.handle)
        return;
    KitWindow *prev = kit_current();
    kit_select(input_win.handle);
    kit_scroll(1, 0, kit_attr(input_win.handle));
    kit_select(prev);
}

void send_input()
{
    // New text enters the history only when typed; an entry chosen from the history moves to the
    // newest slot instead of being added again.
    if (term.historyPos == HISTORY_SLOTS) {
        if (term.fieldChanged)
            history_push(term.field.data());
    } else if (term.historyPos >= 0 && term.historyPos < HISTORY_SLOTS) {
        const std::string chosen = term.history[term.historyPos];
        for (int i = term.historyPos; i + 1 < HISTORY_SLOTS; ++i)
            term.history[i] = term.history[i + 1];
        term.history[HISTORY_SLOTS - 1] = chosen;
        term.historyPos = HISTORY_SLOTS;
    }
    char text[FIELD_WIDTH + 1];
    std::snprintf(text, sizeof text, "%s", term.field.data());
    strip_string(text);
    // A field left as a single blank after strip_string is sent as an empty line.
    if (text[0] == ' ' && text[1] == '\0')
        text[0] = '\0';
    // Marks the line as the operator's own for the TCP link's send queue, then back to chatter.
    tcp_link_typed(1);  // the operator's line: never dropped from the link's send queue
    const int sent = term_send_eol(text);
    tcp_link_typed(0);
    // On a failed send the field stays as it is, so the line can be sent again.
    if (sent != 0)
        return;
    input_scroll();
    field_clear();
    input_show();
}

void history_step(int step)
{
    int pos = term.historyPos;
    for (;;) {
        pos += step;
        // Up from the oldest entry, or down from the newest, returns to the new field.
        if (pos < 0 || pos == HISTORY_SLOTS) {
            pos = HISTORY_SLOTS;
            break;
        }
        // Down from the new field wraps to the oldest slot; empty slots are skipped. Example:
        // entries only in slots 7, 8 and 9: Up goes to 9, Down goes to 7.
        if (pos > HISTORY_SLOTS)
            pos = 0;
        if (!term.history[pos].empty())
            break;
    }
    term.historyPos = pos;
    if (pos == HISTORY_SLOTS) {
        field_clear();
    } else {
        std::snprintf(term.field.data(), term.field.size(), "%s", term.history[pos].c_str());
        // Padded with blanks to the field width, as field_clear keeps it.
        space_cat(FIELD_WIDTH, term.field.data());
    }
    input_field.cursor = 0;
    input_show();
}

void send_memory(int index)
{
    const char *text = term.keys[static_cast<size_t>(index)].data();
    tcp_link_typed(1);
    // An empty memory sends an empty line.
    term_send_eol(text);
    tcp_link_typed(0);
    if (!input_win.handle)
        return;
    char line[48];
    // The memory's first 40 characters go on the input line's row, which the newline moves up;
    // input_show then draws the field again.
    std::snprintf(line, sizeof line, "%-40.40s", text);
    KitWindow *prev = kit_current();
    kit_select(input_win.handle);
    kit_goto(2, 0);
    kit_printf("%s\n", line);
    kit_select(prev);
    input_show();
}

void download_toggle()
{
    if (term.downloadPath) {
        download_stop();
        return;
    }
    char name[9] = {};
    // No file when the dialog is left or the name starts with a blank.
    if (!ask_filename(" Download to file ", name) || name[0] == ' ')
        return;
    std::snprintf(term.downloadName, sizeof term.downloadName, "%s", name);
    if (!fs_is_dir("DOWNLOAD"))
        fs_mkdir("DOWNLOAD");
    term.downloadPath = std::string("DOWNLOAD\\") + term.downloadName + ".TXT";
    std::snprintf(term.downloadText, sizeof term.downloadText, "Download to: %s.TXT", term.downloadName);
    sp_set(&download_entry, term.downloadText, true);
}

// The key memory of a function key (F1..F12 -> 0..11), -1 for other keys.
int memory_of_key(uint16_t key)
{
    // F1..F10 differ by 0x100 each: F1 0x3B00 gives 0, F10 0x4400 gives 9. F11 and F12 have codes
    // of their own.
    if (key >= KEY_F1 && key <= KEY_F10 && (key & 0xFF) == 0)
        return (key - KEY_F1) >> 8;
    if (key == KEY_F11)
        return 10;
    if (key == KEY_F12)
        return 11;
    return -1;
}

// ------------------------------------------------------------ setup menus

const char *const kTypes[] = {"Not used", "Terminal", "DORVEN Net", "DX-Cluster/Spider", "DX-Cluster/D-Net",
                              "DX-Spider/D-Net", nullptr};

void do_serial_edit() { term_serial_edit(); }
void do_key_edit() { term_key_edit(); }
void do_tcp_edit()
{
    TcpSetup setup;
    tcp_setup_read(&setup);
    // The result is not kept in term.set: link_open reads TERMTCP.SET again at each start.
    tcp_setup_edit(&setup);  // saves TERMTCP.SET itself when something changed
}

// The choice and yes/no words are bound to term.set by term_setup just before the menu runs.
SmChoice c_type{SmInt(), nullptr, kTypes, 0};
SmAction a_serial{do_serial_edit, 0};
SmAction a_keys{do_key_edit, 0};
SmAction a_tcp{do_tcp_edit, 0};
SmItem i_type{SM_CHOICE, "Terminal for", "Tt", 0, &c_type};
SmItem i_serial{SM_ACTION, "Communication setup", "Ss", 0, &a_serial};
SmItem i_keys{SM_ACTION, "Edit key memory", "Ee", 0, &a_keys};
SmItem i_keep{SM_YESNO, "Keep alive", "Kk", 0, SmInt()};
SmItem i_tcp{SM_ACTION, "TCP connection", "Cc", 0, &a_tcp};
SmItem *const kSetupItems[] = {&i_type, &i_serial, &i_keys, &i_keep, &i_tcp, nullptr};

} // namespace

// ------------------------------------------------------------ operations

int term_init(int how)
{
    // Without serial use nothing is opened: how 0 returns 0, otherwise the settings are read only
    // to report the type, and loaded is cleared so term_stop writes nothing.
    if (!my.serial_allowed) {
        if (!how)
            return 0;
        settings_read();
        term.loaded = false;
        return term.set.termType;
    }
    // 0 stops; a running terminal only reports its type; otherwise it starts.
    if (how == 0)
        return term_stop();
    if (term.running)
        return term.set.termType;
    return term_start(how);
}

int term_setup(int in_run)
{
    // A running terminal is stopped first so that its settings and key memories can be edited and
    // written, then started again below.
    if (in_run)
        term_init(0);
    settings_read();
    keys_read();
    // With the terminal disabled in my.term_port, the menu starts from type 0.
    if (my.term_port == 0)
        term.set.termType = 0;
    ci_port_rule();
    c_type.var = SmInt(&term.set.termType);
    i_keep.desc = SmInt(&term.set.keepAlive);
    SmMenu menu;
    menu.title = " Terminal setup ";
    menu.items = kSetupItems;
    sm_menu(&menu);
    // A choice putting the terminal on the rig-control port is moved and switched off again, with
    // a message.
    if (ci_port_rule())
        msg_update(1, "Change COM-port (see CI-port!).");
    keys_write();
    settings_write();
    // Cleared so a later term_stop does not write the settings again.
    term.loaded = false;
    if (in_run)
        my.term_port = static_cast<int16_t>(term_init(1));
    else
        my.term_port = term.set.termType;
    return 1;
}

int term_loop(int stand_alone)
{
    // 0 when no terminal is running or its window is already open (Ctrl+T from inside the loop).
    if (!term.running || term.inLoop)
        return 0;
    term.inLoop = true;
    disp_win(1, &term_win);
    disp_win(1, &input_win);
    if (stand_alone)
        sp_set(&standalone_entry, " Upload [Ctrl-PgUp], Download [Ctrl-PgDn] ", true);
    input_show();
    for (;;) {
        uint16_t key = 0;
        int shift = 0;
        key_press(&key, &shift);
        key_poll_clear(0);
        if (key == KEY_ESC)
            break;
        const int memory = memory_of_key(key);
        if (memory >= 0) {
            send_memory(memory);
            continue;
        }
        switch (key) {
        case KEY_CTRL_Q:
        case KEY_CTRL_S:
        case KEY_CTRL_Z:
        case KEY_CTRL_C:
            // The low byte is the control character itself (XON, XOFF, Ctrl+Z, Ctrl+C), sent raw
            // without waiting for XON; with exchange files or no link these keys do nothing.
            if (term.set.comm.port >= 0 && term.set.comm.port <= 3)
                charSerial(term.set.comm.port, key & 0xFF, 0);
            else if (term.set.comm.port == TERM_PORT_TCP)
                charSerial(SERIAL_TCP, key & 0xFF, 0);
            continue;
        case KEY_ENTER:
            send_input();
            continue;
        case KEY_UP:
            history_step(-1);
            continue;
        case KEY_DOWN:
            history_step(1);
            continue;
        case KEY_PGUP:
            scroll_show(View::PageBack);
            continue;
        case KEY_PGDN:
            scroll_show(View::PageForward);
            continue;
        case KEY_HOME:
            scroll_show(View::Oldest);
            continue;
        case KEY_END:
            scroll_show(View::Follow);
            continue;
        case KEY_CTRL_PGDN:
            if (stand_alone) {
                download_toggle();
                input_show();
            }
            continue;
        case KEY_CTRL_PGUP:
            if (stand_alone) {
                if (terminal_port.send_file)
                    terminal_port.send_file();
                input_show();
            }
            continue;
        default:
            break;
        }
        // Every other key edits the input line; editor results 1 and 3 mark the field as typed,
        // which also ends history browsing.
        const int r = editor(key, shift, &input_field);
        if (r == 1 || r == 3) {
            term.fieldChanged = true;
            term.historyPos = HISTORY_SLOTS;
        }
    }
    // Leaves the view following live text, so received lines show again while the window is
    // closed.
    scroll_show(View::Follow);
    if (stand_alone)
        sp_set(&standalone_entry, nullptr, false);
    disp_win(0, &input_win);
    disp_win(0, &term_win);
    term.inLoop = false;
    return 1;
}

int term_send(const char *text, int waitForXon)
{
    const int port = term.set.comm.port;
    // COM ports wait out an XOFF hold when asked; the TCP slot never waits, since the driver keeps
    // no XON/XOFF for it.
    if (port >= 0 && port <= 3)
        return stringSerial(port, text, waitForXon);
    if (port == PORT_FILE)
        return writeFileShare(text, static_cast<int>(std::strlen(text)), &term.termShare);
    if (port == TERM_PORT_TCP)
        return stringSerial(SERIAL_TCP, text, 0);
    // No link: nothing sent.
    return -1;
}

int term_send_eol(const char *text)
{
    std::string line = text ? text : "";
    // eol 1 ends with CR alone, anything else with CR LF.
    line += term.set.comm.eol == 1 ? "\r" : "\r\n";
    // Converted in place from the screen's code page before sending.
    to_doswin(1, line.data());
    term.keepAliveTicks = 0;
    return term_send(line.c_str(), 1);
}

void term_send_timer(int tick)
{
    // A tick of -1 only clears the count.
    if (tick == -1) {
        term.keepAliveTicks = 0;
        return;
    }
    // Example: after the fifth minute without traffic the count is 5, passing 4, and an empty line
    // goes out.
    if (++term.keepAliveTicks > KEEP_ALIVE_MINUTES) {
        term.keepAliveTicks = 0;
        term_send_eol("");
    }
}

int term_send_file(const char *directory, int row, int column)
{
    const std::string dir = directory ? directory : "";
    char **table = nullptr;
    // D_*.TXT and *.EDI files are listed into the same table; the count of the second call is
    // taken as its length.
    file_lst(&table, (dir + "D_*.TXT").c_str(), FA_NORMAL, 1, 1);
    int count = file_lst(&table, (dir + "*.EDI").c_str(), FA_NORMAL, 1, 1);
    if (!table || count <= 0) {
        file_lst(&table, nullptr, 0, 0, 0);
        return 0;
    }
    int chosen = 1;
    // A single file is sent without a menu; fixed_menu returns the choice counted from 1, or 0 or
    // less when left.
    if (count > 1)
        chosen = fixed_menu(row, column, 1, " Send file ", table, 0);
    std::string path;
    if (chosen > 0)
        path = dir + table[chosen - 1];
    file_lst(&table, nullptr, 0, 0, 0);
    if (path.empty())
        return 0;
    FILE *fp = fs_fopen(path.c_str(), "rb");
    if (!fp)
        return 0;
    static const char text[] = " Uploading file... ";
    upload_ind = Indicator{};
    upload_ind.text = text;
    upload_ind.row = 20;
    bool shown = false;
    int sent = 0;
    char buf[100];
    // fgets reads at most 99 bytes, so a longer line goes out as several lines.
    while (std::fgets(buf, sizeof buf, fp)) {
        if (!shown) {
            sp_indicator(&upload_ind, 1);
            shown = true;
        }
        buf[std::strcspn(buf, "\r\n")] = '\0';
        std::string line = buf;
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        // A line left empty after trimming goes out as one blank.
        if (line.empty())
            line.push_back(' ');
        // The first failed send ends the upload; the return is the number of lines sent.
        if (term_send_eol(line.c_str()) != 0)
            break;
        ++sent;
    }
    std::fclose(fp);
    if (shown)
        sp_indicator(&upload_ind, 0);
    return sent;
}

int termPromptCall(int mode, const char *line)
{
    if (mode < -1 || mode > 2)
        return -1;
    // Mode 1 asks whether the line equals the remembered prompt call (0 yes, -1 no); mode 2
    // forgets it, 0 when one was held.
    if (mode == 1)
        return term.promptCall && line && *term.promptCall == line ? 0 : -1;
    if (mode == 2) {
        const bool had = term.promptCall.has_value();
        term.promptCall.reset();
        return had ? 0 : -1;
    }
    // Modes 0 and -1 parse a prompt: the line ends in '>', its first word is a call longer than
    // three characters that bad_call accepts, its second is "de" or "DE", and a third word is
    // present and does not end in ':'.
    if (!line || !*line || line[std::strlen(line) - 1] != '>')
        return -1;
    std::string words[3];
    std::string_view rest(line);
    for (auto &w : words) {
        const size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos)
            break;
        rest.remove_prefix(start);
        const size_t end = std::min(rest.find(' '), rest.size());
        w = std::string(rest.substr(0, end));
        rest.remove_prefix(end);
    }
    if (words[0].size() <= 3 || bad_call(words[0].c_str()) != 0)
        return -1;
    if (words[1] != "de" && words[1] != "DE")
        return -1;
    if (words[2].empty() || words[2].back() == ':')
        return -1;
    // A prompt with the call already remembered returns 0 without a new write, so repeated prompts
    // are still kept from the takers.
    if (term.promptCall && *term.promptCall == words[0])
        return 0;
    term.promptCall = words[0];
    // Only mode 0 hands a newly seen prompt line to dx_file_write.
    if (mode == 0 && term_line_takers.dx_file_write)
        term_line_takers.dx_file_write(line);
    return 0;
}

int termLineHandler(const char *line)
{
    if (!line)
        return 0;
    std::string text(line);
    // Cut at the last CR and then at the last LF, so "abc" CR LF becomes "abc".
    if (size_t cr = text.rfind('\r'); cr != std::string::npos)
        text.resize(cr);
    if (size_t lf = text.rfind('\n'); lf != std::string::npos)
        text.resize(lf);
    to_doswin(0, text.data());
    // Printed without a line end: line_handler adds it, as for serial lines.
    screen_text(text.c_str());
    line_handler(text.c_str(), true);
    return 1;
}

void term_reset()
{
    // A running terminal keeps its state; otherwise everything returns to its starting values.
    if (!term.running)
        term = TermState{};
}

int term_serial_edit()
{
    return serial_setup(&term.set.comm);
}

int term_key_edit()
{
    static const char *const labels[] = {
        "Memory  1 (F1)", "Memory  2 (F2)", "Memory  3 (F3)", "Memory  4 (F4)", "Memory  5 (F5)",
        "Memory  6 (F6)", "Memory  7 (F7)", "Memory  8 (F8)", "Memory  9 (F9)", "Memory 10 (F10)",
        "Memory 11 (F11)", "Memory 12 (F12)", nullptr};
    for (;;) {
        // The menu opens on the memory chosen last and returns 1 when the operator leaves it.
        const int chosen = fixed_menu(-1, -1, term.keyLast + 1, " Edit ", labels, 0);
        if (chosen <= 0)
            return 1;
        term.keyLast = chosen - 1;
        auto &mem = term.keys[static_cast<size_t>(chosen - 1)];
        char text[KEY_MEMORY_LEN + 1];
        std::snprintf(text, sizeof text, "%s", mem.data());
        // Padded to 60 characters for the edit field; the edit works on a copy.
        space_cat(KEY_MEMORY_LEN, text);
        EditField f;
        f.width = KEY_MEMORY_LEN;
        f.type = ET_TEXT_SW;
        f.flags = EF_REPLACE;
        f.text = text;
        // Only an accepted edit is stored; keys_write in term_setup or term_stop saves it.
        if (par_loop(" Edit memory ", 0, 0, nullptr, &f) == 1) {
            strip_string(text);
            if (text[0] == ' ' && text[1] == '\0')
                text[0] = '\0';
            std::snprintf(mem.data(), mem.size(), "%s", text);
        }
    }
}
