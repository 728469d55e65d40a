// A QSO typed on the entry line and one that arrives from the common file
// take the same path: scored by the same rules, into the call lookup by the
// same mark test and dated by their own time; the network hears only the
// QSOs of this station.
#include "tests/net/dnet_fixture.h"

#include "geo/datetime.h"
#include "lists/dxcc.h"
#include "log/share.h"
#include "lookup/callfile.h"
#include "util/text.h"

namespace {

struct CommitPathTest : DnetTest {
    ShareFile other{};
    void SetUp() override
    {
        DnetTest::SetUp();
        // The log again, now sharing the directory COMMON with another station.
        run_listeners(false);
        log_start_end(0);
        TempWorkDir::put("COMMON/.keep", "");
        TempWorkDir::put("INFO/CALLFILE/.keep", "");
        my.common_dir = "COMMON";
        ASSERT_EQ(1, log_start_end(1));
        run_listeners(true);
        read_log();
        check_log(0, 0);
        lookup_reset();
        copy_text(my.callfile_name, "TEST");
        ASSERT_EQ(1, lookup_start_end(10));
        ASSERT_EQ(2, dnet_init(2));
        openFileShare("COMMON\\20240504.LOG", "COMMON\\20240504.LOG", 0, 0, 0, &other);
        net_sent.clear();
    }
    void TearDown() override
    {
        closeFileShare(&other);
        lookup_start_end(0);
        lookup_reset();
        my.common_dir.clear();
        DnetTest::TearDown();
    }
    // The other station's QSO line in the common file.
    void other_logs(const char *date, const char *time, const char *call, const char *loc, const char *id)
    {
        char l[300];
        std::snprintf(l, sizeof l,
                      "000;%s;%s;%-14s;599;0001;599;001;      ;%s;144M;SSB;TR ;JO99ZZ; ; ; ; ;"
                      "0000;00000;000; ;-9999.900000;-9999.9;#%s;\n",
                      date, time, call, loc, id);
        ASSERT_EQ(0, writeFileShare(l, static_cast<int>(std::strlen(l)), &other));
        timer_read_log(1);
        timer_read_log(1);
    }
    static const CallEntry *in_lookup(const char *call)
    {
        for (const CallEntry &e : lookup)
            if (trim_right_text(e.call) == call)
                return &e;
        return nullptr;
    }
    static int slot_of(const char *call)
    {
        for (int s = 0; s < my.qso_count; ++s)
            if (trim_right_text(loggen[s]->call) == call)
                return s;
        return -1;
    }
};

} // namespace

TEST_F(CommitPathTest, EntryLineAndCommonFileQsosTakeTheSamePath)
{
    // From the entry line: scored, into the lookup with its date, sent. Its
    // own line read back from the common file later is no new version (its
    // frequency is written rounded) and is not committed again.
    loggen[my.qso_current]->freq = 144.3001234567;
    log_qso("sm6aaa", "jo57xq");
    ASSERT_EQ(1u, net_sent.size());
    EXPECT_EQ(0u, net_sent[0].find("D*QSO;SM5ABC;"));
    // From the common file, a day older: the same marks and points rule,
    // dated by its own time, not sent again (its station sent it).
    other_logs("20240503", "2200", "OH1ZZZ", "KP20AA", "grp01.20240503220000.OH1ZZZ");
    const int oh = slot_of("OH1ZZZ");
    ASSERT_GE(oh, 0);
    const int sm = slot_of("SM6AAA");
    for (int s : {sm, oh}) {
        EXPECT_EQ(' ', loggen[s]->qMark) << s;
        EXPECT_GT(loggen[s]->points, 0) << s;
        EXPECT_EQ(loggen[s]->dxcc, static_cast<int16_t>(dxcc_number(loggen[s]->call))) << s;
    }
    EXPECT_EQ(1u, net_sent.size());
    const CallEntry *a = in_lookup("SM6AAA");
    const CallEntry *b = in_lookup("OH1ZZZ");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(dateCompress("20240504"), a->lastDate);
    EXPECT_EQ(dateCompress("20240503"), b->lastDate);
    EXPECT_EQ(1, a->qsoCount);
    EXPECT_EQ(1, b->qsoCount);

    // A duplicate is marked and kept out of the lookup on both paths.
    log_qso("oh1zzz", "kp20aa");
    EXPECT_EQ('D', loggen[my.qso_count - 1]->qMark);
    other_logs("20240504", "1210", "SM6AAA", "JO57XQ", "grp01.20240504121000.SM6AAA");
    EXPECT_EQ('D', loggen[my.qso_count - 1]->qMark);
    EXPECT_EQ(1, in_lookup("SM6AAA")->qsoCount);
    EXPECT_EQ(1, in_lookup("OH1ZZZ")->qsoCount);
    EXPECT_EQ(1u, net_sent.size());  // a duplicate is not sent either
}
