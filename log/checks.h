// QSO checks and duplicates: whether the fields of the QSO in the entry line
// are acceptable (each field when the cursor leaves it, and the whole QSO
// when it is saved), the time, date, report, number and locator rules with
// the report words that mark heard, try and beacon QSOs, the automatic mode
// and propagation switching, and the duplicate tests for calls and locator
// squares. Every check works on loggen[my.qso_current] unless told.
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

// The check of the entry-line field just left (0 time, 1 call, 2 report
// sent, 3 report received, 4 number received, 5 message, 6 locator):
// non-zero when it has a problem (the call: the duplicate's number, or 1;
// the received report: -1 when good and the time of a new QSO was taken).
int log_check(int field);
// The save-time sequence: 1 when the QSO was saved, 0 when the operator was
// sent back to a field or the QSO could not be written.
int log_save();

// Time typed as HHMM, or as two minute digits after the previous QSO: sets
// the entry QSO's time; 1 when bad.
int bad_time(const char *text);
// 1 when the entry QSO's time breaks the time order of a numbered log.
int qsotime_limits();
// Date typed as YYYYMMDD, MMDD or DD for the entry QSO: 1 accepted (its
// time becomes that date), 0 rejected (its time unchanged).
int qso_date_check(char *text);
// 1 when the call is bad: a blank among its first three characters, or no digit.
int bad_call(const char *call);
// Report sent (which 0) or received (1): 1 when bad; may rewrite the report
// into its standard form and set the Q mark (HRD, TRY, BCN).
int bad_rst(int which, char *report);
// Sets the entry QSO's mode and propagation from a report.
void switch_mode(const char *report);
// Received serial number: 1 when bad; rewrites it into its standard form.
int bad_rxn(char *number);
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
