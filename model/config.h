// The contest configuration records: the contest rules `contest`, the own
// station `station` and the responsible operator's `address`. They are the
// records of the templates in "CONFIG\" (.CNF, .STN, .ADR) and of a contest's
// DORVEN.CFG. All numbers are 16-bit little-endian in the files; texts are
// zero-terminated within their size. The offsets below are the byte layout of
// each record as stored after its 16-bit version word; records are written
// field by field at these offsets, never dumped.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int CONF_VERSION = 121;
inline constexpr int CONF_BANDS = 19;   // band entries of the contest and station records
inline constexpr int CONF_MODES = 19;   // "Used mode" words
inline constexpr int CONF_PROPS = 19;   // "Used propagations" words

// Band entry of the contest record (28 bytes, entry k for band k of the band
// table).
//   off  field                          label
//    0   used_in_log                    "Band used in log" (non-zero: may be logged)
//    2   in_contest                     "Band in contest"/"Count in multiband":
//                                       0 not in contest, 1 in contest,
//                                       2 in contest and counted in multiband
//    4   min_points                     "Min points" 0..9999
//    6   max_points                     "Max points QSO" 0..9999
//    8   band_multiplier                "Band multiplier" 0..9999
//   10   loc_multiplier                 "Loc multiplier"
//   12   loc_bonus                      "Loc bonus"
//   14   msg_multiplier                 "Msg multiplier"
//   16   msg_bonus                      "Msg bonus"
//   18   dxcc_multiplier                "DXCC multiplier"
//   20   dxcc_bonus                     "DXCC bonus"
//   22   spare[6]                       not used (the last entry's bytes 4-5 hold
//                                       `dup_call_check`, offset 646 of the record)
inline constexpr std::size_t CONTEST_BAND_SIZE = 28;

struct ContestBand {
    int16_t used_in_log;
    int16_t in_contest;
    int16_t min_points;
    int16_t max_points;
    int16_t band_multiplier;
    int16_t loc_multiplier;
    int16_t loc_bonus;
    int16_t msg_multiplier;
    int16_t msg_bonus;
    int16_t dxcc_multiplier;
    int16_t dxcc_bonus;
    uint8_t spare[6];
};

// Values of the contest record's choices.
enum : int16_t {
    NUMBER_NONE = 0,      // "No number"
    NUMBER_COMMON = 1,    // "Common number"
    NUMBER_SEPARATE = 2,  // "Separate number"
};
enum : int16_t {
    MAX_QSO_999 = 0,      // "Max  999"
    MAX_QSO_9999 = 1,     // "Max 9999"
};

// Contest record `contest` (841 bytes).
//   off  size  field              label / values
//     0    2   valid_locator      "Valid locator": 0 "NOT USED", 1 "JO99", 2 "JO99AA",
//                                 3 "JO99, not own loc", 4 "JO99AA, not own loc"
//     2    2   max_qso_number     "Max QSO number": 0 "Max  999", 1 "Max 9999"
//     4    2   qso_number_band    "QSO number band": 0 "No number", 1 "Common number",
//                                 2 "Separate number"
//     6    2   point_calculation  "Point calculation": 0 "1 point/km", 1 "1 point/mile",
//                                 2 "SMOH points", 3 "Locator Ring"
//     8    2   log_type           "Contest log type": 0 "No log file", 1 "REG 1 type",
//                                 2 "DORVEN Compact", 3 "DORVEN Compact-SM",
//                                 4 "Old fashion SSA"
//    10    2   edi_log            "Contest EDI log": bit 0 (in files also weekday in
//                                 bits 1-4 and week of month in bits 5-8)
//    12    2   dup_timeout        "Dup QSO timeout [min]" 0..3599
//    14    2   qso_message        bit 0: the contest has a QSO message (in files also
//                                 the DXCC file choice in bits 1-10)
//    16   31   contest_name       "Contest name", 30 characters
//    47   16   contest_section    "Contest section", 15 characters
//    63   51   contest_ops        "Contest op's", 50 characters
//   114    2   spare114           not used
//   116  19x28 band[19]           band settings (ContestBand)
//   646    2   dup_call_check     "Dup call check": 0 "No dupe check", 1 "Complete call",
//                                 2 "Slash call (/M)" (inside band[18].spare)
//   648    2   cabrillo_log       "Cabrillo log": 1 the Cabrillo log is written at the
//                                 contest end (any other value reads as 0, so that the
//                                 bytes, not used before, keep older files at "No")
//   650   24   cabrillo_contest   "Cabrillo contest", 23 characters: the CONTEST: name
//                                 of the Cabrillo log (empty: made from the contest name)
//   674    2   spare674           not used
//   676  4x19  mode_used[i]       word at 676 + 4*i: 1 when mode i is used
//   750    2   qso_number_mode    "QSO number mode": 0 "No number", 1 "Common number",
//                                 2 "Separate number" (second word of mode slot 18)
//   754    2   spare754           not used
//   756  4x19  prop_used[i]       word at 756 + 4*i: 1 when propagation i is used
//   834    7   message_text       "QSO Message", 6 characters
inline constexpr std::size_t CONTEST_SIZE = 841;

