// Menus: menu bar, drop-down and pop-up menus, menus over lists of texts and
// setup menus.
#include "ui/menu.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "ui/dialog_common.h"
#include "ui/edit.h"
#include "ui/filesel.h"
#include "util/files.h"

namespace {


constexpr int MAX_BAR = 14;
constexpr int MAX_VISIBLE = 18;
constexpr int MAX_SETUP_LINES = 20;

// Menu colours: bar background, bar foreground, hot letter in the bar, (not
// used), item background, item foreground, selection background and hot
// letter in menus, (not used).
constexpr int DEFAULT_COLORS[8] = {3, 0, 4, 2, 7, 0, 4, 2};

struct BarEntry {
    MenuBarItem *item;
    int col; // column of the entry's two blanks
};

// Module state: the colours and the menu bar.
struct MenuState {
    int colors[8] = {3, 0, 4, 2, 7, 0, 4, 2};
    std::vector<BarEntry> bar;
    KitWindow *bar_win = nullptr;
    bool in_chain = false;
    MenuKeyFn key_fn = nullptr;  // offered the keys a menu does not use
};
MenuState ms;

uint8_t attr_of(int bg, int fg)
{
    return static_cast<uint8_t>(((bg & 0x0F) << 4) | (fg & 0x0F));
}

// Position of the hot letter in a text: the first character of the text
// that occurs in the hot letters; -1 when none does.
int hot_pos(const char *text, const char *hot)
{
    if (!text || !hot || !*hot)
        return -1;
    for (int i = 0; text[i]; i++)
        if (std::strchr(hot, text[i]))
            return i;
    return -1;
}

// Whether a typed character is one of the hot letters (letters in either case).
bool hot_match(const char *hot, int c)
{
    if (!hot || c <= 0 || c > 255)
        return false;
    for (const char *p = hot; *p; p++) {
        int h = static_cast<unsigned char>(*p);
        if (h == c)
            return true;
        if (std::isalpha(h) && std::isalpha(c) && std::toupper(h) == std::toupper(c))
            return true;
    }
    return false;
}

void draw_bar()
{
    if (!ms.bar_win)
        return;
    kit_clear(ms.bar_win);
    std::string line;
    for (const BarEntry &e : ms.bar) {
        line += "  ";
        line += e.item->text;
    }
    kit_write(ms.bar_win, 0, 0, line.c_str());
    kit_color_run(ms.bar_win, 0, 0, KIT_COLS, ms.colors[1], ms.colors[0]);
    for (const BarEntry &e : ms.bar) {
        int h = hot_pos(e.item->text, e.item->hot);
        if (h >= 0)
            kit_color_run(ms.bar_win, 0, e.col + 2 + h, 1, ms.colors[2], ms.colors[0]);
    }
}

void remove_bar()
{
    if (ms.in_chain)
        dlg_prio_chain(0, check_main_menu);
    ms.in_chain = false;
    kit_destroy(ms.bar_win);
    ms.bar_win = nullptr;
    ms.bar.clear();
}

int install_bar(std::vector<MenuBarItem *> entries)
{
    remove_bar();
    if (entries.empty())
        return 1;
    if (entries.size() > MAX_BAR)
        return 0;
    int col = 0;
    std::vector<BarEntry> bar;
    for (MenuBarItem *it : entries) {
        bar.push_back({it, col});
        col += 2 + static_cast<int>(std::strlen(it->text));
    }
    if (col > KIT_COLS)
        return 0;
    ms.bar_win = kit_create(1, KIT_COLS, attr_of(ms.colors[0], ms.colors[1]));
    if (!ms.bar_win)
        return 0;
    ms.bar = std::move(bar);
    KitLocation loc;
    KitBorder border;
    kit_show(ms.bar_win, loc, border);
    draw_bar();
    ms.in_chain = dlg_prio_chain(1, check_main_menu) != 0;
    return 1;
}

// One drop-down or pop-up menu while it is open.
struct MenuView {
    std::vector<MenuItem *> items;
    int width = 0, visible = 0, top = 0, sel = 0;
    int row = 0, col = 0;
    KitWindow *win = nullptr;

