// The byte stream of the VHF chat's server to the chat link, in the sample
// contest: the login, messages into the window's list and KST.TXT, the user
// list placed by distance and bearing and offered to the call lookup.
#include <cstdlib>
#include <cstring>

#include "fuzz/support/contest_run.h"
#include "fuzz/support/loop_socket.h"
#include "net/kst.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    contest_run_start();
    std::strcpy(station.locator, "JO99AA");
    TempWorkDir::put("INTERNAL/KST.SET", "ON=1\r\nHOST=127.0.0.1\r\nPORT=23001\r\nROOM=2\r\nPASSWORD=x\r\n");
    if (kst_init(1) != 1)
        std::abort();  // the link did not start: nothing would be read
    kst_idle();  // connected
    loop_socket_receive(data, size, kst_idle);
    kst_idle();
    for (int sort = 0; sort < 2; ++sort)
        for (int filter = 0; filter < 4; ++filter) {
            kst_set_view(sort, filter);
            kst_user_view();
        }
    kst_init(0);
    kst_reset();
    contest_run_stop();
    return 0;
}
