// INTERNAL\KST.SET, the settings of the VHF chat.
#include "fuzz/support/fuzz_dir.h"
#include "net/kst.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_dir();
    fuzz_put("INTERNAL/KST.SET", data, size);
    KstSetup s;
    kst_setup_read(&s);
    return 0;
}
