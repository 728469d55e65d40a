/*
 * Opens a non-blocking datagram socket connected to one numeric address, sends whole datagrams on
 * it without ever waiting, and closes it; UdpSender holds only the descriptor between udpsend_open
 * and udpsend_close.
 */
#include "platform/udpsend.h"

#include "platform/sockaddr.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

struct UdpSender {
    int fd = -1;
};

UdpSender *udpsend_open(const char *host, uint16_t port)
{
    sockaddr_storage addr;
    socklen_t len = 0;
    if (port == 0 || !sockaddr_numeric(host, port, &addr, &len))
        return nullptr;
    const int fd = socket(addr.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    const int yes = 1;
    // Broadcast permission is asked for only on IPv4 sockets, and its result is not checked.
    if (addr.ss_family == AF_INET)
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes);
    // Connected: the system then tells of a far end that refuses (ICMP
    // port unreachable) on a later send, which counts as one not sent.
    if (connect(fd, reinterpret_cast<const sockaddr *>(&addr), len) != 0) {
        close(fd);
        return nullptr;
    }
    auto *sender = new UdpSender;
    sender->fd = fd;
    return sender;
}

int udpsend_send(UdpSender *sender, const void *bytes, size_t count)
{
    if (!sender || sender->fd < 0 || (!bytes && count))
        return -1;
    ssize_t n;
    // A send cut short by a signal is repeated; a partial or failed send counts as not sent.
    do
        n = send(sender->fd, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(count) ? 0 : -1;
}

void udpsend_close(UdpSender *sender)
{
    if (!sender)
        return;
    if (sender->fd >= 0)
        close(sender->fd);
    delete sender;
}

std::string udpsend_host_name()
{
    char name[256] = {};
    // One byte less than the buffer is offered, so the zeroed last byte ends the name even when
    // the system truncates it.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    return name;
}