namespace contest_offset {
inline constexpr std::size_t valid_locator = 0;
inline constexpr std::size_t max_qso_number = 2;
inline constexpr std::size_t qso_number_band = 4;
inline constexpr std::size_t point_calculation = 6;
inline constexpr std::size_t log_type = 8;
inline constexpr std::size_t edi_log = 10;
inline constexpr std::size_t dup_timeout = 12;
inline constexpr std::size_t qso_message = 14;
inline constexpr std::size_t contest_name = 16;
inline constexpr std::size_t contest_section = 47;
inline constexpr std::size_t contest_ops = 63;
inline constexpr std::size_t spare114 = 114;
inline constexpr std::size_t band = 116;
inline constexpr std::size_t dup_call_check = 646;
inline constexpr std::size_t cabrillo_log = 648;
inline constexpr std::size_t cabrillo_contest = 650;
inline constexpr std::size_t spare674 = 674;
inline constexpr std::size_t mode_used = 676;
inline constexpr std::size_t qso_number_mode = 750;
inline constexpr std::size_t spare754 = 754;
inline constexpr std::size_t prop_used = 756;
inline constexpr std::size_t message_text = 834;
} // namespace contest_offset

static_assert(contest_offset::band + CONF_BANDS * CONTEST_BAND_SIZE == 648);
static_assert(contest_offset::cabrillo_contest + 24 == contest_offset::spare674);
static_assert(contest_offset::mode_used + 4 * (CONF_MODES - 1) + 2 == contest_offset::qso_number_mode);
static_assert(contest_offset::message_text + 7 == CONTEST_SIZE);

struct ContestRecord {
    int16_t valid_locator;
    int16_t max_qso_number;
    int16_t qso_number_band;
    int16_t point_calculation;
    int16_t log_type;
    int16_t edi_log;
    int16_t dup_timeout;
    int16_t qso_message;
    char contest_name[31];
    char contest_section[16];
    char contest_ops[51];
    uint8_t spare114[2];
    ContestBand band[CONF_BANDS];
    int16_t dup_call_check;
    int16_t cabrillo_log;
    char cabrillo_contest[24];
    uint8_t spare674[2];
    int16_t mode_used[CONF_MODES];
    int16_t qso_number_mode;
    uint8_t spare754[2];
    int16_t prop_used[CONF_PROPS];
    char message_text[7];
};

// Station record `station` (1103 bytes).
//   off  size  field           label
//     0   15   call            "Callsign", 14 characters
//    15    7   locator         "Locator", 6 characters
//    22    7   smfg            "SMFG", 6 characters
//    29   51   operators       operators text ("OP's: %-s" in the reports)
//    80    9   log_dir_name    "Log directory", 8 characters
//    89   51   qth_address1    "QTH address 1"
//   140   51   qth_address2    "QTH address 2"
//   191  19x48 band_info[k]    "Station for bands": 2 bytes not used, then the band's
//                              station description (45 characters in 46 bytes)
inline constexpr std::size_t STATION_SIZE = 1103;
inline constexpr std::size_t STATION_BAND_SIZE = 48;

namespace station_offset {
inline constexpr std::size_t call = 0;
inline constexpr std::size_t locator = 15;
inline constexpr std::size_t smfg = 22;
inline constexpr std::size_t operators = 29;
inline constexpr std::size_t log_dir_name = 80;
inline constexpr std::size_t qth_address1 = 89;
inline constexpr std::size_t qth_address2 = 140;
inline constexpr std::size_t band_info = 191;
} // namespace station_offset

static_assert(station_offset::band_info + CONF_BANDS * STATION_BAND_SIZE == STATION_SIZE);

struct StationBand {
    uint8_t spare[2];
    char text[46];
};

struct StationRecord {
    char call[15];
    char locator[7];
    char smfg[7];
    char operators[51];
    char log_dir_name[9];
    char qth_address1[51];
    char qth_address2[51];
    StationBand band_info[CONF_BANDS];
};

// Address record `address` (465 bytes), the responsible operator.
//   off  size  field         label (hot letter)
//     0   51   name          "Name" (N)
//    51   15   call          "Call" (C)
//    66   51   addr1         "Addr1" (1)
//   117   51   addr2         "Addr2" (2)
//   168   11   postal_code   "Postal code" (O)
//   179   31   city          "City" (I)
//   210   51   country       "Country" (U)
//   261   51   phone         "Phone" (P)
//   312   51   email         "E-mail" (E)
//   363   51   bbs           "BBS" (B)
//   414   51   club          "Club" (L)
inline constexpr std::size_t ADDRESS_SIZE = 465;

namespace address_offset {
inline constexpr std::size_t name = 0;
inline constexpr std::size_t call = 51;
inline constexpr std::size_t addr1 = 66;
inline constexpr std::size_t addr2 = 117;
inline constexpr std::size_t postal_code = 168;
inline constexpr std::size_t city = 179;
inline constexpr std::size_t country = 210;
inline constexpr std::size_t phone = 261;
inline constexpr std::size_t email = 312;
inline constexpr std::size_t bbs = 363;
inline constexpr std::size_t club = 414;
} // namespace address_offset

static_assert(address_offset::club + 51 == ADDRESS_SIZE);

struct AddressRecord {
    char name[51];
    char call[15];
    char addr1[51];
    char addr2[51];
    char postal_code[11];
    char city[31];
    char country[51];
    char phone[51];
    char email[51];
    char bbs[51];
    char club[51];
};

// The configuration records in use.
extern ContestRecord contest;
extern StationRecord station;
extern AddressRecord address;

// Beside the contest record: the contest weekday (0 "Not used", 1 "Monday" ..
// 7 "Sunday"), the week of the month (0 "Not used", 1 "1:st" .. 5 "5:th") and
// the name of the contest's DXCC country file ("CTY.DAT" or "CTY_xx.DAT").
extern int16_t contestDay;
extern int16_t contestWeek;
extern char dxcc_file_name[13];

// Resets the three records and the values beside them to zero.
void config_records_reset();
