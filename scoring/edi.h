// The EDI contest log (REG1TEST version 1): one file per band with counting
// QSOs, written into the contest directory at the end of the contest.
#pragma once

#include <optional>
#include <string>

// Deletes the contest directory's *.EDI files and writes one file per band in
// the contest that has counting QSOs. 1 done; 0 when a file could not be
// written (the bands after it are then not written; the old files are gone).
int do_edi_file();
// Field 1 rig, 2 power, 3 antenna of a band's station text "RIG, PWR, ANT"
// (exactly two commas; empty fields keep their place), leading blanks
// removed; none when the text does not have two commas or the field is empty.
std::optional<std::string> getStationData(int field, const char *text);
// The SPowe value of a station text: the power field up to a 'W' or 'w',
// digits and '.' only (anything else gives an empty value).
std::string edi_power(const char *text);
// The EDI mode code of a mode table slot (0 for an unknown or other mode).
int edi_mode_code(int mode);
// The EDI file name of a band for the QSO time given: the last four characters
// of the own call without '/', '-', the band's EDI code, month and day letters.
std::string edi_file_name(int band, int when);
