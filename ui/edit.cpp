// Field editor and dialogs.
#include "ui/edit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input/keys.h"
#include "platform/fs.h"
#include "platform/screen.h"
#include "ui/dialog_common.h"
#include "util/files.h"

namespace {

// Alt+W clears the field in editor; Ctrl+Y deletes a line in edit_window.
constexpr int K_ALT_W = 0x1100;
constexpr int K_CTRL_Y = 0x1519;

constexpr uint8_t RED_ATTR = 0x40;   // black on red: a field that failed its check
constexpr int GREEN = 2;             // background of the buttons of a box

// Module state: the field with the cursor and the field shown in red.
struct EditState {
    // The field update_cursor keeps the cursor in; the field drawn red stays red until display_red
    // is called with another field or null.
    EditField *current = nullptr;
    EditField *red = nullptr;
};
EditState es;

// The character of a key is its low byte.
int key_char(int key)
{
    return key & 0xFF;
}

// Plain ASCII only; the Swedish letter keys are checked separately by isswedish.
bool printable(int c)
{
    return c >= 32 && c <= 126;
}

// Stores a fixed text into a yes/no or on/off field, padded to its width.
void store_text(EditField *f, const char *s)
{
    // The field is blanked to its width before the copy and s is copied without its terminator, so
    // the field keeps its full width; a longer s is cut.
    std::memset(f->text, ' ', f->width);
    f->text[f->width] = '\0';
    std::size_t n = std::strlen(s);
    if (n > static_cast<std::size_t>(f->width))
        n = f->width;
    std::memcpy(f->text, s, n);
}

// The field's text cut or padded to its width.
std::string field_text(const EditField *f)
{
    // strnlen reads at most width bytes, so text that has no terminator within the width is still
    // cut there.
    std::string s(f->text, strnlen(f->text, f->width));
    s.resize(f->width, ' ');
    return s;
}

// Shows the cursor in the field at its cursor column (kept inside the field),
// leaving the current kit window as it was.
void place_cursor(const EditField *f)
{
    KitWindow *prev = kit_current();
    kit_select(f->window);
    // The column is kept inside the field: width 5 with cursor 7 puts it at col + 4, and width 0
    // at col.
    kit_goto(f->row, f->col + std::clamp(f->cursor, 0, std::max(f->width - 1, 0)));
    kit_show_cursor(f->window);
    kit_select(prev);
}

bool is_enter(int key)
{
    return key == KEY_ENTER || key == KEY_PAD_ENTER;
}

// Remembers the field with the cursor around a dialog and gives it back.
struct CursorKeeper {
    EditField *saved = es.current;
    ~CursorKeeper() { set_cursor(saved); }
};

} // namespace

// 1 for the six Swedish letter keys in either case.
int isswedish(int key)
{
    switch (key) {
    case KEY_SW_a_RING: case KEY_SW_A_RING: case KEY_SW_o_UML:
    case KEY_SW_O_UML: case KEY_SW_a_UML: case KEY_SW_A_UML:
        return 1;
    default:
        return 0;
    }
}

// A Swedish letter key maps to its upper-case key value; any other key returns only its character,
// upper-cased for a to z, so 'q' gives 'Q'.
int sw_upper(int key)
{
    switch (key) {
    case KEY_SW_a_RING: case KEY_SW_A_RING: return KEY_SW_A_RING;
    case KEY_SW_o_UML: case KEY_SW_O_UML: return KEY_SW_O_UML;
    case KEY_SW_a_UML: case KEY_SW_A_UML: return KEY_SW_A_UML;
    default: break;
    }
    int c = key_char(key);
    if (c >= 'a' && c <= 'z')
        c -= 'a' - 'A';
    return c;
}

