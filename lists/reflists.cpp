// Beacon, geography, logbook and note lists.
#include "lists/reflists.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "geo/datetime.h"
#include "geo/locator.h"
#include "model/ports.h"
#include "model/qso.h"
#include "platform/fs.h"
#include "serial/rig.h"
#include "serial/rotator.h"
#include "ui/edit.h"
#include "ui/filesel.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/files.h"
#include "util/text.h"

namespace {

// The full beacon list while the beacon list is reduced.
constexpr const char *BEACON_ORIGINAL = "info\\bcn-org.txt";
// Written into the reduced beacon list under a section header whose section kept no beacon within
// the distance.
constexpr const char *NO_BEACON_LINE = " No beacon within selected range. ";

// The note editor has 10 lines of 60 columns, both when a note is added and when a stored note is
// opened again.
constexpr int NOTE_LINES = 10;
constexpr int NOTE_WIDTH = 60;
constexpr int NOTE_TITLE_WIDTH = 30;

// The words of a list line, separated by blanks, tabs, CR or LF.
std::vector<std::string> words(std::string_view line)
{
    // Skips a run of separators, then takes the run that follows. The j > i check drops the empty
    // word at the end of a line, so "  f1\tc1  l1\r" gives exactly f1, c1 and l1. An embedded NUL
    // also counts as a separator, because strchr matches the string's terminator.
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::strchr(" \t\r\n", line[i]))
            i++;
        std::size_t j = i;
        while (j < line.size() && !std::strchr(" \t\r\n", line[j]))
            j++;
        if (j > i)
            out.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The search text without its trailing blanks; empty means "everything".
std::string search_text(const char *search)
{
    // A null search becomes the empty text, which holds() treats as matching every line.
    return search ? trim_right_text(search) : std::string();
}

bool holds(const std::string &text, const std::string &search)
{
    // Case-sensitive substring test.
    return search.empty() || text.find(search) != std::string::npos;
}

bool same_text_nocase(std::string_view a, std::string_view b)
{
    // Different lengths never match; otherwise the texts are compared byte by byte after toupper.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); i++)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The lines of a text read through the file layer (LF line ends).
std::vector<std::string> text_lines(const std::string &text)
{
    // A final "\n" adds no empty last line: "a\nb\n" gives a and b, while "a\n\nb" gives a, an
    // empty line and b. A CR before the LF stays in the line, so callers trim "\r" themselves.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A beacon line: frequency, call and locator (at least a square).
struct Beacon {
    std::string freq, call, loc;
};

bool parse_beacon(const std::string &line, Beacon &b)
{
    // A line beginning with '*' is a section header or the "*!" reduction marker, never a beacon.
    // A third word for which if_locator gives less than 4 is rejected, so every accepted beacon
    // yields a distance.
    if (line.empty() || line[0] == '*')
        return false;
    const std::vector<std::string> w = words(line);
    if (w.size() < 3 || if_locator(w[2].c_str()) < 4)
        return false;
    b.freq = w[0];
    b.call = w[1];
    b.loc = w[2];
    return true;
}

// Distance and bearings from station.locator; either bearing pointer may be null.
int qrb_from_own(const char *loc, int16_t *qte, int16_t *back)
{
    int16_t km = 0, a = 0, b = 0;
    get_qrb(station.locator, loc, &km, &a, &b);
    if (qte)
        *qte = a;
    if (back)
        *back = b;
    return km;
}

// A beacon chosen in the browser goes into the entry line.
int bcn_pick(const char *line)
{
    // The line is the fixed-column text of bcn_line: the frequency in columns 0–9, the call in
    // 11–20 and the locator in 22–27. A shorter line gives empty fields. The function always
    // returns 1.
    const std::string text = line;
    const std::string freq = trim_text(text.substr(0, 10));
    const std::string call = text.size() > 11 ? trim_text(text.substr(11, 10)) : "";
    const std::string loc = text.size() > 22 ? trim_text(text.substr(22, 6)) : "";
    // Without a current QSO record the pick does nothing.
    if (my.qso_current < 0 || my.qso_current >= LOGGEN_SIZE || !loggen[my.qso_current])
        return 1;
    // Behind a full table of QSOs the entry line takes nothing.
    if (!my.edit_active && my.qso_count >= QSO_SLOTS) {
        entry_new_call_loc(call.c_str(), loc.c_str(), 2);
        return 1;
    }
    QsoRecord *q = loggen[my.qso_current].get();
    // The received report is marked "BCN". atof gives 0 for a frequency it cannot read, so the rig
    // is tuned only for a positive value. The mode becomes CW only when bmp_number finds it in the
    // mode table.
    copy_text(q->rxRst, "BCN");
    q->freq = std::atof(freq.c_str());
    if (q->freq > 0)
        rig_tune(q->freq);
    const int cw = bmp_number(BMP_MODE, "CW");
    if (cw >= 0)
        q->mode = static_cast<int16_t>(cw);
    entry_new_call_loc(call.c_str(), loc.c_str(), 2);
    return 1;
}

// The rotator's keys in the beacon list: the highlighted beacon.
int bcn_key(uint16_t key, int shift, const char *line)
{
    // Keys that rot_key does not claim give 0 and are left to the list browser. The call and
    // locator come from the same columns bcn_pick reads.
    if (!rot_key(key, shift) || !line)
        return 0;
    const std::string text = line;
    const std::string call = text.size() > 11 ? trim_text(text.substr(11, 10)) : "";
    const std::string loc = text.size() > 22 ? trim_text(text.substr(22, 6)) : "";
    return rot_list_key(key, shift, call.c_str(), loc.c_str());
}

// State of the beacon list against locator L and distance D: 3 missing,
// 0 plain, 1 reduced for L and D, 2 reduced for another locator or distance.
int beacon_state(const std::string *text, bool exists, const char *own_locator, int distance)
{
    // The marker is the first line, "*!LOC;KM". For example, "*!JO60;300" checked against own
    // locator "jo60 " and distance 300 gives 1, because the locator is trimmed and compared
    // without case and the km must be equal. A "*!" line without ";" gives 2.
    if (!exists)
        return 3;
    if (text->compare(0, 2, "*!") != 0)
        return 0;
    const std::string first = text->substr(0, text->find('\n'));
    const std::size_t semi = first.find(';');
    if (semi == std::string::npos)
        return 2;
    const std::string loc = trim_text(first.substr(2, semi - 2), " \r");
    const int km = std::atoi(first.c_str() + semi + 1);
    return same_text_nocase(loc, trim_text(own_locator)) && km == distance ? 1 : 2;
}

// The reduced list from the full one: the marker, the section headers
// (a section left empty says so) and the beacons within distance km.
std::string reduced_list(const std::string &full, const char *own_locator, int distance)
{
    // The marker goes first so that beacon_state recognises the list later. Each '*' line closes
    // the section before it. For example, with sections A and B, a beacon at 120 km under A and
    // one at 450 km under B, and distance 300, the result is the marker, A, its beacon, B and
    // NO_BEACON_LINE. Beacons before the first header are kept by distance, but no "none" line is
    // added for them.
    char marker[64];
    std::snprintf(marker, sizeof marker, "*!%s;%d\n", own_locator, distance);
    std::string out = marker;
    bool section_open = false;
    int kept = 0;
    for (const std::string &raw : text_lines(full)) {
        const std::string line = trim_right_text(raw, "\r");
        if (!line.empty() && line[0] == '*') {
            if (section_open && kept == 0)
                out += std::string(NO_BEACON_LINE) + "\n";
            out += line + "\n";
            section_open = true;
            kept = 0;
            continue;
        }
        Beacon b;
        if (!parse_beacon(line, b))
            continue; // not a beacon, or a locator that gives no distance
        int16_t km = 0, qte = 0;
        get_qrb(own_locator, b.loc.c_str(), &km, &qte, nullptr);
        if (km <= distance) {
            out += line + "\n";
            kept++;
        }
    }
    if (section_open && kept == 0)
        out += std::string(NO_BEACON_LINE) + "\n";
    return out;
}

// The first `count` lines of an editor, without trailing blanks.
std::string editor_text(char **lines, int count)
{
    // Stops at count lines or at the first null line pointer, whichever comes first.
    std::string out;
    for (int k = 0; k < count && lines && lines[k]; k++)
        out += trim_right_text(lines[k]) + "\n";
    return out;
}

// Appends a note record to the note file of the title's year.
int note_save(const char *title, char **lines, int count)
{
    // The file name takes the first four characters of the title. The record starts with a "*\"
    // title line, which svf_info later uses to find records.
    const std::string path = std::string(logfile.log_dir) + "NOTE" + std::string(title).substr(0, 4) + ".TXT";
    const std::string record = std::string("*\\") + title + "\n" + editor_text(lines, count);
    if (!fs_append(path.c_str(), record, true)) {
        msg_update(1, "Can't open file !");
        return 0;
    }
    msg_update(0, "Save !");
    return 1;
}

// Asks the operator for a note title; false after Esc or for an empty title.
bool ask_note_title(std::string &title)
{
    char text[NOTE_TITLE_WIDTH + 1];
    space_fill(NOTE_TITLE_WIDTH, text);
    EditField f;
    f.width = NOTE_TITLE_WIDTH;
    f.type = ET_TEXT_SW;
    f.flags = EF_REPLACE;
    f.text = text;
    // Only a par_loop result of 1 accepts the title; any other result counts as cancelled.
    if (par_loop(" Note title ", 0, 0, nullptr, &f) != 1)
        return false;
    title = trim_text(text);
    return !title.empty();
}

// Runs a list browser and reports when it showed nothing.
int search_list(const char *search, const char *path, const char *title, LineFilter filter, LineSelect select,
                const char *none)
{
    // A missing file also shows the "none" message, because nothing was shown.
    int shown = 0;
    if (path && file_exist(path, nullptr, nullptr))
        shown = file_search(search_text(search).c_str(), path, title, 0, 0, 0, nullptr, filter, select);
    if (shown == 0)
        msg_update(0, none);
    return shown;
}

} // namespace

// ------------------------------------------------------------------ beacons

int bcn_line(const char *search, int, const char *line, std::string &out)
{
    Beacon b;
    if (!line || !parse_beacon(line, b))
        return 0;
    // The search matches the frequency, call or locator as a case-sensitive substring. The
    // frequency's integer MHz (144.050 gives 144) must have bit 4 set in band_of_fq's result. The
    // output columns are the ones bcn_pick and bcn_key read back.
    const std::string s = search_text(search);
    if (!s.empty() && !holds(b.freq, s) && !holds(b.call, s) && !holds(b.loc, s))
        return 0;
    const int32_t mhz = static_cast<int32_t>(std::atof(b.freq.c_str()));
    if (!(band_of_fq(0, mhz) & 4))
        return 0;
    int16_t qte = 0;
    const int km = qrb_from_own(b.loc.c_str(), &qte, nullptr);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%10.10s %-10.10s %-6.6s %5d km ->%3d", b.freq.c_str(), b.call.c_str(),
                  b.loc.c_str(), km, qte);
    out = buf;
    return 1;
}

int bcn_search(const char *search)
{
    // bcn_key is the browser's key function only during this search, and the previous one is
    // restored afterwards.
    const MenuKeyFn keys_before = menu_set_key_fn(bcn_key);
    const int shown = search_list(search, my.beacon_file, "BEACON SEARCH", bcn_line, bcn_pick, "No beacon found !");
    menu_set_key_fn(keys_before);
    return shown;
}

// Returns 0 when nothing changed, 1 when the beacon file was rewritten and -1 on a file error.
int bcn_reduction(const char *own_locator, int distance)
{
    if (!own_locator || distance < 0)
        return 0;
    std::string current;
    const bool exists = fs_exists(my.beacon_file);
    if (exists && !fs_read_file(my.beacon_file, &current, true))
        return -1;
    const int state = beacon_state(&current, exists, own_locator, distance);
    // Distance 0 restores the full list from BEACON_ORIGINAL unless the list is already plain.
    // With no beacon file and no original there is nothing to restore, so the result is 0.
    if (distance == 0) {
        if (state == 0)
            return 0;
        std::string full;
        if (!fs_read_file(BEACON_ORIGINAL, &full, true))
            return state == 3 ? 0 : -1;
        return fs_write_file(my.beacon_file, full, true) ? 1 : -1;
    }
    // Already reduced for this locator and distance, or no list at all: nothing to do.
    if (state == 1 || state == 3)
        return 0;
    // No distance can be measured from a locator that is not one.
    if (if_locator(own_locator) < 4)
        return 0;
    // Reducing a plain list first saves it as the original, so every later reduction, including
    // one for another locator or distance (state 2), starts from the full list. In state 2 without
    // an original the result is -1.
    if (state == 0 && !fs_write_file(BEACON_ORIGINAL, current, true))
        return -1;
    std::string full;
    if (!fs_read_file(BEACON_ORIGINAL, &full, true))
        return -1;
    return fs_write_file(my.beacon_file, reduced_list(full, own_locator, distance), true) ? 1 : -1;
}

int bcn_ans_reduction(const char *own_locator, int distance)
{
    char text[5];
    // The 5-byte buffer holds four digits and the NUL. A distance outside 0–9999 is offered as 0.
    std::snprintf(text, sizeof text, "%-4d", distance < 0 || distance > 9999 ? 0 : distance);
    EditField f;
    f.width = 4;
    f.type = ET_DIGITS;
    f.flags = EF_REPLACE;
    f.text = text;
    if (par_loop(" Only beacon < km ", 0, 0, nullptr, &f) != 1)
        return 0;
    // The range is stored before the reduction runs. The result is 1 even when bcn_reduction
    // fails.
    my.beacon_range = static_cast<int16_t>(std::atoi(text));
    bcn_reduction(own_locator, my.beacon_range);
    return 1;
}

// ---------------------------------------------------------------- geography

int geo_line(const char *search, int, const char *line, std::string &out)
{
    // Word 0 is the place name and word 1 its locator. The search is tried against the name only.
    if (!line || line[0] == '*')
        return 0;
    const std::vector<std::string> w = words(line);
    if (w.size() < 2 || !holds(w[0], search_text(search)) || if_locator(w[1].c_str()) < 4)
        return 0;
    int16_t qte = 0, back = 0;
    const int km = qrb_from_own(w[1].c_str(), &qte, &back);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%-20.20s %-6.6s %5d km ->%3d <-%3d", w[0].c_str(), w[1].c_str(), km, qte, back);
    out = buf;
    return 1;
}

int geo_search(const char *search)
{
    return search_list(search, my.geogra_file, "GEOGRAPHIC SEARCH", geo_line, nullptr,
                       "No hit in geographic search !");
}

// ----------------------------------------------------------------- logbooks

int logbook_line(const char *search, int, const char *line, std::string &out)
{
    if (!line)
        return 0;
    // A logbook line needs at least nine ";" fields, the first beginning with a digit. The search
    // may match field 0 or field 2. The shown line joins fields 0, 1, 2, 3, 5, 7 and 8.
    const std::vector<std::string> f = split_fields(line, ';');
    if (f.size() < 9 || f[0].empty() || !std::isdigit(static_cast<unsigned char>(f[0][0])))
        return 0;
    const std::string s = search_text(search);
    if (!holds(f[0], s) && !holds(f[2], s))
        return 0;
    out = f[0] + " " + f[1] + " " + f[2] + " " + f[3] + " " + f[5] + " " + f[7] + " " + f[8];
    return 1;
}

int logbook_search(const char *search)
{
    // Each pass lets the operator pick another year log. The hits of all searched logs are summed.
    const std::string pattern = std::string(logfile.log_dir) + "LOG_*.TXT";
    int shown = 0;
    for (bool first = true;; first = false) {
        char name[64] = "";
        const int n = list_file("Select logbook year", name, -1, -1, pattern.c_str(), 0, 1, sizeof name);
        if (n == 0) {
            // A station without any year log has nothing to search in.
            if (first && fs_find(pattern.c_str(), 0).empty())
                msg_update(0, "No hit in logbook search !");
            break;
        }
        const std::string path = std::string(logfile.log_dir) + name + ".TXT";
        shown += search_list(search, path.c_str(), "Logbook search", logbook_line, nullptr,
                             "No hit in logbook search !");
        // A single logbook is taken without asking: asking again would
        // never let the operator out.
        if (n == 1)
            break;
    }
    return shown;
}

// -------------------------------------------------------------------- notes

int add_info(int count, int width, const char *title, InfoSave save)
{
    char **lines = nullptr;
    const int r = edit_a_window(count, width, title, &lines);
    // The result is -1 for a negative editor result, save's result when the editor gave 1 and a
    // save function is set, and 0 otherwise.
    int result = r < 0 ? -1 : 0;
    if (r == 1 && save)
        result = save(title, lines, count);
    edit_a_window(count, width, title, &lines);
    return result;
}

int note_add()
{
    // Without a current QSO that has a time, the menu is skipped and choice stays 2, the
    // operator's own title. Choice 1 builds the title from the QSO's date text and its trimmed
    // call.
    const QsoRecord *q = my.qso_current >= 0 && my.qso_current < LOGGEN_SIZE ? loggen[my.qso_current].get() : nullptr;
    std::string title;
    int choice = 2;
    if (q && q->when) {
        static const char *const items[] = {"Title as qso call", "Enter own title", nullptr};
        choice = fixed_menu(-1, -1, 1, "Note title", items, 0);
        if (choice <= 0)
            return 0;
    }
    if (choice == 1) {
        title = std::string(str_datetime(0, q->when, nullptr)) + " " + trim_text(q->call);
    } else {
        std::string own;
        if (!ask_note_title(own))
            return 0;
        title = std::string(str_datetime(0, datetime(nullptr), nullptr)) + " " + own;
    }
    // Only a saved note gives 1.
    return add_info(NOTE_LINES, NOTE_WIDTH, title.c_str(), note_save) == 1 ? 1 : 0;
}

int note_disp(int)
{
    const std::string pattern = std::string(logfile.log_dir) + "NOTE*.TXT";
    char name[64] = "";
    // When nothing is selected, the message appears only if file_no_lst finds no note file at all.
    if (list_file("Select note file", name, -1, -1, pattern.c_str(), 0, 1, sizeof name) == 0) {
        if (file_no_lst(pattern.c_str(), 0) == 0)
            msg_update(0, "No information in note file !");
        return 0;
    }
    const std::string path = std::string(logfile.log_dir) + name + ".TXT";
    InfoFile desc;
    desc.path = path.c_str();
    desc.menu_title = "List of notes";
    desc.lines = NOTE_LINES;
    desc.width = NOTE_WIDTH;
    const int r = svf_info(&desc);
    // -1 from svf_info means no record header matched.
    if (r == -1)
        msg_update(0, "No information in note file !");
    return r == 1 ? 1 : 0;
}

int svf_info(const InfoFile *desc)
{
    // Returns -2 for a bad description or an unreadable file, -1 when no record matches, 0 when
    // cancelled, 1 when saved and -3 when the file cannot be written.
    if (!desc || !desc->path || desc->lines <= 0 || desc->width <= 0)
        return -2;
    std::string text;
    if (!fs_read_file(desc->path, &text, true)) {
        msg_update(1, "Can't open file !");
        return -2;
    }
    const std::vector<std::string> lines = text_lines(text);
    std::string filter;
    // Only the first word of the filter is used, as a case-sensitive substring of the record
    // title.
    if (desc->filter) {
        const std::vector<std::string> w = words(desc->filter);
        if (!w.empty())
            filter = w[0];
    }
    std::vector<std::size_t> heads;  // line index of each record header
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < lines.size(); i++) {
        if (lines[i].compare(0, 2, "*\\") != 0)
            continue;
        const std::string t = trim_right_text(lines[i].substr(2), " \r");
        if (!holds(t, filter))
            continue;
        heads.push_back(i);
        titles.push_back(t.substr(0, NOTE_WIDTH));
    }
    if (heads.empty())
        return -1;
    int choice = 1;
    // A single matching record opens without a menu. choice is 1-based, like fixed_menu's result.
    if (heads.size() > 1) {
        std::vector<const char *> texts;
        for (const std::string &t : titles)
            texts.push_back(t.c_str());
        texts.push_back(nullptr);
        choice = fixed_menu(-1, -1, 1, desc->menu_title ? desc->menu_title : "", texts.data(), 0);
        if (choice <= 0)
            return 0;
    }
    const std::size_t head = heads[choice - 1];
    // next is the line of the following record's header, or the end of the file.
    std::size_t next = head + 1;
    while (next < lines.size() && lines[next].compare(0, 2, "*\\") != 0)
        next++;
    // The record's lines into the editor; lines beyond the editor stay.
    std::vector<std::string> store(desc->lines);
    // The extra null pointer ends the list. store owns the width-padded buffers the editor writes
    // into, and it must outlive edit.
    std::vector<char *> edit(desc->lines + 1, nullptr);
    for (int k = 0; k < desc->lines; k++) {
        const std::size_t i = head + 1 + k;
        std::string l = i < next ? trim_right_text(lines[i], "\r") : "";
        l.resize(desc->width, ' ');
        store[k] = l;
        edit[k] = store[k].data();
    }
    if (edit_window(desc->lines, desc->width, titles[choice - 1].c_str(), edit.data()) != 1)
        return 0;
    std::string out;
    // The whole file is rebuilt: everything up to the header, then the edited lines, the record's
    // lines beyond the editor, and the rest of the file. A 3-line record in a 10-line editor is
    // written back with 10 lines, 7 of them empty, because editor_text emits every editor line.
    for (std::size_t i = 0; i <= head; i++)
        out += lines[i] + "\n";
    out += editor_text(edit.data(), desc->lines);
    for (std::size_t i = head + 1 + desc->lines; i < next; i++)
        out += lines[i] + "\n";
    for (std::size_t i = next; i < lines.size(); i++)
        out += lines[i] + "\n";
    // The whole file is rewritten, not only the record.
    if (!fs_write_file(desc->path, out, true)) {
        msg_update(1, "Can't open file !");
        return -3;
    }
    msg_update(0, "Information saved...");
    return 1;
}
