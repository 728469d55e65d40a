// The checks of the entry line: each field when the cursor leaves it, the
// whole QSO when it is saved (problems shown with "[OK=Enter]"), and the
// automatic mode and propagation switching that the reports give.
#pragma once

// The check of the entry-line field just left (0 time, 1 call, 2 report
// sent, 3 report received, 4 number received, 5 message, 6 locator):
// non-zero when it has a problem (the call: the duplicate's number, or 1;
// the received report: -1 when good and the time of a new QSO was taken).
int log_check(int field);
// The save-time sequence: 1 when the QSO was saved, 0 when the operator was
// sent back to a field or the QSO could not be written.
int log_save();
// Sets the entry QSO's mode and propagation from a report.
void switch_mode(const char *report);
