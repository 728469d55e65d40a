// Schedules: the sked table read from and written back to the sked file of
// INFO\SKEDFILE\, the alarm check of the idle chain with the " Sked info "
// window, the notice and the beeps, the sked editor, the setup menu and the
// sked settings INTERNAL\SKED.SET.
#include "net/sked.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "geo/datetime.h"
#include "input/beep.h"
#include "input/keys.h"
#include "platform/fs.h"
#include "platform/screen.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/lebytes.h"
#include "util/text.h"

namespace {

constexpr const char *SET_FILE = "INTERNAL\\SKED.SET";
constexpr std::size_t SET_FILE_SIZE = 16;
constexpr const char *SKED_DIR = "INFO\\SKEDFILE\\";
constexpr const char *SKED_EXT = ".TXT";
constexpr int DISPLAY_MAX = 60;     // seconds an alarm pop-up may stay
constexpr int ALARM_ROW = 8;        // first of the two lines an alarm writes
constexpr int ALARM_ATTR = 2;       // its colour

// SKED.SET: 16-bit words at 0, 2 and 4, then 10 reserved bytes kept as read.
// A missing file gives these start values: window hidden, beep on, pop-up
// for 10 seconds.
struct SkedSettings {
    int16_t window_on = 0;     // the " Sked info " window is on screen
    int16_t alertBeep = 1;     // beep at an alarm
    int16_t displayTime = 10;  // seconds the alarm pop-up stays, 0..60
    uint8_t reserved[10] = {};
};

struct SkedState {
    SkedSettings set;
    std::vector<Sked> table;  // at most SKED_MAX, in file order until sorted
    std::string loaded;       // the sked file the table belongs to ("" none)
    bool changed = false;     // the table differs from its file
    long last_minute = -1;    // log-time minute of the last alarm check
    int last_choice = 0;      // editor line chosen last, from 0
    Sked *editing = nullptr;  // the sked in the sked dialog
    int16_t time_before = 0;  // its last accepted time
    WinRecord win{.rows = 10, .cols = 32, .row = 4, .col = 47, .title = " Sked info ", .show = 0};
};

SkedState sk;

// ------------------------------------------------------------- sked file

std::string sked_path(const std::string &name) { return std::string(SKED_DIR) + name + SKED_EXT; }

// A time of day HHMM (0000-2359) or a minute of every hour (0-59).
bool valid_time(int t) { return t >= 0 && t <= 2359 && t % 100 <= 59; }

// A field of at most max_digits decimal digits (blanks around allowed).
bool read_number(const std::string &field, std::size_t max_digits, int *value)
{
    const std::string t = trim_text(field);
    if (t.empty() || t.size() > max_digits)
        return false;
    int v = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// The text without control bytes (they would reach the screen as glyphs) and
// with ';' turned into ',' (it would split the field in the file).
std::string clean_text(std::string_view text)
{
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127)
            continue;
        out += c == ';' ? ',' : ch;
    }
    return out;
}

// Stores the three texts in the sked's fields as the file and the window
// expect them: call left-aligned in 14, frequency right-aligned in 10, info
// left-aligned in 20 or empty.
void set_texts(Sked &s, const std::string &call, const std::string &freq, const std::string &info)
{
    std::snprintf(s.call, sizeof s.call, "%-14.14s", clean_text(call).c_str());
    std::snprintf(s.freq, sizeof s.freq, "%10.10s", clean_text(freq).c_str());
    const std::string i = clean_text(info);
    if (i.empty())
        s.info[0] = '\0';
    else
        std::snprintf(s.info, sizeof s.info, "%-20.20s", i.c_str());
}

