// The year log and the QSL files: the written layouts line by line, reruns
// that change nothing, a second contest merged in by date and time, files
// that cannot be read or written, and a station killed while rewriting them.
#include "log/yearqsl.h"

#include "tests/log/log_fixture.h"
#include "tests/support/crlf_lines.h"

#include <csignal>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "geo/datetime.h"

namespace {

const char *const YEAR_LOG = "SM5ABC.LOG/LOG_2024.TXT";
const char *const YEAR_QSL = "SM5ABC.LOG/QSL_2024.UQF";
const char *const CONTEST_QSL = "SM5ABC.LOG/20240504.LOG/QSL.UQF";
const char *const HEADER = "DATE;TIME;CALL;TX;TXNO;RX;RXNO;LOC;BND;MOD;PRP;Stat;MYCALL;MYLOC;TxQ;RxQ;QRB;QTE;REM;";

struct Qso {
    const char *call;
    const char *date;
    const char *time;
    int band, mode, prop;
    const char *txRst, *rxRst;
    int txNo;
    const char *rxNo;
    const char *loc;
    char qMark;
    int qrb, qte;
    const char *remark;
};

// The fixture contest: two bands and 10G, numbers, a duplicate, a heard and
// a try QSO, a remark.
const Qso FIXTURE[] = {
    {"SM5XYZ", "20240504", "1402", 1, 0, 0, "59", "59", 1, "001", "JO89XX", ' ', 123, 45, ""},
    {"OH1AA", "20240504", "1405", 2, 1, 0, "599", "579", 2, "017", "KP20LE", ' ', 402, 61, ""},
    {"SM5XYZ", "20240504", "1406", 1, 0, 0, "59", "59", 3, "002", "JO89XX", 'D', 123, 45, ""},
    {"DL1ABC", "20240504", "1410", 7, 0, 0, "55", "57", 4, "103", "JO62QM", ' ', 845, 221, "Good signal, rain scatter"},
    {"LA9XX", "20240504", "1411", 1, 1, 4, "HRD", "HRD", 0, "", "JP40AB", 'H', 510, 300, ""},
    {"G4ABC", "20240504", "1415", 1, 0, 0, "TRY", "TRY", 0, "", "IO91WM", 'T', 1180, 240, ""},
};

struct YearQslTest : LogTest {
    void SetUp() override
    {
        LogTest::SetUp();
        loggen_clear();
        my.qso_count = 0;
        std::strcpy(station.call, "SM5ABC");
    }
    void TearDown() override
    {
        loggen_clear();
        LogTest::TearDown();
    }

    static void put_qsos(const Qso *qsos, size_t n)
    {
        loggen_clear();
        for (size_t i = 0; i < n; ++i) {
            const Qso &q = qsos[i];
            auto r = std::make_unique<QsoRecord>();
            r->when = getsecs(q.date, q.time);
            std::snprintf(r->call, sizeof r->call, "%-14.14s", q.call);
            std::strcpy(r->txRst, q.txRst);
            std::strcpy(r->rxRst, q.rxRst);
            r->txNo = static_cast<int16_t>(q.txNo);
            std::strcpy(r->rxNo, q.rxNo);
            std::strcpy(r->loc, q.loc);
            std::strcpy(r->msg, "      ");
            r->band = static_cast<int16_t>(q.band);
            r->mode = static_cast<int16_t>(q.mode);
            r->prop = static_cast<int16_t>(q.prop);
            r->qMark = q.qMark;
            r->lMark = r->dMark = r->mMark = ' ';
            r->qrb = static_cast<int16_t>(q.qrb);
            r->qte = static_cast<int16_t>(q.qte);
            if (*q.remark) {
                char rem[31];
                std::snprintf(rem, sizeof rem, "%-30.30s", q.remark);
                r->remark = rem;
            }
            r->freq = NO_VALUE;
            r->qtf = NO_VALUE;
            loggen[i] = std::move(r);
        }
        loggen[n] = std::make_unique<QsoRecord>();
        my.qso_count = static_cast<int16_t>(n);
    }
    template <size_t N> static void put_qsos(const Qso (&qsos)[N]) { put_qsos(qsos, N); }

