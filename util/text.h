// Text helpers that do not fit the fixed-buffer forms of util/files.h: whole
// lines of any length, cut safely to a limit, and texts copied into the
// fixed fields of records, cut to fit.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Reads one whole line of any length from fp into line, keeping at most max
// characters (the rest of a longer line is skipped) and dropping its line end
// (LF, or CR LF). False at the end of the file when nothing was read.
bool read_text_line(FILE *fp, std::string &line, std::size_t max);

// The fields of a line between the separators, empty ones kept ("a;;b" gives
// "a", "", "b"; an empty line one empty field); a CR or LF ends the line.
std::vector<std::string> split_fields(std::string_view line, char sep);

// The text without the given characters (blanks unless told) at its start
// and end, or only at its end.
std::string trim_text(std::string_view text, std::string_view chars = " ");
std::string trim_right_text(std::string_view text, std::string_view chars = " ");

// Copies text into a fixed zero-terminated field, cut to fit (at most N-1
// characters).
template <std::size_t N> void copy_text(char (&field)[N], std::string_view text)
{
    static_assert(N > 0, "a field holds at least its terminator");
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}
