// The DX cluster: reads the node's spot, talk, chat and "not visible" lines
// from the terminal's line stream, shows spots that pass the alert filter in
// the " DX info " pop-up and talk in the " DX talk " pop-up, keeps every such
// line in DX_CLUST.TXT, searches that file for the entry line, and sends
// spots, talk and group chat to the node.
//
// Every line from the node is outside text: it is cut to 150 characters and
// stripped of control bytes before anything looks at it, every field taken
// from it is checked (calls, frequency, time, locator) before it is used, and
// it reaches the screen only as an argument of "%s" formats.
#include "net/dxclust.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "geo/locator.h"
#include "input/beep.h"
#include "input/keys.h"
#include "log/checks.h"
#include "model/ports.h"
#include "model/qso.h"
#include "net/dnet.h"
#include "platform/fs.h"
#include "platform/screen.h"
#include "serial/rig.h"
#include "serial/rotator.h"
#include "serial/term.h"
#include "ui/edit.h"
#include "ui/filesel.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/files.h"
#include "util/lebytes.h"
#include "util/text.h"

namespace {

constexpr const char *SET_FILE = "INTERNAL\\DXCL.SET";
constexpr const char *DEF_FILE = "INTERNAL\\DXCL.DEF";
constexpr const char *CHAT_FILE = "INTERNAL\\CHATGRP.TXT";
constexpr const char *CLUSTER_FILE = "DX_CLUST.TXT";

constexpr std::size_t DX_LINE_MAX = 150;  // a line from the node or from DX_CLUST.TXT
constexpr std::size_t WORD_MAX = 15;   // spotter, frequency and DX call of a spot
constexpr std::size_t CALL_MAX = 14;   // a call as the call list and the QSO keep it
constexpr std::size_t GROUP_MAX = 8;   // a chat group name
constexpr std::size_t COMMENT_COL = 39, COMMENT_LEN = 25, TIME_COL = 70, LOC_COL = 76;
constexpr double KHZ_MIN = 1.0;        // 1 kHz
constexpr double KHZ_MAX = 300e6;      // 300 GHz
constexpr int SEARCH_PAGE = 18;        // lines of a page of the file search

// One spot as read from a node line.
struct Spot {
    std::string spotter, freq, call, comment, time, loc;
    double khz = 0;
};

struct DxState {
    DxSettings set;
    std::string prefix;    // `dxPrefix`
    int replaying = 0;     // `dxReplaying`
    Spot last;             // the last spot parsed
    char sendCall[17] = {};
    char sendFreq[17] = {};
    char sendMsg[26] = {};
    bool sendChosen = false;
    bool callListHeld = false;
    bool keyHeld = false;
    bool infoRegistered = false;
    bool talkRegistered = false;
    std::string announce;  // the network's announce command under type 5
    std::string pattern;   // of the running spot search
    DxSendFn send = nullptr;
    std::vector<std::string> groups;  // the chat groups the editor's menu shows
    int searchOpen = 0;    // the search list waits for a key
};

DxState dx;
WinRecord info_win{10, 32, 4, 47, " DX info ", 0};
WinRecord talk_win{10, 32, 4, 47, " DX talk ", 0};

// ------------------------------------------------------------------ helpers

bool live(int mode) { return mode == 1 || mode == 2; }

int send_line(const char *text) { return (dx.send ? dx.send : term_send_eol)(text); }

// Received text as it may be looked at, stored and shown: printable
// characters only (control bytes dropped), at most 150 of them.
std::string clean_line(const char *line)
{
    std::string out;
    if (!line)
        return out;
    for (const char *p = line; *p && out.size() < DX_LINE_MAX; ++p)
        if (isprint_sw(static_cast<unsigned char>(*p)))
            out += *p;
    return out;
}

// A call from the node that may be used: 3 to 14 letters, digits and the
// extra characters, accepted by bad_call.
bool valid_call(std::string_view s, std::string_view extra)
{
    if (s.size() < 3 || s.size() > CALL_MAX)
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && extra.find(c) == std::string_view::npos)
            return false;
    return !bad_call(std::string(s).c_str());
}

// A chat group name: 1 to 8 letters, digits, '-', '_' or '/'.
bool valid_group(std::string_view s)
{
    if (s.empty() || s.size() > GROUP_MAX)
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '/')
            return false;
    return true;
}

// The next blank-separated word of text from i on (i moves behind it).
std::string_view next_word(std::string_view text, std::size_t &i)
{
    while (i < text.size() && text[i] == ' ')
        ++i;
    const std::size_t from = i;
    while (i < text.size() && text[i] != ' ')
        ++i;
    return text.substr(from, i - from);
}

// The rest of text from i on without its leading blanks.
std::string_view rest_of(std::string_view text, std::size_t i)
{
    while (i < text.size() && text[i] == ' ')
        ++i;
    return i < text.size() ? text.substr(i) : std::string_view();
}

