// Socket addresses of the hosts the links take without a name lookup: an
// IPv4 address in dotted form, an IPv6 address, or "localhost" (any case,
// 127.0.0.1). A name lookup could hold the program's one loop.
#pragma once

#include <cstdint>
#include <sys/socket.h>

// True when host is "localhost" in any case.
bool sockaddr_is_localhost(const char *host);
// The socket address of a numeric host (or "localhost") and port; false,
// and *out cleared, when the host is null or not one of those.
bool sockaddr_numeric(const char *host, uint16_t port, sockaddr_storage *out, socklen_t *len);
