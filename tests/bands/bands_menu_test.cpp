// Choosing a band, mode or propagation from a menu, on the headless screen
// with scripted keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "ui/menu.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Each test runs in its own temporary directory, made current so that bmp_init's relative
// "INTERNAL\\" path lands there. The tables, settings, screen and menu are reset first. The band
// file is absent, so bmp_init writes and loads the default table. Marking slots 1, 2 and 7 as used
// in the log gives the menu exactly three entries.
class BandMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = fs::current_path();
        dir_ = unique_temp_dir("dorven_bands_menu");
        fs::create_directories(dir_ / "INTERNAL");
        fs::current_path(dir_);
        bmp_reset();
        settings_reset();
        config_records_reset();
        headless_start();
        menu_reset();
        bmp_init("", "INTERNAL\\");
        contest.band[1].used_in_log = 1;   // 144M
        contest.band[2].used_in_log = 1;   // 432M
        contest.band[7].used_in_log = 1;   // 10G
    }
    void TearDown() override
    {
        menu_reset();
        kit_reset();
        bmp_reset();
        // The earlier working directory is restored before the temporary one is removed, so later
        // tests start where they began.
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    // Returns the first screen row whose text contains the given text, or -1 when no row does; the
    // tests use -1 to show that an entry is absent.
    static int row_of(const std::string &text)
    {
        for (int r = 0; r < KIT_ROWS; r++)
            if (headless_line(r).find(text) != std::string::npos)
                return r;
        return -1;
    }
    fs::path old_, dir_;
};

TEST_F(BandMenu, ListsTheEnabledBandsWithTheCurrentOneHighlighted)
{
    headless_key(KEY_DOWN);
    // Only one key is scripted, so the menu is still waiting when the script runs out and
    // HeadlessScriptEnd is thrown, leaving the menu drawn. The third argument, 2, is the current
    // slot (432M).
    EXPECT_THROW(bmp_select(BMP_BAND, 0, 2), HeadlessScriptEnd);
    EXPECT_GE(row_of("Select band"), 0);
    const int first = row_of("A: 144M");
    ASSERT_GE(first, 0);
    EXPECT_EQ(first + 1, row_of("B: 432M"));
    EXPECT_EQ(first + 2, row_of("C: 10G"));
    EXPECT_EQ(-1, row_of("50M"));  // not used in the log
    // The highlight started on 432M and moved one down to 10G.
    const std::string line = headless_text(first + 2);
    const int col = static_cast<int>(line.find("C: 10G"));
    // col + 3 falls inside "10G" on the moved row and at the same column on the first row; a
    // different attribute there shows which row carries the highlight.
    EXPECT_NE(headless_attr(first + 2, col + 3), headless_attr(first, col + 3));
}

TEST_F(BandMenu, ChoiceGivesTheSlot)
{
    // A letter picks an entry directly, and the result is the band's slot, not its menu position:
    // "c" is the third entry, slot 7. Down then Enter from slot 1 gives slot 2, and Esc gives -1.
    headless_type("c");
    EXPECT_EQ(7, bmp_select(BMP_BAND, 0, 1));
    headless_keys({{KEY_DOWN}, {KEY_ENTER}});
    EXPECT_EQ(2, bmp_select(BMP_BAND, 0, 1));
    headless_key(KEY_ESC);
    EXPECT_EQ(-1, bmp_select(BMP_BAND, 0, 1));
}

TEST_F(BandMenu, ModeAndPropagationMenus)
{
    // With mode slots 0 and 1 enabled, "b" picks slot 1. With propagation slots 0 and 4 enabled,
    // the second entry is slot 4, which is MS in the default table.
    contest.mode_used[0] = 1;
    contest.mode_used[1] = 1;
    headless_type("b");
    EXPECT_EQ(1, bmp_select(BMP_MODE, 0, 0));
    contest.prop_used[0] = 1;
    contest.prop_used[4] = 1;
    headless_key(KEY_DOWN);
    EXPECT_THROW(bmp_select(BMP_PROP, 0, 0), HeadlessScriptEnd);
    EXPECT_GE(row_of("Select prop"), 0);
    EXPECT_GE(row_of("B: MS"), 0);
}

} // namespace