// The lines of a text, CR and LF removed.
std::vector<std::string> text_lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(trim_right_text(text.substr(from, end - from), "\r"));
        from = end + 1;
    }
    return lines;
}

// A frequency text in kHz between 1 kHz and 300 GHz; 0 when it is none.
double khz_of(std::string_view text)
{
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || text.size() > WORD_MAX)
        return 0;
    const std::string s(text);
    char *end = nullptr;
    const double khz = std::strtod(s.c_str(), &end);
    if (!end || *end || !std::isfinite(khz) || khz < KHZ_MIN || khz > KHZ_MAX)
        return 0;
    return khz;
}

QsoRecord *entry_qso()
{
    return my.qso_current >= 0 && my.qso_current < LOGGEN_SIZE ? loggen[my.qso_current].get() : nullptr;
}

std::string entry_call()
{
    const QsoRecord *q = entry_qso();
    return q ? trim_text(q->call) : std::string();
}

std::string entry_loc()
{
    const QsoRecord *q = entry_qso();
    return q ? trim_text(q->loc) : std::string();
}

// Colours a run of a window row, never past the window's right edge.
void color_row(WinRecord &win, int row, int len, int attr)
{
    if (!win.handle)
        return;
    len = std::min(len, kit_cols(win.handle));
    if (len > 0)
        kit_color_run(win.handle, row, 0, len, attr, -1);
}

// ---------------------------------------------------------------- the files

// The -d directory with its backslash; empty when none was given.
std::string copy_dir()
{
    std::string d = my.info_copy_dir;
    if (!d.empty() && d.back() != '\\' && d.back() != '/')
        d += '\\';
    return d;
}

std::string contest_file() { return std::string(logfile.contest_dir) + CLUSTER_FILE; }

// The DX_CLUST.TXT that is read back and searched; empty when none.
std::string read_path()
{
    if (!copy_dir().empty())
        return copy_dir() + CLUSTER_FILE;
    if (dx.set.saveToFile)
        return contest_file();
    return {};
}

// Appends a line to the DX_CLUST.TXT files while the part runs.
void append_line(const std::string &text)
{
    if (!dx.set.mode)
        return;
    const std::string rec = text + "\n";
    if (dx.set.saveToFile)
        fs_append(contest_file().c_str(), rec, true);
    if (!copy_dir().empty())
        fs_append((copy_dir() + CLUSTER_FILE).c_str(), rec, true);
}

void read_settings()
{
    if (!fs_exists(SET_FILE) && fs_exists(DEF_FILE))
        fileCopy("DXCL.DEF", "DXCL.SET", "INTERNAL\\", "INTERNAL\\");
    DxSettings s;
    std::string data;
    if (fs_read_file(SET_FILE, &data, false) && data.size() >= static_cast<std::size_t>(DX_SETTINGS_SIZE)) {
        const LeReader r{reinterpret_cast<const uint8_t *>(data.data()), data.size()};
        r.i16(4, s.alertFilter);
        r.i16(6, s.infoBeep);
        r.i16(8, s.infoTime);
        r.i16(10, s.saveToFile);
        r.i16(12, s.talkBeep);
        r.i16(14, s.talkTime);
        r.bytes(16, s.reserved, sizeof s.reserved);
    }
    const DxSettings d;
    if (s.alertFilter < 0 || s.alertFilter > 6)
        s.alertFilter = d.alertFilter;
    if (s.infoTime < 0 || s.infoTime > 99)
        s.infoTime = d.infoTime;
    if (s.talkTime < 0 || s.talkTime > 99)
        s.talkTime = d.talkTime;
    s.infoBeep = s.infoBeep != 0;
    s.talkBeep = s.talkBeep != 0;
    s.saveToFile = s.saveToFile != 0;
    s.mode = dx.set.mode;
    dx.set = s;
}

int write_settings()
{
    uint8_t block[DX_SETTINGS_SIZE] = {};
    LeWriter w{block};
    w.i16(0, dx.set.mode);
    w.i16(2, dx.set.infoShown);
    w.i16(4, dx.set.alertFilter);
    w.i16(6, dx.set.infoBeep);
    w.i16(8, dx.set.infoTime);
    w.i16(10, dx.set.saveToFile);
    w.i16(12, dx.set.talkBeep);
    w.i16(14, dx.set.talkTime);
    w.bytes(16, dx.set.reserved, sizeof dx.set.reserved);
    return fs_write_file(SET_FILE, std::string_view(reinterpret_cast<const char *>(block), sizeof block), false)
               ? 1
               : 0;
}

// --------------------------------------------------------------- pop-ups

