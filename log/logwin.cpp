// The log entry window: the log window with the entry line of seven fields,
// the QSO information window, browsing and editing older QSOs and saving.
#include "log/logwin.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "lookup/lookwin.h"
#include "lookup/callfile.h"
#include "lookup/find.h"
#include "net/dnet.h"
#include "net/dxclust.h"
#include "geo/datetime.h"
#include "geo/locator.h"
#include "input/keys.h"
#include "lists/dxcc.h"
#include "log/checks.h"
#include "log/entrycheck.h"
#include "log/commit.h"
#include "log/logfile.h"
#include "model/qso.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "scoring/points.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/text.h"

namespace {

constexpr int LOG_ROWS = 6;
constexpr int ENTRY_BOTTOM = LOG_ROWS - 1;
constexpr int GOTO_MAX = 50;
constexpr int LINE_LEN = 77;
constexpr uint16_t KEY_PAD_MINUS = 0xBB00;  // keypad '-' through the "DEF" table
constexpr uint16_t KEY_PAD_STAR = 0xBB01;   // keypad '*' through the "DEF" table

const char *const HEADERS[4] = {
    "Time Call           Tx  Tx# Rx  Rx# Msg    Loc    Band Mode Prp QLDM Pnts -->  ",
    "Time Call           Tx  Tx# Rx  Rx#        Loc    Band Mode Prp QLDM Pnts -->  ",
    "Time Call           Tx      Rx      Msg    Loc    Band Mode Prp QLDM Pnts -->  ",
    "Time Call           Tx      Rx             Loc    Band Mode Prp QLDM Pnts -->  ",
};
const char *const FULL_TEXT = "No more space for QSO !!!";

// Column starts of log_disp and the width each one redraws.
struct ColumnPart {
    int start, len;
};
constexpr ColumnPart COLUMNS[] = {{0, 4},  {5, 14}, {20, 3}, {23, 4}, {28, 3}, {31, 4}, {36, 6},
                                  {43, 6}, {50, 4}, {55, 4}, {60, 3}, {64, 4}, {68, 5}, {74, 3}};

struct LogWinModule {
    bool started = false;
    bool windows = false;
    int act_field = LF_CALL;
    int entry_row = ENTRY_BOTTOM;
    int clear_twice = 0;
    int edit_band = -1, edit_mode = -1;  // band and mode of the older QSO when it was reached
    bool goto_valid = false;
    std::string goto_text;
    std::vector<int> goto_slots;
    int goto_pos = -1;
    Indicator edit_ind, offline_ind;
    bool edit_shown = false, offline_shown = false;
    int saving = 0;  // inside a save with checks: going to the active call field is no double press
    QsoRecord edit_orig;  // the older QSO in the entry line as it is saved, for dropping a change
};

LogWinModule lw;

// log_save with the checks; the save-time sequence starts by going to the
// call field, which must not count as a second press on it.
int save_with_checks()
{
    ++lw.saving;
    const int r = log_save();
    --lw.saving;
    return r;
}
WinRecord log_win{LOG_ROWS, 78, 16, 1, nullptr, 1};
WinRecord info_win{2, 32, 1, 47, nullptr, 1};
EditField log_edit[7];

bool numbers_used()
{
    return contest.qso_number_band != NUMBER_NONE || contest.qso_number_mode != NUMBER_NONE;
}
bool message_used() { return (contest.qso_message & 1) != 0; }

bool reachable(int field)
{
    switch (field) {
    case LF_TIME: return my.offline != 0;
    case LF_RXNO: return numbers_used();
    case LF_MSG: return message_used();
    default: return field >= 0 && field <= LF_LOC;
    }
}

QsoRecord *entry() { return my.qso_current >= 0 && my.qso_current < LOGGEN_SIZE ? loggen[my.qso_current].get() : nullptr; }

// The table is full: the entry line is the dead slot behind the 1000 QSOs.
bool table_full() { return my.qso_count >= QSO_SLOTS; }
bool entry_locked() { return !my.edit_active && table_full(); }

// A grey cursor key, or the same key without its grey mark.
bool key_is(int key, int grey) { return key == grey || key == (grey & 0xFF00); }

bool shown() { return lw.started && lw.windows && log_win.handle; }

void count_change()
{
    if (my.edit_active)
        my.edit_active = static_cast<int16_t>(my.edit_active + 1);
}

int rxno_width() { return contest.max_qso_number == MAX_QSO_9999 ? 4 : 3; }

// The entry QSO's serial number, kept below 1000 with "Max  999".
void entry_number() { log_entry_number(); }

std::string format_line(const QsoRecord &q)
{
    char buf[160];
    std::string s;
    char time[8] = "    ";
    if (q.when)
        str_datetime(2, q.when, time);
    std::snprintf(buf, sizeof buf, "%s %-14.14s", time, q.call);
    s += buf;
    std::snprintf(buf, sizeof buf, " %-3.3s", q.txRst);
    s += buf;
    const bool counted = qso_counts_for_number(q.qMark);
    if (numbers_used() && counted) {
        std::snprintf(buf, sizeof buf, "%4.3d", q.txNo);
        s += std::string(buf).substr(0, 4);
    } else {
        s += "    ";
    }
    std::snprintf(buf, sizeof buf, " %-3.3s", q.rxRst);
    s += buf;
    if (numbers_used() && counted) {
        if (contest.max_qso_number == MAX_QSO_9999)
            std::snprintf(buf, sizeof buf, "%-4.4s", q.rxNo);
        else
            std::snprintf(buf, sizeof buf, " %-3.3s", q.rxNo);
        s += buf;
    } else {
        s += "    ";
    }
    if (message_used()) {
        std::snprintf(buf, sizeof buf, " %-6.6s", q.msg);
        s += buf;
    } else {
        s += "       ";
    }
    const char *band = bmp_text(BMP_BAND, q.band);
    const char *mode = bmp_text(BMP_MODE, q.mode);
    const char *prop = bmp_text(BMP_PROP, q.prop);
    std::snprintf(buf, sizeof buf, " %-6.6s %4.4s %-4.4s %-3.3s", q.loc, band ? band : "", mode ? mode : "",
                  prop ? prop : "");
    s += buf;
    std::snprintf(buf, sizeof buf, " %c%c%c%c", q.qMark ? q.qMark : ' ', q.lMark ? q.lMark : ' ',
                  q.dMark ? q.dMark : ' ', q.mMark ? q.mMark : ' ');
    s += buf;
    if (q.points > 32000)
        s += " HIGH";
    else {
        std::snprintf(buf, sizeof buf, "%5d", q.points);
        s += buf;
    }
    std::snprintf(buf, sizeof buf, " %3d", q.qte);
    s += buf;
    s.resize(LINE_LEN, ' ');
    return s;
}

// Draws the six rows: the entry row shows qso_current, the rows above the
// QSOs before it, the rows below (while browsing) the QSOs after it.
void draw_rows()
{
    if (!shown())
        return;
    for (int r = 0; r < LOG_ROWS; ++r) {
        int slot = my.qso_current - lw.entry_row + r;
        std::string text(78, ' ');
        if (slot >= 0 && slot <= my.qso_count && slot < LOGGEN_SIZE && loggen[slot])
            text = format_line(*loggen[slot]) + " ";
        kit_write(log_win.handle, r, 0, text.c_str());
    }
}

void place_cursor()
{
    if (!shown())
        return;
    EditField &f = log_edit[lw.act_field];
    f.row = lw.entry_row;
    set_cursor(&f);
}

void show_edit(bool on)
{
    if (!lw.windows || lw.edit_shown == on)
        return;
    lw.edit_shown = on;
    sp_set(&lw.edit_ind, "EDIT", on);
}

void show_offline(bool on)
{
    if (!lw.windows || lw.offline_shown == on)
        return;
    lw.offline_shown = on;
    sp_set(&lw.offline_ind, "OFFLINE", on);
}

void take_edittime(const QsoRecord *q)
{
    if (q && q->when) {
        str_datetime(1, q->when, editdate);
        str_datetime(2, q->when, edittime);
    } else {
        std::strcpy(editdate, "      ");
        std::strcpy(edittime, "    ");
    }
}

// Points the field descriptors at the entry row and the record in the entry line.
void point_fields()
{
    QsoRecord *q = entry();
    take_edittime(q);
    log_edit[LF_TIME].text = edittime;
    if (q) {
        log_edit[LF_CALL].text = q->call;
        log_edit[LF_TXRST].text = q->txRst;
        log_edit[LF_RXRST].text = q->rxRst;
        log_edit[LF_RXNO].text = q->rxNo;
        log_edit[LF_MSG].text = q->msg;
        log_edit[LF_LOC].text = q->loc;
    }
    for (auto &f : log_edit) {
        f.window = lw.windows ? log_win.handle : nullptr;
        f.row = lw.entry_row;
        f.cursor = 0;
        f.flags = my.edit_active ? 0 : EF_REPLACE;
    }
}

// An emptied field: the cursor at its start, in the entry line's usual typing
// mode (a new QSO's fields take the first typed key as a new text).
void typing_start(EditField &f)
{
    f.cursor = 0;
    if (my.edit_active)
        f.flags &= ~EF_REPLACE;
    else
        f.flags |= EF_REPLACE;
}

// A field filled from elsewhere: the cursor behind its text, in the usual typing mode.
void typing_behind(EditField &f)
{
    typing_start(f);
    if (f.text)
        f.cursor = std::min(static_cast<int>(trim_right_text(f.text).size()), std::max(f.width - 1, 0));
}

// The call of a new QSO was emptied: online its time stamp goes with it, so
// that the next report (or the save) stamps the time of the new station.
void call_emptied()
{
    QsoRecord *q = entry();
    if (!q || my.offline || my.edit_active || entry_locked())
        return;
    if (std::strspn(q->call, " ") != std::strlen(q->call))
        return;
    if (q->when) {
        q->when = 0;
        take_edittime(q);
        loginfo_disp(my.qso_current);
        log_disp(LOG_COL_TIME);
    }
}

// Clears fields 1 to 6 of the entry line; all also empties the time in online
// logging and the pending QSO's remark.
void cl_log_entry(int all)
{
    QsoRecord *q = entry();
    if (!q)
        return;
    // An older QSO keeps its time: it could never get it back.
    if (all && !my.offline && !my.edit_active) {
        q->when = 0;
        take_edittime(q);
    }
    // The remark typed for the pending QSO goes with the rest of it.
    if (all && !my.edit_active) {
        q->remark.clear();
        loginfo_disp(my.qso_current);
    }
    for (int f = LF_CALL; f <= LF_LOC; ++f)
        if (log_edit[f].text) {
            space_fill(log_edit[f].width, log_edit[f].text);
            typing_start(log_edit[f]);
        }
    q->freq = NO_VALUE;
    q->qtf = NO_VALUE;
    log_disp(LOG_DISP_LINE);
}

// An entry line without a time in offline logging: the previous QSO's time,
// or the contest date at 0000 for slot 0.
void offline_time()
{
    QsoRecord *q = entry();
    if (!q || q->when)
        return;
    if (my.qso_current > 0 && loggen[my.qso_current - 1])
        q->when = loggen[my.qso_current - 1]->when;
    else
        q->when = getsecs(logfile.contest_date, "0000");
    take_edittime(q);
}

void set_act_field(int field)
{
    lw.act_field = field;
    place_cursor();
}

bool refuse_full()
{
    if (!entry_locked())
        return false;
    msg_update(2, FULL_TEXT);
    return true;
}

// Shows the dead entry line behind a full table of 1000 QSOs.
void open_full_entry()
{
    lw.entry_row = ENTRY_BOTTOM;
    point_fields();
    lw.act_field = LF_CALL;
    draw_rows();
    loginfo_disp(my.qso_current);
    msg_update(2, FULL_TEXT);
    place_cursor();
}

// The station another program works (log_other_station): shown while the
// new QSO's call field is empty, as if its call were typed there.
struct OtherStation {
    std::string call, loc;
    int band = -1;  // -1: the entry line's
};
OtherStation other;

bool other_shown()
{
    const QsoRecord *q = entry();
    return !other.call.empty() && lw.started && lw.windows && !my.edit_active && q &&
           std::strspn(q->call, " ") == strnlen(q->call, sizeof q->call);
}

// The information window's line of the other station: its call, "DUP" when
// it is a duplicate on its band, its locator with distance and bearing.
std::string other_line()
{
    const QsoRecord *q = entry();
    const int band = other.band >= 0 ? other.band : (q ? q->band : -1);
    char padded[15];
    std::snprintf(padded, sizeof padded, "%-14.14s", other.call.c_str());
    std::string line = " " + other.call;
    if (band >= 0 && dup_call(padded, band, my.qso_current))
        line += " DUP";
    if (!other.loc.empty()) {
        line += " " + other.loc;
        if (if_locator(station.locator) >= 4 && if_locator(other.loc.c_str()) >= 4) {
            int16_t qrb = 0, qte = 0;
            get_qrb(station.locator, other.loc.c_str(), &qrb, &qte, nullptr);
            char text[24];
            std::snprintf(text, sizeof text, " %dkm %d\xF8", qrb, qte);
            line += text;
        }
    }
    return line;
}

// The lookup window lists the other station as for its call typed.
void other_lookup()
{
    if (other_shown())
        lookup_station(other.call.c_str(), other.loc.c_str());
}

} // namespace

