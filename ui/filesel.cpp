// File selection and help.
#include "ui/filesel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "ui/dialog_common.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/files.h"
#include "util/text.h"

namespace {

constexpr int PAGE_LINES = 18;
constexpr int LINE_MAX = 127;      // characters of a file line that are read
constexpr int SHOWN_MAX = 76;      // characters of a display line
constexpr int HELP_TOPICS = 25;
constexpr int HELP_TITLE = 40;
constexpr int HELP_WIDTH = 70;

// Frees a name table from file_lst when the scope ends.
struct NameTable {
    char **t = nullptr;
    ~NameTable() { file_lst(&t, nullptr, 0, 0, 0); }
    int count() const
    {
        int n = 0;
        while (t && t[n])
            n++;
        return n;
    }
};

// Reads one line of at most LINE_MAX characters (the rest of a longer line
// is skipped), without its line end. False at the end of the file.
bool read_line(FILE *fp, std::string &line)
{
    return read_text_line(fp, line, LINE_MAX);
}

// The selection state of file_select between the menu and its Ins/Del keys.
struct SelectKey {
    int kind = 0; // 0 Enter/Esc, 1 Ins, 2 Del
};
SelectKey select_key;

void on_ins(int)
{
    select_key.kind = 1;
}

void on_del(int)
{
    select_key.kind = 2;
}

// Ins: asks for a new name and hands it to the callback unless it exists.
void new_file(const char *title, const char *dir, const char *ext, const char *highlighted, FileSelectFn callback)
{
    char name[16] = "";
    if (!ask_filename(title, name))
        return;
    if (file_exist(name, dir, ext)) {
        std::string msg = std::string("New file ") + name + (ext ? ext : "") + " exist !";
        dlg_message(0, msg.c_str());
        return;
    }
    if (callback)
        callback(name, highlighted);
}

// Help index: the topics of a help file.
struct HelpTopic {
    std::string title;
    long pos = 0;  // file position of the topic's first text line
    int width = 0; // its longest text line, at most 70
};

// The shown part of a help text line: up to the first ";".
std::string help_text(const std::string &line)
{
    return line.substr(0, line.find(';'));
}

std::vector<HelpTopic> help_index(FILE *fp)
{
    std::vector<HelpTopic> topics;
    std::string line;
    bool more_topics = true;
    while (read_line(fp, line)) {
        if (line.compare(0, 2, "*\\") == 0) {
            if (static_cast<int>(topics.size()) == HELP_TOPICS) {
                more_topics = false;
                continue;
            }
            if (!more_topics)
                continue;
            HelpTopic t;
            t.title = line.substr(2, HELP_TITLE);
            to_doswin(0, t.title.data());
            t.pos = std::ftell(fp);
            topics.push_back(t);
        } else if (!line.empty() && line[0] == '*') {
            continue;
        } else if (!topics.empty() && more_topics) {
            int w = static_cast<int>(help_text(line).size());
            topics.back().width = std::min(HELP_WIDTH, std::max(topics.back().width, w));
        }
    }
    return topics;
}

// The help viewer's line filter: ends at the next topic, drops comments,
// shows a line up to its ";" padded to the topic's width (value).
int help_line(const char *, int value, const char *line, std::string &out)
{
    if (line[0] == '*' && line[1] == '\\')
        return -1;
    if (line[0] == '*')
        return 0;
    out = help_text(line).substr(0, HELP_WIDTH);
    if (static_cast<int>(out.size()) < value)
        out.resize(value, ' ');
    return 1;
}

} // namespace

int list_file(const char *title, char *dest, int row, int col, const char *pattern, int attrs, int order,
              int dest_size)
{
    NameTable names;
    file_lst(&names.t, pattern, attrs, order, 0);
    const int n = names.count();
    if (n == 0)
        return 0;
    int choice = 1;
    if (n > 1) {
        choice = fixed_menu(row, col, 1, title, names.t, 0);
        if (choice <= 0)
            return 0;
    }
    if (dest && dest_size > 0)
        std::snprintf(dest, dest_size, "%s", names.t[choice - 1]);
    return n;
}

