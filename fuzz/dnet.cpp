// The station network's D* messages (D*QSO, D*MSG, D*ALT, D*CAL) as the
// terminal hands the received lines on (dnet_information).
#include <string>

#include "fuzz/support/contest_run.h"
#include "net/dnet.h"

namespace {
int drop(const char *) { return 0; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    contest_run_start();
    dnet_send_hook(drop);
    dnet_init(2);
    for (const std::string &line : input_lines(data, size))
        dnet_information(line.c_str(), 1);
    dnet_init(0);
    dnet_send_hook(nullptr);
    dnet_ListCall(0, nullptr);
    contest_run_stop();
    return 0;
}
