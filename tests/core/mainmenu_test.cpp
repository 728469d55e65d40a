// The menu bars and the start-menu tools: the run-time drop-downs on the
// screen, the P-radio menu by terminal selection, the Dorven menu's items,
// export to and import from drive A:, the call-file line rule, the memory
// and about boxes and an old contest opened without the screen.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "core/conf.h"
#include "model/config.h"
#include "core/dorven.h"
#include "core/mainmenu.h"
#include "model/version.h"
#include "model/settings.h"
#include "input/keys.h"
#include "log/logfile.h"
#include "model/qso.h"
#include "lookup/callfile.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/shell.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/files.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/screen_text.h"
#include "tests/core/start_menu_fixture.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The wrapped call must end by throwing HeadlessScriptEnd rather than by returning; the tests use
// this to stop a menu or box while it is still drawn and then read the screen. The cast to void
// lets calls that return a value be used too.
#define RUN_OPEN(expr) EXPECT_THROW((void)(expr), HeadlessScriptEnd)

bool screen_has(const std::string &text)
{
    // Searches the whole headless screen text, so it cannot say on which row the text stands;
    // row_of does that.
    return headless_screen().find(text) != std::string::npos;
}

int row_of(const std::string &text)
{
    // Scans the rows from the top and returns the first row whose line holds the text, so with
    // duplicates the upper row wins; -1 means no row holds it.
    for (int r = 0; r < KIT_ROWS; r++)
        if (headless_line(r).find(text) != std::string::npos)
            return r;
    return -1;
}

