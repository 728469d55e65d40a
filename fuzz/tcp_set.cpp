// INTERNAL\TERMTCP.SET, the settings of the terminal's TCP link.
#include "fuzz/support/fuzz_dir.h"
#include "serial/tcplink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_dir();
    fuzz_put("INTERNAL/TERMTCP.SET", data, size);
    TcpSetup s;
    tcp_setup_read(&s);
    return 0;
}