    void draw()
    {
        const int cols = width + 2;
        const uint8_t item_attr = attr_of(ms.colors[4], ms.colors[5]);
        for (int i = 0; i < visible; i++) {
            const MenuItem *it = items[top + i];
            std::string line = " ";
            line += it->text;
            line.resize(cols, ' ');
            kit_write(win, i, 0, line.c_str(), item_attr);
            const bool on = top + i == sel;
            if (on)
                kit_color_run(win, i, 0, cols, ms.colors[5], ms.colors[6]);
            int h = hot_pos(it->text, it->hot);
            if (h >= 0 && h + 1 < cols)
                kit_color_run(win, i, 1 + h, 1, on ? 15 : ms.colors[6], on ? ms.colors[6] : ms.colors[4]);
        }
    }
    void move_to(int s)
    {
        const int n = static_cast<int>(items.size());
        sel = std::clamp(s, 0, n - 1);
        if (sel < top)
            top = sel;
        if (sel >= top + visible)
            top = sel - visible + 1;
        top = std::clamp(top, 0, std::max(0, n - visible));
    }
};

// The innermost menu open now (menus opened from a menu's action nest).
MenuView *open_view = nullptr;

// Makes a menu the open one for its lifetime and gives the place back to
// the menu it was opened over.
struct OpenViewGuard {
    MenuView *previous;
    explicit OpenViewGuard(MenuView *v) : previous(open_view) { open_view = v; }
    ~OpenViewGuard() { open_view = previous; }
    OpenViewGuard(const OpenViewGuard &) = delete;
    OpenViewGuard &operator=(const OpenViewGuard &) = delete;
};

} // namespace

MenuKeyFn menu_set_key_fn(MenuKeyFn fn)
{
    const MenuKeyFn before = ms.key_fn;
    ms.key_fn = fn;
    return before;
}

const char *menu_highlighted_line()
{
    if (!open_view || open_view->items.empty())
        return nullptr;
    return open_view->items[open_view->sel]->text;
}

int new_open_menu(int row, int col, int select, int bar, int paging, const char *title,
                  MenuItem **list, int hot, MenuIndexFn ins, MenuIndexFn del, MenuIndexFn after)
{
    if (!list)
        return 0;
    MenuView v;
    MenuItem *end = nullptr;
    for (MenuItem **p = list; *p; p++) {
        if (!(*p)->text) {
            end = *p;
            break;
        }
        v.items.push_back(*p);
    }
    const int n = static_cast<int>(v.items.size());
    if (n == 0)
        return 0;
    std::size_t width = title ? std::strlen(title) : 0;
    for (const MenuItem *it : v.items)
        width = std::max(width, std::strlen(it->text));
    const bool centred = row < 0;
    v.visible = std::min({n, MAX_VISIBLE, centred ? MAX_VISIBLE : 24 - row});
    if (v.visible < 1)
        return 0;
    std::string bottom;
    if (n > v.visible || paging)
        bottom += " PgUp/Dn";
    if (ins)
        bottom += " Ins";
    if (del)
        bottom += " Del";
    if (!bottom.empty())
        bottom += ' ';
    width = std::max(width, bottom.size());
    if (width >= 80)
        return 0;
    v.width = static_cast<int>(width);
    const int cols = v.width + 2;
    if (centred)
        row = (23 - v.visible) / 2;
    if (col < 0)
        col = (78 - cols) / 2;
    if (col + cols >= KIT_COLS)
        col = 77 - v.width;
    v.row = row;
    v.col = col;

    int start = select > 0 ? select - 1 : (end ? end->last : 0);
    if (start < 0 || start >= n)
        start = 0;
    v.move_to(start);

    dlg_clear_temp();
    v.win = dlg_open(v.visible, cols, row, col, title, bottom.empty() ? nullptr : bottom.c_str(),
                     attr_of(ms.colors[4], ms.colors[5]));
    if (!v.win)
        return 0;
    const OpenViewGuard open_guard(&v);
    v.draw();

    for (;;) {
        int key = 0, shift = 0;
        dlg_key(key, shift, hot != 0);
        if (!key)
            continue;
        int result = 0;
        bool close = false;
        if (key == KEY_ESC) {
            close = true;
        } else if (key == KEY_ENTER || key == KEY_PAD_ENTER) {
            result = v.sel + 1;
            close = true;
        } else if (dlg_is_key(key, KEY_UP)) {
            v.move_to(v.sel - 1);
        } else if (dlg_is_key(key, KEY_DOWN)) {
            v.move_to(v.sel + 1);
        } else if (dlg_is_key(key, KEY_PGUP)) {
            if (paging) {
                result = -10;
                close = true;
            } else {
                v.top = std::max(0, v.top - v.visible);
                v.move_to(v.sel - v.visible);
            }
        } else if (dlg_is_key(key, KEY_PGDN)) {
            if (paging) {
                result = -11;
                close = true;
            } else {
                v.top = std::min(std::max(0, n - v.visible), v.top + v.visible);
                v.move_to(v.sel + v.visible);
            }
        } else if (bar && dlg_is_key(key, KEY_LEFT)) {
            result = -1;
            close = true;
        } else if (bar && dlg_is_key(key, KEY_RIGHT)) {
            result = -2;
            close = true;
        } else if (ins && dlg_is_key(key, KEY_INS)) {
            ins(v.sel);
            kit_destroy(v.win);
            return v.sel + 1;
        } else if (del && dlg_is_key(key, KEY_DEL)) {
            del(v.sel);
            kit_destroy(v.win);
            return v.sel + 1;
        } else if (!(shift & 0x0C) && (key & 0xFF) >= ' ' && (key & 0xFF) != 0xE0) {
            const int c = key & 0xFF;
            for (int i = v.top; i < v.top + v.visible; i++) {
                if (hot_match(v.items[i]->hot, c)) {
                    v.sel = i;
                    result = i + 1;
                    close = true;
                    break;
                }
            }
        } else if (ms.key_fn) {
            ms.key_fn(static_cast<uint16_t>(key), shift, v.items[v.sel]->text);
        }
        if (close) {
            if (result > 0) {
                const int index = result - 1;
                if (v.items[index]->action)
                    v.items[index]->action();
                kit_destroy(v.win);
                if (end)
                    end->last = index;
                if (after)
                    after(index);
            } else {
                kit_destroy(v.win);
            }
            return result;
        }
        v.draw();
    }
}

