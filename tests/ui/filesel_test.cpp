// File selection in a real temporary directory, the paged text browser and
// the help viewer over a small help file.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "ui/filesel.h"
#include "ui_test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string help_fixture = std::string(DORVEN_TEST_DATA) + "/ui/HELP.TXT";

class Files : public UiTest {
protected:
    // A directory of its own for each run, so that test programs running at
    // the same time never share (or remove) each other's files.
    std::unique_ptr<TempWorkDir> tmp;
    void SetUp() override
    {
        UiTest::SetUp();
        tmp = std::make_unique<TempWorkDir>();
        fs::create_directories("LISTS");
    }
    void TearDown() override
    {
        tmp.reset();
        UiTest::TearDown();
    }
    static void make(const std::string &name, const std::string &text = "x\n")
    {
        std::ofstream(name, std::ios::binary) << text;
    }
};

struct Call {
    std::string name, other;
};
std::vector<Call> cb_calls;

int record(const char *name, const char *other)
{
    cb_calls.push_back({name ? name : "(null)", other ? other : "(null)"});
    // A new name becomes a file, as the callers of the selection do.
    if (name && other != nullptr)
        std::ofstream(std::string("LISTS/") + name + ".TXT") << "new\n";
    else if (name && cb_calls.size() > 0 && std::string(name) == "NEWONE")
        std::ofstream(std::string("LISTS/") + name + ".TXT") << "new\n";
    return 1;
}

TEST_F(Files, ListFileTakesASingleNameWithoutAsking)
{
    fs::create_directories("20240906.LOG");
    char dest[13] = "";
    EXPECT_EQ(1, list_file(" Date ", dest, 3, 3, "*.LOG", 0x10, 1));
    EXPECT_STREQ("20240906", dest);
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_EQ(0, list_file(" Date ", dest, 3, 3, "*.XYZ", 0, 1));
}

TEST_F(Files, ListFileChoosesFromSeveral)
{
    make("LISTS/BEACON.TXT");
    make("LISTS/GEO.TXT");
    make("LISTS/ALPHA.TXT");
    char dest[13] = "";
    RUN_OPEN(list_file(" List ", dest, 3, 3, "LISTS\\*.TXT", 0, 0));
    EXPECT_EQ(3, row_of("A: GEO"));   // descending
    EXPECT_EQ(5, row_of("C: ALPHA"));
    restart();
    headless_type("b");
    EXPECT_EQ(3, list_file(" List ", dest, 3, 3, "LISTS\\*.TXT", 0, 0));
    EXPECT_STREQ("BEACON", dest);
    headless_key(KEY_ESC);
    EXPECT_EQ(0, list_file(" List ", dest, 3, 3, "LISTS\\*.TXT", 0, 0));
}

TEST_F(Files, AskFilename)
{
    char dest[9] = "OLD";
    headless_type("new.1-x");
    headless_key(KEY_ENTER);
    EXPECT_EQ(1, ask_filename(" Name ", dest));
    EXPECT_STREQ("NEW1-X", dest);
    headless_key(0x1100);  // Alt-W: empty
    headless_key(KEY_ENTER);
    EXPECT_EQ(0, ask_filename(" Name ", dest));
    headless_key(KEY_ESC);
    EXPECT_EQ(0, ask_filename(" Name ", dest));
    EXPECT_STREQ("NEW1-X", dest);
}