// Returns whether the key may be typed into the field and may rewrite *key. Yes/no and on/off
// fields change their text here directly and always return 0.
int isedittype(int *key, EditField *field)
{
    int c = key_char(*key);
    switch (field->type) {
    case ET_YESNO:
        if (c == 'Y' || c == 'y')
            store_text(field, field->width < 3 ? "Y" : "Yes");
        else if (c == 'N' || c == 'n')
            store_text(field, field->width < 3 ? "N" : "No");
        return 0;
    case ET_ONOFF:
        // A narrow field toggles between '*' and blank; a wider one reads its second character, so
        // "On" becomes "Off" and any other text becomes "On".
        if (c == ' ') {
            if (field->width < 3)
                store_text(field, field->text[0] == '*' ? " " : "*");
            else
                store_text(field, field->text[1] == 'n' ? "Off" : "On");
        }
        return 0;
    case ET_DIGITS:
        return c >= '0' && c <= '9';
    case ET_SIGNED:
        return (c >= '0' && c <= '9') || c == '-';
    case ET_UPPER:
        if (!printable(c))
            return 0;
        *key = sw_upper(*key);
        return 1;
    case ET_UPPER_SW:
        if (!printable(c) && !isswedish(*key))
            return 0;
        *key = sw_upper(*key);
        return 1;
    case ET_CALL:
        // In call fields '-' is taken as '/' and ',' as '?'.
        if (c == '-')
            c = '/';
        else if (c == ',')
            c = '?';
        if (!std::isalnum(c) && c != '/' && c != '.' && c != '?')
            return 0;
        *key = sw_upper(c);
        return 1;
    case ET_FILE:
        if (!std::isalnum(c) && c != '-' && c != '_')
            return 0;
        *key = sw_upper(c);
        return 1;
    case ET_TEXT:
        return printable(c);
    case ET_TEXT_SW:
        return printable(c) || isswedish(*key);
    default:
        // Any key that carries a character; a key without one would end
        // the text.
        return field->type >= ET_ANY && c != 0;
    }
}

// Returns 0 when the key is not taken, 1 when the text changed, 2 when only the cursor moved and 3
// when the field was cleared.
int editor(int key, int shift, EditField *field)
{
    (void)shift;
    if (!field || !field->text || field->type == ET_NONE || field->width <= 0)
        return 0;
    char *t = field->text;
    const int w = field->width;
    // space_cat pads short text but leaves longer text as it is, so the next line cuts it at the
    // width.
    space_cat(w, t);
    t[w] = '\0';
    if (field->cursor < 0)
        field->cursor = 0;
    if (field->cursor > w - 1)
        field->cursor = w - 1;
    int &cur = field->cursor;
    const bool toggle = field->type == ET_YESNO || field->type == ET_ONOFF;

    if (!toggle) {
        int result = 0;
        if (key == KEY_BACKSPACE) {
            // At the last column with a character under the cursor, Backspace deletes that
            // character in place: width 4, "ABCD" with cursor 3 gives "ABC " with the cursor still
            // on 3.
            if (cur != 0 && !(cur == w - 1 && t[cur] != ' '))
                cur--;
            // The rest of the field moves one place left and the last cell becomes blank.
            std::memmove(t + cur, t + cur + 1, w - cur - 1);
            t[w - 1] = ' ';
            result = 1;
        } else if (key == K_ALT_W) {
            space_fill(w, t);
            cur = 0;
            result = 3;
        } else if (dlg_is_key(key, KEY_LEFT)) {
            if (cur > 0)
                cur--;
            result = 2;
        } else if (dlg_is_key(key, KEY_RIGHT)) {
            // In digit and call fields Right does not step beyond a blank under the cursor, so it
            // stops at the end of the text.
            bool stop_at_blank = field->type == ET_DIGITS || field->type == ET_CALL;
            if (cur < w - 1 && !(stop_at_blank && t[cur] == ' '))
                cur++;
            result = 2;
        } else if (dlg_is_key(key, KEY_DEL)) {
            if (!(field->flags & EF_OVERWRITE)) {
                std::memmove(t + cur, t + cur + 1, w - cur - 1);
                t[w - 1] = ' ';
            }
            result = 1;
        }
        if (result) {
            // Any editing key ends replace mode, so the next typed character no longer blanks the
            // field.
            field->flags &= ~EF_REPLACE;
            display_text(field);
            return result;
        }
    }

    if (toggle) {
        // Up to the first 3 characters are compared before and after isedittype; if they did not
        // change, the key is reported as not taken.
        char before[4] = {};
        std::memcpy(before, t, w < 3 ? w : 3);
        isedittype(&key, field);
        if (std::memcmp(before, t, w < 3 ? w : 3) == 0)
            return 0;
        field->flags &= ~EF_REPLACE;
        display_text(field);
        return 1;
    }

    if (!isedittype(&key, field))
        return 0;
    // In replace mode the first typed character blanks the field and starts at column 0, so typing
    // overwrites a preset value.
    if (field->flags & EF_REPLACE) {
        space_fill(w, t);
        cur = 0;
        field->flags &= ~EF_REPLACE;
    }
    char c = static_cast<char>(key_char(key));
    // Insert moves text right only when the cell under the cursor is not blank, and the last
    // character falls off: "AB  " with cursor 0 and X gives "XAB ".
    if (!(field->flags & EF_OVERWRITE) && t[cur] != ' ')
        std::memmove(t + cur + 1, t + cur, w - cur - 1);
    t[cur] = c;
    // At the last column the cursor stays, so the next character replaces that cell.
    if (cur < w - 1)
        cur++;
    display_text(field);
    return 1;
}

