// Placeholders for the operations of subsystems that are not built yet.
//
// Each placeholder does nothing and reports success, except where noted: the
// program frame and the contest log call them at their places so that a
// contest run works end to end. Every entry here is removed when its
// subsystem lands with the real operation (and its own header).
#pragma once

// --- Call file database ---
// Adds a call to the call lookup base (kind 1/3: worked); 1 when new.
int add_lookup(int kind, const char *call, const char *locator, int band, const char *date);

// --- QSO and multiplier points ---
// Recomputes the points of the current QSO (0) or the whole log (other).
void calc_points(int all);

// --- Log entry window ---
// Opens the next entry line. The placeholder does the data part (the new
// entry record at slot qso_count with the previous QSO's band, mode and
// propagation and its serial number), without any display.
void next_qso();
// Draws the end of the log.
void logend_disp();
// Moves the log window (9999/9998: to the end).
int edit_qso(int how);