TEST_F(Files, FileSelectEnterInsAndDel)
{
    make("LISTS/ONE.TXT");
    make("LISTS/TWO.TXT");
    cb_calls.clear();
    // Current name preselected; Enter hands it over.
    headless_key(KEY_ENTER);
    EXPECT_EQ(1, file_select(" Lists ", "TWO", "LISTS\\", ".TXT", 0, record));
    ASSERT_EQ(1u, cb_calls.size());
    EXPECT_EQ("TWO", cb_calls[0].name);
    EXPECT_EQ("(null)", cb_calls[0].other);

    // Ins: a new name, with the highlighted one; the list comes again.
    cb_calls.clear();
    headless_key(KEY_INS);
    headless_type("three");
    headless_key(KEY_ENTER);
    RUN_OPEN(file_select(" Lists ", "ONE", "LISTS\\", ".TXT", 1, record));
    ASSERT_EQ(1u, cb_calls.size());
    EXPECT_EQ("THREE", cb_calls[0].name);
    EXPECT_EQ("ONE", cb_calls[0].other);
    EXPECT_TRUE(fs::exists("LISTS/THREE.TXT"));
    EXPECT_GT(row_of("B: THREE"), 0);

    // Ins with a name that exists calls nothing and says so.
    restart();
    ASSERT_EQ(1, setup_win_msg(1));
    cb_calls.clear();
    headless_key(KEY_INS);
    headless_type("one");
    headless_key(KEY_ENTER);
    headless_key(KEY_ESC);
    EXPECT_EQ(0, file_select(" Lists ", "ONE", "LISTS\\", ".TXT", 1, record));
    EXPECT_TRUE(cb_calls.empty());
    EXPECT_NE(std::string::npos, headless_line(23).find("New file ONE.TXT exist !"));

    // Del asks, then calls back and deletes the file.
    cb_calls.clear();
    headless_keys({{KEY_DOWN}, {KEY_DEL}});
    RUN_OPEN(file_select(" Lists ", "ONE", "LISTS\\", ".TXT", 1, record));
    EXPECT_GT(row_of("Delete THREE.TXT ?"), 0);
    EXPECT_TRUE(cb_calls.empty());
    restart();
    ASSERT_EQ(1, setup_win_msg(1));
    headless_keys({{KEY_DOWN}, {KEY_DEL}, {'n'}, {KEY_DOWN}, {KEY_DEL}, {'y'}, {KEY_ESC}});
    EXPECT_EQ(0, file_select(" Lists ", "ONE", "LISTS\\", ".TXT", 1, record));
    ASSERT_EQ(1u, cb_calls.size());
    EXPECT_EQ("(null)", cb_calls[0].name);
    EXPECT_EQ("THREE", cb_calls[0].other);
    EXPECT_FALSE(fs::exists("LISTS/THREE.TXT"));
    EXPECT_TRUE(fs::exists("LISTS/TWO.TXT"));
    EXPECT_NE(std::string::npos, headless_line(23).find("Delete of THREE.TXT OK !"));
    setup_win_msg(0);
}

// Del removes exactly the file the list showed: a name holding a wildcard
// is never taken as a pattern, and a name cut at its first "." never
// removes another file.
TEST_F(Files, FileSelectDelRemovesOnlyTheListedFile)
{
    make("LISTS/A.TXT");
    make("LISTS/A*.TXT");
    make("LISTS/AB.TXT");
    make("LISTS/B.C.TXT");
    make("LISTS/BX.TXT");
    // The list is A, A*, AB, B, BX: Del on "A*" (second line) with yes.
    headless_keys({{KEY_DOWN}, {KEY_DEL}, {'y'}, {KEY_ESC}});
    EXPECT_EQ(0, file_select(" Lists ", "A", "LISTS\\", ".TXT", 1, nullptr));
    EXPECT_TRUE(fs::exists("LISTS/A.TXT"));
    EXPECT_TRUE(fs::exists("LISTS/AB.TXT"));
    EXPECT_TRUE(fs::exists("LISTS/A*.TXT"));
    // Del on "B" (from B.C.TXT; no B.TXT exists) removes nothing.
    headless_keys({{KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}, {KEY_DEL}, {'y'}, {KEY_ESC}});
    EXPECT_EQ(0, file_select(" Lists ", "A", "LISTS\\", ".TXT", 1, nullptr));
    EXPECT_TRUE(fs::exists("LISTS/B.C.TXT"));
    EXPECT_TRUE(fs::exists("LISTS/BX.TXT"));
    // Del on "AB" removes AB.TXT and nothing else.
    headless_keys({{KEY_DOWN}, {KEY_DOWN}, {KEY_DEL}, {'y'}, {KEY_ESC}});
    EXPECT_EQ(0, file_select(" Lists ", "A", "LISTS\\", ".TXT", 1, nullptr));
    EXPECT_FALSE(fs::exists("LISTS/AB.TXT"));
    EXPECT_TRUE(fs::exists("LISTS/A.TXT"));
    EXPECT_TRUE(fs::exists("LISTS/A*.TXT"));
}

TEST_F(Files, FileSelectOnAnEmptyListAsksForANewName)
{
    cb_calls.clear();
    headless_type("newone");
    headless_key(KEY_ENTER);
    headless_key(KEY_ESC);
    EXPECT_EQ(0, file_select(" Lists ", "", "LISTS\\", ".TXT", 1, record));
    ASSERT_EQ(1u, cb_calls.size());
    EXPECT_EQ("NEWONE", cb_calls[0].name);
    EXPECT_EQ("(null)", cb_calls[0].other);
    headless_key(KEY_ESC);
    fs::remove("LISTS/NEWONE.TXT");
    EXPECT_EQ(0, file_select(" Lists ", "", "LISTS\\", ".TXT", 1, record));
}

