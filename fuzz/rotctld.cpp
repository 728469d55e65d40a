// Replies of the rotator daemon rotctld to the rotator link's position
// questions ("p"): the link's reply reader (serial/hamlink.cpp) and the
// heading taken from them (serial/rotator.cpp).
#include <cstdlib>

#include "fuzz/support/contest_run.h"
#include "fuzz/support/daemon_replies.h"
#include "serial/rotator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    contest_run_start();
    TempWorkDir::put("INTERNAL/ROTCTL.SET", "ON=1\r\nHOST=127.0.0.1\r\nPORT=4533\r\n");
    if (rot_init(1) != 1)
        std::abort();  // the link did not start: nothing would be read
    daemon_replies(data, size, rot_idle, ROT_POLL_MS);
    rot_init(0);
    rot_reset();
    contest_run_stop();
    return 0;
}
