// Ports: where a lower part of the program must reach a higher one, it calls
// a record of functions that core fills at start (wire_ports). A function
// left empty does nothing and answers 0.
#pragma once

// The entry line, for the lists, links and devices below it.
struct EntryPort {
    // Puts a call and a locator (either may be null or empty) into the entry
    // line; source 0 typed elsewhere, 2 a station taken from a list.
    void (*new_call_loc)(const char *call, const char *locator, int source) = nullptr;
    // Puts the entry line on a band slot as the band keys do; 1 done.
    int (*band_to)(int band) = nullptr;
    // 1 while a save with its checks (and their questions) is under way.
    int (*saving)() = nullptr;
    // A station worked in another program (call and locator, its band slot,
    // -1 the entry line's): while the call field is empty the lookup window
    // and the information window show it as if its call were typed there,
    // the entry line untouched; an empty call takes it away.
    void (*other_station)(const char *call, const char *locator, int band) = nullptr;
};

// The start menu's tools, for the stand-alone terminal.
struct TerminalPort {
    // Chooses a file and sends it over the link (the upload, Ctrl+PgUp).
    void (*send_file)() = nullptr;
};

// The lookup window, for the call file and the links.
struct LookupPort {
    // Opens (1) or closes (0) the window in which the call file's reading
    // reports; 1 when it is open.
    int (*window)(int on) = nullptr;
    // Adds a line of the reading's report to that window.
    void (*print)(const char *text) = nullptr;
    // The call file is read: the window's own work (statistics, redraws) starts.
    void (*ready)() = nullptr;
    // Searches the call file the way the search as you type does (a search
    // code of the lookup window); the stations found.
    int (*search)(int code) = nullptr;
    // The one station the window lists as a search result, when it lists
    // exactly one: 1 and its call and locator (call and loc hold 15 and 7).
    int (*sole_station)(char *call, char *loc) = nullptr;
};

extern EntryPort entry_port;
extern TerminalPort terminal_port;
extern LookupPort lookup_port;

// The calls through the ports, safe while a port is not filled.
void entry_new_call_loc(const char *call, const char *locator, int source);
int entry_band_to(int band);
int entry_saving();
void entry_other_station(const char *call, const char *locator, int band);
int lookup_window_on(int on);
void lookup_window_line(const char *text);
void lookup_window_ready();
int lookup_search_code(int code);
int lookup_sole_station(char *call, char *loc);
