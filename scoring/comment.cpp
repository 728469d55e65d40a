// The contest comments: editing and printing of COMMENT.SAV and COMMENT2.SAV.
#include "scoring/comment.h"

#include <cstring>

#include "model/config.h"
#include "model/settings.h"
#include "lists/dxcc.h"
#include "ui/edit.h"
#include "util/files.h"

namespace {

// True when the own call is Swedish: its country is the one of the SM0 calls.
bool own_call_swedish()
{
    // A call whose country is unknown (-1) never counts as Swedish, even if the "SM0" lookup were
    // also to give -1.
    const int own = dxcc_number(station.call);
    return own != -1 && own == dxcc_number("SM0");
}

} // namespace

std::string comment_path(int which)
{
    // A nonzero `which` selects the main file. The name is appended straight to `contest_dir`, so
    // that string has to end with its path separator.
    return std::string(logfile.contest_dir) + (which ? "COMMENT.SAV" : "COMMENT2.SAV");
}

int ed_comment(int which)
{
    const char *title = which ? " Edit main contest comment " : " Edit secondary contest comment ";
    const std::string path = comment_path(which);
    return edit_f_window(COMMENT_LINES, COMMENT_WIDTH, title, path.c_str());
}

std::vector<std::string> comment_lines(int which, int edi)
{
    std::vector<std::string> out;
    const std::string path = comment_path(which);
    if (!file_exist(path.c_str(), nullptr, nullptr))
        return out;
    // Passing a null title reads the file into COMMENT_LINES line buffers. The matching call near
    // the end gives the same buffers back.
    char **lines = edit_fr_window(COMMENT_LINES, COMMENT_WIDTH, nullptr, path.c_str());
    if (!lines)
        return out;
    int count = COMMENT_LINES;
    // Only trailing lines made of blanks are dropped; blank lines between text lines stay. For
    // example, 15 lines whose last 12 are blank leave a count of 3.
    while (count > 0 && lines[count - 1][std::strspn(lines[count - 1], " ")] == '\0')
        --count;
    // The Swedish 7-bit form is used only for EDI output. Other output takes the Windows code page
    // instead.
    const bool swedish = edi && own_call_swedish();
    for (int k = 0; k < count; ++k) {
        char *line = lines[k];
        if (edi) {
            if (swedish)
                to_ascii7sm(line);
            else
                to_ascii7(line);
        } else {
            to_doswin(1, line);
        }
        // The line is cut at the first CR or LF, so a stored line end never reaches the output.
        line[std::strcspn(line, "\r\n")] = '\0';
        strip_string(line);
        std::string text = line;
        // A remark line must not look like the start of a section.
        if (edi && !text.empty() && text[0] == '[')
            text.insert(0, 1, ' ');
        out.push_back(std::move(text));
    }
    // The buffers are handed back only after every line has been copied into `out`, because `line`
    // points into them.
    edit_fr_window(0, 0, lines, nullptr);
    return out;
}

int pr_comment(FILE *fp, int which, int edi)
{
    if (!fp)
        return 0;
    int written = 0;
    for (const std::string &line : comment_lines(which, edi)) {
        std::fprintf(fp, "%s\n", line.c_str());
        ++written;
    }
    return written;
}
