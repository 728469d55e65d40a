#include "serial/tcplink.h"

#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/tcpsock.h"
#include "serial/serial.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/text.h"

namespace {

const char *const kSetupFile = "INTERNAL\\TERMTCP.SET";
constexpr size_t SETTINGS_FILE_MAX = 1024;  // a longer settings file is not ours
constexpr size_t HOST_MAX = sizeof(TcpSetup{}.host) - 1;

// Telnet commands (the bytes after IAC).
constexpr uint8_t IAC = 255;
constexpr uint8_t DONT = 254;
constexpr uint8_t DO = 253;
constexpr uint8_t WONT = 252;
constexpr uint8_t WILL = 251;
constexpr uint8_t SB = 250;
constexpr uint8_t SE = 240;

// The longest subnegotiation taken as one: a longer one ends there.
constexpr int SUB_MAX = 256;
// Option answers in one second beyond which a node is flooding: it is then
// answered once per option for the rest of the connection.
constexpr int ANSWERS_PER_SECOND_MAX = 100;

// The telnet receiver of one connection (used on its reader's thread only).
struct Telnet {
    enum State { DATA, COMMAND, OPTION, SUB, SUB_IAC } state = DATA;
    uint8_t command = 0;  // DO, DONT, WILL or WONT awaiting its option
    int subLength = 0;    // bytes of the subnegotiation so far
    // The answers: which requests were answered (DO options, then WILL
    // options), how many in the second that began at secondStart, and
    // whether the node has flooded.
    std::bitset<512> answered;
    int64_t secondStart = 0;
    int answersInSecond = 0;
    bool flooding = false;
};

// Whether a request for an option is answered: always, until the node
// asks more than ANSWERS_PER_SECOND_MAX times a second; from then on only
// a request not answered before on this connection.
bool answer_due(Telnet *t, uint8_t command, uint8_t option)
{
    const size_t bit = (command == DO ? 0u : 256u) + option;
    if (!t->flooding) {
        const int64_t now = clock_system_ms();
        if (t->answersInSecond == 0 || now - t->secondStart >= 1000) {
            t->secondStart = now;
            t->answersInSecond = 0;
        }
        if (++t->answersInSecond > ANSWERS_PER_SECOND_MAX)
            t->flooding = true;
    }
    if (t->flooding && t->answered.test(bit))
        return false;
    t->answered.set(bit);
    return true;
}

// The link: the settings it was opened with, the connection and its
// telnet receiver, and when a lost connection was noticed.
struct TcpLink {
    bool open = false;
    TcpSetup setup;
    TcpSocket *sock = nullptr;
    bool typed = false;        // the sends now are the operator's own
    uint64_t droppedBefore = 0;  // chatter dropped on earlier connections
    std::unique_ptr<Telnet> telnet;
    bool down_noticed = false;
    int64_t down_since = 0;  // monotonic ms
    Indicator noLinkIndicator;
    bool noLinkShown = false;
};
TcpLink tcpLink;

// Received bytes, on the reader's thread: option requests are refused (each
// answer is queued before any later byte is stored, a flood of them is
// answered once per option), subnegotiations are skipped, the data bytes go
// into the ring of the TCP slot. A subnegotiation longer than SUB_MAX
// bytes, or one cut by a CR or LF, is no subnegotiation (stray text bytes
// 0xFF 0xFA): it ends there and the bytes after it are text again.
void link_receive(TcpSocket *sock, void *context, const uint8_t *bytes, size_t count)
{
    auto *t = static_cast<Telnet *>(context);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        switch (t->state) {
        case Telnet::DATA:
            if (b == IAC)
                t->state = Telnet::COMMAND;
            else
                irqTerminal(SERIAL_TCP, b);
            break;
        case Telnet::COMMAND:
            if (b == IAC) {
                irqTerminal(SERIAL_TCP, IAC);  // an escaped data byte 0xFF
                t->state = Telnet::DATA;
            } else if (b == DO || b == DONT || b == WILL || b == WONT) {
                t->command = b;
                t->state = Telnet::OPTION;
            } else if (b == SB) {
                t->state = Telnet::SUB;
                t->subLength = 0;
            } else {
                t->state = Telnet::DATA;  // NOP, GA and the like: nothing to do
            }
            break;
        case Telnet::OPTION:
            // The link offers no options: DO is answered WONT, WILL is
            // answered DONT; DONT and WONT ask for what already holds.
            if ((t->command == DO || t->command == WILL) && answer_due(t, t->command, b)) {
                const uint8_t reply[3] = {IAC, t->command == DO ? WONT : DONT, b};
                tcpsock_send(sock, reply, sizeof reply);
            }
            t->state = Telnet::DATA;
            break;
        case Telnet::SUB:
        case Telnet::SUB_IAC:
            if (b == '\r' || b == '\n') {
                t->state = Telnet::DATA;
                irqTerminal(SERIAL_TCP, b);  // the line goes on as text
                break;
            }
            if (t->state == Telnet::SUB_IAC && b == SE) {
                t->state = Telnet::DATA;
                break;
            }
            if (t->subLength >= SUB_MAX) {
                // Too long for one: it ends there, and this byte is text.
                t->state = Telnet::DATA;
                if (b == IAC)
                    t->state = Telnet::COMMAND;
                else
                    irqTerminal(SERIAL_TCP, b);
                break;
            }
            ++t->subLength;
            t->state = b == IAC && t->state == Telnet::SUB ? Telnet::SUB_IAC : Telnet::SUB;
            break;
        }
    }
}