// The temporary displays of the two windows; nothing when the window was
// destroyed since it was registered.
void info_popup(int on)
{
    if (!info_win.handle)
        return;
    disp_win(on ? 1 : 0, &info_win);
    dx.set.infoShown = on ? 1 : 0;
}

void talk_popup(int on)
{
    if (!talk_win.handle)
        return;
    disp_win(on ? 1 : 0, &talk_win);
}

// Prints into a window and gives the current window back.
template <typename... Args> void win_print(WinRecord &win, const char *format, Args... args)
{
    if (!win.handle)
        return;
    KitWindow *before = kit_current();
    kit_select(win.handle);
    kit_printf(format, args...);
    kit_select(before);
}

// ----------------------------------------------------------------- spots

// Reads a spot from the line (at is where "DX de " begins): three words of
// at most 15 characters, a valid spotter and DX call, a frequency between
// 1 kHz and 300 GHz, and comment, time and locator from their columns.
bool parse_spot(const std::string &line, std::size_t at, Spot &s)
{
    const std::string_view text = std::string_view(line).substr(at);
    std::size_t i = 6;
    std::string_view words[3];
    for (std::string_view &w : words) {
        w = next_word(text, i);
        if (w.empty() || w.size() > WORD_MAX)
            return false;
    }
    std::string_view spotter = words[0];
    if (spotter.back() == ':')
        spotter.remove_suffix(1);
    s.khz = khz_of(words[1]);
    if (s.khz == 0 || !valid_call(spotter, "/-#") || !valid_call(words[2], "/"))
        return false;
    s.spotter = spotter;
    s.freq = words[1];
    s.call = words[2];
    s.comment = text.size() > COMMENT_COL ? trim_right_text(text.substr(COMMENT_COL, COMMENT_LEN)) : "";
    s.time.clear();
    if (text.size() >= TIME_COL + 4) {
        const std::string_view t = text.substr(TIME_COL, 4);
        if (std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            s.time = t;
    }
    s.loc.clear();
    if (text.size() > LOC_COL) {
        const std::string loc(text.substr(LOC_COL, 4));
        if (loc.size() == 4 && if_locator(loc.c_str()) == 4)
            s.loc = loc;
    }
    return true;
}

// Whether the spot passes the alert filter.
bool passes_filter(const Spot &s)
{
    const int32_t mhz = static_cast<int32_t>(std::atol(s.freq.c_str())) / 1000;
    switch (dx.set.alertFilter) {
    case 1:
        return true;
    case 2:
        return mhz >= 30;
    case 3:
        return mhz >= 144;
    case 4:
    case 5:
    case 6:
        return (band_of_fq(0, mhz) >> (dx.set.alertFilter - 4)) & 1;
    default:
        return false;
    }
}

// 0 not a spot, 1 taken and not shown, 2 shown (mode 0 shows nothing).
int spot_handler(const std::string &line, int mode)
{
    const std::size_t at = line.find("DX de ");
    Spot s;
    if (at == std::string::npos || !parse_spot(line, at, s))
        return 0;
    if (live(mode))
        append_line(line.substr(at));
    dx.last = s;
    if (!passes_filter(s))
        return 1;
    if (mode == 0)
        return 2;
    win_print(info_win, "\n %-4.4s  %-12.12s %11.11s\n %-21.21s %8.8s", s.time.c_str(), s.call.c_str(),
              s.freq.c_str(), s.comment.c_str(), s.spotter.c_str());
    color_row(info_win, 8, 32, 2);
    if (mode == 1) {
        msg_line_add("DX-INFO", 2 * dx.set.infoTime);
        if (dx.set.infoBeep)
            beep(1000, 1, 100, 100);
    }
    if (live(mode))
        key_poll_add(info_popup, dx.set.infoTime);
    else if (mode == 3 && !dx.infoRegistered) {
        key_poll_add(info_popup, -dx.set.infoTime);
        dx.infoRegistered = true;
    }
    return 2;
}

// ------------------------------------------------------------ talk and chat

// A talk or group chat line; partner (when given) filters a replay for the
// chat dialog. 1 when taken.
int talk_handler(const std::string &line, int mode, const char *partner)
{
    const std::string_view text(line);
    const std::string_view filter = partner ? std::string_view(partner) : std::string_view();
    std::size_t i = 0;
    const std::string_view first = next_word(text, i);
    if (first.empty() || first.size() > CALL_MAX)
        return 0;
    if (dx.announce.find(first) != std::string::npos)
        return 0;
    const std::string group(first);
    const bool chat = dnet_IsChat(group.c_str()) == 1;
    if (chat && !filter.empty() && first != filter)
        return 0;
    if (!chat && (first.size() < 4 || !valid_call(first, "/-")))
        return 0;
    const std::string_view de = next_word(text, i);
    if (de != "de" && de != "DE")
        return 0;
    std::string_view third = next_word(text, i);
    if (third.size() < 2 || third.back() != ':')
        return 0;
    third.remove_suffix(1);
    if (!valid_call(third, "/-"))
        return 0;
    const std::string sender(third);
    if (!chat && !filter.empty() && third != filter)
        return 0;
    const std::string said(rest_of(text, i));
    if (said.empty())
        return 0;
    if (live(mode))
        append_line(line);
    if (mode == 0)
        return 1;
    int shown;
    if (chat) {
        shown = dnet_chat_display_file(1, group.c_str(), sender.c_str(), said.c_str());
    } else {
        shown = dnet_chat_display_file(0, sender.c_str(), "IN ", said.c_str());
        dnet_AddCall(sender.c_str(), nullptr, HEARD_TALK);
    }
    if (mode == 4 || shown == 1)
        return 1;
    if (chat) {
        if (termPromptCall(1, sender.c_str()) == 0)
            return 1;  // the own chat line coming back
        win_print(talk_win, "\n%s de %s", group.c_str(), sender.c_str());
        color_row(talk_win, 9, static_cast<int>(group.size() + sender.size()) + 4, 3);
    } else {
        win_print(talk_win, "\nTalk %s", sender.c_str());
        color_row(talk_win, 9, static_cast<int>(sender.size()) + 5, 2);
    }
    win_print(talk_win, " %s", said.c_str());
    if (live(mode))
        key_poll_add(talk_popup, dx.set.talkTime);
    else if (mode == 3 && !dx.talkRegistered) {
        key_poll_add(talk_popup, -dx.set.talkTime);
        dx.talkRegistered = true;
    }
    if (mode == 1) {
        msg_line_add("DX-TALK", 20);
        if (dx.set.talkBeep)
            beep(2000, 1, 100, 100);
    }
    return 1;
}

// "callsign <call> not visible on the cluster": 1 when taken.
int notvisible_handler(const std::string &line, int mode)
{
    const std::string_view text(line);
    std::size_t i = 0;
    if (next_word(text, i) != "callsign")
        return 0;
    const std::string_view call = next_word(text, i);
    if (!valid_call(call, "/-") || rest_of(text, i) != "not visible on the cluster")
        return 0;
    if (live(mode))
        append_line(line);
    dnet_chat_display_file(0, std::string(call).c_str(), "IN ", line.c_str());
    return 1;
}

// An own talk or chat command kept in DX_CLUST.TXT, into the chat dialog
// with the partner; 1 when it was one.
int outgoing_line(const std::string &line, const char *partner)
{
    const std::string_view text(line);
    std::size_t i = 0;
    const std::string_view cmd = next_word(text, i);
    const bool chat = cmd == "CHAT" || cmd == "chat";
    if (!chat && cmd != "TALK" && cmd != "talk")
        return 0;
    const std::string_view to = next_word(text, i);
    if (to.empty() || to.size() > CALL_MAX || (partner && *partner && to != partner))
        return 0;
    const std::string said(rest_of(text, i));
    if (said.empty())
        return 0;
    const std::string who(to);
    dnet_chat_display_file(chat ? 1 : 0, who.c_str(), "OUT", said.c_str());
    if (!chat && valid_call(who, "/-"))
        dnet_AddCall(who.c_str(), nullptr, HEARD_TALK);
    return 1;
}

// ------------------------------------------------------------- the search

// A display line of the search for a spot of the file that matches the
// pattern (every spot, whatever the alert filter).
int search_filter(const char *, int, const char *line, std::string &out)
{
    const std::string l = clean_line(line);
    const std::size_t at = l.find("DX de ");
    Spot s;
    if (at == std::string::npos || !parse_spot(l, at, s))
        return 0;
    if (!dx.pattern.empty() && s.call.find(dx.pattern) == std::string::npos && s.freq.rfind(dx.pattern, 0) != 0)
        return 0;
    char buf[80];
    std::snprintf(buf, sizeof buf, " %-4.4s %-12.12s %11.11s %-25.25s %-8.8s", s.time.c_str(), s.call.c_str(),
                  s.freq.c_str(), s.comment.c_str(), s.spotter.c_str());
    out = buf;
    return 1;
}

// The chosen spot into the entry line: its call, and its frequency in MHz.
int search_pick(const char *line)
{
    if (my.edit_active) {
        msg_update(1, "Finish the older QSO first, spot not taken!");
        return 0;
    }
    const std::string_view text = line ? std::string_view(line) : std::string_view();
    if (text.size() < 30)
        return 0;
    const std::string call = trim_text(text.substr(6, 12));
    const double khz = khz_of(trim_text(text.substr(19, 11)));
    if (!valid_call(call, "/"))
        return 0;
    QsoRecord *q = entry_qso();
    if (!q)
        return 1;
    if (khz > 0) {
        q->freq = khz / 1000.0;
        rig_tune(q->freq);
    }
    entry_new_call_loc(call.c_str(), nullptr, 0);
    lookup_search_code(4);
    return 1;
}

// The locator a spot's comment gives: its one word of 4 or 6 characters
// that is a locator ("JO70 tnx QSO"); empty when it has none or several.
std::string comment_locator(std::string_view comment)
{
    std::string found;
    std::size_t i = 0;
    while (i < comment.size()) {
        while (i < comment.size() && !std::isalnum(static_cast<unsigned char>(comment[i])))
            ++i;
        std::size_t end = i;
        while (end < comment.size() && std::isalnum(static_cast<unsigned char>(comment[end])))
            ++end;
        const std::string word(comment.substr(i, end - i));
        i = end;
        if ((word.size() != 4 && word.size() != 6) || if_locator(word.c_str()) != static_cast<int>(word.size()))
            continue;
        if (!found.empty() && found != word)
            return "";
        found = word;
    }
    return found;
}

// The rotator's keys in the search list: the spot's DX station.
int search_key(uint16_t key, int shift, const char *line)
{
    if (!rot_key(key, shift))
        return 0;
    const std::string_view text = line ? std::string_view(line) : std::string_view();
    const std::string call = text.size() > 6 ? trim_text(text.substr(6, 12)) : "";
    const std::string loc = text.size() > 31 ? comment_locator(text.substr(31, 25)) : "";
    return rot_list_key(key, shift, call.c_str(), loc.c_str());
}

// --------------------------------------------------------------- the keys

int dx_hotkey(uint16_t key, int shift)
{
    if (!(shift & KS_CTRL))
        return 0;
    const bool shifted = shift & (KS_LSHIFT | KS_RSHIFT);
    if (key == key_fn(9, KS_CTRL)) {
        dx_dx_search(shifted ? "" : entry_call().c_str());
        return 1;
    }
    if (key == key_fn(10, KS_CTRL)) {
        dx_send_dx(shifted ? " " : entry_call().c_str(), entry_loc().c_str());
        return 1;
    }
    if (key == key_fn(11, KS_CTRL)) {
        dnet_chat_display(shifted ? 5 : 4);
        return 1;
    }
    return key == key_fn(12, KS_CTRL) ? 1 : 0;
}

// ------------------------------------------------------------ the menus

const char *const filter_labels[] = {"No Alert", "All bands", "> 30 MHz", ">144 MHz", "Used band", "Act  band",
                                     "Current band", nullptr};

void send_chosen() { dx.sendChosen = true; }
void add_my_cq() { dx_send_dx_add(); }

// Asks for a chat group name (the old one shown); 1 with a valid name.
int ask_group(const char *title, const std::string &old, std::string &name)
{
    char text[GROUP_MAX + 1];
    space_fill(GROUP_MAX, text);
    std::memcpy(text, old.data(), std::min(old.size(), GROUP_MAX));
    EditField f;
    f.width = GROUP_MAX;
    f.type = ET_FILE;
    f.flags = EF_REPLACE;
    f.text = text;
    if (par_loop(title, 0, 0, nullptr, &f) != 1)
        return 0;
    name = trim_text(text);
    return valid_group(name) ? 1 : 0;
}

void group_insert(int)
{
    std::string name;
    if (ask_group("Add chat group", "", name))
        dnet_AddCall(name.c_str(), nullptr, HEARD_CHAT);
}

void group_delete(int index)
{
    if (index >= 0 && index < static_cast<int>(dx.groups.size()))
        dnet_DeleteCall(dx.groups[index].c_str(), HEARD_CHAT);
}

void group_edit(int index)
{
    if (index < 0 || index >= static_cast<int>(dx.groups.size()))
        return;
    const std::string old = dx.groups[index];
    std::string name;
    if (!ask_group("Edit chat group", old, name) || name == old)
        return;
    dnet_DeleteCall(old.c_str(), HEARD_CHAT);
    dnet_AddCall(name.c_str(), nullptr, HEARD_CHAT);
}

// The chat groups of the call list, copied: the list of the call list is
// freed at once, so nothing that the call list's tick does can reach it.
void copy_groups()
{
    dx.groups.clear();
    for (const char **l = dnet_ListCall(4, nullptr); l && *l; ++l)
        dx.groups.emplace_back(*l);
    dnet_ListCall(0, nullptr);
}

} // namespace

