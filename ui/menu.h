// Menus: the menu bar on the top screen row (Alt and a letter), drop-down and
// pop-up menus built from item records, menus over plain lists of texts, and
// the setup menus in which each line shows a label and the value of a
// variable that choosing the line edits.
//
// Menus return the chosen item counted from 1 and 0 for Esc; a menu opened
// from the bar returns -1 (grey Left) and -2 (grey Right), a paging menu -10
// (PgUp) and -11 (PgDn).
#pragma once

#include <cstdint>
#include <variant>

// One item of a menu. A list ends with an item whose text is null; that end
// item's `last` holds the index last chosen in the menu.
struct MenuItem {
    const char *text = nullptr;
    const char *hot = nullptr;     // hot letters (null: none)
    void (*action)() = nullptr;    // called when the item is chosen
    int last = 0;
};

// One entry of the menu bar: action(row, col) opens the entry's drop-down and
// returns -1 to go to the entry on the left, -2 to the right, else done.
struct MenuBarItem {
    const char *text = nullptr;
    const char *hot = nullptr;
    int (*action)(int row, int col) = nullptr;
    int last = 0;
};

// Ins and Del functions get the highlighted index (from 0); the after
// function the chosen index.
using MenuIndexFn = void (*)(int index);

// Installs the menu bar (at most 14 entries, ended by a null text); null
// removes it. 0 when the entries do not fit in 80 columns.
int main_menu(MenuBarItem *items);
// The same from a null-terminated array of pointers to entries.
int new_main_menu(MenuBarItem **list);
// The bar's handler in the priority key chain: Alt + an entry's hot letter
// opens its drop-down. 1 when the key was consumed.
int check_main_menu(uint16_t key, int shift);

// Drop-down or pop-up menu over an item list. select: index to highlight
// from 1 (0: the one chosen last); bar: grey Left/Right return -1/-2;
// hot: keys are read with the global hot keys active.
int open_menu(int row, int col, int select, int bar, const char *title, MenuItem *items, int hot);
// The general form over an array of pointers to items, ended by a pointer to
// an item with a null text (or a null pointer).
int new_open_menu(int row, int col, int select, int bar, int paging, const char *title,
                  MenuItem **list, int hot, MenuIndexFn ins, MenuIndexFn del, MenuIndexFn after);
// A menu over a null-terminated array of texts, with letters A, B, C... in
// front of lists that fit.
int fixed_menu(int row, int col, int select, const char *title, const char *const *texts, int hot);
int new_fixed_menu(int row, int col, int select, const char *title, const char *const *texts, int hot,
                   MenuIndexFn ins, MenuIndexFn del, MenuIndexFn after);
// The same without letters and with paging (PgUp -10, PgDn -11).
int ext_fixed_menu(int row, int col, int select, const char *title, const char *const *texts, int hot,
                   MenuIndexFn ins, MenuIndexFn del, MenuIndexFn after);

// The text of the highlighted line of the innermost open menu (as shown,
// with its letter in front in a lettered list); null while no menu is open.
const char *menu_highlighted_line();

// A function offered the keys that a menu does not use itself, with the
// text of the highlighted line (as shown); non-zero when it used the key
// (the menu stays open). A list sets it around its menu (for example to
// turn the antenna to the station of the highlighted line).
using MenuKeyFn = int (*)(uint16_t key, int shift, const char *line);
// Sets the function for the menus opened from now on; returns the one set
// before (null: none), for the caller to set again afterwards.
MenuKeyFn menu_set_key_fn(MenuKeyFn fn);

// Sets the menu colours: bar 3/0 with hot letters c, items a/b, selection
// and hot letters c (the default is color_menu(7, 0, 4, 2)).
void color_menu(int a, int b, int c, int d);

// ------------------------------------------------------------ setup menus

// Setup item kinds.
constexpr int SM_TEXT = 1;
constexpr int SM_NUMBER = 2;
constexpr int SM_CHOICE = 3;
constexpr int SM_YESNO = 4;
constexpr int SM_SUBMENU = 5;
constexpr int SM_ACTION = 6;
constexpr int SM_LEAVE = 8;
constexpr int SM_FILE = 9;

// A numeric variable of a setup line: a 16-bit field of a settings record
// or a plain int.
struct SmInt {
    int16_t *s = nullptr;
    int *i = nullptr;
    SmInt() = default;
    SmInt(int16_t *p) : s(p) {}
    SmInt(int *p) : i(p) {}
    int get() const { return s ? *s : i ? *i : 0; }
    void set(int v) const
    {
        if (s)
            *s = static_cast<int16_t>(v);
        else if (i)
            *i = v;
    }
};

// Kind 1: a text, edited with the input dialog.
struct SmText {
    char *var;                       // at least width + 1 bytes
    void (*callback)(char *text);    // or null
    int width;
    int type;                        // edit field type (ET_...)
    int cursor;                      // start cursor of the input dialog
    int flags;                       // edit flags; 0 is taken as EF_REPLACE
};

// Kind 2: a number between min and max.
struct SmNumber {
    SmInt var;
    void (*callback)(int value);
    int width;
    int min, max;
};

// Kind 3: an index into a list of labels.
struct SmChoice {
    SmInt var;
    void (*callback)(int index);
    const char *const *labels;       // null-terminated
    int width;
};

struct SmMenu;

// Kind 6: a function; leave non-zero ends the menu after the call.
struct SmAction {
    void (*fn)();
    int leave;
};

// Kind 9: a file chosen with the file selection.
struct SmFile {
    char *var;                       // the chosen name (size bytes, 0 = 9)
    const char *title;
    const char *dir;
    const char *ext;
    int repeat;
    int (*callback)(const char *name, const char *other);
    int size;
};

using SmDescriptor = std::variant<std::monostate, SmText *, SmNumber *, SmChoice *, SmInt, SmMenu *,
                                  SmAction *, SmFile *>;

struct SmItem {
    int kind = 0;
    const char *label = nullptr;
    const char *hot = nullptr;
    int word = 0;
    SmDescriptor desc;
};

// Header of a setup menu.
struct SmMenu {
    const char *title = nullptr;
    int start = 0;                   // 0/1: first line; 2: the line chosen last
    int bar = 0;                     // grey Left/Right leave with -1/-2
    SmItem *const *items = nullptr;  // null-terminated, at most 20
    int row = 0, col = 0;            // 0 = centred
    int last = 0;                    // the line chosen last (from 0)
};

// Runs a setup menu until Esc: 0, or -1/-2 (bar flag) after grey Left/Right.
int sm_menu(SmMenu *header);

// Removes the bar and restores the default colours (tests).
void menu_reset();
