// The terminal console in a real terminal: a detached tmux session of
// 80 x 25 runs this test program as a small key viewer; the test types keys
// with tmux and reads the screen back. It shows box drawing and the Swedish
// letters, each key of the decoding table arriving as its BIOS code, and the
// terminal restored after a normal end and after SIGTERM.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "tests/support/tmux_session.h"
#include "util/files.h"

namespace {

// ---- the key viewer, run inside tmux (DORVEN_TERM_DEMO=1) ----

int run_viewer()
{
    if (!terminal_open())
        return 2;
    KitWindow *frame = kit_create(3, 40, 0x70);
    kit_select(frame);
    kit_printf(" Box \xDA\xC4\xC2\xBF \xC3\xC5\xB4 \xC0\xC1\xD9  \x86\x84\x94 \x8F\x8E\x99");
    kit_printf("\n PID %d", static_cast<int>(getpid()));
    kit_show(frame, KitLocation{3, 0, 1, 1}, KitBorder{0x41, 0x30, " Key viewer ", 0x3E});
    KitWindow *log = kit_create(15, 40, 0x1F);
    kit_show(log, KitLocation{3, 0, 6, 1}, KitBorder{KIT_BORDER_SINGLE});
    kit_select(log);
    for (int n = 1;; ++n) {
        uint16_t key = newBioskey(0);
        int shift = newBioskey(2);
        kit_printf("\n%03d KEY %04X %d", n, key, shift);
        if (key == 0x4400)  // F10 ends
            break;
        if (key == 0x4300)  // F9: the fatal error exit
            error_exit("test", "viewer", 1);
    }
    terminal_close();
    return 0;
}

// The viewer is started by the Tmux tests below as this test program with
// DORVEN_TERM_DEMO=1 and only this test selected; elsewhere it is skipped.
TEST(TmuxViewer, RunsInsideTheTmuxSession)
{
    if (!std::getenv("DORVEN_TERM_DEMO"))
        GTEST_SKIP() << "the key viewer runs only inside the tmux session of the Tmux tests";
    std::exit(run_viewer());
}

// ---- the tmux side ----

std::string run(const std::string &cmd)
{
    return run_command(cmd);
}

class Tmux : public ::testing::Test {
protected:
    std::unique_ptr<TmuxSession> session;

    void SetUp() override
    {
        if (!tmux_installed())
            GTEST_SKIP() << "tmux is not installed";
        session = std::make_unique<TmuxSession>("dorven-test");
    }
    std::string tmux(const std::string &args) { return session->tmux(args); }