// Needs n + 1 bytes for the terminator; a negative n gives an empty text.
char *space_fill(int n, char *text)
{
    if (n < 0)
        n = 0;
    std::memset(text, ' ', n);
    text[n] = '\0';
    return text;
}

// Pads with blanks up to n characters and returns the original length; a text already n or longer
// is not changed, not even cut.
int space_cat(int n, char *text)
{
    int len = static_cast<int>(std::strlen(text));
    for (int i = len; i < n; i++)
        text[i] = ' ';
    if (len < n)
        text[n] = '\0';
    return len;
}

int display_text(EditField *field)
{
    // 0 without a window or text; otherwise the text is written padded to the width and the cursor
    // is put back into the field.
    if (!field || !field->window || !field->text)
        return 0;
    kit_write(field->window, field->row, field->col, field_text(field).c_str());
    place_cursor(field);
    return 1;
}

void display_red(EditField *field)
{
    // The previous red field gets back its window's own colours, foreground in the low nibble and
    // background in the high one, so only one field is ever red; null only removes the red.
    if (es.red && es.red->window && es.red->width > 0) {
        uint8_t a = kit_attr(es.red->window);
        kit_color_run(es.red->window, es.red->row, es.red->col, es.red->width, a & 0x0F, a >> 4);
    }
    es.red = field;
    if (field && field->window && field->width > 0)
        kit_color_run(field->window, field->row, field->col, field->width, RED_ATTR & 0x0F, RED_ATTR >> 4);
}

void set_cursor(EditField *field)
{
    // The keyboard wait keeps the cursor in the current field.
    key_set_update_cursor(update_cursor);
    es.current = field;
    if (!field) {
        kit_hide_cursor();
        return;
    }
    // A negative cursor counts from the end of the first word: end is the index of the first
    // blank, or the text length without one, so "ABC  " with cursor -1 gives 3 and with -2 gives
    // 2.
    if (field->cursor < 0 && field->text) {
        const char *blank = static_cast<const char *>(std::memchr(field->text, ' ', strnlen(field->text, field->width)));
        int end = blank ? static_cast<int>(blank - field->text) : static_cast<int>(strnlen(field->text, field->width));
        field->cursor = end + field->cursor + 1;
    }
    field->cursor = std::clamp(field->cursor, 0, std::max(field->width - 1, 0));
    update_cursor();
}

void update_cursor()
{
    // Does nothing while no field, or a field without a window, holds the cursor.
    EditField *f = es.current;
    if (!f || !f->window)
        return;
    place_cursor(f);
}

