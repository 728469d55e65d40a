#include "platform/udpsend.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

struct UdpSender {
    int fd = -1;
};

namespace {

// The socket address of host:port; false when the host is not one we take.
bool address_of(const char *host, uint16_t port, sockaddr_storage *addr, socklen_t *len)
{
    std::memset(addr, 0, sizeof *addr);
    if (!host)
        return false;
    if (std::strcmp(host, "localhost") == 0)
        host = "127.0.0.1";
    auto *v4 = reinterpret_cast<sockaddr_in *>(addr);
    if (inet_pton(AF_INET, host, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        *len = sizeof *v4;
        return true;
    }
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(addr);
    if (inet_pton(AF_INET6, host, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        *len = sizeof *v6;
        return true;
    }
    return false;
}

} // namespace

int udpsend_host_valid(const char *host)
{
    sockaddr_storage addr;
    socklen_t len = 0;
    return address_of(host, 1, &addr, &len) ? 1 : 0;
}

UdpSender *udpsend_open(const char *host, uint16_t port)
{
    sockaddr_storage addr;
    socklen_t len = 0;
    if (port == 0 || !address_of(host, port, &addr, &len))
        return nullptr;
    const int fd = socket(addr.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    const int yes = 1;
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
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    return name;
}
