// File selection and help: choosing files by name from a directory, asking
// for a new file name, paging through long text files and the help viewer
// that splits a help file into topics ("*\" title lines).
#pragma once

#include <string>

// Lists the names (without extension) matching the DOS pattern and attribute
// mask, ascending (order 1) or descending (0); one name is taken without
// asking, otherwise a menu lets the operator choose. The chosen name goes to
// dest (dest_size bytes). Returns the number of names, 0 when there is none
// or after Esc.
int list_file(const char *title, char *dest, int row, int col, const char *pattern, int attrs, int order,
              int dest_size = 13);

// Asks for a file name (8 characters: letters, digits, "-", "_"); dest holds
// at least 9 bytes. 1 when accepted, not empty and not beginning with a blank.
int ask_filename(const char *title, char *dest);

// Called by file_select: (name, null) on Enter, (new, highlighted or null) on
// Ins, (null, name) on Del before the file is deleted.
using FileSelectFn = int (*)(const char *name, const char *other);

// Chooses among dir + "*" + ext with current preselected; with repeat the
// list is shown again after each action until Esc. 0 after Esc.
int file_select(const char *title, const char *current, const char *dir, const char *ext, int repeat,
                FileSelectFn callback);

// Line filter of the text browser: turns a file line into the display line
// in out. 1 shows it, 0 drops it, -1 ends the text before this line.
using LineFilter = int (*)(const char *search, int value, const char *line, std::string &out);
// Called with the display line chosen with Enter; non-zero ends the browser.
using LineSelect = int (*)(const char *line);

// Paged text browser over the file path from the byte position
// from_high * 65536 + from_low, 18 lines a page: PgDn next page, PgUp the
// first page, Enter select, Esc ends. *busy (when given) is 1 while it waits
// for a key. Returns the number of lines shown.
int file_search(const char *search, const char *path, const char *title, int value, int from_low, int from_high,
                int *busy, LineFilter filter, LineSelect select);

// Lists dir + "*.TXT" (" View file ") and shows the chosen file, again until Esc.
void sel_view_file(const char *dir, int row, int col);

// The default line filter: the line up to its line end or the first of the
// delimiter characters a (when given), as "%-70.70s".
int text_line(const char *a, int b, const char *line, std::string &out);

// The help viewer: the topics of the help file in a menu, the chosen topic's
// text in the browser. Returns the number of topics; 0 when the file cannot
// be opened or has no topic.
int hl_select(const char *title, const char *path);
// A text file for reading: a help file's topics with hl_select, any other
// text whole in the paged browser. 1 shown; 0 when the file cannot be
// opened, which the message line says ("Can't open <path> !").
int view_text_file(const char *title, const char *path);
