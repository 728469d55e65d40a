// Antenna rotator control through Hamlib's rotator daemon (rotctld) over
// TCP. The settings are kept in INTERNAL\ROTCTL.SET in the format of the
// rig's settings file (serial/hamlink.h); a missing or damaged file gives
// the defaults (off, 127.0.0.1, 4533).
//
// In a contest run with the rotator on, its position is read once a second
// ("p": azimuth and elevation) and shown on the status line as
// "ANT 123<degree sign>"; the new-QSO entry line takes it as its antenna
// heading (`qtf`), which the saved QSO keeps (DORVEN.LOG, ADIF ANT_AZ). The
// turn key (Alt-A) turns the antenna to the bearing of the station in the
// entry line ("P <az> 0"; a new turn replaces the old target), in the spot
// and beacon lists to the station of the highlighted line; the stop key
// (Alt-S) stops it ("S"). While the daemon is absent or silent the status
// line shows " NO ROTOR ".
#pragma once

#include <cstdint>

#include "serial/hamlink.h"

struct RotSetup {
    int on = 0;                                     // 1: rotator on
    char host[HAMLINK_HOST_MAX + 1] = "127.0.0.1";  // name or address, zero-terminated
    uint16_t port = 4533;
};

// How often the rotator's position is read.
constexpr int ROT_POLL_MS = 1000;
// The turn and stop keys: Alt-A and Alt-S.
constexpr uint16_t ROT_KEY_TURN = 0x1E00;
constexpr uint16_t ROT_KEY_STOP = 0x1F00;

// Reads INTERNAL\ROTCTL.SET; the defaults when it is missing or damaged. 1 read, 0 defaults.
int rot_setup_read(RotSetup *setup);
// Writes it whole; 1 done, 0 failed or refused (a host or port that may
// not be used is never written).
int rot_setup_write(const RotSetup *setup);
// The " Rotator " menu on the rotator, host and port, with the turn and
// stop lines; 1 when the settings changed (they are then written and, in
// a contest run, the link is started again with them).
int rot_setup_edit();

// Contest start (1): reads the settings, registers the keys and, with the
// rotator on, starts the link; contest end (0): stops it. 1 when the link
// runs, else 0.
int rot_init(int on);
// Turns the antenna to a bearing in degrees ("P <az> 0"): 0 sent, -1 when
// the rotator is off or not connected, or the bearing is not one.
int rot_turn(int bearing);
// Stops the rotator ("S"): 0 sent, -1 when off or not connected.
int rot_stop();
// The bearing of a station from the own locator: its locator when it is
// one; else the locator the call file knows for the call; else the
// bearing of the call's country. -1 when none is known.
int rot_station_bearing(const char *call, const char *locator);
// Turns to a station (rot_station_bearing) and says so on the message
// line; 0 sent, -1 when not (the reason shown).
int rot_turn_station(const char *call, const char *locator);
// Turns to the station of the entry line; without its locator, to the
// station the lookup window lists alone for a call typed in part.
int rot_turn_entry();
// 1 for the turn key, 2 for the stop key, 0 for any other key.
int rot_key(uint16_t key, int shift);
// A list's key: the turn key turns to the station given, the stop key
// stops; 1 when it was one of them.
int rot_list_key(uint16_t key, int shift, const char *call, const char *locator);
// The heading last read from the rotator (0 up to 360, one decimal);
// NO_VALUE when none (off, not connected, nothing read yet).
double rot_heading();
// The idle work of the rotator (registered in the idle chain while a
// contest runs): polls the link, asks for the position once a second.
void rot_idle();
// The keys in the priority chain (entry line and menus with hot keys).
int rot_hotkey(uint16_t key, int shift);

// Tests: stops the link and forgets the settings.
void rot_reset();
