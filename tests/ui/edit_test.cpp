// The field editor: typing into each field type, editing keys, the
// first-key-replaces flag; the input dialog, the boxes and the multi-line
// editor driven by scripted keys.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/fs.h"
#include "tests/support/temp_dir.h"
#include "ui_test_support.h"

namespace {

// A field over its own buffer.
struct Field {
    char buf[32];
    EditField f;
    Field(int type, int width, const char *text = "", int flags = 0)
    {
        std::snprintf(buf, sizeof buf, "%s", text);
        space_cat(width, buf);
        f.type = type;
        f.width = width;
        f.flags = flags;
        f.text = buf;
    }
    std::string text() const { return std::string(buf); }
    // Types each character of s as its key.
    void type(const std::string &s)
    {
        for (char c : s)
            editor(key_code_for_char(static_cast<uint8_t>(c)), 0, &f);
    }
};

struct TypeCase {
    int type;
    std::string typed;
    std::string expect; // the field (width 6) after typing
};

class FieldTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(FieldTypes, ConvertAndRefuse)
{
    const TypeCase &c = GetParam();
    Field fl(c.type, 6);
    fl.type(c.typed);
    EXPECT_EQ(c.expect, fl.text()) << "type " << c.type << " typed '" << c.typed << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Editor, FieldTypes,
    ::testing::Values(TypeCase{ET_CALL, "a1-,", "A1/?  "},        // call: upper case, "-" -> "/", "," -> "?"
                      TypeCase{ET_CALL, "s m.#", "SM.   "},       // blanks and "#" refused
                      TypeCase{ET_DIGITS, "1a2-", "12    "},      // digits only
                      TypeCase{ET_SIGNED, "-1a2", "-12   "},      // digits and "-"
                      TypeCase{ET_UPPER, "ab c!", "AB C! "},      // printable, upper case
                      TypeCase{ET_FILE, "a.b-_c", "AB-_C "},      // file names: no "."
                      TypeCase{ET_TEXT, "aB c!", "aB c! "},       // unchanged
                      TypeCase{ET_ANY, "x\t", "x\t    "},          // any key with a character
                      TypeCase{ET_NONE, "abc", "      "}));       // not editable

TEST(Swedish, LettersAndUpperCase)
{
    const int lower[] = {0x1A86, 0x2794, 0x2884};
    const int upper[] = {0x1A8F, 0x2799, 0x288E};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(1, isswedish(lower[i]));
        EXPECT_EQ(1, isswedish(upper[i]));
        EXPECT_EQ(upper[i], sw_upper(lower[i]));
        EXPECT_EQ(upper[i], sw_upper(upper[i]));
    }
    EXPECT_EQ(0, isswedish(0x0086));    // the character alone is not the key
    EXPECT_EQ('Q', sw_upper(0x1071));   // scan code dropped
    EXPECT_EQ('1', sw_upper(0x0231));
}

TEST(Swedish, OnlyTheSwedishTypesTakeThem)
{
    Field sw_up(ET_UPPER_SW, 3), sw(ET_TEXT_SW, 3), plain(ET_TEXT, 3), up(ET_UPPER, 3);
    for (Field *f : {&sw_up, &sw, &plain, &up}) {
        editor(0x1A86, 0, &f->f);  // å
        editor(0x2794, 0, &f->f);  // ö
    }
    EXPECT_EQ("\x8F\x99 ", sw_up.text());  // Å Ö
    EXPECT_EQ("\x86\x94 ", sw.text());     // å ö
    EXPECT_EQ("   ", plain.text());
    EXPECT_EQ("   ", up.text());
}

TEST(Editor, YesNoStoresItsText)
{
    Field wide(ET_YESNO, 3, "No");
    EXPECT_EQ(1, editor('y', 0, &wide.f));
    EXPECT_EQ("Yes", wide.text());
    EXPECT_EQ(0, editor('x', 0, &wide.f));
    EXPECT_EQ(1, editor('N', 0, &wide.f));
    EXPECT_EQ("No ", wide.text());
    EXPECT_EQ(0, editor(0x0E08, 0, &wide.f));  // editing keys do nothing here
    Field narrow(ET_YESNO, 1, "N");
    editor('Y', 0, &narrow.f);
    EXPECT_EQ("Y", narrow.text());
    int key = 'y';
    EXPECT_EQ(0, isedittype(&key, &narrow.f));  // stores its text itself
}

