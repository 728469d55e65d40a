/*
 * Runs a chat client over TCP: it connects to the configured host and port, logs in to a room,
 * turns each received line into a frame and keeps the room's messages and users for a 20 by 78
 * window. kst_init reads the settings, replays KST.TXT, counts the log's worked calls and squares,
 * and registers kst_idle and kst_hotkey. After that, each kst_idle pass steps the link through
 * CONNECTING, LOGIN, UP and DOWN, appends new messages to the journal, hands the users with a
 * known distance to the call lookup and redraws the open window. Received bytes come in on the
 * socket's reader thread into a mutex-guarded inbox, which the program's thread swaps out and
 * splits into lines. The worked and square sets follow the log through kst_qso_committed and
 * kst_log_reloaded, and they drive the 'D' and 'N' marks and the "not worked" filter.
 */
#include "net/kst.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "bands/bands.h"
#include "geo/locator.h"
#include "input/beep.h"
#include "input/keys.h"
#include "log/checks.h"
#include "model/config.h"
#include "model/events.h"
#include "model/ports.h"
#include "model/qso.h"
#include "model/settings.h"
#include "lookup/callfile.h"
#include "model/version.h"
#include "net/dnet.h"
#include "net/kstproto.h"
#include "net/sked.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/screen.h"
#include "platform/tcpsock.h"
#include "serial/hamlink.h"
#include "serial/rotator.h"
#include "serial/tcplink.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/text.h"

namespace {

// Holds the hamlink fields (on, host, port) followed by CALL=, ROOM=, PASSWORD=, ANGLE= and KM=
// lines, read by kst_setup_read and written by kst_setup_write.
const char *const kSetupFile = "INTERNAL\\KST.SET";
const char *const kJournal = "KST.TXT";
// Received bytes not yet read by the program; the reader leaves the rest
// with the connection while this much waits.
constexpr size_t INBOX_MAX = 64 * 1024;
// Without the server's greeting the login goes out after this long.
constexpr int GREETING_WAIT_MS = 5000;

// The window: 20 rows by 78 columns, the messages on the left, the users on
// the right, the help row and the input line at the bottom.
constexpr int W_ROWS = 20, W_COLS = 78;
// Column MSG_W itself holds the separator drawn by draw_window, so the users start one column
// further on, with 78 - 47 = 31 columns.
constexpr int MSG_W = 46;          // the messages' columns
constexpr int USER_COL = MSG_W + 1;
constexpr int USER_W = W_COLS - USER_COL;
// Rows 1..17 of the right side; row 0 is the users' header.
constexpr int LIST_ROWS = 17;      // users below the header row
// Rows 0..17 on the left, right above HELP_ROW 18 and INPUT_ROW 19.
constexpr int MSG_ROWS = 18;
constexpr int HELP_ROW = 18, INPUT_ROW = 19;
// One attribute per role: plain text, a message to the own call, the selection, a worked user, and
// the header and help rows.
constexpr uint8_t ATTR_NORMAL = 0x70, ATTR_TO_ME = 0x4F, ATTR_SELECTED = 0x1F, ATTR_WORKED = 0x78,
                  ATTR_HEADER = 0x30;

// All of the module's state, held in the single instance kst; only inbox is shared with the reader
// thread.
struct Kst {
    KstSetup setup;
    bool running = false;
    // One of KST_OFF, KST_CONNECTING, KST_LOGIN, KST_UP, KST_DOWN or KST_REFUSED; poll_link acts
    // only on the middle four.
    int state = KST_OFF;
    // Null whenever no connection exists; disconnect closes it and sets it back to null.
    TcpSocket *sock = nullptr;
    std::mutex lock;  // guards inbox (filled on the reader's thread)
    std::string inbox;
    std::string line;         // the line being read (program's thread)
    bool skipping = false;    // an overlong line is being passed over
    bool loginSent = false;
    // poll_link measures its KST_TIMEOUT_MS, GREETING_WAIT_MS and KST_RETRY_MS waits from this;
    // send_login also restarts it, so the LOGSTAT wait counts from the login.
    int64_t since = 0;        // monotonic ms: connect started, connected, or lost
    Indicator indicator;
    bool shown = false;

    // Oldest first; add_message drops from the front beyond KST_MESSAGES_MAX.
    std::deque<KstMessage> messages;
    // Keyed by call, so the list is in call order; add_user takes no new calls past KST_USERS_MAX.
    std::map<std::string, KstUser> users;
    // Filled by count_worked from log QSOs whose qMark is a blank, using dupe_key of the call.
    std::set<std::pair<std::string, int>> worked;   // call, band
    // The first four characters of each normalized locator in the log.
    std::set<std::pair<std::string, int>> squares;  // square (4), band
    // True only while read_journal feeds add_message, so replayed lines are neither journalled
    // again nor beeped.
    bool replaying = false;
    // Filled by add_message and emptied by write_journal, which runs on every idle pass and at the
    // stop.
    std::string journal;  // lines for KST.TXT, written once a pass

    // Set by user changes and by the login or going down; publish_seen clears it when it
    // republishes.
    bool usersChanged = false;  // the lookup's stations seen now are behind

