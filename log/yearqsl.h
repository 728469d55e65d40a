// The year log and the QSL files: plain-text lists that collect the QSOs of
// many contests. The year log (log_dir + "LOG_" + year + ".TXT") has one
// ';'-separated line per QSO below a header; the contest QSL file
// (contest_dir + "QSL.UQF") and the year QSL file (log_dir + "QSL_" + year +
// ".UQF") have one fixed-column line per QSO. Each operation merges the QSO
// table into the existing file by date and time in one pass: a rerun for the
// same log replaces the lines of the same QSOs, lines of other contests stay.
// The year is that of the QSO in slot 0.
#pragma once

// Brings the year log up to date; 1 when it was rewritten, 0 when it could
// not be read or written (the old year log is then left whole).
int file_year();

// Brings the contest QSL file (which 0) or the year QSL file (which 1) up to
// date; type is the station's QSL file type (one line layout exists). 1 when
// the file was rewritten, 0 when it could not be read or written (the old
// file is then left whole).
int file_qsl(int which, int type);
