// One line of DORVEN.LOG as the log reader decodes it (decode_of_log).
#include <string>

#include "fuzz/support/fuzz_dir.h"
#include "log/logfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_sample_contest();
    const std::string line = fuzz_bytes(data, size);
    int index = -1;
    decode_of_log(line.c_str(), &index);
    return 0;
}