int ask_filename(const char *title, char *dest)
{
    char text[9];
    std::snprintf(text, sizeof text, "%s", dest ? dest : "");
    EditField f;
    f.width = 8;
    f.type = ET_FILE;
    f.flags = EF_REPLACE;
    f.text = text;
    if (par_loop(title, 0, 0, nullptr, &f) != 1)
        return 0;
    if (text[0] == '\0' || text[0] == ' ')
        return 0;
    if (dest)
        std::snprintf(dest, 9, "%s", text);
    return 1;
}

// Deletes exactly the listed file dir + name + ext. The name is never used
// as a pattern: on Linux a name may hold '*' or '?', and a name cut at its
// first "." names another file, so only an existing exact name is removed.
static bool delete_listed(const std::string &name, const char *dir, const char *ext)
{
    if (name.find_first_of("*?") != std::string::npos)
        return false;
    const std::string path = std::string(dir ? dir : "") + name + (ext ? ext : "");
    return fs_exists(path.c_str()) && !fs_is_dir(path.c_str()) && fs_remove(path.c_str());
}

int file_select(const char *title, const char *current, const char *dir, const char *ext, int repeat,
                FileSelectFn callback)
{
    const std::string pattern = std::string(dir ? dir : "") + "*" + (ext ? ext : "");
    for (;;) {
        NameTable names;
        file_lst(&names.t, pattern.c_str(), 0, 1, 0);
        const int n = names.count();
        if (n == 0) {
            // Nothing to choose from: a new name at once.
            char name[16] = "";
            if (!ask_filename(title, name))
                return 0;
            if (file_exist(name, dir, ext)) {
                std::string msg = std::string("New file ") + name + (ext ? ext : "") + " exist !";
                dlg_message(0, msg.c_str());
            } else if (callback) {
                callback(name, nullptr);
            }
            if (!repeat)
                return 1;
            continue;
        }
        int select = 1;
        for (int i = 0; current && i < n; i++)
            if (std::strcmp(names.t[i], current) == 0)
                select = i + 1;
        select_key = {};
        int r = new_fixed_menu(-1, -1, select, title, names.t, 0, on_ins, on_del, nullptr);
        if (r <= 0)
            return 0;
        const std::string chosen = names.t[r - 1];
        if (select_key.kind == 1) {
            new_file(title, dir, ext, chosen.c_str(), callback);
        } else if (select_key.kind == 2) {
            const std::string file = chosen + (ext ? ext : "");
            const std::string q = " Delete " + file + " ? ";
            const char *lines[] = {q.c_str(), nullptr};
            if (msg_yes_no(lines) == 1) {
                if (callback)
                    callback(nullptr, chosen.c_str());
                if (delete_listed(chosen, dir, ext)) {
                    std::string msg = "Delete of " + file + " OK !";
                    dlg_message(0, msg.c_str());
                }
            }
        } else if (callback) {
            callback(chosen.c_str(), nullptr);
        }
        if (!repeat)
            return 1;
    }
}

int text_line(const char *a, int b, const char *line, std::string &out)
{
    (void)b;
    std::size_t n = std::strcspn(line, "\r\n");
    if (a && *a)
        n = std::min(n, std::strcspn(line, a));
    char buf[72];
    std::snprintf(buf, sizeof buf, "%-70.70s", std::string(line, n).c_str());
    out = buf;
    return 1;
}

