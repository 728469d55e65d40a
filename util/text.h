// Text helpers over open streams that do not fit the fixed-buffer forms of
// util/files.h: whole lines of any length, cut safely to a limit.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Reads one whole line of any length from fp into line, keeping at most max
// characters (the rest of a longer line is skipped) and dropping its line end
// (LF, or CR LF). False at the end of the file when nothing was read.
bool read_text_line(FILE *fp, std::string &line, std::size_t max);
