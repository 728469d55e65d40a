// One line of DORVEN.LOG as the log reader decodes it (decode_of_log).
#include <string>

#include "fuzz/support/fuzz_dir.h"
#include "log/logfile.h"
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
    int index = -1;
    decode_of_log(line.c_str(), &index);
    return 0;
}
