// INTERNAL\TERM.SET, the terminal's settings (type, port, line end, ...),
// read as the terminal starts; without serial ports (option -P) the start
// reads them only.
#include "fuzz/support/fuzz_dir.h"
#include "model/settings.h"
#include "serial/term.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_dir();
    fuzz_put("INTERNAL/TERM.SET", data, size);
    my.serial_allowed = 0;  // never a real serial port
    term_init(1);
    return 0;
}
