#include "serial/hamlink.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/tcpsock.h"
#include "serial/tcplink.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/text.h"

namespace {

// Received bytes not yet read by the program; the reader leaves the rest
// with the connection while this much waits.
constexpr size_t INBOX_MAX = 4096;
// A reply line longer than this is not the daemon's: the link is dropped.
constexpr size_t REPLY_LINE_MAX = 1024;

struct HamCommand {
    std::string text;
    int lines = 0;
    HamReplyFn done = nullptr;
};

} // namespace

// The working part of a link: the connection, the bytes its reader
// received, the command queue and the reply being gathered.
struct HamLinkIo {
    TcpSocket *sock = nullptr;
    std::mutex lock;    // guards inbox (filled on the reader's thread)
    std::string inbox;
    std::string line;   // the reply line being read (program's thread)
    std::deque<HamCommand> queue;
    bool sent = false;  // the front command is out
    int64_t since = 0;  // monotonic ms: command sent, connect started or link lost
    std::vector<std::string> reply;
    Indicator indicator;
    bool shown = false;
};

namespace {

void on_receive(TcpSocket *, void *context, const uint8_t *bytes, size_t count)
{
    auto *io = static_cast<HamLinkIo *>(context);
    std::lock_guard<std::mutex> g(io->lock);
    io->inbox.append(reinterpret_cast<const char *>(bytes), count);
}

size_t inbox_room(void *context)
{
    auto *io = static_cast<HamLinkIo *>(context);
    std::lock_guard<std::mutex> g(io->lock);
    return io->inbox.size() < INBOX_MAX ? INBOX_MAX - io->inbox.size() : 0;
}

void show_missing(HamLink *link, bool on)
{
    HamLinkIo &io = *link->io;
    if (io.shown == on)
        return;
    io.shown = on;
    sp_set(&io.indicator, link->name, on);
}

// Closes the connection (its reader joined) and forgets what it received.
void disconnect(HamLinkIo &io)
{
    tcpsock_close(io.sock);
    io.sock = nullptr;
    std::lock_guard<std::mutex> g(io.lock);
    io.inbox.clear();
    io.line.clear();
    io.reply.clear();
    io.sent = false;
}

// Every waiting command gets HAMLINK_NO_REPLY (the queue is emptied first:
// a reply function may queue again, which the link refuses while down).
void fail_queue(HamLink *link)
{
    std::deque<HamCommand> failed;
    failed.swap(link->io->queue);
    for (const HamCommand &c : failed)
        if (c.done)
            c.done(link, HAMLINK_NO_REPLY, {});
}

void connect(HamLink *link)
{
    HamLinkIo &io = *link->io;
    io.sock = tcpsock_connect(link->host.c_str(), link->port, on_receive, inbox_room, &io);
    io.since = clock_monotonic_ms();
    link->state = io.sock ? HAMLINK_CONNECTING : HAMLINK_DOWN;
}

// The daemon is absent or silent: drop the connection, show the indicator
// and wait for the retry.
void go_down(HamLink *link)
{
    disconnect(*link->io);
    link->state = HAMLINK_DOWN;
    link->io->since = clock_monotonic_ms();
    show_missing(link, true);
    fail_queue(link);
}

// The front command is answered.
void complete(HamLink *link, int result)
{
    HamLinkIo &io = *link->io;
    HamCommand c = std::move(io.queue.front());
    io.queue.pop_front();
    std::vector<std::string> lines;
    lines.swap(io.reply);
    io.sent = false;
    if (c.done)
        c.done(link, result, result == 0 ? lines : std::vector<std::string>{});
}

// One reply line; false when the line cannot be the daemon's.
bool take_line(HamLink *link, const std::string &line)
{
    HamLinkIo &io = *link->io;
    if (!io.sent || io.queue.empty())
        return true;  // nothing asked: not ours to read
    if (line.compare(0, 5, "RPRT ") == 0) {
        char *end = nullptr;
        const long code = std::strtol(line.c_str() + 5, &end, 10);
        if (end == line.c_str() + 5 || *end != '\0' || code > 0 || code < -100)
            return false;
        complete(link, static_cast<int>(code));
        return true;
    }
    io.reply.push_back(line);
    if (static_cast<int>(io.reply.size()) >= io.queue.front().lines) {
        if (io.queue.front().lines == 0)
            return false;  // a set command answers "RPRT n" only
        complete(link, 0);
    }
    return true;
}

// Reads the received bytes line by line; false when the link must go down.
bool read_replies(HamLink *link)
{
    HamLinkIo &io = *link->io;
    std::string bytes;
    {
        std::lock_guard<std::mutex> g(io.lock);
        bytes.swap(io.inbox);
    }
    for (char c : bytes) {
        if (c == '\n') {
            if (!io.line.empty() && io.line.back() == '\r')
                io.line.pop_back();
            const std::string line = std::move(io.line);
            io.line.clear();
            if (!take_line(link, line))
                return false;
            if (link->state != HAMLINK_UP)
                return true;  // a reply function stopped the link
        } else {
            io.line += c;
            if (io.line.size() > REPLY_LINE_MAX)
                return false;
        }
    }
    return true;
}

bool send_next(HamLink *link)
{
    HamLinkIo &io = *link->io;
    if (io.sent || io.queue.empty())
        return true;
    const std::string line = io.queue.front().text + "\n";
    if (tcpsock_send(io.sock, reinterpret_cast<const uint8_t *>(line.data()), line.size()) != 0)
        return false;
    io.sent = true;
    io.since = clock_monotonic_ms();
    return true;
}

} // namespace

HamLink::HamLink() : io(std::make_unique<HamLinkIo>()) {}

