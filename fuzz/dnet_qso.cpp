// One D*QSO message of the station network taken apart (dnet_parse_qso).
#include <string>

#include "fuzz/support/fuzz_dir.h"
#include "net/dnet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_sample_contest();
    const std::string line = fuzz_bytes(data, size);
    NetQso qso{};
    dnet_parse_qso(line.c_str(), &qso);
    return 0;
}
