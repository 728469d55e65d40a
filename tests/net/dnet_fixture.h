// The station network on the sample contest: headless screen on the fake
// clock, the log and points windows open, SM5ABC as the own call, and every
// line the network sends captured instead of going to the terminal.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "core/listen.h"
#include "model/settings.h"
#include "input/keys.h"
#include "input/timers.h"
#include "log/logfile.h"
#include "log/logwin.h"
#include "model/qso.h"
#include "net/dnet.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/sound.h"
#include "scoring/points.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/contest_run.h"
#include "tests/support/headless_screen.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"
#include "ui/edit.h"
#include "ui/window.h"
#include "util/files.h"

// 4 May 2024 12:00:00 UTC.
inline constexpr time_t NET_NOW = 1714824000;
inline const char *const NET_LOG = "SM5ABC.LOG/20240504.LOG/DNET.TXT";
inline const char *const NET_UPD = "INTERNAL/DNET_UPD.TXT";

// A key no part of the network uses.
inline const uint16_t KEY_F10_UNUSED = 0x4400;

inline std::vector<std::string> net_sent;
inline bool net_send_fails = false;
inline int net_capture(const char *line)
{
    if (net_send_fails)
        return -1;
    net_sent.emplace_back(line);
    return 0;
}

// A D*QSO message as a station sends it.
inline std::string net_qso(const std::string &sender, char kind, const std::string &call, const std::string &loc,
                           long points = 100, int qsos = 1, const std::string &band = "144M",
                           const std::string &time = "1200", const std::string &date = "20240504")
{
    return "D*QSO;" + sender + ";" + kind + ";7;" + date + ";" + time + ";" + call + ";" + loc + ";" + band +
           ";SSB;" + std::to_string(qsos) + ";" + std::to_string(points) + ";3;1;2;";
}

// The screen as it was when the script's last key was read (the press chain
// sees every key, in dialogs as well), watched from here on.
inline std::string net_seen;
inline std::string &screen_at_keys()
{
    net_seen.clear();
    key_s_press(1, [] {
        kit_flush();
        net_seen = headless_screen();
    });
    return net_seen;
}

struct DnetTest : ::testing::Test {
    TempWorkDir dir;

    void SetUp() override
    {
        ASSERT_TRUE(sample_contest_run(NET_NOW));
        net_sent.clear();
        net_send_fails = false;
        dnet_send_hook(net_capture);
    }

    void TearDown() override
    {
        dnet_init(0);
        dnet_send_hook(nullptr);
        sample_contest_run_end();
    }

    // Keys of the entry line: characters as typed.
    static void keys(const std::string &text)
    {
        for (char c : text)
            check_log(key_code_for_char(static_cast<uint8_t>(c)), 0);
    }
    // Logs a QSO through the entry line (which sends it to the network).
    static void log_qso(const std::string &call, const std::string &loc)
    {
        loggen[my.qso_current]->band = static_cast<int16_t>(bmp_number(BMP_BAND, "144M"));
        keys(call + " 599 599 001 " + loc);
        ASSERT_EQ(1, do_log_save());
    }
    static std::string entry_call()
    {
        return loggen[my.qso_current] ? std::string(loggen[my.qso_current]->call) : std::string();
    }
    static std::string screen()
    {
        kit_flush();
        return headless_screen();
    }
    static bool on_screen(const std::string &text) { return screen().find(text) != std::string::npos; }
    // Row r of the screen from column c, n cells.
    static std::string cells(int r, int c, int n)
    {
        kit_flush();
        return scr(r, c, n);
    }
    // Lets the idle work run while the fake clock moves on ms.
    static void idle(int ms)
    {
        headless_wait(ms);
        headless_key(KEY_F10_UNUSED);
        key_normal();
        uint16_t key = 0;
        int shift = 0;
        key_press(&key, &shift);
    }
    static int lines_in(const char *path)
    {
        const std::string s = TempWorkDir::get(path);
        int n = 0;
        for (char c : s)
            n += c == '\n';
        return n;
    }
    // One 10-second tick of the network timer on the fake clock.
    static void tick()
    {
        // A little over 10 s: the timer fires once its due tick has passed.
        clock_test_advance_ms(10060);
        checkTimer();
    }
};
