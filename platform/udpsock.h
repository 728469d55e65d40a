// UDP sockets of the operating system for the links that hear datagrams
// (the digital-mode programs' QSOs and decodes): a socket bound to an
// address and port that never blocks; its reads are polled from the
// program's loop, and while the owner asks for it (udpsock_wake) an
// arriving datagram ends the idle wait. A
// multicast group address is joined on the loopback and on the default
// interface, with the port shared with other listeners of the group.
#pragma once

#include <cstddef>
#include <cstdint>

struct UdpSocket;

// Where a datagram came from (the address answers go back to).
struct UdpPeer {
    uint8_t addr[28] = {};  // the socket address (IPv4 or IPv6)
    uint32_t len = 0;       // its length; 0 when none
};

// 1 when the host is a numeric IPv4 or IPv6 address or "localhost"; else 0.
int udpsock_host_valid(const char *host);
// 1 when the host is a multicast group address; else 0.
int udpsock_is_multicast(const char *host);
// Opens a socket bound to host:port (host as udpsock_host_valid allows;
// a multicast group: the group is joined and the port may be shared).
// Null when it cannot be opened (the address taken, no such address).
UdpSocket *udpsock_open(const char *host, uint16_t port);
// Reads one waiting datagram into bytes (at most size; a longer one is cut
// and counts as its first size bytes) and where it came from. The bytes
// read, 0 when none is waiting, -1 on a socket error.
int udpsock_recv(UdpSocket *sock, uint8_t *bytes, size_t size, UdpPeer *from);
// The peer of a numeric host and port (as udpsock_host_valid allows); 1 done.
int udpsock_peer(const char *host, uint16_t port, UdpPeer *out);
// Sends one datagram to a peer without waiting; 0 sent, -1 not (a full
// socket buffer drops it).
int udpsock_send(UdpSocket *sock, const UdpPeer &to, const uint8_t *bytes, size_t count);
// on 1: a waiting datagram ends the idle wait (a backlog is read at once);
// 0: the socket is read at the loop's own pace.
void udpsock_wake(UdpSocket *sock, int on);
// The port the socket is bound to (0 when none).
uint16_t udpsock_port(const UdpSocket *sock);
// Closes the socket and frees it. Null does nothing.
void udpsock_close(UdpSocket *sock);