int open_menu(int row, int col, int select, int bar, const char *title, MenuItem *items, int hot)
{
    if (!items)
        return 0;
    std::vector<MenuItem *> list;
    MenuItem *p = items;
    for (; p->text; p++)
        list.push_back(p);
    list.push_back(p); // the end item keeps the index chosen last
    list.push_back(nullptr);
    return new_open_menu(row, col, select, bar, 0, title, list.data(), hot, nullptr, nullptr, nullptr);
}

namespace {

int text_menu(int row, int col, int select, const char *title, const char *const *texts, int hot,
              MenuIndexFn ins, MenuIndexFn del, MenuIndexFn after, bool letters_allowed, int paging)
{
    if (!texts)
        return 0;
    int n = 0;
    while (texts[n])
        n++;
    const int limit = std::min(MAX_VISIBLE, row < 0 ? MAX_VISIBLE : 24 - row);
    const bool letters = letters_allowed && n < limit && n <= 26;
    std::vector<std::string> lines(n);
    std::vector<std::string> hots(n);
    std::vector<MenuItem> items(n + 1);
    std::vector<MenuItem *> list;
    for (int i = 0; i < n; i++) {
        if (letters) {
            char head[4] = {static_cast<char>('A' + i), ':', ' ', '\0'};
            lines[i] = std::string(head) + texts[i];
            hots[i] = {static_cast<char>('A' + i), static_cast<char>('a' + i)};
            items[i].hot = hots[i].c_str();
        } else {
            lines[i] = texts[i];
        }
        items[i].text = lines[i].c_str();
        list.push_back(&items[i]);
    }
    list.push_back(&items[n]);
    list.push_back(nullptr);
    return new_open_menu(row, col, select, 0, paging, title, list.data(), hot, ins, del, after);
}

} // namespace

int new_fixed_menu(int row, int col, int select, const char *title, const char *const *texts, int hot,
                   MenuIndexFn ins, MenuIndexFn del, MenuIndexFn after)
{
    return text_menu(row, col, select, title, texts, hot, ins, del, after, true, 0);
}

int fixed_menu(int row, int col, int select, const char *title, const char *const *texts, int hot)
{
    return text_menu(row, col, select, title, texts, hot, nullptr, nullptr, nullptr, true, 0);
}

int ext_fixed_menu(int row, int col, int select, const char *title, const char *const *texts, int hot,
                   MenuIndexFn ins, MenuIndexFn del, MenuIndexFn after)
{
    return text_menu(row, col, select, title, texts, hot, ins, del, after, false, 1);
}

int main_menu(MenuBarItem *items)
{
    std::vector<MenuBarItem *> entries;
    for (MenuBarItem *p = items; p && p->text; p++)
        entries.push_back(p);
    return install_bar(std::move(entries));
}

int new_main_menu(MenuBarItem **list)
{
    std::vector<MenuBarItem *> entries;
    for (MenuBarItem **p = list; p && *p && (*p)->text; p++)
        entries.push_back(*p);
    return install_bar(std::move(entries));
}

