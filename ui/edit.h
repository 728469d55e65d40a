// Field editor and dialogs: the one-line edit field that every typed input of
// the program goes through, the one-field input dialog, the message and
// question boxes and the small multi-line text editor.
//
// Key codes are BIOS codes (scan code high, character low); shift values the
// low four BIOS shift bits (1/2 Shift, 4 Ctrl, 8 Alt).
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- edit field

// Flag bits of an edit field.
constexpr int EF_REPLACE = 1;   // the next typed character replaces the whole field
constexpr int EF_OVERWRITE = 2; // overwrite mode: no insertion, Del not allowed

// Field types: what may be typed into a field and how it is stored.
constexpr int ET_NONE = 0;     // not editable
constexpr int ET_YESNO = 1;    // Y/N -> "Yes"/"No" ("Y"/"N" narrower than 3)
constexpr int ET_ONOFF = 2;    // space toggles "On"/"Off" ("*"/" " narrower than 3)
constexpr int ET_DIGITS = 3;   // digits
constexpr int ET_SIGNED = 4;   // digits and "-"
constexpr int ET_UPPER = 5;    // 32..126, upper case
constexpr int ET_UPPER_SW = 6; // 32..126 and the Swedish letters, upper case
constexpr int ET_CALL = 7;     // call signs: letters, digits, "/", ".", "?" ("-" -> "/", "," -> "?")
constexpr int ET_FILE = 8;     // file names: letters, digits, "-", "_", upper case
constexpr int ET_TEXT = 9;     // 32..126 unchanged
constexpr int ET_TEXT_SW = 10; // 32..126 and the Swedish letters unchanged
constexpr int ET_ANY = 11;     // any key with a character

struct KitWindow;

// One edit field, owned by the caller. `text` holds width + 1 bytes and is
// kept padded with blanks to the full width while it is edited.
struct EditField {
    KitWindow *window = nullptr; // window in which the field is shown
    int row = 0, col = 0;        // position of the field in that window
    int width = 0;               // characters of the field
    int cursor = 0;              // 0 .. width - 1
    int flags = 0;               // EF_REPLACE, EF_OVERWRITE
    int type = ET_NONE;          // ET_...
    char *text = nullptr;
};

// Applies one key to the field: 0 not handled, 1 text changed, 2 cursor
// moved, 3 field cleared.
int editor(int key, int shift, EditField *field);
// Filters and converts a typed key by the field's type; 1 when the (converted)
// key may be stored. Yes/no and on/off fields store their text themselves
// and return 0.
int isedittype(int *key, EditField *field);
// 1 for the full key codes of the six Swedish letters.
int isswedish(int key);
// Upper case of a key: the Swedish pairs give their upper-case key codes,
// every other key the upper case of its character alone.
int sw_upper(int key);

// Prints the field's text at its place and shows the cursor there; 0 when the
// field has no window or text.
int display_text(EditField *field);
// Restores the field shown in red before, then shows this one black on red;
// null only restores.
void display_red(EditField *field);
// Makes the field current and puts the cursor into it (a negative cursor is
// counted back from the first blank); null forgets the current field.
void set_cursor(EditField *field);
// Puts the hardware cursor at the current field's cursor (keyboard wait).
void update_cursor();

// n blanks and a terminator; returns text.
char *space_fill(int n, char *text);
// Pads text with blanks to n characters; returns the old length.
int space_cat(int n, char *text);

// ------------------------------------------------------------------- dialogs

// One-field input dialog: 1 on Enter (accepted by check, when given), 0 on Esc
// or when the window cannot be opened. check gets the text without trailing
// blanks and returns non-zero to accept it.
int par_loop(const char *title, int row, int col, int (*check)(char *text), EditField *field);

// Box types.
constexpr int MB_PLAIN = 0;  // closes with any key (or as the callback decides)
constexpr int MB_OK = 1;     // "Ok": Enter/O -> 1, Esc -> 0
constexpr int MB_YES = 2;    // "Yes": Enter/Y -> 1, Esc -> 0
constexpr int MB_YESNO = 3;  // "Yes No": Y -> 1, N -> 0

// Callback of a plain box: gets each key; a negative result keeps the box
// open, any other result closes it and is returned by msg_box.
using MsgBoxCallback = int (*)(int key, int shift);

struct MsgBox {
    const char *title = nullptr;      // top border text, or null
    int row = -1, col = -1;           // -1 = centred
    int visible = 0;                  // lines shown; 0 = all
    int type = MB_PLAIN;
    MsgBoxCallback callback = nullptr; // plain boxes only
    const char *const *lines = nullptr; // null-terminated
};

// Shows a box: 1 for Ok/Yes, 0 for Esc/No, the callback's result, -1 when
// there are no lines or the window cannot be opened.
int msg_box(MsgBox box);
// Centred Yes/No box without title for the given null-terminated lines.
int msg_yes_no(const char *const *lines);

// Multi-line editor over count lines of len characters (each line a buffer
// of at least len + 1 bytes); 1 when changed and saving was confirmed.
int edit_window(int count, int len, const char *title, char **lines);
// Edits up to count lines of a text file and writes it back when confirmed;
// returns 1, -1 when memory is exhausted.
int edit_f_window(int count, int len, const char *title, const char *path);
// With *lines null: allocates count lines, edits them and returns
// edit_window's result (-1 when memory is exhausted; the lines stay
// allocated for the caller). With *lines set: frees them, returns 0.
int edit_a_window(int count, int len, const char *title, char ***lines);
// With a path: allocates count lines of len + 1 bytes read from the text file
// (line ends removed, blanks when the file is short or missing); with a null
// path: frees the array and returns null.
char **edit_fr_window(int count, int len, char **lines, const char *path);

// Forgets the current and the red field (tests).
void edit_reset();
