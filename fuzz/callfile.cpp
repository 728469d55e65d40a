// INFO\CALLFILE\<name>.TXT, the call file, read, sorted and named at
// contest start (lookup_start_end).
#include "core/listen.h"
#include "fuzz/support/fuzz_dir.h"
#include "lookup/callfile.h"
#include "tests/support/contest_fixture.h"
#include "util/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        fuzz_dir();
        fuzz_screen();
        wire_ports();  // the lookup window reached through its port, as at start
        return true;
    }();
    (void)ready;
    settings_reset();
    config_records_reset();
    bmp_reset();
    lookup_reset();
    sample_contest_bands();
    copy_text(my.callfile_name, "TEST");
    TempWorkDir::put("INTERNAL/.keep", "");
    fuzz_put("INFO/CALLFILE/TEST.TXT", data, size);
    lookup_start_end(1);
    calc_lookup_all();
    lookup_reset();
    key_reset();
    win_reset();
    bmp_clear();
    bmp_reset();
    return 0;
}
