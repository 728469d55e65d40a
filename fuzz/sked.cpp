// A sked file of INFO\SKEDFILE\ (time, call, frequency lines), loaded by
// sked_read_file when the operator picks it.
#include "fuzz/support/fuzz_dir.h"
#include "model/config.h"
#include "model/settings.h"
#include "net/sked.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_dir();
    fuzz_screen();
    settings_reset();
    fuzz_put("INFO/SKEDFILE/TEST.TXT", data, size);
    sked_read_file("TEST", nullptr);
    for (int i = 0; i < sked_count(); ++i)
        sked_at(i);
    sked_reset();
    settings_reset();
    return 0;
}
