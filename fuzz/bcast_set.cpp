// INTERNAL\UDPBCAST.SET, the settings of the UDP broadcasts.
#include "fuzz/support/fuzz_dir.h"
#include "net/bcast.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_dir();
    fuzz_put("INTERNAL/UDPBCAST.SET", data, size);
    BcastSetup s;
    bcast_setup_read(&s);
    return 0;
}