// ------------------------------------------------------------------ state

DxSettings &dx_settings() { return dx.set; }
void dx_set_send(DxSendFn fn) { dx.send = fn; }
WinRecord *dx_info_window() { return &info_win; }
WinRecord *dx_talk_window() { return &talk_win; }

void dx_reset()
{
    if (dx.keyHeld)
        key_s_prio(0, dx_hotkey);
    if (dx.callListHeld)
        dnet_CreateCall(0);
    del_win(&info_win);
    del_win(&talk_win);
    dx = DxState{};
}

// -------------------------------------------------------------- start, stop

int dx_init(int type)
{
    if (type == 0) {
        if (!dx.set.mode && !info_win.handle)
            return 0;
        if (dx.callListHeld)
            dnet_CreateCall(0);
        dx.callListHeld = false;
        if (dx.keyHeld)
            key_s_prio(0, dx_hotkey);
        dx.keyHeld = false;
        del_win(&info_win);
        del_win(&talk_win);
        dx.set.infoShown = 0;
        write_settings();
        dx.set.mode = 0;
        return 0;
    }
    if (type < 3 || type > 5)
        return 0;
    if (dx.set.mode || info_win.handle)
        dx_init(0);
    dx.replaying = 0;
    read_settings();
    dx.set.infoShown = 0;
    dx.infoRegistered = dx.talkRegistered = false;
    if (!do_win(&info_win))
        return 0;
    do_win(&talk_win);
    win_print(info_win, "%s", "\n\n\n\n\n\n\n\n\n\n");
    win_print(talk_win, "%s", "\n\n\n\n\n\n\n\n\n\n");
    dx.keyHeld = key_s_prio(1, dx_hotkey) == 1;
    dx.callListHeld = dnet_CreateCall(1) != 0;
    dx_chatRead();
    dx.announce = type == 5 ? dnet_announce_command() : "";
    // The -d copy follows the contest: a contest without DX_CLUST.TXT starts
    // with an empty copy, never with the one of the contest run before.
    if (!copy_dir().empty()) {
        if (!(dx.set.saveToFile && fs_exists(contest_file().c_str()) &&
              fileCopy(CLUSTER_FILE, CLUSTER_FILE, logfile.contest_dir, copy_dir().c_str()) == 0))
            fs_write_file((copy_dir() + CLUSTER_FILE).c_str(), "", true);
    }
    dx_file_read(0, nullptr);
    dx.prefix = type == 4 ? "*" : "";
    dx.set.mode = static_cast<int16_t>(type);
    return type;
}

