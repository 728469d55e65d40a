// The printed reports of a contest: the paper contest log "D_LOGG.TXT" in
// the layout the contest chooses ("REG 1 type", "DORVEN Compact",
// "DORVEN Compact-SM", the SSA form), the comment file "D_COMM.TXT" and the
// statistics file "D_STAT.TXT", the blocks they are built from and the
// per-band top lists that the statistics window also shows.
//
// Every report is written whole into the contest directory through a
// temporary file and a rename; the blocks print into an open stream and add
// the lines they write to the line counter given.
#pragma once

#include <cstdio>

// Band selections of the blocks.
inline constexpr int REP_FIRST_BAND = -1;  // the first band in the contest
inline constexpr int REP_ALL_BANDS = -2;   // every band in the contest
inline constexpr int REP_MULTI = -3;       // the bands of the multiband total

// Writes "D_LOGG.TXT" for the contest's "Contest log type"; 0 when the log
// is empty, the layout writes no file or the file cannot be written, else 1.
int do_testlog();
// Writes "D_COMM.TXT" (comment 1) or "D_STAT.TXT" (comment 0); 0 when the
// log is empty or the file cannot be written, else 1.
int do_com_stat_file(int comment);

// The Compact sections: one per band with "Band in contest" 1 (returns their
// number) and the multiband section; claim != 0 adds the claim lines.
int do_comp(FILE *fp, int claim);
int do_comp_multi(FILE *fp, int claim);
// The claim line of a band slot (REP_FIRST_BAND, REP_MULTI) and an empty line.
void multi_line(FILE *fp, int *lines, int band);
// Contest, section and date block (3 lines).
void info_header(FILE *fp, int *lines);
// Declaration and signature block (7 lines).
void declaration(FILE *fp, int *lines);
// Score table of a band selection (a slot, REP_FIRST_BAND, REP_MULTI).
void comp_band(FILE *fp, int *lines, int band);
// Responsible-operator block.
void comp_oper(FILE *fp, int *lines);
// Station description of a band selection (also REP_ALL_BANDS).
void comp_stn(FILE *fp, int *lines, int band);
// Header of the SSA form.
void ssa_header(FILE *fp, int *lines);
// QSO list of a band selection with page headers, footers and page breaks.
void qso_lines(FILE *fp, int *lines, int band);
// The summary sheet of "REG 1 type".
void summary(FILE *fp);
// One per-band list: kind 1 top DX (length entries), 2 worked locators,
// 3 worked DXCC, 4 heard stations, 5 not complete QSOs; into the report
// stream (window 0) or the current window (window 1), lines of width
// columns. Returns the number of entries listed.
int do_topLocDxcc(FILE *fp, int band, int kind, int window, int length, int width);
