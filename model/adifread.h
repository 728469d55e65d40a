// A reader of ADIF text (records of "<NAME:length>data" fields ended by
// <EOR>, after an optional header ended by <EOH>) for the QSOs other
// programs hand over. Lenient where that is safe: names in any case, a
// data type after the length, text between fields ignored; a field whose
// length runs past the text ends the reading.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The fields of one record, by upper-case name.
using AdifRecord = std::map<std::string, std::string>;

// The records of an ADIF text (a record without its <EOR> at the end of
// the text counts when it has fields). At most max_records are read.
std::vector<AdifRecord> adif_records(std::string_view text, size_t max_records = 1000);
