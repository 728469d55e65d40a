// DORVEN.USE, the last-contest record of a contest directory
// (rw_logsetting_file with the contest directory's copy).
#include <cstring>

#include "fuzz/support/fuzz_dir.h"
#include "model/config.h"
#include "model/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_dir();
    settings_reset();
    config_records_reset();
    std::strcpy(logfile.contest_dir, "SM5ABC.LOG\\20240504.LOG\\");
    fuzz_put("SM5ABC.LOG/20240504.LOG/DORVEN.USE", data, size);
    rw_logsetting_file(LOGSET_CONTEST_USE + LOGSET_READ);
    settings_reset();
    config_records_reset();
    return 0;
}