int col_of(int r, const std::string &text)
{
    // The column is taken from headless_text, while row_of searches headless_line; -1 means the
    // row does not hold the text.
    size_t p = headless_text(r).find(text);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

// The entries of the working directory (names only).
std::set<std::string> dir_entries(const fs::path &dir)
{
    // Paths are made relative to dir and the walk is recursive, so files inside nested contest
    // directories count too. A set keeps the comparison independent of the order in which the walk
    // returns entries.
    std::set<std::string> names;
    for (const auto &e : fs::recursive_directory_iterator(dir))
        names.insert(fs::relative(e.path(), dir).string());
    return names;
}

std::string use_bytes(const LogfileRecord &rec)
{
    // Serializes the record through logfile_to_bytes and copies the raw bytes into a string, so
    // that TempWorkDir::put can write them as a DORVEN.USE file.
    auto bytes = logfile_to_bytes(rec);
    return std::string(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

struct MainMenuTest : StartMenuFixture {
    void SetUp() override
    {
        // Without DORVEN_A, export and import use the A directory inside the work directory, as
        // the export tests check. A value left in the environment would send their files
        // elsewhere.
        unsetenv("DORVEN_A");
        StartMenuFixture::SetUp();
    }
    void TearDown() override
    {
        // Drops any fake shell runner and the view log setting, so that a runner installed by one
        // test cannot reach the next one.
        shell_set_runner(nullptr);
        set_view_logsetting_file(0);
        StartMenuFixture::TearDown();
    }
    // A fresh screen in the middle of a test.
    void restart()
    {
        // Resets the menu, edit, window and key state before headless_start, so a test can run a
        // further scripted case after an earlier call was stopped with its menu still open.
        mainmenu_reset();
        dorven_reset();
        edit_reset();
        menu_reset();
        win_reset();
        key_reset();
        headless_start();
    }
    // The sample contest's directory with its last-contest copy and files.
    static void contest_dir_files(const std::string &base, bool with_use, bool with_cfg)
    {
        // base must end with a slash. D_LOGG.TXT is always written, while the other two files can
        // be left out to test how export, import and opening react to a contest that lacks them.
        LogfileRecord rec{};
        sample_logfile(rec, "NAC");
        if (with_use)
            TempWorkDir::put(base + "DORVEN.USE", use_bytes(rec));
        // Only the size matters here: the config file is filled with one repeated byte to reach
        // CONF_CFG_SIZE.
        if (with_cfg)
            TempWorkDir::put(base + "DORVEN.CFG", std::string(CONF_CFG_SIZE, '\x01'));
        TempWorkDir::put(base + "D_LOGG.TXT", "log text\r\n");
    }
};

// ------------------------------------------------------------ run-time bar

TEST_F(MainMenuTest, RunBarShowsSevenEntriesAndRemovesThem)
{
    // Only 52 columns are compared, the width of the seven entries with their two-blank gaps.
    // Counting gives "Loc" at column 21, so its "o" is at 22, and "Information" at 26; the
    // drop-down cases below use these same columns.
    run_menu(1);
    EXPECT_EQ("  Dorven  Qso  Find  Loc  Information  P-radio  Help", headless_line(0).substr(0, 52));
    EXPECT_EQ(0x34, headless_attr(0, 22));  // hot "o" of "Loc"
    // Removing the bar blanks all 80 columns of row 0.
    run_menu(0);
    EXPECT_EQ(std::string(80, ' '), headless_line(0));
}

TEST_F(MainMenuTest, EachRunTimeDropDownOpensBelowItsEntry)
{
    // The Information drop-down shows this name in its first item.
    std::strcpy(my.callfile_name, "SM_CALLS");
    struct Case {
        // The hot letter of the entry, sent together with Alt.
        char letter;
        int col;  // the column of the entry's text in the bar
        std::vector<std::string> items;
    };
    // Items are listed in screen order. Their texts must match exactly, including the dots and
    // trailing blanks that pad them to the menu's width.
    const Case cases[] = {
        {'d', 2, {"Online mode", "Time setup", "Edit CFG", "DOS shell", "Exit"}},
        {'q',
         10,
         {"Band....... [Ctrl-B/(Alt-)F10]", "Mode....... [Ctrl-M/(Alt-)F11]", "Propagation [Ctrl-P/(Alt-)F12]",
          "Complet.... [Ctrl-O]", "Goto....... [Ctrl-G]", "Copy....... [Ctrl-C]", "Set Date",
          "Edit Time.. [(Alt-)F1]", "Edit Call.. [(Alt-)F2]", "Edit Tx RST [(Alt-)F3]", "Edit Rx RST [(Alt-)F4]",
          "Edit Rx no. [(Alt-)F5]", "Edit Rx Opt [(Alt-)F6]", "Edit Rx Loc [(Alt-)F7]", "Add Remark. [(Alt-)F8]",
          "Sort QSO", "Aurora  mode CW       ", "Rain Scatter mode CW       "}},
        {'o',
         21,
         {"Show Locators. [Ctrl-L]", "Show Loc-map.. [Ctrl-Q]", "Show Field.... [Ctrl-F]", "Get QRB/QTE... [Ctrl-D]",
          "Loc<=>Lat/long", "Distance/direction"}},
        {'i',
         26,
         {"Use call file... SM_CALLS", "Note add........ [Ctrl-V]", "Note view", "Add name to call [Ctrl-N]",
          "Sked setup", "Sked edit", "Sked view....... [Ctrl-Z]", "Reduce beacon list", "View beacon list",
          "View geographic list", "View other text file", "Statistics view. [Ctrl-W]", "Statistics setup"}},
        {'p', 39, {"Terminal Setup", "Rig control", "Rotator", "UDP broadcast", "KST chat", "WSJT-X link"}},
        {'h', 48, {"Help overview", "Help start menu", "Help DORVEN menu", "About DORVEN", "Memory used"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(1, c.letter));
        // Each case starts from a fresh screen, so no drop-down left open by the previous case can
        // match.
        restart();
        run_menu(1);
        RUN_OPEN(check_main_menu(key_alt(c.letter), KS_ALT));
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            // The first item is on row 2, so item i is expected on row 2 + i.
            const int r = 2 + static_cast<int>(i);
            EXPECT_EQ(c.col, col_of(r, c.items[i])) << c.items[i] << "\n" << headless_screen();
        }
        // Nothing more below the last item than the menu's border.
        const int below = 2 + static_cast<int>(c.items.size());
        // find_first_not_of gives npos only when each of the ten characters from the entry's
        // column is a blank or one of the listed border characters.
        EXPECT_EQ(std::string::npos, headless_line(below).substr(c.col, 10).find_first_not_of("─ ┘└"))
            << headless_screen();
    }
}

TEST_F(MainMenuTest, PradioMenuFollowsTheTerminalSelection)
{
    struct Case {
        int term_port;
        std::vector<std::string> shown;
        std::vector<std::string> absent;
    };
    // Ports 0 to 5 give five forms of the menu: 0 has no terminal window, 1 adds only the window,
    // 2 adds the network items, 3 adds the DX cluster items, and 4 and 5 both show the two
    // functions as single entries.
    const Case cases[] = {
        {0, {"Terminal Setup", "Rig control", "Rotator", "UDP broadcast", "KST chat", "WSJT-X link"}, {"Terminal window", "DX Cluster Setup", "Dorven Net Setup", "function"}},
        {1, {"Terminal Setup", "Terminal window.. [Ctrl-T]", "Rig control", "Rotator", "UDP broadcast", "KST chat", "WSJT-X link"}, {"DX Cluster Setup", "Dorven Net Setup"}},
        {2,
         {"Terminal Setup", "Terminal window..... [Ctrl-T]", "Dorven Net Setup", "View QSO info....... [Ctrl-Z]",
          "Send alert.......... [Ctrl-F1]", "Chat broadcast...... [Ctrl-F2]", "Chat station, list.. [Ctrl-F3]",
          "Chat station, search [SCtr-F3]", "View top list....... [Ctrl-F5]", "Search for call..... [Ctrl-F6]",
          "Not worked calls.... [Ctrl-F7]", "Not worked locator.. [Ctrl-F8]", "Rig control", "Rotator", "UDP broadcast", "KST chat", "WSJT-X link"},
         {"DX Cluster Setup"}},
        {3,
         {"Terminal Setup", "Terminal window.... [Ctrl-T]", "DX Cluster Setup", "View last DX info.. [Ctrl-Z]",
          "Search DX info..... [Ctrl-F9]", "Send DX info....... [Ctrl-F10]", "Send talk, call.... [Ctrl-F11]",
          "Send talk, list.... [SCtl-F11]", "Chat group setup", "Rig control", "Rotator", "UDP broadcast", "KST chat", "WSJT-X link"},
         {"Dorven Net Setup"}},
        {4,
         {"Terminal Setup", "Terminal window.... [Ctrl-T]", "DX cluster function", "Dorven net function",
          "Rig control", "Rotator", "UDP broadcast", "KST chat", "WSJT-X link"},
         {"DX Cluster Setup", "Dorven Net Setup"}},
        {5,
         {"Terminal Setup", "Terminal window.... [Ctrl-T]", "DX cluster function", "Dorven net function",
          "Rig control", "Rotator", "UDP broadcast", "KST chat", "WSJT-X link"},
         {"DX Cluster Setup", "Dorven Net Setup"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.term_port);
        restart();
        // term_port is stored as int16_t, hence the cast.
        my.term_port = static_cast<int16_t>(c.term_port);
        // pr_menu draws the P-radio drop-down straight at column 39, the column of its entry in
        // the bar, without going through the bar.
        RUN_OPEN(pr_menu(0, 39));
        for (std::size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(2 + static_cast<int>(i), row_of(c.shown[i])) << c.shown[i] << "\n" << headless_screen();
        for (const std::string &t : c.absent)
            EXPECT_EQ(-1, row_of(t)) << t;
    }
    // With both functions, D opens the DX cluster menu and L the network menu.
    restart();
    // Ports 4 and 5 give the same menu form, so each function letter is tried on one of them.
    my.term_port = 4;
    headless_keys({{'d'}});
    RUN_OPEN(pr_menu(0, 39));
    EXPECT_NE(-1, row_of("DX Cluster Setup")) << headless_screen();
    restart();
    my.term_port = 5;
    headless_keys({{'l'}});
    RUN_OPEN(pr_menu(0, 39));
    EXPECT_NE(-1, row_of("Dorven Net Setup")) << headless_screen();
    // R opens the rig control setup in every form of the menu.
    for (int port : {0, 3, 4}) {
        SCOPED_TRACE(port);
        restart();
        my.term_port = static_cast<int16_t>(port);
        headless_keys({{'r'}});
        RUN_OPEN(pr_menu(0, 39));
        // The rig control setup box is recognised by the address and port texts it shows.
        EXPECT_NE(-1, row_of("127.0.0.1")) << headless_screen();
        EXPECT_NE(-1, row_of("4532")) << headless_screen();
    }
    // O opens the rotator setup where the letter is free.
    for (int port : {0, 3, 4}) {
        SCOPED_TRACE(port);
        restart();
        my.term_port = static_cast<int16_t>(port);
        headless_keys({{'o'}});
        RUN_OPEN(pr_menu(0, 39));
        // The rotator box is recognised by its turn item and its port text.
        EXPECT_NE(-1, row_of("Turn [Alt-A]")) << headless_screen();
        EXPECT_NE(-1, row_of("4533")) << headless_screen();
    }
}

TEST_F(MainMenuTest, DropDownsMoveToTheNeighbouringEntries)
{
    // A drop-down returns -1 for Left and -2 for Right, so that its caller can open the
    // neighbouring entry; Esc returns 1. Help, the last entry, still returns -2 for Right.
    headless_keys({{KEY_LEFT}});
    EXPECT_EQ(-1, qso_menu(0, 9));
    headless_keys({{KEY_RIGHT}});
    EXPECT_EQ(-2, help_menu(0, 47));
    headless_keys({{KEY_ESC}});
    EXPECT_EQ(1, loc_menu(0, 20));
    // Through the bar: Right from Dorven opens Qso, Esc ends.
    run_menu(1);
    headless_keys({{KEY_RIGHT}});
    RUN_OPEN(check_main_menu(key_alt('d'), KS_ALT));
    EXPECT_EQ(10, col_of(2, "Band......."));
}

TEST_F(MainMenuTest, OfflineModeSwitchesUnlessACommonFileIsUsed)
{
    RUN_OPEN(file_menu(0, 1));
    // The first item names the current type of logging: "Online mode" while my.offline is 0 and
    // "Offline mode" after the switch.
    EXPECT_EQ(2, row_of("Online mode"));
    restart();
    headless_keys({{'o'}});
    EXPECT_EQ(1, file_menu(0, 1));
    EXPECT_EQ(1, my.offline);
    RUN_OPEN(file_menu(0, 1));
    EXPECT_EQ(2, row_of("Offline mode"));

    // With a -F directory the type of logging stays as it is.
    restart();
    my.offline = 0;
    my.common_dir = "SHARE";
    headless_keys({{'o'}});
    // The return value is 1 in both the switching and the non-switching case, so only my.offline
    // tells them apart.
    EXPECT_EQ(1, file_menu(0, 1));
    EXPECT_EQ(0, my.offline);
}

TEST_F(MainMenuTest, AuroraAndScatterMenusStoreTheChoice)
{
    headless_keys({{'a'}});
    RUN_OPEN(qso_menu(0, 9));
    // The choice box opened by "a" carries a NO CHANGE line besides the modes.
    EXPECT_NE(-1, row_of(" Aurora mode ? ")) << headless_screen();
    EXPECT_NE(-1, row_of("NO CHANGE"));

    restart();
    // The stored value is the index of the chosen line. One Down gives 1 and two give 2; later the
    // Qso menu shows 1 as SSB and 2 as NO CHANGE, while the default entries read CW.
    headless_keys({{'a'}, {KEY_DOWN}, {KEY_ENTER}});
    EXPECT_EQ(1, qso_menu(0, 9));
    EXPECT_EQ(1, my.aurora_mode);
    EXPECT_EQ(0, my.scatter_mode);

    headless_keys({{'s'}, {KEY_DOWN}, {KEY_DOWN}, {KEY_ENTER}});
    EXPECT_EQ(1, qso_menu(0, 9));
    EXPECT_EQ(2, my.scatter_mode);
    EXPECT_EQ(1, my.aurora_mode);

    // Esc keeps the stored choice.
    headless_keys({{'s'}, {KEY_ESC}});
    // Esc still returns 1, the same as a choice, and leaves the value stored earlier in place.
    EXPECT_EQ(1, qso_menu(0, 9));
    EXPECT_EQ(2, my.scatter_mode);

    restart();
    RUN_OPEN(qso_menu(0, 9));
    // The items are padded to a fixed width, so the shown mode changes without changing the menu's
    // width.
    EXPECT_NE(-1, row_of("Aurora  mode SSB      ")) << headless_screen();
    EXPECT_NE(-1, row_of("Rain Scatter mode NO CHANGE"));
}

TEST_F(MainMenuTest, SortQsoSaysWhyNothingIsSorted)
{
    // Both cases set sortNeeded to 0, and the message depends only on the QSO numbering.
    struct Case {
        int numbering;
        const char *said;
    } cases[] = {
        {NUMBER_NONE, "QSO already in time order !"},
        {NUMBER_COMMON, "No sort when using qso # !"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said);
        restart();
        // Turning on the message window gives the reason a line where it can be read; it is turned
        // off again at the end of each case.
        setup_win_msg(1);
        contest.qso_number_band = static_cast<int16_t>(c.numbering);
        my.sortNeeded = 0;
        // In the Qso drop-down, "q" selects Sort QSO.
        headless_keys({{'q'}});
        EXPECT_EQ(1, qso_menu(0, 9));
        EXPECT_NE(-1, row_of(c.said)) << headless_screen();
        setup_win_msg(0);
    }
}

// ------------------------------------------------------------ shell

int shell_calls = 0;
// How many screen cells had been sent when the fake shell ran; the test compares this with the
// count after the redraw.
long cells_at_shell = 0;
// Counts its calls and records the sent cells, then returns 0 as a shell that ended normally.
int fake_shell()
{
    ++shell_calls;
    cells_at_shell = headless_cells_sent();
    return 0;
}

TEST_F(MainMenuTest, DosShellRunsTheShellAndRedrawsTheScreen)
{
    shell_calls = 0;
    shell_set_runner(fake_shell);
    run_menu(1);
    // After Alt-d opens the Dorven drop-down, "d" picks DOS shell. The call returns instead of
    // waiting for more keys, so RUN_OPEN is not used.
    headless_keys({{'d'}});
    EXPECT_EQ(1, check_main_menu(key_alt('d'), KS_ALT));
    EXPECT_EQ(1, shell_calls);
    // The whole screen is sent again after the shell.
    EXPECT_GE(headless_cells_sent() - cells_at_shell, KIT_ROWS * KIT_COLS);
    EXPECT_EQ("  Dorven  Qso", headless_line(0).substr(0, 13));
}

int missing_shell()
{
    // The errno noted here, and not the exit code 127, is what brings up the message, as
    // shell_ending_127 shows.
    shell_note_start_error(ENOENT);
    return 127;
}
int shell_ending_127() { return 127; }

TEST_F(MainMenuTest, AShellThatCannotStartIsSaidOnTheMessageLine)
{
    setup_win_msg(1);
    shell_set_runner(missing_shell);
    run_menu(1);
    headless_keys({{'d'}});
    EXPECT_EQ(1, check_main_menu(key_alt('d'), KS_ALT));
    // The message line joins the fixed text with the system's text for ENOENT.
    EXPECT_TRUE(screen_has("DOS shell not started: No such file or directory !")) << headless_screen();
    // A shell that ran and ended with 127 says nothing.
    msg_update(1, nullptr);
    shell_set_runner(shell_ending_127);
    headless_keys({{'d'}});
    EXPECT_EQ(1, check_main_menu(key_alt('d'), KS_ALT));
    EXPECT_FALSE(screen_has("DOS shell not started")) << headless_screen();
    shell_set_runner(nullptr);
    setup_win_msg(0);
}

TEST_F(MainMenuTest, NoShellWithoutTheTerminal)
{
    shell_set_runner(nullptr);
    // With no runner set, shell_run returns -1, yet the banner text is still defined.
    EXPECT_EQ(-1, shell_run());
    EXPECT_STREQ("\nWelcome back to DORVEN !\nBack with EXIT <Enter>.\n\n", shell_banner);
}

// ------------------------------------------------------------ start menu

TEST_F(MainMenuTest, StartMenuOffersTheTerminalOnlyWhenOneIsSet)
{
    main_menu(main_startmenu);
    // The start bar has only the Dorven and Help entries.
    EXPECT_EQ("  Dorven  Help", headless_line(0).substr(0, 14));
    RUN_OPEN(check_main_menu(key_alt('d'), KS_ALT));
    const std::vector<std::string> items = {"View contest",       "Easy setup",         "Edit template",
                                            "Copy to floppy disc", "Copy from floppy disc", "Refresh year files",
                                            "Create new call file", "Terminal Setup"};
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(2 + static_cast<int>(i), row_of(items[i])) << items[i];
    // With the default terminal port, no terminal entry is shown.
    EXPECT_EQ(-1, row_of("Terminal   "));

    restart();
    my.term_port = 1;
    RUN_OPEN(dorven_start_menu(0, 1));
    // Terminal Setup is the eighth item, on row 9 without a terminal. A set port inserts the
    // Terminal entry on row 9 and pushes the setup to row 10.
    EXPECT_EQ(9, row_of(" Terminal  "));
    EXPECT_EQ(10, row_of("Terminal Setup"));

    restart();
    main_menu(conf_startmenu);
    // The config start bar has only Help.
    EXPECT_EQ("  Help  ", headless_line(0).substr(0, 8));
    RUN_OPEN(check_main_menu(key_alt('h'), KS_ALT));
    EXPECT_EQ(2, row_of("Help overview"));
}

// ------------------------------------------------------------ export

TEST_F(MainMenuTest, ExportOfADirectoryWithoutItsLastContestCopyDoesNothing)
{
    contest_dir_files("SM5ABC.LOG/20240504.LOG/", false, true);
    // The directory is built from the call and the date as "SM5ABC.LOG/20240504.LOG/". Without
    // DORVEN.USE the export returns 0 before it creates the drive directory or shows any copy
    // text.
    EXPECT_EQ(0, lsm_ves_data(0, "SM5ABC", "20240504"));
    EXPECT_FALSE(fs::exists("A"));
    EXPECT_FALSE(screen_has("Copy"));
}

TEST_F(MainMenuTest, ExportCopiesEveryFileAndWritesTheDirectoryFile)
{
    contest_dir_files("SM5ABC.LOG/20240504.LOG/", true, true);
    EXPECT_EQ(1, lsm_ves_data(0, "SM5ABC", "20240504"));
    for (const char *name : {"DORVEN.USE", "DORVEN.CFG", "D_LOGG.TXT"})
        EXPECT_EQ(TempWorkDir::get(std::string("SM5ABC.LOG/20240504.LOG/") + name), TempWorkDir::get(std::string("A/") + name))
            << name;
    // The directory file holds the contest path with backslashes and no line end; import accepts
    // it both with and without CR LF.
    EXPECT_EQ("SM5ABC.LOG\\20240504.LOG\\", TempWorkDir::get("A/D_DIRSET.DAT"));
    EXPECT_TRUE(screen_has("  Copy files to floppy disc, wait..."));
    EXPECT_TRUE(screen_has("  Copy OK."));
}

TEST_F(MainMenuTest, ExportReportsAFailedCopy)
{
    contest_dir_files("SM5ABC.LOG/20240504.LOG/", true, true);
    // A plain file named A blocks the drive directory, so the copy fails; export returns 0 and
    // shows the failure message instead of the OK message.
    TempWorkDir::put("A", "not a directory");
    EXPECT_EQ(0, lsm_ves_data(0, "SM5ABC", "20240504"));
    EXPECT_TRUE(screen_has("  Copy failed, check floppy disc (A:)."));
    EXPECT_FALSE(screen_has("  Copy OK."));
}

TEST_F(MainMenuTest, DriveAFollowsTheEnvironment)
{
    contest_dir_files("SM5ABC.LOG/20240504.LOG/", true, true);
    // DORVEN_A is unset again at once, so only this export uses the floppy directory.
    setenv("DORVEN_A", (dir.path() / "floppy").c_str(), 1);
    EXPECT_EQ(1, lsm_ves_data(0, "SM5ABC", "20240504"));
    unsetenv("DORVEN_A");
    EXPECT_EQ("SM5ABC.LOG\\20240504.LOG\\", TempWorkDir::get("floppy/D_DIRSET.DAT"));
    EXPECT_FALSE(fs::exists("A"));
}

// ------------------------------------------------------------ import

TEST_F(MainMenuTest, ImportCopiesTheFilesIntoTheNamedContestDirectory)
{
    contest_dir_files("A/", true, true);
    // The directory file names where the files go; the directory is created if it does not exist.
    TempWorkDir::put("A/D_DIRSET.DAT", "SM5ABC.LOG\\20240504.LOG\\\r\n");
    EXPECT_EQ(1, lsm_import());
    for (const char *name : {"DORVEN.USE", "DORVEN.CFG", "D_LOGG.TXT"})
        EXPECT_EQ(TempWorkDir::get(std::string("A/") + name), TempWorkDir::get(std::string("SM5ABC.LOG/20240504.LOG/") + name))
            << name;
    // Only the contest files are copied; the directory file itself stays on the drive.
    EXPECT_FALSE(fs::exists("SM5ABC.LOG/20240504.LOG/D_DIRSET.DAT"));
    EXPECT_TRUE(screen_has("  Copy OK.")) << headless_screen();
}

TEST_F(MainMenuTest, ExportedContestComesBackByImport)
{
    contest_dir_files("SM5ABC.LOG/20240504.LOG/", true, true);
    const std::string logg = TempWorkDir::get("SM5ABC.LOG/20240504.LOG/D_LOGG.TXT");
    ASSERT_EQ(1, lsm_ves_data(0, "SM5ABC", "20240504"));
    // Removing the whole call directory shows that import creates both directory levels.
    fs::remove_all("SM5ABC.LOG");
    EXPECT_EQ(1, lsm_import());
    EXPECT_EQ(logg, TempWorkDir::get("SM5ABC.LOG/20240504.LOG/D_LOGG.TXT"));
    EXPECT_TRUE(fs::exists("SM5ABC.LOG/20240504.LOG/DORVEN.USE"));
}

TEST_F(MainMenuTest, ImportWithoutTheContestFilesFails)
{
    TempWorkDir::put("A/D_LOGG.TXT", "x");
    TempWorkDir::put("A/D_DIRSET.DAT", "SM5ABC.LOG\\20240504.LOG\\");
    // The directory text is valid but the contest files are absent, so import fails with "Copy
    // failed", not with the "Can't copy" message given for a bad directory text.
    EXPECT_EQ(0, lsm_import());
    EXPECT_TRUE(screen_has("  Copy failed, check floppy disc (A:)."));
    EXPECT_FALSE(screen_has("  Copy OK."));
}

TEST_F(MainMenuTest, ImportRefusesAnyOtherDirectoryText)
{
    struct Case {
        const char *what;
        bool file;
        std::string text;
    };
    // Only the exact form of a call name, backslash, eight-digit date, ".LOG" and a closing
    // backslash is accepted. A nine-character name, slashes, blanks, a drive, a leading slash,
    // "..", text after the path, an empty file or no file are all refused.
    const Case cases[] = {
        {"climbs out", true, "..\\..\\etc\\"},
        {"climbs out after", true, "X.LOG\\20240101.LOG\\..\\"},
        {"absolute", true, "/tmp/x"},
        {"absolute form", true, "/SM5ABC.LOG\\20240101.LOG\\"},
        {"drive", true, "C:\\X.LOG\\20240101.LOG\\"},
        {"name too long", true, "SM5ABCDEF.LOG\\20240101.LOG\\"},
        {"no date", true, "SM5ABC.LOG\\"},
        {"short date", true, "SM5ABC.LOG\\2024010.LOG\\"},
        {"letters in date", true, "SM5ABC.LOG\\2024O101.LOG\\"},
        {"no last backslash", true, "SM5ABC.LOG\\20240101.LOG"},
        {"slashes", true, "SM5ABC.LOG/20240101.LOG/"},
        {"blank in name", true, "SM 5ABC.LOG\\20240101.LOG\\"},
        {"too long line", true, "SM5ABC.LOG\\20240101.LOG\\" + std::string(40, ' ') + "x"},
        {"empty file", true, ""},
        {"no file", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The drive directory is cleared on each round, so files from the previous case cannot
        // stay behind.
        fs::remove_all("A");
        contest_dir_files("A/", true, true);
        if (c.file)
            TempWorkDir::put("A/D_DIRSET.DAT", c.text);
        // The state of /tmp/x is recorded before the import, so the check holds whether or not the
        // host already has that file.
        const bool tmp_x = fs::exists("/tmp/x");
        const std::set<std::string> before = dir_entries(dir.path());
        EXPECT_EQ(0, lsm_import());
        EXPECT_TRUE(screen_has("  Can't copy, check floppy disc (A:).")) << headless_screen();
        // The refusal comes before the copy starts, so the copy text never appears.
        EXPECT_FALSE(screen_has("Copy files from floppy"));
        // Comparing the work directory before and after proves that nothing was created or removed
        // by a refused text.
        EXPECT_EQ(before, dir_entries(dir.path()));
        EXPECT_EQ(tmp_x, fs::exists("/tmp/x"));
        // Called between cases, so that each case's message check is meant to see only its own
        // message.
        start_text(nullptr);
    }
}

TEST_F(MainMenuTest, ImportIntoAnExistingContestAsksFirst)
{
    TempWorkDir::put("SM5ABC.LOG/20240504.LOG/D_LOGG.TXT", "old\r\n");
    contest_dir_files("A/", true, true);
    TempWorkDir::put("A/D_LOGG.TXT", "new\r\n");
    TempWorkDir::put("A/D_DIRSET.DAT", "SM5ABC.LOG\\20240504.LOG\\");

    // No key is scripted, so the question box stays drawn when the script ends.
    RUN_OPEN(lsm_import());
    EXPECT_NE(-1, row_of(" Data files for contest exist ! ")) << headless_screen();
    EXPECT_NE(-1, row_of(" - Over write existing file ? - "));

    restart();
    headless_keys({{'n'}});
    // "n" returns 0 and copies nothing: the old log stays and DORVEN.USE is not created.
    EXPECT_EQ(0, lsm_import());
    EXPECT_EQ("old\r\n", TempWorkDir::get("SM5ABC.LOG/20240504.LOG/D_LOGG.TXT"));
    EXPECT_FALSE(fs::exists("SM5ABC.LOG/20240504.LOG/DORVEN.USE"));
    EXPECT_FALSE(screen_has("Copy files from floppy"));

    restart();
    headless_keys({{'y'}});
    // "y" returns 1 and overwrites the existing log with the drive's copy.
    EXPECT_EQ(1, lsm_import());
    EXPECT_EQ("new\r\n", TempWorkDir::get("SM5ABC.LOG/20240504.LOG/D_LOGG.TXT"));
    EXPECT_TRUE(screen_has("  Copy OK."));
}

// ------------------------------------------------------------ one old contest

TEST_F(MainMenuTest, AContestThatCannotBeReadIsNotOpened)
{
    LogfileRecord last{};
    sample_logfile(last, "LAST");
    // The open contest is a different one, so the test can show that a failed open leaves it
    // unchanged.
    std::strcpy(last.contest_dir, "SM5ABC.LOG\\20240101.LOG\\");
    logfile = last;
    my.common_dir = "SHARE";

    // Each of these two contests lacks one of its two needed files.
    contest_dir_files("SM5ABC.LOG/20240504.LOG/", true, false);  // no DORVEN.CFG
    contest_dir_files("SM5ABC.LOG/20240505.LOG/", false, true);  // no DORVEN.USE
    for (const char *d : {"SM5ABC.LOG\\20240504.LOG\\", "SM5ABC.LOG\\20240505.LOG\\"}) {
        SCOPED_TRACE(d);
        const std::set<std::string> before = dir_entries(dir.path());
        // mlog_start returns 0 and leaves logfile, my.common_dir and the work directory as they
        // were.
        EXPECT_EQ(0, mlog_start(d));
        EXPECT_STREQ("SM5ABC.LOG\\20240101.LOG\\", logfile.contest_dir);
        EXPECT_STREQ("LAST", logfile.contest_tpl);
        EXPECT_EQ("SHARE", my.common_dir);
        EXPECT_EQ(before, dir_entries(dir.path()));
    }

    // The year refresh goes on past them and writes nothing into them.
    const std::set<std::string> before = dir_entries(dir.path());
    // Neither dated contest can be read, so the refresh returns 0; it still reports that it
    // finished and writes nothing. Below, with one readable contest, it returns 1.
    EXPECT_EQ(0, lsm_update_year_dirs("SM5ABC.LOG\\", "SM5ABC.LOG\\2024*.LOG"));
    EXPECT_EQ(before, dir_entries(dir.path()));
    EXPECT_TRUE(screen_has("Year files updated.")) << headless_screen();
}

TEST_F(MainMenuTest, AContestOpenedWithoutTheScreenNeverUsesTheCommonFile)
{
    const std::string base = "SM5ABC.LOG/20240504.LOG/";
    sample_contest_bands();
    sample_logfile(logfile, "NAC");
    // The .keep file makes the contest directory exist before the setting, band and config files
    // are written into it.
    TempWorkDir::put(base + ".keep", "");
    rw_logsetting_file(10);
    bmp_set_file("DORVEN", logfile.contest_dir);
    go_conf_rw(0, "DORVEN", logfile.contest_dir);
    // The config file is written here only when go_conf_rw left none.
    if (!fs::exists(base + "DORVEN.CFG"))
        TempWorkDir::put(base + "DORVEN.CFG", std::string(CONF_CFG_SIZE, '\0'));
    TempWorkDir::put("SHARE/20240504.LOG", "");
    // logfile is zeroed, so mlog_start must read every field back from the directory.
    std::memset(&logfile, 0, sizeof logfile);

    my.common_dir = "SHARE";
    my.common_file = "SHARE\\20240504.LOG";
    // While the contest is open, my.common_dir is empty and multiFs holds no read name, so the
    // common file cannot be used.
    ASSERT_EQ(1, mlog_start("SM5ABC.LOG\\20240504.LOG\\"));
    EXPECT_TRUE(my.common_dir.empty());
    EXPECT_FALSE(multiFs.readName.has_value());
    EXPECT_STREQ("SM5ABC.LOG\\20240504.LOG\\", logfile.contest_dir);
    EXPECT_STREQ("20240504", logfile.contest_date);
    // A second open while one is open is refused.
    EXPECT_EQ(0, mlog_start("SM5ABC.LOG\\20240504.LOG\\"));
    // mlog_end restores the common directory and file that were set before the open.
    mlog_end();
    EXPECT_EQ("SHARE", my.common_dir);
    EXPECT_EQ("SHARE\\20240504.LOG", my.common_file);

    // The year refresh opens it as well (the band tables come from the
    // contest's band file; the closed contest left them empty).
    sample_contest_bands();
    // The refresh opens the readable contest, returns 1, and afterwards leaves my.common_dir as it
    // was.
    EXPECT_EQ(1, lsm_update_year_dirs("SM5ABC.LOG\\", "SM5ABC.LOG\\2024*.LOG"));
    EXPECT_EQ("SHARE", my.common_dir);
}

// ------------------------------------------------------------ new call file

TEST_F(MainMenuTest, CallFileLineRule)
{
    // The fields after the call: two pairs of report and number, each ending in a semicolon.
    const std::string tail = ";59;001;59;002;";
    struct Case {
        std::string line;
        bool taken;
    };
    // The fields are separated by semicolons. A line is refused for a letter in the date, a header
    // line, a leading blank or an empty call, a locator that is not six valid characters, a band
    // not in the band table, a line ending after the locator, and an empty line.
    const Case cases[] = {
        {"20240504;1200;SM5XYZ        " + tail + "JO89AB;144M;SSB;", true},
        {"20240504;1200;OH2ABC" + tail + "KP20LF;432M;CW;", true},
        {"X0240504;1200;SM5XYZ        " + tail + "JO89AB;144M;SSB;", false},
        {"DATE;TIME;CALL;TX;TXNO;RX;RXNO;LOC;BND;MOD;PRP;", false},
        {"20240504;1200; SM5XYZ       " + tail + "JO89AB;144M;SSB;", false},
        {"20240504;1200;" + tail + "JO89AB;144M;SSB;", false},
        {"20240504;1200;SM5XYZ        " + tail + "JO89;144M;SSB;", false},
        {"20240504;1200;SM5XYZ        " + tail + "ZZ99AB;144M;SSB;", false},
        {"20240504;1200;SM5XYZ        " + tail + "JO89AB7;144M;SSB;", false},
        {"20240504;1200;SM5XYZ        " + tail + "JO89AB;145M;SSB;", false},
        {"20240504;1200;SM5XYZ        " + tail + "JO89AB;", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        CallfileLine out;
        EXPECT_EQ(c.taken, lsm_callfile_line(c.line, &out));
    }
    CallfileLine out;
    ASSERT_TRUE(lsm_callfile_line(cases[0].line, &out));
    // The call comes back padded with blanks to 14 characters: six letters plus eight blanks.
    EXPECT_EQ("SM5XYZ        ", out.call);
    EXPECT_EQ("JO89AB", out.locator);
    // The band is stored as its number in the band table, not as its text.
    EXPECT_EQ(bmp_number(BMP_BAND, "144M"), out.band);
    EXPECT_EQ("20240504", out.date);
    ASSERT_TRUE(lsm_callfile_line(cases[1].line, &out));
    EXPECT_EQ("OH2ABC        ", out.call);
    EXPECT_EQ(bmp_number(BMP_BAND, "432M"), out.band);
}

TEST_F(MainMenuTest, NewCallFileAsksForItsNameAndReadsTheYearLogs)
{
    // The 2023 year log holds one line in the call-file form and the 2024 one is empty.
    TempWorkDir::put("SM5ABC.LOG/LOG_2023.TXT", "20230101;1200;SM5XYZ;59;001;59;002;JO89AB;144M;SSB;\r\n");
    TempWorkDir::put("SM5ABC.LOG/LOG_2024.TXT", "");
    headless_keys({{KEY_ESC}});
    // Esc at the name prompt returns 0.
    EXPECT_EQ(0, lsm_create_callfile());

    headless_type("NEWCALLS");
    headless_keys({{KEY_ENTER}});
    // The typed name followed by Enter returns 1 and reports the new file.
    EXPECT_EQ(1, lsm_create_callfile());
    EXPECT_TRUE(screen_has("New call file created.")) << headless_screen();
}

// ------------------------------------------------------------ boxes

TEST_F(MainMenuTest, MemoryBoxShowsItsLines)
{
    for (int i = 0; i < 12; ++i)
        loggen[i] = std::make_unique<QsoRecord>();
    RUN_OPEN(view_memory());
    EXPECT_NE(-1, row_of("Memory used")) << headless_screen();
    const int r = row_of("Free memory is  ");
    ASSERT_NE(-1, r);
    EXPECT_NE(std::string::npos, headless_line(r).find(" kB"));
    // The separator and the four count lines follow the free-memory line in this fixed order.
    EXPECT_EQ(r + 1, row_of("--------------------------"));
    EXPECT_EQ(r + 2, row_of("QSO :   11 of 1000 (  1kB)"));
    EXPECT_EQ(r + 3, row_of("Call:     0 of 250000 (   0kB)"));
    EXPECT_EQ(r + 4, row_of("Link:         0 B dropped"));
    EXPECT_EQ(r + 5, row_of("UDP :         0 not sent"));
    EXPECT_EQ(-1, row_of("Call file full"));

    // Without any record no QSO is counted.
    restart();
    // With no records the QSO count is 0 and its size is 0kB.
    loggen_clear();
    RUN_OPEN(view_memory());
    EXPECT_NE(-1, row_of("QSO :    0 of 1000 (  0kB)")) << headless_screen();

    // A full call file table says so under its line.
    restart();
    // The table is filled with blank entries up to LOOKUP_CAPACITY, so add_lookup returns 0
    // because no entry is free.
    ASSERT_EQ(1, lookup_start_end(10));
    lookup.assign(LOOKUP_CAPACITY, CallEntry{});
    EXPECT_EQ(0, add_lookup(LK_NET, "SM5ABC", "JO89XX", 1, "20240504"));
    RUN_OPEN(view_memory());
    const int c = row_of("Call: 250000 of 250000 (12000kB)");
    EXPECT_NE(-1, c) << headless_screen();
    EXPECT_EQ(c + 3, row_of("Call file full: not all held")) << headless_screen();  // below the link and UDP lines
    // Resets the lookup table, so that the full table does not stay for later tests.
    lookup_reset();
}

TEST_F(MainMenuTest, AboutBoxNamesTheProgramVersionAndAuthor)
{
    RUN_OPEN(view_about());
    // Each line is looked for on its own; only their presence is checked, not their rows.
    EXPECT_NE(-1, row_of("DORVEN")) << headless_screen();
    EXPECT_NE(-1, row_of(std::string("Version  ") + dorven_version));
    EXPECT_NE(-1, row_of("Built    "));
    EXPECT_NE(-1, row_of("Dorven contest logger"));
    EXPECT_NE(-1, row_of("the Dorven team"));
    // Any key closes it.
    restart();
    headless_keys({{'x'}});
    // With a key scripted, view_about returns normally, and the box is gone from the screen.
    view_about();
    EXPECT_EQ(-1, row_of("the Dorven team"));
}

} // namespace
