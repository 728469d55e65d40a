// Shared plumbing of the dialog modules.
#include "ui/dialog_common.h"

#include "input/keys.h"
#include "platform/screen.h"
#include "ui/window.h"

// The key is read into a 16-bit value and widened into key; the temporary displays are cleared
// after every key, not only before the dialog.
void dlg_key(int &key, int &shift, bool prio)
{
    uint16_t k = 0;
    if (prio)
        key_prio(&k, &shift);
    else
        key_press(&k, &shift);
    key = k;
    dlg_clear_temp();
}

// The TITLE and BOTTOM border flags are set only when their texts are given; if the kit cannot
// show the window it is destroyed, so the caller gets null and owns nothing.
KitWindow *dlg_open(int rows, int cols, int row, int col, const char *title, const char *bottom, uint8_t attr)
{
    KitWindow *w = kit_create(rows, cols, attr);
    if (!w)
        return nullptr;
    KitLocation loc;
    loc.row = row;
    loc.col = col;
    KitBorder border;
    border.type = title ? (KIT_BORDER_SINGLE | KIT_BORDER_TITLE) : KIT_BORDER_SINGLE;
    border.title = title;
    if (bottom) {
        border.type |= KIT_BORDER_BOTTOM;
        border.bottom = bottom;
    }
    if (!kit_show(w, loc, border)) {
        kit_destroy(w);
        return nullptr;
    }
    return w;
}

// Background goes in the high nibble and foreground in the low one: background 1 with foreground
// 14 gives 0x1E.
uint8_t dlg_attr()
{
    const WinColor &c = win_state.w_color;
    return static_cast<uint8_t>(((c.background & 0x0F) << 4) | (c.foreground & 0x0F));
}

void dlg_clear_temp()
{
    key_poll_clear(0);
}

int dlg_prio_chain(int add, int (*fn)(uint16_t key, int shift))
{
    return key_s_prio(add, fn);
}

// crazy_letter normalises the key first; only a shift state of exactly KS_ALT yields the letter.
int dlg_alt_letter(int key, int shift)
{
    uint16_t k = static_cast<uint16_t>(key);
    int s = shift;
    if (!crazy_letter(&k, &s) || s != KS_ALT)
        return 0;
    return k;
}

void dlg_message(int mode, const char *text)
{
    msg_update(mode, text);
}
