// One datagram of the digital-mode programs' UDP protocol (WSJT-X, JTDX,
// MSHV) read by the link's reader, and the calls taken from a decode's text.
#include <string>

#include "net/wsjtxmsg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    WsjtxMessage m;
    if (wsjtx_read(data, size, &m) == WSJTX_OK && m.type == WSJTX_DECODE) {
        std::string calls[8];
        wsjtx_message_calls(m.message, calls, 8);
    }
    return 0;
}
