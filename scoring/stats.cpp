// The statistics window: counting the call-file stations and this contest's
// QSOs of a band, drawing the seven views into the lookup window, the
// settings dialog and STAT.SET.
#include "scoring/stats.h"

#include "lookup/callfile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "lookup/lookwin.h"
#include "geo/datetime.h"
#include "geo/locator.h"
#include "model/qso.h"
#include "platform/fs.h"
#include "platform/screen.h"
#include "scoring/points.h"
#include "scoring/reports.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/lebytes.h"

StatState statistics;

namespace {

constexpr const char *STAT_FILE = "INTERNAL\\STAT.SET";
constexpr std::size_t STAT_FILE_SIZE = 16;
constexpr int STAT_MAX = 99;     // highest back time and minimum QSOs
constexpr int LOOK_STAT = 4;     // the lookup window's statistics display
constexpr int CENTRE = 22;       // column around which line 0 is centred
constexpr int TOP_LENGTH = 12;   // entries of the top list

// Today's day number minus 31 days per month of back time.
int16_t earliest_day(int months)
{
    char today[16];
    str_datetime(1, datetime(nullptr), today);
    return static_cast<int16_t>(dateCompress(today) - 31 * months);
}

// The band of the entry line, -1 when there is none.
int entry_band()
{
    if (my.qso_current < 0 || my.qso_current >= LOGGEN_SIZE || !loggen[my.qso_current])
        return -1;
    const int b = loggen[my.qso_current]->band;
    return b >= 0 && b < BMP_SLOTS ? b : -1;
}

// Whether a call-file station takes part: worked on the band, not last
// worked before the back time, worked at least the minimum number of times.
template <class Entry>
bool entry_counts(const Entry &e, int band)
{
    if (!(e.bands & (1u << band)))
        return false;
    if (statistics.set.backTime > 0 && e.lastDate < statistics.set.earliestDay)
        return false;
    return e.qsoCount >= statistics.set.minQso;
}


// The district digit of a call and its group: 1 (SM) or 3 (OH); -1 when the
// call does not count.
int district(const char *call, int *group)
{
    *group = sm_or_oh(call);
    if (*group == 0 || std::strlen(call) < 3 || call[2] < '0' || call[2] > '9')
        return -1;
    return call[2] - '0';
}

void add_district(std::array<int, STAT_CLASSES> &sm, std::array<int, STAT_CLASSES> &oh, const char *call)
{
    int group = 0;
    const int d = district(call, &group);
    if (d < 0)
        return;
    (group == 1 ? sm : oh)[d]++;
}

// Two counts of the call file and the log, each in its column of three.
void print_counts(int wrk, int log)
{
    kit_printf("%s  %s  ", stat_count_text(wrk).c_str(), stat_count_text(log).c_str());
}

// Log x 100 / call file in a column of three, "---" without call-file stations.
void print_share(int wrk, int log)
{
    if (wrk == 0)
        kit_puts("---");
    else
        kit_puts(stat_count_text(static_cast<long>(log) * 100 / wrk).c_str());
}

void print_centred(int row, const std::string &text)
{
    int col = CENTRE - static_cast<int>(text.size()) / 2;
    kit_goto(row, col < 0 ? 0 : col);
    kit_puts(text.c_str());
}

void draw_distance(const StatCounts &c)
{
    kit_goto(0, 0);
    kit_puts("Distance");
    kit_goto(0, 36);
    kit_puts("Direction");
    kit_goto(1, 0);
    kit_puts("  km   Wrk  Log    % \263   Deg  Wrk  Log    %");
    for (int i = 0; i < STAT_CLASSES; ++i) {
        kit_goto(2 + i, 0);
        if (i < STAT_CLASSES - 1)
            kit_printf("-%4d  ", 100 * (i + 1));
        else
            kit_puts("   >   ");
        print_counts(c.wrkDist[i], c.logDist[i]);
        print_share(c.wrkDist[i], c.logDist[i]);
        kit_printf(" \263  -%03d  ", 30 * (i + 1));
        print_counts(c.wrkDir[i], c.logDir[i]);
        print_share(c.wrkDir[i], c.logDir[i]);
    }
}

void draw_districts(const StatCounts &c)
{
    kit_goto(0, 0);
    kit_puts("SM");
    kit_goto(0, 43);
    kit_puts("OH");
    kit_goto(1, 0);
    kit_puts("  SM   Wrk  Log    % \263    OH  Wrk  Log    %");
    for (int d = 0; d < 10; ++d) {
        if (d < 8) {
            kit_goto(2 + d, 0);
            kit_printf("%d   ", d);
            kit_goto(2 + d, 4);
            print_counts(c.wrkDist[d], c.logDist[d]);
            print_share(c.wrkDist[d], c.logDist[d]);
        }
        kit_goto(2 + d, CENTRE);
        kit_printf("\263     %d  ", d);
        print_counts(c.wrkDir[d], c.logDir[d]);
        print_share(c.wrkDir[d], c.logDir[d]);
    }
}

// Views 1 to 5: a heading centred on line 0, then the band's list.
void draw_list(int view, const char *band_text)
{
    static const char *const heading[] = {nullptr, "Top list for %s", "Loc list for %s\n", "DXCC list for %s\n",
                                          "Not complete QSO list for %s\n", "Heard station list for %s\n"};
    static const int kind[] = {0, 1, 2, 3, 5, 4};
    char text[80];
    std::snprintf(text, sizeof text, heading[view], band_text);
    std::string line(text);
    const bool newline = !line.empty() && line.back() == '\n';
    if (newline)
        line.pop_back();
    print_centred(0, line);
    if (newline)
        kit_puts("\n");
    if (view == 1) {
        kit_puts("\nTime  Call              Loc        km  deg");
        do_topLocDxcc(nullptr, statistics.band, 1, 1, TOP_LENGTH, 44);
    } else {
        do_topLocDxcc(nullptr, statistics.band, kind[view], 1, 0, 43);
    }
}

void draw_view()
{
    KitWindow *before = kit_current();
    kit_select(look_win.handle);
    const char *band_text = edi_band_text[statistics.band] ? edi_band_text[statistics.band] : "";
    print_centred(0, band_text);
    if (statistics.view == 0)
        draw_distance(stat_count(0, statistics.band));
    else if (statistics.view == 6)
        draw_districts(stat_count(6, statistics.band));
    else
        draw_list(statistics.view, band_text);
    kit_select(before);
}

// The settings dialog.
SmNumber n_back{&statistics.set.backTime, nullptr, 2, 0, STAT_MAX};
SmNumber n_min{&statistics.set.minQso, nullptr, 2, 0, STAT_MAX};
SmItem i_back{SM_NUMBER, "Back time [month]", "Bb", 0, &n_back};
SmItem i_min{SM_NUMBER, "# of QSO [min]", "Qq", 0, &n_min};
SmItem *const setup_items[] = {&i_back, &i_min, nullptr};
SmMenu setup_menu{" Statistic setup ", 0, 0, setup_items, 0, 0, 0};

}  // namespace