    void start(const std::string &extra_env = "")
    {
        const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string cmd = "env TERM=tmux-256color LANG=C.UTF-8 DORVEN_TERM_DEMO=1 " + extra_env + exe +
                                " --gtest_filter=TmuxViewer.*; echo EXIT=\\$?; sleep 30";
        run(tmux("-u new-session -d -x 80 -y 25 \"" + cmd + "\""));
        ASSERT_TRUE(wait_for("Key viewer")) << screen();
    }
    std::string screen() { return session->screen(); }
    std::string flag(const std::string &name) { return session->flag(name); }
    bool wait_for(const std::string &text) { return session->wait_for(text); }
};

struct TmuxKey {
    const char *keys;  // tmux send-keys arguments
    const char *want;  // "CODE SHIFT" as the viewer prints it
};

TEST_F(Tmux, BoxDrawingSwedishLettersAndKeyCodes)
{
    start();
    const std::string s = screen();
    EXPECT_NE(std::string::npos, s.find("┌────────────── Key viewer ──────────────┐")) << s;
    EXPECT_NE(std::string::npos, s.find("Box ┌─┬┐ ├┼┤ └┴┘  åäö ÅÄÖ")) << s;
    // Colours: frame black on cyan (0x30), title bright yellow (0x3E), text
    // black on light grey (0x70).
    const std::string colours = run(tmux("capture-pane -p -e"));
    EXPECT_NE(std::string::npos, colours.find("\033[30m\033[46m┌")) << colours;
    EXPECT_NE(std::string::npos, colours.find("\033[93m Key viewer ")) << colours;
    EXPECT_NE(std::string::npos, colours.find("\033[47m Box ")) << colours;
    const TmuxKey keys[] = {
        {"a", "1E61 0"},       {"Q", "1051 0"},        {"Enter", "1C0D 0"},   {"Escape", "011B 0"},
        {"BSpace", "0E08 0"},  {"Tab", "0F09 0"},      {"BTab", "0F00 2"},    {"Space", "3920 0"},
        {"Up", "48E0 0"},      {"Down", "50E0 0"},     {"Left", "4BE0 0"},    {"Right", "4DE0 0"},
        {"Home", "47E0 0"},    {"End", "4FE0 0"},      {"PPage", "49E0 0"},   {"NPage", "51E0 0"},
        {"IC", "52E0 0"},      {"DC", "53E0 0"},       {"C-Left", "73E0 4"},  {"C-Right", "74E0 4"},
        {"F1", "3B00 0"},      {"F5", "3F00 0"},       {"F11", "8500 0"},     {"F12", "8600 0"},
        {"S-F1", "5400 2"},    {"C-F1", "5E00 4"},     {"C-F9", "6600 4"},    {"C-F12", "8A00 4"},
        {"M-F1", "6800 8"},    {"S-F8", "5B00 2"},     {"C-q", "1011 4"},     {"C-z", "2C1A 4"},
        {"M-q", "1000 8"},     {"M-a", "1E00 8"},      {"-l å", "1A86 0"},    {"-l ä", "2884 0"},
        {"-l ö", "2794 0"},    {"-l Å", "1A8F 0"},     {"-l Ä", "288E 0"},    {"-l Ö", "2799 0"},
        {"KP*", "372A 0"},     {"KP-", "4A2D 0"},      {"KP+", "4E2B 0"},     {"KP/", "E02F 0"},
        {"KPEnter", "E00D 0"},
    };
    int n = 0;
    for (const TmuxKey &k : keys) {
        ++n;
        run(tmux(std::string("send-keys ") + k.keys));
        char want[40];
        std::snprintf(want, sizeof want, "%03d KEY %s", n, k.want);
        EXPECT_TRUE(wait_for(want)) << "keys " << k.keys << " want " << want << "\n" << screen();
        char seen[16];
        std::snprintf(seen, sizeof seen, "%03d KEY", n);
        if (!wait_for(seen))
            break;  // the viewer fell behind: stop here
    }
    run(tmux("send-keys F10"));
    EXPECT_TRUE(wait_for("EXIT=0")) << screen();
    EXPECT_EQ("0\n", flag("alternate_on"));
    EXPECT_EQ("0\n", flag("keypad_flag"));
}

TEST_F(Tmux, TerminalRestoredAfterSigtermSighupAndSigint)
{
    const struct {
        const char *signal;
        const char *exit;
    } cases[] = {{"TERM", "EXIT=143"}, {"HUP", "EXIT=129"}, {"INT", "EXIT=130"}};
    for (const auto &c : cases) {
        session = std::make_unique<TmuxSession>(std::string("dorven-test-") + c.signal);  // a fresh server each
        start();
        const std::string s = screen();
        const size_t at = s.find("PID ");
        ASSERT_NE(std::string::npos, at);
        const int pid = std::atoi(s.c_str() + at + 4);
        ASSERT_GT(pid, 0);
        EXPECT_EQ("1\n", flag("alternate_on"));
        EXPECT_EQ("1\n", flag("keypad_flag"));
        run(std::string("kill -") + c.signal + " " + std::to_string(pid));
        EXPECT_TRUE(wait_for(c.exit)) << c.signal << "\n" << screen();
        EXPECT_EQ("0\n", flag("alternate_on")) << c.signal;
        EXPECT_EQ("0\n", flag("keypad_flag")) << c.signal;
    }
}

TEST_F(Tmux, TerminalRestoredByTheFatalErrorExit)
{
    start();
    run(tmux("send-keys F9"));
    EXPECT_TRUE(wait_for("EXIT=99")) << screen();
    EXPECT_NE(std::string::npos, screen().find("Error test in viewer at 1")) << screen();
    EXPECT_EQ("0\n", flag("alternate_on"));
    EXPECT_EQ("0\n", flag("keypad_flag"));
}

TEST_F(Tmux, SmallTerminalShowsWhatSizeItNeedsAndComesBackWhenLarger)
{
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string cmd = "env TERM=tmux-256color LANG=C.UTF-8 DORVEN_TERM_DEMO=1 " + exe +
                            " --gtest_filter=TmuxViewer.*; sleep 30";
    run(tmux("-u new-session -d -x 80 -y 24 \"" + cmd + "\""));
    EXPECT_TRUE(wait_for("at least 80 x 25")) << screen();
    EXPECT_NE(std::string::npos, screen().find("This one is 80 x 24")) << screen();
    run(tmux("send-keys a"));  // typed blind: kept until the screen is back
    run(tmux("resize-window -x 80 -y 25"));
    EXPECT_TRUE(wait_for("Key viewer")) << screen();
    EXPECT_TRUE(wait_for("001 KEY 1E61 0")) << screen();
    run(tmux("send-keys F10"));
}

}  // namespace
