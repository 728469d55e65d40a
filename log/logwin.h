// The log entry window: the log window with its column header and the
// entry line of seven fields (time, call, report sent, report received,
// number received, message, locator) at its bottom row, the QSO information
// window, browsing and editing older QSOs, the keys of the entry line, and
// the saving of a QSO (time, DXCC, points, the log file and the common
// file, the station network, the call file).
#pragma once

#include <cstdint>

struct EditField;

// Entry-line fields.
constexpr int LF_TIME = 0, LF_CALL = 1, LF_TXRST = 2, LF_RXRST = 3, LF_RXNO = 4, LF_MSG = 5, LF_LOC = 6;

// 0 ends; 1..9 starts with the windows; 10 and more without. 1, or -1 when
// no entry record can be had or no band, mode or propagation is enabled.
int log_start_end(int how);
// A key of the run loop (0: place the cursor); the key, 0 when consumed.
int check_log(int key, int shift);
int log_hotkey(uint16_t key, int shift);
void step_input(int direction);
void change_input(int field);
int edit_logfield(int key, int shift);
// Browse steps besides -1, 1, -5 and 5: the first QSO, the new QSO, and the
// new QSO's line kept as it is being typed (the log changed under it).
constexpr int EDIT_QSO_TOP = -9999;
constexpr int EDIT_QSO_END = 9999;
constexpr int EDIT_QSO_END_KEEP = 9998;
int edit_qso(int step);
// Before the contest end: an older QSO with an unsaved change is saved with
// its checks or dropped, as the operator answers; the entry line is then
// back at the new QSO. 0 when the exit must wait (Esc, or a refused save).
int log_settle_edit();
// The columns of the entry row that log_disp redraws, the whole row, and
// the QSO information window.
constexpr int LOG_COL_TIME = 0;
constexpr int LOG_COL_CALL = 5;
constexpr int LOG_COL_TXNO = 23;
constexpr int LOG_COL_RXRST = 28;
constexpr int LOG_COL_LOC = 43;
constexpr int LOG_COL_BAND = 50;
constexpr int LOG_COL_MODE = 55;
constexpr int LOG_COL_PROP = 60;
constexpr int LOG_DISP_LINE = 77;
constexpr int LOG_DISP_INFO = 99;
void log_disp(int column);
int next_band(int step);
// Puts the entry line on a band slot as the band keys do (numbers, counts,
// lookup window follow); 1 done, 0 refused.
int log_band_to(int band);
int next_mode(int step);
int next_type(int step);
void log_new_call_loc(const char *call, const char *locator, int source);
// A station worked in another program (call, locator, band slot or -1 for
// the entry line's): while the new QSO's call field is empty, the lookup
// window lists it as for its call typed and the information window shows
// it with "DUP" on its band, distance and bearing; the entry line is left
// as it is. An empty call takes it away.
void log_other_station(const char *call, const char *locator, int band);
// Saves the entry QSO (time, DXCC, points, files, network, call file); 1 saved.
int do_log_save();
// 1 while a save with its checks (and their questions) is under way.
int log_saving();
void next_qso();
void set_qso_time(int mode);
void on_offline(int offline);
int change_complet(int ask);
int goto_qso();
int copy_qso_info();
int set_qso_date(int32_t *when);
int add_qso_remark();
void logend_disp();
void log_redraw();
void datetime_disp();
void loginfo_disp(int slot);

// The entry line's field descriptors (0..6), for the checks that show a
// field red; null outside a run with windows.
EditField *log_field(int field);
// Goes to a field and hands it a key (the key that answered a failed check).
void log_field_key(int field, int key, int shift);
