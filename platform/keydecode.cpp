// The table of what each terminal sequence becomes as a BIOS key. Three
// families are read: single bytes (characters, control characters, UTF-8),
// ESC-prefixed keys (Alt), and the CSI / SS3 sequences of xterm, VTE, the
// Linux console, rxvt and tmux, including xterm's modified keys
// (CSI 1;m X, CSI n;m ~), modifyOtherKeys (CSI 27;m;c ~) and CSI u.
#include "platform/keydecode.h"

#include <array>

#include "platform/keyboard.h"
#include "platform/screen.h"

const char key_reports_on[] = "\033[>4;2m\033[>1u\033=";
const char key_reports_off[] = "\033[>4;0m\033[<u\033>";

namespace {

constexpr uint8_t ESC = 0x1B;

// Modifier bits as the terminal reports them (xterm: parameter - 1).
constexpr int M_SHIFT = 1, M_ALT = 2, M_CTRL = 4, M_META = 8;

// Keys that are not characters, and their BIOS codes: plain, with Shift,
// with Ctrl, with Alt.
enum Special {
    K_NONE, K_UP, K_DOWN, K_LEFT, K_RIGHT, K_HOME, K_END, K_PGUP, K_PGDN, K_INS, K_DEL,
    K_BEGIN, K_TAB, K_ENTER, K_BACKSPACE, K_ESC, K_SPACE,
    K_KP_ENTER, K_KP_SLASH, K_KP_STAR, K_KP_MINUS, K_KP_PLUS, K_KP_DECIMAL, K_KP_COMMA,
    K_KP0, K_KP1, K_KP2, K_KP3, K_KP4, K_KP5, K_KP6, K_KP7, K_KP8, K_KP9,
    K_F1, K_F2, K_F3, K_F4, K_F5, K_F6, K_F7, K_F8, K_F9, K_F10, K_F11, K_F12,
    K_COUNT
};

struct SpecialCodes {
    uint16_t plain, shift, ctrl, alt;
};

constexpr std::array<SpecialCodes, K_F1> special_codes = {{
    {0, 0, 0, 0},                          // K_NONE
    {0x48E0, 0x48E0, 0x8DE0, 0x9800},      // grey Up
    {0x50E0, 0x50E0, 0x91E0, 0xA000},      // grey Down
    {0x4BE0, 0x4BE0, 0x73E0, 0x9B00},      // grey Left
    {0x4DE0, 0x4DE0, 0x74E0, 0x9D00},      // grey Right
    {0x47E0, 0x47E0, 0x77E0, 0x9700},      // grey Home
    {0x4FE0, 0x4FE0, 0x75E0, 0x9F00},      // grey End
    {0x49E0, 0x49E0, 0x84E0, 0x9900},      // grey PgUp
    {0x51E0, 0x51E0, 0x76E0, 0xA100},      // grey PgDn
    {0x52E0, 0x52E0, 0x92E0, 0xA200},      // grey Ins
    {0x53E0, 0x53E0, 0x93E0, 0xA300},      // grey Del
    {0x4C00, 0x4C00, 0x8F00, 0},           // keypad 5 without NumLock
    {0x0F09, 0x0F00, 0x9400, 0xA500},      // Tab
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},      // Enter
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},      // Backspace
    {0x011B, 0x011B, 0x011B, 0x0100},      // Esc
    {0x3920, 0x3920, 0x3920, 0x3920},      // Space (the shift bits tell them apart)
    {0xE00D, 0xE00D, 0xE00A, 0xA600},      // keypad Enter
    {0xE02F, 0xE02F, 0x9500, 0xA400},      // keypad /
    {0x372A, 0x372A, 0x9600, 0x3700},      // keypad *
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},      // keypad -
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},      // keypad +
    {0x532E, 0x532E, 0x9300, 0},           // keypad decimal point
    {0x532C, 0x532C, 0x9300, 0},           // keypad decimal comma
    {0x5230, 0x5230, 0x9200, 0},           // keypad 0 .. 9 (NumLock on)
    {0x4F31, 0x4F31, 0x7500, 0},
    {0x5032, 0x5032, 0x9100, 0},
    {0x5133, 0x5133, 0x7600, 0},
    {0x4B34, 0x4B34, 0x7300, 0},
    {0x4C35, 0x4C35, 0x8F00, 0},
    {0x4D36, 0x4D36, 0x7400, 0},
    {0x4737, 0x4737, 0x7700, 0},
    {0x4838, 0x4838, 0x8D00, 0},
    {0x4939, 0x4939, 0x8400, 0},
}};

