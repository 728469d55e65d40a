/*
 * Tests the TCP wrapper against a listener on the loopback address. tcpsock_connect takes two
 * callbacks sharing one context: one reports how many bytes the receiver has room for, the other
 * receives bytes, and the reader delivers no more than that room. The connection's state becomes
 * TCPSOCK_UP once accepted and TCPSOCK_DOWN after the peer closes or refuses, after which
 * tcpsock_send returns -1. The Receiver is locked because the test reads it while bytes are
 * delivered, and its room is atomic because the test refills it while the room callback reads it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/tcpsock.h"
#include "tests/support/wait_for.h"

namespace {

// What the reader handed over, and how much room the receiver offers.
struct Receiver {
    std::mutex lock;
    std::vector<uint8_t> bytes;
    size_t largest_block = 0;
    // Room the receiver offers, lowered by each delivery and raised by the test.
    std::atomic<size_t> room{0};
};

void on_receive(TcpSocket *, void *context, const uint8_t *bytes, size_t count)
{
    auto *r = static_cast<Receiver *>(context);
    std::lock_guard<std::mutex> g(r->lock);
    r->bytes.insert(r->bytes.end(), bytes, bytes + count);
    r->largest_block = std::max(r->largest_block, count);
    // Delivery uses up the offered room, so the next room_of call reports what is left.
    r->room -= count;
}

size_t room_of(void *context)
{
    return static_cast<Receiver *>(context)->room.load();
}

// A listening socket on 127.0.0.1 and its one accepted connection.
struct Listener {
    int fd = -1, client = -1;
    uint16_t port = 0;
    // Binding port 0 lets the system choose a free port, read back with getsockname; port stays 0
    // on failure, which the tests assert against.
    Listener()
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && listen(fd, 1) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~Listener()
    {
        if (client >= 0)
            close(client);
        close(fd);
    }
    bool accept_one()
    {
        pollfd p{fd, POLLIN, 0};
        // Waits up to 3 s for one pending connection.
        if (poll(&p, 1, 3000) != 1)
            return false;
        client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        return client >= 0;
    }
};

TEST(TcpSockTest, NumericHostsNeedNoLookup)
{
    // Dotted IPv4, IPv6 and "localhost" in any letter case count as numeric; names, empty text,
    // three or five parts and null do not.
    for (const char *host : {"127.0.0.1", "10.1.2.3", "::1", "fe80::1", "localhost", "LocalHost"})
        EXPECT_EQ(1, tcpsock_is_numeric(host)) << host;
    for (const char *host : {"dx.example.net", "", "127.0.0", "1.2.3.4.5", "localhost.localdomain"})
        EXPECT_EQ(0, tcpsock_is_numeric(host)) << host;
    EXPECT_EQ(0, tcpsock_is_numeric(nullptr));
}

TEST(TcpSockTest, ReaderTakesNoMoreThanTheReceiverHasRoomFor)
{
    Listener server;
    ASSERT_NE(0, server.port);
    Receiver r;
    TcpSocket *s = tcpsock_connect("127.0.0.1", server.port, on_receive, room_of, &r);
    ASSERT_NE(nullptr, s);
    ASSERT_TRUE(server.accept_one());
    ASSERT_TRUE(wait_for([&] { return tcpsock_state(s) == TCPSOCK_UP; }));

    std::vector<uint8_t> sent(3000);
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<uint8_t>(i * 31 + i / 7);
    ASSERT_EQ(static_cast<ssize_t>(sent.size()), write(server.client, sent.data(), sent.size()));
    // With no room nothing is taken; the bytes wait in the connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        std::lock_guard<std::mutex> g(r.lock);
        EXPECT_TRUE(r.bytes.empty());
    }
    // Room for 100 at a time: everything arrives, in order, in blocks of at most 100.
    ASSERT_TRUE(wait_for([&] {
        // Refilling the room only when it reaches 0 keeps every delivery at 100 bytes or less
        // while letting all 3000 through.
        if (r.room.load() == 0)
            r.room = 100;
        std::lock_guard<std::mutex> g(r.lock);
        return r.bytes.size() >= sent.size();
    }));
    {
        std::lock_guard<std::mutex> g(r.lock);
        EXPECT_EQ(sent, r.bytes);
        EXPECT_LE(r.largest_block, 100u);
    }
    const uint8_t reply[] = {'o', 'k'};
    // tcpsock_send returns 0 on success.
    EXPECT_EQ(0, tcpsock_send(s, reply, sizeof reply));
    uint8_t got[2] = {};
    EXPECT_EQ(2, read(server.client, got, 2));
    EXPECT_EQ('o', got[0]);

    // Closing the accepted side must bring the state to DOWN, after which sends fail.
    close(server.client);
    server.client = -1;
    ASSERT_TRUE(wait_for([&] { return tcpsock_state(s) == TCPSOCK_DOWN; }));
    EXPECT_EQ(-1, tcpsock_send(s, reply, sizeof reply));
    tcpsock_close(s);
}

TEST(TcpSockTest, RefusedConnectionGoesDownAndSendsFail)
{
    uint16_t port;
    {
        // The listener is destroyed at once, so its port refuses the connection.
        Listener gone;
        port = gone.port;
    }
    Receiver r;
    // A null room callback is accepted here.
    TcpSocket *s = tcpsock_connect("127.0.0.1", port, on_receive, nullptr, &r);
    ASSERT_NE(nullptr, s);
    const uint8_t b = 'x';
    // A send before the connection is up fails with -1.
    EXPECT_EQ(-1, tcpsock_send(s, &b, 1));
    EXPECT_TRUE(wait_for([&] { return tcpsock_state(s) == TCPSOCK_DOWN; }));
    tcpsock_close(s);
    // An empty host or port 0 gives no socket at all, and closing a null socket is accepted.
    EXPECT_EQ(nullptr, tcpsock_connect("", port, on_receive, nullptr, &r));
    EXPECT_EQ(nullptr, tcpsock_connect("127.0.0.1", 0, on_receive, nullptr, &r));
    tcpsock_close(nullptr);
}

} // namespace
