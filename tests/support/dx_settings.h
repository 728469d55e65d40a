// INTERNAL\DXCL.SET as the DX cluster window keeps it: little-endian words
// (alert filter, beeps, info time, save to file, talk time...).
#pragma once

#include <cstdint>
#include <string>

#include "net/dxclust.h"

// The DX settings file with the given alert filter and times (beeps on).
inline std::string dx_settings_file(int filter, int info_time = 10, int talk_time = 20, int save = 1)
{
    std::string b(DX_SETTINGS_SIZE, '\0');
    const int16_t words[] = {0, 0, static_cast<int16_t>(filter), 1, static_cast<int16_t>(info_time),
                             static_cast<int16_t>(save), 1, static_cast<int16_t>(talk_time)};
    for (int i = 0; i < 8; ++i) {
        b[2 * i] = static_cast<char>(words[i] & 0xFF);
        b[2 * i + 1] = static_cast<char>((words[i] >> 8) & 0xFF);
    }
    return b;
}
