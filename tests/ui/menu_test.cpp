// Menus driven by scripted keys: letters, scrolling and paging, Ins/Del and
// after functions, the menu bar with Alt letters and Left/Right, setup menus
// with every kind of line.
#include <cstring>
#include <string>
#include <vector>

#include "ui_test_support.h"

namespace {

class Menus : public UiTest {};

// Five texts closed by a null pointer, which marks the end of the list for fixed_menu. The list is
// short enough that each line gets a letter prefix, from "A: " to "E: ".
const char *const five[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", nullptr};

// Builds "Item 1" to "Item n". With 30 items there are more lines than fit below row 11, so the
// menu has to scroll and page.
std::vector<std::string> numbered(int n)
{
    std::vector<std::string> v;
    for (int i = 0; i < n; i++)
        v.push_back("Item " + std::to_string(i + 1));
    return v;
}

// Texts keeps the strings and a null-terminated array of pointers into them. s is filled before p
// and never changes afterwards, so every pointer stays valid for as long as the Texts object
// lives.
struct Texts {
    std::vector<std::string> s;
    std::vector<const char *> p;
    explicit Texts(std::vector<std::string> v) : s(std::move(v))
    {
        for (auto &x : s)
            p.push_back(x.c_str());
        p.push_back(nullptr);
    }
};

TEST_F(Menus, ShortListHasLettersAndChoosesByLetter)
{
    // Opened at row 11, the title sits in the top border on row 10 and the five lines fill rows 11
    // to 15. The empty key script ends the menu while it is still drawn.
    RUN_OPEN(fixed_menu(11, 10, 1, " Pick ", five, 0));
    EXPECT_EQ(10, row_of(" Pick "));
    EXPECT_EQ(11, row_of("A: Alpha"));
    EXPECT_EQ(15, row_of("E: Echo"));
    // The hot letters in red on grey, the highlighted line on red.
    int c = col_of(12, "B: Bravo");
    // c is the column of the hot letter B. c + 3 is the first letter of the item text: on row 11
    // (Alpha, selected by the 1) it has the selection colour, and on row 12 the plain item colour.
    EXPECT_EQ(0x74, headless_attr(12, c));
    EXPECT_EQ(0x40, headless_attr(11, c + 3));
    EXPECT_EQ(0x70, headless_attr(12, c + 3));

    restart();
    headless_type("c");
    EXPECT_EQ(3, fixed_menu(11, 10, 1, " Pick ", five, 0));
    headless_type("E");
    EXPECT_EQ(5, fixed_menu(11, 10, 1, " Pick ", five, 0));
    headless_keys({{KEY_DOWN}, {KEY_DOWN}, {KEY_UP}, {KEY_ENTER}});
    EXPECT_EQ(2, fixed_menu(11, 10, 1, " Pick ", five, 0));
    headless_key(KEY_ESC);
    EXPECT_EQ(0, fixed_menu(11, 10, 1, " Pick ", five, 0));
}

TEST_F(Menus, LongListScrollsWithoutLetters)
{
    Texts t(numbered(30));
    RUN_OPEN(fixed_menu(11, 10, 1, " Long ", t.p.data(), 0));
    EXPECT_EQ(11, row_of("Item 1 "));
    EXPECT_EQ(23, row_of("Item 13"));   // 24 - 11 lines
    EXPECT_EQ(-1, row_of("Item 14"));
    EXPECT_EQ(-1, row_of("A:"));
    EXPECT_NE(std::string::npos, headless_line(24).find("PgUp/Dn"));  // bottom border

    // Down past the last visible line scrolls by one.
    restart();
    // Twelve Downs move the highlight from Item 1 to Item 13 on the last visible row, row 23. The
    // thirteenth scrolls the list by one, so Item 2 is on top and Item 14 is highlighted on row
    // 23.
    for (int i = 0; i < 13; i++)
        headless_key(KEY_DOWN);
    RUN_OPEN(fixed_menu(11, 10, 1, " Long ", t.p.data(), 0));
    EXPECT_EQ(11, row_of("Item 2 "));
    EXPECT_EQ(23, row_of("Item 14"));
    EXPECT_EQ(0x40, headless_attr(23, col_of(23, "Item 14")));

    // PgDn scrolls a page; Enter takes the highlighted line.
    restart();
    // Three PgDn from the top end on Item 30, the last of the list, so paging stops at the end.
    // After that, PgDn then PgUp comes back to Item 1 and Down takes Item 2.
    headless_keys({{KEY_PGDN}, {KEY_PGDN}, {KEY_PGDN}, {KEY_ENTER}});
    EXPECT_EQ(30, fixed_menu(11, 10, 1, " Long ", t.p.data(), 0));
    headless_keys({{KEY_PGDN}, {KEY_PGUP}, {KEY_DOWN}, {KEY_ENTER}});
    EXPECT_EQ(2, fixed_menu(11, 10, 1, " Long ", t.p.data(), 0));
    // "c" is no hot letter in a list without letters.
    headless_keys({{'c'}, {KEY_ENTER}});
    EXPECT_EQ(1, fixed_menu(11, 10, 1, " Long ", t.p.data(), 0));
}

TEST_F(Menus, WideMenuMovesLeftOfTheEdge)
{
    Texts t({"Twenty characters...", "x"});
    RUN_OPEN(fixed_menu(5, 70, 1, nullptr, t.p.data(), 0));
    // "A: " makes the width 23: the text area starts at 77 - 23.
    EXPECT_EQ(77 - 23 + 1, col_of(5, "A: Twenty"));
    Texts plain({"Twenty characters..", "1", "2"});
    // Items of open_menu carry their own hot letters in the second field, so no "A: " prefix is
    // added. An empty item ends the list.
    MenuItem items[] = {{"Twenty characters...", "T"}, {"Other", "O"}, {}};
    restart();
    RUN_OPEN(open_menu(5, 70, 1, 0, nullptr, items, 0));
    EXPECT_EQ(58, col_of(5, "Twenty"));  // column 57, a blank, the text
    // The right border stands in the last column.
    EXPECT_EQ('\xB3', headless_text(5)[79]);
}

// actions counts the runs of count_action, the action of the Offline line. Tests set it to 0
// before use.
int actions = 0;
void count_action()
{
    actions++;
}
// Records the callbacks as 100, 200 and 300 plus the index each is given. One vector then shows
// both the callback and the line: Del on the third line records 202, so indexes count from 0.
std::vector<int> calls;
void rec_ins(int i)
{
    calls.push_back(100 + i);
}
void rec_del(int i)
{
    calls.push_back(200 + i);
}
void rec_after(int i)
{
    calls.push_back(300 + i);
}

TEST_F(Menus, OpenMenuHotLettersActionsAndLastChoice)
{
    // Each line has its hot letter in both cases. Only Offline has an action, and that action runs
    // when the line is chosen, before open_menu returns.
    MenuItem items[] = {{"Offline mode", "Oo", count_action}, {"Time setup", "Tt"}, {"Exit", "Xx"}, {}};
    actions = 0;
    headless_type("o");
    EXPECT_EQ(1, open_menu(2, 3, 1, 0, " Dorven ", items, 0));
    EXPECT_EQ(1, actions);
    headless_type("X");
    EXPECT_EQ(3, open_menu(2, 3, 1, 0, " Dorven ", items, 0));
    // The closing empty item stores the index of the last choice: Exit is index 2 and is returned
    // as 3.
    EXPECT_EQ(2, items[3].last);
    // select 0 highlights the item chosen last.
    RUN_OPEN(open_menu(2, 3, 0, 0, " Dorven ", items, 0));
    int r = row_of("Exit");
    EXPECT_EQ(4, r);
    EXPECT_EQ(0x40, headless_attr(r, col_of(r, "Exit") + 2));
    EXPECT_EQ(0x4F, headless_attr(r, col_of(r, "Exit") + 1));  // hot "x" on the selection
    EXPECT_EQ(0x74, headless_attr(2, col_of(2, "Offline")));  // hot "O"
    // Ctrl or Alt letters are not hot letters.
    restart();
    // key_alt('t') with KS_ALT is Alt+T. The menu ignores it, so Esc ends the menu with 0.
    headless_key(key_alt('t'), KS_ALT);
    headless_key(KEY_ESC);
    EXPECT_EQ(0, open_menu(2, 3, 1, 0, nullptr, items, 0));
    // Left and Right only from the bar.
    headless_keys({{KEY_LEFT}, {KEY_ESC}});
    EXPECT_EQ(0, open_menu(2, 3, 1, 0, nullptr, items, 0));
    // With the fourth argument set to 1 the menu belongs to the bar: Right ends it with -2 and
    // Left with -1, the results the bar uses to move to a neighbour.
    headless_key(KEY_RIGHT);
    EXPECT_EQ(-2, open_menu(2, 3, 1, 1, nullptr, items, 0));
    headless_key(KEY_LEFT);
    EXPECT_EQ(-1, open_menu(2, 3, 1, 1, nullptr, items, 0));
}

// A priority hot key that takes any key whose low byte is 'z' and returns 1 to say it used the
// key.
int eat_z(uint16_t key, int)
{
    return (key & 0xFF) == 'z';
}

TEST_F(Menus, HotMenusLetTheGlobalHotKeysWork)
{
    MenuItem items[] = {{"Zulu", "Zz"}, {"Yankee", "Yy"}, {}};
    // When the last argument is 1, eat_z sees each key before the menu does, so 'z' never reaches
    // Zulu and 'y' picks Yankee. When it is 0, 'z' goes to the menu.
    ASSERT_EQ(1, key_s_prio(1, eat_z));
    headless_keys({{'z'}, {'y'}});
    EXPECT_EQ(2, open_menu(3, 3, 1, 0, nullptr, items, 1));  // "z" went to the hot key
    headless_keys({{'z'}});
    EXPECT_EQ(1, open_menu(3, 3, 1, 0, nullptr, items, 0));  // modal: no hot keys
}

std::vector<std::string> lines_seen;
// An action that asks for the highlighted line while its menu is still open. A null result is
// recorded as "(none)".
void record_highlighted_line()
{
    const char *line = menu_highlighted_line();
    lines_seen.push_back(line ? line : "(none)");
}

TEST_F(Menus, HighlightedLineOfTheOpenMenu)
{
    // The items' actions run while their menu is open and look at its line.
    MenuItem items[] = {{"Zulu", "Zz", record_highlighted_line}, {"Yankee", "Yy", record_highlighted_line}, {}};
    lines_seen.clear();
    EXPECT_EQ(nullptr, menu_highlighted_line());
    headless_keys({{KEY_DOWN}, {KEY_ENTER}});
    EXPECT_EQ(2, open_menu(3, 3, 1, 0, nullptr, items, 0));
    headless_type("z");
    EXPECT_EQ(1, open_menu(3, 3, 2, 0, nullptr, items, 0));
    EXPECT_EQ((std::vector<std::string>{"Yankee", "Zulu"}), lines_seen);
    EXPECT_EQ(nullptr, menu_highlighted_line());  // no menu open any more
}

std::vector<std::string> keyed_lines;
// A menu key function that takes only Alt+T with the Alt flag set, records the highlighted line it
// is given and returns 1. Any other key gets 0 and stays with the menu.
int take_alt_t(uint16_t key, int shift, const char *line)
{
    if (key != key_alt('t') || !(shift & KS_ALT))
        return 0;
    keyed_lines.push_back(line);
    return 1;
}

TEST_F(Menus, KeyFunctionGetsTheUnusedKeysWithTheHighlightedLine)
{
    keyed_lines.clear();
    // menu_set_key_fn returns the function it replaces: null after the reset here, and take_alt_t
    // when it is later reset to null.
    EXPECT_EQ(nullptr, menu_set_key_fn(take_alt_t));
    // Alt+T on two lines, a letter still chooses, the menu stays open meanwhile.
    headless_keys({{key_alt('t'), KS_ALT}, {KEY_DOWN}, {key_alt('t'), KS_ALT}, {KEY_DOWN}, {KEY_ENTER}});
    EXPECT_EQ(3, ext_fixed_menu(3, 3, 1, " Page ", five, 0, nullptr, nullptr, nullptr));
    headless_type("e");
    // In a menu with letters, "e" still chooses Echo and take_alt_t records nothing for it.
    EXPECT_EQ(5, fixed_menu(3, 3, 1, nullptr, five, 0));
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Bravo"}), keyed_lines);
    EXPECT_EQ(take_alt_t, menu_set_key_fn(nullptr));
    // Without it the key does nothing.
    headless_keys({{key_alt('t'), KS_ALT}, {KEY_ENTER}});
    EXPECT_EQ(1, ext_fixed_menu(3, 3, 1, " Page ", five, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(2u, keyed_lines.size());
    // Every scripted key was read, including the Alt+T that no function took.
    EXPECT_EQ(0, headless_keys_left());
}

TEST_F(Menus, InsDelAndAfterFunctions)
{
    calls.clear();
    RUN_OPEN(new_fixed_menu(3, 3, 1, " Files ", five, 0, rec_ins, rec_del, rec_after));
    // Five lines on rows 3 to 7 put the bottom border, with its "Ins Del" hint, on row 8.
    int r = row_of("Ins Del");
    EXPECT_EQ(8, r);  // the bottom border under 5 lines
    restart();
    headless_keys({{KEY_DOWN}, {KEY_INS}});
    EXPECT_EQ(2, new_fixed_menu(3, 3, 1, " Files ", five, 0, rec_ins, rec_del, rec_after));
    headless_keys({{KEY_DOWN}, {KEY_DOWN}, {KEY_DEL}});
    EXPECT_EQ(3, new_fixed_menu(3, 3, 1, " Files ", five, 0, rec_ins, rec_del, rec_after));
    headless_type("d");
    EXPECT_EQ(4, new_fixed_menu(3, 3, 1, " Files ", five, 0, rec_ins, rec_del, rec_after));
    EXPECT_EQ((std::vector<int>{101, 202, 303}), calls);
    // Without the functions Ins and Del do nothing.
    headless_keys({{KEY_INS}, {KEY_DEL}, {KEY_ENTER}});
    EXPECT_EQ(1, fixed_menu(3, 3, 1, nullptr, five, 0));
}

TEST_F(Menus, ExtFixedMenuPagesWithoutLetters)
{
    // ext_fixed_menu shows the texts without letter prefixes and puts the paging hint in the
    // bottom border on row 8.
    RUN_OPEN(ext_fixed_menu(3, 3, 1, " Page ", five, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(3, row_of(" Alpha"));
    EXPECT_EQ(-1, row_of("A: Alpha"));
    EXPECT_EQ(8, row_of("PgUp/Dn"));
    restart();
    // PgDn and PgUp end the menu at once, returning -11 and -10 instead of a line number.
    headless_key(KEY_PGDN);
    EXPECT_EQ(-11, ext_fixed_menu(3, 3, 1, " Page ", five, 0, nullptr, nullptr, nullptr));
    headless_key(KEY_PGUP);
    EXPECT_EQ(-10, ext_fixed_menu(3, 3, 1, " Page ", five, 0, nullptr, nullptr, nullptr));
}

TEST_F(Menus, TooWideMenuIsRefused)
{
    // No keys are scripted, so a menu that waited would throw. fixed_menu returns 0 right away
    // both for a text too wide for 80 columns and for an empty list.
    std::string wide(80, 'W');
    const char *texts[] = {wide.c_str(), nullptr};
    EXPECT_EQ(0, fixed_menu(3, 3, 1, nullptr, texts, 0));
    const char *none[] = {nullptr};
    EXPECT_EQ(0, fixed_menu(3, 3, 1, nullptr, none, 0));
}

// ----------------------------------------------------------------- the bar

std::vector<int> opened;
// The drop-down that every bar entry opens. Its last choice is kept in the closing item, so that
// choice carries over between openings.
MenuItem drop_items[] = {{"First", "F"}, {"Second", "S"}, {}};

// Records which entry opened, then opens drop_items in bar mode two rows below the given row. From
// the bar on row 0, "First" appears on row 2.
int drop(int entry, int row, int col)
{
    opened.push_back(entry);
    return open_menu(row + 2, col, 1, 1, nullptr, drop_items, 0);
}
// Bar callbacks get only a row and a column, so each entry has its own wrapper that passes its
// index.
int drop0(int row, int col) { return drop(0, row, col); }
int drop1(int row, int col) { return drop(1, row, col); }
int drop2(int row, int col) { return drop(2, row, col); }

TEST_F(Menus, BarShowsEntriesWithHotLetters)
{
    // The row starts with two blanks and puts two blanks between entries: "D" lands at column 2
    // and "Q" at column 10.
    MenuBarItem bar[] = {{"Dorven", "D", drop0}, {"Qso", "Q", drop1}, {"Help", "H", drop2}, {}};
    ASSERT_EQ(1, main_menu(bar));
    EXPECT_EQ("  Dorven  Qso  Help", headless_line(0).substr(0, 19));
    EXPECT_EQ(0x30, headless_attr(0, 0));
    EXPECT_EQ(0x34, headless_attr(0, 2));   // "D" in red on cyan
    EXPECT_EQ(0x30, headless_attr(0, 3));
    EXPECT_EQ(0x34, headless_attr(0, 10));  // "Q"
    EXPECT_EQ(0x30, headless_attr(0, 79));
    // Too many columns are refused.
    std::string wide(79, 'W');
    MenuBarItem too_wide[] = {{wide.c_str(), "W", drop0}, {}};
    EXPECT_EQ(0, main_menu(too_wide));
    EXPECT_EQ(1, main_menu(nullptr));
    EXPECT_EQ(std::string(80, ' '), headless_line(0));
}

TEST_F(Menus, AltLetterOpensAndLeftRightMove)
{
    MenuBarItem bar[] = {{"Dorven", "D", drop0}, {"Qso", "Q", drop1}, {"Help", "H", drop2}, {}};
    ASSERT_EQ(1, main_menu(bar));
    opened.clear();
    // check_main_menu returns 0 when the key opens nothing, and 1 after an entry's menu has run.
    EXPECT_EQ(0, check_main_menu('q', 0));        // no Alt letter
    EXPECT_EQ(0, check_main_menu(key_alt('z'), KS_ALT));  // no entry
    RUN_OPEN(check_main_menu(key_alt('q'), KS_ALT));
    EXPECT_EQ((std::vector<int>{1}), opened);
    // The entry in the selection colour, its menu below it.
    EXPECT_EQ(0x40, headless_attr(0, 9));
    EXPECT_EQ(2, row_of(" First"));
    EXPECT_EQ(10, col_of(2, "First"));

    restart();
    ASSERT_EQ(1, main_menu(bar));
    opened.clear();
    // Alt+D opens entry 0. Each Right or Left closes the open menu and the bar opens the
    // neighbour: 1, 2, 1, 0. Left on the first entry opens it again, then Esc ends it.
    headless_keys({{KEY_RIGHT}, {KEY_RIGHT}, {KEY_LEFT}, {KEY_LEFT}, {KEY_LEFT}, {KEY_ESC}});
    EXPECT_EQ(1, check_main_menu(key_alt('d'), KS_ALT));
    EXPECT_EQ((std::vector<int>{0, 1, 2, 1, 0, 0}), opened);
    // On the last entry Right opens it again.
    opened.clear();
    // Alt+H opens entry 2 and Right opens it again. 's' then chooses Second, and check_main_menu
    // returns 1.
    headless_keys({{KEY_RIGHT}, {'s'}});
    EXPECT_EQ(1, check_main_menu(key_alt('h'), KS_ALT));
    EXPECT_EQ((std::vector<int>{2, 2}), opened);
    // The bar is drawn again without selection.
    EXPECT_EQ(0x30, headless_attr(0, 9));
}

TEST_F(Menus, ColorMenuSetsTheColours)
{
    // Colours set with color_menu apply to the menus drawn after it: background 1, item text 15,
    // and 2 for both the hot letters and the selection background.
    color_menu(1, 15, 2, 0);
    MenuItem items[] = {{"Go", "G"}, {"Back", "B"}, {}};
    RUN_OPEN(open_menu(3, 3, 1, 0, nullptr, items, 0));
    int c = col_of(4, "Back");
    EXPECT_EQ(0x12, headless_attr(4, c));       // hot letter: 2 on 1
    EXPECT_EQ(0x1F, headless_attr(4, c + 1));   // item: 15 on 1
    EXPECT_EQ(0x2F, headless_attr(3, c + 1));   // selection background 2
}

// ------------------------------------------------------------ setup menus

char call_var[9] = "SM5ABC";
// The values the setup lines edit. They live at file scope because the descriptors point to them,
// and Setup::SetUp puts each back before every test.
int16_t number_var = 10;
int choice_var = 0;
int16_t yes_var = 0;
int text_cb_calls = 0, number_cb_value = -1, choice_cb_value = -1, action_calls = 0;
void text_cb(char *) { text_cb_calls++; }
void number_cb(int v) { number_cb_value = v; }
void choice_cb(int v) { choice_cb_value = v; }
void action_fn() { action_calls++; }

const char *const modes[] = {"CW", "SSB", "FM", nullptr};
// Ties the Call line to call_var and text_cb. Typed "sm0-x" is stored as "SM0/X", and text_cb is
// called once after Enter.
SmText call_desc{call_var, text_cb, 8, ET_CALL, 0, 0};
// The number line on number_var. 4000 lies outside 0..3599 and is refused, while 120 is stored and
// passed to number_cb.
SmNumber number_desc{&number_var, number_cb, 5, 0, 3599};
// The choice line over modes. In its list 'c' picks the third text, FM, so choice_var and
// choice_cb both get index 2.
SmChoice choice_desc{&choice_var, choice_cb, modes, 4};
// Two actions on action_fn. With the last field 0 the setup menu stays open after the action runs;
// with 1 it ends with 0.
SmAction stay_desc{action_fn, 0};
SmAction leave_desc{action_fn, 1};
// The sub-menu's line edits the same yes_var as Beep, so toggling it there shows in yes_var after
// the sub-menu closes.
SmItem sub_line{SM_YESNO, "Sub yes", "Y", 0, SmInt(&yes_var)};
SmItem *sub_items[] = {&sub_line, nullptr};
SmMenu sub_menu{" Sub ", 1, 0, sub_items, 0, 0, 0};

SmItem l_call{SM_TEXT, "Call", "Cc", 0, &call_desc};
SmItem l_number{SM_NUMBER, "Keep alive", "Kk", 0, &number_desc};
SmItem l_choice{SM_CHOICE, "Mode", "Mm", 0, &choice_desc};
SmItem l_yes{SM_YESNO, "Beep", "Bb", 0, SmInt(&yes_var)};
SmItem l_sub{SM_SUBMENU, "More", "Rr", 0, &sub_menu};
SmItem l_action{SM_ACTION, "Do it", "Dd", 0, &stay_desc};
SmItem l_leave_action{SM_ACTION, "Do and leave", "Aa", 0, &leave_desc};
SmItem l_leave{SM_LEAVE, "Leave", "Ll", 0, {}};
// The order gives the line indexes: Beep is index 3, the value menu.last reports after Beep is
// chosen.
SmItem *setup_items[] = {&l_call, &l_number, &l_choice, &l_yes, &l_sub, &l_action, &l_leave_action, &l_leave,
                         nullptr};

class Setup : public UiTest {
protected:
    // Each test builds its own SmMenu, so changes to start, bar and last do not carry over to
    // other tests.
    SmMenu menu{" Setup ", 1, 0, setup_items, 0, 0, 0};
    void SetUp() override
    {
        UiTest::SetUp();
        // The globals keep whatever the previous test stored, so each one is reset here.
        std::strcpy(call_var, "SM5ABC");
        number_var = 10;
        choice_var = 0;
        yes_var = 0;
        text_cb_calls = 0;
        number_cb_value = choice_cb_value = -1;
        action_calls = 0;
    }
};

TEST_F(Setup, LinesShowLabelsAndValues)
{
    RUN_OPEN(sm_menu(&menu));
    // Labels filled with "." to the longest label + 2, a blank, the value.
    EXPECT_GT(row_of("Call.......... SM5ABC  "), 0);
    EXPECT_GT(row_of("Keep alive.... 10   "), 0);
    EXPECT_GT(row_of("Mode.......... CW  "), 0);
    EXPECT_GT(row_of("Beep.......... NO"), 0);
    EXPECT_GT(row_of("More.......... "), 0);
    EXPECT_GT(row_of("Leave......... "), 0);
    EXPECT_EQ(row_of(" Setup ") + 1, row_of("Call...."));
}

TEST_F(Setup, EditsTextNumberChoiceAndYesNo)
{
    // Each letter opens its line's editor. The refused 4000 keeps the number field open until
    // Alt-W clears it and 120 is taken. 'b' flips Beep without opening an editor, and Esc ends the
    // menu with 0.
    headless_type("c");                 // the call line
    headless_type("sm0-x");
    headless_key(KEY_ENTER);
    headless_type("k");                 // the number line: 4000 is refused
    headless_type("4000");
    headless_key(KEY_ENTER);
    headless_key(0x1100);               // Alt-W clears the field
    headless_type("120");
    headless_key(KEY_ENTER);
    headless_type("m");                 // the choice line
    headless_type("c");
    headless_type("b");                 // yes/no
    headless_key(KEY_ESC);
    EXPECT_EQ(0, sm_menu(&menu));
    EXPECT_STREQ("SM0/X", call_var);
    EXPECT_EQ(1, text_cb_calls);
    EXPECT_EQ(120, number_var);
    EXPECT_EQ(120, number_cb_value);
    EXPECT_EQ(2, choice_var);
    EXPECT_EQ(2, choice_cb_value);
    EXPECT_EQ(1, yes_var);
}

TEST_F(Setup, RefusedNumberStaysRedAndEscKeepsTheValues)
{
    headless_type("k4000");
    headless_key(KEY_ENTER);
    RUN_OPEN(sm_menu(&menu));
    int r = row_of("4000");
    ASSERT_GT(r, 0);
    EXPECT_EQ(0x40, headless_attr(r, col_of(r, "4000")));
    EXPECT_NE(std::string::npos, headless_line(r - 1).find("Keep alive"));  // the label is the title

    // Esc leaves the refused number and a second Esc leaves the choice list, so neither variable
    // nor its callback changes.
    restart();
    headless_type("k4000");
    headless_key(KEY_ENTER);
    headless_key(KEY_ESC);           // leaves the number
    headless_type("m");
    headless_key(KEY_ESC);           // leaves the choice list
    headless_key(KEY_ESC);
    EXPECT_EQ(0, sm_menu(&menu));
    EXPECT_EQ(10, number_var);
    EXPECT_EQ(-1, number_cb_value);
    EXPECT_EQ(0, choice_var);
}

TEST_F(Setup, SubMenuActionsAndLeaving)
{
    headless_type("r");     // sub-menu: toggles its yes/no line
    headless_type("y");
    headless_key(KEY_ESC);
    headless_type("d");     // action, stays
    headless_type("a");     // action that leaves
    EXPECT_EQ(0, sm_menu(&menu));
    EXPECT_EQ(1, yes_var);
    EXPECT_EQ(2, action_calls);
    EXPECT_EQ(0, headless_keys_left());
    headless_type("l");
    EXPECT_EQ(0, sm_menu(&menu));
}

TEST_F(Setup, StartsOnTheLastLineAndLeavesToTheBar)
{
    // Choosing Beep and pressing Right returns -2 for the bar and sets last to 3. With start 2 the
    // next sm_menu opens with Beep highlighted, and Left returns -1.
    menu.start = 2;
    menu.bar = 1;
    headless_type("b");
    headless_key(KEY_RIGHT);
    EXPECT_EQ(-2, sm_menu(&menu));
    EXPECT_EQ(3, menu.last);
    RUN_OPEN(sm_menu(&menu));
    int r = row_of("Beep....");
    EXPECT_EQ(0x40, headless_attr(r, col_of(r, "Beep") + 1));
    restart();
    headless_key(KEY_LEFT);
    EXPECT_EQ(-1, sm_menu(&menu));
}

} // namespace
