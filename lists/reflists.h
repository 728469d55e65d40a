// Reference lists beside the log: the beacon list (frequency, call, locator),
// the geography list (place name, locator), the logbooks of earlier contests
// (the year logs LOG_<year>.TXT) and the operator's notes (NOTE<year>.TXT,
// records of ten lines under a "*\" title line).
//
// The lists are searched for a text and shown in the list browser with the
// distance and bearing from the own locator; a picked beacon goes into the
// log entry line. The beacon list can be reduced to the beacons within a
// distance of the own station: the full list is kept in "info\bcn-org.txt"
// and the reduced list begins with the marker line "*!" + locator + ";" + km.
#pragma once

#include <string>

// Beacon browser "BEACON SEARCH" over the beacon list for the search text
// (trailing blanks ignored; empty: every beacon of the entry line's band).
// Returns the lines shown; "No beacon found !" when none.
int bcn_search(const char *search);
// The display line of a beacon line (a line filter of the list browser):
// 1 shown, 0 dropped.
int bcn_line(const char *search, int value, const char *line, std::string &out);

// Reduces the beacon list to the beacons within distance km of the own
// locator (0: restores the full list). 1 when the list was rewritten or
// restored, 0 when nothing had to be done, -1 when a file could not be read
// or written (the beacon list is then left as it was).
int bcn_reduction(const char *own_locator, int distance);
// Asks " Only beacon < km " (4 digits, starting from distance), stores the
// answer in my.beacon_range and reduces the list to it; 0 after Esc.
int bcn_ans_reduction(const char *own_locator, int distance);

// Geography browser "GEOGRAPHIC SEARCH"; "No hit in geographic search !".
int geo_search(const char *search);
int geo_line(const char *search, int value, const char *line, std::string &out);

// Chooses a year's logbook ("Select logbook year", LOG_*.TXT in the log
// directory) and searches it ("Logbook search"), again until the choice is
// left; "No hit in logbook search !" when a search shows nothing.
int logbook_search(const char *search);
int logbook_line(const char *search, int value, const char *line, std::string &out);

// Writes a new note: its title from the QSO of the entry line or typed by
// the operator, ten lines of 60 characters appended to the year's note file.
// 1 saved, 0 left or not saved.
int note_add();
// Chooses a note file ("Select note file", NOTE*.TXT in the log directory)
// and edits one of its records. how is kept for the callers (0: all notes).
// 1 when a record was saved, 0 otherwise.
int note_disp(int how = 0);

// Save action of add_info: the record's title and its lines.
using InfoSave = int (*)(const char *title, char **lines, int count);
// Edits an empty record of count lines of width characters in an editor
// window titled title and hands it to save when the operator saves it.
// Returns save's result, 0 when not saved, -1 when out of memory.
int add_info(int count, int width, const char *title, InfoSave save);

// A file of records under "*\" title lines.
struct InfoFile {
    const char *path = nullptr;       // DOS path of the file
    const char *filter = nullptr;     // only titles holding its first word (null: all)
    const char *menu_title = nullptr; // title of the record menu
    int lines = 10;                   // lines of the editor
    int width = 60;                   // characters of a line
};
// Lists the records of a file by title (a menu when there are two or more),
// edits the chosen one and writes the file back (checked, through a
// temporary file); "Information saved..." after the file was replaced.
// 1 saved, 0 not saved or left, -1 no record in the file, -2 the file could
// not be read, -3 not written.
int svf_info(const InfoFile *desc);