int dx_setup()
{
    const int previous = dx.set.mode;
    if (previous)
        dx_init(0);
    else
        read_settings();
    static SmChoice filter{SmInt(&dx.set.alertFilter), nullptr, filter_labels, 12};
    static SmNumber info_time{SmInt(&dx.set.infoTime), nullptr, 2, 0, 99};
    static SmNumber talk_time{SmInt(&dx.set.talkTime), nullptr, 2, 0, 99};
    static SmItem items[] = {
        {SM_CHOICE, "Alert filter", "Ff", 0, &filter},
        {SM_NUMBER, "DX display time", "Dd", 0, &info_time},
        {SM_YESNO, "DX info beep", "Bb", 0, SmInt(&dx.set.infoBeep)},
        {SM_NUMBER, "Talk display time", "Tt", 0, &talk_time},
        {SM_YESNO, "Talk beep", "Ee", 0, SmInt(&dx.set.talkBeep)},
        {SM_YESNO, "Save to file", "Ss", 0, SmInt(&dx.set.saveToFile)},
    };
    static SmItem *const list[] = {&items[0], &items[1], &items[2], &items[3], &items[4], &items[5], nullptr};
    static SmMenu menu{" DX cluster setup ", 0, 0, list, 0, 0, 0};
    sm_menu(&menu);
    const int saved = write_settings();
    if (!saved)
        msg_update(1, "Can't write DXCL.SET !");
    if (previous)
        my.dx_cluster = static_cast<int16_t>(dx_init(previous));
    return saved;
}

