// The command line of the built program, exit codes included, run in a
// temporary working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

struct RunResult {
    int code;
    std::string err;
};

RunResult run(const std::string &args, bool tty)
{
    ProgramRun r = run_program(args, tty);
    EXPECT_EQ(0, r.status);
    return RunResult{r.code, r.err};
}

} // namespace

TEST(Binary, CommandLineTable)
{
    TempWorkDir dir;
    std::filesystem::create_directories("INTERNAL");
    // One template of each kind, so that the start menu does not wait in the
    // template configuration for keys that never come.
    for (const char *t : {"CONFIG/A.CNF", "CONFIG/A.STN", "CONFIG/A.ADR"})
        TempWorkDir::put(t, "");
    std::filesystem::create_directories("D23456789");
    std::filesystem::create_directories("D234567890");
    struct Case {
        const char *args;
        bool tty;
        int code;
        const char *err;
    } cases[] = {
        {"", true, 0, ""},
        {"-H /h -. -ci1:2 -CI1:2RW -FSHARE\\\\ -F -Lhello -L -P -R -T other -Z", true, 0, ""},
        {"-dD23456789", true, 0, ""},
        {"/DD23456789", true, 0, ""},
        {"-dD234567890", true, 33, ""},
        {"-dD234567890", false, 33, ""},
        {"-dMISSING", false, 100, "\nError using directory -d[MISSING]\n"},
        {"-dMISSING", true, 100, "\nError using directory -d[MISSING]\n"},
        {"-H -dD234567890 -dMISSING", false, 33, ""},
        {"", false, 1, "Dorven runs in a terminal of at least 80 x 25 characters.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.args) + (c.tty ? " (terminal)" : ""));
        RunResult r = run(c.args, c.tty);
        EXPECT_EQ(c.code, r.code);
        EXPECT_EQ(c.err, r.err);
        EXPECT_FALSE(std::filesystem::exists("D23456789/test.dat"));
    }
    // A normal start leaves the template directory behind.
    EXPECT_TRUE(std::filesystem::is_directory("CONFIG"));
}

TEST(Binary, BrokenBandTableEndsWithExitCode99)
{
    // A band file that names more bands than it gives frequencies for: the
    // tables cannot be built and the program ends through the fatal error.
    TempWorkDir dir;
    TempWorkDir::put("INTERNAL/DORVEN.PMB", "50M;144M;432M;\n50;\n50 MHz;144 MHz;432 MHz;\nA;C;E;\nSSB;CW;\nTR;MS\n");
    RunResult r = run("", true);
    EXPECT_EQ(99, r.code);
    EXPECT_EQ(0u, r.err.find("Error Init MHz info in ")) << r.err;
    EXPECT_EQ('\n', r.err.empty() ? 0 : r.err.back());
    EXPECT_FALSE(std::filesystem::exists("INTERNAL/DORVEN.SET"));
}