// Edits the field in a one-line window of its own, borrowing it by changing its window, row and
// col and setting them back at the end. Esc restores the saved text and returns 0; Enter strips
// trailing blanks and returns 1 once check accepts the text.
int par_loop(const char *title, int row, int col, int (*check)(char *text), EditField *field)
{
    if (!field || !field->text || field->width <= 0)
        return 0;
    const std::string saved(field->text);
    const int tl = title ? static_cast<int>(std::strlen(title)) : 0;
    // The longer of title and field plus two border columns; without a given position the window
    // goes to row 11, centred in 76 columns, so 22 columns gives col 27.
    const int cols = std::max(tl, field->width) + 2;
    if (row == 0 && col == 0) {
        row = 11;
        col = (76 - cols) / 2;
    }
    dlg_clear_temp();
    KitWindow *w = dlg_open(1, cols, row, col, title, nullptr, dlg_attr());
    if (!w)
        return 0;
    CursorKeeper keeper;
    KitWindow *old_window = field->window;
    const int old_row = field->row, old_col = field->col;
    field->window = w;
    field->row = 0;
    field->col = (cols - field->width) / 2;

    // Cursor: -1000 three places before the first ".", -p at p, 0 after
    // the last non-blank character (at 0 when the first key replaces all).
    space_cat(field->width, field->text);
    field->text[field->width] = '\0';
    if (field->cursor == -1000) {
        const char *dot = std::strchr(field->text, '.');
        // For "1234.5" the dot is at 4, so the cursor goes to 1; a dot closer than 3 to the start
        // gives 0.
        field->cursor = dot ? std::max(0, static_cast<int>(dot - field->text) - 3) : 0;
    } else if (field->cursor < 0) {
        field->cursor = -field->cursor;
    } else if (field->cursor == 0) {
        if (field->flags & EF_REPLACE) {
            field->cursor = 0;
        } else {
            // After the last non-blank: "AB  " gives 2, and a full field gives width - 1.
            int n = field->width;
            while (n > 0 && field->text[n - 1] == ' ')
                n--;
            field->cursor = std::min(n, field->width - 1);
        }
    }
    field->cursor = std::clamp(field->cursor, 0, field->width - 1);
    display_text(field);
    set_cursor(field);

    int result = 0;
    for (;;) {
        int key = 0, shift = 0;
        dlg_key(key, shift);
        if (key == KEY_ESC) {
            // The text from before the dialog comes back, cut to the field's width.
            std::snprintf(field->text, field->width + 1, "%s", saved.c_str());
            result = 0;
            break;
        }
        if (is_enter(key)) {
            strip_string(field->text);
            if (!check || check(field->text)) {
                result = 1;
                break;
            }
            // A rejected text is padded again, shown red with the cursor at 0, and editing goes
            // on.
            space_cat(field->width, field->text);
            field->text[field->width] = '\0';
            field->cursor = 0;
            display_text(field);
            display_red(field);
            set_cursor(field);
            continue;
        }
        if (key)
            editor(key, shift, field);
    }
    // The module forgets the field before its borrowed window is destroyed, so display_red and
    // update_cursor cannot reach that window later; the keeper then restores the caller's field.
    if (es.red == field)
        es.red = nullptr;
    if (es.current == field)
        es.current = nullptr;
    field->window = old_window;
    field->row = old_row;
    field->col = old_col;
    kit_destroy(w);
    return result;
}