    static void write_all()
    {
        ASSERT_EQ(1, file_qsl(0, my.qsl_file_type));
        ASSERT_EQ(1, file_qsl(1, my.qsl_file_type));
        ASSERT_EQ(1, file_year());
    }
};

TEST_F(YearQslTest, WritesTheYearLogAndQslFilesInTheirLayouts)
{
    put_qsos(FIXTURE);
    write_all();
    const std::vector<std::string> year = {
        HEADER,
        "20240504;1402;SM5XYZ        ;59 ;0001;59 ;001 ;JO89XX;144M;SSB ;TR ; ;SM5ABC;JO99AA;-;-;00123;045;;",
        "20240504;1405;OH1AA         ;599;0002;579;017 ;KP20LE;432M;CW  ;TR ; ;SM5ABC;JO99AA;-;-;00402;061;;",
        "20240504;1406;SM5XYZ        ;59 ;0003;59 ;002 ;JO89XX;144M;SSB ;TR ;D;SM5ABC;JO99AA;-;-;00123;045;;",
        "20240504;1410;DL1ABC        ;55 ;0004;57 ;103 ;JO62QM; 10G;SSB ;TR ; ;SM5ABC;JO99AA;-;-;00845;221;"
        "Good signal, rain scatter     ;",
        "20240504;1411;LA9XX         ;HRD;0000;HRD;    ;JP40AB;144M;CW  ;MS ;H;SM5ABC;JO99AA;-;-;00510;300;;",
        "20240504;1415;G4ABC         ;TRY;0000;TRY;    ;IO91WM;144M;SSB ;TR ;T;SM5ABC;JO99AA;-;-;01180;240;;",
    };
    EXPECT_EQ(year, lines_of(TempWorkDir::get(YEAR_LOG)));
    const std::vector<std::string> qsl = {
        "SM5XYZ          240504 1402 144M SSB  59  ",
        "OH1AA           240504 1405 432M CW   599 ",
        "SM5XYZ          240504 1406 144M SSB  59  ",
        "DL1ABC          240504 1410  10G SSB  55  ",
        "LA9XX           240504 1411 144M CW   HRD ",
        "G4ABC           240504 1415 144M SSB  TRY ",
    };
    EXPECT_EQ(qsl, lines_of(TempWorkDir::get(CONTEST_QSL)));
    EXPECT_EQ(qsl, lines_of(TempWorkDir::get(YEAR_QSL)));
    for (const auto &line : lines_of(TempWorkDir::get(YEAR_QSL))) {
        ASSERT_EQ(42u, line.size());
        for (size_t col : {15, 22, 27, 32, 37, 41})
            EXPECT_EQ(' ', line[col]) << line;
    }
}

TEST_F(YearQslTest, RerunsLeaveTheFilesByteForByte)
{
    put_qsos(FIXTURE);
    write_all();
    // A note in the middle of the year log stays where it stands.
    std::string year = TempWorkDir::get(YEAR_LOG);
    size_t third = year.find("20240504;1406");
    year.insert(third, "Notes: rig changed\r\n");
    TempWorkDir::put(YEAR_LOG, year);
    TempWorkDir::put("SM5ABC.LOG/LOG_2024.BAK", "old");
    const std::string qsl0 = TempWorkDir::get(CONTEST_QSL), qsl1 = TempWorkDir::get(YEAR_QSL);
    for (int run = 0; run < 2; ++run) {
        write_all();
        EXPECT_EQ(year, TempWorkDir::get(YEAR_LOG));
        EXPECT_EQ(qsl0, TempWorkDir::get(CONTEST_QSL));
        EXPECT_EQ(qsl1, TempWorkDir::get(YEAR_QSL));
    }
    EXPECT_FALSE(std::filesystem::exists("SM5ABC.LOG/LOG_2024.BAK"));

    // A call changed since: a new line, the one with the old call stays.
    std::strcpy(loggen[1]->call, "OH1AB         ");
    ASSERT_EQ(1, file_year());
    auto lines = lines_of(TempWorkDir::get(YEAR_LOG));
    // The old line is lower and goes first; the note before the next old
    // QSO line is copied on the way.
    ASSERT_EQ(9u, lines.size());
    EXPECT_EQ("20240504;1405;OH1AA ", lines[2].substr(0, 20));
    EXPECT_EQ("Notes: rig changed", lines[3]);
    EXPECT_EQ("20240504;1405;OH1AB ", lines[4].substr(0, 20));
}

TEST_F(YearQslTest, ASecondContestOfTheYearMergesInByDateAndTime)
{
    put_qsos(FIXTURE);
    write_all();
    const auto first_year = lines_of(TempWorkDir::get(YEAR_LOG));
    const auto first_qsl = lines_of(TempWorkDir::get(YEAR_QSL));

    const Qso second[] = {
        {"SM6AAA", "20240504", "1403", 2, 0, 0, "59", "59", 1, "001", "JO57XQ", ' ', 300, 240, ""},
        {"SM7BBB", "20240504", "1412", 3, 0, 0, "59", "59", 2, "001", "JO65AA", ' ', 400, 200, ""},
        {"SM2CCC", "20240601", "0900", 1, 0, 0, "59", "59", 3, "004", "KP03AA", ' ', 700, 10, ""},
    };
    std::strcpy(logfile.contest_dir, "SM5ABC.LOG\\20240601.LOG\\");
    put_qsos(second);
    ASSERT_EQ(1, file_qsl(1, 0));
    ASSERT_EQ(1, file_year());

    auto year = lines_of(TempWorkDir::get(YEAR_LOG));
    ASSERT_EQ(first_year.size() + 3, year.size());
    std::vector<std::string> keys;
    for (const auto &l : year)
        keys.push_back(l.substr(0, 20));
    const std::vector<std::string> expected = {
        std::string(HEADER).substr(0, 20),
        "20240504;1402;SM5XYZ", "20240504;1403;SM6AAA", "20240504;1405;OH1AA ", "20240504;1406;SM5XYZ",
        "20240504;1410;DL1ABC", "20240504;1411;LA9XX ", "20240504;1412;SM7BBB", "20240504;1415;G4ABC ",
        "20240601;0900;SM2CCC",
    };
    EXPECT_EQ(expected, keys);
    for (const auto &l : first_year)
        EXPECT_NE(year.end(), std::find(year.begin(), year.end(), l)) << l;

    auto qsl = lines_of(TempWorkDir::get(YEAR_QSL));
    ASSERT_EQ(first_qsl.size() + 3, qsl.size());
    EXPECT_EQ("SM6AAA          240504 1403 432M SSB  59  ", qsl[1]);
    EXPECT_EQ("SM7BBB          240504 1412 1.3G SSB  59  ", qsl[6]);
    EXPECT_EQ("SM2CCC          240601 0900 144M SSB  59  ", qsl[8]);
    for (const auto &l : first_qsl)
        EXPECT_NE(qsl.end(), std::find(qsl.begin(), qsl.end(), l)) << l;
    // The first contest's own QSL file is left alone.
    EXPECT_EQ(first_qsl, lines_of(TempWorkDir::get(CONTEST_QSL)));
}

// Year logs joined byte for byte carry a Ctrl-Z inside: the older contests'
// lines behind it stay in the rewritten year log.
TEST_F(YearQslTest, AnOlderContestBehindACtrlZStays)
{
    const std::string jan = "20240101;1000;    SM1AAA;59 ;0001;59 ;001 ;JO89AA;144M;SSB ;   ; ;SM5ABC;JO99AA;-;-;00100;010;;";
    const std::string feb = "20240201;1000;    SM2BBB;59 ;0001;59 ;001 ;JO89BB;144M;SSB ;   ; ;SM5ABC;JO99AA;-;-;00100;010;;";
    TempWorkDir::put(YEAR_LOG, std::string(HEADER) + "\r\n" + jan + "\r\n\x1A" + feb + "\r\n");
    put_qsos(FIXTURE);
    ASSERT_EQ(1, file_year());
    const auto year = lines_of(TempWorkDir::get(YEAR_LOG));
    ASSERT_EQ(3 + std::size(FIXTURE), year.size());
    EXPECT_EQ(HEADER, year[0]);
    EXPECT_EQ(jan, year[1]);
    EXPECT_EQ(feb, year[2]);
    EXPECT_EQ(std::string::npos, TempWorkDir::get(YEAR_LOG).find('\x1A'));
}

// A list that exists but cannot be read is never replaced: the result is 0.
TEST_F(YearQslTest, AListThatCannotBeReadIsLeftAlone)
{
    put_qsos(FIXTURE);
    std::filesystem::create_directories(YEAR_LOG);
    std::filesystem::create_directories(YEAR_QSL);
    EXPECT_EQ(0, file_year());
    EXPECT_EQ(0, file_qsl(1, 0));
    EXPECT_TRUE(std::filesystem::is_directory(YEAR_LOG));
    EXPECT_TRUE(std::filesystem::is_directory(YEAR_QSL));
    // An empty log has no year: nothing is written.
    std::filesystem::remove(YEAR_LOG);
    loggen_clear();
    my.qso_count = 0;
    EXPECT_EQ(0, file_year());
    EXPECT_FALSE(std::filesystem::exists(YEAR_LOG));
}

// A write that fails (the disk full) leaves the old files whole and gives 0.
TEST_F(YearQslTest, AFailedWriteKeepsTheOldFiles)
{
    put_qsos(FIXTURE);
    write_all();
    const std::string year = TempWorkDir::get(YEAR_LOG), qsl = TempWorkDir::get(YEAR_QSL);
    // A much longer log that no longer fits.
    std::vector<Qso> many;
    static char calls[400][12];
    for (int i = 0; i < 400; ++i) {
        std::snprintf(calls[i], sizeof calls[i], "C%d", i);
        Qso q = FIXTURE[0];
        q.call = calls[i];
        many.push_back(q);
    }
    put_qsos(many.data(), many.size());
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        int r = file_year() * 10 + file_qsl(1, 0);
        _exit(r);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(year, TempWorkDir::get(YEAR_LOG));
    EXPECT_EQ(qsl, TempWorkDir::get(YEAR_QSL));
    for (const auto &e : std::filesystem::directory_iterator("SM5ABC.LOG"))
        EXPECT_NE('.', e.path().filename().string()[0]) << "a work file was left: " << e.path();
}

// QSL lines are the same QSO only when call, date, time and the whole band
// match; lines of other QSOs in the same minute are kept.
TEST_F(YearQslTest, QslLinesOfTheSameMinuteAreAllKept)
{
    struct Case {
        const char *old_line;
        bool kept;
    };
    const Case cases[] = {
        {"SM5XYZ          240504 1402 144M SSB  59  \n", false},  // the same QSO: replaced
        {"SM5XYZ          240504 1402 144M CW   599 \n", false},  // mode and report changed: replaced
        {"OZ1ZZ           240504 1402 144M SSB  59  \n", true},   // another station, same band
        {"SM5XYZ          240504 1402  10G SSB  59  \n", true},   // same call on 10G (first band character alike)
        {"SM5XYZ          140504 1402 144M SSB  59  \n", true},   // ten years earlier
        {"SM5XYZ          240504 14\n", true},                   // cut short
        {"\n", true},
    };
    const Qso one[] = {
        {"SM5XYZ", "20240504", "1402", 1, 0, 0, "59", "59", 1, "001", "JO89XX", ' ', 123, 45, ""},
        {"OZ9AA", "20240504", "1402", 0, 0, 0, "59", "59", 2, "002", "JO45AA", ' ', 123, 45, ""},
    };
    put_qsos(one);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.old_line);
        TempWorkDir::put(CONTEST_QSL, std::string(c.old_line));
        ASSERT_EQ(1, file_qsl(0, 0));
        std::string text = TempWorkDir::get(CONTEST_QSL);
        std::string old = c.old_line;
        old.insert(old.size() - 1, "\r");
        if (c.kept) {
            EXPECT_NE(std::string::npos, text.find(old));
        }
        EXPECT_EQ(c.kept ? 3u : 2u, lines_of(text).size());
        EXPECT_NE(std::string::npos, text.find("SM5XYZ          240504 1402 144M SSB  59  \r\n"));
        EXPECT_NE(std::string::npos, text.find("OZ9AA           240504 1402  50M SSB  59  \r\n"));
        ASSERT_EQ(1, file_qsl(0, 0));
        EXPECT_EQ(text, TempWorkDir::get(CONTEST_QSL)) << "a rerun changed the file";
    }
}

