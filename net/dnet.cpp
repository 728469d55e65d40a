// The station network: "D*" text lines over the terminal's link carry each
// station's contacts (D*QSO), chat (D*MSG), alerts (D*ALT) and presence
// (D*CAL). Every line received is checked field by field before anything
// of it is used; what passes is logged to DNET.TXT (the history the part
// rebuilds itself from), kept per contact in DNET_UPD.TXT (fixed records
// of 100 bytes, searched by the operator) and shown in the " DNet info " and
// " DNet msg " pop-up windows and the chat dialog.
#include "net/dnet.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "model/version.h"
#include "geo/datetime.h"
#include "input/beep.h"
#include "input/keys.h"
#include "input/timers.h"
#include "log/checks.h"
#include "model/ports.h"
#include "model/qso.h"
#include "lookup/callfile.h"
#include "net/dxclust.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "scoring/points.h"
#include "serial/term.h"
#include "ui/edit.h"
#include "ui/filesel.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/files.h"
#include "util/lebytes.h"
#include "util/text.h"

namespace {

// The settings file holds exactly SET_SIZE bytes, laid out by net_settings_fields; DNET.DEF, when
// present, supplies it on first use.
constexpr const char *SET_FILE = "INTERNAL\\DNET.SET";
constexpr const char *SPIDER_FILE = "INTERNAL\\DXSPIDER.TXT";
constexpr const char *LOG_NAME = "DNET.TXT";
// The per-contact file lives in the data directory and is deleted at every start and stop of the
// net, then rebuilt from the DNET.TXT replay.
constexpr const char *UPD_NAME = "DNET_UPD.TXT";
constexpr int SET_SIZE = 28;
// Each record is the message, a newline and blank padding, so record i starts at byte i * 100 and
// can be reached with one seek.
constexpr int UPD_RECORD = 100;
constexpr int SENT_MEMORY = 8;        // lines remembered for the echo test
constexpr std::size_t MESSAGE_MAX = 250; // a message longer than this from its tag is dropped
constexpr std::size_t TEXT_MAX = 80;  // chat and alert texts
constexpr int CAL_EVERY = 90;         // 10-second ticks between presence calls
constexpr int TICK_MS = 10000;

// The settings of INTERNAL\DNET.SET.
struct NetSettings {
    // Holds the running net type (2, 4 or 5) once dnet_init has finished, and 0 while stopped or
    // starting; dnet_send_qso sends nothing while it is 0.
    int16_t mode = 0;
    int16_t infoShown = 0;
    // Index into kFilters: 0 blocks every contact, 1 shows all bands, and 2 to 4 test bits 1, 2
    // and 4 of band_of_fq in contact_handler; values outside 0..4 read from the file become 1.
    int16_t bandFilter = 1;
    int16_t beepQso = 1;
    int16_t beepMsg = 1;
    int16_t beepAlert = 1;
    // Seconds a pop-up stays up after new text; read_settings turns values outside 0..99 into 10.
    int16_t displayTime = 10;
    int16_t msgShown = 0;
    int16_t addToCallfile = 0;
    uint8_t reserved[10] = {};
};

// One field list serves both reading (LeReader) and writing (LeWriter), so the byte offsets cannot
// drift apart: nine 16-bit words at 0, 2, ..., 16 and the 10 reserved bytes at 18..27, which makes
// 28 bytes.
template <typename Io, typename Rec> void net_settings_fields(Io &io, Rec &s)
{
    io.i16(0, s.mode);
    io.i16(2, s.infoShown);
    io.i16(4, s.bandFilter);
    io.i16(6, s.beepQso);
    io.i16(8, s.beepMsg);
    io.i16(10, s.beepAlert);
    io.i16(12, s.displayTime);
    io.i16(14, s.msgShown);
    io.i16(16, s.addToCallfile);
    io.bytes(18, s.reserved, sizeof s.reserved);
}

// A search pick: the display line offered and the record it came from.
struct SearchPick {
    std::string shown;
    std::string call;
    std::string loc;
};

// All the net's state in one static object; the setup menu items point into set, so the menu edits
// these values in place.
struct DnetState {
    NetSettings set;
    bool started = false;
    std::string announce;
    // A ring of SENT_MEMORY slots: sentNext is the slot the next line overwrites, so the ninth
    // line sent replaces the first.
    std::array<std::string, SENT_MEMORY> sent; // the latest lines sent, from the tag on
    int sentNext = 0;
    // True while DNET.TXT is read back; the handlers then neither append to DNET.TXT nor show
    // notices or beep.
    bool replaying = false;
    // Number of records in DNET_UPD.TXT; a new contact goes at offset updCount * 100.
    int updCount = 0;
    // Starting at CAL_EVERY makes the first tick after start send a presence call at once: ++
    // gives 91, which is at least 90.
    int calTicks = CAL_EVERY;
    // -1 when no chat dialog is open, otherwise the dialog type 0..5 given to dnet_chat_display.
    int chatType = -1;
    std::string chatPartner;
    // -1 when no timer is set; dnet_init clears only a positive handle.
    int timer = -1;
    DnetSendFn send = nullptr;
    WinRecord info{10, 32, 4, 47, " DNet info ", 0, nullptr, {}, {}};
    WinRecord msg{10, 32, 4, 47, " DNet msg ", 0, nullptr, {}, {}};
    WinRecord hist{10, 72, 5, 4, nullptr, 1, nullptr, {}, {}};
    WinRecord input{1, 72, 16, 4, nullptr, 1, nullptr, {}, {}};
    std::string histTitle;
    std::vector<SearchPick> picks;
};

DnetState st;

// ------------------------------------------------------------ small helpers

std::string own_call() { return trim_right_text(std::string_view(station.call, strnlen(station.call, sizeof station.call))); }

// The call of the entry line without blanks.
std::string entry_call()
{
    // Guards the slot index and an empty slot, so an empty call comes back when there is no entry
    // line.
    if (my.qso_current < 0 || my.qso_current >= LOGGEN_SIZE || !loggen[my.qso_current])
        return {};
    const QsoRecord &q = *loggen[my.qso_current];
    return trim_text(std::string_view(q.call, strnlen(q.call, sizeof q.call)));
}

bool all_digits(const std::string &s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A number field: digits only, at most 10 of them, within min..max.
bool number_field(const std::string &s, long min, long max, long &out)
{
    // Ten digits at most keep std::stoll within long long (9999999999 fits), so it cannot throw on
    // a number that passed all_digits.
    if (!all_digits(s) || s.size() > 10)
        return false;
    const long long v = std::stoll(s);
    if (v < min || v > max)
        return false;
    out = static_cast<long>(v);
    return true;
}

// A call sign: 1 to 14 letters, digits and '/', accepted by the call check.
bool valid_call(const std::string &s)
{
    if (s.empty() || s.size() > 14)
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '/')
            return false;
    // Besides the character check, the log's own call check must accept the call.
    return !bad_call(s.c_str());
}

// A locator of 4 or 6 valid characters.
bool valid_loc(const std::string &s)
{
    if (s.size() != 4 && s.size() != 6)
        return false;
    char buf[8];
    // The locator is padded to 6 characters for bad_text_loc, and it is accepted only when that
    // result equals its length, 4 or 6.
    std::snprintf(buf, sizeof buf, "%-6.6s", s.c_str());
    return bad_text_loc(buf) == static_cast<int>(s.size());
}

bool is_control(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// Band and mode texts: at most 4 printable characters.
// A date YYYYMMDD that exists, of the years a log time can hold (1970-2058).
bool real_date(const std::string &s)
{
    if (s.size() != 8 || !all_digits(s))
        return false;
    // The digits were checked first, so std::stoi cannot fail here.
    const int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(4, 2)), d = std::stoi(s.substr(6, 2));
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1970 || y > 2058 || m < 1 || m > 12 || d < 1)
        return false;
    // Within 1970..2058 the century rule matters only for 2000, which is divisible by 400 and so
    // is leap.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// A time HHMM of the day (0000-2359).
bool real_time(const std::string &s)
{
    return s.size() == 4 && all_digits(s) && std::stoi(s.substr(0, 2)) < 24 && std::stoi(s.substr(2, 2)) < 60;
}

// An empty text passes too; only the length and control bytes are checked here, and dnet_parse_qso
// then asks the band table.
bool valid_short(const std::string &s)
{
    if (s.size() > 4)
        return false;
    for (char c : s)
        if (is_control(c))
            return false;
    return true;
}

// The fields of a message after its tag (the first 6 characters): every
// field is followed by ';', and nothing but blanks may follow the last one.
bool message_fields(const std::string &tagged, std::vector<std::string> &fields)
{
    // Trailing blanks are dropped before the final ';' is required: "D*CAL;X;1;Y;  " gives body
    // "X;1;Y;", then "X;1;Y", then three fields.
    std::string body = trim_right_text(tagged.substr(6));
    if (body.empty() || body.back() != ';')
        return false;
    body.pop_back();
    fields = split_fields(body, ';');
    return true;
}

// Control bytes never reach a window or a file.
std::string without_controls(std::string_view text)
{
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Stops at the first CR or LF, so only the first line of a text is kept.
        if (u == '\r' || u == '\n')
            break;
        if (u >= 0x20 && u != 0x7F)
            out.push_back(c);
    }
    return out;
}