// Returns -1 when there are no lines or the box cannot fit. Plain boxes return the callback's
// answer, or 1; yes/no boxes return 1 for Y and 0 for N; the other types return 1 for Enter or
// their button's letter in either case and 0 for Esc.
int msg_box(MsgBox box)
{
    if (!box.lines || !box.lines[0])
        return -1;
    int n = 0;
    std::size_t longest = box.title ? std::strlen(box.title) : 0;
    for (; box.lines[n]; n++)
        longest = std::max(longest, std::strlen(box.lines[n]));
    static const char *const buttons[] = {nullptr, "Ok", "Yes", "Yes No"};
    // Each minimum width is two more than the length of its button text.
    static const int min_width[] = {0, 4, 5, 8};
    const int type = std::clamp(box.type, 0, 3);
    // A text wider than the screen is cut rather than leaving the question
    // unasked.
    const int text_w = std::min(std::max(static_cast<int>(longest), min_width[type]), KIT_COLS - 4);
    const int cols = text_w + 2;
    // A box taller than the screen scrolls rather than failing.
    int want = box.visible > 0 && box.visible < n ? box.visible : n;
    want = std::min(want, 21 - (type ? 1 : 0));
    const bool scrolls = want < n;
    const int shown = want;
    const int rows = shown + (type ? 1 : 0);
    // A negative row or column centres the box in 23 rows or 78 columns.
    int row = box.row < 0 ? (23 - rows) / 2 : box.row;
    int col = box.col < 0 ? (78 - cols) / 2 : box.col;
    if (rows > 23 || cols > 78)
        return -1;
    dlg_clear_temp();
    KitWindow *w = dlg_open(rows, cols, row, col, box.title, nullptr, dlg_attr());
    if (!w)
        return -1;
    CursorKeeper keeper;
    set_cursor(nullptr);

    int top = 0;
    auto draw = [&] {
        for (int i = 0; i < shown; i++) {
            // Each line gets a blank before it and is padded or cut so that a blank also ends it:
            // at 10 columns, "ABCDEFGHIJKL" shows as " ABCDEFGH ".
            std::string line = " ";
            line += box.lines[top + i];
            line.resize(cols, ' ');
            line.resize(cols - 1);
            line += ' ';
            kit_write(w, i, 0, line.c_str());
        }
    };
    draw();
    if (type) {
        const char *b = buttons[type];
        int len = static_cast<int>(std::strlen(b));
        int bc = (cols - len) / 2;
        kit_write(w, shown, bc, b);
        kit_color_run(w, shown, bc, len, -1, GREEN);
    }

    int result = 0;
    for (;;) {
        int key = 0, shift = 0;
        dlg_key(key, shift);
        if (!key)
            continue;
        if (scrolls) {
            // -100 marks a key that does not scroll, so it goes on to the answer checks; a scroll
            // keeps top between 0 and n - shown.
            int t = top;
            if (dlg_is_key(key, KEY_HOME))
                t = 0;
            else if (dlg_is_key(key, KEY_UP))
                t--;
            else if (dlg_is_key(key, KEY_PGUP))
                t -= shown;
            else if (dlg_is_key(key, KEY_DOWN))
                t++;
            else if (dlg_is_key(key, KEY_PGDN))
                t += shown;
            else
                t = -100;
            if (t != -100) {
                top = std::clamp(t, 0, n - shown);
                draw();
                continue;
            }
        }
        const int c = key & 0xFF;
        if (type == MB_PLAIN) {
            if (box.callback) {
                int r = box.callback(key, shift);
                // A negative callback result keeps the box open; any other value closes it and
                // becomes the result.
                if (r < 0)
                    continue;
                result = r;
            } else {
                result = 1;
            }
            break;
        }
        if (type == MB_YESNO) {
            if (c == 'Y' || c == 'y') { result = 1; break; }
            if (c == 'N' || c == 'n') { result = 0; break; }
            continue;
        }
        const int yes = type == MB_OK ? 'O' : 'Y';
        // 0x0D is Enter, yes + 32 is the lower-case letter, and 0x1B is Esc.
        if (c == 0x0D || c == yes || c == yes + 32) { result = 1; break; }
        if (c == 0x1B) { result = 0; break; }
    }
    kit_destroy(w);
    return result;
}

// Yes/no box with the defaults of MsgBox for everything but type and lines: 1 for Y, 0 for N.
int msg_yes_no(const char *const *lines)
{
    MsgBox box;
    box.type = MB_YESNO;
    box.lines = lines;
    return msg_box(box);
}

namespace {

// The multi-line editor's text: count lines of len characters as one buffer.
struct TextBuffer {
    int count, len;
    std::string buf;
    int pos = 0;
    bool insert = true;

    int size() const { return static_cast<int>(buf.size()); }
    int line() const { return pos / len; }

