// Whole-line reading with a length limit: line ends of both kinds, long
// lines cut without spilling into the next, the last line without its end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "util/text.h"

namespace {

// Writes content into a temporary file, rewinds it, and collects every line until read_text_line
// returns false.
std::vector<std::string> read_all(const std::string &content, std::size_t max)
{
    FILE *fp = std::tmpfile();
    EXPECT_NE(nullptr, fp);
    std::fwrite(content.data(), 1, content.size(), fp);
    std::rewind(fp);
    std::vector<std::string> lines;
    std::string line;
    while (read_text_line(fp, line, max))
        lines.push_back(line);
    std::fclose(fp);
    return lines;
}

TEST(ReadTextLine, Cases)
{
    struct Case {
        const char *name;
        std::string content;
        std::size_t max;
        std::vector<std::string> lines;
    };
    // A line longer than max keeps its first max characters and the rest up to its line end is
    // skipped, so "abcdefgh\n" with max 3 gives "abc" and the next line is "ij"; a CR counts as
    // part of the line end only when an LF follows it.
    const Case cases[] = {
        {"empty file", "", 10, {}},
        {"LF lines", "ab\ncd\n", 10, {"ab", "cd"}},
        {"CR LF lines", "ab\r\ncd\r\n", 10, {"ab", "cd"}},
        {"last line without end", "ab\ncd", 10, {"ab", "cd"}},
        {"empty lines kept", "\n\r\nx\n", 10, {"", "", "x"}},
        {"long line cut, rest skipped", "abcdefgh\nij\n", 3, {"abc", "ij"}},
        {"line of exactly max with CR LF", "abc\r\nd\n", 3, {"abc", "d"}},
        {"a lone CR inside stays", "a\rb\n", 10, {"a\rb"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.lines, read_all(c.content, c.max)) << c.name;
}

// The field is filled with 'x' first so that a missing terminator would show; copy_text fits at
// most 5 characters and the terminator into the 6-byte field.
TEST(CopyText, CutsToTheFieldAndAlwaysTerminates)
{
    struct Case {
        const char *name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"fits", "ABC", "ABC"},
        {"exactly fills", "ABCDE", "ABCDE"},
        {"cut to fit", "ABCDEFGH", "ABCDE"},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        char field[6];
        std::memset(field, 'x', sizeof field);
        copy_text(field, c.text);
        EXPECT_EQ(c.expected, std::string(field)) << c.name;
    }
}

TEST(SplitFields, Cases)
{
    struct Case {
        const char *name;
        std::string line;
        char sep;
        std::vector<std::string> fields;
    };
    // A trailing separator yields a trailing empty field, an empty line yields one empty field,
    // and the first CR or LF ends the line.
    const Case cases[] = {
        {"plain", "144;145;2M", ';', {"144", "145", "2M"}},
        {"empty fields kept", "a;;b;", ';', {"a", "", "b", ""}},
        {"empty line", "", ';', {""}},
        {"other separator", "Sweden:14:18:EU", ':', {"Sweden", "14", "18", "EU"}},
        {"line end stops", "a;b\r\nc;d", ';', {"a", "b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.fields, split_fields(c.line, c.sep)) << c.name;
}

TEST(TrimText, Cases)
{
    struct Case {
        const char *name;
        std::string text;
        std::string chars;
        std::string both;
        std::string right;
    };
    // trim_text removes the given characters from both ends and trim_right_text only from the
    // right; inner characters stay, and without a set only blanks are removed (the last two
    // checks).
    const Case cases[] = {
        {"blanks both ends", "  144M  ", " ", "144M", "  144M"},
        {"inner blanks stay", " a b ", " ", "a b", " a b"},
        {"only blanks", "   ", " ", "", ""},
        {"empty", "", " ", "", ""},
        {"tabs when told", "\t SM \t", " \t", "SM", "\t SM"},
        {"tabs kept otherwise", "\tSM\t", " ", "\tSM\t", "\tSM\t"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.both, trim_text(c.text, c.chars)) << c.name;
        EXPECT_EQ(c.right, trim_right_text(c.text, c.chars)) << c.name;
    }
    EXPECT_EQ("x", trim_text(" x "));
    EXPECT_EQ(" x", trim_right_text(" x "));
}

} // namespace