    // sort is 0 for distance and 1 for call; filter indexes kFilterNames (0..3).
    int sort = 0, filter = 0;
    // Created on the first kst_window; it is deleted only by kst_init(0) or kst_reset.
    WinRecord win{W_ROWS, W_COLS, 1, 1, " KST chat ", 0, nullptr, {}, {}};
    // True only while kst_window's key loop runs; kst_idle redraws only then.
    bool inWindow = false;
    bool dirty = false;
    // selected indexes kst_user_view's list and top is its first visible row; draw_window clamps
    // both.
    int selected = 0, top = 0;
    // The messages' selection (after F6): the selected message and the
    // newest one shown, counted back from the newest message.
    bool onMessages = false;
    // Both are counted back from the newest message, so 0 is the newest; msgEnd never exceeds
    // msgSelected after shown_messages clamps it.
    int msgSelected = 0, msgEnd = 0;
    // The line being typed; '|' is never let in, so the journal's separator cannot come from the
    // user.
    std::string input;
};
Kst kst;

// Fixed-size char fields need not end in a NUL, so strnlen stops at n; a null pointer gives an
// empty string.
std::string trimmed(const char *text, size_t n)
{
    return text ? trim_text(std::string(text, strnlen(text, n))) : std::string();
}

// Can be empty; place_user then leaves every distance unknown and logged_in sends no SETLOC.
std::string own_locator()
{
    const std::string loc = trimmed(station.locator, sizeof station.locator);
    return kst_locator(loc);
}

std::string journal_path()
{
    return std::string(logfile.contest_dir[0] ? logfile.contest_dir : "INTERNAL\\") + kJournal;
}

// ------------------------------------------------------------ the model

void place_user(KstUser &u, const std::string &own)
{
    // -1 marks each of distance, bearing and back bearing as unknown; kst_user_view, publish_seen
    // and draw_window test for it.
    u.km = u.bearing = u.back = -1;
    if (own.empty() || u.locator.empty())
        return;
    // get_qrb gives the distance in km, the bearing and the back bearing from the own square to
    // the user's.
    int16_t km = 0, qte = 0, back = 0;
    get_qrb(own.c_str(), u.locator.c_str(), &km, &qte, &back);
    u.km = km;
    u.bearing = qte;
    u.back = back;
}

// Handles the user list frames: an unknown call past the cap is dropped, but a known call is still
// updated in full.
void add_user(const KstFrame &f)
{
    auto it = kst.users.find(f.call);
    if (it == kst.users.end()) {
        if (static_cast<int>(kst.users.size()) >= KST_USERS_MAX)
            return;
        it = kst.users.emplace(f.call, KstUser{}).first;
        it->second.call = f.call;
    }
    KstUser &u = it->second;
    u.name = f.name;
    u.locator = f.locator;
    u.state = f.state;
    // Recomputed on every update, because the frame may carry a new locator.
    place_user(u, own_locator());
}

// The name is left out, so the same line with a changed name still counts as a duplicate.
bool same_message(const KstMessage &a, const KstMessage &b)
{
    return a.time == b.time && a.call == b.call && a.to == b.to && a.text == b.text;
}

// The journal's line of a message; its fields hold no '|' and no line end.
std::string journal_line(const KstMessage &m)
{
    // read_journal splits this on '|' and needs at least 5 fields, in this same order.
    return std::to_string(m.time) + "|" + m.call + "|" + m.name + "|" + m.to + "|" + m.text + "\n";
}

// Adds one message from the server or from the journal. history marks the backlog the server sends
// at login, which is checked against what is already held.
void add_message(KstMessage m, bool history)
{
    // The history sent at each login is not shown twice after a reconnect.
    if (history)
        for (const KstMessage &k : kst.messages)
            if (same_message(k, m))
                return;
    if (!kst.replaying)
        kst.journal += journal_line(m);
    // Worked out before m is moved into the deque.
    const bool to_me = !m.to.empty() && m.to == kst_own_call();
    kst.messages.push_back(std::move(m));
    // New messages shift the "counted back" offsets. For example, a selection 2 back is 3 back
    // once a message arrives, so it stays on the same message.
    if (kst.onMessages) {  // the selection and the pane stay on their messages
        ++kst.msgSelected;
        ++kst.msgEnd;
    }
    // After the drop, msgSelected can point past the oldest message; shown_messages clamps it at
    // the next draw.
    while (static_cast<int>(kst.messages.size()) > KST_MESSAGES_MAX)
        kst.messages.pop_front();
    // Beeps only for a live message addressed to the own call, and only when dnet_message_beep
    // allows it.
    if (to_me && !history && !kst.replaying && dnet_message_beep())
        beep(500, 1, 100, 100);
    kst.dirty = true;
}

// Replaces the messages with the journal's. Lines longer than KST_LINE_MAX, or with fewer than 5
// fields, are skipped, and so are lines without a call or with a negative time.
void read_journal()
{
    kst.messages.clear();
    std::string data;
    if (!fs_read_file(journal_path().c_str(), &data, true))
        return;
    kst.replaying = true;
    size_t at = 0;
    while (at < data.size()) {
        size_t end = data.find('\n', at);
        if (end == std::string::npos)
            end = data.size();
        const std::string_view line(data.data() + at, end - at);
        // For a last line with no line end, at becomes size + 1 and the loop stops.
        at = end + 1;
        if (line.size() > KST_LINE_MAX)
            continue;
        const std::vector<std::string> f = split_fields(line, '|');
        if (f.size() < 5)
            continue;
        KstMessage m;
        // A field that is not a number gives time 0, which is kept; only negative times are
        // dropped below.
        m.time = std::atoll(f[0].c_str());
        m.call = kst_call(f[1]);
        m.name = kst_clean(f[2], KST_NAME_MAX);
        m.to = kst_call(f[3]);
        m.text = kst_clean(f[4], KST_TEXT_MAX);
        if (!m.call.empty() && m.time >= 0)
            add_message(std::move(m), false);
    }
    kst.replaying = false;
}

// The messages of a pass go to KST.TXT in one write.
void write_journal()
{
    if (kst.journal.empty())
        return;
    fs_append(journal_path().c_str(), kst.journal, true);
    kst.journal.clear();
}

// The band of the QSO on the entry line, or -1 when no valid entry record exists; the worked marks
// compare against this band.
int entry_band()
{
    if (my.qso_current < 0 || my.qso_current >= LOGGEN_SIZE || !loggen[my.qso_current])
        return -1;
    return loggen[my.qso_current]->band;
}

// The part of a call the contest's duplicate check compares ("G4ABC" of
// "G4ABC/P" where the check leaves a suffix out); the whole call when the
// contest checks no duplicates.
std::string dupe_key(const std::string &call)
{
    // A length of 0 or less takes the whole call. For example, a length of 5 for "G4ABC/P" gives
    // "G4ABC".
    const int n = validLenCall(call.c_str());
    return n > 0 ? call.substr(0, static_cast<size_t>(n)) : call;
}

// Only QSOs whose qMark is a blank count. The call and the locator square are recorded separately,
// so a QSO can add one without the other.
void count_worked(const QsoRecord &q)
{
    if (q.qMark != ' ')
        return;
    const std::string call = dupe_key(trimmed(q.call, sizeof q.call));
    if (!call.empty())
        kst.worked.emplace(call, q.band);
    const std::string loc = kst_locator(trimmed(q.loc, sizeof q.loc));
    if (!loc.empty())
        kst.squares.emplace(loc.substr(0, 4), q.band);
}

void rebuild_worked()
{
    kst.worked.clear();
    kst.squares.clear();
    // Runs up to qso_count, bounded by the table size, and skips empty slots.
    for (int i = 0; i < my.qso_count && i < LOGGEN_SIZE; ++i)
        if (loggen[i])
            count_worked(*loggen[i]);
    kst.dirty = true;
}

// The users with a locator, as the call lookup's stations seen now.
void publish_seen()
{
    // Cleared first, so changes made while the list is built are flagged again.
    kst.usersChanged = false;
    std::vector<CallEntry> seen;
    seen.reserve(kst.users.size());
    for (const auto &[call, u] : kst.users) {
        // Users without a locator or a known distance are not handed to the lookup.
        if (u.locator.empty() || u.km < 0)
            continue;
        CallEntry e;
        // Padded or cut to 14 and 6 characters, because the entry's fields are fixed-width.
        std::snprintf(e.call, sizeof e.call, "%-14.14s", call.c_str());
        std::snprintf(e.loc, sizeof e.loc, "%-6.6s", u.locator.c_str());
        e.qrb = static_cast<uint16_t>(u.km);
        e.qte = static_cast<int16_t>(u.bearing);
        e.qteBack = static_cast<int16_t>(u.back);
        e.qrbKnown = true;
        seen.push_back(e);
    }
    lookup_seen_set(std::move(seen));
}

// ------------------------------------------------------------- the link

void on_receive(TcpSocket *, void *, const uint8_t *bytes, size_t count)
{
    // Runs on the reader's thread. It does not check the size; inbox_room has already limited how
    // much the socket hands over.
    std::lock_guard<std::mutex> g(kst.lock);
    kst.inbox.append(reinterpret_cast<const char *>(bytes), count);
}

// Reports the free room up to INBOX_MAX, or 0 when full, so the socket holds back further bytes
// until read_lines empties the inbox.
size_t inbox_room(void *)
{
    std::lock_guard<std::mutex> g(kst.lock);
    return kst.inbox.size() < INBOX_MAX ? INBOX_MAX - kst.inbox.size() : 0;
}

// Touches the "NO KST" indicator only when its state really changes.
void show_missing(bool on)
{
    if (kst.shown == on)
        return;
    kst.shown = on;
    sp_set(&kst.indicator, "NO KST", on);
}

// Resets everything about one connection. loginSent goes false so the next connection logs in
// again, and a half-read or skipped line is not carried over to it.
void disconnect()
{
    tcpsock_close(kst.sock);
    kst.sock = nullptr;
    std::lock_guard<std::mutex> g(kst.lock);
    kst.inbox.clear();
    kst.line.clear();
    kst.skipping = false;
    kst.loginSent = false;
}

// The state becomes CONNECTING, or DOWN when no socket could be made; since then times out the
// connect or the next retry.
void connect()
{
    disconnect();
    kst.sock = tcpsock_connect(kst.setup.host, kst.setup.port, on_receive, inbox_room, nullptr);
    kst.since = clock_monotonic_ms();
    kst.state = kst.sock ? KST_CONNECTING : KST_DOWN;
    if (!kst.sock)
        show_missing(true);
}

// Clears the users and flags the change, so the next idle pass empties the lookup's list of
// stations as well.
void go_down()
{
    disconnect();
    kst.state = KST_DOWN;
    kst.since = clock_monotonic_ms();
    show_missing(true);
    // Nobody is seen on the chat while the link is down.
    kst.users.clear();
    kst.usersChanged = true;
    kst.dirty = true;
}

// Returns -1 without a socket or outside LOGIN and UP; otherwise it returns what tcpsock_send
// returns, with kept passed on unchanged.
int send_line(const std::string &line, int kept)
{
    if (!kst.sock || (kst.state != KST_LOGIN && kst.state != KST_UP))
        return -1;
    return tcpsock_send(kst.sock, reinterpret_cast<const uint8_t *>(line.data()), line.size(), kept);
}

// Sends the login at most once per connection: either on the server's prompt or after
// GREETING_WAIT_MS without one.
void send_login()
{
    if (kst.loginSent)
        return;
    kst.loginSent = true;
    kst.since = clock_monotonic_ms();
    // The program's name and version go to the server with the login line.
    std::string version = "Dorven ";
    version += dorven_version;
    send_line(kst_login_line(kst_own_call(), kst.setup.password, kst.setup.room, version), 1);
}

// KST_REFUSED is not among the states poll_link acts on, so no retry follows until the link is
// started again. The text is cut to fit the 96-byte buffer.
void refused(const KstFrame &f)
{
    disconnect();
    kst.state = KST_REFUSED;
    show_missing(true);
    char text[96];
    std::snprintf(text, sizeof text, "KST login refused (%d): %s", f.code,
                  f.text.empty() ? "no reason given" : f.text.c_str());
    msg_update(1, text);
}

// The user list is emptied here because the server's user frames after the login fill it anew.
// SETLOC goes out only when the own square differs from the one the server reported.
void logged_in(const KstFrame &f)
{
    kst.state = KST_UP;
    kst.users.clear();
    kst.usersChanged = true;
    show_missing(false);
    send_line(kst_sdone_line(kst.setup.room), 1);
    const std::string own = own_locator();
    if (!own.empty() && own != f.locator)
        send_line(kst_setloc_line(kst.setup.room, own), 1);
    kst.dirty = true;
}

// Applies one parsed frame. Chat and login frames return early; the user frames fall through to
// the flags at the end.
void take_frame(const KstFrame &f)
{
    switch (f.kind) {
    case KST_LOGIN_PROMPT:
        if (kst.state == KST_LOGIN)
            send_login();
        return;
    case KST_LOGSTAT:
        if (kst.state != KST_LOGIN)
            return;
        // 100 is the only code taken as a successful login; anything else is refused.
        if (f.code == 100)
            logged_in(f);
        else
            refused(f);
        return;
    case KST_CHECK:
        // Each KST_CHECK frame is answered with a bare line end.
        send_line("\r\n", 0);
        return;
    case KST_CHAT:
    case KST_CHAT_HISTORY: {
        KstMessage m;
        // A frame without a time is stamped with the current clock.
        m.time = f.time ? f.time : clock_now();
        m.call = f.call;
        m.name = f.name;
        m.to = f.to;
        m.text = f.text;
        add_message(std::move(m), f.kind == KST_CHAT_HISTORY);
        return;
    }
    case KST_USER:
    case KST_USER_JOINED:
    case KST_USER_CHANGED:
        add_user(f);
        break;
    case KST_USER_STATE: {
        auto it = kst.users.find(f.call);
        if (it != kst.users.end())
            it->second.state = f.state;
        break;
    }
    case KST_USER_LEFT:
        kst.users.erase(f.call);
        break;
    case KST_LOCATOR: {
        auto it = kst.users.find(f.call);
        if (it != kst.users.end()) {
            it->second.locator = f.locator;
            place_user(it->second, own_locator());
        }
        break;
    }
    default:
        return;
    }
    // A state change alone leaves the lookup's list alone, because publish_seen does not carry the
    // state.
    if (f.kind != KST_USER_STATE)
        kst.usersChanged = true;
    kst.dirty = true;
}

// Reads the received bytes line by line.
void read_lines()
{
    // The inbox is swapped out under the lock, so the reader thread can keep appending while these
    // bytes are parsed.
    std::string bytes;
    {
        std::lock_guard<std::mutex> g(kst.lock);
        bytes.swap(kst.inbox);
    }
    for (char c : bytes) {
        // After a refusal the rest of the swapped bytes are dropped, not parsed.
        if (kst.state != KST_LOGIN && kst.state != KST_UP)
            return;  // refused: the rest is not read
        if (c == '\n') {
            // Any '\r' stays in the line that is handed to kst_take_line.
            if (!kst.skipping)
                kst_take_line(kst.line);
            kst.line.clear();
            kst.skipping = false;
        } else if (!kst.skipping) {
            kst.line += c;
            // Past KST_LINE_MAX + 2 characters the line is dropped, and everything up to the next
            // '\n' is passed over.
            if (kst.line.size() > KST_LINE_MAX + 2) {
                kst.line.clear();
                kst.skipping = true;
            }
        }
    }
    // A greeting that does not end its line.
    if (kst.state == KST_LOGIN && !kst.loginSent && kst_parse(kst.line).kind == KST_LOGIN_PROMPT)
        send_login();
}

// Runs once per idle pass. CONNECTING waits for the socket or a timeout, DOWN waits KST_RETRY_MS
// before reconnecting, and LOGIN and UP read the received lines and watch the login timers.
void poll_link()
{
    const int64_t now = clock_monotonic_ms();
    switch (kst.state) {
    case KST_CONNECTING: {
        const int st = tcpsock_state(kst.sock);
        if (st == TCPSOCK_UP) {
            kst.state = KST_LOGIN;
            kst.since = now;
            // break, not return: a connection that has just come up is read in this same pass.
            break;
        }
        if (st == TCPSOCK_DOWN || now - kst.since >= KST_TIMEOUT_MS)
            go_down();
        return;
    }
    case KST_DOWN:
        if (now - kst.since >= KST_RETRY_MS)
            connect();
        return;
    case KST_LOGIN:
    case KST_UP:
        break;
    default:
        return;
    }
    // Checked before reading, so the bytes received just before a close are still parsed before
    // the link goes down.
    const bool closed = tcpsock_state(kst.sock) == TCPSOCK_DOWN;
    read_lines();
    if (kst.state == KST_REFUSED)
        return;
    if (kst.state == KST_LOGIN) {
        // Without a prompt, the login goes out after GREETING_WAIT_MS. Once sent, since counts
        // from the login, and no LOGSTAT within KST_TIMEOUT_MS takes the link down.
        if (!kst.loginSent && now - kst.since >= GREETING_WAIT_MS) {
            send_login();
        } else if (kst.loginSent && now - kst.since >= KST_TIMEOUT_MS) {
            go_down();  // no LOGSTAT
            return;
        }
    }
    if (closed && (kst.state == KST_LOGIN || kst.state == KST_UP))
        go_down();
}

// Without the on switch, a valid host and a nonzero port, the state stays as it was (KST_OFF after
// a stop), so kst_init then returns 0.
void start_link()
{
    if (kst.setup.on && tcp_host_valid(kst.setup.host) && kst.setup.port)
        connect();
}

// The lookup's list is emptied only when it holds something, and usersChanged is cleared so idle
// does not publish the still-held users again.
void stop_link()
{
    disconnect();
    kst.state = KST_OFF;
    show_missing(false);
    if (!lookup_seen().empty())
        lookup_seen_set({});
    kst.usersChanged = false;
}

void draw_window();

} // namespace