// What the ring of the TCP slot can still take (on the reader's thread).
size_t link_room(void *)
{
    return static_cast<size_t>(serial_room(SERIAL_TCP));
}

// The send of the TCP slot (on the program's thread). A data byte 0xFF
// goes out doubled, so that the node never takes it (and the byte after
// it) for a telnet command.
int link_send(const uint8_t *bytes, size_t count)
{
    if (!tcpLink.sock)
        return -1;
    const int kept = tcpLink.typed ? 1 : 0;
    if (!std::memchr(bytes, IAC, count))
        return tcpsock_send(tcpLink.sock, bytes, count, kept);
    std::vector<uint8_t> escaped;
    escaped.reserve(count + 8);
    for (size_t i = 0; i < count; ++i) {
        escaped.push_back(bytes[i]);
        if (bytes[i] == IAC)
            escaped.push_back(IAC);
    }
    return tcpsock_send(tcpLink.sock, escaped.data(), escaped.size(), kept);
}

void show_no_link(bool on)
{
    if (tcpLink.noLinkShown == on)
        return;
    tcpLink.noLinkShown = on;
    sp_set(&tcpLink.noLinkIndicator, "NO LINK", on);
}

// Starts a connection with a fresh telnet receiver (no connection running).
void link_connect()
{
    tcpLink.telnet = std::make_unique<Telnet>();
    tcpLink.sock = tcpsock_connect(tcpLink.setup.host, tcpLink.setup.port, link_receive, link_room,
                                   tcpLink.telnet.get());
    tcpLink.down_noticed = false;
}

// Stops the connection's reader (joined) before its receiver goes.
void link_disconnect()
{
    tcpLink.droppedBefore += tcpsock_dropped(tcpLink.sock);
    tcpsock_close(tcpLink.sock);
    tcpLink.sock = nullptr;
    tcpLink.telnet.reset();
}

bool host_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == ':';
}

} // namespace

namespace {

bool host_ok(std::string_view host)
{
    if (host.empty() || host.size() > HOST_MAX)
        return false;
    for (char c : host)
        if (!host_char(c))
            return false;
    return true;
}

} // namespace

int tcp_host_valid(const char *host)
{
    return host && host_ok(std::string_view(host, strnlen(host, HOST_MAX + 1))) ? 1 : 0;
}

uint16_t tcp_port_value(std::string_view text)
{
    if (text.empty() || text.size() > 5)
        return 0;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        v = v * 10 + (c - '0');
    }
    return v >= 1 && v <= 65535 ? static_cast<uint16_t>(v) : 0;
}

