// Reading, decoding, formatting and writing DORVEN.LOG.
#include "tests/log/log_fixture.h"

#include <functional>
#include <regex>

#include "geo/datetime.h"
#include "platform/fs.h"

namespace {

int32_t at(const char *date, const char *time)
{
    return std::strlen(time) == 6 ? getsecsfull(date, time) : getsecs(date, time);
}

struct ReadCase {
    const char *fixture;
    int result;
    std::vector<std::string> calls;  // slots 0 .. qso_count-1 after reading
    std::function<void()> check;
};

} // namespace

TEST_F(LogTest, ReadsFixtures)
{
    const ReadCase cases[] = {
        {"current.log", 1, {"SM5XYZ", "OH2ABC", "DL1AAA/P"},
         [] {
             const QsoRecord &a = *loggen[0];
             EXPECT_EQ(at("20240504", "143205"), a.when);
             EXPECT_STREQ("SM5XYZ        ", a.call);
             EXPECT_STREQ("599", a.txRst);
             EXPECT_EQ(1, a.txNo);
             EXPECT_STREQ("001", a.rxNo);
             EXPECT_STREQ("      ", a.msg);
             EXPECT_STREQ("JO89XX", a.loc);
             EXPECT_EQ(1, a.band);
             EXPECT_EQ(0, a.mode);
             EXPECT_EQ(0, a.prop);
             EXPECT_EQ(' ', a.qMark);
             EXPECT_EQ("First contact                 ", a.remark);
             EXPECT_DOUBLE_EQ(144300.0, a.freq);
             EXPECT_DOUBLE_EQ(0.0, a.qtf); // another QSO has a positive heading
             EXPECT_TRUE(a.tail.empty());
             const QsoRecord &b = *loggen[1];
             EXPECT_STREQ("ABC   ", b.msg);
             EXPECT_STREQ("017", b.rxNo);
             EXPECT_EQ(2, b.band);
             EXPECT_EQ(1, b.mode);
             EXPECT_EQ(4, b.prop);
             EXPECT_EQ('D', b.qMark);
             EXPECT_EQ('L', b.lMark);
             EXPECT_EQ('D', b.dMark);
             EXPECT_EQ('M', b.mMark);
             EXPECT_EQ(456, b.points);
             EXPECT_EQ(400, b.qrb);
             EXPECT_EQ(45, b.qte);
             EXPECT_TRUE(b.remark.empty());
             EXPECT_EQ(NO_VALUE, b.freq);
             EXPECT_DOUBLE_EQ(123.5, b.qtf);
             const QsoRecord &c = *loggen[2];
             EXPECT_EQ(at("20240504", "1434"), c.when);
             EXPECT_EQ(3, c.band);
             EXPECT_EQ(2, c.mode);
             EXPECT_EQ(1, c.prop); // old name A is AUR
             EXPECT_EQ('-', c.qMark);
             EXPECT_EQ("extra;data", c.tail);
             EXPECT_EQ(4, CurrentTimeLength);
         }},
        {"old.log", 1, {"SM5XYZ", "OH2ABC", "G4ABC", "F1ABC"},
         [] {
             EXPECT_EQ(at("19990504", "1432"), loggen[0]->when);
             EXPECT_EQ(at("20040504", "1433"), loggen[1]->when);
             EXPECT_STREQ("001", loggen[0]->rxNo); // first character dropped
             EXPECT_STREQ("017", loggen[1]->rxNo);
             EXPECT_STREQ("      ", loggen[0]->msg); // no message field
             EXPECT_STREQ("JO89XX", loggen[0]->loc);
             EXPECT_EQ(1, loggen[0]->band); // 144 -> 144M
             EXPECT_EQ(3, loggen[1]->band); // 1G2 -> 1.3G
             EXPECT_EQ(4, loggen[2]->band); // 2G3 -> 2.3G
             EXPECT_EQ(8, loggen[3]->band); // unknown -> 24G
             EXPECT_EQ(0, loggen[0]->prop); // T -> TR
             EXPECT_EQ(2, loggen[1]->prop); // AE -> AUE
             EXPECT_EQ('B', loggen[2]->qMark);
             EXPECT_EQ(NO_VALUE, loggen[0]->freq);
             EXPECT_EQ(NO_VALUE, loggen[0]->qtf);
         }},
        {"dup_slot.log", 1, {"CALL0", "CALL1", "CALL2", "CALL3", "CALL4", "LATER5"}, [] {}},
        {"gap.log", 1, {"CALL0", "CALL1", "CALL2", "CALL3", "CALL4", "CALL5", "CALL6", "CALL7", "CALL8", "CALL9", "CALL10"},
         [] {}},
        {"renumber.log", 1, {"THREE", "FOUR", "FIVE"},
         [] {
             EXPECT_EQ(1, renumber_asked);
             EXPECT_EQ(0, loggen[0]->qsoIndex);
             EXPECT_EQ(2, loggen[2]->qsoIndex);
         }},
        {"qtf_zero.log", 1, {"A1", "A2"},
         [] {
             EXPECT_EQ(NO_VALUE, loggen[0]->qtf);
             EXPECT_EQ(NO_VALUE, loggen[1]->qtf);
         }},
        {"qtf_mixed.log", 1, {"A1", "A2"},
         [] {
             EXPECT_EQ(0.0, loggen[0]->qtf);
             EXPECT_EQ(90.0, loggen[1]->qtf);
         }},
        {"long.log", 1, {"LONGREMARK", "OWNLINE", "HUGE", "AFTER"},
         [] {
             EXPECT_EQ(std::string(30, 'R'), loggen[0]->remark);
             EXPECT_EQ(std::string(30, 'x'), loggen[1]->remark);
             EXPECT_DOUBLE_EQ(10368100.123456, loggen[1]->freq);
             EXPECT_DOUBLE_EQ(359.9, loggen[1]->qtf);
             EXPECT_EQ(std::string(20, 't'), loggen[1]->tail);
             EXPECT_LE(loggen[2]->tail.size(), static_cast<std::size_t>(TAIL_MAX));
             EXPECT_EQ('y', loggen[2]->tail[0]);
         }},
        {"no_header.log", 1, {"NOHDR", "NOHDR2"}, [] {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        EXPECT_EQ(c.result, start_with(c.fixture));
        EXPECT_EQ(c.calls, calls());
        // The entry line follows the last QSO.
        EXPECT_EQ(static_cast<int>(c.calls.size()), my.qso_count);
        EXPECT_EQ(my.qso_count, my.qso_current);
        ASSERT_TRUE(loggen[my.qso_count]);
        EXPECT_EQ(my.qso_count, loggen[my.qso_count]->qsoIndex);
        c.check();
        log_file_start_end(0);
        logfile_reset();
        log_set_renumber_question(answer_renumber);
    }
}

TEST_F(LogTest, DeclinedRenumberingReadsNothing)
{
    renumber_answer = 0;
    EXPECT_EQ(0, start_with("renumber.log"));
    EXPECT_EQ(1, renumber_asked);
    EXPECT_EQ(0, my.qso_count);
    EXPECT_EQ(0, my.qso_current);
    // The file's QSOs are kept beside the log that the run will rewrite.
    EXPECT_EQ(fixture("renumber.log"), TempWorkDir::get("SM5ABC.LOG/20240504.LOG/DORVEN.BAK"));
}

TEST_F(LogTest, ReadOnlyLogIsNeverWritten)
{
    // A log read for an export: a declined renumbering makes no DORVEN.BAK,
    // and no save form touches the file.
    log_set_read_only(true);
    renumber_answer = 0;
    EXPECT_EQ(0, start_with("renumber.log"));
    EXPECT_EQ(1, renumber_asked);
    EXPECT_FALSE(fs_exists("SM5ABC.LOG\\20240504.LOG\\DORVEN.BAK"));
    log_file_start_end(0);
    logfile_reset();
    log_set_renumber_question(answer_renumber);
    log_set_read_only(true);
    renumber_answer = 1;
    ASSERT_EQ(1, start_with("current.log"));
    const std::string before = TempWorkDir::get("SM5ABC.LOG/20240504.LOG/DORVEN.LOG");
    for (int what : {0, -1, -2, -3})
        EXPECT_EQ(0, save_of_log(what, 0)) << what;
    EXPECT_EQ(before, TempWorkDir::get("SM5ABC.LOG/20240504.LOG/DORVEN.LOG"));
    // Writable again once the export is over.
    log_set_read_only(false);
    EXPECT_EQ(1, save_of_log(-1, 0));
}

TEST_F(LogTest, RenumberedLogIsRewrittenAtOnce)
{
    ASSERT_EQ(1, start_with("renumber.log"));
    auto lines = log_lines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ(0, lines[1].compare(0, 10, "000;202405"));
    EXPECT_EQ(0, lines[3].compare(0, 4, "002;"));
    ASSERT_EQ(1, log_qso("NEW", getsecsfull("20240504", "150000")));
    renumber_asked = 0;
    ASSERT_EQ(1, reread());
    EXPECT_EQ(0, renumber_asked);
    EXPECT_EQ((std::vector<std::string>{"THREE", "FOUR", "FIVE", "NEW"}), calls());
}

TEST_F(LogTest, MissingLogCannotBeRead)
{
    EXPECT_EQ(1, log_file_start_end(1));
    EXPECT_EQ(0, read_log());
    ASSERT_TRUE(loggen[0]); // the table stays as prepared
    EXPECT_EQ(0, my.qso_count);
}

TEST_F(LogTest, EmptyLogGivesAnEmptyTable)
{
    TempWorkDir::put(LOG_HOST, "*i121;ADDR;SM5ABC;0;\r\n");
    EXPECT_EQ(1, start_and_read());
    EXPECT_EQ(0, my.qso_count);
    EXPECT_EQ(0, my.qso_current);
    EXPECT_EQ(1, loggen[0]->txNo);
}

TEST_F(LogTest, RewriteKeepsEveryField)
{
    ASSERT_EQ(1, start_with("current.log"));
    std::vector<std::string> before;
    for (int s = 0; s < my.qso_count; ++s)
        before.push_back(format_of_log(s));
    ASSERT_EQ(1, save_of_log(-1, 0));
    auto lines = log_lines();
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("*i121;ADDR;SM5ABC;0;", lines[0]);
    // A tail holding ';' is written back as it was read.
    EXPECT_NE(std::string::npos, lines[3].find(";extra;data;"));
    EXPECT_EQ(';', lines[3].back());

    ASSERT_EQ(1, reread());
    ASSERT_EQ(3, my.qso_count);
    for (int s = 0; s < my.qso_count; ++s)
        EXPECT_EQ(before[s], format_of_log(s)) << "slot " << s;
    EXPECT_EQ("extra;data", loggen[2]->tail);
    // Seconds survive although the last line read had four digits.
    EXPECT_EQ(at("20240504", "143205"), loggen[0]->when);
}

TEST_F(LogTest, LineFormatAsWritten)
{
    ASSERT_EQ(1, start_with("qtf_mixed.log"));
    QsoRecord &q = *loggen[1];
    q.remark.clear();
    q.tail.clear();
    q.freq = NO_VALUE;
    q.rxNo[0] = '\0';
    EXPECT_EQ("001;20240504;143205;A2            ;599;0001;599; ;      ;JO89XX;144M;SSB;TR ;JO99AA; ; ; ; ;"
              "0000;00000;000; ;-9999.900000; 90.0; ;\n",
              format_of_log(1));
    // Without a remark or tail the record stays as it was.
    EXPECT_TRUE(q.remark.empty());
    EXPECT_TRUE(q.tail.empty());
    EXPECT_EQ("", format_of_log(500));
}

TEST_F(LogTest, OldLogIsRewrittenUnderACurrentHeader)
{
    ASSERT_EQ(1, start_with("old.log"));
    // An appended line after the old header gets a current header first.
    ASSERT_EQ(1, log_qso("NEW1", at("20240504", "150000")));
    auto lines = log_lines();
    ASSERT_EQ(7u, lines.size());
    EXPECT_EQ("*i121;ADDR;SM5ABC;0;", lines[5]);
    EXPECT_EQ(0, lines[6].compare(0, 4, "004;"));
    ASSERT_EQ(1, reread());
    EXPECT_EQ((std::vector<std::string>{"SM5XYZ", "OH2ABC", "G4ABC", "F1ABC", "NEW1"}), calls());
    EXPECT_STREQ("001", loggen[4]->rxNo);
    // A whole rewrite carries the current version.
    ASSERT_EQ(1, save_of_log(-1, 0));
    EXPECT_EQ("*i121;ADDR;SM5ABC;0;", log_lines()[0]);
    ASSERT_EQ(1, reread());
    EXPECT_EQ((std::vector<std::string>{"SM5XYZ", "OH2ABC", "G4ABC", "F1ABC", "NEW1"}), calls());
    EXPECT_STREQ("017", loggen[1]->rxNo);
    EXPECT_EQ(3, loggen[1]->band);
}

TEST_F(LogTest, SaveForms)
{
    ASSERT_EQ(1, log_file_start_end(1));
    ASSERT_EQ(0, read_log());
    // Appending slot 0 writes the header first.
    ASSERT_EQ(1, log_qso("FIRST", at("20240504", "140000")));
    ASSERT_EQ(1, log_qso("SECOND", at("20240504", "140100")));
    auto lines = log_lines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("*i121;ADDR;SM5ABC;0;", lines[0]);
    EXPECT_EQ(0, lines[1].compare(0, 20, "000;20240504;140000;"));
    EXPECT_EQ(0, lines[2].compare(0, 4, "001;"));
    EXPECT_NE(std::string::npos, log_text().find("\r\n")); // DOS line ends

    // A changed older QSO is appended again and replaces the first line.
    std::strcpy(loggen[0]->loc, "KP20LE");
    ASSERT_EQ(1, save_of_log(0, 0));
    ASSERT_EQ(1, reread());
    EXPECT_STREQ("KP20LE", loggen[0]->loc);
    EXPECT_EQ(2, my.qso_count);

    ASSERT_EQ(1, save_of_log(-2, 0));
    EXPECT_EQ(std::vector<std::string>{"*i121;ADDR;SM5ABC;0;"}, log_lines());
    ASSERT_EQ(1, save_of_log(-3, 0));
    EXPECT_EQ("", log_text());
    EXPECT_EQ(0, save_of_log(-4, 0));
    EXPECT_EQ(0, save_of_log(999, 0)); // an empty slot
}

TEST_F(LogTest, UnwritableLogFails)
{
    std::strcpy(logfile.contest_dir, "NOWHERE\\20240504.LOG\\");
    ASSERT_EQ(1, log_file_start_end(1));
    std::strcpy(loggen[0]->call, "X");
    EXPECT_EQ(0, save_of_log(0, 0));
    EXPECT_EQ(0, save_of_log(-1, 0));
}

TEST_F(LogTest, RewriteLeavesNoTemporaryFile)
{
    ASSERT_EQ(1, start_with("dup_slot.log"));
    ASSERT_EQ(1, save_of_log(-1, 1));
    int files = 0;
    for (const auto &e : std::filesystem::directory_iterator("SM5ABC.LOG/20240504.LOG")) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(2, files); // .keep and DORVEN.LOG
    EXPECT_EQ(7u, log_lines().size());
}

TEST_F(LogTest, OldBandNames)
{
    const std::pair<const char *, const char *> cases[] = {
        {"50", "50M"},   {"144", "144M"}, {"432", "432M"}, {"1G2", "1.3G"}, {"2G3", "2.3G"},
        {"5G6", "5.7G"}, {"10G", "10G"},  {"3G4", "24G"},  {" 144", "24G"}, {"", "24G"},
    };
    for (const auto &[old_name, new_name] : cases)
        EXPECT_STREQ(new_name, oldBand(old_name)) << old_name;
}

TEST_F(LogTest, DecodeTakesTheSlotAndCutsFields)
{
    int slot = -1;
    auto rec = decode_of_log("042;20240504;1200;ABCDEFGHIJKLMNOPQRS;59999;12;5;123456;MSGMSGMSG;JO89XXYY;144M;CW;TR;", &slot);
    EXPECT_EQ(42, slot);
    EXPECT_EQ(42, rec->qsoIndex);
    EXPECT_STREQ("ABCDEFGHIJKLMN", rec->call);
    EXPECT_STREQ("599", rec->txRst);
    EXPECT_STREQ("1234", rec->rxNo);
    EXPECT_STREQ("MSGMSG", rec->msg);
    EXPECT_STREQ("JO89XX", rec->loc);
    EXPECT_EQ(1, rec->mode);
    EXPECT_EQ(NO_VALUE, rec->freq);
    EXPECT_EQ(NO_VALUE, rec->qtf);
    EXPECT_TRUE(rec->remark.empty());
    EXPECT_TRUE(rec->tail.empty());
    EXPECT_STREQ("20240504", editdate);
    EXPECT_STREQ("1200", edittime);
}

TEST_F(LogTest, SerialNumbers)
{
    struct Case {
        int16_t by_band, by_mode;
        int entry_band, entry_mode;
        int expected;
    };
    // Log: band 1 mode 0 #1, band 2 mode 0 #2, band 1 mode 1 #3 (marked '-', not
    // counted), band 1 mode 1 #4 'C', band 2 mode 1 #5 'H' (not counted).
    const Case cases[] = {
        {NUMBER_NONE, NUMBER_NONE, 1, 0, 0},
        {NUMBER_COMMON, NUMBER_NONE, 1, 0, 5},     // last counted: #4
        {NUMBER_SEPARATE, NUMBER_NONE, 2, 0, 3},   // band 2: #2
        {NUMBER_SEPARATE, NUMBER_NONE, 3, 0, 1},   // nothing on band 3
        {NUMBER_SEPARATE, NUMBER_NONE, 1, 0, 5},   // band 1: #4
        {NUMBER_NONE, NUMBER_SEPARATE, 1, 0, 3},   // mode 0: #2
        {NUMBER_SEPARATE, NUMBER_SEPARATE, 1, 1, 5},
        {NUMBER_SEPARATE, NUMBER_SEPARATE, 2, 1, 1},
    };
    ASSERT_EQ(1, log_file_start_end(1));
    const struct {
        int band, mode, txNo;
        char mark;
    } log[] = {{1, 0, 1, ' '}, {2, 0, 2, 'D'}, {1, 1, 3, '-'}, {1, 1, 4, 'C'}, {2, 1, 5, 'H'}};
    for (int s = 0; s < 5; ++s) {
        loggen[s] = std::make_unique<QsoRecord>();
        loggen[s]->band = static_cast<int16_t>(log[s].band);
        loggen[s]->mode = static_cast<int16_t>(log[s].mode);
        loggen[s]->txNo = static_cast<int16_t>(log[s].txNo);
        loggen[s]->qMark = log[s].mark;
    }
    loggen[5] = std::make_unique<QsoRecord>();
    my.qso_count = my.qso_current = 5;
    for (const auto &c : cases) {
        contest.qso_number_band = c.by_band;
        contest.qso_number_mode = c.by_mode;
        loggen[5]->band = static_cast<int16_t>(c.entry_band);
        loggen[5]->mode = static_cast<int16_t>(c.entry_mode);
        loggen[5]->txNo = -1;
        setQsoNumber();
        EXPECT_EQ(c.expected, loggen[5]->txNo) << c.by_band << "/" << c.by_mode << " band " << c.entry_band;
    }
    // Not while an older QSO is edited.
    my.edit_active = 1;
    my.qso_current = 2;
    loggen[2]->txNo = 77;
    setQsoNumber();
    EXPECT_EQ(77, loggen[2]->txNo);
}

TEST_F(LogTest, SortKeepsEqualTimesInOrder)
{
    ASSERT_EQ(1, log_file_start_end(1));
    const std::pair<const char *, int32_t> qsos[] = {
        {"A5", 500}, {"B5", 500}, {"C3", 300}, {"D9", 900}, {"E3", 300}, {"F5", 500},
    };
    int s = 0;
    for (const auto &[c, t] : qsos) {
        loggen[s] = std::make_unique<QsoRecord>();
        std::strcpy(loggen[s]->call, c);
        loggen[s]->when = t;
        loggen[s]->qsoIndex = static_cast<int16_t>(s);
        ++s;
    }
    loggen[6] = std::make_unique<QsoRecord>();
    my.qso_count = my.qso_current = 6;
    do_sort_of_qso(1, 5);
    EXPECT_EQ((std::vector<std::string>{"C3", "E3", "A5", "B5", "F5", "D9"}), calls());
    // Records keep their qsoIndex; the entry line took the last QSO's time.
    EXPECT_EQ(2, loggen[0]->qsoIndex);
    EXPECT_EQ(900, loggen[6]->when);
}

TEST_F(LogTest, SortNeedOnlyWithoutSerialNumbers)
{
    ASSERT_EQ(1, start_with("dup_slot.log"));
    loggen[0]->when += 3600;
    contest.qso_number_band = NUMBER_COMMON;
    setSortNeed(0);
    EXPECT_EQ(0, my.sortNeeded);
    contest.qso_number_band = NUMBER_NONE;
    setSortNeed(1); // nothing noted yet
    EXPECT_EQ("CALL0", call(0));
    setSortNeed(0);
    EXPECT_EQ(1, my.sortNeeded);
    setSortNeed(1);
    EXPECT_EQ(0, my.sortNeeded);
    EXPECT_EQ((std::vector<std::string>{"CALL1", "CALL2", "CALL3", "CALL4", "LATER5", "CALL0"}), calls());
}

TEST_F(LogTest, ContestWithoutNumbersIsReadInTimeOrder)
{
    // Slot 1 is later than slot 2 and is corrected by a later line: the
    // correction must reach the record of slot 1, not whatever a sort put there.
    contest.qso_number_band = NUMBER_NONE;
    std::string log = fixture("dup_slot.log");
    TempWorkDir::put(LOG_HOST, "*i121;ADDR;SM5ABC;0;\r\n"
                               "000;20240504;100000;A0            ;599;0000;599;001;      ;JO89XX;144M;SSB;TR ;JO99AA; ; ; ; ;0000;00000;000; ;-9999.900000;-9999.9; ;\r\n"
                               "001;20240504;120000;B1            ;599;0000;599;001;      ;JO89XX;144M;SSB;TR ;JO99AA; ; ; ; ;0000;00000;000; ;-9999.900000;-9999.9; ;\r\n"
                               "002;20240504;110000;C2            ;599;0000;599;001;      ;JO89XX;144M;SSB;TR ;JO99AA; ; ; ; ;0000;00000;000; ;-9999.900000;-9999.9; ;\r\n"
                               "001;20240504;120000;B1FIX         ;599;0000;599;001;      ;JO89XX;144M;SSB;TR ;JO99AA; ; ; ; ;0000;00000;000; ;-9999.900000;-9999.9; ;\r\n");
    ASSERT_EQ(1, start_and_read());
    EXPECT_EQ((std::vector<std::string>{"A0", "C2", "B1FIX"}), calls());
}

TEST_F(LogTest, EntryLineAtStart)
{
    my.offline = 1;
    contest.max_qso_number = MAX_QSO_9999;
    contest.band[0].used_in_log = 0;
    ASSERT_EQ(1, log_file_start_end(1));
    const QsoRecord &e = *loggen[0];
    EXPECT_EQ(getsecs("20240504", "0000"), e.when);  // offline: the contest date at 0000
    EXPECT_EQ(1, e.band);  // the first enabled band, mode and propagation
    EXPECT_EQ(0, e.mode);
    EXPECT_EQ(0, e.prop);
    EXPECT_EQ(1, e.txNo);
    EXPECT_EQ(-1, e.dxcc);
    EXPECT_EQ(NO_VALUE, e.freq);
    EXPECT_EQ(NO_VALUE, e.qtf);
    EXPECT_STREQ("    ", e.rxNo);
    EXPECT_STREQ("              ", e.call);
    log_file_start_end(0);
    my.offline = 0;
    ASSERT_EQ(1, log_file_start_end(1));
    EXPECT_EQ(0, loggen[0]->when);
    // No enabled mode: the log cannot be used.
    log_file_start_end(0);
    for (auto &m : contest.mode_used)
        m = 0;
    EXPECT_EQ(-1, log_file_start_end(1));
}

TEST_F(LogTest, RemarkCannotSplitTheLine)
{
    ASSERT_EQ(1, start_with("qtf_mixed.log"));
    QsoRecord &q = *loggen[1];
    q.remark = "QRM;QSB\nlate                          ";
    q.freq = 432200.5;
    q.qtf = 270.0;
    q.tail = "keep;this";
    const std::string before = q.remark;
    ASSERT_EQ(1, save_of_log(-1, 0));
    EXPECT_EQ(before, q.remark);  // the record itself is left as it is
    ASSERT_EQ(1, reread());
    ASSERT_EQ(2, my.qso_count);
    const QsoRecord &r = *loggen[1];
    EXPECT_EQ("QRM,QSB late                  ", r.remark);
    EXPECT_DOUBLE_EQ(432200.5, r.freq);
    EXPECT_DOUBLE_EQ(270.0, r.qtf);
    EXPECT_EQ("keep;this", r.tail);
}

TEST_F(LogTest, HugeFrequencyKeepsTheLineWhole)
{
    ASSERT_EQ(1, start_with("qtf_mixed.log"));
    loggen[1]->freq = 1e300;
    loggen[1]->qtf = 12.5;
    loggen[1]->tail = "end";
    std::string line = format_of_log(1);
    EXPECT_EQ(".000000; 12.5;end;\n", line.substr(line.size() - 19));
}

TEST_F(LogTest, DeclinedOldLogLeavesTheCurrentLayout)
{
    // An old-layout log that does not start at slot 0, declined: the QSOs of
    // this run are written and read in the current layout.
    renumber_answer = 0;
    TempWorkDir::put(LOG_HOST, "*i050;ADDR;SM5ABC;0;\r\n"
                               "003;990504;1432;SM5XYZ        ;599;0001;599;X001;JO89XX;144;SSB;T;JO99AA; ; ; ; ;0000;00000;000;\r\n");
    EXPECT_EQ(0, start_and_read());
    EXPECT_EQ(LOG_VERSION, CurrentVersion);
    int slot = -1;
    auto rec = decode_of_log("001;20240504;1200;OH2ABC;599;0001;599;017;ABC;KP20LE;432M;CW;MS;JO99AA; ; ; ; ;0;0;0; ;0;0; ;", &slot);
    EXPECT_STREQ("017", rec->rxNo);
    EXPECT_STREQ("ABC   ", rec->msg);
    EXPECT_EQ(2, rec->band);
}

TEST_F(LogTest, HalfWrittenLineNeverReplacesAQso)
{
    ASSERT_EQ(1, log_file_start_end(1));
    ASSERT_EQ(0, read_log());
    ASSERT_EQ(1, log_qso("FIRST", at("20240504", "140000")));
    ASSERT_EQ(1, log_qso("SECOND", at("20240504", "140100")));
    // Saving SECOND again failed half-way (a full disk): the file ends
    // inside a line. The next QSO is saved once there is room again.
    std::string text = log_text();
    TempWorkDir::put(LOG_HOST, text + "001;20240504;1401");
    ASSERT_EQ(1, log_qso("THIRD", at("20240504", "140200")));
    EXPECT_NE(std::string::npos, log_text().find("001;20240504;1401\r\n002;"));
    ASSERT_EQ(1, reread());
    EXPECT_EQ((std::vector<std::string>{"FIRST", "SECOND", "THIRD"}), calls());
    EXPECT_STREQ("JO89XX", loggen[1]->loc);

    // A piece left as the last line is ignored too.
    TempWorkDir::put(LOG_HOST, log_text() + "002;20240504;1402;THI");
    ASSERT_EQ(1, reread());
    EXPECT_EQ((std::vector<std::string>{"FIRST", "SECOND", "THIRD"}), calls());
    EXPECT_STREQ("JO89XX", loggen[2]->loc);
}

TEST_F(LogTest, FullTableKeepsItsLastQso)
{
    // 999 logged QSOs: the entry line is slot 999. Once it is saved there is
    // no room for another entry line, and the end-of-contest rewrite must
    // still keep QSO 999.
    TempWorkDir::put(LOG_HOST, full_log_text());
    ASSERT_EQ(1, start_and_read());
    ASSERT_EQ(QSO_SLOTS - 1, my.qso_count);
    ASSERT_EQ(1, log_qso("LAST", at("20240504", "120000")));
    EXPECT_EQ(QSO_SLOTS, my.qso_count);  // all 1000 slots are logged QSOs; no entry line is left
    ASSERT_EQ(1, save_of_log(-1, 0));
    ASSERT_EQ(1, reread());
    EXPECT_EQ("C998", call(998));
    EXPECT_EQ("LAST", call(999));
}

TEST_F(LogTest, SavedQsoCarriesItsIdentityAsTheLastField)
{
    ASSERT_EQ(1, start_with("current.log"));
    const int32_t when = at("20240504", "143500");
    ASSERT_EQ(1, log_qso("SM1AAA/P", when));
    EXPECT_TRUE(std::regex_match(log_lines().back(), std::regex(R"(003;.*;-9999\.9;#[0-9a-z]{5}\.20240504143500\.SM1AAA/P;)")))
        << log_lines().back();
    const std::string id = loggen[3]->id;
    // The same call in the same second at this station: another identity.
    ASSERT_EQ(1, log_qso("SM1AAA/P", when));
    EXPECT_EQ(id + ".2", loggen[4]->id);

    // A QSO of the log read without an identity keeps the one derived from
    // its line when the operator saves it; its unknown tail stays before it.
    const std::string derived = "=2." + std::to_string(loggen[2]->when);
    EXPECT_EQ(derived, loggen[2]->id);
    EXPECT_EQ(0, format_of_log(2).compare(format_of_log(2).size() - 13, 13, ";extra;data;\n"));
    my.edit_active = 1;
    ASSERT_EQ(1, save_of_log(2, 1));
    my.edit_active = 0;
    EXPECT_EQ(";extra;data;#" + derived + ";", log_lines().back().substr(log_lines().back().find(";extra")));
    // QSOs this station never saved are written as they were read.
    EXPECT_EQ(0, format_of_log(1).compare(format_of_log(1).size() - 4, 4, "; ;\n"));

    std::vector<std::string> before;
    for (int s = 0; s < my.qso_count; ++s)
        before.push_back(format_of_log(s));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(1, reread());
        ASSERT_EQ(5, my.qso_count);
        for (int s = 0; s < my.qso_count; ++s)
            EXPECT_EQ(before[s], format_of_log(s)) << "slot " << s;
        EXPECT_EQ(id, loggen[3]->id);
        EXPECT_TRUE(loggen[3]->tail.empty());
        EXPECT_EQ("extra;data", loggen[2]->tail);
        EXPECT_EQ(derived, loggen[2]->id);
        ASSERT_EQ(1, save_of_log(-1, 0));  // the whole rewrite keeps them
    }
}

TEST_F(LogTest, IdentityFieldIsTheLastOneOnly)
{
    // A field with '#' that is not the last belongs to the unknown tail; an
    // identity is cut to its longest length.
    struct Case {
        std::string end;
        const char *tail;
        std::string id;
    } cases[] = {
        {"#ab;x;", "#ab;x", "=4."},
        {"xy;#abc;", "xy", "abc"},
        {"#;", "", "=4."},
        {"#" + std::string(100, 'k') + ";", "", std::string(QSO_ID_MAX, 'k')},
    };
    for (const auto &c : cases) {
        std::string line = "004;20240504;143205;SM5XYZ        ;599;0001;599;001;      ;JO89XX;144M;SSB;TR ;JO99AA; ; "
                           "; ; ;0000;00000;000; ;144300.000000;  0.0;";
        line += c.end;
        SCOPED_TRACE(line);
        int slot = -1;
        auto rec = decode_of_log(line.c_str(), &slot);
        EXPECT_EQ(c.tail, rec->tail);
        if (c.id == "=4.")
            EXPECT_EQ("=4." + std::to_string(rec->when), rec->id);
        else
            EXPECT_EQ(c.id, rec->id);
    }
}
