// The operator's controls of the call lookup: the "Find" drop-down of the
// run-time bar (automatic call search and its band filter, marking of worked
// and active calls, one-shot searches of the lookup base and the reference
// lists on the entry line's call), the status-line indicator of the
// automatic call search, the previous-display menu of the lookup window, and
// the call entry editor of single stations of the call file (Shift+Ctrl with
// a letter edits or deletes a listed station, with the space bar adds one).
#pragma once

#include <cstdint>

// The "Find" bar entry: the setup menu at row + 2, col. 0, or -1/-2 for the
// neighbouring bar entries.
int find_menu(int row, int col);
// show 1: shows or updates "Find-All"/"Find-Use"/"Find-Act"/"Find-Cur" for
// my.auto_find (a value outside 1..4 is set to 1); show 0 or auto_find off:
// removes it. The status line's result.
int find_autocall(int show);

// Searches of the lookup base and the reference lists on the call of the
// entry line.
void find_call_f();
void find_toggle_f();
void find_dir_f();
void find_qtout_f();
void find_bcn_f();
void find_geo_f();
void find_log_f();
void find_notei_f();
void find_dxcci_f();

// The " Previous lookup display " menu over the lookup window's settings.
int menuPrevDisp(int16_t *select, int16_t *seconds);

// The call entry editor for the key after Shift+Ctrl (a letter: the station
// under that letter in the last search result; the space bar: a new one).
void cl_edit_callentry(uint16_t key, int shift);
// The " Callist add " dialog.
void cl_add_callentry();
// The " Active bands " dialog of the station being edited or added.
void cl_callentry_bands();
// Deletes the station being edited and ends the dialog.
void cl_delete_callentry();

// Takes the indicator off the status line when it is there, then forgets it
// and the remembered menu lines (tests).
void find_reset();
