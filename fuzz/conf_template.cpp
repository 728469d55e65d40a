// The templates of CONFIG\: contest (.CNF), station (.STN, with its station
// info file) and address (.ADR), read by conf_template_rw. The first byte
// picks the kind, the rest is the file.
#include "core/conf.h"
#include "fuzz/support/fuzz_dir.h"
#include "tests/support/contest_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const char *const kExt[3] = {".CNF", ".STN", ".ADR"};
    const int kind = data[0] % 3;
    fuzz_dir();
    fuzz_screen();
    sample_contest_fresh();
    fuzz_put(std::string("CONFIG/TEST") + kExt[kind], data + 1, size - 1);
    conf_template_rw(1, kind, "TEST");
    conf_reset();
    bmp_clear();
    bmp_reset();
    settings_reset();
    config_records_reset();
    return 0;
}
