#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

// The program binary builds, starts in a pseudo-terminal (Dorven needs one)
// and ends cleanly when the operator leaves the start menu.
TEST(Build, ProgramStarts)
{
    TempWorkDir dir;
    // One template of each kind, so that the start menu goes on to the
    // contest choice, which Esc leaves.
    for (const char *t : {"CONFIG/A.CNF", "CONFIG/A.STN", "CONFIG/A.ADR"})
        TempWorkDir::put(t, "");
    ProgramRun r = run_program("", true);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(0, r.code);
    EXPECT_EQ("", r.err);
}