// ------------------------------------------------------------- start and end

int log_start_end(int how)
{
    if (how == 0) {
        if (lw.windows) {
            key_s_prio(0, log_hotkey);
            key_padcode_del(pad_def_table);
            show_edit(false);
            show_offline(false);
            set_cursor(nullptr);
            del_win(&log_win);
            del_win(&info_win);
        }
        for (auto &f : log_edit)
            f = EditField{};
        lw = LogWinModule{};
        log_file_start_end(0);
        return 1;
    }
    lw = LogWinModule{};
    if (log_file_start_end(1) < 0)
        return -1;
    lw.started = true;
    lw.windows = how < 10;
    log_win.title = HEADERS[(numbers_used() ? 0 : 2) + (message_used() ? 0 : 1)];
    if (lw.windows) {
        key_padcode_add(pad_def_table, "DEF");
        do_win(&log_win);
        do_win(&info_win);
    }
    const int cols[7] = {0, 5, 20, 28, contest.max_qso_number == MAX_QSO_9999 ? 31 : 32, 36, 43};
    const int widths[7] = {4, 14, 3, 3, rxno_width(), 6, 6};
    const int types[7] = {ET_DIGITS, ET_UPPER, ET_UPPER, ET_UPPER, ET_DIGITS, ET_UPPER, ET_UPPER};
    for (int f = 0; f < 7; ++f) {
        log_edit[f] = EditField{};
        log_edit[f].col = cols[f];
        log_edit[f].width = widths[f];
        log_edit[f].type = types[f];
    }
    lw.entry_row = ENTRY_BOTTOM;
    point_fields();
    cl_log_entry(0);
    if (lw.windows)
        key_s_prio(1, log_hotkey);
    lw.act_field = my.offline ? LF_TIME : LF_CALL;
    draw_rows();
    loginfo_disp(my.qso_current);
    log_disp(LOG_COL_TIME);
    place_cursor();
    checks_tables_setup();
    return 1;
}

