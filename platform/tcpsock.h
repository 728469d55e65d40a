// TCP connections of the operating system for the terminal's link to a DX
// cluster or node: a connection made without ever blocking the program, a
// reader thread that plays the part of the receive interrupt, and sends
// that the program and the reader may both make without ever waiting: the
// bytes join a bounded send queue that the reader writes out as the
// connection takes them.
#pragma once

#include <cstddef>
#include <cstdint>

// The state of a connection.
constexpr int TCPSOCK_CONNECTING = 0;  // name lookup or connect under way
constexpr int TCPSOCK_UP = 1;          // connected
constexpr int TCPSOCK_DOWN = 2;        // refused, failed, closed by the far end or lost

struct TcpSocket;

// Called on the reader's thread with each block of received bytes; it may
// send on the connection (tcpsock_send) and must do nothing else that waits.
using TcpReceive = void (*)(TcpSocket *sock, void *context, const uint8_t *bytes, size_t count);
// How many bytes the receiver can take now (called on the reader's thread).
// While it is 0 the reader leaves the bytes with the connection, whose own
// flow control then holds the far end: nothing received is ever dropped.
using TcpRoom = size_t (*)(void *context);

// 1 when the host is a numeric address (IPv4 or IPv6) or "localhost": these
// are known without a name lookup; else 0.
int tcpsock_is_numeric(const char *host);
// Starts connecting to host:port and returns at once: a numeric address or
// "localhost" is taken as it is, any other name is looked up away from the
// program. The reader reads at most what room allows (null: no limit), hands
// the bytes to on_receive, then wakes the idle wait. Null when no thread
// could be started.
TcpSocket *tcpsock_connect(const char *host, uint16_t port, TcpReceive on_receive, TcpRoom room, void *context);
// The state of the connection (TCPSOCK_...).
int tcpsock_state(const TcpSocket *sock);
// Bytes of the send queue beyond which the oldest chatter is dropped.
constexpr size_t TCPSOCK_QUEUE_MAX = 64 * 1024;

// Sends bytes on a connection that is up and returns at once: what the
// connection cannot take now waits in the send queue. kept 1 marks the
// operator's own bytes (typed lines), which are never dropped; the rest is
// network chatter, of which the oldest is dropped (and counted) while the
// queue holds more than TCPSOCK_QUEUE_MAX bytes. 0 sent or queued, -1 when
// not connected (nothing queued) or the connection failed.
int tcpsock_send(TcpSocket *sock, const uint8_t *bytes, size_t count, int kept = 0);
// Bytes of chatter dropped from the connection's send queue so far.
uint64_t tcpsock_dropped(const TcpSocket *sock);
// Bytes waiting in the connection's send queue.
size_t tcpsock_queued(const TcpSocket *sock);
// Stops the reader and waits until its thread has ended, then closes the
// connection and frees it. Null does nothing.
void tcpsock_close(TcpSocket *sock);
