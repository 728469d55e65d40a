// The start command's preparation of the operator's working directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs prepare_workdir of the scripts on `workdir`, with the default data of
// `src` (a source tree holding data/), or of the real tree when src is empty.
int prepare(const std::string &workdir, const std::string &src = "")
{
    std::string cmd = std::string("bash -c '. \"") + DORVEN_SOURCE_DIR + "/scripts/common.sh\" && ";
    if (!src.empty())
        cmd += "DORVEN_SRC=\"" + src + "\" && ";
    cmd += "prepare_workdir \"" + workdir + "\"'";
    return std::system(cmd.c_str());
}

TEST(PrepareWorkdir, FreshDirectoryGetsTheWholeTree)
{
    TempWorkDir tmp;
    ASSERT_EQ(0, prepare("home/op/dorven"));
    for (const char *d : {"INTERNAL", "CONFIG", "INFO", "INFO/CALLFILE", "INFO/SKEDFILE", "HELP", "TEXT"})
        EXPECT_TRUE(fs::is_directory(fs::path("home/op/dorven") / d)) << d;
    // The placeholders that keep empty folders in the repository stay there.
    for (auto &e : fs::recursive_directory_iterator("home/op/dorven"))
        EXPECT_NE(".keep", e.path().filename().string());
    // Every default file of the repository is there.
    fs::path data = fs::path(DORVEN_SOURCE_DIR) / "data";
    for (auto &e : fs::recursive_directory_iterator(data)) {
        if (e.is_regular_file() && e.path().filename() != ".keep") {
            EXPECT_TRUE(fs::exists(fs::path("home/op/dorven") / fs::relative(e.path(), data))) << e.path();
        }
    }
}

TEST(PrepareWorkdir, NeverOverwritesAndMatchesCase)
{
    TempWorkDir tmp;
    TempWorkDir::put("src/data/INTERNAL/DEFAULT.SET", "default");
    TempWorkDir::put("src/data/INTERNAL/OTHER.SET", "other");
    TempWorkDir::put("src/data/HELP/HELP.TXT", "help");
    TempWorkDir::put("src/data/INFO/CALLFILE/.keep", "");
    // The operator's own files, some in another spelling.
    TempWorkDir::put("work/internal/default.set", "mine");
    TempWorkDir::put("work/HELP/HELP.TXT", "my help");
    std::string src = (tmp.path() / "src").string();
    ASSERT_EQ(0, prepare("work", src));
    EXPECT_EQ("mine", TempWorkDir::get("work/internal/default.set"));
    EXPECT_FALSE(fs::exists("work/INTERNAL")); // no second spelling of the folder
    EXPECT_EQ("other", TempWorkDir::get("work/internal/OTHER.SET"));
    EXPECT_EQ("my help", TempWorkDir::get("work/HELP/HELP.TXT"));
    EXPECT_TRUE(fs::is_directory("work/INFO/CALLFILE"));
    EXPECT_FALSE(fs::exists("work/INFO/CALLFILE/.keep"));
    // A second run changes nothing.
    TempWorkDir::put("work/internal/OTHER.SET", "edited");
    ASSERT_EQ(0, prepare("work", src));
    EXPECT_EQ("edited", TempWorkDir::get("work/internal/OTHER.SET"));
    EXPECT_EQ("mine", TempWorkDir::get("work/internal/default.set"));
}

} // namespace
