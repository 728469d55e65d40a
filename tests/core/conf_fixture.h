// A working directory and headless screen for the contest configuration
// tests, with the default band tables, and helpers to read and patch the
// binary files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "bands/bands.h"
#include "core/conf.h"
#include "model/config.h"
#include "model/settings.h"
#include "input/keys.h"
#include "input/timers.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/files.h"
#include "util/text.h"
#include "tests/support/headless_screen.h"
#include "tests/support/temp_dir.h"

// Each test runs in its own temporary working directory; SetUp resets every module's state, lays
// out INTERNAL and CONFIG, builds the band tables, and turns the message window on, and TearDown
// undoes this.
struct ConfTest : ::testing::Test {
    TempWorkDir dir;
    void SetUp() override
    {
        headless_screen_start(1714800000);
        edit_reset();
        menu_reset();
        config_records_reset();
        settings_reset();
        bmp_reset();
        conf_reset();
        // INTERNAL must exist before bmp_init builds the band tables from it.
        TempWorkDir::put("INTERNAL/.keep", "");
        TempWorkDir::put("CONFIG/.keep", "");
        bmp_init("DORVEN", "INTERNAL\\");
        setup_win_msg(1);
    }
    void TearDown() override
    {
        // The message window is switched off first, and the headless screen is stopped only after
        // every other module has been reset.
        setup_win_msg(0);
        conf_reset();
        bmp_clear();
        bmp_reset();
        files_reset();
        edit_reset();
        menu_reset();
        config_records_reset();
        settings_reset();
        headless_screen_stop();
    }
    // A key for a typed character.
    static ScriptKey ch(char c) { return {key_code_for_char(static_cast<uint8_t>(c))}; }
    static bool screen_has(const std::string &text) { return headless_screen().find(text) != std::string::npos; }
    // The 16-bit little-endian word at a byte offset of a file's bytes.
    static int word_at(const std::string &bytes, std::size_t off)
    {
        // Bytes 0xFE, 0xFF give 0xFFFE, read back as -2 through int16_t; at() throws if the offset
        // runs past the end of the bytes.
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(off)) |
                                                          (static_cast<uint8_t>(bytes.at(off + 1)) << 8)));
    }
    static void set_word(std::string &bytes, std::size_t off, int v)
    {
        // Low byte first: -2 is stored as 0xFE, 0xFF, so word_at reads back what set_word wrote.
        bytes.at(off) = static_cast<char>(v & 0xff);
        bytes.at(off + 1) = static_cast<char>((v >> 8) & 0xff);
    }
    // Distinct values in every kind of field of the three records.
    static void fill_sample()
    {
        copy_text(contest.contest_name, "NAC 144 MHz");
        copy_text(contest.contest_section, "SINGLE");
        copy_text(contest.contest_ops, "SM5ABC SM5XYZ");
        contest.valid_locator = 2;
        contest.max_qso_number = 1;
        contest.qso_number_band = 2;
        contest.point_calculation = 3;
        contest.log_type = 4;
        contest.edi_log = 1;
        contest.dup_timeout = 3599;
        contest.qso_message = 1;
        for (int k = 0; k < CONF_BANDS; ++k) {
            ContestBand &b = contest.band[k];
            b.used_in_log = static_cast<int16_t>(k % 2);
            b.in_contest = static_cast<int16_t>(k % 3);
            b.min_points = static_cast<int16_t>(100 + k);
            b.max_points = static_cast<int16_t>(200 + k);
            b.band_multiplier = static_cast<int16_t>(300 + k);
            b.loc_multiplier = static_cast<int16_t>(400 + k);
            b.loc_bonus = static_cast<int16_t>(500 + k);
            b.msg_multiplier = static_cast<int16_t>(600 + k);
            b.msg_bonus = static_cast<int16_t>(700 + k);
            b.dxcc_multiplier = static_cast<int16_t>(800 + k);
            b.dxcc_bonus = static_cast<int16_t>(9000 + k);
        }
        contest.dup_call_check = 2;
        for (int i = 0; i < CONF_MODES; ++i)
            contest.mode_used[i] = static_cast<int16_t>(i % 2);
        contest.qso_number_mode = 1;
        for (int i = 0; i < CONF_PROPS; ++i)
            contest.prop_used[i] = static_cast<int16_t>((i + 1) % 2);
        copy_text(contest.message_text, "ABC123");
        // contestDay, contestWeek and dxcc_file_name are set too, although they are not fields of
        // the contest record.
        contestDay = 3;
        contestWeek = 2;
        copy_text(dxcc_file_name, "CTY.DAT");

        copy_text(station.call, "SM5ABC/P");
        copy_text(station.locator, "JO99AA");
        copy_text(station.smfg, "AB12");
        copy_text(station.operators, "SM5ABC");
        copy_text(station.log_dir_name, "SM5ABC-P");
        copy_text(station.qth_address1, "Storgatan 1");
        copy_text(station.qth_address2, "Stockholm");
        // Each of the nine band lines carries its own index.
        for (int k = 0; k < 9; ++k)
            copy_text(station.band_info[k].text, "Rig " + std::to_string(k) + " 100 W, 10 el yagi");

        copy_text(address.name, "Sven Svensson");
        copy_text(address.call, "SM5ABC");
        copy_text(address.addr1, "Storgatan 1");
        copy_text(address.addr2, "Box 12");
        copy_text(address.postal_code, "123 45");
        copy_text(address.city, "Stockholm");
        copy_text(address.country, "Sweden");
        copy_text(address.phone, "+46 8 123456");
        copy_text(address.email, "sm5abc@example.org");
        copy_text(address.bbs, "SM5ABC@SK0MG");
        copy_text(address.club, "SK5AA");
    }
};
