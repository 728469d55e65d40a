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
};

// The start menu's tools, for the stand-alone terminal.
struct TerminalPort {
    // Chooses a file and sends it over the link (the upload, Ctrl+PgUp).
    void (*send_file)() = nullptr;
};

extern EntryPort entry_port;
extern TerminalPort terminal_port;

// The calls through the ports, safe while a port is not filled.
void entry_new_call_loc(const char *call, const char *locator, int source);
int entry_band_to(int band);
int entry_saving();
