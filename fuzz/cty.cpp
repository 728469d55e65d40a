// INFO\CTY.DAT, the country file: its index is built and loaded
// (dxcc_setup), then calls are looked up in it.
#include <filesystem>

#include "fuzz/support/fuzz_dir.h"
#include "lists/dxcc.h"
#include "model/config.h"
#include "model/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_dir();
    settings_reset();
    dxcc_reset();
    std::filesystem::create_directories("INTERNAL");
    std::filesystem::remove("INTERNAL/CTY.DAT");
    fuzz_put("INFO/CTY.DAT", data, size);
    dxcc_setup(1, "CTY.DAT");
    for (const char *call : {"SM5ABC", "OH2ABC/P", "DL1AAA", "W1AW", "VP8/G4ABC", "=", "0"}) {
        const int n = dxcc_number(call);
        dxcc_country_name(0, n);
        dxcc_country_name(1, n);
        dxcc_country_bearing(n);
        dxcc_find(call);
    }
    dxcc_reset();
    return 0;
}
