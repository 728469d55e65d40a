// The contest log file DORVEN.LOG and the common file.
//
// DORVEN.LOG (in the contest directory) is an append-only journal: every
// saved or changed QSO appends one line that carries the QSO's slot, and a
// later line for a slot replaces the earlier one when the file is read. Only
// at the end of a contest run (and on explicit rewrites) is the whole log
// written out compactly, through a temporary file and a rename so that a
// crash never leaves a truncated log. Text, CR LF line ends, ';'-separated
// fields; header lines "*iVVV;address;station;offset;" set the layout
// version of the lines after them (below 100: the old layout).
//
// The common file (`common_dir` + "\" + contest date + ".LOG") lets several
// stations on a shared disk see each other's QSOs; it is polled every second
// by timer_read_log.
//
// Every QSO saved by this program carries an identity, written as the last
// field of its line: '#', the station's token of the run that first saved
// it, its date and time at that save and its call ("#k3x9q.20240504100000.SM1AAA",
// a ".n" behind it when that is taken). Readers that do not know the field
// keep it as part of the line's unknown tail and write it back. A line
// without one (written before, or by a reader of that kind that made a new
// QSO) gets an identity derived from its slot and time, "=" slot "." time,
// which travels in the line once this station saves the QSO. A line read
// from the common file replaces the QSO of the same identity wherever that
// stands in the table; a QSO of another identity is added as a QSO of its
// own.
#pragma once

#include <memory>
#include <string>

#include "model/qso.h"
#include "log/share.h"

// Layout version written by this program.
inline constexpr int LOG_VERSION = 121;
// A log line is cut to this many characters when read (a line as written is
// well below it, so only hand-edited lines are ever cut).
inline constexpr int LOG_LINE_MAX = 1023;
// A remark holds at most this many characters (space-padded).
inline constexpr int REMARK_LEN = 30;
// A kept tail holds at most this many characters.
inline constexpr int TAIL_MAX = 512;
// A QSO's identity holds at most this many characters.
inline constexpr int QSO_ID_MAX = 64;
// Marks the identity field of a log line.
inline constexpr char QSO_ID_MARK = '#';

// Date ("YYYYMMDD") and time ("HHMM" or "HHMMSS") of the line being decoded
// and of the entry line.
extern char editdate[9];
extern char edittime[7];
// Layout version of the log being read (LOG_VERSION at contest start).
extern int CurrentVersion;
// Digits of the time of the last line read (0 at contest start).
extern int CurrentTimeLength;
// The common file.
extern ShareFile multiFs;

// The renumbering question asked when the first QSO line of the log does not
// carry slot 0; returns 1 for "yes". Tests replace it.
using RenumberQuestionFn = int (*)();
void log_set_renumber_question(RenumberQuestionFn fn);

// While on, the log is only read (a contest exported outside a run): no
// DORVEN.BAK is made and save_of_log writes nothing and returns 0, so that
// DORVEN.LOG keeps its bytes and its time stamp. Off at program start.
void log_set_read_only(bool on);

// Path of the contest's log file: contest_dir + "DORVEN.LOG".
std::string log_file_path();

// Reads the contest's log (or, with a common file, the common file) into
// `loggen`: 1 when read (an empty or missing-but-shared log included), 0 when
// the log cannot be opened or the operator declined renumbering.
int read_log();

// A new record decoded from one QSO line, and the slot of its field 1.
std::unique_ptr<QsoRecord> decode_of_log(const char *line, int *index);

// The QSO line of loggen[slot], newline included; empty for an empty slot.
std::string format_of_log(int slot);

// what >= 0: append that slot's line (with the header first for slot 0);
// -1: rewrite the whole log; -2: rewrite as the header only; -3: empty it.
// toCommon also sends QSO lines to the common file: a slot's line always
// (a QSO saved by the operator: a new QSO gets its identity here), the whole
// rewrite only the lines of QSOs whose version the common file lacks. 1 on success (the
// data has reached the kernel), 0 when the log cannot be written. A whole
// rewrite (-1) never drops a QSO: when the file yields more QSOs than the
// table holds (a common file not yet read to its end), the file is kept as
// it is and 1 is returned.
int save_of_log(int what, int toCommon);

// Periodic reader of the common file (timer callback).
void timer_read_log(int id);

// Current band name of an old-layout band name.
const char *oldBand(const char *name);

// Gives the entry line (loggen[qso_current]) its serial number txNo; does
// nothing while an older QSO is edited.
void setQsoNumber();
// The entry QSO's serial number, kept below 1000 with "Max  999".
void log_entry_number();
// The entry line's record after the last QSO: the band, mode and
// propagation of the QSO before it, its number and blank texts. 0 when the
// table is full (the record is then the dead line behind it).
int log_entry_next();

// now = 0: notes that the log is out of time order; now != 0: sorts it if
// that was noted. Does nothing in contests with serial numbers.
void setSortNeed(int now);

// Sorts slots 0..last by time, keeping the order of equal times; with show,
// the indicator "Sort QSO in time order" is shown meanwhile.
void do_sort_of_qso(int show, int last);

// The log file's share of the log start and end: on = 1 prepares the table
// (slot 0's entry record), the layout state and the common file with its
// timer; returns 1, or -1 when no band, mode or propagation is enabled.
// on = 0 frees every record, closes the common file and removes its timer.
int log_file_start_end(int on);

// Back to the program-start state (tests).
void logfile_reset();