TEST(Editor, OnOffToggles)
{
    Field wide(ET_ONOFF, 3, "On");
    EXPECT_EQ(1, editor(0x3920, 0, &wide.f));
    EXPECT_EQ("Off", wide.text());
    editor(0x3920, 0, &wide.f);
    EXPECT_EQ("On ", wide.text());
    EXPECT_EQ(0, editor('x', 0, &wide.f));
    Field narrow(ET_ONOFF, 1, " ");
    editor(0x3920, 0, &narrow.f);
    EXPECT_EQ("*", narrow.text());
    editor(0x3920, 0, &narrow.f);
    EXPECT_EQ(" ", narrow.text());
}

TEST(Editor, InsertsAndLosesTheLastCharacter)
{
    Field fl(ET_TEXT, 4, "ABCD");
    fl.f.cursor = 1;
    EXPECT_EQ(1, editor('x', 0, &fl.f));
    EXPECT_EQ("AxBC", fl.text());
    EXPECT_EQ(2, fl.f.cursor);
    fl.f.flags = EF_OVERWRITE;
    editor('y', 0, &fl.f);
    EXPECT_EQ("AxyC", fl.text());
    // The cursor stays on the last place when the field is full.
    editor('z', 0, &fl.f);
    EXPECT_EQ(3, fl.f.cursor);
    editor('w', 0, &fl.f);
    EXPECT_EQ("Axyw", fl.text());
}

TEST(Editor, TypingOnABlankReplacesIt)
{
    Field fl(ET_TEXT, 5, "AB CD");
    fl.f.cursor = 2;
    editor('x', 0, &fl.f);
    EXPECT_EQ("ABxCD", fl.text());
}

TEST(Editor, EditingKeys)
{
    Field fl(ET_TEXT, 5, "ABCDE");
    fl.f.cursor = 4;
    // Backspace on a non-blank last character deletes it without moving.
    EXPECT_EQ(1, editor(0x0E08, 0, &fl.f));
    EXPECT_EQ("ABCD ", fl.text());
    EXPECT_EQ(4, fl.f.cursor);
    EXPECT_EQ(1, editor(0x0E08, 0, &fl.f));  // on a blank: moves left first
    EXPECT_EQ("ABC  ", fl.text());
    EXPECT_EQ(3, fl.f.cursor);
    EXPECT_EQ(2, editor(0x4BE0, 0, &fl.f));
    EXPECT_EQ(2, editor(0x4BE0, 0, &fl.f));
    EXPECT_EQ(1, fl.f.cursor);
    EXPECT_EQ(1, editor(0x53E0, 0, &fl.f));  // Del
    EXPECT_EQ("AC   ", fl.text());
    EXPECT_EQ(2, editor(0x4DE0, 0, &fl.f));
    EXPECT_EQ(2, fl.f.cursor);
    EXPECT_EQ(3, editor(0x1100, 0, &fl.f));  // Alt-W
    EXPECT_EQ("     ", fl.text());
    EXPECT_EQ(0, fl.f.cursor);
    Field ov(ET_TEXT, 3, "ABC", EF_OVERWRITE);
    editor(0x53E0, 0, &ov.f);  // no Del in overwrite mode
    EXPECT_EQ("ABC", ov.text());
}

TEST(Editor, RightStopsAtTheFirstBlankInDigitAndCallFields)
{
    for (int type : {ET_DIGITS, ET_CALL}) {
        Field fl(type, 6, "12");
        fl.f.cursor = 1;
        editor(0x4DE0, 0, &fl.f);
        editor(0x4DE0, 0, &fl.f);
        editor(0x4DE0, 0, &fl.f);
        EXPECT_EQ(2, fl.f.cursor) << type;
    }
    Field text(ET_TEXT, 6, "12");
    for (int i = 0; i < 8; i++)
        editor(0x4DE0, 0, &text.f);
    EXPECT_EQ(5, text.f.cursor);
}

TEST(Editor, FirstTypedKeyReplacesButArrowsDoNot)
{
    Field fl(ET_CALL, 6, "SM5ABC", EF_REPLACE);
    fl.type("g");
    EXPECT_EQ("G     ", fl.text());
    EXPECT_EQ(0, fl.f.flags & EF_REPLACE);

    Field moved(ET_CALL, 6, "SM5ABC", EF_REPLACE);
    moved.f.cursor = 5;
    editor(0x4BE0, 0, &moved.f);
    EXPECT_EQ(0, moved.f.flags & EF_REPLACE);
    moved.type("X");
    EXPECT_EQ("SM5AXB", moved.text());
}

