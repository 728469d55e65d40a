// A:D_DIRSET.DAT, the contest directory named on an import floppy; the
// import (lsm_import) reads it and makes the directories it names.
#include <cstdlib>

#include "core/mainmenu.h"
#include "fuzz/support/fuzz_dir.h"
#include "model/config.h"
#include "model/settings.h"
#include "platform/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ::unsetenv("DORVEN_A");  // the floppy A: is A/ of the working directory
    fuzz_dir();
    fuzz_screen();
    fuzz_clear_dir();
    settings_reset();
    config_records_reset();
    fuzz_put("A/D_DIRSET.DAT", data, size);
    if (headless_keys_left() == 0)
        headless_key(0x011B);  // Esc: an existing contest is never overwritten
    lsm_import();
    key_reset();
    win_reset();
    settings_reset();
    config_records_reset();
    return 0;
}
