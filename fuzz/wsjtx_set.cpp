// INTERNAL\WSJTX.SET, the settings of the link to the digital-mode programs.
#include "fuzz/support/fuzz_dir.h"
#include "net/wsjtx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_dir();
    fuzz_put("INTERNAL/WSJTX.SET", data, size);
    WsjtxSetup s;
    wsjtx_setup_read(&s);
    return 0;
}
