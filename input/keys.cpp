// Key polling: the waiting loop with the idle chain, the key-press and
// priority chains, the temporary displays cycled with Ctrl-Z, the keypad
// tables and the Ctrl/Alt letter normalisation.
#include "input/keys.h"

#include <cstdio>
#include <cstdlib>

#include "input/timers.h"
#include "platform/clock.h"
#include "ui/window.h"

KeyState key_state;
Indicator pad_text_ind;

const uint16_t pad_code[PAD_KEYS + 1] = {
    0x5230, 0x5200, 0x9200, 0,       // 0
    0x4F31, 0x4F00, 0x7500, 0,       // 1
    0x5032, 0x5000, 0x9100, 0,       // 2
    0x5133, 0x5100, 0x7600, 0,       // 3
    0x4B34, 0x4B00, 0x7300, 0,       // 4
    0x4C35, 0x4C00, 0x8F00, 0,       // 5
    0x4D36, 0x4D00, 0x7400, 0,       // 6
    0x4737, 0x4700, 0x7700, 0,       // 7
    0x4838, 0x4800, 0x8D00, 0,       // 8
    0x4939, 0x4900, 0x8400, 0,       // 9
    0x532C, 0x5300, 0x9300, 0,       // decimal key
    0xE02F, 0xE02F, 0x9500, 0xA400,  // /
    0x372A, 0x372A, 0x9600, 0x3700,  // *
    0x4A2D, 0x4A2D, 0x8E00, 0x4A00,  // -
    0x4E2B, 0x4E2B, 0x9000, 0x4E00,  // +
    0xE00D, 0xE00D, 0xE00A, 0xA600,  // Enter
    0xFFFF,
};

const uint16_t pad_def_table[PAD_KEYS] = {
    '0', '0', 0, 0,           '1', '1', 0, 0,      '2', '2', 0, 0,      '3', '3', 0, 0,
    '4', '4', 0, 0,           '5', '5', 0, 0,      '6', '6', 0, 0,      '7', '7', 0, 0,
    '8', '8', 0, 0,           '9', '9', 0, 0,      0x1100, 0x1100, 0, 0,  // decimal key: Alt-W
    0, 0, 0, 0,                                  // "/"
    0xBB01, 0xBB01, 0, 0,                        // "*"
    0xBB00, 0xBB00, 0, 0,                        // "-"
    0x3920, 0x3920, 0, 0,                        // "+": the space bar
    0x1C0D, 0x1C0D, 0x1C0A, 0,                   // Enter
};

