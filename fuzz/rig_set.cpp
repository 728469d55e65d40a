// INTERNAL\RIGCTL.SET, the settings of the rig daemon link.
#include "fuzz/support/fuzz_dir.h"
#include "serial/rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_dir();
    fuzz_put("INTERNAL/RIGCTL.SET", data, size);
    RigSetup s;
    rig_setup_read(&s);
    return 0;
}
