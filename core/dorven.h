// The program frame: the command line, the outer loop (settings, start menu,
// contest run, settings again), the key loop of a contest run, the contest
// start and end sequences, the exit dialog, the run hot keys, the low-memory
// watch and the start window.
#pragma once

#include <cstdint>
#include <string>

#include "ui/window.h"

// What the command line asked for, kept for the whole run.
struct CommandLine {
    std::string data_dir = "INTERNAL\\";  // -d directory with a backslash, or "INTERNAL\"
    bool data_dir_given = false;          // -d was given
    std::string common_dir;               // -F path without a trailing backslash; empty = none
    bool login_given = false;             // -L was given
    std::string login_text;               // the -L text
    bool ci_given = false;                // -CI was given
    int16_t ci_port = 0;
    uint8_t ci_unit = 0, ci_r = 0, ci_d = 0, ci_w = 0;
    bool no_web = false;     // -H
    bool no_serial = false;  // -P
    bool reverse = false;    // -R
    bool term_off = false;   // -T (still acting for the next pass)
};

// Copies of the information files into the -d directory.
enum class InfoCopy { none, pending, done };

// The state of the program frame (one record; dorven_reset() for tests).
struct DorvenState {
    int16_t prog_loop = 0;     // the key loop runs while non-zero
    int16_t prog_restart = 0;  // after the run, show the start menu again
    int16_t read_dxcc = 1;     // load the DXCC table at contest start ("-." clears it)
    int16_t conf_loop = 0;     // the start menu's template check keeps asking
    CommandLine cmd;
    InfoCopy info_copy = InfoCopy::none;
    Indicator *low_memory_ind = nullptr;  // exists only while memory is low
    WinRecord start_win{.rows = 5, .cols = 45, .row = 3, .col = 5, .show = 1};  // the start window, no title
    // The contest run's status-line indicators: call, locator, SMFG, message.
    Indicator call_ind, loc_ind, smfg_ind, msg_ind;
};

extern DorvenState dorven_state;

// Exit codes of the program.
inline constexpr int EXIT_DATA_DIR_TOO_LONG = 33;
inline constexpr int EXIT_DATA_DIR_UNUSABLE = 100;
inline constexpr int EXIT_NO_TERMINAL = 1;  // standard input or output is not a terminal

// The program: returns its exit code (0 after a normal end, 33 or 100 for an
// unusable -d directory; fatal errors end it with 99 through error_exit).
int dorven_main(int argc, char **argv);

// Reads the command line into dorven_state.cmd (options "-" or "/", the
// letter upper or lower case, "CI" upper case only). Returns 0, or the exit
// code when the -d directory is too long (33) or cannot be written (100);
// the latter prints "\nError using directory -d[%s]\n" on stderr.
int dorven_options(int argc, char **argv);

// Writes the command-line results into `my` (each pass of the outer loop,
// after DORVEN.SET was read).
void dorven_apply_options();

// With -d, once per run after the first successful start menu: copies the
// beacon list, the geography list and the contest's DXCC country file from
// "INFO\" into the -d directory (errors ignored).
void dorven_copy_info();

// Sets data_dir and, once the information files are copied to the -d
// directory, the paths of the beacon list, the geography list and the DXCC
// directory from it; without -d the "INFO\" names.
void dorven_set_data_paths();

// The start menu: 1 when a contest was opened and has a band, 0 when the
// operator left it.
int start_menu();
// Starts the contest run: 1 running, 0 when the log cannot be started.
int start_dorven();
// Closes the contest run; 1.
int end_dorven();
// The start window: a text is printed followed by a new line (the window is
// created when needed; 0 when it cannot be); null removes it. 1.
int start_text(const char *text);
// The welcome line of the start window (program version and team).
void welcome_line();
// The low-memory watch, once per pass of the key loop.
void checkingFreeMemory();
// The exit dialog; returns prog_loop.
int dorven_end();
// The run hot keys (priority key chain); 1 when the key was handled.
int dorven_hotkey(uint16_t key, int shift);

// Free memory in bytes; tests replace it.
using FreeMemoryFn = long long (*)();
void dorven_set_free_memory(FreeMemoryFn fn);
// Waiting (the pauses of the contest end); tests replace it.
using PauseFn = void (*)(int milliseconds);
void dorven_set_pause(PauseFn fn);

// Back to the program-start state (tests).
void dorven_reset();
