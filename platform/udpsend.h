// UDP datagrams sent to one destination of the operating system: a socket
// that never blocks the program. A datagram the system cannot take at once
// (its buffer full, the network down, the far end refused an earlier one)
// is not sent, and the sender tells so; nothing is ever retried.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct UdpSender;

// Opens a sender to host:port (a host as udpsock_host_valid allows; an IPv4
// broadcast address such as 192.168.1.255 included: the socket may send
// broadcasts). Null when the host is none of those, the port is 0 or the
// system gives no socket.
UdpSender *udpsend_open(const char *host, uint16_t port);
// Sends one datagram and returns at once: 0 handed to the system, -1 not
// sent (dropped).
int udpsend_send(UdpSender *sender, const void *bytes, size_t count);
// Closes the socket and frees the sender. Null does nothing.
void udpsend_close(UdpSender *sender);

// The computer's name as the system knows it; "localhost" when it tells none.
std::string udpsend_host_name();
