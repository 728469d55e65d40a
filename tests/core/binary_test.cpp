// The command line of the built program, exit codes included, run in a
// temporary working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "tests/support/temp_dir.h"

namespace {

struct RunResult {
    int code;
    std::string err;
};

RunResult run(const std::string &args)
{
    std::string cmd = std::string("'") + DORVEN_BINARY + "' " + args + " </dev/null >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    RunResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempWorkDir::get("err.txt")};
    std::filesystem::remove("out.txt");
    std::filesystem::remove("err.txt");
    return r;
}

} // namespace

TEST(Binary, CommandLineTable)
{
    TempWorkDir dir;
    std::filesystem::create_directories("INTERNAL");
    std::filesystem::create_directories("D23456789");
    std::filesystem::create_directories("D234567890");
    struct Case {
        const char *args;
        int code;
        const char *err;
    } cases[] = {
        {"", 0, ""},
        {"-H /h -. -ci1:2 -CI1:2RW -FSHARE\\\\ -F -Lhello -L -P -R -T other -Z", 0, ""},
        {"-dD23456789", 0, ""},
        {"/DD23456789", 0, ""},
        {"-dD234567890", 33, ""},
        {"-dMISSING", 100, "\nError using directory -d[MISSING]\n"},
        {"-H -dD234567890 -dMISSING", 33, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = run(c.args);
        EXPECT_EQ(c.code, r.code);
        EXPECT_EQ(c.err, r.err);
        EXPECT_FALSE(std::filesystem::exists("D23456789/test.dat"));
    }
    // A normal start leaves the template directory behind.
    EXPECT_TRUE(std::filesystem::is_directory("CONFIG"));
}
