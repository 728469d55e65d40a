// INTERNAL\ROTCTL.SET, the settings of the rotator daemon link.
#include "fuzz/support/fuzz_dir.h"
#include "serial/rotator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_dir();
    fuzz_put("INTERNAL/ROTCTL.SET", data, size);
    RotSetup s;
    rot_setup_read(&s);
    return 0;
}