EditField *log_field(int field)
{
    if (!lw.started || !lw.windows || field < 0 || field > LF_LOC)
        return nullptr;
    return &log_edit[field];
}

void log_field_key(int field, int key, int shift)
{
    if (!lw.started || field < 0 || field > LF_LOC)
        return;
    lw.act_field = field;
    log_edit[field].row = lw.entry_row;
    if (key)
        edit_logfield(key, shift);
    place_cursor();
}

// ---------------------------------------------------------------- the keys

namespace {

// Alt+T and Alt+E: the station keys of the lookup window for terminals that
// cannot send Shift+letter or Shift+Ctrl+letter (they arrive as a capital
// or as Ctrl+letter). The next key names the station by its letter.
constexpr uint16_t KEY_ALT_T = 0x1400;
constexpr uint16_t KEY_ALT_E = 0x1200;

// Asks on the message line for a station's letter: 'A'..'Z', ' ' for the
// space bar, 0 for any other key (Esc leaves).
int ask_station_letter(const char *prompt)
{
    msg_update(1, prompt);
    uint16_t key = 0;
    int shift = 0;
    key_press(&key, &shift);  // the key clears the question
    if (key == KEY_SPACE)
        return ' ';
    const int ch = std::toupper(key & 0xFF);
    return ch >= 'A' && ch <= 'Z' ? ch : 0;
}

// Alt+T, letter: takes the listed station as Shift+letter does.
void take_listed_station()
{
    const int letter = ask_station_letter("Take station: its letter (Esc: none)");
    if (letter >= 'A' && cl_get_call_loc(letter))
        count_change();
}

// Alt+E, letter: edits the listed station, Alt+E, Space adds a new one, as
// Shift+Ctrl+letter and Shift+Ctrl+Space do.
void edit_listed_station()
{
    const int letter = ask_station_letter("Edit station: its letter, Space adds (Esc: none)");
    if (letter == ' ')
        cl_edit_callentry(KEY_SPACE, KS_CTRL | KS_LSHIFT);
    else if (letter)
        cl_edit_callentry(static_cast<uint16_t>(letter), KS_CTRL | KS_LSHIFT);
}

} // namespace

