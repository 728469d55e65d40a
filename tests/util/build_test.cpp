#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"

// The program binary builds and starts (in a pseudo-terminal: Dorven needs one).
TEST(Build, ProgramStarts)
{
    TempWorkDir dir;
    // One template of each kind, so that the start menu does not wait in the
    // template configuration for keys that never come.
    for (const char *t : {"CONFIG/A.CNF", "CONFIG/A.STN", "CONFIG/A.ADR"})
        TempWorkDir::put(t, "");
    std::string cmd = std::string("TERM=xterm script -qec \"stty cols 80 rows 25; '") + DORVEN_BINARY +
                      "' || echo failed >failed.txt\" /dev/null </dev/null >/dev/null";
    EXPECT_EQ(0, std::system(cmd.c_str()));
    EXPECT_EQ("", TempWorkDir::get("failed.txt"));
}
