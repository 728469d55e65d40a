// The contest exported for use outside the contest world: the contest's ADIF
// file and the year's ADIF file in the station's "ADI-FILE" directory, and a
// small web site of HTML pages (the contest's reports, the year log and an
// index of all contests) in the web directory <short station name>.htm.
// Every file is written whole through a temporary file and a rename.
#pragma once

#include <string>

// Writes log_dir + "ADI-FILE\" + contest_date + ".ADI" from the QSO table;
// 1 written, 0 when the file cannot be created or written.
int do_adi_file();

// Rebuilds log_dir + "ADI-FILE\ADI_" + year + ".ADI" from the contest files
// year + "*.ADI" of that directory (one header, then every file's QSOs);
// 1 written (or nothing to join), 0 when the year file cannot be written.
int cat_adi_file(const char *log_dir, const char *contest_date);

// which 0: the contest's pages and the year-log page; 1: the index page.
// 0 when the log holds no QSO, -1 when a page could not be written, else 1.
int do_html_file(int which);

// Converts in_dir + base + ".TXT" into out_dir + base + ".HTM" (year_log 1:
// a year-log page, 0: a report page); 1 written, 0 no input file, -1 the
// page could not be written.
int convTextToHtml(int year_log, const char *base, const char *out_dir, const char *in_dir);

// Writes web_dir + "index.HTM" over the contest directories of the web
// directory; 1 written, 0 no contest directories, -1 not written.
int doHtmlIndex(const char *web_dir);

// Text made safe for an HTML page: & < > " become entities.
std::string html_escape(const std::string &text);
