// The band file (INTERNAL\DORVEN.PMB and the templates' CONFIG\<name>.PMB):
// band, MHz, EDIF, conf, mode and propagation lines (bmp_init). A list the
// tables cannot take ends the program with "Init ... info" by design.
#include "bands/bands.h"
#include "fuzz/support/fatal_exit.h"
#include "fuzz/support/fuzz_dir.h"
#include "model/config.h"
#include "model/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_dir();
    settings_reset();
    config_records_reset();
    bmp_reset();
    fuzz_put("INTERNAL/DORVEN.PMB", data, size);
    const bool ended = fuzz_fatal_caught([] { bmp_init("", "INTERNAL\\"); });
    if (!ended) {
        // What the program asks of the tables it read.
        for (int kind = BMP_BAND; kind <= BMP_PROP; ++kind)
            for (int slot = 0; slot < 20; ++slot)
                bmp_text(kind, slot);
        for (int slot = 0; slot < 20; ++slot)
            band_of_fq(1, mhz_of_band(slot));
        cbc_read();
    }
    bmp_clear();
    bmp_reset();
    return 0;
}
