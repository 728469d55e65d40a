// INTERNAL\TERM.SET, the terminal's settings (type, port, line end, ...),
// read when the terminal starts; its key memories (TERMKEY) stay as made.
#include "fuzz/support/contest_run.h"
#include "fuzz/support/loop_socket.h"
#include "net/dnet.h"
#include "net/dxclust.h"
#include "serial/term.h"

namespace {
int drop(const char *) { return 0; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    contest_run_start();
    term_reset();
    my.serial_allowed = 0;  // never a real serial port
    fuzz_put("INTERNAL/TERM.SET", data, size);
    TempWorkDir::put("INTERNAL/TERMTCP.SET", "HOST=127.0.0.1\r\nPORT=7300\r\n");
    dx_set_send(drop);
    dnet_send_hook(drop);
    term_init(1);
    key_check();
    term_init(0);
    dx_reset();
    dnet_init(0);
    dnet_send_hook(nullptr);
    dnet_ListCall(0, nullptr);
    term_reset();
    contest_run_stop();
    return 0;
}