// One line of the sked file; false for a comment or a line to skip (no local
// field, no call, a time that is no time of day or minute, a local flag
// other than 0 or 1).
bool parse_line(std::string_view line, Sked *s)
{
    if (!line.empty() && line[0] == '*')
        return false;
    const std::vector<std::string> f = split_fields(line, ';');
    if (f.size() < 3 || clean_text(f[2]).empty())
        return false;
    int time = 0, local = 0;
    if (!read_number(f[0], 4, &time) || !valid_time(time))
        return false;
    if (!read_number(f[1], 1, &local) || local > 1)
        return false;
    s->time = static_cast<int16_t>(time);
    s->local = static_cast<int16_t>(local);
    set_texts(*s, f[2], f.size() > 3 ? f[3] : "", f.size() > 4 ? f[4] : "");
    return true;
}

// Fills the table from the sked file (at most SKED_MAX skeds); a missing
// file or an empty name leaves it empty.
void read_table(const std::string &name)
{
    sk.table.clear();
    sk.changed = false;
    std::string data;
    if (name.empty() || !fs_read_file(sked_path(name).c_str(), &data, true))
        return;
    std::size_t pos = 0;
    while (pos < data.size() && sk.table.size() < SKED_MAX) {
        std::size_t end = data.find('\n', pos);
        if (end == std::string::npos)
            end = data.size();
        Sked s;
        if (parse_line(std::string_view(data).substr(pos, end - pos), &s))
            sk.table.push_back(s);
        pos = end + 1;
    }
}

// The table in the file's form, one "%4d;%1d;%s;%s;%s;" line per sked.
std::string table_text()
{
    std::string text;
    char line[80];
    for (const Sked &s : sk.table) {
        std::snprintf(line, sizeof line, "%4d;%1d;%s;%s;%s;\n", s.time, s.local, s.call, s.freq, s.info);
        text += line;
    }
    return text;
}

// Writes the table to its file, replaced whole (a temporary file renamed
// over it): when force is set or the table changed. A failure is reported
// and the table stays marked as changed.
bool save_table(bool force)
{
    if (sk.loaded.empty() || (!force && !sk.changed))
        return true;
    fs_mkdir("INFO");
    fs_mkdir(SKED_DIR);
    if (!fs_write_file(sked_path(sk.loaded).c_str(), table_text(), true)) {
        msg_update(1, "Sked file not saved !");
        return false;
    }
    sk.changed = false;
    return true;
}

// Writes the table back and lets it go (the sked file changes).
void release_table()
{
    save_table(false);
    sk.table.clear();
    sk.changed = false;
}

// -------------------------------------------------------------- SKED.SET

void read_settings()
{
    sk.set = SkedSettings{};
    std::string data;
    if (!fs_read_file(SET_FILE, &data, false) || data.size() < SET_FILE_SIZE)
        return;
    const LeReader r{reinterpret_cast<const uint8_t *>(data.data()), data.size()};
    SkedSettings s;
    r.i16(0, s.window_on);
    r.i16(2, s.alertBeep);
    r.i16(4, s.displayTime);
    r.bytes(6, s.reserved, sizeof s.reserved);
    s.window_on = s.window_on ? 1 : 0;
    s.alertBeep = s.alertBeep ? 1 : 0;
    if (s.displayTime < 0)
        s.displayTime = 0;
    if (s.displayTime > DISPLAY_MAX)
        s.displayTime = DISPLAY_MAX;
    sk.set = s;
}

bool write_settings()
{
    uint8_t block[SET_FILE_SIZE] = {};
    LeWriter w{block};
    w.i16(0, sk.set.window_on);
    w.i16(2, sk.set.alertBeep);
    w.i16(4, sk.set.displayTime);
    w.bytes(6, sk.set.reserved, sizeof sk.set.reserved);
    return fs_write_file(SET_FILE, std::string_view(reinterpret_cast<const char *>(block), sizeof block), false);
}

// ----------------------------------------------------------------- alarm

// The pop-up facility's show function. The window may be gone (the contest
// run ended before the facility let its displays go): then nothing happens.
void sked_show(int on)
{
    if (!sk.win.handle)
        return;
    sked_view(on ? 1 : 0);
}

