// The menu bars: the seven drop-down menus of a contest run (Dorven, Qso,
// Find, Loc, Information, P-radio, Help) and the start menu's Dorven menu of
// tools (view, export and import of whole contests on drive A:, refreshing
// the year files, a new call file from old logs, the terminal), with the
// operation each item calls; and one old contest opened outside a run.
#pragma once

#include <string>

#include "ui/menu.h"

// The run-time bar: Dorven, Qso, Find, Loc, Information, P-radio, Help.
extern MenuBarItem main_run_menu[];

// The start menu's bars: "Dorven" and "Help"; "Help" alone.
extern MenuBarItem main_startmenu[];
extern MenuBarItem conf_startmenu[];

// Installs (1) or removes (0) the run-time menu bar.
void run_menu(int on);

// Drop-downs of the bars: (row, column) of the bar entry; -1/-2 when the
// operator moved to the neighbouring entry, else 1.
int dorven_start_menu(int row, int col);
int file_menu(int row, int col);
int qso_menu(int row, int col);
int loc_menu(int row, int col);
int info_menu(int row, int col);
int pr_menu(int row, int col);
int help_menu(int row, int col);

// Start-menu tools. kind 1 view, 0 export to drive A:, 2 upload one of the
// contest's report or EDI files through the terminal.
void lsm_view_export(int kind, const char *title);
// View, export or upload (kind 2) one contest directory log_name.LOG\date.LOG\; 1 done, 0 not.
int lsm_ves_data(int kind, const char *log_name, const char *date);
// Import of a whole contest from drive A:; 1 done, 0 not.
int lsm_import();
// Refresh the year files of one station and year; 1 done, 0 not.
int lsm_update_year();
// A new call file from the year logs of every station; 1 done, 0 not.
int lsm_create_callfile();

// One old contest opened outside a contest run: 1 opened, 0 when its
// last-contest copy or DORVEN.CFG cannot be read, or its DORVEN.LOG exists
// but cannot be read or the operator declined to renumber it (nothing is
// left started then, and nothing of the contest is written).
int mlog_start(const char *dir);
void mlog_end();
void mlog_year_qsl_update();

// The contest directories of one year of a station (log_dir + the names
// matching pattern, ascending) opened one by one outside a contest run, their
// QSL and year files updated, then the station's year ADIF file rebuilt.
// A directory that cannot be opened is skipped. Returns how many were opened.
int lsm_update_year_dirs(const std::string &log_dir, const std::string &pattern);

// A contest directory text of exactly the form "NAME.LOG\YYYYMMDD.LOG\"
// with NAME 1 to 8 letters, digits, '-' or '_' (the directory named by
// A:D_DIRSET.DAT, a directory named to the export program). Any other text
// (a path that climbs out, an absolute path, a drive, more levels) is refused.
bool dirset_path_ok(const std::string &path);

// What one line of a year log gives a new call file.
struct CallfileLine {
    std::string call;     // the call, padded with blanks to 14 characters
    std::string locator;  // a valid 6-character locator
    int band = -1;        // band table index
    std::string date;     // the QSO date YYYYMMDD
};
// The rule for one year-log line: a QSO line (first character a digit) with
// a call not beginning with a blank, a valid 6-character locator and a band
// of the band table. True (and *out filled) when the line is taken.
bool lsm_callfile_line(const std::string &line, CallfileLine *out);

// Information boxes.
void view_about();
void view_memory();

// Back to the start state (tests).
void mainmenu_reset();