    void insert_char(char c)
    {
        // Insert moves the whole rest of the buffer right, across line ends, and drops the
        // buffer's last character; at the last cell the position stays.
        if (insert) {
            buf.insert(buf.begin() + pos, c);
            buf.pop_back();
        } else {
            buf[pos] = c;
        }
        if (pos < size() - 1)
            pos++;
    }
    void delete_at(int p)
    {
        buf.erase(buf.begin() + p);
        buf.push_back(' ');
    }
    void delete_line()
    {
        // Lines below move up one and a blank line fills the end.
        int start = line() * len;
        buf.erase(start, len);
        buf.append(len, ' ');
        pos = start;
    }
    void split_line()
    {
        // On the last line nothing happens. len 5 with "ABCDE" at pos 2: line r becomes "AB   ",
        // the new line below holds "CDE  ", and the old next line moves down.
        int r = line();
        if (r >= count - 1)
            return;
        int col = pos % len;
        std::string tail = buf.substr(pos, len - col);
        // Lines below move down one; the last one is lost.
        buf.insert((r + 1) * len, std::string(len, ' '));
        buf.resize(static_cast<std::size_t>(count) * len);
        buf.replace((r + 1) * len, tail.size(), tail);
        buf.replace(pos, len - col, std::string(len - col, ' '));
        pos = (r + 1) * len;
    }
    void word_left()
    {
        // From the start of a line it goes to the end of the one above; it skips blanks backwards,
        // then moves to the start of the word, never past the line's start.
        if (pos == 0)
            return;
        int start = line() * len;
        if (pos == start) {
            pos--;
            start = line() * len;
        } else {
            pos--;
        }
        while (pos > start && buf[pos] == ' ')
            pos--;
        while (pos > start && buf[pos - 1] != ' ')
            pos--;
    }
    void word_right()
    {
        // Skips the rest of the word, then the blanks after it, stopping at the start of a line or
        // at the buffer's last cell.
        while (pos < size() - 1 && buf[pos] != ' ') {
            pos++;
            if (pos % len == 0)
                return;
        }
        while (pos < size() - 1 && buf[pos] == ' ') {
            pos++;
            if (pos % len == 0)
                return;
        }
    }
};

} // namespace

// Esc ends editing; the text goes back into lines, each of which must hold len + 1 bytes, even
// when saving is refused. Returns 1 only when the text changed and the answer is Yes.
// Non-printable characters are loaded as blanks.
int edit_window(int count, int len, const char *title, char **lines)
{
    if (count <= 0 || len <= 0 || !lines || count > 23 || len + 2 > 78)
        return 0;
    TextBuffer tb{count, len, std::string(static_cast<std::size_t>(count) * len, ' ')};
    for (int k = 0; k < count; k++) {
        const char *src = lines[k] ? lines[k] : "";
        for (int i = 0; i < len && src[i]; i++) {
            unsigned char c = static_cast<unsigned char>(src[i]);
            tb.buf[k * len + i] = isprint_sw(c) ? static_cast<char>(c) : ' ';
        }
    }
    const std::string original = tb.buf;
    dlg_clear_temp();
    KitWindow *w = dlg_open(count, len + 2, (23 - count) / 2, (78 - (len + 2)) / 2, title, nullptr, dlg_attr());
    if (!w)
        return 0;
    CursorKeeper keeper;
    set_cursor(nullptr);
    auto draw = [&] {
        for (int k = 0; k < count; k++)
            kit_write(w, k, 1, tb.buf.substr(k * len, len).c_str());
        kit_select(w);
        // Text starts in column 1, after a blank margin.
        kit_goto(tb.pos / len, 1 + tb.pos % len);
        kit_show_cursor(w);
    };
    draw();
    for (;;) {
        int key = 0, shift = 0;
        dlg_key(key, shift);
        if (!key)
            continue;
        if (key == KEY_ESC)
            break;
        if (key == KEY_BACKSPACE) {
            if (tb.pos > 0) {
                tb.pos--;
                tb.delete_at(tb.pos);
            }
        } else if (key == K_CTRL_Y) {
            tb.delete_line();
        } else if (is_enter(key)) {
            tb.split_line();
        } else if (dlg_is_key(key, KEY_UP)) {
            if (tb.line() > 0)
                tb.pos -= len;
        } else if (dlg_is_key(key, KEY_DOWN)) {
            if (tb.line() < count - 1)
                tb.pos += len;
        } else if (dlg_is_key(key, KEY_LEFT)) {
            if (tb.pos > 0)
                tb.pos--;
        } else if (dlg_is_key(key, KEY_RIGHT)) {
            if (tb.pos < tb.size() - 1)
                tb.pos++;
        } else if (dlg_is_key(key, KEY_INS)) {
            tb.insert = !tb.insert;
        } else if (dlg_is_key(key, KEY_DEL)) {
            tb.delete_at(tb.pos);
        } else if (dlg_is_key(key, KEY_CTRL_LEFT)) {
            tb.word_left();
        } else if (dlg_is_key(key, KEY_CTRL_RIGHT)) {
            tb.word_right();
        } else if (isprint_sw(key & 0xFF)) {
            tb.insert_char(static_cast<char>(key & 0xFF));
        }
        draw();
    }
    for (int k = 0; k < count; k++) {
        // Null entries were edited as blank lines but have nowhere to go back to.
        if (!lines[k])
            continue;
        std::memcpy(lines[k], tb.buf.data() + k * len, len);
        lines[k][len] = '\0';
    }
    kit_destroy(w);
    // An unchanged text returns 0 without asking.
    if (tb.buf == original)
        return 0;
    static const char *const ask[] = {"----- Text changed -----", "Do you want to save it ?", nullptr};
    return msg_yes_no(ask) == 1 ? 1 : 0;
}