bool tcp_settings_lines(const char *file, std::vector<std::string> *lines)
{
    if (!file || !lines)
        return false;
    lines->clear();
    std::string data;
    FsStat st;
    if (!fs_stat(file, &st) || st.is_dir || st.size > static_cast<long long>(SETTINGS_FILE_MAX) ||
        !fs_read_file(file, &data, true))
        return false;
    size_t at = 0;
    while (at < data.size()) {
        size_t end = data.find('\n', at);
        if (end == std::string::npos)
            end = data.size();
        std::string_view line(data.data() + at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines->emplace_back(line);
    }
    return true;
}

bool tcp_settings_values(const char *file, const std::vector<std::string_view> &keys,
                         std::vector<std::string> *values)
{
    std::vector<std::string> lines;
    if (!values || !tcp_settings_lines(file, &lines))
        return false;
    values->assign(keys.size(), std::string());
    std::vector<int> seen(keys.size(), 0);
    for (const std::string_view line : lines) {
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        for (size_t k = 0; k < keys.size(); ++k)
            if (line.substr(0, eq) == keys[k]) {
                (*values)[k] = line.substr(eq + 1);
                ++seen[k];
            }
    }
    for (const int n : seen)
        if (n != 1)
            return false;
    return true;
}

int tcp_on_value(std::string_view text) { return text == "0" ? 0 : text == "1" ? 1 : -1; }

// ------------------------------------------------------- INTERNAL\TERMTCP.SET

int tcp_setup_read(TcpSetup *setup)
{
    if (!setup)
        return 0;
    *setup = TcpSetup{};
    std::vector<std::string> v;
    if (!tcp_settings_values(kSetupFile, {"HOST", "PORT"}, &v))
        return 0;
    const std::string &host = v[0];
    const uint16_t port = tcp_port_value(v[1]);
    if (port == 0 || !host_ok(host))
        return 0;  // damaged: the defaults stay
    copy_text(setup->host, host);
    setup->port = port;
    return 1;
}

int tcp_setup_write(const TcpSetup *setup)
{
    if (!setup || setup->port == 0 || !tcp_host_valid(setup->host))
        return 0;
    if (!fs_is_dir("INTERNAL"))
        fs_mkdir("INTERNAL");
    const std::string text =
        std::string("HOST=") + setup->host + "\nPORT=" + std::to_string(setup->port) + "\n";
    return fs_write_file(kSetupFile, text, true) ? 1 : 0;
}

// --------------------------------------------------- the Host and Port lines

namespace {

const char *menuTitle = "";
char editHost[HOST_MAX + 1];   // the host line of the menu
char validHost[HOST_MAX + 1];  // the host as it was last accepted
int editPort = 0;

const char *const kBadHost[] = {"Host: 1 to 63 letters, digits, '.', '-' or ':'", nullptr};

// A typed host that may not be used is refused: the host stays as it was.
void host_typed(char *text)
{
    const std::string typed = trim_text(text);
    if (tcp_host_valid(typed.c_str())) {
        copy_text(validHost, typed);
        copy_text(editHost, typed);
        return;
    }
    copy_text(editHost, validHost);
    MsgBox box;
    box.title = menuTitle;
    box.type = MB_OK;
    box.lines = kBadHost;
    msg_box(box);
}

SmText t_host{editHost, host_typed, static_cast<int>(HOST_MAX), ET_TEXT, 0, 0};
SmNumber n_port{SmInt(&editPort), nullptr, 5, 1, 65535};
SmItem i_host{SM_TEXT, "Host", "Hh", 0, &t_host};
SmItem i_port{SM_NUMBER, "Port", "Pp", 0, &n_port};

} // namespace

void tcp_host_port_menu(const char *title, SmItem *const *before, SmItem *const *after,
                        char (&host)[TCP_HOST_MAX + 1], uint16_t *port)
{
    if (!title || !port)
        return;
    menuTitle = title;
    copy_text(editHost, std::string_view(host, strnlen(host, HOST_MAX)));
    copy_text(validHost, editHost);
    editPort = *port;
    std::vector<SmItem *> items;
    for (SmItem *const *p = before; p && *p; ++p)
        items.push_back(*p);
    items.push_back(&i_host);
    items.push_back(&i_port);
    for (SmItem *const *p = after; p && *p; ++p)
        items.push_back(*p);
    items.push_back(nullptr);
    SmMenu menu;
    menu.title = title;
    menu.items = items.data();
    sm_menu(&menu);
    copy_text(host, editHost);
    *port = static_cast<uint16_t>(editPort);
}

// ----------------------------------------------------- " TCP connection "

int tcp_setup_edit(TcpSetup *setup)
{
    if (!setup)
        return 0;
    char host[TCP_HOST_MAX + 1];
    copy_text(host, tcp_host_valid(setup->host) ? setup->host : TcpSetup{}.host);
    uint16_t port = setup->port ? setup->port : TcpSetup{}.port;
    tcp_host_port_menu(" TCP connection ", nullptr, nullptr, host, &port);
    if (std::strcmp(host, setup->host) == 0 && port == setup->port)
        return 0;
    copy_text(setup->host, host);
    setup->port = port;
    tcp_setup_write(setup);
    return 1;
}

// ------------------------------------------------------------------- link

int tcp_link_open(const TcpSetup *setup)
{
    if (!setup || setup->port == 0 || !tcp_host_valid(setup->host))
        return -1;
    tcp_link_close();
    if (openTcpSerial(link_send) == -1)
        return -1;
    tcpLink.setup = *setup;
    tcpLink.open = true;
    link_connect();
    return 0;
}

void tcp_link_close()
{
    if (!tcpLink.open)
        return;
    link_disconnect();
    closeTcpSerial();
    show_no_link(false);
    tcpLink.open = false;
    tcpLink.down_noticed = false;
}

int tcp_link_reconnect()
{
    if (!tcpLink.open)
        return -1;
    link_disconnect();
    link_connect();
    return 0;
}

int tcp_link_poll()
{
    if (!tcpLink.open)
        return -1;
    const int state = tcpsock_state(tcpLink.sock);
    if (state == TCPSOCK_UP) {
        show_no_link(false);
        return 1;
    }
    if (state == TCPSOCK_DOWN) {
        const int64_t now = clock_monotonic_ms();
        if (!tcpLink.down_noticed) {
            tcpLink.down_noticed = true;
            tcpLink.down_since = now;
            show_no_link(true);
        } else if (now - tcpLink.down_since >= TCP_RETRY_MS) {
            tcp_link_reconnect();
        }
    }
    return 0;
}

void tcp_link_typed(int on)
{
    tcpLink.typed = on != 0;
}

uint64_t tcp_link_dropped()
{
    return tcpLink.droppedBefore + tcpsock_dropped(tcpLink.sock);
}