TEST_F(Files, TextLine)
{
    std::string out;
    EXPECT_EQ(1, text_line(nullptr, 0, "abc;def\r\n", out));
    EXPECT_EQ(std::string("abc;def") + std::string(63, ' '), out);
    text_line(";", 0, "abc;def\n", out);
    EXPECT_EQ(std::string("abc") + std::string(67, ' '), out);
    text_line(nullptr, 0, std::string(90, 'x').c_str(), out);
    EXPECT_EQ(std::string(70, 'x'), out);
}

TEST_F(Files, BrowserPagesOf18)
{
    std::string text;
    for (int i = 1; i <= 40; i++)
        text += "Line " + std::to_string(i) + "\r\n";
    make("LONG.TXT", text);
    int busy = -1;
    RUN_OPEN(file_search(nullptr, "LONG.TXT", " Long ", 0, 0, 0, &busy, text_line, nullptr));
    EXPECT_EQ(1, busy);
    EXPECT_GT(row_of("Line 18 "), 0);
    EXPECT_EQ(-1, row_of("Line 19 "));
    EXPECT_EQ(row_of(" Long "), row_of("Line 1 ") - 1);

    struct Step {
        std::vector<uint16_t> keys;
        const char *first, *last;
    } steps[] = {
        {{KEY_PGDN}, "Line 19 ", "Line 36 "},
        {{KEY_PGDN, KEY_PGDN}, "Line 37 ", "Line 40 "},
        {{KEY_PGDN, KEY_PGDN, KEY_PGDN}, "Line 37 ", "Line 40 "},  // stays on the last page
        {{KEY_PGDN, KEY_PGDN, KEY_PGUP}, "Line 1 ", "Line 18 "},   // back to the first page
    };
    for (const Step &s : steps) {
        restart();
        for (uint16_t k : s.keys)
            headless_key(k);
        RUN_OPEN(file_search(nullptr, "LONG.TXT", " Long ", 0, 0, 0, nullptr, text_line, nullptr));
        EXPECT_GT(row_of(s.first), 0) << s.first;
        EXPECT_GT(row_of(s.last), 0) << s.last;
        EXPECT_EQ(row_of(s.first) + static_cast<int>(std::string(s.last) == "Line 40 " ? 3 : 17),
                  row_of(s.last));
    }
    restart();
    headless_keys({{KEY_PGDN}, {KEY_PGDN}, {KEY_ESC}});
    EXPECT_EQ(40, file_search(nullptr, "LONG.TXT", " Long ", 0, 0, 0, &busy, text_line, nullptr));
    EXPECT_EQ(0, busy);
    EXPECT_EQ(0, file_search(nullptr, "MISSING.TXT", " Long ", 0, 0, 0, &busy, text_line, nullptr));
}

int keep_even(const char *search, int, const char *line, std::string &out)
{
    std::string s(line);
    if (s.find(search) == std::string::npos)
        return 0;
    out = "> " + s;
    return 1;
}
std::string picked;
int pick(const char *line)
{
    picked = line;
    return 1;
}

TEST_F(Files, BrowserFilterAndSelect)
{
    make("BCN.TXT", "144.412 SK4MPI\r\n432.430 OH1X\r\n144.490 SK7VHF\r\n");
    picked.clear();
    headless_keys({{KEY_DOWN}, {KEY_ENTER}});
    EXPECT_EQ(2, file_search("144", "BCN.TXT", " Beacons ", 0, 0, 0, nullptr, keep_even, pick));
    EXPECT_EQ("> 144.490 SK7VHF", picked.substr(0, 16));
    // From a byte position given in two halves: the second line on.
    headless_key(KEY_ESC);
    EXPECT_EQ(2, file_search(nullptr, "BCN.TXT", " B ", 0, 16, 0, nullptr, nullptr, nullptr));
}

