// The operator's two contest comments: the main comment, which goes into the
// remarks of the EDI log and the reports, and the second comment, which only
// the comment report prints. Each is a text file of at most 15 lines of 70
// characters in the contest directory, edited with the multi-line editor.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

inline constexpr int COMMENT_LINES = 15;
inline constexpr int COMMENT_WIDTH = 70;

// The comment file of the contest directory: 1 main "COMMENT.SAV", 0 second
// "COMMENT2.SAV".
std::string comment_path(int which);
// Edits the main (1) or second (0) comment; the file is written whole when
// the edit is confirmed. Returns the editor's result (1 saved).
int ed_comment(int which);
// The lines of a comment as they leave the program: trailing empty lines
// dropped, each line converted (edi 1: to 7-bit ASCII, the Swedish form for a
// Swedish own call, and a leading blank before a '[' so that the line cannot
// open a section of the EDI file; edi 0: the Windows code page) and without
// trailing blanks (the first character always kept).
std::vector<std::string> comment_lines(int which, int edi);
// Writes those lines, each with a newline, into an open output file; returns
// the number of lines written.
int pr_comment(FILE *fp, int which, int edi);
