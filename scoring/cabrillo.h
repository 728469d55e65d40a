// The Cabrillo 3.0 contest log: the header from the contest, station and
// address records, one QSO: line per counting QSO (an X-QSO: line for a
// duplicate, a bad or a not complete one) and END-OF-LOG:, written into the
// contest directory as one file with CR LF line ends and ASCII characters
// only.
#pragma once

#include <string>
#include <vector>

#include "model/qso.h"

// The freq field of a QSO line for a band slot: the band label of the format
// from 50 MHz up ("50", "70", "144", "222", "432", "902", "1.2G", "2.3G",
// "3.4G", "5.7G", "10G", "24G", "47G", "75G", "122G", "134G", "241G",
// "LIGHT"); below 50 MHz the frequency in kHz (the QSO's when freq_mhz is
// known, else the band's nominal one). Empty for an unknown band.
std::string cabrillo_freq(int band, double freq_mhz);
// The CATEGORY-BAND value of a band slot: "6M", "4M", "2M", then the QSO
// line's labels; "ALL" for a band below 50 MHz or an unknown one.
std::string cabrillo_category_band(int band);
// The mode letters of a mode table slot: "CW"; "PH" for SSB and AM; "FM";
// "DG" for every other mode (MGM, RTTY and the other digital ones) and for
// an unknown slot.
const char *cabrillo_mode(int mode);
// The characters of the grids of the log: 6 when the contest's locator rule
// asks for subsquares ("JO99AA"), else 4.
int cabrillo_grid_length();
// The CONTEST: value: the set-up's Cabrillo contest name, else the contest
// name in upper case, its words joined by "-".
std::string cabrillo_contest_name();
// One QSO line without its line end: "QSO:" (or "X-QSO:" when x) freq, mode,
// date YYYY-MM-DD, time HHMM, own call (with report and serial number sent
// when numbered), own grid, worked call (with report and serial number
// received when numbered), worked grid. An empty field is written as "-".
std::string cabrillo_qso_line(const QsoRecord &q, bool numbered, bool x);
// The whole log, line by line without line ends, from the records, the QSO
// table and the sums of the running score (`point` computed; `tot` is summed
// here). The
// claimed score is the multiband total when the contest counts bands in it,
// else the sum of the scores of the bands in the contest.
std::vector<std::string> cabrillo_lines();
// The Cabrillo file name of the contest for the time of its first QSO:
// the last four characters of the own call without '/', '-', then the
// month and day letters as the EDI files have them, and ".CBR".
std::string cabrillo_file_name(int when);
// Writes the Cabrillo log of the contest in logfile.contest_dir whole through
// a temporary file and removes the directory's other *.CBR files (those of
// an earlier first-QSO date); a log without QSOs writes none. 1 done; 0 when
// the file could not be written ("Can't write <name> !" shown).
int do_cabrillo_file();
