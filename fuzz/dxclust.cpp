// Lines of a DX cluster (spots, talk, announcements) as the terminal hands
// them to the DX cluster window (dx_information).
#include <string>

#include "fuzz/support/contest_run.h"
#include "net/dnet.h"
#include "net/dxclust.h"
#include "tests/support/dx_settings.h"

namespace {
int drop(const char *) { return 0; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    contest_run_start();
    loggen[my.qso_current]->band = 1;  // 144 MHz
    dx_set_send(drop);
    TempWorkDir::put("INTERNAL/DXCL.SET", dx_settings_file(1));
    dx_init(3);
    int mode = 1;
    for (const std::string &line : input_lines(data, size)) {
        dx_information(line.c_str(), mode);
        mode = mode % 3 + 1;
    }
    dx_reset();
    dnet_ListCall(0, nullptr);
    contest_run_stop();
    return 0;
}
