// The export program: contests opened without a screen, one by one, and
// their files written again as the contest end writes them for the contest
// directory (QSL file, paper log, comment and statistics reports, EDI,
// Cabrillo, the contest and year ADIF files, the web pages). The contest's DORVEN.LOG is
// only read; the station's year log and year QSL file are left alone.
#pragma once

#include <string>
#include <vector>

// The score of one band in the contest, as the export prints it.
struct ExportBand {
    std::string band;     // band name
    int qsos = 0;         // QSOs that count
    long points = 0;      // their points
    int multipliers = 0;  // locator, DXCC and message multipliers
    long score = 0;       // band score
};

// What the export of one contest directory did.
struct ExportResult {
    bool ok = false;
    std::string error;                 // why nothing (or not all) was written
    std::vector<std::string> written;  // host paths, in the order written
    std::vector<ExportBand> bands;     // bands in the contest with counting QSOs
};

// Exports one contest directory ("NAME.LOG\YYYYMMDD.LOG", '/' or '\', a
// trailing separator allowed) below the working directory. A directory that
// is no contest (no DORVEN.CFG, DORVEN.LOG, DORVEN.USE or band file, any of
// them unreadable or damaged, a log that would have to be renumbered, or a
// log without QSOs), a directory that cannot be read, and a country file
// that cannot be read (when the DXCC table is used) get an error and nothing
// is written; the band scores are given only when every file was written. `my` holds
// the station settings (DORVEN.SET) and data paths of the run. The Cabrillo
// log is written when the contest's "Cabrillo log" is "Yes" or cabrillo is set.
ExportResult export_contest(const std::string &dir, bool cabrillo = false);

// The export program: [-d<dir>] [-.] [--cabrillo] [-h] contest directory ...; prints
// "wrote <path>" per file and the band summary lines on standard output,
// errors on standard error. Returns 0 when every directory was exported, 1
// when one failed, 2 for a wrong command line.
int export_main(int argc, char **argv);