int check_log(int key, int shift)
{
    if (!lw.started)
        return key;
    if (key == 0) {
        place_cursor();
        return key;
    }
    const int ch = key & 0xFF;
    const bool shifted = (shift & (KS_LSHIFT | KS_RSHIFT)) != 0;
    if (shifted && (shift & KS_CTRL)) {
        uint16_t k = static_cast<uint16_t>(key);
        int s = shift;
        // A letter edits a listed station, the space bar adds a new one.
        if (ch == ' ' || ((key >> 8) & 0xFF) == (KEY_SPACE >> 8))
            k = KEY_SPACE;
        if (k == KEY_SPACE || crazy_letter(&k, &s)) {
            cl_edit_callentry(k, s);
            place_cursor();
            return 0;
        }
    }
    bool done = true;
    if (key == KEY_SPACE && shifted) {
        step_input(-1);
    } else if (const int pick = lookup_pick_index(static_cast<uint16_t>(key), shift); pick >= 0) {
        // Shift+letter only with the Shift bit (capitals typed with Caps Lock
        // arrive without it); Alt+digit works in every terminal.
        if (cl_get_call_loc('A' + pick)) {
            count_change();
            place_cursor();
            return 0;
        }
        done = (shift & KS_ALT) != 0;  // a Shift+letter beyond the list is typed
    } else {
        done = false;
    }
    if (!done) {
        const int scan = (key >> 8) & 0xFF;
        const bool fkey = ch == 0 && ((scan >= 0x3B && scan <= 0x44) || (scan >= 0x68 && scan <= 0x71) ||
                                      scan == 0x85 || scan == 0x86 || scan == 0x8B || scan == 0x8C);
        int fn = 0;
        if (fkey) {
            if (scan >= 0x3B && scan <= 0x44)
                fn = scan - 0x3B + 1;
            else if (scan >= 0x68 && scan <= 0x71)
                fn = scan - 0x68 + 1;
            else
                fn = (scan == 0x85 || scan == 0x8B) ? 11 : 12;
        }
        if (key == KEY_PAD_MINUS) {
            step_input(-1);
        } else if (key == KEY_PAD_STAR) {
            for (int i = 0; i < 3; ++i)
                change_input(LF_CALL);
        } else if (key == KEY_SPACE) {
            step_input(1);
        } else if (key == KEY_ENTER || key == KEY_PAD_ENTER) {
            if (!refuse_full()) {
                log_check(lw.act_field);
                save_with_checks();
            }
        } else if (key == KEY_CTRL_ENTER) {
            if (!refuse_full()) {
                log_check(lw.act_field);
                change_complet(0);
            }
        } else if (fn >= 1 && fn <= 7) {
            change_input(fn - 1);
        } else if (fn == 8) {
            add_qso_remark();
        } else if (fn == 9) {
        } else if (fn == 10) {
            next_band(1);
        } else if (fn == 11) {
            next_mode(1);
        } else if (fn == 12) {
            next_type(1);
        } else if (key_is(key, KEY_HOME)) {
            edit_qso(EDIT_QSO_TOP);
        } else if (key_is(key, KEY_UP)) {
            edit_qso(-1);
        } else if (key_is(key, KEY_DOWN)) {
            edit_qso(1);
        } else if (key_is(key, KEY_PGUP)) {
            edit_qso(-5);
        } else if (key_is(key, KEY_PGDN)) {
            edit_qso(5);
        } else if (key_is(key, KEY_END)) {
            edit_qso(EDIT_QSO_END);
        } else if (key == KEY_ALT_T && (shift & KS_ALT)) {
            take_listed_station();
        } else if (key == KEY_ALT_E && (shift & KS_ALT)) {
            edit_listed_station();
        } else {
            edit_logfield(key, shift);
        }
    }
    place_cursor();
    return key;
}

int log_hotkey(uint16_t key, int shift)
{
    if (!lw.started || (shift & (KS_LSHIFT | KS_RSHIFT | KS_ALT)))
        return 0;
    switch (key) {
    case 0x180F: change_complet(1); break;
    case 0x1910: next_type(0); break;
    case 0x1E01: toggleAutoSearch(); break;
    case 0x2207: goto_qso(); break;
    case 0x2D18:
        if (do_lookup(-88) <= 0)
            msg_update(0, "No hit in locator search !");
        break;
    case 0x2E03: copy_qso_info(); break;
    case 0x3002: next_band(0); break;
    case 0x320D: next_mode(0); break;
    default: return 0;
    }
    place_cursor();
    return 1;
}

