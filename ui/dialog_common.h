// Shared plumbing of the dialog modules (field editor, menus, file
// selection): reading one key of a modal dialog and opening a framed
// dialog window. Only the ui/ dialog modules include this.
#pragma once

#include <cstdint>

struct KitWindow;

// Waits for one key of a modal dialog with the idle work running (the global
// hot keys too when prio is set), then takes the temporary displays away.
void dlg_key(int &key, int &shift, bool prio = false);

// Creates and shows a framed window of rows x cols whose text area starts at
// row, col, filled with attr; the title goes into the top border, bottom
// (when not null) into the bottom border. Null when the kit refuses.
KitWindow *dlg_open(int rows, int cols, int row, int col, const char *title,
                    const char *bottom, uint8_t attr);

// The attribute of new dialog windows (the program's window colours).
uint8_t dlg_attr();

// A grey cursor key, or the same key from the keypad without NumLock.
inline bool dlg_is_key(int key, int grey)
{
    return key == grey || key == (grey & 0xFF00);
}

// Takes the temporary displays away (before a dialog opens and after each key).
void dlg_clear_temp();
// Puts the menu bar's handler into the priority key chain (add 1) or takes it
// out (add 0); 1 when done.
int dlg_prio_chain(int add, int (*fn)(uint16_t key, int shift));
// An Alt letter key: the upper-case letter, else 0.
int dlg_alt_letter(int key, int shift);
// A message on the message line (mode 0: it disappears after a while).
void dlg_message(int mode, const char *text);
