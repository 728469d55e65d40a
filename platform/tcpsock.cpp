#include "platform/tcpsock.h"

#include "platform/keyboard.h"
#include "platform/sockaddr.h"

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <vector>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int CONNECT_LIMIT_MS = 20000;  // a connect that takes longer counts as failed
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

} // namespace

// One block of the send queue.
struct OutBlock {
    std::vector<uint8_t> bytes;
    size_t sent = 0;    // bytes of it the connection took
    bool kept = false;  // the operator's own: never dropped
};

struct TcpSocket {
    std::string host;
    uint16_t port = 0;
    TcpReceive on_receive = nullptr;
    TcpRoom room = nullptr;
    void *context = nullptr;
    std::atomic<int> state{TCPSOCK_CONNECTING};
    mutable std::mutex send_lock;  // guards fd for senders, the queue and its counts
    int fd = -1;           // set by the reader under send_lock, closed after the join
    std::deque<OutBlock> out;
    size_t queued = 0;     // bytes in `out` not yet taken by the connection
    uint64_t dropped = 0;  // chatter bytes dropped from `out`
    int stop[2] = {-1, -1};
    int kick[2] = {-1, -1};  // a byte tells the reader that the queue has grown
    std::thread thread;
};

namespace {

// Waits for the stop signal, a kick of the send queue (when kicks count) or
// the descriptor's events, at most ms (-1 for ever): the revents of the
// descriptor, 0 on timeout or a kick, -1 when stopped.
int wait_for(TcpSocket *s, int fd, short events, int ms, bool kicks)
{
    for (;;) {
        pollfd p[3] = {{s->stop[0], POLLIN, 0}, {fd, events, 0}, {s->kick[0], POLLIN, 0}};
        int n = poll(p, kicks ? 3 : 2, ms);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (p[0].revents)
            return -1;
        if (kicks && p[2].revents) {
            char buf[64];
            while (read(s->kick[0], buf, sizeof buf) > 0) {
            }
        }
        return n == 0 ? 0 : p[1].revents;
    }
}

// The waits of the connecting thread (the stop signal or the descriptor) and
// of the reader (a kick of the send queue wakes it too).
int wait_event(TcpSocket *s, int fd, short events, int ms) { return wait_for(s, fd, events, ms, false); }
int wait_io(TcpSocket *s, int fd, short events, int ms) { return wait_for(s, fd, events, ms, true); }

// Writes what the connection takes now from the queue (send_lock held):
// false when the connection failed.
bool flush_locked(TcpSocket *s)
{
    while (!s->out.empty()) {
        OutBlock &b = s->out.front();
        ssize_t n = send(s->fd, b.bytes.data() + b.sent, b.bytes.size() - b.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            b.sent += static_cast<size_t>(n);
            s->queued -= static_cast<size_t>(n);
            if (b.sent == b.bytes.size())
                s->out.pop_front();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

// Drops the oldest chatter while the queue is over its bound (send_lock
// held). A block that has begun to go out stays whole: the node never
// gets half a command.
void bound_locked(TcpSocket *s)
{
    for (auto it = s->out.begin(); it != s->out.end() && s->queued > TCPSOCK_QUEUE_MAX;) {
        if (it->kept || it->sent > 0) {
            ++it;
            continue;
        }
        s->queued -= it->bytes.size();
        s->dropped += it->bytes.size();
        it = s->out.erase(it);
    }
}

bool has_queued(TcpSocket *s)
{
    std::lock_guard<std::mutex> g(s->send_lock);
    return !s->out.empty();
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
    if (sockaddr_is_localhost(s->host.c_str())) {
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
            } else {
                full = false;
            }
        }
        const bool sending = has_queued(s);
        const short events = static_cast<short>((want > 0 ? POLLIN : 0) | (sending ? POLLOUT : 0));
        int ev = wait_io(s, fd, events, want > 0 ? -1 : RECEIVE_ROOM_MS);
        if (ev < 0)
            return;
        if (ev & POLLOUT) {
            std::lock_guard<std::mutex> g(s->send_lock);
            if (!flush_locked(s)) {
                set_state(s, TCPSOCK_DOWN);  // lost
                return;
            }
        }
        if (want == 0) {
            // A broken connection with a full receiver: look again later,
            // the bytes it still holds are read first.
            if ((ev & (POLLHUP | POLLERR)) && !(ev & POLLOUT) && stop_within(s, RECEIVE_ROOM_MS))
                return;
            continue;
        }
        if (!(ev & (POLLIN | POLLHUP | POLLERR)))
            continue;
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
    if (sockaddr_is_localhost(host))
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
    if (pipe2(s->kick, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(s->stop[0]);
        close(s->stop[1]);
        delete s;
        return nullptr;
    }
    try {
        s->thread = std::thread(reader_run, s);
    } catch (...) {
        for (int fd : {s->stop[0], s->stop[1], s->kick[0], s->kick[1]})
            close(fd);
        delete s;
        return nullptr;
    }
    return s;
}

int tcpsock_state(const TcpSocket *s)
{
    return s ? s->state.load() : TCPSOCK_DOWN;
}

int tcpsock_send(TcpSocket *s, const uint8_t *bytes, size_t count, int kept)
{
    if (!s || s->state.load() != TCPSOCK_UP)
        return -1;
    std::lock_guard<std::mutex> g(s->send_lock);
    if (s->fd < 0)
        return -1;
    if (count == 0)
        return 0;
    OutBlock b;
    b.bytes.assign(bytes, bytes + count);
    b.kept = kept != 0;
    s->out.push_back(std::move(b));
    s->queued += count;
    bound_locked(s);
    if (!flush_locked(s))
        return -1;
    if (!s->out.empty()) {
        // The reader writes the rest when the connection has room.
        char c = 1;
        (void)!write(s->kick[1], &c, 1);  // a full pipe already wakes the reader
    }
    return 0;
}

uint64_t tcpsock_dropped(const TcpSocket *s)
{
    if (!s)
        return 0;
    std::lock_guard<std::mutex> g(s->send_lock);
    return s->dropped;
}

size_t tcpsock_queued(const TcpSocket *s)
{
    if (!s)
        return 0;
    std::lock_guard<std::mutex> g(s->send_lock);
    return s->queued;
}

void tcpsock_close(TcpSocket *s)
{
    if (!s)
        return;
    char c = 0;
    while (write(s->stop[1], &c, 1) < 0 && errno == EINTR) {
    }
    s->thread.join();
    for (int fd : {s->stop[0], s->stop[1], s->kick[0], s->kick[1]})
        close(fd);
    if (s->fd >= 0)
        close(s->fd);
    delete s;
}