void step_input(int direction)
{
    if (!lw.started || (direction != 1 && direction != -1))
        return;
    int f = lw.act_field;
    for (int i = 0; i < 7; ++i) {
        f += direction;
        if (f < 0)
            f = LF_LOC;
        if (f > LF_LOC)
            f = LF_TIME;
        if (reachable(f))
            break;
    }
    if (f != lw.act_field)
        change_input(f);
}

void change_input(int field)
{
    if (!lw.started || field < 0 || field > LF_LOC)
        return;
    if (lw.saving && field == lw.act_field)
        return;
    lw.clear_twice = lw.clear_twice == 1 ? 2 : 0;
    QsoRecord *q = entry();
    if (field == LF_TIME && !my.offline) {
        if (q && q->when)
            set_qso_time(-1);
        else
            set_qso_time(1);
        return;
    }
    if ((field == LF_RXNO || field == LF_MSG) && !reachable(field)) {
        // F5, F6 and their menu items name why the cursor stays.
        msg_update(0, field == LF_RXNO ? "No QSO number in this contest !" : "No QSO message in this contest !");
        return;
    }
    EditField &f = log_edit[field];
    if (field == lw.act_field) {
        if (entry_locked())
            return;
        if (f.text && f.text[0] == ' ' && lw.clear_twice != 0) {
            cl_log_entry(1);
            lw.clear_twice = 0;
            if (my.edit_active)
                count_change();
        } else if (f.text) {
            space_fill(f.width, f.text);
            typing_start(f);
            lw.clear_twice = 1;
            display_text(&f);
            if (field == LF_TIME)
                bad_time(my.qso_current, edittime);
            count_change();
        }
        if (field == LF_CALL && q) {
            q->freq = NO_VALUE;
            q->qtf = NO_VALUE;
            call_emptied();
        }
        return;
    }
    const int left = lw.act_field;
    const int bad = entry_locked() ? 0 : log_check(left);
    // The field left shows what the check made of it ("9" becomes "59").
    if (shown() && left != LF_TIME)
        display_text(&log_edit[left]);
    if (left != LF_CALL && left != LF_LOC) {
        log_edit[left].cursor = 0;
        log_edit[left].flags |= EF_REPLACE;
    }
    if (left == LF_TIME && bad)
        return;
    set_act_field(field);
}

int edit_logfield(int key, int shift)
{
    if (!lw.started)
        return 0;
    EditField &f = log_edit[lw.act_field];
    if (!f.text)
        return 0;
    if ((key & 0xFF) == ';')
        return 0;  // the field separator of the log line and the EDI line
    if (refuse_full())
        return 0;
    // A call has no blank inside: Right stops behind the last typed character.
    if (lw.act_field == LF_CALL && key_is(key, KEY_RIGHT) && f.cursor >= 0 && f.cursor < f.width &&
        f.text[f.cursor] == ' ')
        return 2;
    const bool other_was = other_shown();
    const int r = editor(key, shift, &f);
    if (r == 1) {
        count_change();
        if (lw.act_field == LF_CALL && my.auto_find && !other_shown())
            do_lookup(4);
        if (lw.act_field == LF_CALL)
            call_emptied();
    } else if (r == 3 && lw.act_field == LF_CALL) {
        if (QsoRecord *q = entry()) {
            q->freq = NO_VALUE;
            q->qtf = NO_VALUE;
        }
        call_emptied();
    }
    // A typed call takes the windows from the other station; emptied, the
    // call field gives them back.
    if ((r == 1 || r == 3) && lw.act_field == LF_CALL && other_shown() != other_was) {
        loginfo_disp(my.qso_current);
        other_lookup();
    }
    return r;
}

// ---------------------------------------------------------------- browsing

int edit_qso(int step)
{
    if (!lw.started || my.qso_count == 0)
        return 0;
    if (my.edit_active >= 2 && !save_with_checks())
        return 0;
    const int from = my.qso_current;
    int target;
    int row = lw.entry_row;
    if (step == EDIT_QSO_TOP) {
        target = 0;
        row = 0;
    } else if (step == EDIT_QSO_END || step == EDIT_QSO_END_KEEP) {
        target = my.qso_count;
        row = ENTRY_BOTTOM;
    } else {
        target = std::clamp(from + step, 0, static_cast<int>(my.qso_count));
        row = std::clamp(row + (target - from), 0, ENTRY_BOTTOM);
    }
    if (target == from && row == lw.entry_row && step != EDIT_QSO_END_KEEP)
        return 1;
    if (target < my.qso_count && !my.edit_active) {
        my.edit_active = 1;
        show_edit(true);
    }
    my.qso_current = static_cast<int16_t>(target);
    lw.entry_row = row;
    if (target == my.qso_count && step != EDIT_QSO_END_KEEP) {
        my.edit_active = 0;
        show_edit(false);
    }
    if (QsoRecord *q = entry()) {
        lw.edit_band = q->band;
        lw.edit_mode = q->mode;
        lw.edit_orig = *q;
    }
    const bool editing = my.edit_active != 0;
    // A QSO from the common file moved the entry line down while it was
    // typed: the typing goes on where it was.
    const bool keep_typing = step == EDIT_QSO_END_KEEP && !editing;
    int cursors[7], flags[7];
    for (int f = 0; f < 7; ++f) {
        cursors[f] = log_edit[f].cursor;
        flags[f] = log_edit[f].flags;
    }
    const int16_t active = my.edit_active;
    my.edit_active = 1;
    point_fields();  // in place: older QSOs and the kept entry line are edited where they stand
    my.edit_active = active;
    if (keep_typing) {
        for (int f = 0; f < 7; ++f) {
            log_edit[f].cursor = cursors[f];
            log_edit[f].flags = flags[f];
        }
    } else if (!editing) {
        for (auto &f : log_edit)
            f.flags |= EF_REPLACE;
        lw.act_field = my.offline ? LF_TIME : LF_CALL;
    }
    draw_rows();
    loginfo_disp(my.qso_current);
    lookupCheckWindow();
    other_lookup();
    if (lw.act_field == LF_CALL)
        space_cat(14, log_edit[LF_CALL].text);
    place_cursor();
    return 1;
}

