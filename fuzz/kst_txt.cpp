// KST.TXT, the VHF chat's journal in the contest directory, read back at
// the contest start.
#include "fuzz/support/contest_run.h"
#include "model/settings.h"
#include "net/kst.h"
#include "platform/fs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    contest_run_start();
    fuzz_put(fs_host_path(std::string(logfile.contest_dir) + "KST.TXT"), data, size);
    kst_init(1);  // no KST.SET: the link is off, the journal read
    kst_messages();
    kst_init(0);
    kst_reset();
    contest_run_stop();
    return 0;
}