// ------------------------------------------------------ INTERNAL\KST.SET

int kst_setup_read(KstSetup *setup)
{
    if (!setup)
        return 0;
    *setup = KstSetup{};
    KstSetup read;
    if (!hamlink_settings_read(kSetupFile, &read.on, read.host, &read.port))
        return 0;
    std::vector<std::string> lines;
    if (!tcp_settings_lines(kSetupFile, &lines))
        return 0;
    for (const std::string_view line : lines) {
        if (line.substr(0, 5) == "CALL=") {
            const std::string c = kst_call(line.substr(5));
            // An empty CALL= is allowed (the station call is used instead); a value that does not
            // normalize to a call rejects the file.
            if (c.empty() && line.size() > 5)
                return 0;
            copy_text(read.call, c);
        } else if (line.substr(0, 5) == "ROOM=") {
            const std::string_view v = line.substr(5);
            // At most two characters, parsed by tcp_port_value; anything outside 1..13 rejects the
            // file.
            const int room = v.size() <= 2 ? static_cast<int>(tcp_port_value(v)) : 0;
            if (room < 1 || room > 13)
                return 0;
            read.room = room;
        } else if (line.substr(0, 9) == "PASSWORD=") {
            const std::string_view v = line.substr(9);
            if (v.size() > KST_PASSWORD_MAX)
                return 0;
            // Control characters, DEL and '|' reject the file.
            for (char c : v)
                if (static_cast<unsigned char>(c) < 0x20 || c == '|' || c == 0x7F)
                    return 0;
            copy_text(read.password, v);
        } else if (line.substr(0, 6) == "ANGLE=" || line.substr(0, 3) == "KM=") {
            // A damaged limit gives its default.
            const bool angle = line[0] == 'A';
            // line[0] tells the two apart: 'A' is ANGLE=, so its value starts at 6, while KM=
            // starts at 3.
            const std::string_view v = line.substr(angle ? 6 : 3);
            const int n = v.size() <= 5 ? static_cast<int>(tcp_port_value(v)) : 0;
            if (angle && n >= 1 && n <= KST_ANGLE_MAX)
                read.angle = n;
            else if (!angle && n >= 1 && n <= KST_KM_MAX)
                read.km = n;
        }
    }
    *setup = read;
    return 1;
}

