// The contest end of a 999-QSO log: every file the exit writes (QSL files,
// year log, paper log, comment and statistics reports, EDI, ADIF contest and
// year files, HTML pages, the whole DORVEN.LOG), in a working directory on
// memory (/dev/shm where there is one) so that the disk syncs cost nothing
// and the figure is the program's own work.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "log/logfile.h"
#include "log/yearqsl.h"
#include "scoring/edi.h"
#include "scoring/export.h"
#include "scoring/reports.h"
#include "tests/support/bench_log.h"

namespace {

// Every file of the contest end, in the order the exit writes them.
void write_contest_end()
{
    file_qsl(0, my.qsl_file_type);
    file_qsl(1, my.qsl_file_type);
    file_year();
    do_testlog();
    do_com_stat_file(1);
    do_com_stat_file(0);
    do_edi_file();
    do_adi_file();
    cat_adi_file(logfile.log_dir, logfile.contest_date);
    do_html_file(0);
    do_html_file(1);
    save_of_log(-1, 1);
}

void BM_ContestEndFiles(benchmark::State &state)
{
    if (std::filesystem::is_directory("/dev/shm"))
        setenv("TMPDIR", "/dev/shm", 1);
    BenchLog log;
    contest.edi_log = 1;
    contest.log_type = 1;  // "REG 1 type"
    calc_points(1);
    for (auto _ : state)
        write_contest_end();
    std::uintmax_t bytes = 0;
    for (auto &e : std::filesystem::recursive_directory_iterator("."))
        if (e.is_regular_file())
            bytes += e.file_size();
    state.counters["qsos"] = LOG_QSOS;
    state.counters["bytes_written"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ContestEndFiles)->Unit(benchmark::kMillisecond);

} // namespace
