// The station record `my` and the last-contest record `logfile`: the two
// program-wide records that carry the operator's settings (DORVEN.SET) and
// the names of the contest in use (DORVEN.USE, its contest-directory copy and
// the backup DORVEN.UBU) from one run to the next.
//
// Persisted layouts are written field by field, little-endian, at the offsets
// documented here; the in-memory records are plain C++ records and are never
// dumped as bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------------------
// DORVEN.SET, 101 bytes: offset 0 the 16-bit version 121 (always written,
// ignored on reading), offsets 2..100 the persisted block of `my` below.
//
// Persisted block of `my` (offsets within the block; texts zero-terminated
// within their size; 16- and 32-bit values little-endian):
//
//   off size field             meaning
//    0   9  callfile_name      call file in "INFO\CALLFILE\" without ".TXT";
//                              empty = no call file
//    9   9  sked_file          schedule file name
//   18   2  auto_find          automatic lookup search while typing; 0 = off
//   20   2  mark_worked        "Mark worked call"
//   22   2  mark_active        "Mark active call"
//   24   2  qsl_file_type      0 normal QSL file, 1 extended
//   26   2  offline            0 online (clock gives QSO time), 1 offline
//   28   2  time_type          computer clock shows 0 UTC, 1 local, 2 local DST
//   30   4  utc_offset         local time minus UTC in hours, -24..24
//   34   6  reserved34         not used (kept as read)
//   40   2  reserved40         set to 0 at every start
//   42   2  term_port          serial terminal selection; 0 = off
//   44   2  dx_cluster         DX cluster on
//   46   2  dnet_on            station network on
//   48   9  adif_operator      ADIF operator call; empty/leading blank = own call
//   57   2  reserved57         set to 0 at every start
//   59   6  reserved59         not used (kept as read)
//   65   2  beacon_range       beacon list reduction radius; 0 = none
//   67   2  reserved67         not used (kept as read)
//   69   2  prev_disp_time     lookup "Previous display" time setting
//   71   2  prev_disp_select   which previous display the lookup returns to
//   73   2  reserved73         not used (kept as read)
//   75   2  aurora_mode        mode on aurora: 0 "CW", 1 "SSB", 2 "NO CHANGE"
//   77   2  scatter_mode       the same for rain scatter
//   79  20  reserved79         not used (kept as read)
// ---------------------------------------------------------------------------

inline constexpr std::size_t MY_PERSIST_SIZE = 99;
inline constexpr std::size_t SET_FILE_SIZE = 101;
inline constexpr int SET_VERSION = 121;

// Offsets of the persisted fields within the 99-byte block.
namespace my_offset {
inline constexpr std::size_t callfile_name = 0;
inline constexpr std::size_t sked_file = 9;
inline constexpr std::size_t auto_find = 18;
inline constexpr std::size_t mark_worked = 20;
inline constexpr std::size_t mark_active = 22;
inline constexpr std::size_t qsl_file_type = 24;
inline constexpr std::size_t offline = 26;
inline constexpr std::size_t time_type = 28;
inline constexpr std::size_t utc_offset = 30;
inline constexpr std::size_t reserved34 = 34;
inline constexpr std::size_t reserved40 = 40;
inline constexpr std::size_t term_port = 42;
inline constexpr std::size_t dx_cluster = 44;
inline constexpr std::size_t dnet_on = 46;
inline constexpr std::size_t adif_operator = 48;
inline constexpr std::size_t reserved57 = 57;
inline constexpr std::size_t reserved59 = 59;
inline constexpr std::size_t beacon_range = 65;
inline constexpr std::size_t reserved67 = 67;
inline constexpr std::size_t prev_disp_time = 69;
inline constexpr std::size_t prev_disp_select = 71;
inline constexpr std::size_t reserved73 = 73;
inline constexpr std::size_t aurora_mode = 75;
inline constexpr std::size_t scatter_mode = 77;
inline constexpr std::size_t reserved79 = 79;
} // namespace my_offset

// The station record `my`. The first group is the persisted block (see the
// table above); the rest is run-time state rebuilt at each start.
struct MyRecord {
    // --- persisted in DORVEN.SET ---
    char callfile_name[9];
    char sked_file[9];
    int16_t auto_find;
    int16_t mark_worked;
    int16_t mark_active;
    int16_t qsl_file_type;
    int16_t offline;
    int16_t time_type;
    int32_t utc_offset;
    uint8_t reserved34[6];
    int16_t reserved40;
    int16_t term_port;
    int16_t dx_cluster;
    int16_t dnet_on;
    char adif_operator[9];
    int16_t reserved57;
    uint8_t reserved59[6];
    int16_t beacon_range;
    int16_t reserved67;
    int16_t prev_disp_time;
    int16_t prev_disp_select;
    int16_t reserved73;
    int16_t aurora_mode;
    int16_t scatter_mode;
    uint8_t reserved79[20];