// CSI n ~ : the key of each number n.
struct TildeKey {
    int n;
    Special key;
    int mods;  // modifiers implied by the number (the Linux console's shifted F-keys)
};

constexpr TildeKey tilde_keys[] = {
    {1, K_HOME, 0},  {2, K_INS, 0},   {3, K_DEL, 0},   {4, K_END, 0},   {5, K_PGUP, 0},
    {6, K_PGDN, 0},  {7, K_HOME, 0},  {8, K_END, 0},   {11, K_F1, 0},   {12, K_F2, 0},
    {13, K_F3, 0},   {14, K_F4, 0},   {15, K_F5, 0},   {17, K_F6, 0},   {18, K_F7, 0},
    {19, K_F8, 0},   {20, K_F9, 0},   {21, K_F10, 0},  {23, K_F11, 0},  {24, K_F12, 0},
    {25, K_F3, M_SHIFT}, {26, K_F4, M_SHIFT}, {28, K_F5, M_SHIFT}, {29, K_F6, M_SHIFT},
    {31, K_F7, M_SHIFT}, {32, K_F8, M_SHIFT}, {33, K_F9, M_SHIFT}, {34, K_F10, M_SHIFT},
};

// CSI / SS3 final letters that name a key by themselves.
struct FinalKey {
    uint8_t final;
    Special key;
    int mods;
};

constexpr FinalKey csi_finals[] = {
    {'A', K_UP, 0},    {'B', K_DOWN, 0},  {'C', K_RIGHT, 0}, {'D', K_LEFT, 0},
    {'H', K_HOME, 0},  {'F', K_END, 0},   {'E', K_BEGIN, 0}, {'G', K_BEGIN, 0},
    {'P', K_F1, 0},    {'Q', K_F2, 0},    {'R', K_F3, 0},    {'S', K_F4, 0},
    {'Z', K_TAB, M_SHIFT},
    {'a', K_UP, M_SHIFT}, {'b', K_DOWN, M_SHIFT}, {'c', K_RIGHT, M_SHIFT}, {'d', K_LEFT, M_SHIFT},
};

constexpr FinalKey ss3_finals[] = {
    {'A', K_UP, 0},      {'B', K_DOWN, 0},     {'C', K_RIGHT, 0},    {'D', K_LEFT, 0},
    {'H', K_HOME, 0},    {'F', K_END, 0},      {'E', K_BEGIN, 0},
    {'P', K_F1, 0},      {'Q', K_F2, 0},       {'R', K_F3, 0},       {'S', K_F4, 0},
    {'M', K_KP_ENTER, 0}, {'j', K_KP_STAR, 0}, {'k', K_KP_PLUS, 0},  {'l', K_KP_COMMA, 0},
    {'m', K_KP_MINUS, 0}, {'n', K_KP_DECIMAL, 0}, {'o', K_KP_SLASH, 0},
    {'p', K_KP0, 0}, {'q', K_KP1, 0}, {'r', K_KP2, 0}, {'s', K_KP3, 0}, {'t', K_KP4, 0},
    {'u', K_KP5, 0}, {'v', K_KP6, 0}, {'w', K_KP7, 0}, {'x', K_KP8, 0}, {'y', K_KP9, 0},
    {'a', K_UP, M_CTRL}, {'b', K_DOWN, M_CTRL}, {'c', K_RIGHT, M_CTRL}, {'d', K_LEFT, M_CTRL},
};

// Linux console: CSI [ A .. E are F1 .. F5.
constexpr Special linux_fkeys[] = {K_F1, K_F2, K_F3, K_F4, K_F5};