// ----------------------------------------------------------------- display

void log_disp(int column)
{
    if (!shown())
        return;
    if (column == LOG_DISP_INFO || column == 100) {
        loginfo_disp(my.qso_current);
        return;
    }
    if (column == 76)
        return;
    const QsoRecord *q = entry();
    if (!q)
        return;
    const std::string line = format_line(*q);
    if (column == 77) {
        kit_write(log_win.handle, lw.entry_row, 0, line.c_str());
        return;
    }
    for (const auto &c : COLUMNS)
        if (c.start == column) {
            kit_write(log_win.handle, lw.entry_row, c.start, line.substr(c.start, c.len).c_str());
            return;
        }
}

void loginfo_disp(int slot)
{
    if (!lw.started || !lw.windows || !info_win.handle)
        return;
    const QsoRecord *q = slot >= 0 && slot < LOGGEN_SIZE ? loggen[slot].get() : nullptr;
    char line[80];
    char date[16] = "";
    if (q && q->when)
        str_datetime(1, q->when, date);
    std::snprintf(line, sizeof line, " QSO# %03d  Date %s", slot + 1, date);
    std::string a(line), b;
    if (q && !q->remark.empty())
        b = " " + q->remark;
    else if (slot == my.qso_current && other_shown())
        b = other_line();
    a.resize(32, ' ');
    b.resize(32, ' ');
    kit_write(info_win.handle, 0, 0, a.c_str());
    kit_write(info_win.handle, 1, 0, b.c_str());
}

void datetime_disp()
{
    take_edittime(entry());
    loginfo_disp(my.qso_current);
    log_disp(LOG_COL_TIME);
}

void logend_disp()
{
    if (!lw.started)
        return;
    my.edit_active = 0;
    show_edit(false);
    my.qso_current = my.qso_count;
    lw.entry_row = ENTRY_BOTTOM;
    my.edit_active = 1;
    point_fields();
    my.edit_active = 0;
    for (auto &f : log_edit)
        f.flags |= EF_REPLACE;
    draw_rows();
    loginfo_disp(my.qso_current);
    place_cursor();
}

void log_redraw()
{
    if (!lw.started)
        return;
    if (lw.windows) {
        del_win(&log_win);
        do_win(&log_win);
        point_fields();
        draw_rows();
    }
    for (int i = 0; i < BMP_SLOTS; ++i) {
        const QsoRecord *q = entry();
        if (!q || q->band < 0 || q->band >= BMP_SLOTS || contest.band[q->band].used_in_log)
            break;
        if (!next_band(1))
            break;
    }
    place_cursor();
}

// ------------------------------------------------- band, mode, propagation

int next_band(int step)
{
    QsoRecord *q = entry();
    if (!lw.started || !q)
        return 0;
    if (my.edit_active && contest.qso_number_band == NUMBER_SEPARATE) {
        msg_update(0, "No edit of band when using separate qso # !");
        return 0;
    }
    const int b = bmp_select(BMP_BAND, step, q->band);
    if (b < 0)
        return 0;
    return log_band_to(b);
}

int log_band_to(int band)
{
    QsoRecord *q = entry();
    if (!lw.started || !q || band < 0 || band >= BMP_SLOTS)
        return 0;
    if (my.edit_active && contest.qso_number_band == NUMBER_SEPARATE) {
        msg_update(0, "No edit of band when using separate qso # !");
        return 0;
    }
    q->band = static_cast<int16_t>(band);
    log_disp(LOG_COL_BAND);
    if (contest.qso_number_band == NUMBER_SEPARATE)
        entry_number();
    if (numbers_used())
        log_disp(LOG_COL_TXNO);
    count_change();
    lookupCheckWindow();
    return 1;
}

int next_mode(int step)
{
    QsoRecord *q = entry();
    if (!lw.started || !q)
        return 0;
    if (my.edit_active && contest.qso_number_mode != NUMBER_NONE) {
        msg_update(0, "No edit of mode when disable mode dup !");
        return 0;
    }
    const int m = bmp_select(BMP_MODE, step, q->mode);
    if (m < 0)
        return 0;
    q->mode = static_cast<int16_t>(m);
    log_disp(LOG_COL_MODE);
    entry_number();
    log_disp(LOG_COL_TXNO);
    count_change();
    return 1;
}

int next_type(int step)
{
    QsoRecord *q = entry();
    if (!lw.started || !q)
        return 0;
    const int p = bmp_select(BMP_PROP, step, q->prop);
    if (p < 0)
        return 0;
    q->prop = static_cast<int16_t>(p);
    log_disp(LOG_COL_PROP);
    count_change();
    return 1;
}

// ------------------------------------------------------------------ saving

int log_saving()
{
    return lw.saving ? 1 : 0;
}