TEST(Editor, SpaceFillAndCat)
{
    char buf[12] = "AB";
    EXPECT_EQ(2, space_cat(5, buf));
    EXPECT_STREQ("AB   ", buf);
    EXPECT_EQ(5, space_cat(3, buf));
    EXPECT_STREQ("AB   ", buf);
    EXPECT_STREQ("    ", space_fill(4, buf));
    EXPECT_STREQ("", space_fill(0, buf));
}

// ------------------------------------------------------------ input dialog

class Dialogs : public UiTest {};

int refuse_bad(char *text)
{
    return std::strcmp(text, "BAD") != 0;
}

TEST_F(Dialogs, ParLoopAcceptsWithEnter)
{
    Field fl(ET_CALL, 8, "OLD", EF_REPLACE);
    headless_type("sm5x-p");
    RUN_OPEN(par_loop(" Call ", 0, 0, nullptr, &fl.f));
    // Title in the top border, field in row 11, cursor after the text.
    int r = row_of(" Call ");
    EXPECT_EQ(10, r);
    EXPECT_NE(std::string::npos, headless_line(11).find("SM5X/P  "));
    EXPECT_EQ(11, kit_screen_cursor_row());
    restart();
    Field again(ET_CALL, 8, "OLD", EF_REPLACE);
    headless_type("sm5x-p");
    headless_key(KEY_ENTER);
    EXPECT_EQ(1, par_loop(" Call ", 0, 0, nullptr, &again.f));
    EXPECT_STREQ("SM5X/P", again.buf);  // trailing blanks removed
    EXPECT_EQ(nullptr, again.f.window);   // the field's own place is back
}

TEST_F(Dialogs, ParLoopRefusesInRedAndEscRestores)
{
    Field fl(ET_UPPER, 6, "OK", EF_REPLACE);
    headless_type("bad");
    headless_key(KEY_ENTER);
    RUN_OPEN(par_loop(" Name ", 5, 10, refuse_bad, &fl.f));
    // The refused field stays open in black on red, the cursor at 0.
    int c = col_of(5, "BAD");
    ASSERT_GE(c, 0);
    EXPECT_EQ(0x40, headless_attr(5, c));
    EXPECT_EQ(0x40, headless_attr(5, c + 5));
    EXPECT_EQ(c, kit_screen_cursor_col());

    restart();
    Field esc(ET_UPPER, 6, "OK", EF_REPLACE);
    headless_type("bad");
    headless_key(KEY_ENTER);
    headless_type("x");
    headless_key(KEY_ESC);
    EXPECT_EQ(0, par_loop(" Name ", 5, 10, refuse_bad, &esc.f));
    EXPECT_STREQ("OK    ", esc.buf);
}

TEST_F(Dialogs, ParLoopCursorStart)
{
    struct Case {
        const char *text;
        int cursor, flags, expect;
    } cases[] = {
        {"1296.100", -1000, 0, 1},  // three before the "."
        {"14.3", -1000, 0, 0},
        {"ABC", -2, 0, 2},          // -p puts it at p
        {"ABC", 0, 0, 3},           // after the last character
        {"ABCDEFGH", 0, 0, 7},      // on the last when full
        {"ABC", 0, EF_REPLACE, 0},
    };
    for (const Case &c : cases) {
        restart();
        Field fl(ET_TEXT, 8, c.text, c.flags);
        fl.f.cursor = c.cursor;
        RUN_OPEN(par_loop(" T ", 5, 10, nullptr, &fl.f));
        int start = col_of(5, c.text);
        EXPECT_EQ(start + c.expect, kit_screen_cursor_col()) << c.text << " " << c.cursor;
    }
}

// ------------------------------------------------------------------- boxes

