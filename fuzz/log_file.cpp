// DORVEN.LOG of a contest directory, read at contest start (read_log).
#include <cstring>

#include "fuzz/support/fuzz_dir.h"
#include "log/logfile.h"
#include "log/share.h"
#include "tests/support/contest_fixture.h"

namespace {
// Given to the log as its renumber question: every question is answered 1, so the read never waits
// on a key.
int renumber_yes() { return 1; }
void no_wait(int) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_dir();
    sample_contest_fresh();
    // The program's backslash form of the directory the input is written into below with '/'.
    std::strcpy(logfile.contest_dir, "SM5ABC.LOG\\20240504.LOG\\");
    log_set_renumber_question(renumber_yes);
    share_set_wait(no_wait);
    fuzz_put("SM5ABC.LOG/20240504.LOG/DORVEN.LOG", data, size);
    // The log is read only when opening it succeeded.
    if (log_file_start_end(1))
        read_log();
    log_file_start_end(0);
    logfile_reset();
    bmp_clear();
    bmp_reset();
    settings_reset();
    config_records_reset();
    return 0;
}