// TXNO and RXNO follow the contest's numbering, whatever the received number
// begins with; unknown band, mode and propagation are empty texts.
TEST_F(YearQslTest, NumbersFollowTheContestAndUnknownNamesAreEmpty)
{
    struct Case {
        int16_t numbering, max_qso;
        int txNo;
        const char *rxNo;
        const char *numbers;  // TXNO;RX;RXNO of the line
    };
    const Case cases[] = {
        {NUMBER_COMMON, MAX_QSO_9999, 7, " 007", "0007;59 ; 007"},
        {NUMBER_COMMON, MAX_QSO_9999, 1234, "1017", "1234;59 ;1017"},
        {NUMBER_SEPARATE, MAX_QSO_999, 7, "007", "0007;59 ;007 "},
        {NUMBER_NONE, MAX_QSO_999, 0, "", "    ;59 ;    "},
        {NUMBER_NONE, MAX_QSO_999, 5, "123", "    ;59 ;    "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rxNo);
        std::filesystem::remove(YEAR_LOG);
        contest.qso_number_band = c.numbering;
        contest.max_qso_number = c.max_qso;
        Qso q = FIXTURE[0];
        q.txNo = c.txNo;
        q.rxNo = c.rxNo;
        put_qsos(&q, 1);
        ASSERT_EQ(1, file_year());
        auto lines = lines_of(TempWorkDir::get(YEAR_LOG));
        ASSERT_EQ(2u, lines.size());
        EXPECT_EQ(std::string("20240504;1402;SM5XYZ        ;59 ;") + c.numbers +
                      ";JO89XX;144M;SSB ;TR ; ;SM5ABC;JO99AA;-;-;00123;045;;",
                  lines[1]);
    }

    std::filesystem::remove(YEAR_LOG);
    contest.qso_number_band = NUMBER_COMMON;
    Qso q = FIXTURE[0];
    q.band = q.mode = q.prop = -1;
    put_qsos(&q, 1);
    ASSERT_EQ(1, file_year());
    ASSERT_EQ(1, file_qsl(0, 0));
    EXPECT_EQ("20240504;1402;SM5XYZ        ;59 ;0001;59 ;001 ;JO89XX;    ;    ;   ; ;SM5ABC;JO99AA;-;-;00123;045;;",
              lines_of(TempWorkDir::get(YEAR_LOG)).at(1));
    EXPECT_EQ("SM5XYZ          240504 1402           59  ", lines_of(TempWorkDir::get(CONTEST_QSL)).at(0));
}