namespace {

constexpr uint32_t IDLE_TICKS = 4;  // 4.55 ticks truncated: about a quarter second

// Ctrl and Alt codes of the letters A to Z.
constexpr uint16_t letter_ctrl[26] = {
    0x1E01, 0x3002, 0x2E03, 0x2004, 0x1205, 0x2106, 0x2207, 0x2308, 0x1709,
    0x240A, 0x250B, 0x260C, 0x320D, 0x310E, 0x180F, 0x1910, 0x1011, 0x1312,
    0x1F13, 0x1414, 0x1615, 0x2F16, 0x1117, 0x2D18, 0x1519, 0x2C1A,
};

void redraw_points()
{
    if (key_state.redraw_points)
        key_state.redraw_points();
}

template <typename Fn>
int chain_set(Fn (&chain)[KEY_CHAIN_SLOTS], int add, Fn fn)
{
    if (!fn)
        return 0;
    for (int i = 0; i < KEY_CHAIN_SLOTS; ++i) {
        if (add ? chain[i] == nullptr : chain[i] == fn) {
            chain[i] = add ? fn : nullptr;
            return 1;
        }
    }
    return 0;
}

// Once per calendar second: every shown display loses a second; one that
// reaches 0 is taken away.
void poll_countdown()
{
    KeyState &k = key_state;
    if (!k.poll_on)
        return;
    long now = static_cast<long>(clock_now());
    if (now == k.last_second)
        return;
    k.last_second = now;
    bool gone = false;
    for (PollDisplay &d : k.kp_goto) {
        if (d.countdown == 0)
            continue;
        if (--d.countdown == 0) {
            if (d.show)
                d.show(0);
            gone = true;
        }
    }
    if (gone)
        redraw_points();
}

// The cycling key: shows the displays one after the other in order of
// recency; the press after the last one shows none.
void poll_cycle()
{
    KeyState &k = key_state;
    PollDisplay *s = &k.kp_goto[k.poll_index];
    if (!s->show)
        return;
    if (s->countdown != 0) {
        s->countdown = 0;
        s->show(0);
        ++k.poll_index;
        if (k.poll_index >= KP_SLOTS || !k.kp_goto[k.poll_index].show) {
            k.poll_index = 0;
            k.kp_goto[0].countdown = 0;
            redraw_points();
            return;
        }
        s = &k.kp_goto[k.poll_index];
    }
    s->show(1);
    s->countdown = s->period;
}

// Shows the active keypad table's name on the status line, or removes it.
void pad_indicator()
{
    KeyState &k = key_state;
    if (k.active_pad_code < 0) {
        sp_line(&pad_text_ind, 0);
        k.pad_text[0] = '\0';
        return;
    }
    const char *name = k.pad_goto[k.active_pad_code].name;
    std::snprintf(k.pad_text, sizeof k.pad_text, "NUM:%3.3s", name ? name : "");
    pad_text_ind.text = k.pad_text;
    sp_line(&pad_text_ind, 2);
}

// The next registered table after slot from, in circular order (from itself
// when it is the only one); -1 when none is registered.
int pad_next(int from)
{
    for (int i = 1; i <= PAD_SLOTS; ++i) {
        int s = (from + i) % PAD_SLOTS;
        if (key_state.pad_goto[s].table)
            return s;
    }
    return -1;
}

// Reads one key: waiting loop, BIOS read, keypad table, press chain, cycling key.
void read_key(uint16_t *key, int *shift)
{
    KeyState &k = key_state;
    key_normal();
    uint16_t code = newBioskey(0);
    int sh = newBioskey(2) & 0x0F;
    pad_exchange(&code, &sh);
    for (KeyFn fn : k.press_chain)
        if (fn)
            fn();
    if (k.poll_on && k.poll_key != 0 && code == k.poll_key && (sh == 0 || sh == KS_CTRL)) {
        poll_cycle();
        code = 0;
    }
    if (code != 0)
        k.poll_index = 0;
    *key = code;
    *shift = sh;
}

}  // namespace

void key_reset()
{
    key_state = KeyState{};
    if (pad_text_ind.handle)
        sp_indicator(&pad_text_ind, 0);
    pad_text_ind = Indicator{};
}

void key_set_redraw_points(KeyFn fn) { key_state.redraw_points = fn; }
void key_set_update_cursor(KeyFn fn) { key_state.update_cursor = fn; }

int key_check()
{
    for (KeyFn fn : key_state.normal_chain)
        if (fn)
            fn();
    checkTimer();
    return newBioskey(1) ? 1 : 0;
}

void key_normal()
{
    KeyState &k = key_state;
    for (;;) {
        for (KeyFn fn : k.normal_chain)
            if (fn)
                fn();
        if (k.update_cursor)
            k.update_cursor();
        poll_countdown();
        checkTimer();
        if (newBioskey(1))
            return;
        // Give the rest of the quarter second back, waking at once for a key.
        const uint32_t start = programTick();
        for (;;) {
            const uint32_t now = programTick();
            if (now - start >= IDLE_TICKS || newBioskey(1))
                break;
            const uint32_t left = IDLE_TICKS - (now - start);
            idle_wait(static_cast<int>((left * 10000 + 181) / 182));
        }
    }
}

void key_press(uint16_t *key, int *shift) { read_key(key, shift); }

void key_prio(uint16_t *key, int *shift)
{
    read_key(key, shift);
    if (*key == 0)
        return;
    for (PrioFn fn : key_state.prio_chain) {
        if (fn && fn(*key, *shift)) {
            *key = 0;
            return;
        }
    }
}

int key_s_press(int add, KeyFn fn)
{
    return chain_set(key_state.press_chain, add, fn);
}

int key_s_normal(int add, KeyFn fn)
{
    return chain_set(key_state.normal_chain, add, fn);
}

int key_s_prio(int add, PrioFn fn)
{
    return chain_set(key_state.prio_chain, add, fn);
}