int kst_setup_write(const KstSetup *setup)
{
    // The same ranges as the menu's fields: room 1..13, angle 1..KST_ANGLE_MAX and km
    // 1..KST_KM_MAX.
    if (!setup || setup->room < 1 || setup->room > 13 || setup->angle < 1 || setup->angle > KST_ANGLE_MAX ||
        setup->km < 1 || setup->km > KST_KM_MAX)
        return 0;
    const std::string call = trimmed(setup->call, sizeof setup->call);
    const std::string password(setup->password, strnlen(setup->password, KST_PASSWORD_MAX));
    // The call must already be in normalized form, and the password may not hold '|'.
    if ((!call.empty() && kst_call(call) != call) || password.find('|') != std::string::npos)
        return 0;
    // For example: "CALL=G4ABC\nROOM=2\nPASSWORD=...\nANGLE=30\nKM=1000\n", which follows the
    // hamlink fields in the file.
    const std::string more = "CALL=" + call + "\nROOM=" + std::to_string(setup->room) + "\nPASSWORD=" + password +
                             "\nANGLE=" + std::to_string(setup->angle) + "\nKM=" + std::to_string(setup->km) + "\n";
    return hamlink_settings_write(kSetupFile, setup->on, setup->host, setup->port, more, true);
}

namespace {

// The menu's fields point at these buffers, so they live as long as kKstItems.
char editCall[15];
int editRoom = 2;
int editAngle = 30, editKm = 1000;
char editPassword[KST_PASSWORD_MAX + 1];
// Only Enter in password_dialog sets this, so leaving the menu without it keeps the stored
// password.
bool passwordChanged = false;

// The password dialog: what is typed shows as '*'. Enter takes it, Esc
// leaves it as it was.
void password_dialog()
{
    WinRecord w{1, KST_PASSWORD_MAX + 2, -1, -1, " KST password ", 1, nullptr, {}, {}};
    if (!do_win(&w))
        return;
    std::string typed;
    for (;;) {
        // One '*' per typed character, padded to the window's width, so a deleted character's '*'
        // is cleared.
        kit_write(w.handle, 0, 0, (" " + std::string(typed.size(), '*') + std::string(KST_PASSWORD_MAX + 1 - typed.size(), ' ')).c_str());
        uint16_t key = 0;
        int shift = 0;
        key_press(&key, &shift);
        if (key == KEY_ESC)
            break;
        if (key == KEY_ENTER) {
            copy_text(editPassword, typed);
            passwordChanged = true;
            break;
        }
        if (key == KEY_BACKSPACE) {
            if (!typed.empty())
                typed.pop_back();
            continue;
        }
        // The key's low byte as a character: printable, no space and no '|', up to
        // KST_PASSWORD_MAX characters.
        const unsigned char c = key & 0xFF;
        if (c > 0x20 && c < 0x7F && c != '|' && typed.size() < KST_PASSWORD_MAX)
            typed += static_cast<char>(c);
    }
    del_win(&w);
}

// Lets the setup menu's "Chat window" item open the chat window.
void window_action() { kst_window(); }

SmText t_call{editCall, nullptr, 14, ET_CALL, 0, 0};
// The menu's ranges match the limits kst_setup_read and kst_setup_write accept.
SmNumber n_room{SmInt(&editRoom), nullptr, 2, 1, 13};
SmNumber n_angle{SmInt(&editAngle), nullptr, 3, 1, KST_ANGLE_MAX};
SmNumber n_km{SmInt(&editKm), nullptr, 5, 1, KST_KM_MAX};
SmAction a_password{password_dialog, 0};
SmAction a_window{window_action, 1};
// Labels stay short: the host's 63 characters follow the longest of them.
SmItem i_call{SM_TEXT, "Call", "Cc", 0, &t_call};
SmItem i_room{SM_NUMBER, "Room", "mM", 0, &n_room};
SmItem i_password{SM_ACTION, "Password", "wW", 0, &a_password};
SmItem i_angle{SM_NUMBER, "Angle +-", "Aa", 0, &n_angle};
SmItem i_km{SM_NUMBER, "Range km", "Rr", 0, &n_km};
SmItem i_window{SM_ACTION, "Chat window", "Kk", 0, &a_window};
// Null-terminated, as hamlink_settings_menu takes it after its own on, host and port fields.
SmItem *const kKstItems[] = {&i_call, &i_room, &i_password, &i_angle, &i_km, &i_window, nullptr};

} // namespace

