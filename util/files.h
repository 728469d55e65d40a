// File and text helpers used throughout the program: paths built from
// directory + name + extension (DOS texts; see platform/fs.h for how they map
// onto the disk), file tests and copies, sorted name tables from directory
// listings, a one-file line reader and a one-file text writer, the
// conversions of the Swedish letters between code page 437, the Windows
// code page and 7-bit forms, and the fatal error exit.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// Attribute masks for file_lst / file_no_lst: FA_DIREC lists directories only,
// any mask without it lists files only; FA_HIDDEN adds names beginning with '.'.
constexpr int FA_NORMAL = 0x00;
constexpr int FA_HIDDEN = 0x02;
constexpr int FA_DIREC = 0x10;

// Name tables from file_lst hold at most this many names, then a null entry.
constexpr int FILE_LST_MAX = 5120;
// fileCopy copies in blocks of this many bytes.
constexpr int FILE_COPY_BLOCK = 1024;

// Writes dir + name + ext into buf (any part may be null); with a null buf
// allocates one (free() it) of the parts' lengths + 3; null when out of memory.
char *set_filename(char *buf, const char *name, const char *dir, const char *ext);
// Opens dir + name + ext with a C mode text ("rb", "rt", "wt", "at", "r+t"; no 'b' = text, CR LF);
// stores the stream (null on failure) in *fp; 1 opened, 0 not.
int openfile(FILE **fp, const char *mode, const char *name, const char *dir, const char *ext);
// 1 when dir + name + ext can be opened for binary reading, else 0.
int file_exist(const char *name, const char *dir, const char *ext);
// Modification time of dir + name + ext in calendar seconds; 0 when it cannot be opened.
time_t time_on_file(const char *name, const char *dir, const char *ext);
// Line reader: a non-null name closes the previous file and opens name as text;
// reads the next line (at most size-1 chars, the '\n' kept) into buf and returns 1;
// at the end the file is closed and 0 returned; 0 also when no file is open.
int file_read(const char *name, char *buf, int size);
// Text writer: a null text closes the file and returns 0; a non-null name closes the
// previous file and opens name (create 1: empty, 0: append); writes text (CR LF lines)
// and returns 1; 0 when no file is open or the write failed.
int file_write(const char *name, const char *text, int create);
// Copies srcdir + src to dstdir + dst in 1024-byte blocks (the target replaced whole);
// 0 done, -1 source not opened, -2 target not created or not written, -3 no block buffer.
int fileCopy(const char *src, const char *dst, const char *srcdir, const char *dstdir);
// Adds the names matching the DOS pattern and attribute mask to *table (allocated with
// 5121 null entries when null); whole 0 cuts names at the first '.'; the added names are
// sorted (order 1 ascending, 0 descending); returns the names now in the table, 0 when it
// was full. A null pattern frees the names and the table, sets *table null, returns 0.
int file_lst(char ***table, const char *pattern, int attrs, int order, int whole);
// The number of directory entries matching the DOS pattern and attribute mask.
int file_no_lst(const char *pattern, int attrs);
// Deletes every file matching dir + pattern + ext; returns how many were deleted.
int remove_file(const char *pattern, const char *dir, const char *ext);
// Deletes the files of dir (ending in a backslash) matching the DOS pattern,
// all but those named in keep (names compared without case); returns how many
// were deleted.
int remove_files_except(const char *dir, const char *pattern, const std::vector<std::string> &keep);
// Deletes the files of dir (ending in a backslash; hidden ones too), then the directory; 0 done, -1 not removed.
int file_rmdir(const char *dir);
// Sorts a null-terminated array of texts by bytes, ascending (1) or descending (0).
void sort_arrayp(char **table, int ascending);
// Removes trailing blanks in place, never the first character; returns text.
char *strip_string(char *text);
// Pads text with blanks to n characters (a longer text unchanged); returns text.
char *add_string(char *text, int n);
// 1 for characters 32 to 126 and the six Swedish letters of code page 437, else 0.
int isprint_sw(int c);
// Swedish letters (code page 437 or Windows) to a, A, o, O; other non-printables lose bit 7
// (0x80, which would end the text, becomes '?'); returns text.
char *to_ascii7(char *text);
// The text up to its first zero byte, converted as by to_ascii7.
std::string ascii7_text(std::string_view text);
// Swedish letters of code page 437 to the 7-bit national forms { } [ ] | \; others as
// to_ascii7; returns text.
char *to_ascii7sm(char *text);
// dir 1: a code page 437 Swedish letter to the Windows code, dir 0 the reverse; others unchanged.
int to_doswin_char(int dir, int c);
// to_doswin_char on every character of text, in place; returns text.
char *to_doswin(int dir, char *text);
// Fatal error: restores the screen, prints "Error %s in %s at %d\n" on stderr, exits with code 99.
[[noreturn]] void error_exit(const char *message, const char *module, int line);

// Tests: closes the line reader's and the text writer's files.
void files_reset();
