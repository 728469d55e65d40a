// Replies of the rig daemon rigctld to the rig link's frequency questions
// ("f"): the link's reply reader (serial/hamlink.cpp) and the rig's use of
// the frequency on the entry line (serial/rig.cpp).
#include <cstdlib>

#include "fuzz/support/contest_run.h"
#include "fuzz/support/daemon_replies.h"
#include "serial/rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    contest_run_start();
    TempWorkDir::put("INTERNAL/RIGCTL.SET", "ON=1\r\nHOST=127.0.0.1\r\nPORT=4532\r\n");
    if (rig_init(1) != 1)
        std::abort();  // the link did not start: nothing would be read
    daemon_replies(data, size, rig_idle, RIG_POLL_MS);
    rig_init(0);
    rig_reset();
    contest_run_stop();
    return 0;
}