TEST_F(Dialogs, BoxesCloseWithTheirKeys)
{
    static const char *const lines[] = {"Line one", "Line two", nullptr};
    struct Case {
        int type;
        std::vector<uint16_t> keys;
        int expect;
    } cases[] = {
        {MB_PLAIN, {'x'}, 1},
        {MB_OK, {'o'}, 1},
        {MB_OK, {KEY_ENTER}, 1},
        {MB_OK, {'y', KEY_ESC}, 0},
        {MB_YES, {'y'}, 1},
        {MB_YES, {KEY_ENTER}, 1},
        {MB_YES, {'n', KEY_ESC}, 0},
        {MB_YESNO, {KEY_ESC, KEY_ENTER, 'Y'}, 1},
        {MB_YESNO, {KEY_ESC, 'n'}, 0},
    };
    for (const Case &c : cases) {
        restart();
        for (uint16_t k : c.keys)
            headless_key(k);
        MsgBox box;
        box.type = c.type;
        box.lines = lines;
        EXPECT_EQ(c.expect, msg_box(box)) << "type " << c.type;
        EXPECT_EQ(0, headless_keys_left()) << "type " << c.type;
        EXPECT_EQ(-1, row_of("Line one"));  // the box is gone
    }
}

int close_on_q(int key, int)
{
    return (key & 0xFF) == 'q' ? 7 : -1;
}

TEST_F(Dialogs, PlainBoxCallbackDecides)
{
    static const char *const lines[] = {"Press q", nullptr};
    MsgBox box;
    box.lines = lines;
    box.callback = close_on_q;
    headless_type("abq");
    EXPECT_EQ(7, msg_box(box));
    MsgBox empty;
    EXPECT_EQ(-1, msg_box(empty));
}

TEST_F(Dialogs, YesNoBoxScreen)
{
    static const char *const lines[] = {"----- Text changed -----", "Do you want to save it ?", nullptr};
    headless_key(KEY_ESC);
    RUN_OPEN(msg_yes_no(lines));
    int r = row_of("Do you want to save it ?");
    ASSERT_GT(r, 0);
    // The button line under the text, "Yes No" on green.
    int c = col_of(r + 1, "Yes No");
    ASSERT_GT(c, 0);
    EXPECT_EQ(2, headless_attr(r + 1, c) >> 4);
    EXPECT_EQ(2, headless_attr(r + 1, c + 5) >> 4);
    EXPECT_EQ(7, headless_attr(r + 1, c - 1) >> 4);
    // Each line is a blank and the text.
    EXPECT_EQ(' ', headless_text(r)[col_of(r, "Do") - 1]);
}