// Whether the frequency, in whole MHz, lies within a tenth of it of the MHz
// of a band that is used in the log.
bool on_used_band(const char *freq)
{
    const long f = std::strtol(freq, nullptr, 10);
    if (f <= 0 || f > 100000000L)
        return false;
    for (int b = 0; b < BMP_SLOTS && b < CONF_BANDS; ++b) {
        if (!bmp_text(BMP_BAND, b) || !contest.band[b].used_in_log)
            continue;
        const long m = mhz_of_band(b);
        if (f - f / 10 <= m && m <= f + f / 10)
            return true;
    }
    return false;
}

// HHMM of a log time as a number.
int hhmm_of(std::int32_t t)
{
    char text[16] = {};
    str_datetime(2, t, text);
    return std::atoi(text);
}

// The alarm: the pop-up, two lines in the window (the first coloured), the
// notice and the beeps. The sked's texts are printed as values, never as a
// format.
void raise_alarm(const Sked &s)
{
    if (sk.win.handle) {
        if (sk.set.displayTime > 0)
            key_poll_add(sked_show, sk.set.displayTime);
        KitWindow *before = kit_current();
        kit_select(sk.win.handle);
        kit_printf("\n %4.4d%c %-12.12s %11.11s\n %-30.30s", s.time, s.local ? 'L' : 'z', s.call, s.freq, s.info);
        kit_color_run(sk.win.handle, ALARM_ROW, 0, sk.win.cols, ALARM_ATTR & 0x0F, ALARM_ATTR >> 4);
        kit_select(before);
    }
    msg_line_add("Sked !", 2 * sk.set.displayTime);
    if (sk.set.alertBeep)
        beep(1500, 2, 100, 100);
}

// Idle chain: once per log-time minute, every sked on a used band whose
// time is now (log or local time) or whose minute of the hour is now.
void sked_check()
{
    if (sk.table.empty())
        return;
    const std::int32_t now = datetime(nullptr);
    const long minute = now >= 0 ? now / 60 : (now - 59) / 60;
    if (minute == sk.last_minute)
        return;
    sk.last_minute = minute;
    const int nowLog = hhmm_of(now);
    const int nowMinute = nowLog % 100;
    const int nowLocal = hhmm_of(static_cast<std::int32_t>(now + my.timeOffset * 3600L));
    // An alarm beeps and may take time: the skeds are copied first.
    const std::vector<Sked> skeds = sk.table;
    for (const Sked &s : skeds) {
        if (!on_used_band(s.freq))
            continue;
        if ((s.local == 0 && s.time == nowLog) || (s.local != 0 && s.time == nowLocal) || s.time == nowMinute)
            raise_alarm(s);
    }
}

// ---------------------------------------------------------------- editor

void time_entered(int value)
{
    if (!sk.editing)
        return;
    if (!valid_time(value)) {
        sk.editing->time = sk.time_before;
        msg_update(1, "Time HHMM or MM, minutes 0-59 !");
        return;
    }
    sk.time_before = static_cast<int16_t>(value);
}

void call_entered(char *text)
{
    const std::string t = trim_text(text);
    std::snprintf(text, sizeof Sked::call, "%-14.14s", t.c_str());
}

void freq_entered(char *text)
{
    const std::string t = clean_text(trim_text(text));
    std::snprintf(text, sizeof Sked::freq, "%10.10s", t.c_str());
}

void info_entered(char *text)
{
    const std::string t = clean_text(trim_right_text(text));
    if (t.empty())
        text[0] = '\0';
    else
        std::snprintf(text, sizeof Sked::info, "%-20.20s", t.c_str());
}

