#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

// The program binary builds and starts.
TEST(Build, ProgramStarts)
{
    std::string cmd = std::string(DORVEN_BINARY) + " > /dev/null";
    EXPECT_EQ(0, std::system(cmd.c_str()));
}