// With a null path it frees a null-terminated table and returns null. Otherwise it builds count
// blank lines of len plus a null end and fills them from the file; a file that cannot be read
// leaves them blank, and a failed allocation frees what was made.
char **edit_fr_window(int count, int len, char **lines, const char *path)
{
    if (!path) {
        if (lines) {
            for (int k = 0; lines[k]; k++)
                std::free(lines[k]);
            std::free(lines);
        }
        return nullptr;
    }
    if (count <= 0 || len <= 0)
        return nullptr;
    char **a = static_cast<char **>(std::calloc(count + 1, sizeof(char *)));
    if (!a)
        return nullptr;
    for (int k = 0; k < count; k++) {
        a[k] = static_cast<char *>(std::calloc(len + 1, 1));
        if (!a[k]) {
            edit_fr_window(0, 0, a, nullptr);
            return nullptr;
        }
        space_fill(len, a[k]);
    }
    // Each line: the text up to its line end, padded to len; a longer line
    // is cut. The reader is read to the end so that it closes the file.
    std::vector<char> buf(len + 3);
    const char *name = path;
    int k = 0;
    bool line_start = true;
    // A piece without a line end is the head of a long line, so line_start turns false and the
    // pieces after it are skipped: len 4, buffer 7, "ABCDEFGHIJ\n" stores "ABCD" and skips
    // "GHIJ\n".
    while (file_read(name, buf.data(), static_cast<int>(buf.size()))) {
        name = nullptr;
        // The last byte is forced to a terminator so that strcspn always stops inside the buffer.
        buf[buf.size() - 1] = '\0';
        std::size_t n = std::strcspn(buf.data(), "\r\n");
        if (line_start && k < count) {
            std::memcpy(a[k], buf.data(), std::min<std::size_t>(n, len));
            k++;
        }
        line_start = buf.data()[n] != '\0';
    }
    return a;
}

// A non-null *lines is freed and set to null, returning 0. Otherwise a blank table is made and
// left in *lines for the caller, who frees it with a second call; -1 when allocation fails, else
// edit_window's result.
int edit_a_window(int count, int len, const char *title, char ***lines)
{
    if (!lines)
        return 0;
    if (*lines) {
        edit_fr_window(0, 0, *lines, nullptr);
        *lines = nullptr;
        return 0;
    }
    if (count <= 0 || len <= 0)
        return -1;
    char **a = static_cast<char **>(std::calloc(count + 1, sizeof(char *)));
    if (!a)
        return -1;
    for (int k = 0; k < count; k++) {
        a[k] = static_cast<char *>(std::calloc(len + 1, 1));
        if (!a[k]) {
            edit_fr_window(0, 0, a, nullptr);
            return -1;
        }
        space_fill(len, a[k]);
    }
    *lines = a;
    return edit_window(count, len, title, a);
}

// -1 only when the table cannot be made. When edit_window reports a change to save, each line is
// written with a "\n"; a failed write turns the result into 0.
int edit_f_window(int count, int len, const char *title, const char *path)
{
    char **a = edit_fr_window(count, len, nullptr, path);
    if (!a)
        return -1;
    int r = edit_window(count, len, title, a);
    if (r == 1) {
        std::string out;
        for (int k = 0; k < count; k++) {
            out += a[k];
            out += '\n';
        }
        if (!fs_write_file(path, out, true))
            r = 0;
    }
    edit_fr_window(0, 0, a, nullptr);
    return r;
}

void edit_reset()
{
    // Forgets the current and the red field without touching the screen.
    es = EditState{};
}