TEST_F(Files, HelpViewerTopicsAndText)
{
    RUN_OPEN(hl_select(" Help ", help_fixture.c_str()));
    EXPECT_EQ(row_of(" Help ") + 1, row_of("A:  Keys"));
    EXPECT_GT(row_of("B: Menus"), 0);
    EXPECT_GT(row_of("C: Last topic"), 0);
    EXPECT_EQ(-1, row_of("before the first topic"));

    restart();
    headless_type("a");
    RUN_OPEN(hl_select(" Help ", help_fixture.c_str()));
    // The topic's lines up to ";", padded to its longest line; no comments,
    // nothing of the next topic.
    int r = row_of("Enter saves the QSO");
    ASSERT_GT(r, 0);
    EXPECT_EQ(-1, row_of("remark"));
    EXPECT_EQ(r + 1, row_of("Esc leaves"));
    EXPECT_EQ(-1, row_of("a comment"));
    EXPECT_EQ(-1, row_of("Alt and a letter"));
    EXPECT_EQ(r - 1, row_of("Keys"));  // the topic title above
    int c = col_of(r, "Enter");
    EXPECT_EQ('\xB3', headless_text(r)[c + 19 + 1]);  // 19 wide, a blank, the border

    restart();
    headless_type("b");
    RUN_OPEN(hl_select(" Help ", help_fixture.c_str()));
    r = row_of("Long: ");
    ASSERT_GT(r, 0);
    EXPECT_EQ(-1, row_of("TAIL"));  // cut at 70
    EXPECT_EQ(-1, row_of("Only line"));

    restart();
    headless_keys({{'c'}, {KEY_ESC}, {KEY_ESC}});
    EXPECT_EQ(3, hl_select(" Help ", help_fixture.c_str()));
    EXPECT_EQ(0, hl_select(" Help ", "NO_SUCH.TXT"));
}

TEST_F(Files, ViewFileUsesTheHelpViewerOrTheBrowser)
{
    fs::create_directories("TEXT");
    make("TEXT/PLAIN.TXT", "no topics here;all of it\r\n* not a comment in a plain text\r\n");
    fs::copy_file(help_fixture, "TEXT/HELP.TXT");
    headless_type("b");  // PLAIN
    RUN_OPEN(sel_view_file("TEXT\\", -1, -1));
    EXPECT_GT(row_of("no topics here;all of it"), 0);
    EXPECT_GT(row_of("* not a comment"), 0);
    EXPECT_GT(row_of(" PLAIN.TXT "), 0);

    restart();
    headless_type("a");  // HELP: its topics
    RUN_OPEN(sel_view_file("TEXT\\", -1, -1));
    EXPECT_GT(row_of("A:  Keys"), 0);

    // Esc in the file's view returns to the list; Esc there ends.
    restart();
    headless_keys({{'b'}, {KEY_ESC}, {KEY_ESC}});
    sel_view_file("TEXT\\", -1, -1);
    EXPECT_EQ(0, headless_keys_left());
    // A single file is shown once.
    fs::remove("TEXT/HELP.TXT");
    headless_key(KEY_ESC);
    sel_view_file("TEXT\\", -1, -1);
    EXPECT_EQ(0, headless_keys_left());
}

TEST_F(Files, ViewingNothingSaysSo)
{
    setup_win_msg(1);
    // A file that cannot be opened is named on the message line.
    EXPECT_EQ(0, view_text_file(" Missing ", "INFO\\NO_SUCH.TXT"));
    EXPECT_GT(row_of("Can't open INFO\\NO_SUCH.TXT !"), 0) << headless_screen();
    // A text without topics is shown whole in the browser.
    fs::create_directories("TEXT");
    make("TEXT/LIST.TXT", "144.430 GB3VHF JO01DH\r\n");
    RUN_OPEN(view_text_file(" Beacon list ", "TEXT\\LIST.TXT"));
    EXPECT_GT(row_of("144.430 GB3VHF JO01DH"), 0);
    EXPECT_GT(row_of(" Beacon list "), 0);

    // A directory without any text file says so; Esc in a list says nothing.
    restart();
    setup_win_msg(1);
    fs::create_directories("EMPTY");
    sel_view_file("EMPTY\\", -1, -1);
    EXPECT_GT(row_of("No text file to view !"), 0) << headless_screen();
    restart();
    setup_win_msg(1);
    make("TEXT/OTHER.TXT");
    headless_key(KEY_ESC);
    sel_view_file("TEXT\\", -1, -1);
    EXPECT_EQ(-1, row_of("No text file to view !"));
    setup_win_msg(0);
}

} // namespace

