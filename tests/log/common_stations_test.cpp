// Two stations on one common file: station A runs in this process, station B
// in a forked child with a working directory of its own (the modules keep
// their state in globals, one station each); both name the same shared
// directory. The stations save in lock step, so that every QSO of one is
// saved at the same moment as one of the other, before either has read the
// other's line.
#include "tests/log/log_fixture.h"

#include <algorithm>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "geo/datetime.h"
#include "input/timers.h"

namespace {

constexpr int ROUNDS = 3;

// The call a station logs in a round: its own in the first rounds, in the
// last both stations log the same call at the same time.
std::string round_call(char station, int round)
{
    if (round == ROUNDS - 1)
        return "SM9SAME";
    return std::string("SM") + (station == 'A' ? '1' : '2') + "AA" + std::to_string(round);
}

// Waits until the other station has come to the same point: one byte each
// way. False when the other station has gone.
bool meet(int out_fd, int in_fd)
{
    char b = 'x';
    return write(out_fd, &b, 1) == 1 && read(in_fd, &b, 1) == 1;
}

// One station's run: saves a QSO in each round at the moment the other does,
// reads the common file between the rounds and ends the contest as the
// program does. 0 when every step went as expected, else the step that
// failed.
int run_station(char station, int out_fd, int in_fd)
{
    my.common_dir = "..\\COMMON";
    if (LogTest::start_and_read() != 1)
        return 1;
    for (int round = 0; round < ROUNDS; ++round) {
        if (!meet(out_fd, in_fd))
            return 2;
        const int32_t when = getsecsfull("20240504", "100000") + round;
        if (LogTest::log_qso(round_call(station, round).c_str(), when) != 1)
            return 3;
        if (!meet(out_fd, in_fd))
            return 4;
        // Nobody writes now: the file is stable and is read in full.
        for (int tick = 0; tick < 3; ++tick)
            timer_read_log(1);
        if (my.qso_count != 2 * (round + 1))
            return 5;
    }
    if (!meet(out_fd, in_fd))
        return 6;
    if (save_of_log(-1, 1) != 1)
        return 7;
    log_file_start_end(0);
    // Both ends are done before the files are looked at.
    if (!meet(out_fd, in_fd))
        return 8;
    return 0;
}

} // namespace

TEST_F(LogTest, TwoStationsSavingAtTheSameMomentBothEndWithEveryQsoOnce)
{
    const std::filesystem::path root = dir.path();
    for (const char *d : {"A/SM5ABC.LOG/20240504.LOG", "B/SM5ABC.LOG/20240504.LOG", "COMMON"})
        std::filesystem::create_directories(d);
    int a_to_b[2], b_to_a[2];
    ASSERT_EQ(0, pipe(a_to_b));
    ASSERT_EQ(0, pipe(b_to_a));
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(a_to_b[1]);
        close(b_to_a[0]);
        int failed = 100;
        if (chdir("B") == 0)
            failed = run_station('B', b_to_a[1], a_to_b[0]);
        _exit(failed);
    }
    close(a_to_b[0]);
    close(b_to_a[1]);
    int failed_a = 100;
    if (chdir("A") == 0)
        failed_a = run_station('A', a_to_b[1], b_to_a[0]);
    close(a_to_b[1]);  // a station B still waiting sees A gone
    close(b_to_a[0]);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    std::filesystem::current_path(root);
    EXPECT_EQ(0, failed_a) << "station A failed at step " << failed_a;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "station B failed at step " << WEXITSTATUS(status);

    std::vector<std::string> every;
    for (char s : {'A', 'B'})
        for (int round = 0; round < ROUNDS; ++round)
            every.push_back(round_call(s, round));
    std::sort(every.begin(), every.end());

    // Each DORVEN.LOG, read as the next start without the shared directory
    // reads it, holds the six QSOs, each once (SM9SAME twice: once from
    // each station).
    my.common_dir.clear();
    for (const char *station : {"A", "B"}) {
        SCOPED_TRACE(station);
        std::filesystem::current_path(root / station);
        ASSERT_EQ(1, start_and_read());
        std::vector<std::string> got = calls();
        std::sort(got.begin(), got.end());
        EXPECT_EQ(every, got);
        std::vector<std::string> ids;
        for (int s = 0; s < my.qso_count; ++s)
            ids.push_back(loggen[s]->id);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end()));
        log_file_start_end(0);
    }
    std::filesystem::current_path(root);

    // The common file: its empty first line and the six QSOs, nothing
    // more from the two ends.
    std::string shared = TempWorkDir::get("COMMON/20240504.LOG");
    EXPECT_EQ(1 + 2 * ROUNDS, std::count(shared.begin(), shared.end(), '\n'));
}
