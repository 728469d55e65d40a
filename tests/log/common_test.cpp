// The common file: two stations logging into one shared file.
#include "tests/log/log_fixture.h"

#include <algorithm>
#include <map>

#include "geo/datetime.h"
#include "model/events.h"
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
    // The same line with an identity as its last field.
    static std::string line_with_id(int slot, const char *qso_call, const char *time, const std::string &id)
    {
        std::string l = line(slot, qso_call, time);
        return l.replace(l.size() - 3, 3, "#" + id + ";\n");
    }
    void other_logs(int slot, const char *qso_call, const char *time)
    {
        std::string l = line(slot, qso_call, time);
        ASSERT_EQ(0, writeFileShare(l.c_str(), static_cast<int>(l.size()), &other));
    }
    void other_logs_id(int slot, const char *qso_call, const char *time, const std::string &id)
    {
        std::string l = line_with_id(slot, qso_call, time, id);
        ASSERT_EQ(0, writeFileShare(l.c_str(), static_cast<int>(l.size()), &other));
    }
    // The other station logs n QSOs CALL0.. at 10:00, each in its own slot.
    void other_logs_calls(int n)
    {
        openFileShare(common, common, 0, 0, 0, &other);
        for (int s = 0; s < n; ++s) {
            char c[20];
            std::snprintf(c, sizeof c, "CALL%d", s);
            other_logs(s, c, "100000");
        }
    }
    // A common file of `n` QSOs CALL0.. of another station, each with its
    // identity, as the group has written it.
    static void put_group_file(int n)
    {
        std::string shared = "\n";
        for (int s = 0; s < n; ++s) {
            std::string c = "CALL" + std::to_string(s);
            std::string l = line_with_id(s, c.c_str(), "100000", "grp01.20240504100000." + c);
            shared += l.substr(0, l.size() - 1) + "\x01\n";
        }
        TempWorkDir::put("COMMON/20240504.LOG", shared);
    }
    // Ticks until the common file has nothing left to read.
    static void read_all()
    {
        for (int i = 0; i < 20; ++i)
            timer_read_log(1);
    }
    // How many times each call is in the table, by call.
    static std::map<std::string, int> call_counts()
    {
        std::map<std::string, int> out;
        for (const auto &c : calls())
            ++out[c];
        return out;
    }
    static std::size_t common_lines()
    {
        std::string text = TempWorkDir::get("COMMON/20240504.LOG");
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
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

int committed_events = 0, changed_events = 0;
void count_committed(LogEvent &ev)
{
    EXPECT_EQ(ORIGIN_COMMON, ev.origin);
    ++committed_events;
}
void count_changed(LogEvent &) { ++changed_events; }

// A tick's burst of lines from the common file is committed as one: every
// QSO written and announced, the log scored and redrawn once.
TEST_F(CommonTest, ABurstIsOneCommitOfItsQsos)
{
    ASSERT_EQ(1, start_and_read());
    other_logs_calls(120);
    committed_events = changed_events = 0;
    event_subscribe(EV_QSO_COMMITTED, count_committed);
    event_subscribe(EV_LOG_CHANGED, count_changed);
    timer_read_log(1);  // sees the file grow
    timer_read_log(1);
    EXPECT_EQ(99, committed_events);
    EXPECT_EQ(1, changed_events);
    timer_read_log(1);
    timer_read_log(1);  // nothing more: no event
    EXPECT_EQ(120, committed_events);
    EXPECT_EQ(2, changed_events);
    event_unsubscribe(EV_QSO_COMMITTED, count_committed);
    event_unsubscribe(EV_LOG_CHANGED, count_changed);
    // Every QSO of the burst is in DORVEN.LOG once.
    const std::string text = log_text();
    for (int s = 0; s < 120; ++s) {
        const std::string c = ";CALL" + std::to_string(s) + " ";
        EXPECT_EQ(text.find(c), text.rfind(c)) << c;
        EXPECT_NE(std::string::npos, text.find(c)) << c;
    }
}

TEST_F(CommonTest, AtMost99LinesPerTick)
{
    ASSERT_EQ(1, start_and_read());
    other_logs_calls(120);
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

TEST_F(CommonTest, AnotherQsoForAnOccupiedSlotIsAddedAsAQsoOfItsOwn)
{
    ASSERT_EQ(1, start_and_read());
    openFileShare(common, common, 0, 0, 0, &other);
    ASSERT_EQ(1, log_qso("OURS", getsecsfull("20240504", "100000")));

    // Both stations saved into slot 0 at the same moment; a station of an
    // earlier build (no identity in its line) did so a little later.
    const std::string theirs = "zz999.20240504100000.THEIRS";
    other_logs_id(0, "THEIRS", "100000", theirs);
    other_logs(0, "OLDSTYLE", "100010");
    ticks();
    EXPECT_EQ((std::vector<std::string>{"OURS", "THEIRS", "OLDSTYLE"}), calls());
    ASSERT_TRUE(loggen[1]);
    EXPECT_EQ(theirs, loggen[1]->id);
    EXPECT_EQ(1, loggen[1]->qsoIndex);

    // A new version of their QSO (still slot 0 in their table) replaces it
    // where it stands here; so does a correction of the old-style line.
    other_logs_id(0, "THEIRSX", "100000", theirs);
    other_logs(0, "OLDFIXED", "100010");
    ticks();
    EXPECT_EQ((std::vector<std::string>{"OURS", "THEIRSX", "OLDFIXED"}), calls());

    // The local log holds the same three.
    log_file_start_end(0);
    my.common_dir.clear();
    ASSERT_EQ(1, start_and_read());
    EXPECT_EQ((std::vector<std::string>{"OURS", "THEIRSX", "OLDFIXED"}), calls());
}

TEST_F(CommonTest, StationSavingBeforeTheCommonFileIsReadKeepsEveryQso)
{
    // A station started against a common file of 300 QSOs saves its first
    // QSO when only 99 of them are in its table: the QSO takes slot 99,
    // which the group's QSO #100 has in the file.
    put_group_file(300);
    ASSERT_EQ(1, start_and_read());
    timer_read_log(1);
    ASSERT_EQ(99, my.qso_count);
    ASSERT_EQ(1, log_qso("NEWONE", getsecsfull("20240504", "100500")));
    EXPECT_EQ(0, format_of_log(99).compare(0, 4, "099;"));
    read_all();
    ASSERT_EQ(301, my.qso_count);
    auto counts = call_counts();
    EXPECT_EQ(301u, counts.size());  // every call once
    EXPECT_EQ(1, counts["NEWONE"]);
    EXPECT_EQ(1, counts["CALL99"]);
    EXPECT_EQ(1, counts["CALL299"]);

    // Any station of the group reading the common file from its start (as
    // this one does when it starts again) gets the same 301 QSOs.
    log_file_start_end(0);
    ASSERT_EQ(1, start_and_read());
    read_all();
    ASSERT_EQ(301, my.qso_count);
    counts = call_counts();
    EXPECT_EQ(301u, counts.size());
    EXPECT_EQ(1, counts["NEWONE"]);
    EXPECT_EQ(1, counts["CALL99"]);
}

TEST_F(CommonTest, EndWritesToTheCommonFileOnlyWhatTheGroupLacks)
{
    put_group_file(300);
    ASSERT_EQ(1, start_and_read());
    // Ended before the file is read to its end: nothing is written there.
    timer_read_log(1);
    ASSERT_EQ(99, my.qso_count);
    ASSERT_EQ(1, save_of_log(-1, 1));
    EXPECT_EQ(301u, common_lines());

    read_all();
    ASSERT_EQ(300, my.qso_count);
    ASSERT_EQ(1, log_qso("SHARED", getsecsfull("20240504", "110000")));
    ASSERT_EQ(1, log_qso("LOCAL", getsecsfull("20240504", "110100"), 0));  // never sent
    read_all();
    ASSERT_EQ(302u, common_lines());
    ASSERT_EQ(1, save_of_log(-1, 1));
    // Only the QSO the group has not got yet.
    EXPECT_EQ(303u, common_lines());
    std::string text = TempWorkDir::get("COMMON/20240504.LOG");
    const std::size_t local_at = text.find(";LOCAL ");
    ASSERT_NE(std::string::npos, local_at);
    EXPECT_EQ(std::string::npos, text.find(";LOCAL ", local_at + 1));
    EXPECT_GT(local_at, text.rfind('\n', text.size() - 2));  // it is the last line

    // Every later end, after a start that read the whole file, adds nothing.
    for (int run = 0; run < 2; ++run) {
        log_file_start_end(0);
        ASSERT_EQ(1, start_and_read());
        read_all();
        ASSERT_EQ(302, my.qso_count);
        ASSERT_EQ(1, save_of_log(-1, 1));
        EXPECT_EQ(303u, common_lines());
    }
    auto counts = call_counts();
    EXPECT_EQ(302u, counts.size());
    EXPECT_EQ(1, counts["LOCAL"]);
}
