// The headless console backend: a display mirror and a key script.
#include "platform/headless.h"

#include <array>
#include <deque>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"

namespace {

// Backend state. headless_start replaces all of it except clock_hook, so a hook set before a test
// survives the restart.
struct HeadlessState {
    // Steps are consumed from the front. A step with code 0 is a pause and any other code is a
    // key, so a pending pause hides the keys queued behind it.
    std::deque<ScriptKey> script;
    // Mirror of what flushes sent through put_cell. It lags the composed screen until the next
    // kit_flush.
    std::array<KitCell, KIT_ROWS * KIT_COLS> display{};
    long cells_sent = 0;
    // Shift bits of the last key read, kept for hl_shift_flags.
    uint8_t shift = 0;
    void (*clock_hook)(int) = nullptr;
};

HeadlessState hl;

void hl_put_cell(int row, int col, KitCell cell)
{
    hl.display[static_cast<size_t>(row * KIT_COLS + col)] = cell;
    ++hl.cells_sent;
}

void hl_update(int, int, bool) {}

void hl_clear() { hl.display.fill(KitCell{' ', 0x07}); }

// A key counts as waiting only when the front step is a key. A pause at the front reports no key
// until hl_wait has used up its time.
int hl_key_waiting() { return !hl.script.empty() && hl.script.front().code != 0; }

uint16_t hl_read_key(uint8_t *shift)
{
    if (!hl_key_waiting())
        return 0;
    ScriptKey k = hl.script.front();
    hl.script.pop_front();
    hl.shift = k.shift;
    if (shift)
        *shift = k.shift;
    return k.code;
}

uint8_t hl_shift_flags() { return hl.shift; }

// Each call uses up at most ms of the front pause. A pause longer than one wait spans several
// calls.
void hl_wait(int ms)
{
    // With nothing left to wait for, throwing is the only way out of a wait-for-key loop, which
    // would otherwise spin forever.
    if (hl.script.empty())
        throw HeadlessScriptEnd();
    // A reference, so the remaining wait shrinks in place. Example: a 600 ms pause under 250 ms
    // waits takes steps of 250, 250 and 100 and is popped on the third.
    ScriptKey &k = hl.script.front();
    // A key is at the front: return at once, with no time passing, so the caller can read it.
    if (k.code != 0)
        return;
    int step = std::min(ms, k.wait_ms);
    k.wait_ms -= step;
    if (k.wait_ms <= 0)
        hl.script.pop_front();
    // With ms of 0 or less the step is 0, and the clock does not move.
    if (step > 0) {
        if (hl.clock_hook)
            hl.clock_hook(step);
        else
            clock_test_advance_ms(step);
    }
}

// Aggregate initialisation is positional, so these entries must follow ConsoleBackend's member
// order.
ConsoleBackend headless = {hl_put_cell,     hl_update,      hl_clear, hl_key_waiting, hl_read_key,
                           hl_shift_flags, hl_wait};

ConsoleBackend *current = &headless;

// Reads the composed screen through kit_screen_cell, not the display mirror, so text shows here
// even before a flush.
std::string row_text(int row)
{
    std::string s;
    for (int c = 0; c < KIT_COLS; ++c)
        s += static_cast<char>(kit_screen_cell(row, c).ch);
    return s;
}

}  // namespace

ConsoleBackend *console_backend() { return current; }
// A null backend falls back to the headless one, so current is never null.
void console_set_backend(ConsoleBackend *backend) { current = backend ? backend : &headless; }

void headless_start()
{
    // The reset below would clear the hook, so it is saved and put back.
    auto hook = hl.clock_hook;
    hl = HeadlessState{};
    hl.clock_hook = hook;
    hl_clear();
    // The backend is installed before kit_reset, because kit_reset clears whichever backend is
    // current.
    console_set_backend(&headless);
    kit_reset();
}

void headless_key(uint16_t code, uint8_t shift)
{
    // Code 0 is dropped because the script would read it as a zero-length pause.
    if (code != 0)
        hl.script.push_back(ScriptKey{code, shift, 0});
}

void headless_keys(std::initializer_list<ScriptKey> keys)
{
    for (const ScriptKey &k : keys) {
        // A code-0 step with a positive wait becomes a pause. Any other step goes to headless_key,
        // which drops a code 0 and ignores wait_ms on a real key.
        if (k.code == 0 && k.wait_ms > 0)
            headless_wait(k.wait_ms);
        else
            headless_key(k.code, k.shift);
    }
}

void headless_type(const std::string &text)
{
    for (char c : text)
        headless_key(key_code_for_char(static_cast<uint8_t>(c)), 0);
}

void headless_wait(int ms)
{
    if (ms > 0)
        hl.script.push_back(ScriptKey{0, 0, ms});
}

// Counts pauses as well as keys.
int headless_keys_left() { return static_cast<int>(hl.script.size()); }

void headless_set_clock_hook(void (*advance_ms)(int ms)) { hl.clock_hook = advance_ms; }

std::string headless_line(int row) { return cp437_to_utf8(row_text(row)); }

std::string headless_text(int row) { return row_text(row); }

uint8_t headless_attr(int row, int col) { return kit_screen_cell(row, col).attr; }

std::string headless_screen()
{
    std::string s;
    for (int r = 0; r < KIT_ROWS; ++r)
        s += headless_line(r) + "\n";
    return s;
}

long headless_cells_sent() { return hl.cells_sent; }

// Reads the display mirror, so it shows only what the last flush sent.
std::string headless_display_line(int row)
{
    std::string s;
    for (int c = 0; c < KIT_COLS; ++c)
        s += static_cast<char>(hl.display[static_cast<size_t>(row * KIT_COLS + c)].ch);
    return cp437_to_utf8(s);
}
