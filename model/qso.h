// The QSO record and the QSO table `loggen`: one record per contact, reached
// through a table of 1001 owning pointers. Slots 0 .. my.qso_count-1 hold the
// logged QSOs, slot my.qso_count the entry line of the next new QSO; a null
// pointer ends the used part. At most 1000 slots (0..999) are ever used.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// Marks an unknown frequency or heading.
inline constexpr double NO_VALUE = -9999.9;

inline constexpr int LOGGEN_SIZE = 1001;  // pointers in the table
inline constexpr int QSO_SLOTS = 1000;    // slots that can be used (0..999)

// One contact. Texts are zero-terminated within their size and space-padded
// as described; a new record is value-initialised (all zero).
struct QsoRecord {
    int16_t qsoIndex;  // slot when last written or read; first field of a log line
    int32_t when;      // date and time in calendar-clock seconds; 0 = no time yet
    char call[15];     // worked call, space-padded to 14
    char txRst[4];     // report sent, 3 characters
    int16_t txNo;      // serial number sent; 0 when the contest gives none
    char rxRst[4];     // report received, 3 characters
    char rxNo[5];      // serial number received as typed (3 or 4 characters)
    char msg[7];       // received exchange message, space-padded to 6
    char loc[7];       // received locator, space-padded to 6
    int16_t band;      // band table index; -1 unknown
    int16_t mode;      // mode table index; -1 unknown
    int16_t prop;      // propagation table index; -1 unknown
    char qMark;        // ' ' valid, 'D' dup, 'B' bad, 'C' not complete,
                       // '-' band not in contest, 'H' heard, 'T' try, '<' beacon
    char lMark;        // 'L' new locator multiplier, else ' '
    char dMark;        // 'D' new DXCC multiplier, else ' '
    char mMark;        // 'M' new message multiplier, else ' '
    int16_t dxcc;      // DXCC country number; -1 unknown
    int16_t points;    // QSO points
    int16_t qrb;       // distance in km
    int16_t qte;       // bearing in degrees
    std::string remark;  // optional remark, space-padded to 30; empty = none
    std::string tail;    // unknown rest of the log line, written back unchanged; empty = none
    std::string id;      // the QSO's identity among the stations of a common file (see logfile.h);
                         // empty for an entry line not yet saved
    bool idInLine;       // the id is written in the log line (false for an identity derived
                         // from a line that carried none, until this station saves the QSO)
    bool inCommon;       // this version of the QSO is in the common file
    double freq;       // frequency in MHz; NO_VALUE when unknown
    double qtf;        // antenna heading in degrees; NO_VALUE when unknown
};

// The QSO table, owning its records.
using QsoTable = std::array<std::unique_ptr<QsoRecord>, LOGGEN_SIZE>;
extern QsoTable loggen;

// True when the Q mark counts for serial numbers (space, 'D', 'B', 'C').
bool qso_counts_for_number(char qMark);

// Frees every record of the table.
void loggen_clear();
