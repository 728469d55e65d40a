// DXCC country table.
//
// The country of a call comes from a country file in the published CTY.DAT
// format ("INFO\" + name). Its prefixes are kept in a compact index file of
// our own ("INTERNAL\" + name), rebuilt whenever the country file is not
// older than the index, and loaded into memory. A country's name, position
// and primary prefix are read from its header line in the country file by
// byte offset whenever they are needed.
//
// Exact-call entries of the country file ("=CALL") are kept in the index with
// their "=": a call equal to the text after "=" belongs to that country before
// any prefix is tried.
//
// The index holds the prefixes in descending byte order (of two prefixes of
// which one begins the other, the longer first), then the exact calls, also
// in descending order. The DXCC number of a call is the index position of the
// first entry of its country; -1 means unknown. It fits the 16-bit field of a
// QSO record (a country whose first entry lies beyond 32767 is unknown) and is
// only meaningful while the same index is loaded.
#pragma once

#include <string>

// on = 1: loads the table for the country file name (rebuilding the index
// when needed); on = 0: releases it. With nothing loaded every look-up gives -1.
void dxcc_setup(int on, const char *name);
// Country ordinal (1 = first header of the country file) of a call: an exact
// "=" entry first, else the longest matching prefix; -1 when none or nothing
// is loaded. Trailing blanks of the call are ignored.
int dxcc_check(const char *call);
// DXCC number of a country ordinal, -1 when none.
int dxcc_country_number(int ordinal);
// DXCC number of a call.
int dxcc_number(const char *call);
// kind 1: description "%.23s (%s), %+3.1fh, %ukm >%03d <%03d" (name, primary
// prefix, hours east of UTC, distance and bearings from the own locator);
// kind 2: country name; kind 3: primary prefix. "Unknown DXCC" for a negative
// or unknown number; an empty text when the header has no primary prefix or
// cannot be read.
std::string dxcc_country_name(int kind, int number);
// The bearing from the own locator to a country's position (the ">" of the
// kind 1 description); -1 for an unknown number or an unreadable header.
int dxcc_country_bearing(int number);
// Description (kind 1) of the country of a call.
std::string dxcc_find(const char *call);

// Number of entries in the loaded index (tests, benchmarks).
int dxcc_entry_count();
// Back to the state before the first dxcc_setup (tests).
void dxcc_reset();
