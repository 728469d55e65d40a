// The byte stream of the terminal's telnet link to a DX cluster or node:
// telnet commands and text through the link's receiver (serial/tcplink.cpp)
// into the terminal, which cuts the lines and hands them to the DX cluster
// window and the station network (terminal type 5: both).
#include <cstdlib>
#include <string>

#include "fuzz/support/contest_run.h"
#include "fuzz/support/loop_socket.h"
#include "net/dnet.h"
#include "net/dxclust.h"
#include "serial/serial.h"
#include "serial/tcplink.h"
#include "serial/term.h"

namespace {

void put_term_set()
{
    std::string b(38, '\0');
    b[0] = 5;                               // DX cluster and station network
    b[2] = static_cast<char>(TERM_PORT_TCP);
    TempWorkDir::put("INTERNAL/TERM.SET", b);
    TempWorkDir::put("INTERNAL/TERMTCP.SET", "HOST=127.0.0.1\r\nPORT=7300\r\n");
}

int drop(const char *) { return 0; }

// Receive passes until the ring of the link is empty (bounded).
void drain()
{
    for (int i = 0; i < 64; ++i) {
        const int room = serial_room(SERIAL_TCP);
        key_check();
        if (serial_room(SERIAL_TCP) == room)
            break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    contest_run_start();
    term_reset();
    my.serial_allowed = 1;
    my.term_port = 1;
    my.has_login_text = true;
    put_term_set();
    dx_set_send(drop);
    dnet_send_hook(drop);
    if (term_init(1) <= 0)
        std::abort();  // the terminal did not start: nothing would be read
    drain();
    loop_socket_receive(data, size, drain);
    drain();
    term_init(0);
    dx_reset();
    dnet_init(0);
    dnet_send_hook(nullptr);
    dnet_ListCall(0, nullptr);
    term_reset();
    contest_run_stop();
    return 0;
}