int do_log_save()
{
    QsoRecord *q = entry();
    if (!q)
        return 0;
    if (refuse_full())
        return 0;
    const int slot = my.qso_current;
    set_qso_time(0);
    // A frequency off the QSO's band (a transverter's IF, the rig left on
    // another band) is none of the QSO's.
    if (q->freq != NO_VALUE && !band_has_fq(q->band, q->freq))
        q->freq = NO_VALUE;
    bool out_of_order = false;
    if (contest.qso_number_band == NUMBER_NONE) {
        if (slot > 0 && loggen[slot - 1] && q->when < loggen[slot - 1]->when)
            out_of_order = true;
        if (slot < my.qso_count - 1 && loggen[slot + 1] && q->when > loggen[slot + 1]->when)
            out_of_order = true;
    }
    // An older QSO moved to another band (or mode) changes the duplicates and
    // multipliers of the whole log.
    const bool moved = my.edit_active && (q->band != lw.edit_band || q->mode != lw.edit_mode);
    LogEvent saved;
    const int written =
        log_commit(slot, ORIGIN_ENTRY, (moved ? COMMIT_RECOUNT : 0) | (my.edit_active ? COMMIT_EDIT : 0), &saved);
    log_disp(LOG_DISP_LINE);
    if (!written) {
        msg_update(1, "QSO is NOT saved !!!");
        return 0;
    }
    char text[120];
    const std::string country = dxcc_country_name(2, q->dxcc);
    if (q->qMark == ' ')
        std::snprintf(text, sizeof text, saved.new_call ? "Saved QSO #%d, %s (New call)" : "Saved QSO #%d, %s",
                      slot + 1, country.c_str());
    else
        std::snprintf(text, sizeof text, "Saved QSO #%d, %s (%c)", slot + 1, country.c_str(), q->qMark);
    msg_update(0, text);
    if (my.edit_active) {
        my.edit_active = 1;
        lw.edit_band = q->band;
        lw.edit_mode = q->mode;
        lw.edit_orig = *q;
        // The save may change the marks and points of the QSOs shown below.
        draw_rows();
    }
    next_qso();
    if (out_of_order)
        setSortNeed(0);
    return 1;
}

void next_qso()
{
    if (my.edit_active) {
        point_fields();
        loginfo_disp(my.qso_current);
        place_cursor();
        return;
    }
    const bool room = log_entry_next() != 0;
    lw.entry_row = ENTRY_BOTTOM;
    if (!room) {
        open_full_entry();
        return;
    }
    const int cur = my.qso_current;
    QsoRecord &e = *loggen[cur];
    if (!lw.started) {
        take_edittime(&e);
        return;
    }
    point_fields();
    cl_log_entry(0);
    lw.clear_twice = 0;
    lw.act_field = my.offline ? LF_TIME : LF_CALL;
    if (my.offline)
        offline_time();
    take_edittime(&e);
    draw_rows();
    loginfo_disp(cur);
    other_lookup();
    place_cursor();
}

void set_qso_time(int mode)
{
    QsoRecord *q = entry();
    if (!q || my.offline || my.edit_active || entry_locked())
        return;
    if (mode == -1)
        q->when = 0;
    else if (mode == 1 || (mode == 0 && !q->when))
        datetime(&q->when);
    take_edittime(q);
    loginfo_disp(my.qso_current);
    log_disp(LOG_COL_TIME);
}

void on_offline(int offline)
{
    QsoRecord *q = entry();
    if (offline) {
        show_offline(true);
        my.offline = 1;
        if (!entry_locked())
            offline_time();
        lw.act_field = LF_TIME;
    } else {
        show_offline(false);
        my.offline = 0;
        setSortNeed(1);
        q = entry();
        if (!my.edit_active) {
            lw.act_field = LF_CALL;
            if (q)
                q->when = 0;
        } else if (lw.act_field == LF_TIME) {
            lw.act_field = LF_CALL;
        }
    }
    take_edittime(entry());
    loginfo_disp(my.qso_current);
    log_disp(LOG_COL_TIME);
    place_cursor();
}

// ------------------------------------------------------- small QSO commands

int change_complet(int ask)
{
    QsoRecord *q = entry();
    if (!lw.started || !q)
        return 0;
    if (ask) {
        // The new QSO is made not complete with Ctrl+Enter; asking is for
        // the QSOs already logged.
        if (!my.edit_active) {
            msg_update(0, "Complet only for an older QSO !");
            return 0;
        }
        const char *lines[] = {" Change QSO to ", q->qMark == 'C' ? "    COMPLET" : "  NOT COMPLET", nullptr};
        if (msg_yes_no(lines) != 1)
            return 0;
    } else if (refuse_full()) {
        return 0;
    }
    const char old = q->qMark;
    q->qMark = q->qMark == 'C' ? ' ' : 'C';
    count_change();
    const int saved = ask ? save_with_checks() : do_log_save();
    if (!saved && entry() == q)
        q->qMark = old;
    place_cursor();
    return saved;
}