// Loads the saved settings into the edit buffers and runs the menu. It then compares each field
// with the saved value and writes the file only if something changed, returning 1 in that case.
int kst_setup_edit()
{
    KstSetup now;
    kst_setup_read(&now);
    copy_text(editCall, trimmed(now.call, sizeof now.call));
    editRoom = now.room;
    editAngle = now.angle;
    editKm = now.km;
    copy_text(editPassword, std::string_view(now.password, strnlen(now.password, KST_PASSWORD_MAX)));
    passwordChanged = false;
    KstSetup edited = now;
    int changed = hamlink_settings_menu(" KST chat ", "KST chat", "Ss", &edited.on, edited.host, &edited.port, kKstItems);
    const std::string call = kst_call(trimmed(editCall, sizeof editCall));
    // An entry that normalizes to nothing is taken only when the field was left blank, so a
    // mistyped call keeps the old one.
    if (call != trimmed(now.call, sizeof now.call) && (!call.empty() || !editCall[0])) {
        copy_text(edited.call, call);
        changed = 1;
    }
    if (editRoom != now.room) {
        edited.room = editRoom;
        changed = 1;
    }
    if (passwordChanged && std::strcmp(editPassword, now.password) != 0) {
        copy_text(edited.password, std::string_view(editPassword, strnlen(editPassword, KST_PASSWORD_MAX)));
        changed = 1;
    }
    // The filters' limits alone do not start the link again.
    const bool relink = changed != 0;
    if (editAngle != now.angle || editKm != now.km) {
        edited.angle = std::clamp(editAngle, 1, KST_ANGLE_MAX);
        edited.km = std::clamp(editKm, 1, KST_KM_MAX);
        changed = 1;
    }
    // The typed password does not stay in the buffer after the menu.
    std::memset(editPassword, 0, sizeof editPassword);
    if (!changed)
        return 0;
    kst_setup_write(&edited);
    kst.setup = edited;
    kst.dirty = true;
    // A link that has not been started by kst_init is not started here.
    if (kst.running && relink) {
        stop_link();
        start_link();
    }
    return 1;
}