// The sked dialog: a setup menu without title editing the sked in place.
void sked_dialog(Sked *s)
{
    SmNumber time{SmInt(&s->time), time_entered, 4, 0, 2359};
    SmText call{s->call, call_entered, 14, ET_CALL, 0, 0};
    SmText freq{s->freq, freq_entered, 10, ET_TEXT, 0, 0};
    SmText info{s->info, info_entered, 20, ET_TEXT, 0, 0};
    SmItem items[] = {
        {SM_NUMBER, "Time [HHMM/MM]", "Tt", 0, &time},
        {SM_YESNO, "Time is local", "Ll", 0, SmInt(&s->local)},
        {SM_TEXT, "Call", "Cc", 0, &call},
        {SM_TEXT, "Fq [144.300]", "Ff", 0, &freq},
        {SM_TEXT, "Information", "Ii", 0, &info},
    };
    SmItem *list[] = {&items[0], &items[1], &items[2], &items[3], &items[4], nullptr};
    SmMenu menu;
    menu.items = list;
    Sked *const outer = sk.editing;
    const int16_t outer_time = sk.time_before;
    sk.editing = s;
    sk.time_before = s->time;
    sm_menu(&menu);
    sk.editing = outer;
    sk.time_before = outer_time;
    sk.changed = true;
}

// The new-sked dialog at position p: a copy of the sked at p (blank when
// there is none) edited and inserted at p. A full table refuses it, so that
// no sked is pushed out.
void new_sked(int p)
{
    if (sk.table.size() >= SKED_MAX) {
        msg_update(1, "Sked table full (100) !");
        return;
    }
    if (p < 0 || p > static_cast<int>(sk.table.size()))
        p = static_cast<int>(sk.table.size());
    Sked s;
    if (p < static_cast<int>(sk.table.size()))
        s = sk.table[static_cast<std::size_t>(p)];
    else
        set_texts(s, "", "", "");
    sked_dialog(&s);
    sk.table.insert(sk.table.begin() + p, s);
    sk.changed = true;
}

void delete_sked(int p)
{
    if (p < 0 || p >= static_cast<int>(sk.table.size()))
        return;
    sk.table.erase(sk.table.begin() + p);
    sk.changed = true;
}

void edit_sked(int p)
{
    if (p >= 0 && p < static_cast<int>(sk.table.size()))
        sked_dialog(&sk.table[static_cast<std::size_t>(p)]);
}

// By time, ascending: an exchange sort that swaps when a later sked has a
// smaller time.
void sort_table()
{
    const std::size_t n = sk.table.size();
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (sk.table[j].time < sk.table[i].time) {
                std::swap(sk.table[i], sk.table[j]);
                sk.changed = true;
            }
}

// The table now belongs to the named file: the old one's skeds are written
// back, the new one's are read.
void load_file(const char *name)
{
    release_table();
    copy_text(my.sked_file, name ? name : "");
    sk.loaded = my.sked_file;
    read_table(sk.loaded);
}

}  // namespace

// ------------------------------------------------------------ operations

int sked_init(int on)
{
    if (on) {
        read_settings();
        sk.last_minute = -1;
        sk.loaded = my.sked_file;
        read_table(sk.loaded);
        if (!sk.win.handle && !do_win(&sk.win))
            return 0;
        KitWindow *before = kit_current();
        kit_select(sk.win.handle);
        kit_puts("\n\n\n\n\n\n\n\n\n\n");
        kit_select(before);
        disp_win(sk.set.window_on, &sk.win);
        key_s_normal(0, sked_check);
        key_s_normal(1, sked_check);
        return 1;
    }
    write_settings();
    save_table(false);
    sk.table.clear();
    sk.loaded.clear();
    sk.changed = false;
    del_win(&sk.win);
    key_s_normal(0, sked_check);
    return 1;
}