namespace {

char file_var[9] = "ONE";
std::vector<std::string> file_cb;
int file_cb_fn(const char *name, const char *other)
{
    file_cb.push_back(std::string(name ? name : "-") + "/" + (other ? other : "-"));
    return 1;
}

TEST_F(Files, SetupMenuFileLine)
{
    make("LISTS/ONE.TXT");
    make("LISTS/TWO.TXT");
    SmFile desc{file_var, " Call file ", "LISTS\\", ".TXT", 0, file_cb_fn, sizeof file_var};
    SmItem line{SM_FILE, "Call file", "Ff", 0, &desc};
    SmItem *items[] = {&line, nullptr};
    SmMenu menu{" Info ", 1, 0, items, 0, 0, 0};
    file_cb.clear();
    RUN_OPEN(sm_menu(&menu));
    EXPECT_GT(row_of("Call file.. ONE"), 0);
    restart();
    headless_keys({{'f'}, {'b'}});  // the line, then TWO from the list
    RUN_OPEN(sm_menu(&menu));
    EXPECT_STREQ("TWO", file_var);
    EXPECT_EQ((std::vector<std::string>{"TWO/-"}), file_cb);
    EXPECT_GT(row_of("Call file.. TWO"), 0);  // the menu shows the new value
}

} // namespace

namespace {

// A help topic of exactly one full page followed by the next topic: PgDn
// finds nothing more to show and stays on the page instead of leaving.
TEST_F(Files, PgDnAfterTheLastFullPageStays)
{
    std::string text = "*\\Full page\r\n";
    for (int i = 1; i <= 18; i++)
        text += "Topic line " + std::to_string(i) + "\r\n";
    text += "* a comment\r\n*\\Next topic\r\nNot of the first topic\r\n";
    make("FULL.TXT", text);
    headless_keys({{'a'}, {KEY_PGDN}});
    RUN_OPEN(hl_select(" Help ", "FULL.TXT"));
    EXPECT_GT(row_of("Topic line 1 "), 0);
    EXPECT_EQ(row_of("Topic line 1 ") + 17, row_of("Topic line 18"));
    EXPECT_EQ(-1, row_of("Not of the first"));

    // The same with a filter that drops every line behind the first page;
    // PgUp and PgDn go on working, Esc ends.
    restart();
    std::string plain;
    for (int i = 1; i <= 25; i++)
        plain += (i <= 18 ? "144 line " : "432 line ") + std::to_string(i) + "\r\n";
    make("BANDS.TXT", plain);
    headless_keys({{KEY_PGDN}, {KEY_PGDN}, {KEY_PGUP}, {KEY_PGDN}});
    RUN_OPEN(file_search("144", "BANDS.TXT", " Bands ", 0, 0, 0, nullptr, keep_even, nullptr));
    EXPECT_GT(row_of("> 144 line 1 "), 0);
    EXPECT_GT(row_of("> 144 line 18"), 0);
    restart();
    headless_keys({{KEY_PGDN}, {KEY_ESC}});
    EXPECT_EQ(18, file_search("144", "BANDS.TXT", " Bands ", 0, 0, 0, nullptr, keep_even, nullptr));
    EXPECT_EQ(0, headless_keys_left());
}

} // namespace

namespace {

// The screens of the name dialog and of the file list: titles in the top
// border, the Ins/Del bottom line, the current name highlighted.
TEST_F(Files, NameDialogAndFileListScreens)
{
    char dest[9] = "OLD";
    RUN_OPEN(ask_filename(" New name ", dest));
    const int t = row_of(" New name ");
    EXPECT_EQ(10, t);
    EXPECT_EQ(11, row_of("OLD     "));
    // A window of 12 columns at (76 - 12) / 2, the field centred under the title.
    EXPECT_EQ('\xDA', headless_text(t)[31]);
    EXPECT_EQ('\xBF', headless_text(t)[44]);
    EXPECT_EQ(34, col_of(11, "OLD"));
    EXPECT_EQ(34, kit_screen_cursor_col());  // the first key replaces: cursor at 0

    restart();
    make("LISTS/ONE.TXT");
    make("LISTS/TWO.TXT");
    make("LISTS/SIX.TXT");
    RUN_OPEN(file_select(" Lists ", "SIX", "LISTS\\", ".TXT", 0, record));
    const int first = row_of("A: ONE");
    ASSERT_GT(first, 0);
    EXPECT_EQ(first - 1, row_of(" Lists "));
    EXPECT_EQ(first + 1, row_of("B: SIX"));
    EXPECT_EQ(first + 3, row_of(" Ins Del "));  // the bottom border under 3 lines
    const int c = col_of(first + 1, "B: SIX");
    EXPECT_EQ(4, headless_attr(first + 1, c + 3) >> 4);  // SIX highlighted
    EXPECT_EQ(7, headless_attr(first, c + 3) >> 4);
    EXPECT_EQ(0x74, headless_attr(first, c));             // the hot letter A
}

} // namespace
