// Contest configuration: the template files in "CONFIG\" (.CNF with its band
// file .PMB, .STN with its station information file .SIN, .ADR), the
// contest's own DORVEN.CFG, the template manager with its set-up dialogs,
// the band check, the choice of the DXCC country file and the first-run
// easy setup. The records themselves and their byte layouts are in
// model/config.h.
#pragma once

#include <cstddef>
#include <cstdint>

// Sizes of the parts of a configuration file: the 16-bit version word and the
// record's bytes. DORVEN.CFG holds the three parts in this order.
inline constexpr std::size_t CONF_CONTEST_PART = 843;
inline constexpr std::size_t CONF_STATION_PART = 1105;
inline constexpr std::size_t CONF_ADDRESS_PART = 467;
inline constexpr std::size_t CONF_CFG_SIZE = CONF_CONTEST_PART + CONF_STATION_PART + CONF_ADDRESS_PART;
static_assert(CONF_CFG_SIZE == 2415);

// Template kinds (and the parts of DORVEN.CFG).
inline constexpr int CONF_CONTEST = 0;  // "CONFIG\" name ".CNF"
inline constexpr int CONF_STATION = 1;  // "CONFIG\" name ".STN"
inline constexpr int CONF_ADDRESS = 2;  // "CONFIG\" name ".ADR"

// Builds (1) or frees (0) the dynamic parts of the set-up dialogs from the
// band, mode and propagation tables: the band list, the "Used mode" and
// "Used propagations" lines and the "Station for bands" lines. 0, or -1 when
// there is no band. Installed as bmp_conf_setup, so every band-table set-up
// rebuilds them.
int conf_setup(int on);

// 1 when "CONFIG\*.CNF" matches no file, else 2 when "CONFIG\*.STN" matches
// none, else 3 when "CONFIG\*.ADR" matches none, else 0.
int go_conf_exist();

// The " Template configuration " menu (Contest, Station, Resp op address),
// each opening its template list with edit (Enter), new or copy (Ins) and
// delete (Del). hot: the global hot keys stay active. With once = 1 it
// returns after one choice with the menu's result (0 after Esc); otherwise
// it is shown again until Esc and returns 1.
int go_conf_main(int once, int hot);

// For each non-null argument (a 9-byte name field): the operator picks a
// template (" Select contest ", " Select station ", " Select address "), the
// name is stored there and the part is read. 1, or 0 when a choice was left
// or a file cannot be read.
int go_conf_select(char *contest_name, char *station_name, char *address_name);

// Reads (read = 1) or writes (read = 0) dir + name + ".CFG" with the contest,
// station and address parts (2415 bytes; written whole through a temporary
// file). Reading the contest part sets up the band tables from dir's band
// file first. 1 done, 0 failed (a failed read leaves the records as they
// were).
int go_conf_rw(int read, const char *name, const char *dir);

// Reads (read = 1) or writes (read = 0) one template "CONFIG\" name + the
// kind's extension, with its companion file (.PMB for a contest, .SIN for a
// station). 1 done, 0 failed.
int conf_template_rw(int read, int kind, const char *name);

// The " Edit current CFG " menu of a running contest, then the configuration
// is written back with go_conf_rw(0, name, dir).
void go_edit_conf(const char *name, const char *dir);

// The number of bands with "Band used in log" set; when it is 0 and ask is 1
// the menu " No band selected " lets the operator set up bands until Esc and
// the count is taken again.
int go_conf_bandcheck(int ask);

// The exit dialog's menu " Exit/update contest log " at row 8, column 20,
// "Main comment (EDI-file)" preselected. "Edit contest name" and "Edit resp
// address" are handled here (the dialog, then the configuration saved with
// go_conf_rw(0, name, dir), then the menu again); every other choice is
// returned: 1 "Cancel exit (ESC)", 2 "Back to start menu", 3 "Exit DORVEN",
// 4 "Main comment (EDI-file)", 5 "Second comment", 0 Esc.
int conf_testlog_edit(const char *name, const char *dir);

// The log directory name of a call sign: its first 8 characters, cut at the
// first blank, every "/" as "-" (no "." or "?", which cannot stand in a
// directory name of a contest, nor any other character than letters, digits,
// "-" and "_"). out holds at least 9 bytes.
void conf_log_dir_name(const char *call, char *out);

// The first-run station set-up: call and locator, the station and address
// templates named after the call, and the call file, schedule file and
// keyer memory copied from their INTERNAL\ defaults.
void goEasySetup();

// Back to the start state: dialog lists freed, the builder uninstalled (tests).
void conf_reset();
