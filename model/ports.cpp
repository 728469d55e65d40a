// The ports' records, filled by core at start.
#include "model/ports.h"

EntryPort entry_port;
TerminalPort terminal_port;
LookupPort lookup_port;

void entry_new_call_loc(const char *call, const char *locator, int source)
{
    if (entry_port.new_call_loc)
        entry_port.new_call_loc(call, locator, source);
}

// Without a port the answer is 0, the same as a band move that was not done.
int entry_band_to(int band) { return entry_port.band_to ? entry_port.band_to(band) : 0; }

int entry_saving() { return entry_port.saving ? entry_port.saving() : 0; }

void entry_other_station(const char *call, const char *locator, int band)
{
    if (entry_port.other_station)
        entry_port.other_station(call, locator, band);
}

// With no port, even an open request (1) answers 0, which reads as a window that is not open.
int lookup_window_on(int on) { return lookup_port.window ? lookup_port.window(on) : 0; }

void lookup_window_line(const char *text)
{
    if (lookup_port.print)
        lookup_port.print(text);
}

void lookup_window_ready()
{
    if (lookup_port.ready)
        lookup_port.ready();
}

int lookup_search_code(int code) { return lookup_port.search ? lookup_port.search(code) : 0; }

// Only the port's function writes call and loc; with no port they are left as the caller had them
// and the answer is 0.
int lookup_sole_station(char *call, char *loc) { return lookup_port.sole_station ? lookup_port.sole_station(call, loc) : 0; }
