// The PC keyboard as Dorven sees it: BIOS key codes (scan code in the high
// byte, character in the low byte, 0 = no key) and shift bits (1 right
// Shift, 2 left Shift, 4 Ctrl, 8 Alt), read from the terminal or, in tests,
// from a key script (platform/headless.h).
#pragma once

#include <cstdint>

// Shift bits of the BIOS shift flags.
constexpr uint8_t KS_RSHIFT = 1;
constexpr uint8_t KS_LSHIFT = 2;
constexpr uint8_t KS_CTRL = 4;
constexpr uint8_t KS_ALT = 8;

// Key codes that many modules compare against.
constexpr uint16_t KEY_ESC = 0x011B;
constexpr uint16_t KEY_ENTER = 0x1C0D;
constexpr uint16_t KEY_CTRL_ENTER = 0x1C0A;
constexpr uint16_t KEY_BACKSPACE = 0x0E08;
constexpr uint16_t KEY_TAB = 0x0F09;
constexpr uint16_t KEY_SHIFT_TAB = 0x0F00;
constexpr uint16_t KEY_SPACE = 0x3920;
constexpr uint16_t KEY_UP = 0x48E0;     // grey cursor keys: character 0xE0
constexpr uint16_t KEY_DOWN = 0x50E0;
constexpr uint16_t KEY_LEFT = 0x4BE0;
constexpr uint16_t KEY_RIGHT = 0x4DE0;
constexpr uint16_t KEY_HOME = 0x47E0;
constexpr uint16_t KEY_END = 0x4FE0;
constexpr uint16_t KEY_PGUP = 0x49E0;
constexpr uint16_t KEY_PGDN = 0x51E0;
constexpr uint16_t KEY_INS = 0x52E0;
constexpr uint16_t KEY_DEL = 0x53E0;
constexpr uint16_t KEY_CTRL_LEFT = 0x73E0;
constexpr uint16_t KEY_CTRL_RIGHT = 0x74E0;
constexpr uint16_t KEY_PAD_SLASH = 0xE02F;
constexpr uint16_t KEY_PAD_ENTER = 0xE00D;
// The Swedish letters as a Swedish keyboard's BIOS gives them.
constexpr uint16_t KEY_SW_a_RING = 0x1A86;  // å
constexpr uint16_t KEY_SW_A_RING = 0x1A8F;  // Å
constexpr uint16_t KEY_SW_a_UML = 0x2884;   // ä
constexpr uint16_t KEY_SW_A_UML = 0x288E;   // Ä
constexpr uint16_t KEY_SW_o_UML = 0x2794;   // ö
constexpr uint16_t KEY_SW_O_UML = 0x2799;   // Ö

// F1..F12 (n = 1..12) with the given shift bits (0, Shift, Ctrl or Alt).
uint16_t key_fn(int n, uint8_t shift);
// Ctrl+letter and Alt+letter ('A'..'Z' or 'a'..'z'); 0 for other characters.
uint16_t key_ctrl(char letter);
uint16_t key_alt(char letter);
// The key code of a typed code page 437 character as the BIOS gives it
// (US layout scan codes, the Swedish letters at their Swedish keys; a
// character without a key gets scan code 0).
uint16_t key_code_for_char(uint8_t ch);

// The BIOS keyboard service. kind 0: waits for a key and returns its code;
// kind 1: 1 when a key is waiting, else 0; kind 2: the shift flags that
// came with the last key read.
uint16_t newBioskey(int kind);

// Gives the processor back until a key may be waiting or ms milliseconds
// have passed (blocks in poll() on the terminal); the screen is flushed
// first so that the operator sees what the program drew.
void idle_wait(int ms);

// Descriptors (open serial lines) whose input also ends the idle wait, so
// that received bytes are handled at once. Up to 8; 1 done, 0 refused.
int idle_watch_fd(int fd);
// Stops watching a descriptor (before it is closed).
void idle_unwatch_fd(int fd);
// Ends the idle wait early: called by a line's reader (on its own thread)
// after it stored received bytes, so that they are handled at once.
void idle_wake();