int check_main_menu(uint16_t key, int shift)
{
    if (ms.bar.empty() || !ms.bar_win)
        return 0;
    key = dlg_alt_letter(key, shift);
    if (!key)
        return 0;
    const int n = static_cast<int>(ms.bar.size());
    int i = 0;
    while (i < n && !hot_match(ms.bar[i].item->hot, key))
        i++;
    if (i == n || !ms.bar[i].item->action)
        return 0;
    for (;;) {
        draw_bar();
        const BarEntry &e = ms.bar[i];
        kit_color_run(ms.bar_win, 0, e.col, 2 + static_cast<int>(std::strlen(e.item->text)), ms.colors[1],
                      ms.colors[6]);
        if (!e.item->action)
            break;
        int r = e.item->action(0, e.col + 1);
        if (!ms.bar_win || i >= static_cast<int>(ms.bar.size()))
            return 1; // the action replaced the bar
        if (r == -1)
            i = i > 0 ? i - 1 : i;
        else if (r == -2)
            i = i + 1 < n ? i + 1 : i;
        else
            break;
    }
    draw_bar();
    return 1;
}

void color_menu(int a, int b, int c, int d)
{
    const int v[8] = {3, 0, c, d, a, b, c, d};
    std::copy(v, v + 8, ms.colors);
    draw_bar();
}

void menu_reset()
{
    remove_bar();
    std::copy(DEFAULT_COLORS, DEFAULT_COLORS + 8, ms.colors);
    ms.key_fn = nullptr;
}

// ------------------------------------------------------------ setup menus

namespace {

// Limits of the number line being edited (for the input dialog's check).
struct NumberCheck {
    int min = 0, max = 0;
};
NumberCheck number_check;

// Accepts an optional "-" and digits whose value lies within the limits.
int check_number(char *text)
{
    const char *p = text;
    while (*p == ' ')
        p++;
    if (!*p)
        return 0;
    char *end = nullptr;
    long v = std::strtol(p, &end, 10);
    while (end && *end == ' ')
        end++;
    if (!end || *end || end == p)
        return 0;
    return v >= number_check.min && v <= number_check.max;
}

// The file line being chosen (for the file selection's callback).
SmFile *file_line = nullptr;

int file_line_chosen(const char *name, const char *other)
{
    SmFile *f = file_line;
    if (!f)
        return 0;
    if (name && !other && f->var) {
        int size = f->size > 0 ? f->size : 9;
        std::snprintf(f->var, size, "%s", name);
    }
    return f->callback ? f->callback(name, other) : 1;
}

std::string setup_value(const SmItem *it)
{
    char num[16];
    switch (it->kind) {
    case SM_TEXT:
        if (auto d = std::get_if<SmText *>(&it->desc); d && *d && (*d)->var) {
            std::string s((*d)->var, strnlen((*d)->var, (*d)->width));
            s.resize((*d)->width, ' ');
            return s;
        }
        break;
    case SM_NUMBER:
        if (auto d = std::get_if<SmNumber *>(&it->desc); d && *d) {
            std::snprintf(num, sizeof num, "%-*d", std::clamp((*d)->width, 0, 11), (*d)->var.get());
            return num;
        }
        break;
    case SM_CHOICE:
        if (auto d = std::get_if<SmChoice *>(&it->desc); d && *d && (*d)->labels) {
            int idx = (*d)->var.get();
            int n = 0;
            while ((*d)->labels[n])
                n++;
            std::string s = idx >= 0 && idx < n ? (*d)->labels[idx] : "";
            if ((*d)->width > 0)
                s.resize((*d)->width, ' ');
            return s;
        }
        break;
    case SM_YESNO:
        if (auto d = std::get_if<SmInt>(&it->desc))
            return d->get() ? "YES" : "NO";
        break;
    case SM_FILE:
        if (auto d = std::get_if<SmFile *>(&it->desc); d && *d && (*d)->var)
            return (*d)->var;
        break;
    default:
        break;
    }
    return "";
}

// Runs the action of a chosen setup line; 1 when the menu ends.
int setup_action(SmItem *it)
{
    switch (it->kind) {
    case SM_TEXT: {
        auto d = std::get_if<SmText *>(&it->desc);
        if (!d || !*d || !(*d)->var || (*d)->width <= 0)
            return 0;
        SmText &t = **d;
        std::vector<char> copy(t.width + 1, '\0');
        std::snprintf(copy.data(), copy.size(), "%s", t.var);
        EditField f;
        f.width = t.width;
        f.type = t.type;
        f.cursor = t.cursor;
        f.flags = t.flags ? t.flags : EF_REPLACE;
        f.text = copy.data();
        if (par_loop(it->label, 0, 0, nullptr, &f) == 1) {
            std::memcpy(t.var, copy.data(), copy.size());
            if (t.callback)
                t.callback(t.var);
        }
        return 0;
    }
    case SM_NUMBER: {
        auto d = std::get_if<SmNumber *>(&it->desc);
        if (!d || !*d)
            return 0;
        SmNumber &nb = **d;
        const int width = std::clamp(nb.width, 1, 11);
        std::vector<char> text(width + 1, '\0');
        std::snprintf(text.data(), text.size(), "%d", nb.var.get());
        EditField f;
        f.width = width;
        f.type = nb.min < 0 ? ET_SIGNED : ET_DIGITS;
        f.flags = EF_REPLACE;
        f.text = text.data();
        const NumberCheck saved = number_check;
        number_check = {nb.min, nb.max};
        int ok = par_loop(it->label, 0, 0, check_number, &f);
        number_check = saved;
        if (ok == 1) {
            int v = static_cast<int>(std::strtol(text.data(), nullptr, 10));
            nb.var.set(v);
            if (nb.callback)
                nb.callback(v);
        }
        return 0;
    }
    case SM_CHOICE: {
        auto d = std::get_if<SmChoice *>(&it->desc);
        if (!d || !*d || !(*d)->labels)
            return 0;
        int r = fixed_menu(-1, -1, (*d)->var.get() + 1, it->label, (*d)->labels, 0);
        if (r > 0) {
            (*d)->var.set(r - 1);
            if ((*d)->callback)
                (*d)->callback(r - 1);
        }
        return 0;
    }
    case SM_YESNO:
        if (auto d = std::get_if<SmInt>(&it->desc))
            d->set(d->get() ? 0 : 1);
        return 0;
    case SM_SUBMENU:
        if (auto d = std::get_if<SmMenu *>(&it->desc); d && *d)
            sm_menu(*d);
        return 0;
    case SM_ACTION:
        if (auto d = std::get_if<SmAction *>(&it->desc); d && *d) {
            if ((*d)->fn)
                (*d)->fn();
            return (*d)->leave != 0;
        }
        return 0;
    case SM_LEAVE:
        return 1;
    case SM_FILE:
        if (auto d = std::get_if<SmFile *>(&it->desc); d && *d) {
            SmFile *saved = file_line;
            file_line = *d;
            file_select((*d)->title, (*d)->var, (*d)->dir, (*d)->ext, (*d)->repeat, file_line_chosen);
            file_line = saved;
        }
        return 0;
    default:
        return 0;
    }
}

} // namespace

