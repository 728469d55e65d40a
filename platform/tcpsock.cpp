#include "platform/tcpsock.h"

#include "platform/keyboard.h"

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int CONNECT_LIMIT_MS = 20000;  // a connect that takes longer counts as failed
constexpr int SEND_ROOM_MS = 2000;       // how long a send may wait for room on the connection
constexpr int RECEIVE_ROOM_MS = 10;      // how often a full receiver is asked again

// A name lookup of its own thread: the reader waits for it together with
// its stop signal, so that a slow lookup never delays stopping the reader.
// Whoever lets go of it last frees it.
struct Lookup {
    std::string host;
    std::string port;
    std::mutex lock;
    addrinfo *result = nullptr;
    int done[2] = {-1, -1};  // a byte is written when the lookup has ended
    ~Lookup()
    {
        if (result)
            freeaddrinfo(result);
        for (int fd : done)
            if (fd >= 0)
                close(fd);
    }
};

void lookup_run(std::shared_ptr<Lookup> lk)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    if (getaddrinfo(lk->host.c_str(), lk->port.c_str(), &hints, &res) != 0)
        res = nullptr;
    std::lock_guard<std::mutex> g(lk->lock);
    lk->result = res;
    char c = 1;
    while (write(lk->done[1], &c, 1) < 0 && errno == EINTR) {
    }
}

bool is_localhost(const char *host)
{
    return strcasecmp(host, "localhost") == 0;
}

} // namespace

struct TcpSocket {
    std::string host;
    uint16_t port = 0;
    TcpReceive on_receive = nullptr;
    TcpRoom room = nullptr;
    void *context = nullptr;
    std::atomic<int> state{TCPSOCK_CONNECTING};
    std::mutex send_lock;  // one send at a time; guards fd for senders
    int fd = -1;           // set by the reader under send_lock, closed after the join
    int stop[2] = {-1, -1};
    std::thread thread;
};

