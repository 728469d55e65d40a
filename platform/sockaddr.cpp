/*
 * Builds socket addresses for numeric hosts without any name lookup. "localhost" and dotted IPv4
 * fill a sockaddr_in; otherwise IPv6 text fills a sockaddr_in6. The port is stored in network
 * order.
 */
#include "platform/sockaddr.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <strings.h>

bool sockaddr_is_localhost(const char *host)
{
    return host && strcasecmp(host, "localhost") == 0;
}

bool sockaddr_numeric(const char *host, uint16_t port, sockaddr_storage *out, socklen_t *len)
{
    // Cleared first, so a false result leaves zeros and unused fields are zero.
    std::memset(out, 0, sizeof *out);
    if (!host)
        return false;
    auto *v4 = reinterpret_cast<sockaddr_in *>(out);
    if (sockaddr_is_localhost(host) || inet_pton(AF_INET, host, &v4->sin_addr) == 1) {
        if (sockaddr_is_localhost(host))
            v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        *len = sizeof(sockaddr_in);
        return true;
    }
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(out);
    if (inet_pton(AF_INET6, host, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        *len = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}
