// BIOS key codes of typed characters and function keys, and the BIOS
// keyboard service over the console backend.
#include "platform/keyboard.h"

#include <cctype>

#include "platform/console.h"
#include "platform/screen.h"

namespace {

// Scan code of the US-layout key of each printable ASCII character (both
// the plain and the shifted character of a key share its scan code).
constexpr uint8_t ascii_scan[128] = {
    // 0x00-0x1F: control characters; Ctrl-letters get their letter's scan code below
    0, 0, 0, 0, 0, 0, 0, 0, 0x0E, 0x0F, 0x1C, 0, 0, 0x1C, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0,
    // ' ' ! " # $ % & ' ( ) * + , - . /
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    // 0-9 : ; < = > ?
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    // @ A-O
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // P-Z [ \ ] ^ _
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    // ` a-o
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // p-z { | } ~ DEL
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29, 0x0E,
};

// Shift bits stored by read_key on each kind 0 call of newBioskey and returned by kind 2.
uint8_t last_shift = 0;

// Unordered set of watched descriptors with no duplicates; watched_count of them are in use.
constexpr int MAX_WATCHED = 8;
int watched[MAX_WATCHED];
int watched_count = 0;

}  // namespace

// The returned code holds the scan code only, with character byte 0. When several bits are set,
// Alt wins over Ctrl and Ctrl over Shift. Example: Ctrl+F2 gives 0x5E + 1 = 0x5F, so the code is
// 0x5F00. Alt+F12 gives 0x8B + 1 = 0x8C, so 0x8C00.
uint16_t key_fn(int n, uint8_t shift)
{
    if (n < 1 || n > 12)
        return 0;
    int scan;
    if (shift & KS_ALT)
        scan = n <= 10 ? 0x68 + n - 1 : 0x8B + n - 11;
    else if (shift & KS_CTRL)
        scan = n <= 10 ? 0x5E + n - 1 : 0x89 + n - 11;
    else if (shift & (KS_LSHIFT | KS_RSHIFT))
        scan = n <= 10 ? 0x54 + n - 1 : 0x87 + n - 11;
    else
        scan = n <= 10 ? 0x3B + n - 1 : 0x85 + n - 11;
    return static_cast<uint16_t>(scan << 8);
}

uint16_t key_ctrl(char letter)
{
    if (!std::isalpha(static_cast<unsigned char>(letter)))
        return 0;
    int up = std::toupper(static_cast<unsigned char>(letter));
    // The low byte is the letter's control character. Example: 'c' becomes 'C' (0x43), and 0x43 -
    // 0x40 = 3. The high byte is the scan code of the upper-case letter.
    return static_cast<uint16_t>(ascii_scan[up] << 8 | (up - '@'));
}

uint16_t key_alt(char letter)
{
    if (!std::isalpha(static_cast<unsigned char>(letter)))
        return 0;
    int up = std::toupper(static_cast<unsigned char>(letter));
    // Alt+letter carries no character: only the letter's scan code in the high byte.
    return static_cast<uint16_t>(ascii_scan[up] << 8);
}

uint16_t key_code_for_char(uint8_t ch)
{
    // The Swedish letters lie above 127, outside ascii_scan, so they are matched first.
    switch (ch) {
    case 0x86: return KEY_SW_a_RING;
    case 0x8F: return KEY_SW_A_RING;
    case 0x84: return KEY_SW_a_UML;
    case 0x8E: return KEY_SW_A_UML;
    case 0x94: return KEY_SW_o_UML;
    case 0x99: return KEY_SW_O_UML;
    default: break;
    }
    // Control characters 1..26 take their letter's scan code: ch 3 looks up ascii_scan['C']. 8, 9
    // and 13 are left out so that Backspace, Tab and Enter keep their own entries.
    if (ch >= 1 && ch <= 26 && ch != 8 && ch != 9 && ch != 13)  // Ctrl-letters
        return static_cast<uint16_t>(ascii_scan['@' + ch] << 8 | ch);
    if (ch < 128)
        return static_cast<uint16_t>(ascii_scan[ch] << 8 | ch);
    // Any other character above 127 gets scan code 0, with the character in the low byte.
    return ch;
}

uint16_t newBioskey(int kind)
{
    ConsoleBackend *b = console_backend();
    switch (kind) {
    case 0:
        // Blocks in 250 ms idle waits, each of which flushes the screen. With the headless
        // backend, an exhausted script throws from here.
        while (!b->key_waiting())
            idle_wait(250);
        // read_key stores the shift bits that came with the key in last_shift.
        return b->read_key(&last_shift);
    case 1:
        return b->key_waiting() ? 1 : 0;
    case 2:
        return last_shift;
    default:
        return 0;
    }
}

void idle_wait(int ms)
{
    // The flush comes first so that the display shows everything drawn before the program blocks.
    kit_flush();
    console_backend()->wait(ms);
}

int idle_watch_fd(int fd)
{
    // Negative descriptors are refused. One already watched reports success without taking a
    // second slot.
    if (fd < 0)
        return 0;
    for (int i = 0; i < watched_count; ++i)
        if (watched[i] == fd)
            return 1;
    if (watched_count >= MAX_WATCHED)
        return 0;
    watched[watched_count++] = fd;
    return 1;
}

void idle_unwatch_fd(int fd)
{
    for (int i = 0; i < watched_count; ++i)
        if (watched[i] == fd) {
            // The last entry moves into the freed slot, so the order of the set is not kept.
            watched[i] = watched[--watched_count];
            return;
        }
}

int idle_watched_fds(int *fds, int max)
{
    int n = 0;
    // Copies at most max descriptors and returns how many were copied.
    for (int i = 0; i < watched_count && n < max; ++i)
        fds[n++] = watched[i];
    return n;
}