// ------------------------------------------------------------ receiving

int dx_information(const char *line, int mode)
{
    if (!dx.set.mode || !line)
        return 0;
    const std::string l = clean_line(line);
    if (l.find("To ALL") != std::string::npos)
        return 1;
    if (const int r = spot_handler(l, mode))
        return r;
    if (talk_handler(l, mode, nullptr))
        return 1;
    return notvisible_handler(l, mode);
}

// ------------------------------------------------------------ sending

int dx_send_dx(const char *call, const char *locator)
{
    const QsoRecord *q = entry_qso();
    if (!q)
        return 0;
    const std::string own_loc = trim_text(station.locator);
    const long band_mhz = static_cast<long>(mhz_of_band(q->band));
    if (!call || call[0] == ' ' || call[0] == '\0') {
        copy_text(dx.sendCall, trim_text(station.call));
        std::snprintf(dx.sendFreq, sizeof dx.sendFreq, "%ld000.0", band_mhz);
        std::snprintf(dx.sendMsg, sizeof dx.sendMsg, "CQ fr %s", own_loc.c_str());
    } else {
        copy_text(dx.sendCall, trim_text(call));
        if (std::isfinite(q->freq) && q->freq > 0 && q->freq <= KHZ_MAX / 1000)
            std::snprintf(dx.sendFreq, sizeof dx.sendFreq, "%.1f", q->freq * 1000);
        else
            std::snprintf(dx.sendFreq, sizeof dx.sendFreq, "%ld000.0", band_mhz);
        dx.sendMsg[0] = '\0';
        const std::string their = trim_text(locator ? locator : "");
        // The distance comment only between two real locators.
        if (if_locator(own_loc.c_str()) >= 4 && if_locator(their.c_str()) >= 4) {
            int16_t qrb = 0, qte = 0;
            get_qrb(own_loc.c_str(), their.c_str(), &qrb, &qte, nullptr);
            const unsigned km = static_cast<uint16_t>(qrb);
            char comment[64];
            if (std::isfinite(q->qtf) && q->qtf != NO_VALUE && q->qtf > -1000 && q->qtf < 1000)
                std::snprintf(comment, sizeof comment, "%4.4s>%4.4s %ukm/QTF%03d", own_loc.c_str(), their.c_str(),
                              km, static_cast<int>(q->qtf));
            else
                std::snprintf(comment, sizeof comment, "%4.4s>%4.4s %ukm/%03ddeg", own_loc.c_str(), their.c_str(),
                              km, static_cast<int>(qte));
            copy_text(dx.sendMsg, comment);
        }
    }
    add_string(dx.sendMsg, 25);
    static SmText call_text{dx.sendCall, nullptr, 16, ET_CALL, 0, 0};
    static SmText freq_text{dx.sendFreq, nullptr, 16, ET_TEXT, 0, 0};
    static SmText msg_text{dx.sendMsg, nullptr, 25, ET_TEXT, 0, 0};
    static SmAction add_action{add_my_cq, 0};
    static SmAction send_action{send_chosen, 1};
    static SmItem items[] = {
        {SM_TEXT, "Call", "Cc", 0, &call_text},
        {SM_TEXT, "Fq", "Ff", 0, &freq_text},
        {SM_TEXT, "Msg", "Mm", 0, &msg_text},
        {SM_ACTION, "Add MY CQ", "Aa", 0, &add_action},
        {SM_ACTION, "Send DX", "Ss", 0, &send_action},
    };
    static SmItem *const list[] = {&items[0], &items[1], &items[2], &items[3], &items[4], nullptr};
    static SmMenu menu{" Send DX information ", 2, 0, list, 0, 0, 4};
    menu.last = 4;
    dx.sendChosen = false;
    sm_menu(&menu);
    if (!dx.sendChosen)
        return 0;
    strip_string(dx.sendCall);
    strip_string(dx.sendFreq);
    strip_string(dx.sendMsg);
    char line[81];
    std::snprintf(line, sizeof line, "%sDX %-s %-s %-s", dx.prefix.c_str(), dx.sendFreq, dx.sendCall, dx.sendMsg);
    // A spot without comment goes without the blanks behind the call.
    return send_line(trim_right_text(line).c_str()) == 0 ? 1 : 0;
}

