// Shared plumbing of the dialog modules.
#include "ui/dialog_common.h"

#include "platform/keyboard.h"
#include "platform/screen.h"

void dlg_key(int &key, int &shift, bool prio)
{
    (void)prio;
    key = newBioskey(0);
    shift = newBioskey(2) & 0x0F;
    dlg_clear_temp();
}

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

uint8_t dlg_attr()
{
    return 0x70;
}

void dlg_clear_temp()
{
}

int dlg_prio_chain(int add, int (*fn)(int key, int shift))
{
    (void)add;
    (void)fn;
    return 1;
}

int dlg_alt_letter(int key, int shift)
{
    (void)shift;
    // Alt letters: scan code of the letter's key and character 0.
    static const unsigned char scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (key & 0xFF)
        return 0;
    for (int i = 0; i < 26; i++)
        if ((key >> 8) == scan[i])
            return 'A' + i;
    return 0;
}

void dlg_message(int mode, const char *text)
{
    (void)mode;
    (void)text;
}
