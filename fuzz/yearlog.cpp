// The year log LOG_<year>.TXT of a station directory (and the year's QSL
// file QSL_<year>.UQF), merged with the contest's QSOs at contest end
// (file_year, file_qsl). The first byte picks the file.
#include <cstdio>
#include <cstring>
#include <memory>

#include "fuzz/support/fuzz_dir.h"
#include "geo/datetime.h"
#include "log/yearqsl.h"
#include "model/qso.h"
#include "tests/support/contest_fixture.h"

namespace {

// Puts a QSO of 4 May 2024 at time hhmm into log slot slot, numbered slot + 1, with mark as its
// qMark.
void put_qso(int slot, const char *call, const char *time, char mark)
{
    auto r = std::make_unique<QsoRecord>();
    r->when = getsecs("20240504", time);
    // The call left-aligned and space-padded to 14 characters; a longer call is cut at 14.
    std::snprintf(r->call, sizeof r->call, "%-14.14s", call);
    std::strcpy(r->txRst, "59");
    std::strcpy(r->rxRst, "59");
    r->txNo = static_cast<int16_t>(slot + 1);
    std::strcpy(r->rxNo, "001");
    std::strcpy(r->loc, "JO89XX");
    std::strcpy(r->msg, "      ");
    r->band = 1;
    r->qMark = mark;
    r->lMark = r->dMark = r->mMark = ' ';
    r->freq = NO_VALUE;
    r->qtf = NO_VALUE;
    loggen[slot] = std::move(r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte is needed to pick the file, so an empty input tests nothing.
    if (size < 1)
        return 0;
    fuzz_dir();
    sample_contest_fresh();
    std::strcpy(station.call, "SM5ABC");
    loggen_clear();
    put_qso(0, "SM5XYZ", "1402", ' ');
    put_qso(1, "OH1AA", "1405", ' ');
    // The same call again, with qMark 'D', beside the unmarked first one.
    put_qso(2, "SM5XYZ", "1406", 'D');
    // An empty record after the three QSOs; the count set below covers only slots 0 to 2.
    loggen[3] = std::make_unique<QsoRecord>();
    my.qso_count = 3;
    // Lowest bit of the first byte: 1 picks the QSL file, 0 the year log; e.g. 0x03 gives the QSL
    // file.
    const bool qsl = data[0] & 1;
    fuzz_put(qsl ? "SM5ABC.LOG/QSL_2024.UQF" : "SM5ABC.LOG/LOG_2024.TXT", data + 1, size - 1);
    if (qsl)
        file_qsl(1, my.qsl_file_type);
    else
        file_year();
    loggen_clear();
    logfile_reset();
    bmp_clear();
    bmp_reset();
    settings_reset();
    config_records_reset();
    return 0;
}
