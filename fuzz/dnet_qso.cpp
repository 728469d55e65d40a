// One D*QSO message of the station network taken apart (dnet_parse_qso).
#include <string>

#include "fuzz/support/fuzz_dir.h"
#include "net/dnet.h"
#include "tests/support/contest_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        fuzz_dir();
        sample_contest_fresh();
        return true;
    }();
    (void)ready;
    const std::string line = fuzz_bytes(data, size);
    NetQso qso{};
    dnet_parse_qso(line.c_str(), &qso);
    return 0;
}
