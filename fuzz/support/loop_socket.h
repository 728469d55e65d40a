// A connection without a network for the targets of the links: it stands in
// for platform/tcpsock.cpp (the functions the links call are defined here,
// so the linker never takes that file's), is up at once, drops what is sent,
// and hands the input to the link's receive function in the blocks the
// link's room allows -- what the reader thread of a real connection does.
// Include it in one source file of a target only.
#pragma once

#include <algorithm>
#include <functional>

#include "platform/tcpsock.h"

struct TcpSocket {
    TcpReceive on_receive = nullptr;
    TcpRoom room = nullptr;
    void *context = nullptr;
    int state = TCPSOCK_UP;
};

namespace {
TcpSocket *loop_socket = nullptr;  // the connection made last, while open
} // namespace

TcpSocket *tcpsock_connect(const char *, uint16_t, TcpReceive on_receive, TcpRoom room, void *context)
{
    auto *s = new TcpSocket;
    s->on_receive = on_receive;
    s->room = room;
    s->context = context;
    loop_socket = s;
    return s;
}

int tcpsock_state(const TcpSocket *sock) { return sock ? sock->state : TCPSOCK_DOWN; }

int tcpsock_send(TcpSocket *sock, const uint8_t *, size_t, int) { return sock ? 0 : -1; }

uint64_t tcpsock_dropped(const TcpSocket *) { return 0; }

void tcpsock_close(TcpSocket *sock)
{
    if (sock == loop_socket)
        loop_socket = nullptr;
    delete sock;
}

// Hands bytes to the open connection's receiver; while its room is 0,
// drain() runs (the program reading); false when the room stays 0.
inline bool loop_socket_receive(const uint8_t *data, size_t size, const std::function<void()> &drain)
{
    int stuck = 0;
    while (size > 0 && loop_socket) {
        size_t n = loop_socket->room ? std::min(size, loop_socket->room(loop_socket->context)) : size;
        if (n == 0) {
            if (++stuck > 100)
                return false;
            drain();
            continue;
        }
        stuck = 0;
        loop_socket->on_receive(loop_socket, loop_socket->context, data, n);
        data += n;
        size -= n;
    }
    return true;
}
