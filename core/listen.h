// The receivers of the log's events, wired once for a contest run: what the
// program does after a QSO is committed, whatever its origin.
#pragma once

// On: the call lookup, the station network and the log window receive the
// log's events; off: none does.
void run_listeners(bool on);
