// The datagrams of a digital-mode program heard by the link, in the sample
// contest: QSOs logged through the commit path, Status shown, decodes
// answered with highlights (nowhere sent). The input is split into
// datagrams at each magic number, as a program sends them one by one.
#include <cstring>

#include "fuzz/support/contest_run.h"
#include "net/wsjtx.h"
#include "net/wsjtxmsg.h"

namespace {
const uint8_t kMagic[4] = {0xad, 0xbc, 0xcb, 0xda};

bool magic_at(const uint8_t *data, size_t size, size_t at)
{
    return at + 4 <= size && std::memcmp(data + at, kMagic, 4) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    contest_run_start();
    wsjtx_init(1);  // no WSJTX.SET: the link is off, its handling in place
    size_t at = 0;
    while (at < size) {
        size_t end = at + 1;
        while (end < size && !magic_at(data, size, end))
            ++end;
        wsjtx_packet(data + at, end - at, nullptr);
        wsjtx_idle();
        at = end;
    }
    wsjtx_init(0);
    wsjtx_reset();
    contest_run_stop();
    return 0;
}
