// A station that dies at any moment (power cut, kill) keeps every QSO it
// reported as saved: a child process logs QSOs and rewrites the whole log
// again and again until it is killed at a random point.
#include "tests/log/log_fixture.h"

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "geo/datetime.h"

namespace {

std::string call_of(int i)
{
    return "C" + std::to_string(i);
}

// The child: logs QSOs, reports each saved slot through the pipe, and after
// every few QSOs rewrites the whole log as the end of a contest run does.
[[noreturn]] void run_station(int report_fd)
{
    if (LogTest::start_and_read() < 0)
        _exit(2);
    for (int i = 0;; ++i) {
        if (my.qso_count >= QSO_SLOTS - 2) {
            save_of_log(-1, 0);
            continue;
        }
        int32_t when = getsecsfull("20240504", "100000") + i;
        if (LogTest::log_qso(call_of(my.qso_count).c_str(), when, 0) != 1)
            _exit(3);
        int saved = my.qso_count - 1;
        if (write(report_fd, &saved, sizeof saved) != sizeof saved)
            _exit(4);
        if (i % 4 == 3 && save_of_log(-1, 0) != 1)
            _exit(5);
    }
}

} // namespace

TEST_F(LogTest, KilledStationKeepsEveryReportedQso)
{
    std::mt19937 rng(20240504);
    std::uniform_int_distribution<int> delay_us(0, 30000);
    int checked = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove(LOG_HOST);
        int fds[2];
        ASSERT_EQ(0, pipe(fds));
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            run_station(fds[1]);
        }
        close(fds[1]);
        int last_reported = -1, slot = 0;
        // In every other round the kill falls only after the first saved QSO.
        if (round % 2 == 1) {
            ASSERT_EQ(static_cast<ssize_t>(sizeof slot), read(fds[0], &slot, sizeof slot));
            last_reported = slot;
        }
        usleep(static_cast<useconds_t>(delay_us(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the station stopped by itself: " << WEXITSTATUS(status);

        while (read(fds[0], &slot, sizeof slot) == sizeof slot)
            last_reported = std::max(last_reported, slot);
        close(fds[0]);

        // The parent reads the log the way the next contest start does.
        log_file_start_end(0);
        logfile_reset();
        log_set_renumber_question(answer_renumber);
        if (last_reported < 0)
            continue;
        ASSERT_EQ(1, start_and_read());
        ASSERT_GE(my.qso_count, last_reported + 1);
        for (int s = 0; s <= last_reported; ++s)
            ASSERT_EQ(call_of(s), call(s)) << "slot " << s;
        checked += last_reported + 1;
        log_file_start_end(0);
        logfile_reset();
        log_set_renumber_question(answer_renumber);
    }
    EXPECT_GT(checked, 0);
}

TEST_F(LogTest, KilledDuringTheEndOfContestRewriteKeepsTheWholeLog)
{
    // A log of 400 QSOs, each line appended twice (a changed QSO saved again),
    // is rewritten whole again and again, as the end of a contest run does,
    // until the station is killed: the log always reads back whole.
    constexpr int QSOS = 400;
    ASSERT_EQ(1, log_file_start_end(1));
    ASSERT_EQ(0, read_log());
    for (int i = 0; i < QSOS; ++i)
        ASSERT_EQ(1, log_qso(call_of(i).c_str(), getsecsfull("20240504", "100000") + i, 0));
    for (int i = 0; i < QSOS; i += 2)
        ASSERT_EQ(1, save_of_log(i, 0));
    log_file_start_end(0);
    logfile_reset();
    log_set_renumber_question(answer_renumber);

    std::mt19937 rng(4711);
    std::uniform_int_distribution<int> delay_us(0, 20000);
    int rewrites_seen = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        ASSERT_EQ(0, pipe(fds));
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            if (LogTest::start_and_read() != 1 || my.qso_count != QSOS)
                _exit(2);
            char started = 'S';
            if (write(fds[1], &started, 1) != 1)
                _exit(4);
            for (;;) {
                if (save_of_log(-1, 0) != 1)
                    _exit(3);
                char done = 'R';
                if (write(fds[1], &done, 1) != 1)
                    _exit(4);
            }
        }
        close(fds[1]);
        // The kill falls at a random point after the station has read its
        // log; in every other round only after its first whole rewrite.
        char got = 0;
        ASSERT_EQ(1, read(fds[0], &got, 1));
        ASSERT_EQ('S', got);
        if (round % 2 == 1) {
            ASSERT_EQ(1, read(fds[0], &got, 1));
            ++rewrites_seen;
        }
        usleep(static_cast<useconds_t>(delay_us(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the station stopped by itself: " << WEXITSTATUS(status);
        while (read(fds[0], &got, 1) == 1)
            ++rewrites_seen;
        close(fds[0]);

        ASSERT_EQ(1, start_and_read());
        ASSERT_EQ(QSOS, my.qso_count);
        for (int s = 0; s < QSOS; ++s)
            ASSERT_EQ(call_of(s), call(s)) << "slot " << s;
        log_file_start_end(0);
        logfile_reset();
        log_set_renumber_question(answer_renumber);
    }
    EXPECT_GT(rewrites_seen, 0);  // kills fell before, between and inside rewrites
}
