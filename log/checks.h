// QSO checks and duplicates: the time, date, report, number and locator
// rules with the report words that mark heard, try and beacon QSOs, and the
// duplicate tests for calls and locator squares. Every check takes the
// slot of the QSO it checks. The checks of the entry line's fields
// and of its save are in log/entrycheck.h.
#pragma once

#include <cstdint>

// Automatic mode switching: [0] allowed (no serial numbers by mode), [1] the
// slot of mode "CW", [2] of "SSB". Filled when the log window starts.
extern int mode_cw_ssb[3];
// Automatic propagation switching: [0] allowed (always 1), [1] the slot of
// "TR", [2] of "AUR", [3] of "RS"; -1 when the band file has none.
extern int type_a_t[4];
// Fills both tables from the contest and the mode and propagation tables.
void checks_tables_setup();

// Time typed as HHMM, or as two minute digits after the previous QSO: sets
// the time of the QSO in slot; 1 when bad.
int bad_time(int slot, const char *text);
// 1 when the time of the QSO in slot breaks the time order of a numbered log.
int qsotime_limits(int slot);
// Date typed as YYYYMMDD, MMDD or DD for the QSO in slot: 1 accepted (its
// time becomes that date), 0 rejected (its time unchanged).
int qso_date_check(int slot, char *text);
// 1 when the call is bad: a blank among its first three characters, or no digit.
int bad_call(const char *call);
// Report sent (which 0) or received (1) of the QSO in slot: 1 when bad; may
// rewrite the report into its standard form and set the QSO's Q mark (HRD,
// TRY, BCN).
int bad_rst(int slot, int which, char *report);
// Received serial number of the QSO in slot: 1 when bad; rewrites it into
// its standard form.
int bad_rxn(int slot, char *number);
// The character at place i of a field (a blank past the end of its text).
char field_char(const char *text, int i);
// The marks of heard ('H'), try ('T') and beacon ('<') QSOs.
bool is_heard_try_beacon(char mark);
// The contest gives QSO numbers (by band or by mode).
bool numbered_log();
// The QSO in slot is on the mode "CW".
bool qso_on_cw(int slot);
// 1 when the locator breaks the contest's locator rule.
int bad_loc(const char *locator);
// The number of valid leading locator characters: 0, 2, 4 or 6.
int bad_text_loc(const char *locator);
// 0, or the number (from 1) of the earliest earlier QSO that the call
// duplicates on the band; slot is the QSO itself.
int dup_call(const char *call, int band, int slot);
// 0, or the number (from 1) of the first QSO in the same locator square.
int dup_loc(const char *locator, int band, int slot);
// The number of leading characters of a call that take part in duplicate comparison.
int validLenCall(const char *call);
// The last n characters of the call without '/' (the whole call when
// shorter); null for calls longer than 14 characters. One static buffer.
const char *tailOfCall(int n, const char *call);
