// A TCP server of the test's own on 127.0.0.1 that plays a DX cluster:
// one listening socket and at most one accepted connection, every wait
// bounded to a few seconds.
#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/wait_for.h"

namespace tcp_test {

using Bytes = std::vector<uint8_t>;

inline Bytes bytes_of(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

class TestServer {
public:
    ~TestServer()
    {
        drop_client();
        stop_listening();
    }
    // Listens on the port, or on a free one for 0; false when it could not.
    // receive_buffer > 0: the accepted connection's receive buffer in bytes
    // (a node whose buffer fills at once when it stops reading).
    bool listen_on(uint16_t port = 0, int receive_buffer = 0)
    {
        listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listen_fd_ < 0)
            return false;
        int one = 1;
        setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (receive_buffer > 0)
            setsockopt(listen_fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listen_fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(listen_fd_, 4) != 0)
            return false;
        socklen_t len = sizeof a;
        getsockname(listen_fd_, reinterpret_cast<sockaddr *>(&a), &len);
        port_ = ntohs(a.sin_port);
        return true;
    }
    uint16_t port() const { return port_; }
    // The accepted connection (-1 when none), for a sender of the test's own.
    int client() const { return client_fd_; }
    // True when a connection waits to be accepted within ms.
    bool pending(int ms)
    {
        pollfd p{listen_fd_, POLLIN, 0};
        return poll(&p, 1, ms) == 1;
    }
    bool accept_client()
    {
        if (!pending(3000))
            return false;
        client_fd_ = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        return client_fd_ >= 0;
    }
    void send_bytes(const Bytes &b)
    {
        ASSERT_EQ(static_cast<ssize_t>(b.size()), ::send(client_fd_, b.data(), b.size(), MSG_NOSIGNAL));
    }
    // Reads until n bytes came (or three seconds passed).
    Bytes receive(size_t n) { return read_within(client_fd_, n); }
    // What has arrived from the client so far, without waiting.
    Bytes take()
    {
        Bytes got;
        for (;;) {
            pollfd p{client_fd_, POLLIN, 0};
            if (client_fd_ < 0 || poll(&p, 1, 0) != 1)
                return got;
            uint8_t buf[512];
            ssize_t k = read(client_fd_, buf, sizeof buf);
            if (k <= 0)
                return got;
            got.insert(got.end(), buf, buf + k);
        }
    }
    void drop_client()
    {
        if (client_fd_ >= 0)
            close(client_fd_);
        client_fd_ = -1;
    }
    void stop_listening()
    {
        if (listen_fd_ >= 0)
            close(listen_fd_);
        listen_fd_ = -1;
    }

private:
    int listen_fd_ = -1;
    int client_fd_ = -1;
    uint16_t port_ = 0;
};

// A port on which nothing listens.
inline uint16_t free_port()
{
    TestServer s;
    return s.listen_on() ? s.port() : 0;
}

} // namespace tcp_test
