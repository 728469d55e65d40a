// The start-menu year update writes the year log and the year QSL file of
// every contest of the year it opens: a second contest merges in by date and
// time, and a second update changes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bands/bands.h"
#include "core/conf.h"
#include "model/config.h"
#include "core/dorven.h"
#include "core/mainmenu.h"
#include "model/settings.h"
#include "log/logfile.h"
#include "model/qso.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "util/files.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/core/start_menu_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

struct YearUpdateTest : StartMenuFixture {
    // A contest directory of the date with a log of the QSOs given as
    // "HHMM CALL BAND" texts.
    static void make_contest(const char *date, std::initializer_list<const char *> qsos)
    {
        const std::string base = std::string("SM5ABC.LOG/") + date + ".LOG/";
        sample_contest_bands();
        sample_logfile(logfile, "NAC");
        std::snprintf(logfile.contest_dir, sizeof logfile.contest_dir, "SM5ABC.LOG\\%s.LOG\\", date);
        std::strcpy(logfile.contest_date, date);
        TempWorkDir::put(base + ".keep", "");
        rw_logsetting_file(10);
        bmp_set_file("DORVEN", logfile.contest_dir);
        go_conf_rw(0, "DORVEN", logfile.contest_dir);
        std::string log = "*i121;ADDR;SM5ABC;0;\r\n";
        int slot = 0;
        for (const char *q : qsos) {
            char time[5], call[15], band[5];
            std::sscanf(q, "%4s %14s %4s", time, call, band);
            char line[200];
            std::snprintf(line, sizeof line,
                          "%03d;%s;%s00;%-14s;599;%04d;599;001;      ;JO89XX;%s;SSB;TR ;JO99AA; ; ; ; ;"
                          "0000;00100;045; ;-9999.900000;-9999.9; ;\r\n",
                          slot, date, time, call, slot + 1, band);
            log += line;
            ++slot;
        }
        TempWorkDir::put(base + "DORVEN.LOG", log);
        std::memset(&logfile, 0, sizeof logfile);
        bmp_clear();
    }
};

TEST_F(YearUpdateTest, TwoContestsOfTheYearMergeByDateAndTime)
{
    make_contest("20240504", {"1400 SM5XYZ 144M", "1410 OH1AA 432M"});
    make_contest("20240601", {"0900 SM2CCC 144M"});
    sample_contest_bands();
    ASSERT_EQ(2, lsm_update_year_dirs("SM5ABC.LOG\\", "SM5ABC.LOG\\2024*.LOG"));

    // No station template is on disk, so the own call is empty; distance and
    // bearing are worked out anew when the log is read.
    const std::string year = TempWorkDir::get("SM5ABC.LOG/LOG_2024.TXT");
    const std::string qsl = TempWorkDir::get("SM5ABC.LOG/QSL_2024.UQF");
    EXPECT_EQ("DATE;TIME;CALL;TX;TXNO;RX;RXNO;LOC;BND;MOD;PRP;Stat;MYCALL;MYLOC;TxQ;RxQ;QRB;QTE;REM;\r\n"
              "20240504;1400;SM5XYZ        ;599;0001;599;001 ;JO89XX;144M;SSB ;TR ; ;;JO99AA;-;-;00107;358;;\r\n"
              "20240504;1410;OH1AA         ;599;0002;599;001 ;JO89XX;432M;SSB ;TR ; ;;JO99AA;-;-;00107;358;;\r\n"
              "20240601;0900;SM2CCC        ;599;0001;599;001 ;JO89XX;144M;SSB ;TR ; ;;JO99AA;-;-;00107;358;;\r\n",
              year);
    EXPECT_EQ("SM5XYZ          240504 1400 144M SSB  599 \r\n"
              "OH1AA           240504 1410 432M SSB  599 \r\n"
              "SM2CCC          240601 0900 144M SSB  599 \r\n",
              qsl);

    // Another update of the same contests leaves both files as they were.
    sample_contest_bands();
    ASSERT_EQ(2, lsm_update_year_dirs("SM5ABC.LOG\\", "SM5ABC.LOG\\2024*.LOG"));
    EXPECT_EQ(year, TempWorkDir::get("SM5ABC.LOG/LOG_2024.TXT"));
    EXPECT_EQ(qsl, TempWorkDir::get("SM5ABC.LOG/QSL_2024.UQF"));
}

namespace {
int decline_renumbering() { return 0; }
} // namespace

TEST_F(YearUpdateTest, UnreadLogLeavesTheContestFilesAlone)
{
    // A log whose first QSO is number 3, and the operator says no to the
    // renumbering: the contest is skipped, its EDI and ADIF files stay.
    make_contest("20240504", {"1400 SM5XYZ 144M"});
    std::string log = TempWorkDir::get("SM5ABC.LOG/20240504.LOG/DORVEN.LOG");
    log.replace(log.find("\n000;") + 1, 3, "003");
    TempWorkDir::put("SM5ABC.LOG/20240504.LOG/DORVEN.LOG", log);
    TempWorkDir::put("SM5ABC.LOG/20240504.LOG/ABC-CED.EDI", "[REG1TEST;1]\r\n");
    TempWorkDir::put("SM5ABC.LOG/ADI-FILE/20240504.ADI", "<CALL:6>SM5XYZ <EOR>\r\n");
    log_set_renumber_question(decline_renumbering);
    sample_contest_bands();
    EXPECT_EQ(0, lsm_update_year_dirs("SM5ABC.LOG\\", "SM5ABC.LOG\\2024*.LOG"));
    log_set_renumber_question(nullptr);
    EXPECT_EQ("[REG1TEST;1]\r\n", TempWorkDir::get("SM5ABC.LOG/20240504.LOG/ABC-CED.EDI"));
    EXPECT_EQ("<CALL:6>SM5XYZ <EOR>\r\n", TempWorkDir::get("SM5ABC.LOG/ADI-FILE/20240504.ADI"));
    EXPECT_FALSE(loggen[0]);  // nothing left started
    // The same contest opens once the log is readable.
    TempWorkDir::put("SM5ABC.LOG/20240504.LOG/DORVEN.LOG", log.replace(log.find("\n003;") + 1, 3, "000"));
    sample_contest_bands();
    EXPECT_EQ(1, lsm_update_year_dirs("SM5ABC.LOG\\", "SM5ABC.LOG\\2024*.LOG"));
}

} // namespace
