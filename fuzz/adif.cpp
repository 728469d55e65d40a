// ADIF text as the digital-mode programs hand it over in a Logged ADIF
// datagram (model/adifread.h).
#include "fuzz/support/fuzz_dir.h"
#include "model/adifread.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    adif_records(fuzz_bytes(data, size));
    return 0;
}
