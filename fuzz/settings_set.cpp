// INTERNAL\DORVEN.SET, the program's own settings (set_dorven).
#include "fuzz/support/fuzz_dir.h"
#include "model/config.h"
#include "model/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_dir();
    // Reset before and after the read so that no setting from one input carries into the next.
    settings_reset();
    fuzz_put("INTERNAL/DORVEN.SET", data, size);
    set_dorven(1, "INTERNAL\\DORVEN.SET");
    settings_reset();
    return 0;
}
