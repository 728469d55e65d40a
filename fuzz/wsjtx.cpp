// The datagrams of a digital-mode program heard by the link, in the sample
// contest: QSOs logged through the commit path, Status shown, decodes
// answered with highlights (sent to a socket of the target's that nobody
// reads). The link listens on 127.0.0.1 as in a run; the input is split
// into datagrams at each magic number, as a program sends them one by one,
// and handed to the link as if they came from that socket.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/support/contest_run.h"
#include "net/wsjtx.h"
#include "net/wsjtxmsg.h"
#include "platform/udpsock.h"

namespace {
const uint8_t kMagic[4] = {0xad, 0xbc, 0xcb, 0xda};

bool magic_at(const uint8_t *data, size_t size, size_t at)
{
    return at + 4 <= size && std::memcmp(data + at, kMagic, 4) == 0;
}

// The digital-mode program: a socket open for the whole run, and its address.
struct Program {
    UdpSocket *sock = nullptr;
    UdpPeer peer;
};

const UdpPeer &program()
{
    static const Program p = [] {
        Program made;
        made.sock = udpsock_open("127.0.0.1", 0);
        if (!made.sock || udpsock_peer("127.0.0.1", udpsock_port(made.sock), &made.peer) != 1)
            std::abort();
        return made;
    }();
    return p.peer;
}

// Starts the link listening on a port of 127.0.0.1 free now.
void start_link()
{
    UdpSocket *probe = udpsock_open("127.0.0.1", 0);
    if (!probe)
        std::abort();
    const uint16_t port = udpsock_port(probe);
    udpsock_close(probe);
    TempWorkDir::put("INTERNAL/WSJTX.SET", "ON=1\r\nHOST=127.0.0.1\r\nPORT=" + std::to_string(port) + "\r\n");
    if (wsjtx_init(1) != 1)
        std::abort();  // the link did not start: no decode would be answered
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const UdpPeer &from = program();
    contest_run_start();
    start_link();
    size_t at = 0;
    while (at < size) {
        size_t end = at + 1;
        while (end < size && !magic_at(data, size, end))
            ++end;
        wsjtx_packet(data + at, end - at, &from);
        wsjtx_idle();
        at = end;
    }
    wsjtx_init(0);
    wsjtx_reset();
    contest_run_stop();
    return 0;
}
