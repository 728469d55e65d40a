// The common file: two stations logging into one shared file.
#include "tests/log/log_fixture.h"

#include "geo/datetime.h"
#include "input/timers.h"

namespace {

struct CommonTest : LogTest {
    ShareFile other{};  // the other station's view of the common file
    const char *common = "COMMON\\20240504.LOG";

    void SetUp() override
    {
        LogTest::SetUp();
        timers_reset();
        TempWorkDir::put("COMMON/.keep", "");
        my.common_dir = "COMMON";
        my.offline = 1;
    }
    void TearDown() override
    {
        closeFileShare(&other);
        LogTest::TearDown();
        timers_reset();
    }
    // A QSO line as the other station writes it.
    static std::string line(int slot, const char *qso_call, const char *time)
    {
        char buf[300];
        std::snprintf(buf, sizeof buf,
                      "%03d;20240504;%s;%-14s;599;%04d;599;001;      ;JO89XX;144M;SSB;TR ;JO99ZZ; ; ; ; ;"
                      "0000;00000;000; ;-9999.900000;-9999.9; ;\n",
                      slot, time, qso_call, slot + 1);
        return buf;
    }
    void other_logs(int slot, const char *qso_call, const char *time)
    {
        std::string l = line(slot, qso_call, time);
        ASSERT_EQ(0, writeFileShare(l.c_str(), static_cast<int>(l.size()), &other));
    }
    // Two one-second ticks: the first sees the file grow, the second reads it.
    static void ticks(int n = 2)
    {
        for (int i = 0; i < n; ++i)
            timer_read_log(1);
    }
};

} // namespace

TEST_F(CommonTest, StartOpensTheCommonFileOnline)
{
    ASSERT_EQ(1, start_and_read());
    EXPECT_EQ("COMMON\\20240504.LOG", my.common_file);
    EXPECT_EQ("\n", TempWorkDir::get("COMMON/20240504.LOG"));
    EXPECT_EQ(0, my.offline);
    EXPECT_EQ(0, loggen[0]->when);  // online: the entry line has no time yet
    EXPECT_EQ(0, my.qso_count);
}

TEST_F(CommonTest, EachStationSeesTheOthersQsos)
{
    ASSERT_EQ(1, start_and_read());
    openFileShare(common, common, 0, 0, 0, &other);

    // Our QSO goes to the local log and to the common file.
    ASSERT_EQ(1, log_qso("OURS", getsecsfull("20240504", "100000")));
    std::string shared = TempWorkDir::get("COMMON/20240504.LOG");
    EXPECT_NE(std::string::npos, shared.find("000;20240504;100000;OURS"));
    EXPECT_NE(std::string::npos, shared.find(";\x01\n"));

    // The other station logs the next two QSOs.
    other_logs(1, "THEIRS1", "100100");
    other_logs(2, "THEIRS2", "100200");
    ticks();
    EXPECT_EQ((std::vector<std::string>{"OURS", "THEIRS1", "THEIRS2"}), calls());
    EXPECT_EQ(3, my.qso_count);
    EXPECT_EQ(3, my.qso_current);
    ASSERT_TRUE(loggen[3]);
    EXPECT_EQ(3, loggen[3]->qsoIndex);
    EXPECT_EQ(4, loggen[3]->txNo);  // the entry line's number follows theirs (3)
    EXPECT_EQ(2, loggen[2]->qsoIndex);

    // The other station reads our line as well as its own, whole.
    std::vector<std::string> seen;
    char buf[1024];
    for (int p = 0; p < 3; ++p)
        while (isReadFileShare(&other))
            if (int n = readFileShare(buf, sizeof buf, &other); n > 0)
                seen.emplace_back(buf, static_cast<std::size_t>(n));
    ASSERT_EQ(3u, seen.size());
    EXPECT_EQ(format_of_log(0), seen[0]);
    EXPECT_EQ(line(1, "THEIRS1", "100100"), seen[1]);

    // Their QSOs reached our local log.
    log_file_start_end(0);
    my.common_dir.clear();
    ASSERT_EQ(1, start_and_read());
    EXPECT_EQ((std::vector<std::string>{"OURS", "THEIRS1", "THEIRS2"}), calls());
}