// ------------------------------------------------------------------ the run

int kst_init(int on)
{
    if (!on) {
        if (!kst.running)
            return 0;
        stop_link();
        write_journal();
        key_s_normal(0, kst_idle);
        key_s_prio(0, kst_hotkey);
        if (kst.win.handle)
            del_win(&kst.win);
        kst.running = false;
        return 0;
    }
    if (kst.running)
        kst_init(0);
    kst_setup_read(&kst.setup);
    kst.running = true;
    kst.users.clear();
    // The journal is replayed before the link starts, so the server's backlog at login is checked
    // against these messages.
    read_journal();
    rebuild_worked();
    key_s_normal(1, kst_idle);
    key_s_prio(1, kst_hotkey);
    start_link();
    return kst.state != KST_OFF ? 1 : 0;
}

// The order matters: lines read by poll_link reach the journal, the lookup and the screen in the
// same pass.
void kst_idle()
{
    if (!kst.running)
        return;
    poll_link();
    write_journal();
    if (kst.usersChanged)
        publish_seen();
    if (kst.inWindow && kst.dirty)
        draw_window();
}

int kst_state() { return kst.state; }

// The setup's call wins; when it is blank, the station call is normalized and used instead.
std::string kst_own_call()
{
    const std::string c = trimmed(kst.setup.call, sizeof kst.setup.call);
    return c.empty() ? kst_call(trimmed(station.call, sizeof station.call)) : c;
}

// Returns -1 unless the link is UP and the text holds more than blanks; to is the addressee, which
// may be empty.
int kst_send(const std::string &text, const std::string &to)
{
    if (kst.state != KST_UP || trim_text(text).empty())
        return -1;
    return send_line(kst_msg_line(kst.setup.room, text, to), 1);
}

void kst_take_line(const std::string &line)
{
    take_frame(kst_parse(line));
}

const std::deque<KstMessage> &kst_messages() { return kst.messages; }

// 'D' when the user's call, cut as the duplicate check cuts it, is worked on the entry line's
// band. 'N' when the user's square is not yet worked on that band. Otherwise, or without a
// locator, it is a blank.
char kst_worked_mark(const KstUser &u)
{
    const int band = entry_band();
    if (kst.worked.count({dupe_key(u.call), band}))
        return 'D';
    if (u.locator.size() >= 4 && !kst.squares.count({u.locator.substr(0, 4), band}))
        return 'N';
    return ' ';
}

std::vector<const KstUser *> kst_user_view()
{
    std::vector<const KstUser *> view;
    view.reserve(kst.users.size());
    const double heading = rot_heading();
    for (const auto &[call, u] : kst.users) {
        if (kst.filter == 1 && kst_worked_mark(u) == 'D')
            continue;
        if (kst.filter == 2) {
            if (heading == NO_VALUE || u.bearing < 0)
                continue;
            // The angle between the user's bearing and the rotator's heading, folded to 0..180.
            // For example, 350 and 10 give 340, folded to 20, which passes an angle of 30.
            int d = std::abs(u.bearing - static_cast<int>(heading)) % 360;
            if (d > 180)
                d = 360 - d;
            if (d > kst.setup.angle)
                continue;
        }
        if (kst.filter == 3 && (u.km < 0 || u.km > kst.setup.km))
            continue;
        view.push_back(&u);
    }
    // stable_sort keeps the map's call order among equal distances; sort 1 leaves the list in call
    // order.
    if (kst.sort == 0)  // by distance, unknown last; the map gives the call order
        std::stable_sort(view.begin(), view.end(), [](const KstUser *a, const KstUser *b) {
            return (a->km < 0 ? INT32_MAX : a->km) < (b->km < 0 ? INT32_MAX : b->km);
        });
    return view;
}

// Out-of-range values fall back to distance order and "all".
void kst_set_view(int sort, int filter)
{
    kst.sort = sort == 1 ? 1 : 0;
    kst.filter = filter >= 0 && filter <= 3 ? filter : 0;
    kst.dirty = true;
}

void kst_qso_committed(LogEvent &event)
{
    // A new QSO is only added to the sets; an edited one can remove entries, so everything is
    // counted again.
    if (event.edited)  // an older QSO changed: its old call, band or mark may count no more
        rebuild_worked();
    else if (event.slot >= 0 && event.slot < LOGGEN_SIZE && loggen[event.slot])
        count_worked(*loggen[event.slot]);
    kst.dirty = true;
}

void kst_log_reloaded(LogEvent &) { rebuild_worked(); }

// ------------------------------------------------------------ the window

namespace {

// Pads with blanks or cuts to exactly width characters.
std::string fit(std::string s, size_t width)
{
    s.resize(width, ' ');
    return s;
}

std::string hhmm(int64_t t)
{
    // Takes the time of day from seconds, wrapping negative times forward. For example, 3725 gives
    // "01:02".
    const int64_t day = ((t % 86400) + 86400) % 86400;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(day / 3600), static_cast<int>(day / 60 % 60));
    return text;
}

struct ShownLine {
    std::string text;
    uint8_t attr;
};