namespace {

// Waits for the stop signal or the descriptor's events, at most ms (-1 for
// ever): the revents of the descriptor, 0 on timeout, -1 when stopped.
int wait_event(TcpSocket *s, int fd, short events, int ms)
{
    for (;;) {
        pollfd p[2] = {{s->stop[0], POLLIN, 0}, {fd, events, 0}};
        int n = poll(p, 2, ms);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (p[0].revents)
            return -1;
        return n == 0 ? 0 : p[1].revents;
    }
}

// Waits at most ms for the stop signal alone: true when it came.
bool stop_within(TcpSocket *s, int ms)
{
    pollfd p{s->stop[0], POLLIN, 0};
    int n;
    while ((n = poll(&p, 1, ms)) < 0 && errno == EINTR) {
    }
    return n > 0 && p.revents != 0;
}

// The addresses of the host: at once for a numeric address or localhost,
// else from a lookup thread. Null when there are none or the reader was stopped.
addrinfo *resolve(TcpSocket *s, bool *stopped)
{
    *stopped = false;
    const std::string port = std::to_string(s->port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    if (is_localhost(s->host.c_str())) {
        hints.ai_family = AF_INET;
        hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
        return getaddrinfo("127.0.0.1", port.c_str(), &hints, &res) == 0 ? res : nullptr;
    }
    if (tcpsock_is_numeric(s->host.c_str())) {
        hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
        return getaddrinfo(s->host.c_str(), port.c_str(), &hints, &res) == 0 ? res : nullptr;
    }
    auto lk = std::make_shared<Lookup>();
    lk->host = s->host;
    lk->port = port;
    if (pipe2(lk->done, O_CLOEXEC) != 0)
        return nullptr;
    try {
        std::thread(lookup_run, lk).detach();
    } catch (...) {
        return nullptr;
    }
    if (wait_event(s, lk->done[0], POLLIN, -1) < 0) {
        *stopped = true;
        return nullptr;
    }
    std::lock_guard<std::mutex> g(lk->lock);
    res = lk->result;
    lk->result = nullptr;
    return res;
}

// Connects to one address without blocking: the descriptor, -1 when it
// failed, -2 when the reader was stopped.
int connect_one(TcpSocket *s, const addrinfo *ai)
{
    int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0)
        return -1;
    if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0)
        return fd;
    if (errno != EINPROGRESS && errno != EINTR) {
        close(fd);
        return -1;
    }
    int ev = wait_event(s, fd, POLLOUT, CONNECT_LIMIT_MS);
    if (ev < 0) {
        close(fd);
        return -2;
    }
    int err = 0;
    socklen_t len = sizeof err;
    if (ev == 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void set_state(TcpSocket *s, int state)
{
    s->state.store(state);
    idle_wake();  // the program notices the change at once
}

void reader_run(TcpSocket *s)
{
    bool stopped = false;
    addrinfo *res = resolve(s, &stopped);
    if (stopped)
        return;
    int fd = -1;
    for (const addrinfo *ai = res; ai && fd < 0; ai = ai->ai_next) {
        fd = connect_one(s, ai);
        if (fd == -2) {
            freeaddrinfo(res);
            return;
        }
    }
    if (res)
        freeaddrinfo(res);
    if (fd < 0) {
        set_state(s, TCPSOCK_DOWN);
        return;
    }
    {
        std::lock_guard<std::mutex> g(s->send_lock);
        s->fd = fd;
    }
    set_state(s, TCPSOCK_UP);
    bool full = false;
    for (;;) {
        uint8_t buf[4096];
        size_t want = sizeof buf;
        if (s->room) {
            want = std::min(want, s->room(s->context));
            if (want == 0) {
                // The receiver is full: the program is woken (once) to take
                // what it holds, and the bytes wait in the connection meanwhile.
                if (!full)
                    idle_wake();
                full = true;
                if (stop_within(s, RECEIVE_ROOM_MS))
                    return;
                continue;
            }
            full = false;
        }
        int ev = wait_event(s, fd, POLLIN, -1);
        if (ev < 0)
            return;
        ssize_t got = read(fd, buf, want);
        if (got > 0) {
            s->on_receive(s, s->context, buf, static_cast<size_t>(got));
            idle_wake();
            continue;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        set_state(s, TCPSOCK_DOWN);  // closed by the far end, or lost
        return;
    }
}

} // namespace

int tcpsock_is_numeric(const char *host)
{
    if (!host || !*host)
        return 0;
    if (is_localhost(host))
        return 1;
    in6_addr a6;
    in_addr a4;
    return inet_pton(AF_INET, host, &a4) == 1 || inet_pton(AF_INET6, host, &a6) == 1 ? 1 : 0;
}

TcpSocket *tcpsock_connect(const char *host, uint16_t port, TcpReceive on_receive, TcpRoom room, void *context)
{
    if (!host || !*host || port == 0 || !on_receive)
        return nullptr;
    auto *s = new TcpSocket;
    s->host = host;
    s->port = port;
    s->on_receive = on_receive;
    s->room = room;
    s->context = context;
    if (pipe2(s->stop, O_CLOEXEC) != 0) {
        delete s;
        return nullptr;
    }
    try {
        s->thread = std::thread(reader_run, s);
    } catch (...) {
        close(s->stop[0]);
        close(s->stop[1]);
        delete s;
        return nullptr;
    }
    return s;
}

int tcpsock_state(const TcpSocket *s)
{
    return s ? s->state.load() : TCPSOCK_DOWN;
}

int tcpsock_send(TcpSocket *s, const uint8_t *bytes, size_t count)
{
    if (!s || s->state.load() != TCPSOCK_UP)
        return -1;
    std::lock_guard<std::mutex> g(s->send_lock);
    if (s->fd < 0)
        return -1;
    while (count > 0) {
        ssize_t n = send(s->fd, bytes, count, MSG_NOSIGNAL);
        if (n > 0) {
            bytes += n;
            count -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{s->fd, POLLOUT, 0};
            if (poll(&p, 1, SEND_ROOM_MS) == 1 && (p.revents & POLLOUT))
                continue;
        }
        return -1;
    }
    return 0;
}

void tcpsock_close(TcpSocket *s)
{
    if (!s)
        return;
    char c = 0;
    while (write(s->stop[1], &c, 1) < 0 && errno == EINTR) {
    }
    s->thread.join();
    close(s->stop[0]);
    close(s->stop[1]);
    if (s->fd >= 0)
        close(s->fd);
    delete s;
}
