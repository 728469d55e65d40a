// Key polling and hot keys: every wait for a key goes through key_prio (the
// run loop and places where the global hot keys work) or key_press (modal
// menus and dialogs). While no key is waiting they run the idle chain, count
// down the temporary displays, run the timers and give the rest of each
// quarter second back to the system. A key that arrives is translated by
// the active keypad table, shown to the key-press listeners, checked for
// the temporary displays' cycling key (Ctrl-Z) and, in key_prio, offered to
// the hot-key handlers of the priority chain.
//
// Key codes are BIOS codes (scan code high, character low, 0 = no key);
// shift values are the bits 1 right Shift, 2 left Shift, 4 Ctrl, 8 Alt
// (platform/keyboard.h names the codes and bits).
#pragma once

#include <cstdint>

#include "platform/keyboard.h"

struct Indicator;

constexpr int KEY_CHAIN_SLOTS = 30;
constexpr int KP_SLOTS = 5;   // temporary displays
constexpr int PAD_SLOTS = 5;  // keypad translation tables
constexpr int PAD_KEYS = 64;  // codes per keypad table (16 keys x 4 forms)

// Functions of the key-press and idle chains.
using KeyFn = void (*)();
// Hot-key handlers of the priority chain: non-zero when they consumed the key.
using PrioFn = int (*)(uint16_t key, int shift);
// show(1) puts a temporary display on the screen, show(0) takes it away.
using ShowFn = void (*)(int on);

// One temporary display.
struct PollDisplay {
    uint16_t period = 0;     // seconds shown after a press of the cycling key
    uint16_t countdown = 0;  // seconds left while shown; 0 = not shown
    ShowFn show = nullptr;
};

// One registered keypad table: 64 codes in the order of pad_code, and its name.
struct PadTable {
    const uint16_t *table = nullptr;
    const char *name = nullptr;
};

// The keypad keys, four codes each (NumLock on, NumLock off, Ctrl, Alt),
// ended by 0xFFFF.
extern const uint16_t pad_code[PAD_KEYS + 1];
// The log window's keypad table "DEF".
extern const uint16_t pad_def_table[PAD_KEYS];

// The state of key polling (one record; key_reset() empties it for tests).
struct KeyState {
    KeyFn press_chain[KEY_CHAIN_SLOTS] = {};
    KeyFn normal_chain[KEY_CHAIN_SLOTS] = {};
    PrioFn prio_chain[KEY_CHAIN_SLOTS] = {};
    bool poll_on = false;  // temporary displays switched on
    PollDisplay kp_goto[KP_SLOTS] = {};
    uint16_t poll_key = 0;  // the cycling key; 0 = facility off
    int poll_index = 0;     // the slot the next cycling key acts on
    long last_second = -1;  // calendar second of the last countdown
    PadTable pad_goto[PAD_SLOTS] = {};
    int active_pad_code = -1;  // slot of the active keypad table, -1 none
    char pad_text[10] = {};    // "NUM:" and the table's name, for pad_text_ind
    KeyFn redraw_points = nullptr;  // redraws the points window (displays cover it)
    KeyFn update_cursor = nullptr;  // puts the cursor into the current edit field
};

extern KeyState key_state;
// The status-line indicator of the active keypad table ("NUM:DEF").
extern Indicator pad_text_ind;

// Empties the chains, switches the displays off, forgets the keypad tables
// and the hooks (tests; program end).
void key_reset();
// The points window's redraw (called when a temporary display went away)
// and the field editor's cursor placement (called on every idle pass).
void key_set_redraw_points(KeyFn fn);
void key_set_update_cursor(KeyFn fn);

// Waits for a key with idle work, translates it, runs the press chain and
// the cycling key, then offers it to the priority chain. *key gets the key
// that is left (0 when a handler consumed it), *shift its shift value.
void key_prio(uint16_t *key, int *shift);
// The same without the priority chain (modal menus and dialogs).
void key_press(uint16_t *key, int *shift);
// The waiting loop alone: returns when a key is waiting, without reading it.
void key_normal();
// Runs the idle chain and the timers once; 1 when a key is waiting (not read).
int key_check();

// add 1: puts fn into the first free slot of the chain; add 0: clears the
// first slot that holds fn. 1 done, 0 chain full or fn not found.
int key_s_press(int add, KeyFn fn);
int key_s_normal(int add, KeyFn fn);
int key_s_prio(int add, PrioFn fn);

// key non-zero: switches the temporary displays on with key (Ctrl-Z,
// 0x2C1A, in a contest run) as the cycling key and clears the keypad-table
// slots; 1. key 0: takes every display away and switches the facility off;
// 1, or 0 when it was not on.
int key_poll_setup(uint16_t key);
// Registers or refreshes a temporary display: period in seconds, positive
// to show it at once, negative to register it hidden. 1, or 0 when the
// facility is off, show is null or period is 0.
int key_poll_add(ShowFn show, int period);
// The number of displays shown now; count_only 0 also takes them all away.
int key_poll_clear(int count_only);

// Registers a keypad table (made active when none is); 0, or -1 when all
// five slots are used.
int key_padcode_add(const uint16_t *table, const char *name);
// Removes it (the next one becomes active if it was); 0, or -1 when it is
// not registered.
int key_padcode_del(const uint16_t *table);

// Normalises a Ctrl or Alt letter key to the upper-case letter alone, shift
// 4 (Ctrl) or 8 (Alt), and returns the letter; any other key is left and 0
// returned.
int crazy_letter(uint16_t *key, int *shift);
// Translates a keypad key through the active table; keypad "/" switches to
// the next table and is swallowed.
void pad_exchange(uint16_t *key, int *shift);