int file_search(const char *search, const char *path, const char *title, int value, int from_low, int from_high,
                int *busy, LineFilter filter, LineSelect select)
{
    FILE *fp = nullptr;
    if (busy)
        *busy = 0;
    if (!path || !openfile(&fp, "rb", path, nullptr, nullptr))
        return 0;
    const long first = (static_cast<long>(from_high & 0xFFFF) << 16) | (from_low & 0xFFFF);
    long page_pos = first;
    int shown = 0;
    long furthest = -1; // start of the furthest page shown so far
    long back_pos = -1; // start of the page shown before PgDn
    long dead_end = -1; // a position behind which nothing more is shown
    for (;;) {
        // Read one page of display lines from page_pos.
        std::fseek(fp, page_pos, SEEK_SET);
        std::vector<std::string> lines;
        std::string line, out;
        bool at_end = false;
        while (static_cast<int>(lines.size()) < PAGE_LINES) {
            if (!read_line(fp, line)) {
                at_end = true;
                break;
            }
            to_doswin(0, line.data());
            int r = 1;
            if (filter) {
                out.clear();
                r = filter(search, value, line.c_str(), out);
            } else {
                out = line;
            }
            if (r < 0) {
                at_end = true;
                break;
            }
            if (r > 0) {
                if (static_cast<int>(out.size()) > SHOWN_MAX)
                    out.resize(SHOWN_MAX);
                lines.push_back(out);
            }
        }
        const long next_pos = std::ftell(fp);
        if (next_pos == dead_end)
            at_end = true;
        if (!at_end) {
            // A full page: is there anything behind it?
            int c = std::fgetc(fp);
            at_end = c == EOF;
        }
        if (lines.empty()) {
            // PgDn found only lines the filter drops: the page before
            // was the last one, show it again.
            if (back_pos < 0)
                break;
            dead_end = page_pos;
            page_pos = back_pos;
            back_pos = -1;
            continue;
        }
        if (page_pos > furthest) {
            furthest = page_pos;
            shown += static_cast<int>(lines.size());
        }
        std::vector<const char *> texts;
        for (const std::string &s : lines)
            texts.push_back(s.c_str());
        texts.push_back(nullptr);
        if (busy)
            *busy = 1;
        int r = ext_fixed_menu(-1, -1, 1, title, texts.data(), 0, nullptr, nullptr, nullptr);
        if (busy)
            *busy = 0;
        if (r == 0)
            break;
        back_pos = -1;
        if (r == -11) {
            if (!at_end) {
                back_pos = page_pos;
                page_pos = next_pos;
            }
        } else if (r == -10) {
            page_pos = first;
        } else if (r > 0 && select) {
            if (select(lines[r - 1].c_str()))
                break;
        }
    }
    std::fclose(fp);
    return shown;
}

int hl_select(const char *title, const char *path)
{
    FILE *fp = nullptr;
    if (!path || !openfile(&fp, "rb", path, nullptr, nullptr))
        return 0;
    const std::vector<HelpTopic> topics = help_index(fp);
    std::fclose(fp);
    if (topics.empty())
        return 0;
    std::vector<std::string> titles;
    for (const HelpTopic &t : topics) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%5.40s", t.title.c_str());
        titles.push_back(buf);
    }
    std::vector<const char *> texts;
    for (const std::string &s : titles)
        texts.push_back(s.c_str());
    texts.push_back(nullptr);
    int select = 1;
    for (;;) {
        int r = fixed_menu(-1, -1, select, title, texts.data(), 0);
        if (r <= 0)
            break;
        select = r;
        const HelpTopic &t = topics[r - 1];
        file_search(nullptr, path, t.title.c_str(), t.width, static_cast<int>(t.pos & 0xFFFF),
                    static_cast<int>((t.pos >> 16) & 0xFFFF), nullptr, help_line, nullptr);
    }
    return static_cast<int>(topics.size());
}

int view_text_file(const char *title, const char *path)
{
    FILE *fp = nullptr;
    if (!path || !*path || !openfile(&fp, "rb", path, nullptr, nullptr)) {
        char text[96];
        std::snprintf(text, sizeof text, "Can't open %.60s !", path ? path : "");
        msg_update(1, text);
        return 0;
    }
    std::fclose(fp);
    if (hl_select(title, path) > 0)
        return 1;
    file_search(nullptr, path, title, 0, 0, 0, nullptr, text_line, nullptr);
    return 1;
}

void sel_view_file(const char *dir, int row, int col)
{
    const std::string pattern = std::string(dir ? dir : "") + "*.TXT";
    for (bool first = true;; first = false) {
        char name[64] = "";
        int n = list_file(" View file ", name, row, col, pattern.c_str(), 0, 1, sizeof name);
        if (n == 0) {
            // An empty directory says so; Esc in the list just ends it.
            if (first && fs_find(pattern.c_str(), 0).empty())
                msg_update(1, "No text file to view !");
            return;
        }
        const std::string path = std::string(dir ? dir : "") + name + ".TXT";
        const std::string title = std::string(" ") + name + ".TXT ";
        view_text_file(title.c_str(), path.c_str());
        // A single file is shown without a list: showing it again would
        // never let the operator out.
        if (n == 1)
            return;
    }
}