int sk_setup()
{
    SmFile file{my.sked_file, " Key memory file ", SKED_DIR, SKED_EXT, 0, sked_read_file, sizeof my.sked_file};
    SmNumber display{SmInt(&sk.set.displayTime), nullptr, 2, 0, DISPLAY_MAX};
    SmItem items[] = {
        {SM_FILE, "Sked file", "Ff", 0, &file},
        {SM_NUMBER, "Display time", "Dd", 0, &display},
        {SM_YESNO, "Alert beep", "Bb", 0, SmInt(&sk.set.alertBeep)},
    };
    SmItem *list[] = {&items[0], &items[1], &items[2], nullptr};
    SmMenu menu;
    menu.title = " Sked setup ";
    menu.items = list;
    sm_menu(&menu);
    if (my.sked_file[0] == '_') {
        // No sked file: the table goes back to the file it came from.
        const std::string name = my.sked_file;
        sked_read_file(nullptr, name.c_str());
        my.sked_file[0] = '\0';
    }
    write_settings();
    return 1;
}

int sked_edit()
{
    if (!my.sked_file[0]) {
        msg_update(1, "No sked file name !");
        return 0;
    }
    if (sk.loaded != my.sked_file)
        load_file(my.sked_file);
    for (;;) {
        if (sk.table.empty())
            new_sked(0);
        sort_table();
        std::vector<std::string> lines;
        char line[40];
        for (const Sked &s : sk.table) {
            std::snprintf(line, sizeof line, "%4.4d%c %-8.8s %10.10s", s.time, s.local ? 'L' : 'z', s.call, s.freq);
            lines.emplace_back(line);
        }
        std::vector<const char *> texts;
        for (const std::string &l : lines)
            texts.push_back(l.c_str());
        texts.push_back(nullptr);
        const int r =
            new_fixed_menu(-1, -1, sk.last_choice, "Sked [call/fq]", texts.data(), 0, new_sked, delete_sked, edit_sked);
        if (r <= 0)
            break;
        sk.last_choice = r - 1;
    }
    save_table(true);
    return 1;
}

int sked_view(int how)
{
    if (!sk.win.handle) {
        msg_update(1, "No sked file loaded !");
        return 0;
    }
    if (how > 1) {
        // The menu's "Sked view": the window pops up for how seconds and
        // stays registered, so that the cycling key brings it back.
        return key_poll_add(sked_show, how);
    }
    const int on = how == 1 ? 1 : 0;
    disp_win(on, &sk.win);
    sk.set.window_on = static_cast<int16_t>(on);
    return 1;
}

int sked_read_file(const char *new_name, const char *old_name)
{
    if (new_name && *new_name) {
        if (old_name && *old_name) {
            // A new file starts as a copy of the old one.
            release_table();
            sk.loaded = old_name;
            read_table(sk.loaded);
            sk.loaded = new_name;
            save_table(true);
        }
        load_file(new_name);
        return 1;
    }
    if (old_name && *old_name && strcasecmp(old_name, my.sked_file) == 0) {
        release_table();
        sk.loaded.clear();
        my.sked_file[0] = '\0';
    }
    return 1;
}

int sked_add(const char *call, const char *freq, const char *info, int time)
{
    if (!my.sked_file[0]) {
        msg_update(1, "No sked file name !");
        return 0;
    }
    if (sk.loaded != my.sked_file)
        load_file(my.sked_file);
    if (sk.table.size() >= SKED_MAX) {
        msg_update(1, "Sked table full (100) !");
        return 0;
    }
    if (!valid_time(time))
        time = hhmm_of(datetime(nullptr));
    Sked s;
    s.time = static_cast<int16_t>(time);
    set_texts(s, trim_text(call ? call : ""), trim_text(freq ? freq : ""), trim_text(info ? info : ""));
    sk.table.push_back(s);
    sk.changed = true;
    save_table(true);
    return 1;
}

int sked_count() { return static_cast<int>(sk.table.size()); }

const Sked *sked_at(int index)
{
    if (index < 0 || index >= static_cast<int>(sk.table.size()))
        return nullptr;
    return &sk.table[static_cast<std::size_t>(index)];
}

void sked_reset()
{
    del_win(&sk.win);
    key_s_normal(0, sked_check);
    sk = SkedState{};
}