int dx_send_dx_add()
{
    static constexpr char mine[] = ", my CQ!";
    const std::size_t n = std::strlen(dx.sendMsg);
    if (n + std::strlen(mine) <= 25) {
        std::strcat(dx.sendMsg, mine);
        return 1;
    }
    const char *blank = std::strchr(dx.sendMsg, ' ');
    if (!blank)
        return 0;
    const std::size_t at = static_cast<std::size_t>(blank - dx.sendMsg);
    if (at + std::strlen(mine) > 25)
        return 0;
    std::strcpy(dx.sendMsg + at, mine);
    return 1;
}

int dx_talk_dx(int chat, const char *partner, const char *text)
{
    if (!partner || !text)
        return -1;
    const std::string to = trim_right_text(partner);
    const std::string said = trim_right_text(text);
    if (to.empty())
        return -1;
    if (!chat) {
        dnet_chat_display_file(0, to.c_str(), "OUT", said.c_str());
        append_line(clean_line(("TALK " + to + " " + said).c_str()));
    }
    char line[91];
    std::snprintf(line, sizeof line, chat ? "%sCHAT %-s %-s" : "%sTALK %-s %-s", dx.prefix.c_str(), to.c_str(),
                  said.c_str());
    return send_line(line);
}

// ------------------------------------------------------------ windows

int dxinfo_view(int how)
{
    if (!info_win.handle)
        return 0;
    if (how > 1)
        return key_poll_add(info_popup, dx.set.infoTime > 0 ? dx.set.infoTime : how);
    info_popup(how);
    return 1;
}

int dxtalk_view(int how)
{
    if (!talk_win.handle)
        return 0;
    talk_popup(how > 0 ? 1 : 0);
    return 1;
}