int key_poll_setup(uint16_t key)
{
    KeyState &k = key_state;
    if (key != 0) {
        for (PollDisplay &d : k.kp_goto)
            d = PollDisplay{};
        for (PadTable &p : k.pad_goto)
            p = PadTable{};
        k.active_pad_code = -1;
        k.poll_on = true;
        k.poll_key = key;
        k.poll_index = 0;
        k.last_second = static_cast<long>(clock_now());
        return 1;
    }
    if (!k.poll_on)
        return 0;
    for (PollDisplay &d : k.kp_goto) {
        if (d.show)
            d.show(0);
        d = PollDisplay{};
    }
    k.poll_on = false;
    k.poll_key = 0;
    k.poll_index = 0;
    return 1;
}

int key_poll_add(ShowFn show, int period)
{
    KeyState &k = key_state;
    if (!k.poll_on || !show || period == 0)
        return 0;
    int taken = KP_SLOTS - 1;
    for (int i = 0; i < KP_SLOTS; ++i)
        if (k.kp_goto[i].show == show) {
            taken = i;
            break;
        }
    // A shown display pushed out of the last slot is taken off the screen,
    // or it would stay there with nothing left to take it away.
    PollDisplay dropped = k.kp_goto[taken];
    if (dropped.show && dropped.show != show && dropped.countdown != 0)
        dropped.show(0);
    for (int i = taken; i > 0; --i)
        k.kp_goto[i] = k.kp_goto[i - 1];
    const uint16_t secs = static_cast<uint16_t>(std::abs(period));
    k.kp_goto[0].show = show;
    k.kp_goto[0].period = secs;
    // A display registered hidden is not counted as shown.
    k.kp_goto[0].countdown = period > 0 ? secs : 0;
    if (period > 0)
        show(1);
    k.poll_index = 0;
    return 1;
}

int key_poll_clear(int count_only)
{
    KeyState &k = key_state;
    int shown = 0;
    for (const PollDisplay &d : k.kp_goto)
        if (d.show && d.countdown != 0)
            ++shown;
    if (count_only || shown == 0)
        return shown;
    for (PollDisplay &d : k.kp_goto)
        if (d.show && d.countdown != 0) {
            d.countdown = 0;
            d.show(0);
        }
    redraw_points();
    return shown;
}

int key_padcode_add(const uint16_t *table, const char *name)
{
    KeyState &k = key_state;
    if (!table)
        return -1;
    for (int i = 0; i < PAD_SLOTS; ++i) {
        if (k.pad_goto[i].table)
            continue;
        k.pad_goto[i] = PadTable{table, name};
        if (k.active_pad_code < 0) {
            k.active_pad_code = i;
            pad_indicator();
        }
        return 0;
    }
    return -1;
}

int key_padcode_del(const uint16_t *table)
{
    KeyState &k = key_state;
    for (int i = 0; i < PAD_SLOTS; ++i) {
        if (!table || k.pad_goto[i].table != table)
            continue;
        k.pad_goto[i] = PadTable{};
        if (k.active_pad_code == i) {
            k.active_pad_code = pad_next(i);
            pad_indicator();
        }
        return 0;
    }
    return -1;
}

int crazy_letter(uint16_t *key, int *shift)
{
    for (int i = 0; i < 26; ++i) {
        const uint16_t ctrl = letter_ctrl[i];
        const uint16_t alt = static_cast<uint16_t>(ctrl & 0xFF00);
        if (*key == ctrl || *key == alt) {
            *shift = *key == ctrl ? KS_CTRL : KS_ALT;
            *key = static_cast<uint16_t>('A' + i);
            return 'A' + i;
        }
    }
    return 0;
}

void pad_exchange(uint16_t *key, int *shift)
{
    (void)shift;
    KeyState &k = key_state;
    if (k.active_pad_code < 0 || *key == 0)
        return;
    if (*key == KEY_PAD_SLASH) {
        k.active_pad_code = pad_next(k.active_pad_code);
        pad_indicator();
        *key = 0;
        return;
    }
    for (int i = 0; pad_code[i] != 0xFFFF; ++i) {
        if (pad_code[i] == *key) {
            *key = k.pad_goto[k.active_pad_code].table[i];
            return;
        }
    }
}