// The reader must end before its inbox goes; the status line is left alone
// (at program end it may be gone already).
HamLink::~HamLink()
{
    if (io)
        disconnect(*io);
}

int hamlink_start(HamLink *link)
{
    if (!link || link->port == 0 || !tcp_host_valid(link->host.c_str()))
        return -1;
    hamlink_stop(link);
    link->on = true;
    connect(link);
    if (link->state == HAMLINK_DOWN)
        show_missing(link, true);
    return 0;
}

void hamlink_stop(HamLink *link)
{
    if (!link || !link->on)
        return;
    disconnect(*link->io);
    link->on = false;
    link->state = HAMLINK_OFF;
    show_missing(link, false);
    fail_queue(link);
}

int hamlink_poll(HamLink *link)
{
    if (!link || !link->on)
        return HAMLINK_OFF;
    HamLinkIo &io = *link->io;
    const int64_t now = clock_monotonic_ms();
    switch (link->state) {
    case HAMLINK_CONNECTING: {
        const int st = tcpsock_state(io.sock);
        if (st == TCPSOCK_UP) {
            link->state = HAMLINK_UP;
            show_missing(link, false);
        } else if (st == TCPSOCK_DOWN || now - io.since >= HAMLINK_TIMEOUT_MS) {
            go_down(link);
            return link->state;
        } else {
            return link->state;
        }
        break;
    }
    case HAMLINK_DOWN:
        if (now - io.since < HAMLINK_RETRY_MS)
            return link->state;
        disconnect(io);
        connect(link);
        return link->state;
    default:
        break;
    }
    if (link->state != HAMLINK_UP)
        return link->state;
    // Bytes that came before the far end closed are still read.
    const bool closed = tcpsock_state(io.sock) == TCPSOCK_DOWN;
    if (!read_replies(link)) {
        go_down(link);
        return link->state;
    }
    if (link->state != HAMLINK_UP)
        return link->state;
    if (closed || (io.sent && now - io.since >= HAMLINK_TIMEOUT_MS) || !send_next(link))
        go_down(link);
    return link->state;
}

int hamlink_send(HamLink *link, const std::string &command, int lines, HamReplyFn done)
{
    if (!link || !link->on || link->state != HAMLINK_UP || command.empty() || lines < 0)
        return -1;
    for (char c : command)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return -1;
    HamLinkIo &io = *link->io;
    if (static_cast<int>(io.queue.size()) >= HAMLINK_QUEUE_MAX)
        return -1;
    io.queue.push_back(HamCommand{command, lines, done});
    if (!send_next(link)) {
        go_down(link);
        return 0;  // queued; its function has had HAMLINK_NO_REPLY
    }
    return 0;
}

int hamlink_pending(const HamLink *link)
{
    return link && link->io ? static_cast<int>(link->io->queue.size()) : 0;
}

// ------------------------------------------------------ the settings file

int hamlink_settings_read(const char *file, int *on, char (&host)[HAMLINK_HOST_MAX + 1], uint16_t *port)
{
    if (!file || !on || !port)
        return 0;
    std::vector<std::string> v;
    if (!tcp_settings_values(file, {"ON", "HOST", "PORT"}, &v))
        return 0;
    const int on_value = tcp_on_value(v[0]);
    const std::string &host_text = v[1];
    const uint16_t port_value = tcp_port_value(v[2]);
    // A NUL inside the host would hide what follows it from the check.
    if (on_value < 0 || port_value == 0 ||
        host_text.find('\0') != std::string::npos || host_text.size() > HAMLINK_HOST_MAX ||
        !tcp_host_valid(host_text.c_str()))
        return 0;  // damaged: the caller keeps its defaults
    *on = on_value;
    copy_text(host, host_text);
    *port = port_value;
    return 1;
}

int hamlink_settings_write(const char *file, int on, const char *host, uint16_t port, std::string_view more,
                           bool owner_only)
{
    if (!file || !host || port == 0 || (on != 0 && on != 1) || !tcp_host_valid(host))
        return 0;
    if (!fs_is_dir("INTERNAL"))
        fs_mkdir("INTERNAL");
    const std::string text =
        "ON=" + std::to_string(on) + "\nHOST=" + host + "\nPORT=" + std::to_string(port) + "\n" + std::string(more);
    return (owner_only ? fs_write_private(file, text, true) : fs_write_file(file, text, true)) ? 1 : 0;
}

// ------------------------------------------------------- the setup menu

static_assert(HAMLINK_HOST_MAX == TCP_HOST_MAX, "a link's host is edited on the Host line of serial/tcplink.h");

namespace {

int editOn = 0;
SmItem i_on{SM_YESNO, "", "", 0, SmInt(&editOn)};

} // namespace

int hamlink_settings_menu(const char *title, const char *label, const char *hot, int *on,
                          char (&host)[HAMLINK_HOST_MAX + 1], uint16_t *port, SmItem *const *extra)
{
    if (!title || !label || !on || !port)
        return 0;
    i_on.label = label;
    i_on.hot = hot;
    editOn = *on;
    char editHost[HAMLINK_HOST_MAX + 1];
    copy_text(editHost, std::string_view(host, strnlen(host, HAMLINK_HOST_MAX)));
    uint16_t editPort = *port;
    SmItem *const before[] = {&i_on, nullptr};
    tcp_host_port_menu(title, before, extra, editHost, &editPort);
    const int new_on = editOn ? 1 : 0;
    if (new_on == *on && std::strcmp(editHost, host) == 0 && editPort == *port)
        return 0;
    *on = new_on;
    copy_text(host, editHost);
    *port = editPort;
    return 1;
}