    // --- run-time state ---
    int16_t ci_port;            // COM port reserved for rig control (-CI), 0 none
    uint8_t ci_unit;            // second digit of -CI
    uint8_t ci_r, ci_d, ci_w;   // letters R, D, W of -CI
    int16_t qso_current;        // slot of `loggen` shown in the entry line
    int16_t qso_count;          // logged QSOs = slot of the new-QSO entry line
    int16_t edit_active;        // 0 new QSO, 1 older QSO shown, >=2 changed
    int16_t entry_row;          // log entry line state (log window)
    int16_t entry_state;        // log entry line state (log window)
    int32_t timeOffset;         // hours subtracted from the computer clock
    std::string data_dir;       // -d directory with backslash, or "INTERNAL\"
    std::string info_copy_dir;  // -d directory once info files were copied; empty = none
    int16_t sortNeeded;         // the log is out of time order
    int16_t web_export;         // write ADIF and HTML at contest end
    char beacon_file[32];       // path of the beacon list
    char geogra_file[32];       // path of the geography list
    char info_dir[32];          // directory of the DXCC country file
    std::string common_file;    // path of the common log file; empty = none
    std::string common_dir;     // the -F directory; empty = none (null)
    bool has_login_text;        // -L was given (login_text may then be empty)
    std::string login_text;     // the -L text; empty with has_login_text = own call
    uint8_t serial_allowed;     // 0 after option -P
};

// The last-contest record `logfile` (texts zero-terminated within their size).
struct LogfileRecord {
    char contest_tpl[9];   // contest template (.CNF) the contest was made from
    char address_tpl[9];   // address template (.ADR)
    char station_tpl[9];   // station template (.STN)
    char log_name[9];      // the station's log directory name
    char contest_date[9];  // contest date YYYYMMDD
    char log_dir[44];      // log_name + ".LOG\"
    char contest_dir[44];  // log_dir + contest_date + ".LOG\"
};

// DORVEN.USE / DORVEN.UBU / contest copy: 126 bytes, no line ends. Each block
// is the first bytes of the field (text and zero fill); a field using its full
// size is stored without its terminator.
//
//   off size field
//    0   8  contest_tpl
//    8   8  station_tpl
//   16   8  address_tpl
//   24   8  log_name
//   32   8  contest_date
//   40  43  log_dir
//   83  43  contest_dir
inline constexpr std::size_t USE_FILE_SIZE = 126;

// The program-wide records (zero-filled at program start).
extern MyRecord my;
extern LogfileRecord logfile;

// Resets `my` and `logfile` to their zero-filled start state.
void settings_reset();

// Serialises the persisted block of `my` into 99 bytes at the offsets above.
std::array<uint8_t, MY_PERSIST_SIZE> my_persist_to_bytes(const MyRecord &rec);

// Fills the persisted fields of `rec` from the first `len` bytes of `bytes`
// (a short block leaves the remaining fields unchanged).
void my_persist_from_bytes(MyRecord &rec, const uint8_t *bytes, std::size_t len);

// Serialises `logfile` into the 126-byte DORVEN.USE layout.
std::array<uint8_t, USE_FILE_SIZE> logfile_to_bytes(const LogfileRecord &rec);

// Fills `rec` from the first `len` bytes of a DORVEN.USE layout (fields
// beyond a short file keep their value).
void logfile_from_bytes(LogfileRecord &rec, const uint8_t *bytes, std::size_t len);

// Reads (read = 1) or writes (read = 0) the settings file DORVEN.SET at
// `path` (a DOS path text). Returns 1, or 0 when the file cannot be read or
// written; a missing file leaves `my` as it was, except that on the very
// first run the computer clock's time type and UTC offset are taken from the
// system time zone so that log time is UTC from the start. Written whole
// through a temporary file.
int set_dorven(int read, const char *path);

// The last-contest files. The selector's tens pick the file: 0-9
// "INTERNAL\DORVEN.USE", 10-19 contest_dir + "DORVEN.USE", 20 and above
// "INTERNAL\DORVEN.UBU"; its units the action: 0 write, 1 read, 2 delete.
// 1 when the write or read succeeded (delete always 1), 0 when the file cannot
// be opened. A read of 11-19 keeps the contest directory asked for and derives
// log_dir, contest_date and log_name from it (a moved contest directory).
constexpr int LOGSET_USE = 0;          // INTERNAL\DORVEN.USE
constexpr int LOGSET_CONTEST_USE = 10; // the contest directory's DORVEN.USE
constexpr int LOGSET_BACKUP = 20;      // INTERNAL\DORVEN.UBU
constexpr int LOGSET_WRITE = 0;
constexpr int LOGSET_READ = 1;
constexpr int LOGSET_DELETE = 2;
int rw_logsetting_file(int selector);

// The last-contest view: a 4 x 20 window at row 11, column 50 showing the
// date and the templates of `logfile`. kind 1 opens it and shows `logfile`
// once; kind 2 (or more) opens it and makes it follow the highlighted line
// of the open menu (the idle function below); kind 0 closes it. 1, or 0 when
// the window cannot be opened or was not open.
int set_view_logsetting_file(int kind);
// Prints `logfile` into the view.
void do_view_logsetting_file();
// Idle work of kind 2: when the highlighted line changed, reads that
// contest directory's copy (contest_dir = log_dir + the line's text, without
// its first three characters when the second is ':', + ".LOG\") and shows it.
void view_logsetting_file();
// Where kind 2 learns the highlighted line of the open menu (the menu that
// opens the view registers it; null: none).
using MenuLineFn = const char *(*)();
void set_view_logsetting_line(MenuLineFn fn);
