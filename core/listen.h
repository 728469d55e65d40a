// The wiring of the program's parts: the receivers of the log's events for
// a contest run (what the program does after a QSO is committed, whatever
// its origin), and the ports through which lower parts reach higher ones.
#pragma once

// Fills the ports: the entry line and the start menu's tools.
void wire_ports();

// On: the call lookup, the station network and the log window receive the
// log's events; off: none does.
void run_listeners(bool on);
