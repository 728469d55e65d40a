// DORVEN.CFG of a contest directory: contest, station and address parts
// and the contest's band file (go_conf_rw).
#include "core/conf.h"
#include "fuzz/support/fuzz_dir.h"
#include "tests/support/contest_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_dir();
    fuzz_screen();
    sample_contest_fresh();
    fuzz_put("SM5ABC.LOG/20240504.LOG/DORVEN.CFG", data, size);
    go_conf_rw(1, "DORVEN", "SM5ABC.LOG\\20240504.LOG\\");
    conf_reset();
    bmp_clear();
    bmp_reset();
    settings_reset();
    config_records_reset();
    return 0;
}
