// A contest set up in a temporary working directory for the log file tests:
// the default band table, a contest that uses every default band, mode and
// propagation, and the contest directory SM5ABC.LOG\20240504.LOG\.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "log/logwin.h"
#include "log/logfile.h"
#include "model/qso.h"
#include "log/share.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/temp_dir.h"

inline const char *const CONTEST_DIR = "SM5ABC.LOG\\20240504.LOG\\";
inline const char *const LOG_HOST = "SM5ABC.LOG/20240504.LOG/DORVEN.LOG";

// The answer the renumbering question gets, and how often it was asked.
// A log file whose 999 QSOs fill the table up to its last slot (the entry
// line of a new QSO is then slot 999), calls C0 to C998.
inline std::string full_log_text()
{
    std::string text = "*i121;ADDR;SM5ABC;0;\r\n";
    for (int s = 0; s < 999; ++s) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "%03d;20240504;100000;C%-13d;599;0001;599;001;      ;JO89XX;144M;SSB;TR ;JO99AA; ; ; ; ;"
                      "0000;00000;000; ;-9999.900000;-9999.9; ;\r\n",
                      s, s);
        text += line;
    }
    return text;
}

inline int renumber_answer = 1;
inline int renumber_asked = 0;
inline int answer_renumber()
{
    ++renumber_asked;
    return renumber_answer;
}

inline void no_wait(int) {}

struct LogTest : ::testing::Test {
    TempWorkDir dir;

    void SetUp() override
    {
        sample_contest_fresh();
        std::strcpy(logfile.contest_dir, CONTEST_DIR);
        renumber_answer = 1;
        renumber_asked = 0;
        log_set_renumber_question(answer_renumber);
        share_set_wait(no_wait);
    }

    void TearDown() override
    {
        log_file_start_end(0);
        logfile_reset();
        log_set_renumber_question(nullptr);
        share_set_wait(nullptr);
        bmp_clear();
        bmp_reset();
        settings_reset();
        config_records_reset();
    }

    static std::string fixture(const std::string &name)
    {
        std::ifstream in(std::string(DORVEN_TEST_DATA) + "/log/" + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Starts the log with the fixture as DORVEN.LOG and reads it.
    int start_with(const std::string &name)
    {
        TempWorkDir::put(LOG_HOST, fixture(name));
        return start_and_read();
    }

    static int start_and_read()
    {
        EXPECT_EQ(1, log_file_start_end(1));
        return read_log();
    }

    // Ends the log and starts it again from the file as it is now.
    static int reread()
    {
        log_file_start_end(0);
        return start_and_read();
    }

    static std::string log_text() { return TempWorkDir::get(LOG_HOST); }

    static std::vector<std::string> log_lines()
    {
        std::vector<std::string> out;
        std::istringstream in(log_text());
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            out.push_back(line);
        }
        return out;
    }

    static std::string call(int slot)
    {
        if (!loggen[slot])
            return "<null>";
        std::string c = loggen[slot]->call;
        while (!c.empty() && c.back() == ' ')
            c.pop_back();
        return c;
    }

    static std::vector<std::string> calls()
    {
        std::vector<std::string> out;
        for (int s = 0; s < my.qso_count; ++s)
            out.push_back(call(s));
        return out;
    }

    // Puts a new QSO into the entry line and saves it as the log window does.
    static int log_qso(const char *qso_call, int32_t when, int toCommon = 1)
    {
        int slot = my.qso_count;
        QsoRecord &q = *loggen[slot];
        std::snprintf(q.call, sizeof q.call, "%-14.14s", qso_call);
        std::strcpy(q.txRst, "599");
        std::strcpy(q.rxRst, "599");
        std::strcpy(q.rxNo, "001");
        std::strcpy(q.loc, "JO89XX");
        q.when = when;
        int ok = save_of_log(slot, toCommon);
        if (ok)
            next_qso();
        return ok;
    }
};