// CSI u code points of the keypad and other keys that have no character.
struct CodepointKey {
    uint32_t cp;
    Special key;
};

constexpr CodepointKey codepoint_keys[] = {
    {9, K_TAB},         {13, K_ENTER},       {27, K_ESC},         {127, K_BACKSPACE},
    {8, K_BACKSPACE},   {32, K_SPACE},
    {57399, K_KP0}, {57400, K_KP1}, {57401, K_KP2}, {57402, K_KP3}, {57403, K_KP4},
    {57404, K_KP5}, {57405, K_KP6}, {57406, K_KP7}, {57407, K_KP8}, {57408, K_KP9},
    {57409, K_KP_DECIMAL}, {57410, K_KP_SLASH}, {57411, K_KP_STAR}, {57412, K_KP_MINUS},
    {57413, K_KP_PLUS}, {57414, K_KP_ENTER}, {57416, K_KP_COMMA},
    {57417, K_LEFT}, {57418, K_RIGHT}, {57419, K_UP}, {57420, K_DOWN}, {57421, K_PGUP},
    {57422, K_PGDN}, {57423, K_HOME}, {57424, K_END}, {57425, K_INS}, {57426, K_DEL},
    {57427, K_BEGIN},
};

// The BIOS shift bits of terminal modifiers.
uint8_t shift_bits(int mods)
{
    uint8_t s = 0;
    if (mods & M_SHIFT)
        s |= KS_LSHIFT;
    if (mods & M_CTRL)
        s |= KS_CTRL;
    if (mods & (M_ALT | M_META))
        s |= KS_ALT;
    return s;
}

DecodedKey special_key(Special k, int mods)
{
    DecodedKey d;
    d.shift = shift_bits(mods);
    if (k >= K_F1 && k <= K_F12) {
        d.code = key_fn(k - K_F1 + 1, d.shift);
        return d;
    }
    const SpecialCodes &c = special_codes[static_cast<size_t>(k)];
    if (mods & (M_ALT | M_META))
        d.code = c.alt;
    else if (mods & M_CTRL)
        d.code = c.ctrl;
    else if (mods & M_SHIFT)
        d.code = c.shift;
    else
        d.code = c.plain;
    return d;
}

// A character key (Unicode) with modifiers.
DecodedKey char_key(uint32_t cp, int mods)
{
    for (const CodepointKey &ck : codepoint_keys)
        if (ck.cp == cp)
            return special_key(ck.key, mods);
    DecodedKey d;
    uint8_t ch = cp < 0x80 ? static_cast<uint8_t>(cp) : unicode_to_cp437(static_cast<char32_t>(cp));
    if (ch == 0)
        return d;  // a character the screen cannot show: no key
    const bool alt = mods & (M_ALT | M_META), ctrl = mods & M_CTRL;
    const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    if (alt && letter) {
        d.code = key_alt(static_cast<char>(ch));
        d.shift = shift_bits(mods);
    } else if (alt && ch >= '0' && ch <= '9') {
        d.code = static_cast<uint16_t>((ch == '0' ? 0x81 : 0x78 + ch - '1') << 8);
        d.shift = shift_bits(mods);
    } else if (alt && (ch == '-' || ch == '=')) {
        d.code = ch == '-' ? 0x8200 : 0x8300;
        d.shift = shift_bits(mods);
    } else if (ctrl && letter) {
        d.code = key_ctrl(static_cast<char>(ch));
        d.shift = shift_bits(mods);
    } else {
        // A typed character: Shift only chose the character, so it is not reported.
        d.code = key_code_for_char(ch);
        d.shift = shift_bits(mods & ~M_SHIFT);
    }
    return d;
}

