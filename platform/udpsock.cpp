/*
 * Opens non-blocking datagram sockets bound to a numeric address, joining a multicast group and
 * sharing its port, then reads and sends single datagrams on them without waiting and, on request,
 * registers the descriptor with the idle wait. UdpSocket holds the descriptor, the port actually
 * bound as getsockname reports it, and whether the descriptor is currently watched. udpsock_wake
 * and udpsock_close keep that flag in step with idle_watch_fd and idle_unwatch_fd, so a closed
 * socket is not left watched.
 */
#include "platform/udpsock.h"

#include "platform/keyboard.h"
#include "platform/sockaddr.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

struct UdpSocket {
    int fd = -1;
    uint16_t port = 0;
    bool watched = false;
};

namespace {

bool multicast_address(const sockaddr_storage &a)
{
    if (a.ss_family == AF_INET)
        return IN_MULTICAST(ntohl(reinterpret_cast<const sockaddr_in &>(a).sin_addr.s_addr));
    if (a.ss_family == AF_INET6)
        return IN6_IS_ADDR_MULTICAST(&reinterpret_cast<const sockaddr_in6 &>(a).sin6_addr);
    return false;
}

// Joins an IPv4 group on the loopback and on the default interface; true
// when at least one of them took it.
bool join_v4(int fd, const in_addr &group)
{
    bool any = false;
    // INADDR_ANY as the interface lets the system pick its default one; a failure on one interface
    // is tolerated as long as the other takes the group.
    const in_addr_t ifaces[] = {htonl(INADDR_LOOPBACK), htonl(INADDR_ANY)};
    for (in_addr_t iface : ifaces) {
        ip_mreq m{};
        m.imr_multiaddr = group;
        m.imr_interface.s_addr = iface;
        if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) == 0)
            any = true;
    }
    // Datagrams the program sends to the group reach the other listeners on this computer.
    const unsigned char loop = 1;
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    return any;
}

bool join_v6(int fd, const in6_addr &group)
{
    ipv6_mreq m{};
    m.ipv6mr_multiaddr = group;
    // Interface 0 lets the system choose the interface for the IPv6 group.
    m.ipv6mr_interface = 0;
    return setsockopt(fd, IPPROTO_IPV6, IPV6_JOIN_GROUP, &m, sizeof m) == 0;
}

} // namespace

int udpsock_host_valid(const char *host)
{
    if (!host || !*host)
        return 0;
    sockaddr_storage a;
    socklen_t len = 0;
    // The filled address is discarded; only whether the host parses counts.
    return sockaddr_numeric(host, 1, &a, &len) ? 1 : 0;
}

int udpsock_is_multicast(const char *host)
{
    if (!host)
        return 0;
    sockaddr_storage a;
    socklen_t len = 0;
    return sockaddr_numeric(host, 1, &a, &len) && multicast_address(a) ? 1 : 0;
}

UdpSocket *udpsock_open(const char *host, uint16_t port)
{
    if (!host)
        return nullptr;
    sockaddr_storage a;
    socklen_t len = 0;
    if (!sockaddr_numeric(host, port, &a, &len))
        return nullptr;
    const int fd = socket(a.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    const bool group = multicast_address(a);
    if (group) {
        // Several listeners of a group share its port.
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    }
    // A group is bound with the port and any address, so that the group's
    // datagrams arrive whatever interface they come in on.
    sockaddr_storage bind_to = a;
    if (group && a.ss_family == AF_INET)
        reinterpret_cast<sockaddr_in &>(bind_to).sin_addr.s_addr = htonl(INADDR_ANY);
    else if (group)
        reinterpret_cast<sockaddr_in6 &>(bind_to).sin6_addr = in6addr_any;
    bool ok = bind(fd, reinterpret_cast<sockaddr *>(&bind_to), len) == 0;
    if (ok && group)
        ok = a.ss_family == AF_INET ? join_v4(fd, reinterpret_cast<sockaddr_in &>(a).sin_addr)
                                    : join_v6(fd, reinterpret_cast<sockaddr_in6 &>(a).sin6_addr);
    if (!ok) {
        close(fd);
        return nullptr;
    }
    sockaddr_storage bound{};
    socklen_t blen = sizeof bound;
    // When getsockname fails the requested port is kept; otherwise port 0 becomes the port the
    // system chose.
    uint16_t bound_port = port;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &blen) == 0)
        bound_port = ntohs(bound.ss_family == AF_INET ? reinterpret_cast<sockaddr_in &>(bound).sin_port
                                                      : reinterpret_cast<sockaddr_in6 &>(bound).sin6_port);
    auto *sock = new UdpSocket;
    sock->fd = fd;
    sock->port = bound_port;
    return sock;
}

int udpsock_recv(UdpSocket *sock, uint8_t *bytes, size_t size, UdpPeer *from)
{
    if (!sock || sock->fd < 0 || !bytes)
        return -1;
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    for (;;) {
        const ssize_t n = recvfrom(sock->fd, bytes, size, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&a), &len);
        if (n >= 0) {
            if (from) {
                *from = UdpPeer{};
                // An address longer than UdpPeer's 28 bytes leaves from with len 0, so
                // udpsock_send refuses a reply to it.
                if (len <= sizeof from->addr) {
                    std::memcpy(from->addr, &a, len);
                    from->len = len;
                }
            }
            // An empty datagram is read and counts as none.
            return static_cast<int>(n);
        }
        // Interrupted reads and a pending refusal are retried; only EAGAIN or EWOULDBLOCK means
        // the queue is empty and gives 0.
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        // A refused earlier send (ICMP) is reported once on the socket; it is not the socket's fault.
        if (errno == ECONNREFUSED)
            continue;
        return -1;
    }
}

int udpsock_peer(const char *host, uint16_t port, UdpPeer *out)
{
    sockaddr_storage a;
    socklen_t len = 0;
    // An address longer than the 28 bytes of addr is refused rather than copied.
    if (!host || !out || !sockaddr_numeric(host, port, &a, &len) || len > sizeof out->addr)
        return 0;
    *out = UdpPeer{};
    std::memcpy(out->addr, &a, len);
    out->len = len;
    return 1;
}

int udpsock_send(UdpSocket *sock, const UdpPeer &to, const uint8_t *bytes, size_t count)
{
    if (!sock || sock->fd < 0 || to.len == 0 || (!bytes && count))
        return -1;
    // Unlike udpsend_send, an interrupted send is not repeated and is reported as not sent.
    const ssize_t n = sendto(sock->fd, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr *>(to.addr), to.len);
    return n == static_cast<ssize_t>(count) ? 0 : -1;
}

void udpsock_wake(UdpSocket *sock, int on)
{
    // Nothing happens when the request already matches the flag, so repeated calls with the same
    // value do not register twice.
    if (!sock || sock->fd < 0 || sock->watched == (on != 0))
        return;
    // watched becomes true only if idle_watch_fd returns 1; after a failed registration the flag
    // stays false and a later call with on retries it.
    sock->watched = on != 0 && idle_watch_fd(sock->fd) == 1;
    if (!on)
        idle_unwatch_fd(sock->fd);
}

uint16_t udpsock_port(const UdpSocket *sock) { return sock ? sock->port : 0; }

void udpsock_close(UdpSocket *sock)
{
    if (!sock)
        return;
    if (sock->fd >= 0) {
        if (sock->watched)
            idle_unwatch_fd(sock->fd);
        close(sock->fd);
    }
    delete sock;
}