// ------------------------------------------------------------ the file

int dx_dx_search(const char *pattern)
{
    const std::string path = read_path();
    if (path.empty()) {
        msg_update(1, "Save to file is disabled!");
        return 0;
    }
    dx.pattern = trim_text(pattern ? pattern : "");
    // Where the last page begins: the 18th matching line from the end.
    std::vector<long> starts;
    FILE *fp = nullptr;
    if (openfile(&fp, "rb", path.c_str(), nullptr, nullptr)) {
        dx.replaying = 1;
        std::string line, out;
        for (long pos = std::ftell(fp); read_text_line(fp, line, DX_LINE_MAX); pos = std::ftell(fp))
            if (search_filter(nullptr, 0, line.c_str(), out))
                starts.push_back(pos);
        dx.replaying = 0;
        std::fclose(fp);
    }
    if (starts.empty()) {
        msg_update(1, "Didn't find any matching DX spots!");
        return 0;
    }
    const long from = starts.size() > SEARCH_PAGE ? starts[starts.size() - SEARCH_PAGE] : 0;
    const MenuKeyFn keys_before = menu_set_key_fn(search_key);
    file_search(dx.pattern.c_str(), path.c_str(), " DX cluster information ", 0, static_cast<int>(from & 0xFFFF),
                static_cast<int>(from >> 16), &dx.searchOpen, search_filter, search_pick);
    menu_set_key_fn(keys_before);
    return 1;
}

int dx_file_write(const char *line)
{
    if (!dx.set.mode || dx.replaying || !line)
        return 0;
    append_line(clean_line(line));
    return 1;
}

int dx_file_read(int mode, const char *partner)
{
    const std::string path = read_path();
    FILE *fp = nullptr;
    if (path.empty() || !openfile(&fp, "rb", path.c_str(), nullptr, nullptr))
        return 0;
    const std::string who = trim_right_text(partner ? partner : "");
    dx.replaying = 1;
    int taken = 0;
    std::string raw;
    while (read_text_line(fp, raw, DX_LINE_MAX)) {
        const std::string l = clean_line(raw.c_str());
        if (mode == 0) {
            if (termPromptCall(-1, l.c_str()) == 0)
                continue;
            if ((l.find("DX de ") != std::string::npos && spot_handler(l, 3)) || talk_handler(l, 3, nullptr) ||
                notvisible_handler(l, 3))
                ++taken;
        } else if (talk_handler(l, 4, who.c_str()) || notvisible_handler(l, 4) || outgoing_line(l, who.c_str())) {
            ++taken;
        }
    }
    std::fclose(fp);
    dx.replaying = 0;
    return taken;
}

int dx_file_exist()
{
    return dx.set.saveToFile && fs_exists(contest_file().c_str()) ? 1 : 0;
}

// ------------------------------------------------------------ chat groups

int dx_chatRead()
{
    std::string data;
    if (!fs_read_file(CHAT_FILE, &data, true))
        return 0;
    int count = 0;
    for (const std::string &line : text_lines(data)) {
        const std::string name = trim_text(line, " \r");
        if (name.empty() || name[0] == '*' || !valid_group(name))
            continue;
        dnet_AddCall(name.c_str(), nullptr, HEARD_CHAT);
        ++count;
    }
    return count;
}

int dx_chatWrite()
{
    std::string text = "*\n";
    if (HeardCall **list = dnet_call_list())
        for (int i = 0; i < CALL_LIST_SLOTS && list[i]; ++i)
            if (list[i]->flags & HEARD_CHAT)
                text += std::string(list[i]->call) + "\n";
    return fs_write_file(CHAT_FILE, text, true) ? 1 : 0;
}

int dx_chatSetup()
{
    // Outside a running part the call list is held for the editor alone.
    const bool own_list = !dx.callListHeld;
    if (own_list) {
        if (!dnet_CreateCall(1))
            return 0;
        dx_chatRead();
    }
    int select = 1;
    for (;;) {
        copy_groups();
        if (dx.groups.empty()) {
            std::string name;
            if (!ask_group("Add chat group", "", name))
                break;
            dnet_AddCall(name.c_str(), nullptr, HEARD_CHAT);
            continue;
        }
        std::vector<const char *> texts;
        for (const std::string &g : dx.groups)
            texts.push_back(g.c_str());
        texts.push_back(nullptr);
        const int r = new_fixed_menu(-1, -1, std::min(select, static_cast<int>(dx.groups.size())), "Chat group",
                                     texts.data(), 0, group_insert, group_delete, group_edit);
        if (r <= 0)
            break;
        select = r;
    }
    dx.groups.clear();
    const int written = dx_chatWrite();
    if (own_list)
        dnet_CreateCall(0);
    msg_update(1, "Remember do JOIN/LEAVE commands!");
    return written;
}