// One byte typed without ESC (control characters and ASCII).
DecodedKey byte_key(uint8_t b, int mods)
{
    switch (b) {
    case 0x00: return special_key(K_SPACE, mods | M_CTRL);  // Ctrl-Space
    case 0x08: return special_key(K_BACKSPACE, mods);
    case 0x09: return special_key(K_TAB, mods);
    case 0x0A: return special_key(K_ENTER, mods | M_CTRL);  // Ctrl-Enter (Ctrl-J)
    case 0x0D: return special_key(K_ENTER, mods);
    case 0x1B: return special_key(K_ESC, mods);
    case 0x7F: return special_key(K_BACKSPACE, mods);
    case 0x20: return special_key(K_SPACE, mods);
    default: break;
    }
    if (b >= 0x01 && b <= 0x1A)
        return char_key(static_cast<uint32_t>('a' + b - 1), mods | M_CTRL);
    if (b >= 0x1C && b <= 0x1F) {
        DecodedKey d;
        static constexpr uint16_t codes[] = {0x2B1C, 0x1B1D, 0x071E, 0x0C1F};
        d.code = codes[b - 0x1C];
        d.shift = shift_bits(mods | M_CTRL);
        return d;
    }
    return char_key(b, mods);
}

// Length of the UTF-8 sequence that begins with b (1 for a stray byte).
size_t utf8_len(uint8_t b)
{
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 1;
}

uint32_t utf8_value(const uint8_t *p, size_t n)
{
    uint32_t cp = n == 2 ? (p[0] & 0x1Fu) : n == 3 ? (p[0] & 0x0Fu) : (p[0] & 0x07u);
    for (size_t i = 1; i < n; ++i)
        cp = cp << 6 | (p[i] & 0x3Fu);
    return cp;
}

// Terminal modifier parameter (1 + bits) to bits; the lock bits are dropped.
int mods_of(int param)
{
    return param > 1 ? (param - 1) & (M_SHIFT | M_ALT | M_CTRL | M_META | 32) : 0;
}

// Parses CSI parameters "n;m;c" (sub-parameters after ':' are skipped).
int parse_params(const uint8_t *p, size_t n, int *out, int max)
{
    int count = 0, value = 0;
    bool sub = false, any = false;
    for (size_t i = 0; i < n; ++i) {
        if (p[i] >= '0' && p[i] <= '9') {
            if (!sub && value < 100000)
                value = value * 10 + (p[i] - '0');
            any = true;
        } else if (p[i] == ':') {
            sub = true;
        } else if (p[i] == ';') {
            if (count < max)
                out[count++] = value;
            value = 0;
            sub = false;
            any = true;
        }
    }
    if (any && count < max)
        out[count++] = value;
    return count;
}

// ESC [ ... : buf points at ESC, len >= 2.
size_t decode_csi(const uint8_t *buf, size_t len, bool complete, int mods, DecodedKey *out)
{
    if (len == 2) {
        if (!complete)
            return 0;
        *out = char_key('[', mods | M_ALT);  // Alt-[ typed alone
        return 2;
    }
    if (buf[2] == '[') {  // Linux console F1 .. F5
        if (len < 4)
            return complete ? 3 : 0;
        if (buf[3] >= 'A' && buf[3] <= 'E')
            *out = special_key(linux_fkeys[buf[3] - 'A'], mods);
        return 4;
    }
    size_t i = 2;
    while (i < len && buf[i] >= 0x20 && buf[i] <= 0x3F && buf[i] != '$')  // rxvt ends Shift keys with '$'
        ++i;
    if (i >= len) {
        if (!complete && i < 40)
            return 0;
        return len;  // an unfinished or overlong sequence: dropped
    }
    const uint8_t final = buf[i];
    const size_t used = i + 1;
    if ((final < 0x40 && final != '$') || final > 0x7E)
        return i;  // not a sequence after all: drop what was read
    const uint8_t *params = buf + 2;
    const size_t plen = i - 2;
    if (plen > 0 && (params[0] == '<' || params[0] == '=' || params[0] == '>' || params[0] == '?'))
        return used;  // a report from the terminal, not a key
    for (size_t k = 0; k < plen; ++k)
        if (params[k] < 0x30)
            return used;  // intermediate bytes: not a key sequence we know
    int p[4] = {0, 0, 0, 0};
    const int np = parse_params(params, plen, p, 4);
    switch (final) {
    case '~':
    case '^':
    case '$':
    case '@': {
        int m = mods | (np > 1 ? mods_of(p[1]) : 0);
        if (final == '^')
            m |= M_CTRL;
        else if (final == '$')
            m |= M_SHIFT;
        else if (final == '@')
            m |= M_CTRL | M_SHIFT;
        if (p[0] == 27 && np >= 3) {  // modifyOtherKeys: CSI 27 ; m ; c ~
            *out = char_key(static_cast<uint32_t>(p[2]), mods | mods_of(p[1]));
            return used;
        }
        for (const TildeKey &t : tilde_keys)
            if (t.n == p[0]) {
                *out = special_key(t.key, m | t.mods);
                return used;
            }
        return used;
    }
    case 'u':
        if (np >= 1)
            *out = char_key(static_cast<uint32_t>(p[0]), mods | (np > 1 ? mods_of(p[1]) : 0));
        return used;
    default:
        break;
    }
    for (const FinalKey &f : csi_finals)
        if (f.final == final) {
            int m = mods | f.mods | (np > 1 ? mods_of(p[1]) : 0);
            *out = special_key(f.key, m);
            return used;
        }
    return used;
}

