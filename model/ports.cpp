// The ports' records, filled by core at start.
#include "model/ports.h"

EntryPort entry_port;
TerminalPort terminal_port;

void entry_new_call_loc(const char *call, const char *locator, int source)
{
    if (entry_port.new_call_loc)
        entry_port.new_call_loc(call, locator, source);
}

int entry_band_to(int band) { return entry_port.band_to ? entry_port.band_to(band) : 0; }

int entry_saving() { return entry_port.saving ? entry_port.saving() : 0; }
