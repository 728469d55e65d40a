// Rig control through Hamlib's rig daemon (rigctld) over TCP. The settings
// are kept in INTERNAL\RIGCTL.SET, a text file of three CR LF lines "ON=0"
// or "ON=1", "HOST=<name or address>" and "PORT=<1..65535>" (the host as
// serial/tcplink.h allows it); a missing or damaged file gives the
// defaults (off, 127.0.0.1, 4532). Lines "OFFSET_<band>=<MHz>" follow for
// the bands with a transverter offset (a band without one has 0; a
// damaged value is 0).
//
// In a contest run with rig control on, the rig's frequency is read once a
// second ("f"). The rig's frequency plus the offset of the entry line's
// band is the QSO's frequency: the new-QSO entry line takes it, and its
// band follows when the frequency lies on another band of the log (the
// band table's frequency rule); a frequency that does not lie on the
// entry line's band is none (as without a rig). An older QSO being edited
// is never changed. A spot or beacon picked into the entry line tunes the
// rig ("F <Hz>", the offset of the frequency's band taken off). While the
// daemon is absent or silent the status line shows " NO RIG ".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serial/hamlink.h"

// The transverter offset of one band: the rig's frequency plus it is the
// frequency on the band.
struct RigOffset {
    std::string band;  // the band's name ("144M"), as the band table has it
    double mhz = 0;
};

struct RigSetup {
    int on = 0;                   // 1: rig control on
    char host[HAMLINK_HOST_MAX + 1] = "127.0.0.1";  // name or address, zero-terminated
    uint16_t port = 4532;
    std::vector<RigOffset> offsets;  // bands with an offset other than 0
};

// The largest offset in MHz either way (a larger value in the file is damaged).
constexpr double RIG_OFFSET_MAX = 300000.0;

// How often the rig's frequency is read.
constexpr int RIG_POLL_MS = 1000;

// Reads INTERNAL\RIGCTL.SET; the defaults when it is missing or damaged. 1 read, 0 defaults.
int rig_setup_read(RigSetup *setup);
// Writes it whole (temporary file and rename); 1 done, 0 failed or refused
// (a host or port that may not be used is never written).
int rig_setup_write(const RigSetup *setup);
// The offset in MHz of a band slot of the band table (0 when it has none).
double rig_offset_mhz(const RigSetup *setup, int band);
// The " Rig control " menu on rig control, host and port and the
// " Offset MHz " of each band of the band table; 1 when changed
// (the changed settings are then written and, in a contest run, the link
// is started again with them).
int rig_setup_edit();

// Contest start (1): reads the settings and, with rig control on, starts
// the link; contest end (0): stops it. 1 when the link runs, else 0.
int rig_init(int on);
// Tunes the rig to a frequency in MHz ("F <Hz>"): 0 sent, -1 when rig
// control is off, the rig is not connected or the frequency is not one.
int rig_tune(double mhz);
// The frequency last read from the rig in Hz, 0 when none.
int64_t rig_frequency();
// The state of the link to the daemon (serial/hamlink.h): HAMLINK_OFF
// while rig control is off or no contest runs.
int rig_link_state();
// The idle work of rig control (registered in the idle chain while a
// contest runs): polls the link, asks for the frequency once a second.
void rig_idle();

// Tests: stops the link and forgets the settings.
void rig_reset();
