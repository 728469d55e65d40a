// Placeholders for the operations of subsystems that are not built yet.
//
// Each placeholder does nothing and reports success, except where noted: the
// program frame and the contest log call them at their places so that a
// contest run works end to end. Every entry here is removed when its
// subsystem lands with the real operation (and its own header).
#pragma once

#include "core/conf.h"
#include "core/contest.h"
#include "core/mainmenu.h"

// --- Call file database ---
// Adds a call to the call lookup base (kind 1/3: worked); 1 when new.
int add_lookup(int kind, const char *call, const char *locator, int band, const char *date);

// --- QSO and multiplier points ---
// Recomputes the points of the current QSO (0) or the whole log (other).
void calc_points(int all);

// --- QSO checks and duplicates ---
// 1 when the call is bad: shorter than 3 characters, a blank among its first
// three, or no digit in it; else 0.
int bad_call(const char *call);

// --- Log entry window ---
// Opens the next entry line. The placeholder does the data part (the new
// entry record at slot qso_count with the previous QSO's band, mode and
// propagation and its serial number), without any display.
void next_qso();
// Draws the end of the log.
void logend_disp();
// Moves the log window (9999/9998: to the end).
int edit_qso(int how);

// --- Log entry window ---
// Starts (1..9 with windows, >= 10 without) or ends (0) the log window; the
// placeholder prepares the log file's part. 1, or -1 when the log cannot be used.
int log_start_end(int how);
// Handles a key of the run loop; returns the key (0 when consumed).
int check_log(int key, int shift);
// Switches the type of logging and shows it.
void on_offline(int offline);

// --- Year log and QSL files ---
int file_qsl(int which, int type);
int file_year();

// --- Points, reports, EDI, ADIF/HTML, statistics, comments ---
int points_start_end(int mode);
int do_testlog();
int do_com_stat_file(int which);
int do_edi_file();
int do_adi_file();
int cat_adi_file(const char *log_dir, const char *contest_date);
int do_html_file(int which);
int statToggel(int redraw);
int ed_comment(int which);

// --- Call file, lookup window, find toggles ---
int lookup_start_end(int mode);
int find_autocall(int show);
int locmap_quarter(int kind);
int show_qrb(int kind, const char *own_locator, const char *call, const char *locator);
int square_map(const char *text);
int loc_search();
int addName();

// --- Reference lists ---
int bcn_reduction(const char *own_locator, int distance);
int note_add();

// --- Serial terminal, schedules ---
int term_init(int how);
int sked_init(int on);