TEST_F(CommonTest, CorrectionReplacesTheSlot)
{
    ASSERT_EQ(1, start_and_read());
    openFileShare(common, common, 0, 0, 0, &other);
    other_logs(0, "FIRST", "100000");
    ticks();
    other_logs(0, "FIXED", "100000");
    ticks();
    EXPECT_EQ(std::vector<std::string>{"FIXED"}, calls());
    EXPECT_EQ(1, my.qso_count);
}

TEST_F(CommonTest, DamagedAndOutOfRangeLinesAreIgnored)
{
    ASSERT_EQ(1, start_and_read());
    openFileShare(common, common, 0, 0, 0, &other);
    other_logs(0, "FIRST", "100000");
    const char *bad[] = {"garbage without a slot", "-01;20240504;1000;NEG;", "005;20240504;1000;FAR;",
                         "999;20240504;1000;FAR;"};
    for (const char *b : bad)
        writeFileShare(b, static_cast<int>(std::strlen(b)), &other);
    other_logs(1, "SECOND", "100100");
    ticks();
    EXPECT_EQ((std::vector<std::string>{"FIRST", "SECOND"}), calls());
}

TEST_F(CommonTest, NothingWhileAnOlderQsoIsEdited)
{
    ASSERT_EQ(1, start_and_read());
    openFileShare(common, common, 0, 0, 0, &other);
    other_logs(0, "FIRST", "100000");
    my.edit_active = 1;
    ticks(3);
    EXPECT_EQ(0, my.qso_count);
    my.edit_active = 0;
    ticks();
    EXPECT_EQ(1, my.qso_count);
}

TEST_F(CommonTest, AtMost99LinesPerTick)
{
    ASSERT_EQ(1, start_and_read());
    openFileShare(common, common, 0, 0, 0, &other);
    for (int s = 0; s < 120; ++s) {
        char c[20];
        std::snprintf(c, sizeof c, "CALL%d", s);
        other_logs(s, c, "100000");
    }
    timer_read_log(1);  // sees the file grow
    timer_read_log(1);  // 99 QSOs (reading at start took the leading empty line)
    EXPECT_EQ(99, my.qso_count);
    timer_read_log(1);
    EXPECT_EQ(120, my.qso_count);
}

TEST_F(CommonTest, EndClosesTheCommonFile)
{
    ASSERT_EQ(1, start_and_read());
    EXPECT_TRUE(multiFs.readName.has_value());
    log_file_start_end(0);
    EXPECT_FALSE(multiFs.readName.has_value());
    EXPECT_FALSE(loggen[0]);
    EXPECT_EQ(-1, clearTimer(1));
}

TEST_F(CommonTest, EndBeforeTheCommonFileIsReadKeepsEveryQso)
{
    // Our log and the common file hold 150 QSOs; the run is ended after the
    // first tick has brought only 99 of them into the table.
    std::string local = "*i121;ADDR;SM5ABC;0;\r\n";
    std::string shared = "\n";
    for (int s = 0; s < 150; ++s) {
        char c[20];
        std::snprintf(c, sizeof c, "CALL%d", s);
        std::string l = line(s, c, "100000");
        local += l.substr(0, l.size() - 1) + "\r\n";
        shared += l.substr(0, l.size() - 1) + "\x01\n";
    }
    TempWorkDir::put(LOG_HOST, local);
    TempWorkDir::put("COMMON/20240504.LOG", shared);
    ASSERT_EQ(1, start_and_read());
    timer_read_log(1);  // reading at start took the leading empty line
    ASSERT_EQ(99, my.qso_count);
    EXPECT_EQ(1, save_of_log(-1, 1));

    log_file_start_end(0);
    my.common_dir.clear();
    ASSERT_EQ(1, start_and_read());
    ASSERT_EQ(150, my.qso_count);
    EXPECT_EQ("CALL149", call(149));
}

TEST_F(CommonTest, WholeTableIsRewrittenOnceRead)
{
    // Once the table holds every QSO of the log, the rewrite compacts it.
    ASSERT_EQ(1, start_and_read());
    openFileShare(common, common, 0, 0, 0, &other);
    other_logs(0, "FIRST", "100000");
    other_logs(1, "SECOND", "100100");
    ticks();
    ASSERT_EQ(2, my.qso_count);
    ASSERT_EQ(1, save_of_log(-1, 0));
    auto lines = log_lines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(0, lines[2].compare(0, 4, "001;"));
}
