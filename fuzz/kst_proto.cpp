// Lines of the VHF chat's protocol taken apart one by one, and as the
// operator's typed line split at its addressee.
#include <string>

#include "fuzz/support/contest_run.h"
#include "net/kstproto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (const std::string &line : input_lines(data, size)) {
        kst_parse(line);
        std::string call, text;
        kst_split_addressee(line, &call, &text);
    }
    return 0;
}