// A station killed at any moment while it rewrites the year log and the QSL
// files of a full log leaves each file whole: the old or the new content.
TEST_F(YearQslTest, KilledWhileWritingLeavesWholeFiles)
{
    std::vector<Qso> qsos;
    static char calls[999][12];
    static char times[999][5];
    for (int i = 0; i < 999; ++i) {
        std::snprintf(calls[i], sizeof calls[i], "C%d", i);
        std::snprintf(times[i], sizeof times[i], "%02d%02d", 8 + i / 60 % 14, i % 60);
        Qso q = FIXTURE[i % 6];
        q.call = calls[i];
        q.time = times[i];
        qsos.push_back(q);
    }
    const char *const files[] = {YEAR_LOG, YEAR_QSL, CONTEST_QSL};
    // The old contents: the first half of the log; the new: the whole log.
    put_qsos(qsos.data(), 500);
    write_all();
    std::vector<std::string> old_text, new_text;
    for (const char *f : files)
        old_text.push_back(TempWorkDir::get(f));
    put_qsos(qsos.data(), qsos.size());
    write_all();
    for (const char *f : files)
        new_text.push_back(TempWorkDir::get(f));
    for (size_t i = 0; i < 3; ++i)
        ASSERT_NE(old_text[i], new_text[i]);

    std::mt19937 rng(20240504);
    std::uniform_int_distribution<int> delay_us(0, 5000);
    int old_seen = 0, new_seen = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        for (size_t i = 0; i < 3; ++i)
            TempWorkDir::put(files[i], old_text[i]);
        int fds[2];
        ASSERT_EQ(0, pipe(fds));
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            char ready = 'S';
            if (write(fds[1], &ready, 1) != 1)
                _exit(4);
            for (;;) {
                if (file_qsl(0, 0) != 1 || file_qsl(1, 0) != 1 || file_year() != 1)
                    _exit(3);
                char done = 'R';
                if (write(fds[1], &done, 1) != 1)
                    _exit(4);
            }
        }
        close(fds[1]);
        // The kill falls at a random point of the rewrites; in every other
        // round only after the first whole one.
        char got = 0;
        ASSERT_EQ(1, read(fds[0], &got, 1));
        if (round % 2 == 1) {
            ASSERT_EQ(1, read(fds[0], &got, 1));
        }
        usleep(static_cast<useconds_t>(delay_us(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the station stopped by itself: " << WEXITSTATUS(status);
        close(fds[0]);
        for (size_t i = 0; i < 3; ++i) {
            std::string now = TempWorkDir::get(files[i]);
            ASSERT_TRUE(now == old_text[i] || now == new_text[i]) << files[i] << " is cut: " << now.size() << " bytes";
            (now == old_text[i] ? old_seen : new_seen)++;
        }
    }
    EXPECT_GE(new_seen, 30);  // the rounds killed after a whole rewrite
}

} // namespace
