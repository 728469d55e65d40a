// The terminal's TCP link: a DX cluster or node reached over telnet. The
// host and port are kept in INTERNAL\TERMTCP.SET (TERM.SET is unchanged),
// a text file of two CR LF lines, "HOST=<name or address>" and
// "PORT=<1..65535>"; a host is 1 to 63 letters, digits, '.', '-' and ':'
// (an IPv6 address), anything else is refused.
// Received bytes fill the receive ring of the serial driver's slot
// SERIAL_TCP, so getSerial, charSerial and stringSerial work on it as on a
// COM port; telnet option requests are refused and never reach the ring,
// and a data byte 0xFF is sent doubled. Sends never wait: what the node
// does not take at once waits in the connection's send queue (see
// platform/tcpsock.h), where the oldest chatter gives way when it is full.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The serial driver's slot of the TCP link.
constexpr int SERIAL_TCP = 4;
// Characters of a host.
constexpr int TCP_HOST_MAX = 63;

struct SmItem;

struct TcpSetup {
    char host[TCP_HOST_MAX + 1] = "127.0.0.1";  // name or address, zero-terminated
    uint16_t port = 7300;
};

// Reads INTERNAL\TERMTCP.SET; the defaults when it is missing or damaged. 1 read, 0 defaults.
int tcp_setup_read(TcpSetup *setup);
// Writes it whole (temporary file and rename); 1 done, 0 failed or refused
// (a host or port that may not be used is never written).
int tcp_setup_write(const TcpSetup *setup);
// The " TCP connection " dialog on host and port; 1 when changed (the
// changed settings are then also written to INTERNAL\TERMTCP.SET).
int tcp_setup_edit(TcpSetup *setup);
// 1 when the text may be used as a host (see above), else 0.
int tcp_host_valid(const char *host);
// The setup menu `title` with its Host and Port lines, shared by the
// " TCP connection " dialog and the daemon links' menus (serial/hamlink.h):
// the lines of `before`, Host, Port, then the lines of `after` (each
// null-terminated, or null). A typed host that may not be used is refused
// with a message box of the same title and the host stays as it was. host
// and port go in as shown and come out as the menu left them.
void tcp_host_port_menu(const char *title, SmItem *const *before, SmItem *const *after,
                        char (&host)[TCP_HOST_MAX + 1], uint16_t *port);
// The port of a settings text: 1 to 5 digits giving 1..65535, else 0.
uint16_t tcp_port_value(std::string_view text);
// The lines of a settings text file (INTERNAL\TERMTCP.SET and the daemon
// links' files of serial/hamlink.h), each without its CR LF or LF; false
// when the file is missing, a folder, unreadable or longer than 1 KB (then
// it is not one of ours).
bool tcp_settings_lines(const char *file, std::vector<std::string> *lines);
// The values of the keys given, in their order, each from the one line
// "KEY=value" of the settings file that has it; false when the file cannot
// be read as above or a key's line is missing or repeated (damaged).
bool tcp_settings_values(const char *file, const std::vector<std::string_view> &keys,
                         std::vector<std::string> *values);
// The value of an "ON=" line: 0 or 1, -1 for anything else.
int tcp_on_value(std::string_view text);

// How long the link waits after noticing it is down before it connects again.
constexpr int TCP_RETRY_MS = 30000;

// Starts the link: the connection is made without waiting, and retried every
// 30 seconds while it is down. 0 started, -1 when the host cannot be used.
int tcp_link_open(const TcpSetup *setup);
// Stops and joins the reader, closes the connection and frees the slot.
void tcp_link_close();
// Called on every receive pass: notices a closed connection (shown in the
// terminal through the returned state) and reconnects when 30 seconds have
// passed. While the link is down the status line shows " NO LINK ".
// 1 connected, 0 not connected, -1 no link open.
int tcp_link_poll();
// Drops the connection (when there is one) and connects again at once:
// 0 started, -1 no link open.
int tcp_link_reconnect();

// 1: the sends that follow are the operator's own (a typed line, a key
// memory), never dropped from the send queue; 0: network chatter again.
void tcp_link_typed(int on);
// Bytes of network chatter dropped from the send queue since the program
// started (a node that stopped reading), for the memory box.
uint64_t tcp_link_dropped();