TEST_F(Dialogs, BoxTitleAndScrolling)
{
    static const char *const lines[] = {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", nullptr};
    MsgBox box;
    box.title = " Numbers ";
    box.row = 5;
    box.col = 10;
    box.visible = 3;
    box.type = MB_OK;
    box.lines = lines;
    RUN_OPEN(msg_box(box));
    EXPECT_EQ(4, row_of(" Numbers "));  // title in the top border
    EXPECT_EQ(5, row_of("L0"));
    EXPECT_EQ(7, row_of("L2"));
    EXPECT_EQ(-1, row_of("L3"));
    EXPECT_EQ(8, row_of("Ok"));

    struct Step {
        uint16_t key;
        const char *top;
    } steps[] = {{KEY_DOWN, "L1"}, {KEY_PGDN, "L4"}, {KEY_PGDN, "L7"}, {KEY_PGDN, "L7"},
                 {KEY_UP, "L6"},   {KEY_PGUP, "L3"}, {KEY_HOME, "L0"}, {KEY_UP, "L0"}};
    std::vector<uint16_t> keys;
    for (const Step &s : steps) {
        keys.push_back(s.key);
        restart();
        for (uint16_t k : keys)
            headless_key(k);
        RUN_OPEN(msg_box(box));
        EXPECT_EQ(5, row_of(s.top)) << "after " << keys.size() << " keys";
    }
}

// ------------------------------------------------------- multi-line editor

struct Lines {
    std::vector<std::vector<char>> store;
    std::vector<char *> ptr;
    Lines(std::initializer_list<const char *> texts, int len)
    {
        for (const char *t : texts) {
            store.emplace_back(len + 1, '\0');
            std::snprintf(store.back().data(), len + 1, "%s", t);
        }
        for (auto &s : store)
            ptr.push_back(s.data());
        ptr.push_back(nullptr);
    }
    std::string operator[](int i) const { return store[i].data(); }
};

TEST_F(Dialogs, EditWindowInsertsAndDeletesAcrossLineEnds)
{
    Lines l({"ABCDE", "FGH", "IJ"}, 5);
    headless_type("x");            // insert at the start: E moves to line 2
    headless_key(KEY_DOWN);        // line 2, column 1
    headless_key(KEY_BACKSPACE);   // deletes "E" at the start of line 2
    headless_key(KEY_BACKSPACE);   // deletes "D" at the end of line 1: line 2 moves up one
    headless_key(KEY_ESC);
    headless_key('y');
    EXPECT_EQ(1, edit_window(3, 5, " Text ", l.ptr.data()));
    EXPECT_EQ("xABCF", l[0]);
    EXPECT_EQ("GH  I", l[1]);
    EXPECT_EQ("J    ", l[2]);
}

TEST_F(Dialogs, EditWindowCtrlYAndEnter)
{
    Lines l({"AAAA", "BBBB", "CCCC"}, 4);
    headless_key(0x1519);          // line 1 goes, the rest moves up
    headless_keys({{KEY_RIGHT}, {KEY_RIGHT}});
    headless_key(KEY_ENTER);           // "BB|BB": "BB" moves to a new line 2
    headless_keys({{KEY_DOWN}, {KEY_DOWN}});
    headless_key(KEY_ENTER);           // on the last line: nothing
    headless_key(KEY_ESC);
    headless_key('y');
    EXPECT_EQ(1, edit_window(3, 4, " Text ", l.ptr.data()));
    EXPECT_EQ("BB  ", l[0]);
    EXPECT_EQ("BB  ", l[1]);
    EXPECT_EQ("CCCC", l[2]);
}

TEST_F(Dialogs, EditWindowFullBufferDropsItsLastCharacter)
{
    Lines l({"ABC", "DEF"}, 3);
    headless_type("12");
    headless_key(KEY_INS);             // overwrite
    headless_type("3");
    headless_key(KEY_ESC);
    headless_key('n');
    EXPECT_EQ(0, edit_window(2, 3, nullptr, l.ptr.data()));
    EXPECT_EQ("123", l[0]);
    EXPECT_EQ("BCD", l[1]);
}

TEST_F(Dialogs, EditWindowWordMoves)
{
    Lines l({"AB CD EF", "GH"}, 8);
    headless_key(KEY_CTRL_RIGHT);
    headless_type("1");                // before "CD"
    headless_key(KEY_CTRL_RIGHT);
    headless_key(KEY_CTRL_RIGHT);      // stops at the start of line 2
    headless_type("2");
    headless_key(KEY_CTRL_LEFT);       // back over "2" to the line start
    headless_key(KEY_CTRL_LEFT);       // the last word of line 1
    headless_type("3");
    headless_key(KEY_ESC);
    headless_key('y');
    EXPECT_EQ(1, edit_window(2, 8, nullptr, l.ptr.data()));
    EXPECT_EQ("AB 1CD 3", l[0]);
    EXPECT_EQ("E2FGH   ", l[1]);
}

TEST_F(Dialogs, EditWindowWithoutChangeDoesNotAsk)
{
    Lines l({"AB", "DE"}, 3);
    headless_type("x");
    headless_key(KEY_BACKSPACE);
    headless_key(KEY_ESC);
    EXPECT_EQ(0, edit_window(2, 3, " Same ", l.ptr.data()));
    EXPECT_EQ("AB ", l[0]);
    EXPECT_EQ(0, headless_keys_left());
}

TEST_F(Dialogs, EditWindowScreenAndSaveQuestion)
{
    Lines l({"First", "Second"}, 10);
    headless_type("!");
    RUN_OPEN(edit_window(2, 10, " Comment ", l.ptr.data()));
    int t = row_of(" Comment ");
    EXPECT_EQ(9, t);  // 2 rows centred: text rows 10 and 11
    EXPECT_EQ(t + 1, row_of("!First"));
    EXPECT_EQ(t + 2, row_of("Second"));
    EXPECT_EQ(col_of(t + 1, "!First") + 1, kit_screen_cursor_col());

    restart();
    headless_type("!");
    headless_key(KEY_ESC);
    RUN_OPEN(edit_window(2, 10, " Comment ", l.ptr.data()));
    int r = row_of("----- Text changed -----");
    EXPECT_GT(r, 0);
    EXPECT_EQ(r + 1, row_of("Do you want to save it ?"));
}

class TempDir : public UiTest {
protected:
    // A directory of its own for each run (test programs may run at once).
    std::unique_ptr<TempWorkDir> tmp;
    void SetUp() override
    {
        UiTest::SetUp();
        tmp = std::make_unique<TempWorkDir>();
    }
    void TearDown() override
    {
        tmp.reset();
        UiTest::TearDown();
    }
    static std::string slurp(const std::string &name)
    {
        std::ifstream in(name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(TempDir, EditFileWindowWritesTheFileBack)
{
    std::ofstream("NOTE.TXT", std::ios::binary) << "one\r\ntwo is longer than ten\r\n";
    headless_keys({{KEY_DOWN}, {KEY_DOWN}});
    headless_type("3");
    headless_key(KEY_ESC);
    headless_key('y');
    EXPECT_EQ(1, edit_f_window(3, 10, " Note ", "NOTE.TXT"));
    EXPECT_EQ("one       \r\ntwo is lon\r\n3         \r\n", slurp("NOTE.TXT"));

    headless_type("x");
    headless_key(KEY_ESC);
    headless_key('n');
    EXPECT_EQ(0, edit_f_window(3, 10, " Note ", "NOTE.TXT"));
    EXPECT_EQ("one       \r\ntwo is lon\r\n3         \r\n", slurp("NOTE.TXT"));
}

TEST_F(TempDir, EditReadAndAllocatedWindows)
{
    std::ofstream("C.TXT", std::ios::binary) << "abc\n";
    char **lines = edit_fr_window(2, 5, nullptr, "C.TXT");
    ASSERT_NE(nullptr, lines);
    EXPECT_STREQ("abc  ", lines[0]);
    EXPECT_STREQ("     ", lines[1]);
    EXPECT_EQ(nullptr, edit_fr_window(2, 5, lines, nullptr));

    char **mine = nullptr;
    headless_type("hi");
    headless_key(KEY_ESC);
    headless_key('y');
    EXPECT_EQ(1, edit_a_window(2, 4, " New ", &mine));
    ASSERT_NE(nullptr, mine);
    EXPECT_STREQ("hi  ", mine[0]);
    EXPECT_EQ(0, edit_a_window(2, 4, " New ", &mine));
    EXPECT_EQ(nullptr, mine);
}

} // namespace

namespace {

TEST_F(Dialogs, BoxTallerThanTheScreenScrolls)
{
    std::vector<std::string> text;
    for (int i = 0; i < 40; i++)
        text.push_back("Row " + std::to_string(i) + ".");
    std::vector<const char *> lines;
    for (auto &t : text)
        lines.push_back(t.c_str());
    lines.push_back(nullptr);
    MsgBox box;
    box.type = MB_OK;
    box.lines = lines.data();
    headless_key(KEY_PGDN);
    RUN_OPEN(msg_box(box));
    // 20 lines and the button between the borders, on the last page.
    EXPECT_EQ(1, row_of("Row 20."));
    EXPECT_EQ(20, row_of("Row 39."));
    EXPECT_EQ(21, row_of("Ok"));
    EXPECT_EQ(-1, row_of("Row 19."));
    EXPECT_EQ(0, row_of("\u250C"));  // the top border
}

} // namespace

namespace {

int temp_shown = 0;
void temp_show(int on)
{
    temp_shown = on;
}

TEST_F(Dialogs, DialogsTakeTheTemporaryDisplaysAway)
{
    static const char *const lines[] = {"Hello", nullptr};
    ASSERT_EQ(1, key_poll_setup(0x2C1A));
    ASSERT_EQ(1, key_poll_add(temp_show, 10));
    EXPECT_EQ(1, temp_shown);
    MsgBox box;
    box.type = MB_OK;
    box.lines = lines;
    RUN_OPEN(msg_box(box));
    EXPECT_EQ(0, temp_shown);  // before the box opens
    Field fl(ET_TEXT, 4);
    ASSERT_EQ(1, key_poll_add(temp_show, 10));
    RUN_OPEN(par_loop(" T ", 3, 3, nullptr, &fl.f));
    EXPECT_EQ(0, temp_shown);
    key_poll_setup(0);
}

} // namespace

namespace {

TEST_F(Dialogs, CursorAndRedFieldsInAWindow)
{
    KitWindow *w = kit_create(2, 20, 0x70);
    kit_show(w, KitLocation{3, 0, 5, 10}, KitBorder{});
    Field a(ET_TEXT, 6, "AB"), b(ET_TEXT, 4, "XYZW");
    a.f.window = b.f.window = w;
    a.f.col = 2;
    b.f.row = 1;
    EXPECT_EQ(1, display_text(&a.f));
    EXPECT_EQ(1, display_text(&b.f));
    EXPECT_EQ("AB    ", scr(5, 12, 6));
    EXPECT_EQ(0, display_text(nullptr));

    a.f.cursor = -1;  // at the first blank
    set_cursor(&a.f);
    EXPECT_EQ(2, a.f.cursor);
    EXPECT_EQ(5, kit_screen_cursor_row());
    EXPECT_EQ(14, kit_screen_cursor_col());
    b.f.cursor = -2;  // full: from the end
    set_cursor(&b.f);
    EXPECT_EQ(3, b.f.cursor);
    EXPECT_EQ(6, kit_screen_cursor_row());
    EXPECT_TRUE(kit_screen_cursor_visible());
    set_cursor(nullptr);
    EXPECT_FALSE(kit_screen_cursor_visible());

    display_red(&a.f);
    EXPECT_EQ(0x40, headless_attr(5, 12));
    EXPECT_EQ(0x40, headless_attr(5, 17));
    EXPECT_EQ(0x70, headless_attr(5, 18));
    display_red(&b.f);  // a is shown normally again
    EXPECT_EQ(0x70, headless_attr(5, 12));
    EXPECT_EQ(0x40, headless_attr(6, 10));
    display_red(nullptr);
    EXPECT_EQ(0x70, headless_attr(6, 10));
    edit_reset();
    kit_destroy(w);
}

} // namespace

namespace {

// Each box type's width (the longest text, at least 4, 5 or 8 with a button)
// and its button text centred on green in the last line.
TEST_F(Dialogs, BoxWidthsAndButtons)
{
    static const char *const lines[] = {"ab", nullptr};
    struct Case {
        int type;
        int text_width;      // columns inside the border
        const char *button;  // null: no button line
    } cases[] = {
        {MB_PLAIN, 4, nullptr},  // " ab ": the text and a blank each side
        {MB_OK, 6, "Ok"},
        {MB_YES, 7, "Yes"},
        {MB_YESNO, 10, "Yes No"},
    };
    for (const Case &c : cases) {
        restart();
        MsgBox box;
        box.type = c.type;
        box.row = 5;
        box.col = 20;
        box.lines = lines;
        RUN_OPEN(msg_box(box));
        // The borders stand one column outside the text area.
        EXPECT_EQ('\xB3', headless_text(5)[19]) << c.type;
        EXPECT_EQ('\xB3', headless_text(5)[20 + c.text_width]) << c.type;
        EXPECT_EQ(" ab", scr(5, 20, 3)) << c.type;
        if (!c.button) {
            EXPECT_EQ('\xC0', headless_text(6)[19]) << c.type;  // the bottom border
            continue;
        }
        const int len = static_cast<int>(std::strlen(c.button));
        const int bc = 20 + (c.text_width - len) / 2;
        EXPECT_EQ(c.button, scr(6, bc, len)) << c.type;
        EXPECT_EQ(2, headless_attr(6, bc) >> 4) << c.type;
        EXPECT_EQ(2, headless_attr(6, bc + len - 1) >> 4) << c.type;
        EXPECT_EQ(7, headless_attr(6, bc + len) >> 4) << c.type;
        EXPECT_EQ('\xC0', headless_text(7)[19]) << c.type;
    }
}

} // namespace

namespace {

// A line wider than the screen is cut at the border; the question is still
// asked and answered.
TEST_F(Dialogs, BoxWiderThanTheScreenIsCut)
{
    const std::string wide = "Delete " + std::string(90, 'x') + "END";
    const char *lines[] = {wide.c_str(), nullptr};
    RUN_OPEN(msg_yes_no(lines));
    const int r = row_of("Delete xxx");
    ASSERT_GT(r, 0);
    // The widest box: 78 columns from column 0, its right border in column 78.
    EXPECT_EQ(1, col_of(r, "Delete xxx"));
    EXPECT_EQ(std::string(69, 'x') + " ", scr(r, 8, 70));  // cut to 76 characters
    EXPECT_EQ('\xB3', headless_text(r)[78]);
    EXPECT_EQ(-1, row_of("END"));
    EXPECT_EQ(r + 1, row_of("Yes No"));
    restart();
    headless_type("y");
    EXPECT_EQ(1, msg_yes_no(lines));
    headless_type("n");
    EXPECT_EQ(0, msg_yes_no(lines));
}

} // namespace
