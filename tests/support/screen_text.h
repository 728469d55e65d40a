// Reading the composed headless screen in tests.
#pragma once

#include <cstddef>
#include <string>

#include "platform/headless.h"
#include "platform/screen.h"

// Screen row r from column c, n cells, as UTF-8.
inline std::string scr(int r, int c, int n)
{
    return cp437_to_utf8(headless_text(r).substr(static_cast<std::size_t>(c), static_cast<std::size_t>(n)));
}