// The messages that fill the pane, wrapped, oldest on top, the newest shown
// being `end` messages back from the newest; the one `selected` back (-1
// none) stands out. *selectedShown: its first line is on the pane.
std::vector<ShownLine> message_lines(int end, int selected, bool *selectedShown)
{
    std::vector<ShownLine> out;
    if (selectedShown)
        *selectedShown = false;
    const std::string own = kst_own_call();
    const int n = static_cast<int>(kst.messages.size());
    for (int back = std::max(0, end); back < n && static_cast<int>(out.size()) < MSG_ROWS; ++back) {
        const KstMessage &m = kst.messages[n - 1 - back];
        std::string head = hhmm(m.time) + " " + m.call;
        if (!m.name.empty())
            head += " " + m.name;
        if (!m.to.empty())
            head += ">" + m.to;
        const std::string all = head + ": " + m.text;
        const uint8_t attr = back == selected           ? ATTR_SELECTED
                             : !m.to.empty() && m.to == own ? ATTR_TO_ME
                                                            : ATTR_NORMAL;
        std::vector<ShownLine> parts;
        for (size_t at = 0; at < all.size() || parts.empty();) {
            const size_t w = parts.empty() ? MSG_W : MSG_W - 6;
            std::string part = (parts.empty() ? "" : "      ") + all.substr(at, w);
            parts.push_back({fit(part, MSG_W), attr});
            at += w;
        }
        for (auto p = parts.rbegin(); p != parts.rend() && static_cast<int>(out.size()) < MSG_ROWS; ++p) {
            out.push_back(*p);
            // Set only when the message's first line fits, since that is the last one added.
            if (back == selected && selectedShown && p + 1 == parts.rend())
                *selectedShown = true;
        }
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// The messages of the pane: the newest, or while a message is selected the
// stretch that shows it.
std::vector<ShownLine> shown_messages()
{
    // Without a message selection, the pane shows the newest messages.
    if (!kst.onMessages)
        return message_lines(0, -1, nullptr);
    const int n = static_cast<int>(kst.messages.size());
    kst.msgSelected = std::clamp(kst.msgSelected, 0, std::max(0, n - 1));
    kst.msgEnd = std::clamp(kst.msgEnd, 0, kst.msgSelected);
    bool shown = false;
    std::vector<ShownLine> lines = message_lines(kst.msgEnd, kst.msgSelected, &shown);
    // When the selection's first line is cut off, the pane is moved so that the selected message
    // is the newest shown.
    if (!shown && n > 0) {  // scrolled back: the selected message at the bottom
        kst.msgEnd = kst.msgSelected;
        lines = message_lines(kst.msgEnd, kst.msgSelected, &shown);
    }
    return lines;
}

const char *const kFilterNames[] = {"all", "not worked", "antenna", "range"};
const char *const kHelp = "Ins entry Tab msg Alt-A ant F4 sked F6 msgs F2 sort F3 filter Enter send Esc";

// Redraws the whole window: the message pane and its separator, the users' header and rows, the
// help row and the input line. It also keeps the user selection within the scrolled rows.
void draw_window()
{
    KitWindow *w = kst.win.handle;
    if (!w)
        return;
    kst.dirty = false;
    const std::vector<ShownLine> lines = shown_messages();
    const int first = MSG_ROWS - static_cast<int>(lines.size());
    for (int r = 0; r < MSG_ROWS; ++r) {
        if (r < first)
            kit_write(w, r, 0, fit("", MSG_W).c_str(), ATTR_NORMAL);
        else
            kit_write(w, r, 0, lines[r - first].text.c_str(), lines[r - first].attr);
        kit_write(w, r, MSG_W, "\xB3", ATTR_NORMAL);
    }
    const std::vector<const KstUser *> view = kst_user_view();
    const int n = static_cast<int>(view.size());
    kst.selected = std::clamp(kst.selected, 0, std::max(0, n - 1));
    // Scrolls just enough to keep selected in top .. top + 16.
    if (kst.selected < kst.top)
        kst.top = kst.selected;
    if (kst.selected >= kst.top + LIST_ROWS)
        kst.top = kst.selected - LIST_ROWS + 1;
    kst.top = std::clamp(kst.top, 0, std::max(0, n - LIST_ROWS));
    char head[64];
    std::snprintf(head, sizeof head, "%-4d users  %s  %s%s", n, kst.sort ? "call" : "km", kFilterNames[kst.filter],
                  kst.state == KST_UP ? "" : "  off");
    kit_write(w, 0, USER_COL, fit(head, USER_W).c_str(), ATTR_HEADER);
    for (int r = 0; r < LIST_ROWS; ++r) {
        const int i = kst.top + r;
        if (i >= n) {
            kit_write(w, r + 1, USER_COL, fit("", USER_W).c_str(), ATTR_NORMAL);
            continue;
        }
        const KstUser &u = *view[i];
        char row[64];
        const char mark = kst_worked_mark(u);
        std::snprintf(row, sizeof row, "%-10.10s %-6s %5s %3s %c%c", u.call.c_str(), u.locator.c_str(),
                      u.km >= 0 ? std::to_string(u.km).c_str() : "", u.bearing >= 0 ? std::to_string(u.bearing).c_str() : "",
                      mark, (u.state & 1) ? 'A' : ' ');
        const uint8_t attr = i == kst.selected && !kst.onMessages ? ATTR_SELECTED
                             : mark == 'D'                         ? ATTR_WORKED
                                                                   : ATTR_NORMAL;
        kit_write(w, r + 1, USER_COL, fit(row, USER_W).c_str(), attr);
    }
    kit_write(w, HELP_ROW, 0, fit(kHelp, W_COLS).c_str(), ATTR_HEADER);
    std::string shown = "> " + kst.input;
    // Too long to fit, the input shows its last 75 characters after "> ", so the line keeps 77
    // columns.
    if (shown.size() > W_COLS - 1)
        shown = "> " + shown.substr(shown.size() - (W_COLS - 3));
    kit_write(w, INPUT_ROW, 0, fit(shown, W_COLS).c_str(), ATTR_NORMAL);
}

// The station the one-key actions work on: the selected user, or the
// sender of the selected message with its locator from the user list.
struct Target {
    std::string call, locator;
};

// Fills *t from the focused pane and returns false when it has nothing to offer. A message's
// sender takes its locator from the user list, which is empty when the sender is not there.
bool selected_target(Target *t)
{
    if (kst.onMessages) {
        const int n = static_cast<int>(kst.messages.size());
        if (n == 0)
            return false;
        const KstMessage &m = kst.messages[n - 1 - std::clamp(kst.msgSelected, 0, n - 1)];
        if (m.call.empty())
            return false;
        t->call = m.call;
        const auto it = kst.users.find(m.call);
        t->locator = it == kst.users.end() ? std::string() : it->second.locator;
        return true;
    }
    const std::vector<const KstUser *> view = kst_user_view();
    if (view.empty())
        return false;
    const KstUser *u = view[std::clamp(kst.selected, 0, static_cast<int>(view.size()) - 1)];
    t->call = u->call;
    t->locator = u->locator;
    return true;
}

// A sked with the station into the sked table: the log time now, the entry
// line's band in MHz, the station's locator as its information.
void write_sked(const Target &t)
{
    const int band = entry_band();
    const int32_t mhz = band >= 0 ? mhz_of_band(band) : 0;
    const std::string freq = mhz > 0 ? std::to_string(mhz) : std::string();
    if (!sked_add(t.call.c_str(), freq.c_str(), t.locator.c_str()))
        return;
    const std::string text = "Sked " + t.call + (freq.empty() ? "" : " " + freq) + " written";
    msg_update(0, text.c_str());
}

// Moves the selection of the focused pane by `by` (up is negative).
void move_selection(int by)
{
    // Messages count back from the newest, so moving up (negative) goes further back. The user
    // selection is clamped at the next draw.
    if (kst.onMessages)
        kst.msgSelected = std::clamp(kst.msgSelected - by, 0, std::max(0, static_cast<int>(kst.messages.size()) - 1));
    else
        kst.selected += by;
}

// kst_split_addressee takes an addressee off the front of the input, as Tab writes it. On failure
// the input is kept so it can be sent again.
void send_input()
{
    std::string call, text;
    kst_split_addressee(kst.input, &call, &text);
    if (trim_text(text).empty())
        return;
    if (kst_send(text, call) != 0) {
        msg_update(0, "KST chat not connected !");
        return;
    }
    kst.input.clear();
}

} // namespace

// The window's modal key loop. It returns 0 when the module is not running or the window is
// already open, and 1 after Esc or after Ins has moved a station into the entry line.
int kst_window()
{
    if (!kst.running || kst.inWindow)
        return 0;
    if (!kst.win.handle && !do_win(&kst.win))
        return 0;
    disp_win(1, &kst.win);
    kst.inWindow = true;
    kst.onMessages = false;  // the window opens on the users and the newest messages
    draw_window();
    for (;;) {
        uint16_t key = 0;
        int shift = 0;
        key_press(&key, &shift);
        if (key == KEY_ESC)
            break;
        // The selected station is looked up only for the keys that act on it.
        Target t;
        // The selected station is looked up only for the rotator keys, Tab, Ins and F4, which are
        // the keys that use it.
        const bool acts = rot_key(key, shift) || key == KEY_TAB || key == KEY_INS || key == key_fn(4, 0);
        const bool has = acts && selected_target(&t);
        if (has && rot_list_key(key, shift, t.call.c_str(), t.locator.c_str())) {
            kst.dirty = true;
            continue;
        }
        switch (key) {
        case KEY_ENTER:
            send_input();
            break;
        case KEY_BACKSPACE:
            if (!kst.input.empty())
                kst.input.pop_back();
            break;
        case KEY_UP: move_selection(-1); break;
        case KEY_DOWN: move_selection(1); break;
        case KEY_PGUP: move_selection(-(kst.onMessages ? MSG_ROWS : LIST_ROWS)); break;
        case KEY_PGDN: move_selection(kst.onMessages ? MSG_ROWS : LIST_ROWS); break;
        // KST_USERS_MAX is large enough to reach either end, since move_selection or draw_window
        // clamps the result.
        case KEY_HOME: move_selection(-KST_USERS_MAX); break;
        case KEY_END: move_selection(KST_USERS_MAX); break;
        case KEY_TAB:
            if (has)
                kst.input = t.call + ": ";
            break;
        case KEY_INS:
            // The window is hidden here, because this path returns without reaching the code after
            // the loop.
            if (has) {
                kst.inWindow = false;
                disp_win(0, &kst.win);
                entry_new_call_loc(t.call.c_str(), t.locator.c_str(), 2);
                return 1;
            }
            break;
        default:
            if (key == key_fn(2, 0)) {
                kst.sort ^= 1;
            } else if (key == key_fn(3, 0)) {
                kst.filter = (kst.filter + 1) % 4;
                // The filtered list changes, so the selection goes back to its top.
                kst.selected = 0;
            } else if (key == key_fn(4, 0)) {
                if (has)
                    write_sked(t);
            } else if (key == key_fn(6, 0)) {
                kst.onMessages = !kst.onMessages;
                // Both panes start again from the newest message.
                kst.msgSelected = kst.msgEnd = 0;
            } else {
                const unsigned char c = key & 0xFF;
                // The same printable limit as the password, without '|', up to KST_SEND_MAX
                // characters.
                if (c >= 0x20 && c < 0x7F && c != '|' && kst.input.size() < KST_SEND_MAX)
                    kst.input += static_cast<char>(c);
            }
            break;
        }
        draw_window();
    }
    kst.inWindow = false;
    disp_win(0, &kst.win);
    return 1;
}

int kst_hotkey(uint16_t key, int shift)
{
    // Only KST_KEY_WINDOW without Alt opens the window, and the key is then taken.
    if (key != KST_KEY_WINDOW || (shift & KS_ALT))
        return 0;
    kst_window();
    return 1;
}

void kst_reset()
{
    // kst_init(0) flushes the journal only when running, so the leftover lines are dropped next,
    // and stop_link also covers a module that was never started.
    kst_init(0);
    kst.journal.clear();
    stop_link();
    if (kst.win.handle)
        del_win(&kst.win);
    kst.setup = KstSetup{};
    kst.messages.clear();
    kst.users.clear();
    kst.worked.clear();
    kst.squares.clear();
    kst.sort = kst.filter = 0;
    kst.selected = kst.top = 0;
    kst.onMessages = false;
    kst.msgSelected = kst.msgEnd = 0;
    kst.input.clear();
    kst.indicator = Indicator{};
    kst.shown = false;
    kst.dirty = false;
}
