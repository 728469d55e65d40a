// The operator's shell: on a pseudo-terminal the console is handed over, the
// greeting printed, the shell program run to its end and the console taken
// back; without the terminal no shell is started.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/shell.h"
#include "platform/terminal.h"
#include "tests/support/pty_console.h"
#include "tests/support/temp_dir.h"

namespace {

// A pseudo-terminal of 80 x 25 opened as the console.
struct Pty : PtyConsole {
    Pty() : PtyConsole("xterm") {}
};

struct ShellEnv {
    std::string old;
    bool had = false;
    explicit ShellEnv(const std::string &value)
    {
        if (const char *s = std::getenv("SHELL")) {
            old = s;
            had = true;
        }
        setenv("SHELL", value.c_str(), 1);
    }
    ~ShellEnv()
    {
        if (had)
            setenv("SHELL", old.c_str(), 1);
        else
            unsetenv("SHELL");
    }
};

TEST(Shell, WithoutTheTerminalNoShellRuns)
{
    TempWorkDir dir;
    TempWorkDir::put("sh.sh", "#!/bin/sh\necho ran > ran.txt\n");
    chmod("sh.sh", 0755);
    ShellEnv env((dir.path() / "sh.sh").string());
    shell_set_runner(nullptr);
    ASSERT_FALSE(terminal_is_open());
    EXPECT_EQ(-1, shell_run());
    EXPECT_FALSE(std::filesystem::exists("ran.txt"));
}

TEST(Shell, RunsTheShellOnTheTerminalAndTakesTheConsoleBack)
{
    TempWorkDir dir;
    // The shell program: leaves a mark with its arguments and ends with 7.
    TempWorkDir::put("sh.sh", "#!/bin/sh\necho \"args:$#\" > ran.txt\ntest -t 0 && echo tty >> ran.txt\nexit 7\n");
    chmod("sh.sh", 0755);
    ShellEnv env((dir.path() / "sh.sh").string());
    shell_set_runner(nullptr);
    Pty pty;
    ASSERT_TRUE(pty.ok);
    pty.drain();
    EXPECT_EQ(7, shell_run());
    EXPECT_EQ(0, shell_start_error());
    EXPECT_EQ("args:0\ntty\n", TempWorkDir::get("ran.txt"));
    EXPECT_TRUE(terminal_is_open());
    const std::string out = pty.drain();
    const std::string banner = "\nWelcome back to DORVEN !\nBack with EXIT <Enter>.\n\n";
    // The terminal turns LF into CR LF while it is handed back.
    const std::string shown = "\r\nWelcome back to DORVEN !\r\nBack with EXIT <Enter>.\r\n\r\n";
    EXPECT_TRUE(out.find(banner) != std::string::npos || out.find(shown) != std::string::npos) << out;
}

TEST(Shell, AShellThatCannotStartGivesTheConsoleBack)
{
    TempWorkDir dir;
    ShellEnv env((dir.path() / "missing-shell").string());
    shell_set_runner(nullptr);
    Pty pty;
    ASSERT_TRUE(pty.ok);
    EXPECT_EQ(127, shell_run());
    EXPECT_EQ(ENOENT, shell_start_error());
    EXPECT_TRUE(terminal_is_open());
    // A file that is no program.
    TempWorkDir::put("not-a-program", "text\n");
    ShellEnv plain((dir.path() / "not-a-program").string());
    EXPECT_EQ(127, shell_run());
    EXPECT_EQ(EACCES, shell_start_error());
    // A shell that started and ends with 127 itself (its last command not
    // found) did start.
    TempWorkDir::put("sh127.sh", "#!/bin/sh\nexit 127\n");
    chmod("sh127.sh", 0755);
    ShellEnv ends((dir.path() / "sh127.sh").string());
    EXPECT_EQ(127, shell_run());
    EXPECT_EQ(0, shell_start_error());
}

int fake_runs = 0;
int fake_runner()
{
    ++fake_runs;
    return 3;
}

TEST(Shell, TheRunnerCanBeReplaced)
{
    fake_runs = 0;
    shell_set_runner(fake_runner);
    EXPECT_EQ(3, shell_run());
    EXPECT_EQ(1, fake_runs);
    shell_set_runner(nullptr);
    EXPECT_EQ(-1, shell_run());
    EXPECT_EQ(1, fake_runs);
}

} // namespace