int sm_menu(SmMenu *header)
{
    if (!header || !header->items)
        return 0;
    std::vector<SmItem *> items;
    for (SmItem *const *p = header->items; *p && items.size() < MAX_SETUP_LINES; p++)
        items.push_back(*p);
    if (items.empty())
        return 0;
    int select = header->start == 2 ? header->last + 1 : 1;
    for (;;) {
        std::vector<std::string> lines;
        std::vector<MenuItem> menu(items.size() + 1);
        std::vector<MenuItem *> list;
        try {
            std::size_t longest = 0;
            for (const SmItem *it : items)
                longest = std::max(longest, std::strlen(it->label ? it->label : ""));
            for (const SmItem *it : items) {
                std::string line = it->label ? it->label : "";
                line.resize(longest + 2, '.');
                line += ' ';
                line += setup_value(it);
                lines.push_back(std::move(line));
            }
            for (std::size_t i = 0; i < items.size(); i++) {
                menu[i].text = lines[i].c_str();
                menu[i].hot = items[i]->hot;
                list.push_back(&menu[i]);
            }
            list.push_back(&menu[items.size()]);
            list.push_back(nullptr);
        } catch (const std::bad_alloc &) {
            error_exit("Menu line buffer", "MENU", __LINE__);
        }
        const int row = header->row ? header->row : -1;
        const int col = header->col ? header->col : -1;
        int r = new_open_menu(row, col, select, header->bar, 0, header->title, list.data(), 0, nullptr, nullptr,
                              nullptr);
        if (r == 0)
            return 0;
        if (r < 0)
            return r;
        header->last = r - 1;
        select = r;
        if (setup_action(items[r - 1]))
            return 0;
    }
}