// ESC O x, optionally with a modifier digit or "1;m" before x.
size_t decode_ss3(const uint8_t *buf, size_t len, bool complete, int mods, DecodedKey *out)
{
    if (len == 2) {
        if (!complete)
            return 0;
        *out = char_key('O', mods | M_ALT);  // Alt-O typed alone
        return 2;
    }
    size_t i = 2;
    while (i < len && ((buf[i] >= '0' && buf[i] <= '9') || buf[i] == ';'))
        ++i;
    if (i >= len)
        return complete || i > 8 ? len : 0;
    int p[2] = {0, 0};
    const int np = parse_params(buf + 2, i - 2, p, 2);
    int m = mods;
    if (np == 1)
        m |= mods_of(p[0]);
    else if (np == 2)
        m |= mods_of(p[1]);
    for (const FinalKey &f : ss3_finals)
        if (f.final == buf[i]) {
            *out = special_key(f.key, m | f.mods);
            return i + 1;
        }
    return i + 1;
}

}  // namespace

size_t key_decode(const uint8_t *buf, size_t len, bool complete, DecodedKey *out)
{
    *out = DecodedKey{};
    if (len == 0)
        return 0;
    if (buf[0] != ESC) {
        size_t n = utf8_len(buf[0]);
        if (n == 1) {
            *out = byte_key(buf[0], 0);
            return 1;
        }
        if (len < n)
            return complete ? len : 0;
        for (size_t i = 1; i < n; ++i)
            if ((buf[i] & 0xC0) != 0x80)
                return i;  // broken UTF-8: dropped
        *out = char_key(utf8_value(buf, n), 0);
        return n;
    }
    if (len == 1) {
        if (!complete)
            return 0;
        *out = special_key(K_ESC, 0);
        return 1;
    }
    if (buf[1] == '[')
        return decode_csi(buf, len, complete, 0, out);
    if (buf[1] == 'O')
        return decode_ss3(buf, len, complete, 0, out);
    if (buf[1] == ESC) {
        // ESC ESC: Alt with a sequence (rxvt), or Esc typed twice.
        if (len >= 3 && (buf[2] == '[' || buf[2] == 'O')) {
            size_t n = buf[2] == '[' ? decode_csi(buf + 1, len - 1, complete, M_ALT, out)
                                     : decode_ss3(buf + 1, len - 1, complete, M_ALT, out);
            return n == 0 ? 0 : n + 1;
        }
        if (len == 2 && !complete)
            return 0;
        *out = special_key(K_ESC, 0);
        return 1;
    }
    // ESC and a character: Alt with that key.
    size_t n = utf8_len(buf[1]);
    if (n == 1) {
        *out = byte_key(buf[1], M_ALT);
        return 2;
    }
    if (len < n + 1)
        return complete ? len : 0;
    *out = char_key(utf8_value(buf + 1, n), M_ALT);
    return n + 1;
}