// A count in a column of three: as it is up to 999, then shortened so that
// it stays inside the column: thousands "1k" to "99k", tenths of millions
// ".1M" to ".9M", millions "1M" to "99M", else "***".
std::string stat_count_text(long n)
{
    char text[16];
    if (n >= 0 && n <= 999)
        std::snprintf(text, sizeof text, "%3ld", n);
    else if (n >= 1000 && n < 100000)
        std::snprintf(text, sizeof text, "%2ldk", n / 1000);
    else if (n >= 100000 && n < 1000000)
        std::snprintf(text, sizeof text, ".%ldM", n / 100000);
    else if (n >= 1000000 && n < 100000000)
        std::snprintf(text, sizeof text, "%2ldM", n / 1000000);
    else
        std::snprintf(text, sizeof text, "***");
    return text;
}

int stat_class(int qrb)
{
    if (qrb < 0)
        return 0;
    const int c = qrb / 100;
    return c > STAT_CLASSES - 1 ? STAT_CLASSES - 1 : c;
}

int stat_sector(int qte)
{
    const int deg = ((qte % 360) + 360) % 360;  // 360 is north again
    return deg / 30;
}

StatCounts stat_count(int view, int band)
{
    StatCounts c;
    if (band < 0 || band >= BMP_SLOTS)
        return c;
    calc_lookup_all();  // no station is counted before its distance is known
    for (const CallEntry &e : lookup) {
        if (!entry_counts(e, band))
            continue;
        if (view == 6) {
            add_district(c.wrkDist, c.wrkDir, e.call);
            continue;
        }
        if (!e.qrbKnown)  // no locator to measure from
            continue;
        c.wrkDist[stat_class(e.qrb)]++;
        c.wrkDir[stat_sector(e.qte)]++;
    }
    for (int i = 0; i < my.qso_count && i < QSO_SLOTS; ++i) {
        const QsoRecord *q = loggen[i].get();
        if (!q || q->band != band || q->points == 0)
            continue;
        if (view == 6) {
            add_district(c.logDist, c.logDir, q->call);
        } else {
            c.logDist[stat_class(q->qrb)]++;
            c.logDir[stat_sector(q->qte)]++;
        }
    }
    return c;
}

int stat_read()
{
    std::string data;
    if (!fs_read_file(STAT_FILE, &data, false) || data.size() < STAT_FILE_SIZE)
        return 0;
    const LeReader r{reinterpret_cast<const uint8_t *>(data.data()), data.size()};
    StatSettings s;
    r.i16(0, s.backTime);
    r.i16(2, s.earliestDay);
    r.i16(4, s.minQso);
    if (s.backTime < 0 || s.backTime > STAT_MAX || s.minQso < 0 || s.minQso > STAT_MAX)
        return 0;
    statistics.set = s;
    return 1;
}

int stat_write()
{
    uint8_t block[STAT_FILE_SIZE] = {};
    LeWriter w{block};
    w.i16(0, statistics.set.backTime);
    w.i16(2, statistics.set.earliestDay);
    w.i16(4, statistics.set.minQso);
    return fs_write_file(STAT_FILE, std::string_view(reinterpret_cast<const char *>(block), sizeof block), false) ? 1
                                                                                                                    : 0;
}

void statInit()
{
    statistics.view = 0;
    statistics.band = entry_band() < 0 ? 0 : entry_band();
    stat_read();
    statistics.set.earliestDay = earliest_day(statistics.set.backTime);
}

int statToggel(int redraw)
{
    const bool shown = lookup_disp == LOOK_STAT;
    if (redraw == 1 && !shown)
        return 0;
    const int band = entry_band();
    if (!look_win.handle || band < 0)
        return 0;
    if (redraw == 1 || !shown || band != statistics.band)
        statistics.band = band;
    else
        statistics.view = (statistics.view + 1) % STAT_VIEWS;
    lookClearWindow(LOOK_STAT);
    draw_view();
    return 1;
}

int statSetup()
{
    sm_menu(&setup_menu);
    statistics.set.earliestDay = earliest_day(statistics.set.backTime);
    const int saved = stat_write();
    if (!saved)
        msg_update(1, "Can't write STAT.SET !");
    statToggel(1);
    return saved;
}