void color_run(const WinRecord &w, int row, int col, int len, int fg)
{
    // A run never passes the window's width.
    if (!w.handle || col >= w.cols)
        return;
    // Clipped to the width: with 47 columns, a run of 40 from column 16 is cut to 31.
    if (len > w.cols - col)
        len = w.cols - col;
    if (len > 0)
        kit_color_run(w.handle, row, col, len, fg, -1);
}

// Prints a text at the window's cursor (never as a format).
void win_puts(const WinRecord &w, const std::string &text)
{
    if (!w.handle)
        return;
    // The current kit window is restored afterwards, so printing into a pop-up does not move the
    // output of whatever window the program is using.
    KitWindow *old = kit_current();
    kit_select(w.handle);
    kit_puts(text.c_str());
    kit_select(old);
}

int cursor_row(const WinRecord &w)
{
    if (!w.handle)
        return 0;
    KitWindow *old = kit_current();
    kit_select(w.handle);
    const int r = kit_cursor_row();
    kit_select(old);
    return r;
}

std::string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char *format, ...)
{
    // Anything longer than 511 characters is cut by vsnprintf; net messages stay far below that,
    // because MESSAGE_MAX is 250.
    char buf[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

// The pop-up windows' show functions: nothing once the window is gone.
void info_show(int on)
{
    if (st.info.handle)
        disp_win(on, &st.info);
}
void msg_show(int on)
{
    if (st.msg.handle)
        disp_win(on, &st.msg);
}

// Shows (1) or hides (0) a pop-up window and keeps that in its settings
// word; a larger how shows it for that many seconds through its show
// function. 0 when the window is not there.
int popup_toggle(WinRecord &win, ShowFn show, int16_t &shown, int how)
{
    if (!win.handle)
        return 0;
    // A timed show leaves the settings word unchanged; only a plain show or hide (1 or 0) is
    // stored.
    if (how > 1)
        return key_poll_add(show, how);
    disp_win(how, &win);
    shown = static_cast<int16_t>(how);
    return 1;
}

// ------------------------------------------------------------ files

void log_append(const std::string &tagged)
{
    FILE *fp = nullptr;
    // DNET.TXT is appended line by line in the contest directory; if it cannot be opened, the line
    // is simply not logged.
    if (!openfile(&fp, "at", LOG_NAME, logfile.contest_dir, nullptr))
        return;
    std::fputs(tagged.c_str(), fp);
    std::fputc('\n', fp);
    std::fclose(fp);
}

void read_settings()
{
    st.set = NetSettings{};
    // A default file is copied only when no DNET.SET exists yet, so the operator's settings are
    // never overwritten.
    if (!file_exist("DNET.SET", "INTERNAL\\", nullptr) && file_exist("DNET.DEF", "INTERNAL\\", nullptr))
        fileCopy("DNET.DEF", "DNET.SET", "INTERNAL\\", "INTERNAL\\");
    FILE *fp = fs_fopen(SET_FILE, "rb");
    if (!fp)
        return;
    uint8_t buf[SET_SIZE];
    const std::size_t n = std::fread(buf, 1, sizeof buf, fp);
    std::fclose(fp);
    // Only the n bytes actually read are handed to the reader.
    LeReader in{buf, n};
    net_settings_fields(in, st.set);
    // Out-of-range values from the file are reset here, because the menu and contact_handler index
    // by them.
    if (st.set.bandFilter < 0 || st.set.bandFilter > 4)
        st.set.bandFilter = 1;
    if (st.set.displayTime < 0 || st.set.displayTime > 99)
        st.set.displayTime = 10;
}

void write_settings()
{
    uint8_t buf[SET_SIZE] = {};
    LeWriter out{buf};
    net_settings_fields(out, st.set);
    // Whole, through a temporary file and a rename.
    fs_write_file(SET_FILE, std::string_view(reinterpret_cast<const char *>(buf), sizeof buf), false);
}


// ------------------------------------------------------------ sending

// Sends one message (from its tag on) with the announce command in front.
// A line that went out is remembered for the echo test; 0 sent, -1 failed.
int send_tagged(const std::string &tagged)
{
    const std::string line = st.announce + tagged;
    // A send hook, when one is set, replaces the terminal, and the line goes through it with the
    // announce command in front.
    const int r = st.send ? st.send(line.c_str()) : term_send_eol(line.c_str());
    if (r < 0)
        return -1;
    // Only the tagged part is remembered: the echo coming back is compared after tagged_part has
    // dropped everything before "D*".
    st.sent[static_cast<std::size_t>(st.sentNext)] = tagged;
    st.sentNext = (st.sentNext + 1) % SENT_MEMORY;
    return 0;
}

// A message that did not go out: said on the message line and, as the log
// writes its own message over it after a save, as a notice too.
void send_failed()
{
    msg_update(1, "Network send failed !");
    msg_line_add("NET FAIL", 20);
}

void send_cal()
{
    const std::string own = own_call();
    if (own.empty())
        return;
    // A presence line carries the own call, the clock value and the program version: three fields,
    // as presence_handler requires.
    send_tagged(fmt("D*CAL;%s;%ld;DORVEN-%s;", own.c_str(), static_cast<long>(clock_now()), dorven_version));
}

void tick(int)
{
    // Every CAL_EVERY ticks of 10 s (15 minutes) the station announces itself; the call list's
    // 35-minute timeouts run on the same tick.
    if (++st.calTicks >= CAL_EVERY) {
        st.calTicks = 0;
        send_cal();
    }
    dnet_TimeoutCall();
}

// ------------------------------------------------------------ DNET_UPD.TXT

void upd_store(const std::string &tagged, const NetQso &q)
{
    // A record holds the message and its newline in 100 bytes; a longer
    // message is not stored rather than cut.
    if (static_cast<int>(tagged.size()) >= UPD_RECORD)
        return;
    FILE *fp = nullptr;
    // If the file exists it is opened for update; it is created only while it still has no
    // records. Once records exist, a failed open drops this contact instead of starting an empty
    // file.
    if (!openfile(&fp, "r+b", UPD_NAME, my.data_dir.c_str(), nullptr)) {
        if (st.updCount != 0 || !openfile(&fp, "w+b", UPD_NAME, my.data_dir.c_str(), nullptr))
            return;
    }
    char rec[UPD_RECORD];
    std::memset(rec, ' ', sizeof rec);
    std::memcpy(rec, tagged.data(), tagged.size());
    // For a 60-character message, bytes 0..59 hold it, byte 60 the newline and bytes 61..99
    // blanks.
    rec[tagged.size()] = '\n';
    // A new contact is appended; an updated one ('U') overwrites an earlier record and is not
    // stored if none matches.
    if (q.kind == 'N') {
        if (std::fseek(fp, static_cast<long>(st.updCount) * UPD_RECORD, SEEK_SET) == 0 &&
            std::fwrite(rec, 1, sizeof rec, fp) == sizeof rec)
            ++st.updCount;
    } else {
        // The search runs from the newest record back, so the latest matching record is the one
        // replaced.
        for (int i = st.updCount - 1; i >= 0; --i) {
            // One byte more than a record and zeroed, so the record reads as a C string;
            // dnet_parse_qso stops at its newline.
            char old[UPD_RECORD + 1] = {};
            if (std::fseek(fp, static_cast<long>(i) * UPD_RECORD, SEEK_SET) != 0 ||
                std::fread(old, 1, UPD_RECORD, fp) != UPD_RECORD)
                continue;
            NetQso o;
            if (!dnet_parse_qso(old, &o))
                continue;
            // Only a record of the same station is replaced.
            if (std::strcmp(o.sender, q.sender) != 0 || std::strcmp(o.date, q.date) != 0 ||
                std::strcmp(o.time, q.time) != 0)
                continue;
            // Skipped only when both call and locator differ, so a correction of either one still
            // finds its record.
            if (std::strcmp(o.call, q.call) != 0 && std::strcmp(o.loc, q.loc) != 0)
                continue;
            std::fseek(fp, static_cast<long>(i) * UPD_RECORD, SEEK_SET);
            std::fwrite(rec, 1, sizeof rec, fp);
            break;
        }
    }
    std::fclose(fp);
}

// ------------------------------------------------------------ receiving

int contact_handler(const std::string &tagged, bool live)
{
    NetQso q;
    if (!dnet_parse_qso(tagged.c_str(), &q))
        return 0;
    // Only live lines that are not part of a replay are logged, so replaying DNET.TXT never writes
    // into it.
    if (live && !st.replaying)
        log_append(tagged);
    // AddCall returns 1 only for a new entry; a station heard for the first time gets the own
    // presence call in reply.
    if (dnet_AddCall(q.sender, &q, HEARD_NET) == 1 && live)
        send_cal();
    upd_store(tagged, q);

    const int band = bmp_number(BMP_BAND, q.band);
    // The band's frequency flags feed the band filter below; which bits a band has depends on
    // band_of_fq.
    const int flags = band_of_fq(0, mhz_of_band(band));
    bool show = false;
    switch (st.set.bandFilter) {
    case 1: show = true; break;
    case 2: show = flags & 1; break;
    case 3: show = flags & 2; break;
    case 4: show = flags & 4; break;
    default: break;
    }
    q.callWorked = static_cast<int16_t>(dup_call(q.call, band, my.qso_count) != 0);
    q.locWorked = static_cast<int16_t>(dup_loc(q.loc, band, my.qso_count) != 0);
    // A contact whose call and locator are both already worked on that band brings nothing new and
    // is not shown.
    if (q.callWorked && q.locWorked)
        show = false;
    const std::string own = own_call();
    if (own == q.sender || own == q.call)
        show = false;
    if (show && st.info.handle) {
        // The line has the sender in 6 columns, then '*' for an update or ':' for a new contact,
        // so the call starts at column 7; the 8-column call and a blank put the locator at column
        // 16, the columns coloured below.
        win_puts(st.info, "\n" + fmt("%-6.6s%c%-8.8s %-6.6s %4.4s %-3.3s", q.sender, q.kind == 'U' ? '*' : ':',
                                     q.call, q.loc, q.band, q.mode));
        const int row = cursor_row(st.info);
        if (!q.callWorked)
            color_run(st.info, row, 7, std::min<int>(static_cast<int>(std::strlen(q.call)), 8), 2);
        if (!q.locWorked)
            color_run(st.info, row, 16, 4, 2);
        if (live) {
            // Only live contacts pop the window up, leave a notice and beep; a replay just fills
            // the window.
            key_poll_add(info_show, st.set.displayTime);
            msg_line_add("DN-QSO", 2 * st.set.displayTime);
            if (st.set.beepQso)
                beep(500, 1, 100, 100);
        }
    }
    // A contact goes into the call file once, when it arrives: the own ones
    // are put there by the log's save (with their date), and a replay of
    // DNET.TXT brings back contacts the call file already counted.
    if (st.set.addToCallfile && band >= 0 && live && own != q.sender)
        add_lookup(LK_NET, q.call, q.loc, band, q.date);
    return 1;
}

// A parsed chat message.
struct NetMsg {
    std::string sender, to, date, time, text;
};

bool parse_msg(const std::string &tagged, NetMsg &m)
{
    std::vector<std::string> f;
    if (!message_fields(tagged, f) || f.size() < 4 || f.size() > 5)
        return false;
    // A date field is all digits and a call sign is not, so the second field alone tells an
    // addressed message (5 fields) from a broadcast (4).
    const bool addressed = !all_digits(f[1]);
    if (f.size() != (addressed ? 5u : 4u))
        return false;
    m.sender = f[0];
    std::size_t k = 1;
    if (addressed)
        m.to = f[k++];
    m.date = f[k++];
    m.time = f[k++];
    m.text = f[k];
    if (!valid_call(m.sender) || (addressed && !valid_call(m.to)))
        return false;
    // Date and time are checked only for length and digits here, not for being a real date.
    if (m.date.size() != 8 || !all_digits(m.date) || m.time.size() != 4 || !all_digits(m.time))
        return false;
    return m.text.size() <= TEXT_MAX;
}

// mode 1 live, 0 replay, -1 -2 -3 a replay for a chat dialog (-2 without
// addressed, -3 without broadcast messages); quiet for an alert. 1 when
// written into " DNet msg ", 0 otherwise, -2 for a broken message.
int message_handler(int mode, bool quiet, const std::string &tagged)
{
    NetMsg m;
    if (!parse_msg(tagged, m))
        return -2;
    const bool live = mode == 1;
    // Negative modes are replays for a chat dialog; filter 1 takes alerts, 2 skips addressed and 3
    // skips broadcast messages in the history window.
    const int filter = mode < 0 ? -mode : 0;
    if (live && !quiet && !st.replaying)
        log_append(tagged);
    if (dnet_AddCall(m.sender.c_str(), nullptr, HEARD_NET) == 1 && live)
        send_cal();
    const std::string own = own_call();
    const bool addressed = !m.to.empty();

    // While a chat dialog is open, its history takes broadcasts when it has no partner, and
    // addressed messages only when both ends are the partner or this station.
    if (st.chatType >= 0 && st.hist.handle) {
        bool into = false;
        if (!addressed && st.chatPartner.empty())
            into = true;
        if (addressed && !st.chatPartner.empty() && (m.sender == st.chatPartner || m.sender == own) &&
            (m.to == st.chatPartner || m.to == own))
            into = true;
        if ((filter == 2 && addressed) || (filter == 3 && !addressed))
            into = false;
        if (into)
            win_puts(st.hist, "\n" + fmt(" %-8.8s: %-55.55s %4.4s", m.sender.c_str(), m.text.c_str(), m.time.c_str()));
    }
    // Dialog replays, the station's own messages and messages addressed to someone else end here,
    // before the pop-up.
    if (filter || m.sender == own || (addressed && m.to != own))
        return 0;

    // Kind 0 alert, 1 broadcast, 2 addressed, matching chatType, so an open dialog of the same
    // kind keeps its messages out of the pop-up; the sender column is coloured 4, 3 or 2 by kind.
    const int kind = addressed ? 2 : quiet ? 0 : 1;
    int written = 0;
    if (st.chatType != kind && st.msg.handle) {
        win_puts(st.msg, "\n" + fmt("%-6.6s ", m.sender.c_str()));
        color_run(st.msg, cursor_row(st.msg), 0, 6, kind == 0 ? 4 : kind == 1 ? 3 : 2);
        win_puts(st.msg, m.text);
        if (live)
            key_poll_add(msg_show, st.set.displayTime);
        written = 1;
    }
    // Quiet alerts leave their notice and beep to alert_handler.
    if (live && !quiet && !st.replaying) {
        msg_line_add(addressed ? m.sender.c_str() : "DN-CHAT", 20);
        if (st.set.beepMsg)
            beep(500, 1, 100, 100);
    }
    return written;
}

int alert_handler(int mode, const std::string &tagged)
{
    NetMsg m;
    // The alert is re-tagged as a chat message so parse_msg checks it with the same rules; an
    // addressed alert is refused.
    const std::string as_msg = "D*MSG;" + tagged.substr(6);
    if (!parse_msg(as_msg, m) || !m.to.empty())
        return -2;
    // Logged here under its own ALT tag; message_handler is called quiet, so it does not log the
    // line again.
    if (mode == 1 && !st.replaying)
        log_append(tagged);
    const int r = message_handler(mode, true, as_msg);
    // The triple beep and the notice come only when the alert reached the pop-up, live and outside
    // a replay.
    if (r == 1 && mode == 1 && !st.replaying) {
        msg_line_add("DN-ALERT", 20);
        if (st.set.beepAlert)
            beep(500, 3, 100, 100);
    }
    return r;
}

int presence_handler(bool live, const std::string &tagged)
{
    std::vector<std::string> f;
    // A presence line has exactly call, a clock value of up to 12 digits and a version text of up
    // to 20 characters.
    if (!message_fields(tagged, f) || f.size() != 3 || !valid_call(f[0]) || !all_digits(f[1]) || f[1].size() > 12 ||
        f[2].size() > 20)
        return 0;
    if (live && !st.replaying)
        log_append(tagged);
    if (dnet_AddCall(f[0].c_str(), nullptr, HEARD_NET) == 1 && live)
        send_cal();
    return 1;
}

// The text of a line from its first "D*" to its end (CR or LF).
std::string raw_message(const char *line)
{
    const char *p = line ? std::strstr(line, "D*") : nullptr;
    if (!p)
        return {};
    return std::string(p, std::strcspn(p, "\r\n"));
}

// The message of a line from its first "D*" on, ready for its handler:
// empty when there is none, it is too long, or a control byte stands in a
// field other than the text of a chat message or alert (whose control
// bytes are dropped).
std::string tagged_part(const char *line)
{
    const std::string raw = raw_message(line);
    // Six characters are the least for a tag such as "D*QSO;", and longer lines than MESSAGE_MAX
    // are dropped whole.
    if (raw.size() > MESSAGE_MAX || raw.size() < 6)
        return {};
    const std::string kind = raw.substr(2, 4);
    std::size_t clean_up_to = raw.size();
    if (kind == "MSG;" || kind == "ALT;") {
        const std::string body = trim_right_text(raw);
        const std::size_t last = body.rfind(';');
        // For chat and alerts the checked part ends at the ';' before the text, which is the
        // second to last ';'; "D*MSG;A;D;T;hi;" is checked up to ";hi;", and control bytes in "hi"
        // are then removed.
        const std::size_t before = last == std::string::npos || last == 0 ? std::string::npos : body.rfind(';', last - 1);
        clean_up_to = before == std::string::npos ? raw.size() : before;
    }
    for (std::size_t i = 0; i < clean_up_to; ++i)
        if (is_control(raw[i]))
            return {};
    // Also drops any control bytes left in the text field of a chat message or alert.
    return without_controls(raw);
}

// Replays DNET.TXT: at start (type -1) or for a chat dialog (0 to 3).
void replay(int dialog)
{
    FILE *fp = nullptr;
    if (!openfile(&fp, "rt", LOG_NAME, logfile.contest_dir, nullptr))
        return;
    st.replaying = true;
    std::string line;
    while (read_text_line(fp, line, 1024)) {
        const std::string t = tagged_part(line.c_str());
        if (t.empty())
            continue;
        const std::string kind = t.substr(2, 4);
        // At start each kind goes to its handler as not live; the pop-ups are given the negative
        // display time instead of the positive one used live.
        if (dialog < 0) {
            if (kind == "QSO;") {
                if (contact_handler(t, false))
                    key_poll_add(info_show, -st.set.displayTime);
            } else if (kind == "MSG;" || kind == "ALT;") {
                if ((kind == "MSG;" ? message_handler(0, false, t) : alert_handler(0, t)) >= 0)
                    key_poll_add(msg_show, -st.set.displayTime);
            } else if (kind == "CAL;") {
                presence_handler(false, t);
            }
        } else if (dialog == 0) {
            if (kind == "ALT;")
                alert_handler(-1, t);
        } else if (kind == "MSG;") {
            message_handler(dialog == 1 ? -2 : -3, false, t);
        }
    }
    std::fclose(fp);
    // Cleared only after the whole file, so no handler logs a line while DNET.TXT is still open
    // for reading.
    st.replaying = false;
}

// ------------------------------------------------------------ searches

int search_filter(const char *search, int type, const char *line, std::string &out)
{
    // Called by file_search for each line of DNET_UPD.TXT; a line without a valid contact is never
    // offered.
    const char *p = std::strstr(line, "D*QSO;");
    NetQso q;
    if (!p || !dnet_parse_qso(p, &q))
        return 0;
    const std::string pat = search ? search : "";
    const std::string own = own_call();
    const int band = bmp_number(BMP_BAND, q.band);
    bool take = false;
    switch (type) {
    // Type 0 picks by sender, type 1 by worked call without the own station, and types 2 and 3
    // only calls or locators not yet worked on the contact's band.
    case 0: take = pat.empty() || std::strstr(q.sender, pat.c_str()); break;
    case 1: take = (pat.empty() || std::strstr(q.call, pat.c_str())) && own != q.call && own != q.sender; break;
    case 2:
        take = (pat.empty() || std::strstr(q.call, pat.c_str())) && own != q.call &&
               dup_call(q.call, band, my.qso_count) == 0;
        break;
    case 3:
        take = (pat.empty() || std::strstr(q.loc, pat.c_str())) && own != q.call &&
               dup_loc(q.loc, band, my.qso_count) == 0;
        break;
    default: break;
    }
    if (!take)
        return 0;
    const std::string tail = fmt("%c%-s %-10.10s %-6.6s %4.4s %-3.3s", q.kind == 'U' ? '*' : ' ', q.time, q.call,
                                 q.loc, q.band, q.mode);
    // Type 0 leaves out the sender column, as the title already names the sender.
    out = type == 0 ? tail : fmt("%-8.8s:", q.sender) + tail;
    // The record's own call and locator are kept, so a choice does not depend on the cut display
    // columns.
    st.picks.push_back({out, q.call, q.loc});
    return 1;
}

int search_select(const char *line)
{
    // Only a new entry line (the slot after the last QSO) takes the picked call and locator.
    if (my.qso_current != my.qso_count)
        return 0;
    // The call and locator of the record behind the line, never the cut text.
    for (auto it = st.picks.rbegin(); it != st.picks.rend(); ++it) {
        if (it->shown == line) {
            entry_new_call_loc(it->call.c_str(), it->loc.c_str(), 2);
            return 1;
        }
    }
    return 0;
}

// ------------------------------------------------------------ hot keys

int dnet_hotkey(uint16_t key, int shift)
{
    // Only Ctrl without Alt, with or without Shift, on F1..F8 is taken; every one of these keys is
    // consumed (returns 1), F4 included, which does nothing.
    if (!(shift & KS_CTRL) || (shift & KS_ALT))
        return 0;
    const bool shifted = shift & (KS_LSHIFT | KS_RSHIFT);
    int n = 0;
    for (int i = 1; i <= 8; ++i)
        if (key == key_fn(i, KS_CTRL))
            n = i;
    if (!n)
        return 0;
    // With Shift the searches get no pattern and Ctrl+F3 opens a chat with a picked station (type
    // 3).
    const std::string call = shifted ? std::string() : entry_call();
    switch (n) {
    case 1: dnet_chat_display(0); break;
    case 2: dnet_chat_display(1); break;
    case 3: dnet_chat_display(shifted ? 3 : 2); break;
    case 5: dnet_top_display(); break;
    case 6: dnet_search(1, call.c_str()); break;
    case 7: dnet_search(2, call.c_str()); break;
    case 8: dnet_search(3, call.c_str()); break;
    default: break;
    }
    return 1;
}

// ------------------------------------------------------------ setup menu

const char *const kFilters[] = {"Block all", "All bands", "Used band", "Act  band", "Current band", nullptr};
// The menu edits st.set directly; dnet_setup writes the file after the menu closes.
SmChoice c_filter{SmInt(&st.set.bandFilter), nullptr, kFilters, 12};
SmNumber n_time{SmInt(&st.set.displayTime), nullptr, 2, 0, 99};
SmItem i_filter{SM_CHOICE, "Filter QSO band", "Bb", 0, &c_filter};
SmItem i_time{SM_NUMBER, "QSO display time", "Dd", 0, &n_time};
SmItem i_qso{SM_YESNO, "Beep on QSO", "Qq", 0, SmInt(&st.set.beepQso)};
SmItem i_msg{SM_YESNO, "Beep on MSG", "Mm", 0, SmInt(&st.set.beepMsg)};
SmItem i_alert{SM_YESNO, "Beep on alert MSG", "Aa", 0, SmInt(&st.set.beepAlert)};
SmItem i_file{SM_YESNO, "Add to callfile", "Cc", 0, SmInt(&st.set.addToCallfile)};
SmItem *const kSetupItems[] = {&i_filter, &i_time, &i_qso, &i_msg, &i_alert, &i_file, nullptr};
SmMenu setup_menu{" Dorven Net Setup ", 0, 0, kSetupItems, 0, 0, 0};

// A copy of a menu list: the tick may free the call list behind the menu.
std::vector<std::string> list_copy(const char **list)
{
    std::vector<std::string> out;
    for (int i = 0; list && list[i]; ++i)
        out.emplace_back(list[i]);
    return out;
}

int choose(const char *title, const std::vector<std::string> &items, int select = 1)
{
    std::vector<const char *> texts;
    for (const std::string &s : items)
        texts.push_back(s.c_str());
    texts.push_back(nullptr);
    // fixed_menu gives the chosen line counting from 1; callers treat 0 or less as Esc and index
    // items with r - 1.
    return fixed_menu(3, 20, select, title, texts.data(), 0);
}

// The operator picks a station of a call list (dnet_ListCall); false when
// the list is empty (said on the message line) or on Esc.
bool pick_station(const char **list, std::string *partner)
{
    const std::vector<std::string> items = list_copy(list);
    if (items.empty()) {
        msg_update(0, "No matching station found !");
        return false;
    }
    const int r = choose("Select stn", items);
    if (r <= 0)
        return false;
    *partner = items[static_cast<std::size_t>(r - 1)];
    return true;
}

} // namespace

// The announce command is the first line of DXSPIDER.TXT not starting with '*', with control bytes
// removed and a blank added; "ANN " is used when the file is missing or has no such line.
std::string dnet_announce_command()
{
    FILE *fp = fs_fopen(SPIDER_FILE, "rt");
    std::string line;
    if (fp) {
        while (read_text_line(fp, line, 200)) {
            if (!line.empty() && line[0] == '*')
                continue;
            std::fclose(fp);
            return without_controls(line) + " ";
        }
        std::fclose(fp);
    }
    return "ANN ";
}

// ------------------------------------------------------------ interface

void dnet_send_hook(DnetSendFn fn) { st.send = fn; }

int dnet_parse_qso(const char *line, NetQso *qso)
{
    const char *p = line ? std::strstr(line, "D*") : nullptr;
    // Only a line whose first "D*" is a contact tag is parsed.
    if (!p || std::strncmp(p, "D*QSO;", 6) != 0 || !qso)
        return 0;
    const std::string t = raw_message(p);
    std::vector<std::string> f;
    // Fourteen fields: sender, N or U, number, date, time, call, locator, band, mode, and the
    // sender's QSO count, points, locator count, message count and DX count.
    if (t.size() > MESSAGE_MAX || !message_fields(t, f) || f.size() != 14)
        return 0;
    NetQso q;
    long number = 0, qsos = 0, points = 0, loc = 0, msg = 0, dx = 0;
    // The type letter must be exactly "N" (new) or "U" (updated), which the info window shows as
    // ':' and '*'.
    if (!valid_call(f[0]) || (f[1] != "N" && f[1] != "U") || !number_field(f[2], 0, 32767, number))
        return 0;
    if (!real_date(f[3]) || !real_time(f[4]))
        return 0;
    if (!valid_call(f[5]) || !valid_loc(f[6]) || !valid_short(f[7]) || !valid_short(f[8]))
        return 0;
    // Only bands and modes of the band table: the contest knows no others.
    if (bmp_number(BMP_BAND, f[7].c_str()) < 0 || bmp_number(BMP_MODE, f[8].c_str()) < 0)
        return 0;
    // Points may reach 2147483647; the other counts stop at 32767, so every value fits its int16_t
    // or int32_t field.
    if (!number_field(f[9], 0, 32767, qsos) || !number_field(f[10], 0, 2147483647L, points) ||
        !number_field(f[11], 0, 32767, loc) || !number_field(f[12], 0, 32767, msg) ||
        !number_field(f[13], 0, 32767, dx))
        return 0;
    copy_text(q.sender, f[0]);
    q.kind = f[1][0];
    q.number = static_cast<int16_t>(number);
    copy_text(q.date, f[3]);
    copy_text(q.time, f[4]);
    copy_text(q.call, f[5]);
    copy_text(q.loc, f[6]);
    copy_text(q.band, f[7]);
    copy_text(q.mode, f[8]);
    q.qsoCount = static_cast<int16_t>(qsos);
    q.points = static_cast<int32_t>(points);
    q.locCount = static_cast<int16_t>(loc);
    q.msgCount = static_cast<int16_t>(msg);
    q.dxCount = static_cast<int16_t>(dx);
    *qso = q;
    return 1;
}

int dnet_init(int type)
{
    // A running net is stopped first, so any call here, including with type 0, ends the net and
    // writes its settings.
    if (st.started) {
        remove_file(UPD_NAME, my.data_dir.c_str(), nullptr);
        st.announce.clear();
        if (st.timer > 0)
            clearTimer(st.timer);
        st.timer = -1;
        key_s_prio(0, dnet_hotkey);
        // Gives back this part's use of the shared call list, which ends only when the DX cluster
        // holds it no longer.
        dnet_CreateCall(0);
        st.sent = {};
        del_win(&st.info);
        del_win(&st.msg);
        write_settings();
        st.set.mode = 0;
        st.started = false;
    }
    // Only the types 2, 4 and 5 start the net.
    if (type != 2 && type != 4 && type != 5)
        return 0;

    // DNET_UPD.TXT is rebuilt from scratch: updCount starts at 0, and the replay below stores each
    // contact again.
    remove_file(UPD_NAME, my.data_dir.c_str(), nullptr);
    read_settings();
    st.replaying = false;
    st.chatType = -1;
    st.chatPartner.clear();
    st.updCount = 0;
    st.sent = {};
    st.sentNext = 0;
    st.calTicks = CAL_EVERY;
    st.set.mode = 0;
    // Without the info window the net does not start; the message window may fail, and its output
    // is then skipped.
    if (!do_win(&st.info))
        return 0;
    win_puts(st.info, std::string(10, '\n'));
    disp_win(0, &st.info);
    if (do_win(&st.msg)) {
        win_puts(st.msg, std::string(10, '\n'));
        disp_win(0, &st.msg);
    }
    dnet_CreateCall(1);
    key_s_prio(1, dnet_hotkey);
    st.timer = setTimer(TICK_MS, tick);
    // Only type 5 puts the announce command in front of each sent line.
    st.announce = type == 5 ? dnet_announce_command() : std::string();
    st.started = true;
    const std::string own = own_call();
    // The own call goes into the call list, so searches and lists can leave it out by comparison.
    dnet_AddCall(own.c_str(), nullptr, HEARD_NET);
    replay(-1);
    // Set only after the replay, so no contact is sent while DNET.TXT is read back.
    st.set.mode = static_cast<int16_t>(type);
    return type;
}

int dnet_setup()
{
    // A running net is stopped while the menu is open and started again with the same type;
    // my.dnet_on then gets 0 if the restart fails.
    const int type = st.started ? st.set.mode : 0;
    if (st.started)
        dnet_init(0);
    else
        read_settings();
    sm_menu(&setup_menu);
    write_settings();
    if (type)
        my.dnet_on = static_cast<int16_t>(dnet_init(type));
    return 1;
}

int dnet_information(const char *line, int live)
{
    if (!st.started)
        return 0;
    const std::string t = tagged_part(line);
    if (t.empty())
        return 0;
    // Echo test: a line this station sent, coming back from the link.
    for (std::string &s : st.sent) {
        // A prefix match suffices, as the link may add blanks; the slot is cleared, so a later
        // identical line from another station is handled again.
        if (!s.empty() && t.compare(0, s.size(), s) == 0) {
            s.clear();
            return 1;
        }
    }
    // The kind at the first "D*" alone chooses the handler.
    const std::string kind = t.substr(2, 4);
    const bool on = live != 0;
    if (kind == "QSO;")
        return contact_handler(t, on);
    if (kind == "MSG;")
        return message_handler(on ? 1 : 0, false, t) >= 0 ? 1 : 0;
    if (kind == "ALT;")
        return alert_handler(on ? 1 : 0, t) >= 0 ? 1 : 0;
    if (kind == "CAL;")
        return presence_handler(on, t);
    return 0;
}

void dnet_send_qso(int slot)
{
    if (st.set.mode != 2 && st.set.mode != 4 && st.set.mode != 5)
        return;
    if (slot < 0 || slot >= LOGGEN_SIZE || !loggen[slot])
        return;
    const QsoRecord &q = *loggen[slot];
    char date[16], time[16];
    str_datetime(1, q.when, date);
    str_datetime(2, q.when, time);
    const std::string call = trim_text(std::string_view(q.call, strnlen(q.call, sizeof q.call)));
    const std::string loc = trim_text(std::string_view(q.loc, strnlen(q.loc, sizeof q.loc)));
    const char *band = bmp_text(BMP_BAND, q.band);
    const char *mode = bmp_text(BMP_MODE, q.mode);
    const std::string tagged =
        fmt("D*QSO;%s;%c;%d;%s;%s;%s;%s;%s;%s;%s;", own_call().c_str(), slot == my.qso_count ? 'N' : 'U', q.qsoIndex,
            date, time, call.c_str(), loc.c_str(), band ? band : "", mode ? mode : "", points_dnet().c_str());
    if (send_tagged(tagged) < 0) {
        send_failed();
        return;
    }
    // The own contact goes through the receive path, so it is logged to DNET.TXT, stored in
    // DNET_UPD.TXT and updates the call list; it is not shown, because the sender is the own call.
    contact_handler(tagged, true);
}

int dnet_chat_display(int type)
{
    // Only one chat dialog at a time; types 0..3 use the net, while 4 and 5 talk through the DX
    // cluster and need no running net.
    if (type < 0 || type > 5 || st.chatType >= 0)
        return 0;
    if (type <= 3 && !st.started) {
        msg_update(0, "No station active on DORVEN net !");
        return 0;
    }
    const std::string own = own_call();
    const std::string typed = entry_call();
    std::string partner;
    int col = 11, width = 55;
    if (type == 0) {
        st.histTitle = "Alert message";
    } else if (type == 1) {
        st.histTitle = "Broadcast Chat";
    } else if (type <= 3) {
        HeardCall **list = dnet_call_list();
        bool any = false;
        for (int i = 0; list && i < CALL_LIST_SLOTS && list[i]; ++i) {
            if (!(list[i]->flags & HEARD_NET) || own == list[i]->call)
                continue;
            any = true;
            // Type 2 takes the first network station whose call appears in the entry line's call;
            // failing that, the operator picks from a list filtered by that text.
            if (type == 2 && partner.empty() && !typed.empty() && typed.find(list[i]->call) != std::string::npos)
                partner = list[i]->call;
        }
        if (!any) {
            msg_update(0, "No station active on DORVEN net !");
            return 0;
        }
        if (partner.empty() && !pick_station(dnet_ListCall(1, type == 2 ? typed.c_str() : nullptr), &partner))
            return 0;
        st.histTitle = "Chat with " + partner;
    } else {
        // Type 4 talks to the entry line's call when it is valid; otherwise a station is picked
        // from the talk and chat list.
        if (type == 4 && valid_call(typed))
            partner = typed;
        if (partner.empty()) {
            HeardCall **list = dnet_call_list();
            bool any = false;
            for (int i = 0; list && i < CALL_LIST_SLOTS && list[i]; ++i)
                any = any || !(list[i]->flags & HEARD_NET);
            if (!any) {
                msg_update(0, "No call or bad call !");
                return 0;
            }
            if (!pick_station(dnet_ListCall(3, type == 5 || typed.empty() ? nullptr : typed.c_str()), &partner))
                return 0;
        }
        // Chat group members get the name column (col 11) and a 60-wide field; others get " To:"
        // (col 6) and 65, so both end at column 71 of the 72-wide input line.
        if (dnet_IsChat(partner.c_str())) {
            width = 60;
            st.histTitle = "Chat with " + partner;
        } else {
            col = 6;
            width = 65;
            st.histTitle = "Talk with " + partner;
        }
    }

    st.hist.title = st.histTitle.c_str();
    if (!do_win(&st.hist))
        return 0;
    win_puts(st.hist, std::string(10, '\n'));
    st.chatPartner = partner;
    st.chatType = type;
    // The history is filled from DNET.TXT for net dialogs, or from the DX cluster's file for talk
    // dialogs.
    if (type <= 3)
        replay(type);
    else
        dx_file_read(1, partner.c_str());
    if (!do_win(&st.input)) {
        del_win(&st.hist);
        st.chatType = -1;
        st.chatPartner.clear();
        return 0;
    }
    win_puts(st.input, col >= 11 ? fmt(" %-8.8s:", own.c_str()) : std::string(" To:"));
    char text[72];
    space_fill(width, text);
    EditField field;
    field.window = st.input.handle;
    field.col = col;
    field.width = width;
    field.type = ET_TEXT_SW;
    field.text = text;
    display_text(&field);
    set_cursor(&field);

    for (;;) {
        uint16_t key = 0;
        int shift = 0;
        key_press(&key, &shift);
        // When pending pop-up shows were cleared, the dialog windows are shown again on top.
        if (key_poll_clear(0) > 0) {
            disp_win(1, &st.hist);
            disp_win(1, &st.input);
        }
        if (key == KEY_ESC)
            break;
        if (key != KEY_ENTER && key != KEY_PAD_ENTER && key != KEY_CTRL_ENTER) {
            if (key)
                editor(key, shift, &field);
            continue;
        }
        // ';' separates the fields of a message: typed, it goes as ','.
        std::string said = trim_right_text(text);
        for (char &c : said)
            if (c == ';')
                c = ',';
        if (said.empty())
            continue;
        int sent;
        if (type <= 3) {
            std::int32_t now = datetime(nullptr);
            char d[16], t[16];
            str_datetime(1, now, d);
            str_datetime(2, now, t);
            std::string tagged;
            if (type == 0)
                tagged = fmt("D*ALT;%s;%s;%s;%s;", own.c_str(), d, t, said.c_str());
            else if (type == 1)
                tagged = fmt("D*MSG;%s;%s;%s;%s;", own.c_str(), d, t, said.c_str());
            else
                tagged = fmt("D*MSG;%s;%s;%s;%s;%s;", own.c_str(), partner.c_str(), d, t, said.c_str());
            sent = send_tagged(tagged);
            if (sent == 0)
                dnet_information((st.announce + tagged).c_str(), 1);
        } else {
            const int chat = dnet_IsChat(partner.c_str());
            // A talk partner (not a chat member) is marked HEARD_TALK, which keeps it in the call
            // list for 35 minutes.
            if (!chat)
                dnet_AddCall(partner.c_str(), nullptr, HEARD_TALK);
            sent = dx_talk_dx(chat, partner.c_str(), said.c_str()) < 0 ? -1 : 0;
        }
        if (sent < 0) {
            // The typed text stays for another try.
            send_failed();
            continue;
        }
        space_fill(width, text);
        field.cursor = 0;
        display_text(&field);
        set_cursor(&field);
        // An alert dialog closes after one alert is sent; chat dialogs stay open until Esc.
        if (type == 0)
            break;
    }
    set_cursor(nullptr);
    del_win(&st.input);
    del_win(&st.hist);
    st.chatPartner.clear();
    st.chatType = -1;
    return 1;
}

int dnet_chat_display_file(int with_name, const char *partner, const char *speaker, const char *text)
{
    // Lines from the DX cluster are shown only when a dialog is open for exactly this partner.
    if (st.chatType < 0 || !st.hist.handle || !partner || st.chatPartner != partner)
        return 0;
    const std::string who = without_controls(speaker ? speaker : "");
    const std::string said = without_controls(text ? text : "");
    win_puts(st.hist, "\n" + (with_name ? fmt(" %-8.8s: %s", who.c_str(), said.c_str())
                                        : fmt(" %s: %s", who.c_str(), said.c_str())));
    return 1;
}

int dnet_info_toggle(int how)
{
    return popup_toggle(st.info, info_show, st.set.infoShown, how);
}

int dnet_info_msg_toggle(int how)
{
    return popup_toggle(st.msg, msg_show, st.set.msgShown, how);
}

int dnet_top_display()
{
    HeardCall **list = dnet_call_list();
    if (!list || !list[0]) {
        msg_update(0, "No top list information !");
        return 0;
    }
    int select = 1;
    for (;;) {
        // The list is built again on each turn, because a tick may change the call list while the
        // search window is open.
        const std::vector<std::string> items = list_copy(dnet_ListCall(2, nullptr));
        if (items.empty()) {
            msg_update(0, "No top list information !");
            return 0;
        }
        const int r = choose(" Call     Points QSO Loc Msg DX ", items, select);
        if (r <= 0)
            break;
        select = r;
        const std::string &line = items[static_cast<std::size_t>(r - 1)];
        // The call is the line's first word; the search lists the contacts made by that station,
        // and the menu reopens on the same line.
        dnet_search(0, line.substr(0, line.find(' ')).c_str());
    }
    return 1;
}

int dnet_search(int type, const char *pattern)
{
    if (type < 0 || type > 3)
        return 0;
    std::string pat = trim_text(pattern ? pattern : "");
    // Only the first word of the pattern is used, so an entry line with extra text still searches
    // by its call.
    pat = pat.substr(0, pat.find(' '));
    static const char *const titles[] = {" QSO made by %s ", " QSO made with %s ", " Calls not worked ",
                                         " Locator not worked "};
    const std::string title = type <= 1 ? fmt(titles[type], pat.c_str()) : std::string(titles[type]);
    const std::string path = my.data_dir + UPD_NAME;
    // The picks belong to this search alone and are cleared before and after it.
    st.picks.clear();
    const int shown =
        file_search(pat.c_str(), path.c_str(), title.c_str(), type, 0, 0, nullptr, search_filter, search_select);
    st.picks.clear();
    if (shown == 0)
        msg_update(0, "Didn't find any matching DNET spots!");
    return shown;
}

int dnet_file_exist() { return file_exist(LOG_NAME, logfile.contest_dir, nullptr); }

// Reads the settings when the net is not running, so the answer follows the file.
int dnet_message_beep()
{
    if (!st.started)
        read_settings();
    return st.set.beepMsg ? 1 : 0;
}