int goto_qso()
{
    if (!lw.started)
        return 0;
    const QsoRecord *q = entry();
    // The search text comes from the new-QSO line only: while an older QSO is
    // shown the call field holds that QSO's call, not what was searched for.
    if (q && (!my.edit_active || !lw.goto_valid)) {
        std::string text(q->call);
        text = text.substr(0, text.find(' '));
        if (!lw.goto_valid || text != lw.goto_text) {
            lw.goto_text = text;
            lw.goto_valid = true;
            lw.goto_slots.clear();
            lw.goto_pos = -1;
            for (int s = 0; s < my.qso_count && static_cast<int>(lw.goto_slots.size()) < GOTO_MAX; ++s)
                if (loggen[s] && std::strstr(loggen[s]->call, text.c_str()))
                    lw.goto_slots.push_back(s);
        }
    }
    if (lw.goto_slots.empty())
        return 0;
    lw.goto_pos = (lw.goto_pos + 1) % static_cast<int>(lw.goto_slots.size());
    const int target = lw.goto_slots[lw.goto_pos];
    if (target != my.qso_current)
        edit_qso(target - my.qso_current);
    return 1;
}

int copy_qso_info()
{
    if (!lw.started || my.edit_active || my.qso_current == 0 || entry_locked())
        return 0;
    QsoRecord *q = entry();
    const QsoRecord *prev = loggen[my.qso_current - 1].get();
    if (!q || !prev)
        return 0;
    std::memcpy(q->call, prev->call, sizeof q->call);
    std::memcpy(q->loc, prev->loc, sizeof q->loc);
    log_disp(LOG_COL_CALL);
    log_disp(LOG_COL_LOC);
    place_cursor();
    return 1;
}

void log_new_call_loc(const char *call, const char *locator, int source)
{
    QsoRecord *q = entry();
    if (!lw.started || !q || refuse_full())
        return;
    // A ';' would split the log line: such texts are never taken.
    // A taken text stands in its field with the cursor behind it, in the
    // entry line's usual typing mode.
    if (call && *call && !std::strchr(call, ';')) {
        std::snprintf(q->call, sizeof q->call, "%-14.14s", call);
        typing_behind(log_edit[LF_CALL]);
    }
    if (locator && *locator && !std::strchr(locator, ';')) {
        std::snprintf(q->loc, sizeof q->loc, "%-6.6s", locator);
        typing_behind(log_edit[LF_LOC]);
    }
    log_disp(LOG_COL_CALL);
    log_disp(LOG_COL_LOC);
    log_disp(LOG_COL_RXRST);
    log_disp(LOG_COL_MODE);
    if (source && call && *call && !lookupName(call))
        show_qrb(1, station.locator, q->call, q->loc);
    place_cursor();
}

void log_other_station(const char *call, const char *locator, int band)
{
    const bool was = other_shown();
    other.call = call ? std::string(call, strnlen(call, 14)) : std::string();
    other.loc = locator ? std::string(locator, strnlen(locator, 6)) : std::string();
    other.band = band >= 0 && band < BMP_SLOTS ? band : -1;
    if (!lw.started || !lw.windows)
        return;
    loginfo_disp(my.qso_current);
    if (other_shown())
        other_lookup();
    else if (was && lookup_disp == LOOK_SEARCH)
        lookClearWindow(LOOK_CLEAR);
}

int set_qso_date(int32_t *when)
{
    QsoRecord *q = entry();
    if (!lw.started || !q || entry_locked())
        return 0;
    // Online the clock stamps every QSO: its date is not typed.
    if (!my.offline) {
        msg_update(0, "Set Date only in offline mode !");
        return 0;
    }
    char text[9];
    str_datetime(1, q->when ? q->when : datetime(nullptr), text);
    EditField f;
    f.width = 8;
    f.type = ET_DIGITS;
    f.text = text;
    f.flags = EF_REPLACE;
    const int ok = par_loop(" Date ", 0, 0, [](char *t) { return qso_date_check(my.qso_current, t); }, &f);
    if (ok) {
        if (when && when != &q->when)
            *when = q->when;
        count_change();
    }
    datetime_disp();
    place_cursor();
    return ok;
}

int add_qso_remark()
{
    QsoRecord *q = entry();
    if (!lw.started || !q || refuse_full())
        return 0;
    char text[REMARK_LEN + 1];
    space_fill(REMARK_LEN, text);
    if (!q->remark.empty())
        std::snprintf(text, sizeof text, "%-30.30s", q->remark.c_str());
    EditField f;
    f.width = REMARK_LEN;
    f.type = ET_TEXT_SW;
    f.text = text;
    const int ok = par_loop(" Remark ", 0, 0, nullptr, &f);
    if (ok) {
        // An all-blank remark is no remark.
        if (std::strspn(text, " ") == std::strlen(text))
            q->remark.clear();
        else {
            q->remark = text;
            q->remark.resize(REMARK_LEN, ' ');  // the record keeps it padded to 30
        }
        loginfo_disp(my.qso_current);
        count_change();
    }
    // Cancel keeps the remark the QSO had.
    place_cursor();
    return ok;
}

int log_settle_edit()
{
    QsoRecord *q = entry();
    if (!lw.started || !q || my.edit_active < 2)
        return 1;
    char title[48];
    std::snprintf(title, sizeof title, " Older QSO #%d is being edited ", my.qso_current + 1);
    static MenuItem items[] = {
        {"Save it", "Ss", nullptr, 0},
        {"Drop the change", "Dd", nullptr, 0},
        {},
    };
    const int choice = open_menu(8, 20, 1, 0, title, items, 0);
    if (choice == 1) {
        // The save with its checks, as Enter: a refusal keeps the operator
        // at the field, and the exit waits.
        if (!save_with_checks() || my.edit_active >= 2) {
            place_cursor();
            return 0;
        }
    } else if (choice == 2) {
        *q = lw.edit_orig;
        my.edit_active = 1;
    } else {
        place_cursor();
        return 0;
    }
    edit_qso(EDIT_QSO_END);
    return 1;
}
