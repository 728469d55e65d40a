// Helpers of the dialog tests: a headless screen per test and reading it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "input/keys.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "tests/support/screen_text.h"

// The screen row where text first appears, -1 when nowhere.
inline int row_of(const std::string &text)
{
    for (int r = 0; r < KIT_ROWS; r++)
        if (headless_line(r).find(text) != std::string::npos)
            return r;
    return -1;
}

// The screen column (in cells) where text first appears in row r, -1 when not.
inline int col_of(int r, const std::string &text)
{
    size_t p = headless_text(r).find(text);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_start();
        key_reset();
        win_reset();
        edit_reset();
        menu_reset();
    }
    void TearDown() override
    {
        edit_reset();
        menu_reset();
        win_reset();
        key_reset();
        kit_reset();
    }
    // A fresh screen and key script in the middle of a test: the modules
    // let go of their windows before the kit forgets them.
    void restart()
    {
        edit_reset();
        menu_reset();
        win_reset();
        key_reset();
        headless_start();
    }
};

// Runs a dialog until the key script is used up, leaving it on the screen.
#define RUN_OPEN(expr) EXPECT_THROW((void)(expr), HeadlessScriptEnd)
