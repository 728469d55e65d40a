// The printed reports: D_LOGG.TXT in its layouts, D_COMM.TXT and D_STAT.TXT.
#include "scoring/reports.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "model/version.h"
#include "geo/datetime.h"
#include "lists/dxcc.h"
#include "model/qso.h"
#include "platform/fs.h"
#include "platform/screen.h"
#include "scoring/comment.h"
#include "scoring/points.h"
#include "ui/window.h"
#include "util/files.h"

namespace {

// qso_lines ends a page once the counted lines reach this number.
constexpr int PAGE_LINES = 58;
// Wrap width of the item lists and length of the band title bar.
constexpr int STAT_WIDTH = 60;
// Entries in the top-DX list of each band.
constexpr int TOP_DX_LENGTH = 10;
// Interval k runs from DIST_LIMITS[k] up to, but not including, DIST_LIMITS[k+1] km. Distances of
// 30000 and more fall into the extra entry past the last interval.
constexpr int DIST_LIMITS[] = {0,   100, 200,  300,  400,  500,  600,  700,   800,
                               900, 1000, 1200, 1250, 1500, 2000, 3000, 5000, 30000};
constexpr int DIST_INTERVALS = static_cast<int>(std::size(DIST_LIMITS)) - 1;
// Printed rows stop at 3000-5000. QSOs of 5000 km and more still count in the totals and in the
// Dec column.
constexpr int DIST_ROWS = DIST_INTERVALS - 1;  // 0-100 .. 3000-5000
constexpr int SECTORS = 12;

// Formats into the stream and adds the newlines written to the counter.
__attribute__((format(printf, 3, 4))) void put(FILE *fp, int *lines, const char *format, ...)
{
    // Output longer than 511 characters is cut. Lines are counted from the cut text, and a null
    // counter skips counting.
    char buf[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    std::fputs(buf, fp);
    if (lines)
        *lines += static_cast<int>(std::count(buf, buf + std::strlen(buf), '\n'));
}

void put_run(FILE *fp, int *lines, char c, int n, const char *after)
{
    // n copies of c, then the tail; newlines in the tail are counted.
    put(fp, lines, "%s%s", std::string(static_cast<std::size_t>(n), c).c_str(), after);
}

// Name of a band, mode or propagation slot; unknown (-1) or empty slots are "".
const char *bmp_name(int kind, int slot)
{
    // Slots out of range give "" rather than reaching bmp_text.
    if (slot < 0 || slot >= BMP_SLOTS)
        return "";
    const char *t = bmp_text(kind, slot);
    return t ? t : "";
}

// Only a blank Q mark counts. Every mark ('-', 'B', 'C', 'D', 'H' and others) excludes the QSO
// from tables and lists.
bool counts(const QsoRecord &q) { return q.qMark == ' '; }

bool band_ok(int b) { return b >= 0 && b < CONF_BANDS; }

int first_band()
{
    // The lowest contest band slot, or -1 with none.
    for (int b = 0; b < CONF_BANDS; ++b)
        if (contest.band[b].in_contest != 0)
            return b;
    return -1;
}

// True when band slot b is in the contest and in the selection.
bool selected(int b, int sel)
{
    // sel is REP_MULTI (only multiband bands), REP_ALL_BANDS, REP_FIRST_BAND, or a single band
    // slot.
    if (!band_ok(b) || contest.band[b].in_contest == 0)
        return false;
    if (sel == REP_MULTI)
        return contest.band[b].in_contest == 2;
    if (sel == REP_ALL_BANDS)
        return true;
    if (sel == REP_FIRST_BAND)
        return b == first_band();
    return b == sel;
}

const BandScore *score_of(int b)
{
    // A shared zero score with no ODX lets callers print rows for bad slots, such as first_band()
    // giving -1, without checking.
    static const BandScore none{0, 0, 0, 0, 0, -1, 0, 0};
    if (!point || !band_ok(b))
        return &none;
    return &point->bands[b];
}

// The ODX QSO of a band score, or null when the band has no counting QSO.
const QsoRecord *odx_of(const BandScore &s)
{
    // Range-checked so a stale or -1 ODX slot gives null instead of reading outside the log.
    if (s.odxQso < 0 || s.odxQso >= LOGGEN_SIZE)
        return nullptr;
    return loggen[s.odxQso].get();
}
const char *odx_call(const BandScore &s)
{
    const QsoRecord *q = odx_of(s);
    return q ? q->call : "";
}
int odx_qrb(const BandScore &s)
{
    const QsoRecord *q = odx_of(s);
    return q ? q->qrb : 0;
}

int multi_band_count() { return point ? point->multiBandCount : 0; }

std::string qso_date(int slot)
{
    // The first QSO's date stands as the contest date in every header; "" when slot 0 is empty.
    if (slot < 0 || slot >= LOGGEN_SIZE || !loggen[slot])
        return "";
    return str_datetime(1, loggen[slot]->when, nullptr);
}

// The responsible operator's texts in the Windows character set; the address
// record itself stays as it is so that a second report converts nothing twice.
struct WinAddress {
    char name[51], addr1[51], addr2[51], city[31];
};
WinAddress win_address()
{
    // Each copy is bounded by the field size and terminated at its last byte before to_doswin
    // converts it in place.
    WinAddress a{};
    std::memcpy(a.name, address.name, sizeof a.name);
    std::memcpy(a.addr1, address.addr1, sizeof a.addr1);
    std::memcpy(a.addr2, address.addr2, sizeof a.addr2);
    std::memcpy(a.city, address.city, sizeof a.city);
    a.name[50] = a.addr1[50] = a.addr2[50] = a.city[30] = '\0';
    to_doswin(1, a.name);
    to_doswin(1, a.addr1);
    to_doswin(1, a.addr2);
    to_doswin(1, a.city);
    return a;
}

void footer(FILE *fp, int *lines)
{
    put(fp, lines, "\nDORVEN %s (Dorven contest logger)\n", dorven_version);
}

// 71 underscores then a blank line, two lines for the page counter.
void rule(FILE *fp, int *lines) { put_run(fp, lines, '_', 71, "\n\n"); }

// The rows and sums of a MULTI row of the score table.
struct MultiRow {
    // Sums for the MULTI row; locBonus is locator count × loc_bonus, summed per band.
    long score = 0, qsoPoints = 0, locBonus = 0;
    int qsoCount = 0, badCount = 0, locCount = 0;
};

void score_row(FILE *fp, int *lines, int b)
{
    const BandScore &s = *score_of(b);
    // The LOC-POINTS column is the locator bonus: 12 squares at a bonus of 100 show 1200.
    put(fp, lines, "|  %4.4s | %7ld | %3d  %5ld | %3d | %3d  %5ld | %-10.10s %5d |\n", bmp_name(BMP_BAND, b),
        static_cast<long>(s.score), s.qsoCount, static_cast<long>(s.qsoPoints), s.badCount, s.locCount,
        static_cast<long>(s.locCount) * contest.band[b].loc_bonus, odx_call(s), odx_qrb(s));
}

void multi_row(FILE *fp, int *lines, const MultiRow &m)
{
    put(fp, lines, "| MULTI | %7ld | %3d  %5ld | %3d | %3d  %5ld |                  |\n", m.score, m.qsoCount,
        m.qsoPoints, m.badCount, m.locCount, m.locBonus);
}

void table_head(FILE *fp, int *lines)
{
    put_run(fp, lines, '-', 70, "\n");
    put(fp, lines, "|  Band | TOTAL   | QSO-POINTS | BAD | LOC-POINTS | QRB           KM |\n");
}

// Writes a whole report through a temporary file; 1 written, 0 failed.
template <class Body> int write_report(const char *name, Body body)
{
    // The report lands in the contest directory under its fixed name.
    const std::string path = std::string(logfile.contest_dir) + name;
    FsRewrite rw;
    if (!fs_rewrite_open(&rw, path.c_str(), true)) {
        msg_update(1, (std::string("Cannot create ") + name).c_str());
        return 0;
    }
    body(rw.fp);
    // A stream error anywhere in the body drops the temporary file instead of committing it; each
    // failure is shown through msg_update and returns 0.
    if (std::ferror(rw.fp)) {
        fs_rewrite_abort(&rw);
        msg_update(1, (std::string("Cannot write ") + name).c_str());
        return 0;
    }
    if (!fs_rewrite_commit(&rw)) {
        msg_update(1, (std::string("Cannot write ") + name).c_str());
        return 0;
    }
    return 1;
}

// A list of text items written with wrapping at a line width.
struct ItemWriter {
    // window nonzero writes to the screen with kit_puts; otherwise it writes to fp.
    FILE *fp;
    int window;
    int width;
    int used = 0;
    void item(const std::string &text)
    {
        const int len = static_cast<int>(text.size());
        if (window)
            kit_puts((" " + text).c_str());
        else
            put(fp, nullptr, "%s ", text.c_str());
        // Each item takes its length plus one separator.
        used += len + 1;
        // A break comes when one more item of this length would pass the width. With width 60 and
        // 8-character items, used is 56 after the seventh item, which is more than 52, so 7 items
        // fit per line.
        if (width - len - 1 < used) {
            newline();
            used = 0;
        }
    }
    void newline()
    {
        if (window)
            kit_puts("\n");
        else
            put(fp, nullptr, "\n");
    }
    void finish()
    {
        // Ends a partly filled line only, so a list that just wrapped gets no blank line.
        if (used != 0)
            newline();
        used = 0;
    }
};

std::string hhmm(int32_t when) { return str_datetime(2, when, nullptr); }

bool band_has_counting_call(int band, const char *call)
{
    // Calls must match exactly, so a padded or portable form of the same call does not match.
    for (int i = 0; i < my.qso_count && i < QSO_SLOTS; ++i) {
        const QsoRecord *q = loggen[i].get();
        if (q && q->band == band && counts(*q) && std::strcmp(q->call, call) == 0)
            return true;
    }
    return false;
}

// Share in whole percent, cut toward zero.
int share(long part, long total) { return total ? static_cast<int>(part * 100 / total) : 0; }

void mode_prop_line(FILE *fp, const char *title, int kind, int band)
{
    // Counts only counting QSOs of the band. Out-of-range mode or propagation values go to the
    // extra slot, printed with an empty name. Cut percentages can add up to less than 100.
    long count[BMP_SLOTS + 1] = {};  // last entry: unknown
    long total = 0;
    for (int i = 0; i < my.qso_count && i < QSO_SLOTS; ++i) {
        const QsoRecord *q = loggen[i].get();
        if (!q || q->band != band || !counts(*q))
            continue;
        const int v = kind == BMP_MODE ? q->mode : q->prop;
        ++count[(v >= 0 && v < BMP_SLOTS) ? v : BMP_SLOTS];
        ++total;
    }
    put(fp, nullptr, "%s", title);
    for (int v = 0; v <= BMP_SLOTS; ++v)
        if (count[v])
            put(fp, nullptr, "%s=%d%% ", v < BMP_SLOTS ? bmp_name(kind, v) : "", share(count[v], total));
}

void distance_tables(FILE *fp, int band)
{
    long dist[DIST_INTERVALS + 1] = {};  // last entry: beyond the table
    long sector_qsos[SECTORS] = {};
    long sector_points[SECTORS] = {};
    long total = 0, total_points = 0;
    for (int i = 0; i < my.qso_count && i < QSO_SLOTS; ++i) {
        const QsoRecord *q = loggen[i].get();
        if (!q || q->band != band || !counts(*q))
            continue;
        int k = 1;
        // Finds the first limit above the distance: 150 km stops at k = 2, so row 1 (100-200).
        while (k <= DIST_INTERVALS && DIST_LIMITS[k] <= q->qrb)
            ++k;
        ++dist[k - 1];
        // A bearing of 360 (rounded up) is north: sector 0.
        const int sector = ((q->qte % 360) + 360) % 360 / 30;
        ++sector_qsos[sector];
        sector_points[sector] += q->points;
        ++total;
        total_points += q->points;
    }
    put(fp, nullptr, "\nDistance km     QSO's      QSO[%%]    Inc[%%]    Dec[%%]\n");
    long before = 0;
    for (int k = 0; k < DIST_ROWS; ++k) {
        if (dist[k])
            put(fp, nullptr, "%5d-%5d     %4ld       %3d       %3d       %3d\n", DIST_LIMITS[k], DIST_LIMITS[k + 1],
                dist[k], share(dist[k], total), share(before + dist[k], total), share(total - before, total));
        // before also grows over empty rows, so the cumulative columns stay right when rows are
        // skipped.
        before += dist[k];
    }
    put(fp, nullptr, "\nDirection deg   QSO's      QSO[%%]    Inc[%%]    Dec[%%]\n");
    before = 0;
    for (int s = 0; s < SECTORS; ++s) {
        if (sector_qsos[s])
            put(fp, nullptr, "  %3d - %3d     %4ld       %3d       %3d       %3d\n", s * 30, s * 30 + 30,
                sector_qsos[s], share(sector_qsos[s], total), share(before + sector_qsos[s], total),
                share(total - before, total));
        before += sector_qsos[s];
    }
    // The points table is left out when no QSO has points, since all its shares would be 0.
    if (total_points == 0)
        return;
    put(fp, nullptr, "\nDirection deg   Points     [%%]       Inc[%%]    Dec[%%]\n");
    before = 0;
    for (int s = 0; s < SECTORS; ++s) {
        if (sector_points[s])
            put(fp, nullptr, "  %3d - %3d     %6ld     %3d       %3d       %3d\n", s * 30, s * 30 + 30,
                sector_points[s], share(sector_points[s], total_points),
                share(before + sector_points[s], total_points), share(total_points - before, total_points));
        before += sector_points[s];
    }
}

// The summary figures: the multiband totals, or for a contest of one band
// without multiband total that band's own figures.
ScoreTotals summary_totals()
{
    ScoreTotals t = tot;
    // Only a contest of exactly one band without multiband bands is rebuilt from that band.
    // Otherwise tot is used as pri_calculation left it.
    if (!point || point->multiBandCount != 0 || point->bandCount != 1)
        return t;
    const int b = first_band();
    if (b < 0)
        return t;
    const BandScore &s = point->bands[b];
    const ContestBand &cb = contest.band[b];
    t = ScoreTotals{};
    t.score = s.score;
    t.qsoPoints = s.qsoPoints;
    if (cb.loc_multiplier)
        t.locMultPoints = s.qsoPoints * s.locCount * cb.loc_multiplier;
    if (cb.msg_multiplier)
        t.msgMultPoints = s.qsoPoints * s.msgCount * cb.msg_multiplier;
    if (cb.dxcc_multiplier)
        t.dxccMultPoints = s.qsoPoints * s.dxccCount * cb.dxcc_multiplier;
    t.locBonusPoints = s.locCount * cb.loc_bonus;
    t.msgBonusPoints = s.msgCount * cb.msg_bonus;
    t.dxccBonusPoints = s.dxccCount * cb.dxcc_bonus;
    t.qsoCount = s.qsoCount;
    t.badCount = s.badCount;
    t.locCount = s.locCount;
    t.dxccCount = s.dxccCount;
    t.msgCount = s.msgCount;
    t.bandCount = 1;
    return t;
}

bool numbered() { return contest.qso_number_band != NUMBER_NONE || contest.qso_number_mode != NUMBER_NONE; }

void page_header(FILE *fp, int *lines)
{
    const bool num = numbered();
    const bool msg = (contest.qso_message & 1) != 0;
    const bool loc = contest.valid_locator != 0;
    put(fp, lines, "\nDate     Time Call           %s%s%sBnd  Mod  LDM Pnts \n", num ? "Tx      Rx      " : "Tx  Rx  ",
        msg ? "Msg    " : "", loc ? "Loc    " : "");
    // The dash count follows the chosen columns: numbered with message and locator gives 19 + 52 +
    // 7 = 78.
    const int n = 19 + (msg ? (num ? 52 : 44) : (num ? 45 : 37)) + (loc ? 7 : 0);
    put_run(fp, lines, '-', n, "\n");
}

void qso_line(FILE *fp, int *lines, const QsoRecord &q)
{
    char when[16];
    str_datetime(0, q.when, when);
    put(fp, lines, "%s %-14.14s ", when, q.call);
    if (numbered())
        put(fp, lines, "%-3s%4.3d %-3s%-4s ", q.txRst, q.txNo, q.rxRst, q.rxNo);
    else
        put(fp, lines, "%-3s %-3s ", q.txRst, q.rxRst);
    if (contest.qso_message & 1)
        put(fp, lines, "%-6s ", q.msg);
    if (contest.valid_locator != 0)
        put(fp, lines, "%-6s ", q.loc);
    put(fp, lines, "%4.4s %-4.4s ", bmp_name(BMP_BAND, q.band), bmp_name(BMP_MODE, q.mode));
    // Counting QSOs show their L, D and M marks. 'B' and 'C' print BAD, 'D' prints DUP, and every
    // other mark prints ---.
    if (q.qMark == ' ')
        put(fp, lines, "%c%c%c", q.lMark, q.dMark, q.mMark);
    else if (q.qMark == 'B' || q.qMark == 'C')
        put(fp, lines, "BAD");
    else if (q.qMark == 'D')
        put(fp, lines, "DUP");
    else
        put(fp, lines, "---");
    put(fp, lines, " %5d\n", q.points);
}

void ssa_layout(FILE *fp)
{
    int lines = 0;
    // ssa_layout, like the other layouts that use tot, runs pri_calculation before any header
    // reads the totals.
    pri_calculation();
    ssa_header(fp, &lines);
    comp_stn(fp, &lines, REP_FIRST_BAND);
    declaration(fp, &lines);
    qso_lines(fp, &lines, REP_FIRST_BAND);
}

void reg1_layout(FILE *fp)
{
    pri_calculation();
    summary(fp);
    // Each band section starts its own line count, so its pages break on their own.
    for (int b = 0; b < CONF_BANDS; ++b) {
        if (contest.band[b].in_contest == 0)
            continue;
        int lines = 0;
        info_header(fp, &lines);
        comp_band(fp, &lines, b);
        qso_lines(fp, &lines, b);
    }
}

void band_title(FILE *fp, int band)
{
    const char *name = bmp_name(BMP_BAND, band);
    const int len = static_cast<int>(std::strlen(name));
    put(fp, nullptr, "\n----");
    // Repeats the band name with dashes until the width is reached: a 3-character name repeats 8
    // times.
    for (int w = 4; w < STAT_WIDTH; w += len + 4)
        put(fp, nullptr, "%s----", name);
    put(fp, nullptr, "\n\n");
}

void com_stat_body(FILE *fp, int comment)
{
    int lines = 0;
    // D_COMM.TXT holds the comment text and station description but no distance tables; D_STAT.TXT
    // holds the distance tables instead.
    if (comment) {
        put(fp, &lines, "Comment on contest %-30.30s de %s\n\n", contest.contest_name, station.call);
        pr_comment(fp, 1, 0);
        rule(fp, &lines);
        // The second rule is written only when pr_comment reports more than zero.
        if (pr_comment(fp, 0, 0) > 0)
            rule(fp, &lines);
    }
    info_header(fp, &lines);

    bool any = false;
    MultiRow m;
    for (int b = 0; b < CONF_BANDS; ++b) {
        if (contest.band[b].in_contest == 0)
            continue;
        // The table head is written before the first contest band only, so a log with no contest
        // band gets no head.
        if (!any)
            table_head(fp, &lines);
        any = true;
        score_row(fp, &lines, b);
        if (contest.band[b].in_contest == 2) {
            const BandScore &s = *score_of(b);
            m.score += s.score;
            m.qsoCount += s.qsoCount;
            m.qsoPoints += s.qsoPoints;
            m.badCount += s.badCount;
            m.locCount += s.locCount;
            m.locBonus += static_cast<long>(s.locCount) * contest.band[b].loc_bonus;
        }
    }
    // The MULTI row is built from this loop's in_contest 2 bands, not from tot.
    if (multi_band_count() != 0)
        multi_row(fp, &lines, m);
    put_run(fp, &lines, '-', 70, "\n");

    if (comment)
        comp_stn(fp, &lines, REP_ALL_BANDS);

    for (int b = 0; b < CONF_BANDS; ++b) {
        // Only bands with counting QSOs get statistics. The lists run in this order: top DX,
        // locators, DXCC, incomplete QSOs, heard stations.
        if (score_of(b)->qsoCount == 0)
            continue;
        band_title(fp, b);
        do_topLocDxcc(fp, b, 1, 0, TOP_DX_LENGTH, STAT_WIDTH);
        do_topLocDxcc(fp, b, 2, 0, 0, STAT_WIDTH);
        do_topLocDxcc(fp, b, 3, 0, 0, STAT_WIDTH);
        do_topLocDxcc(fp, b, 5, 0, 0, STAT_WIDTH);
        do_topLocDxcc(fp, b, 4, 0, 0, STAT_WIDTH);
        mode_prop_line(fp, "\nMODE: ", BMP_MODE, b);
        put(fp, nullptr, "\n");
        mode_prop_line(fp, "PROP: ", BMP_PROP, b);
        put(fp, nullptr, "\n\n");
        if (!comment)
            distance_tables(fp, b);
    }
    put_run(fp, &lines, '-', 59, "\n");
    footer(fp, &lines);
}

} // namespace

int do_testlog()
{
    // No report is written for an empty log or an empty first slot, since the headers take the
    // date from slot 0.
    if (my.qso_count <= 0 || !loggen[0])
        return 0;
    // Type 1 gives a summary page plus band sections; types 2 and 3 give a section per single band
    // plus the multiband one, and type 3 adds the claim lines; type 4 gives the first band only.
    // Other types write nothing.
    switch (contest.log_type) {
    case 1:
        return write_report("D_LOGG.TXT", reg1_layout);
    case 2:
    case 3: {
        const int claim = contest.log_type == 3;
        return write_report("D_LOGG.TXT", [claim](FILE *fp) {
            do_comp(fp, claim);
            do_comp_multi(fp, claim);
        });
    }
    case 4:
        return write_report("D_LOGG.TXT", ssa_layout);
    default:
        return 0;
    }
}

int do_com_stat_file(int comment)
{
    if (my.qso_count <= 0 || !loggen[0])
        return 0;
    return write_report(comment ? "D_COMM.TXT" : "D_STAT.TXT", [comment](FILE *fp) { com_stat_body(fp, comment); });
}

int do_comp(FILE *fp, int claim)
{
    int sections = 0;
    for (int b = 0; b < CONF_BANDS; ++b) {
        // Only in_contest 1 bands get their own section here; multiband bands are reported
        // together by do_comp_multi.
        if (contest.band[b].in_contest != 1)
            continue;
        int lines = 0;
        if (claim)
            multi_line(fp, &lines, b);
        info_header(fp, &lines);
        comp_band(fp, &lines, b);
        comp_oper(fp, &lines);
        comp_stn(fp, &lines, b);
        declaration(fp, &lines);
        qso_lines(fp, &lines, b);
        ++sections;
    }
    return sections;
}

int do_comp_multi(FILE *fp, int claim)
{
    if (multi_band_count() == 0)
        return 0;
    int lines = 0;
    // The totals must be fresh before the claim line and the MULTI row read tot.
    pri_calculation();
    if (claim)
        multi_line(fp, &lines, REP_MULTI);
    info_header(fp, &lines);
    comp_band(fp, &lines, REP_MULTI);
    comp_oper(fp, &lines);
    comp_stn(fp, &lines, REP_MULTI);
    declaration(fp, &lines);
    qso_lines(fp, &lines, REP_MULTI);
    return 1;
}

void multi_line(FILE *fp, int *lines, int band)
{
    if (band == REP_MULTI) {
        put(fp, lines, "MULTI: %s %s %3d %5ld %-3.3s %-10.10s QRB SEE BELOW\n\n", station.call, station.locator,
            tot.qsoCount, static_cast<long>(tot.score), contest.contest_section, address.club);
        return;
    }
    // REP_FIRST_BAND becomes a slot. With no contest band the score is the zero score and the name
    // is "".
    if (band == REP_FIRST_BAND)
        band = first_band();
    const BandScore &s = *score_of(band);
    put(fp, lines, "%s  : %s %s %3d %5ld %-3.3s %-10.10s %-10.10s %4d\n\n", bmp_name(BMP_BAND, band), station.call,
        station.locator, s.qsoCount, static_cast<long>(s.score), contest.contest_section, address.club,
        odx_call(s), odx_qrb(s));
}

void info_header(FILE *fp, int *lines)
{
    put(fp, lines, "Contest: %-30.30s    Call: %s\n", contest.contest_name, station.call);
    put(fp, lines, "Section: %-30.30s    Loc : %s\n", contest.contest_section, station.locator);
    put(fp, lines, "                                           Date: %s\n", qso_date(0).c_str());
}

void declaration(FILE *fp, int *lines)
{
    put(fp, lines, "\nI hereby certify that this station was operated within the rules\n");
    put(fp, lines, "and spirit of the contest and within the terms of the license.\n\n\n\n");
    put(fp, lines, "DORVEN %s  DATE: ............ SIGNED .........................\n", dorven_version);
}

void comp_band(FILE *fp, int *lines, int band)
{
    int rows = 0;
    for (int b = 0; b < CONF_BANDS; ++b) {
        if (!selected(b, band))
            continue;
        if (rows == 0)
            table_head(fp, lines);
        score_row(fp, lines, b);
        ++rows;
    }
    // The MULTI row comes from tot, so pri_calculation must run before. It is written only when
    // more than one band is shown.
    if (band == REP_MULTI && rows > 1) {
        MultiRow m;
        m.score = tot.score;
        m.qsoCount = tot.qsoCount;
        m.qsoPoints = tot.qsoPoints;
        m.badCount = tot.badCount;
        m.locCount = tot.locCount;
        m.locBonus = tot.locBonusPoints;
        multi_row(fp, lines, m);
    }
    if (rows)
        put_run(fp, lines, '-', 70, "\n");
}

void comp_oper(FILE *fp, int *lines)
{
    const WinAddress a = win_address();
    put(fp, lines, "Responsible operator :\n");
    put(fp, lines, "%-40.40s  Phone: %-25.25s\n", a.name, address.phone);
    put(fp, lines, "%-40.40s  BBS  : %-25.25s\n", a.addr1, address.bbs);
    // A second address line under 4 characters is taken as empty, so postal code and city move up
    // into its place.
    if (std::strlen(a.addr2) < 4) {
        put(fp, lines, "%-10.10s %-29.29s  Club : %-25.25s\n", address.postal_code, a.city, address.club);
    } else {
        put(fp, lines, "%-40.40s  Club : %-25.25s\n", a.addr2, address.club);
        put(fp, lines, "%-10.10s %-29.29s\n", address.postal_code, a.city);
    }
    put(fp, lines, "%-20.20s  Email: %-40.40s\n", address.country, address.email);
    // Operators are listed only when the text has more than 5 characters.
    if (std::strlen(station.operators) > 5)
        put(fp, lines, "OP's: %-s\n", station.operators);
}

void comp_stn(FILE *fp, int *lines, int band)
{
    put(fp, lines, "\nStation description :\n");
    for (int b = 0; b < CONF_BANDS; ++b)
        if (selected(b, band))
            put(fp, lines, "%4.4s : %s\n", bmp_name(BMP_BAND, b), station.band_info[b].text);
}

void ssa_header(FILE *fp, int *lines)
{
    const WinAddress a = win_address();
    // The SSA header shows the first contest band's score, counts and ODX.
    const BandScore &s = *score_of(first_band());
    const std::string date = qso_date(0);
    put(fp, lines, "Contest : %-35.35s    Date    : %-s\n", contest.contest_name, date.c_str());
    put(fp, lines, "Section : %-35.35s    Call    : %-s\n", contest.contest_section, station.call);
    put(fp, lines, "Name    : %-35.35s    Points  : %ld\n", a.name, static_cast<long>(s.score));
    put(fp, lines, "          %-35.35s    Locator : %-s\n", address.call, station.locator);
    put(fp, lines, "Address : %-35.35s    #of QSO : %d\n", a.addr1, s.qsoCount);
    put(fp, lines, "          %-35.35s    #of Sq  : %d\n", a.addr2, s.locCount);
    put(fp, lines, "          %-10.10s %-24.24s   QRB     : %-s\n", address.postal_code, a.city, odx_call(s));
    put(fp, lines, "          %-35.35s    QRB km  : %d\n", address.country, odx_qrb(s));
    put(fp, lines, "Phone   : %-35.35s    Club    : %-s\n", address.phone, address.club);
    put(fp, lines, "Email   : %-s\n", address.email);
    // The operators line needs at least 6 characters.
    if (std::strlen(contest.contest_ops) >= 6)
        put(fp, lines, "\nOP's    : %s\n\n", contest.contest_ops);
}

void qso_lines(FILE *fp, int *lines, int band)
{
    page_header(fp, lines);
    // A page header is written lazily, just before the next QSO line, so a break after the last
    // QSO leaves no empty header.
    bool page_open = true;
    for (int i = 0; i < my.qso_count && i < QSO_SLOTS; ++i) {
        const QsoRecord *q = loggen[i].get();
        if (!q || !selected(q->band, band))
            continue;
        if (!page_open) {
            page_header(fp, lines);
            page_open = true;
        }
        qso_line(fp, lines, *q);
        // A page also ends right after the QSO in my.qso_current.
        if (*lines >= PAGE_LINES || i == my.qso_current) {
            footer(fp, lines);
            put(fp, lines, "\f\n");
            *lines = 0;
            page_open = false;
        }
    }
    if (page_open) {
        footer(fp, lines);
        if (*lines != 0)
            put(fp, lines, "\f\n");
        *lines = 0;
    }
}

void summary(FILE *fp)
{
    int lines = 0;
    const WinAddress a = win_address();
    // The summary uses the multiband totals, or the single band's own figures when the contest has
    // one band and no multiband total.
    const ScoreTotals t = summary_totals();
    put(fp, &lines, "CONTEST MANAGER\n\n");
    put(fp, &lines, "Call    : _____________      Section       : ______________\n\n");
    put(fp, &lines, "QSOs    : _____________      Own WWL       : ______________\n\n");
    put(fp, &lines, "OptExcs : _____________      Claimed score : ______________\n\n");
    put(fp, &lines, "WWLs    : _____________      Correction    : ______________\n\n");
    put(fp, &lines, "DXCCs   : _____________      Final score   : ______________\n\n");
    rule(fp, &lines);

    put(fp, &lines, "PARTICIPANT\n\n");
    put(fp, &lines, "Contest : %-30.30s     Call : %-s\n", contest.contest_name, station.call);
    put(fp, &lines, "Date    : %-30.30s     WWL  : %s\n", qso_date(0).c_str(), station.locator);
    put(fp, &lines, "Section : %-30.30s     Club : %s\n", contest.contest_section, address.club);
    rule(fp, &lines);

    put(fp, &lines, "RESPONSIBLE OPERATOR\n\n");
    put(fp, &lines, "Name    : %-s\n", a.name);
    put(fp, &lines, "Address : %-s\n", a.addr1);
    put(fp, &lines, "          %-s\n", a.addr2);
    put(fp, &lines, "          %-s %-s\n", address.postal_code, a.city);
    put(fp, &lines, "          %-s\n", address.country);
    put(fp, &lines, "Phone   : %-s\n", address.phone);
    put(fp, &lines, "Home BBS: %-s\n", address.bbs);
    put(fp, &lines, "Email   : %-s\n", address.email);
    if (std::strlen(station.operators) > 5)
        put(fp, &lines, "Co-OPs  : %-s\n", station.operators);
    rule(fp, &lines);

    put(fp, &lines, "STATION DESCRIPTION\n\n");
    comp_stn(fp, &lines, REP_ALL_BANDS);
    rule(fp, &lines);

    put(fp, &lines, "CALCULATION OF POINTS\n\n");
    put(fp, &lines, "QSO-points (bad %4d)     : %4d     => %6ld\n", t.badCount, t.qsoCount, static_cast<long>(t.qsoPoints));
    struct Line {
        const char *name;
        int count;
        long mult, bonus;
    };
    const Line items[] = {{"WWLs", t.locCount, t.locMultPoints, t.locBonusPoints},
                          {"Exchang", t.msgCount, t.msgMultPoints, t.msgBonusPoints},
                          {"DXCC", t.dxccCount, t.dxccMultPoints, t.dxccBonusPoints}};
    // Multiplier lines come first and bonus lines after, each only when its points are nonzero.
    for (const Line &l : items)
        if (l.mult != 0)
            put(fp, &lines, "Multi points for #%-8.8s: %4d     => %6ld\n", l.name, l.count, l.mult);
    for (const Line &l : items)
        if (l.bonus != 0)
            put(fp, &lines, "Bonus points for #%-8.8s: %4d     => %6ld\n", l.name, l.count, l.bonus);
    put(fp, &lines, "                                     ---------\n");
    put(fp, &lines, "                       Total score   => %6ld\n", static_cast<long>(t.score));
    rule(fp, &lines);

    put(fp, &lines, "REMARKS\n\n\n\n\n\n\n");
    // Five more blank lines when pr_comment writes nothing, to leave space for handwritten
    // remarks.
    if (pr_comment(fp, 1, 0) == 0)
        put(fp, &lines, "\n\n\n\n\n");
    rule(fp, &lines);

    put(fp, &lines, "DECLARATION\n\n");
    declaration(fp, &lines);
    put(fp, &lines, "\f\n");
}

int do_topLocDxcc(FILE *fp, int band, int kind, int window, int length, int width)
{
    // Kinds are 1 top DX, 2 worked squares, 3 worked DXCC, 4 heard stations, 5 incomplete QSOs.
    // Each returns its item count, or 0 for a bad band or a band with no QSOs.
    if (!band_ok(band))
        return 0;
    std::vector<const QsoRecord *> qsos;
    for (int i = 0; i < my.qso_count && i < QSO_SLOTS; ++i)
        if (loggen[i] && loggen[i]->band == band)
            qsos.push_back(loggen[i].get());
    if (qsos.empty())
        return 0;

    ItemWriter w{fp, window, width};
    auto title = [&](const char *text) {
        if (!window)
            put(fp, nullptr, "%s", text);
    };

    if (kind == 1) {
        std::vector<const QsoRecord *> top;
        for (const QsoRecord *q : qsos) {
            if (!counts(*q))
                continue;
            // Each call appears once: the first counting QSO in log order is kept, even if a later
            // one is longer.
            if (std::any_of(top.begin(), top.end(), [q](const QsoRecord *t) { return std::strcmp(t->call, q->call) == 0; }))
                continue;
            // Inserted before the first shorter entry, so the list stays longest first and ties
            // keep log order. When the list is full and no entry is shorter, the QSO is skipped.
            auto at = std::find_if(top.begin(), top.end(), [q](const QsoRecord *t) { return t->qrb < q->qrb; });
            if (static_cast<int>(top.size()) >= length && at == top.end())
                continue;
            top.insert(at, q);
            if (static_cast<int>(top.size()) > length)
                top.pop_back();
        }
        title("\nDX  Date     Time Call           Loc    Bnd  Mod  QRB   QTE\n");
        int rank = 1;
        for (const QsoRecord *q : top) {
            char when[16];
            str_datetime(0, q->when, when);
            char line[160];
            if (window) {
                // The screen form shows time, call, locator, distance and bearing.
                std::snprintf(line, sizeof line, "\n %4s  %-16s  %4s  %5d  %3d", hhmm(q->when).c_str(), q->call, q->loc,
                              q->qrb, q->qte);
                kit_puts(line);
            } else {
                put(fp, nullptr, "%2d  %s %-14.14s %-6s %-4.4s %-4.4s %5d %3d\n", rank, when, q->call, q->loc,
                    bmp_name(BMP_BAND, q->band), bmp_name(BMP_MODE, q->mode), q->qrb, q->qte);
            }
            ++rank;
        }
        return static_cast<int>(top.size());
    }

    std::vector<std::string> items;
    if (kind == 2) {
        std::vector<std::pair<std::string, int>> squares;
        for (const QsoRecord *q : qsos) {
            if (!counts(*q))
                continue;
            // Squares are counted by their first four locator characters and listed in
            // alphabetical order.
            const std::string sq(q->loc, strnlen(q->loc, 4));
            auto it = std::find_if(squares.begin(), squares.end(), [&](const auto &e) { return e.first == sq; });
            if (it == squares.end())
                squares.emplace_back(sq, 1);
            else
                ++it->second;
        }
        std::stable_sort(squares.begin(), squares.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
        for (const auto &[sq, n] : squares) {
            char item[32];
            std::snprintf(item, sizeof item, "%-4.4s:%2d", sq.c_str(), n);
            items.emplace_back(item);
        }
        title("\nWorked Locator\n");
    } else if (kind == 3) {
        std::vector<std::pair<int, int>> countries;  // dxcc number (-1 unknown), QSOs
        for (const QsoRecord *q : qsos) {
            if (!counts(*q))
                continue;
            // All negative DXCC numbers fold into -1. A number whose prefix comes back empty is
            // left out, and the rest keep the order of first appearance.
            const int d = q->dxcc < 0 ? -1 : q->dxcc;
            auto it = std::find_if(countries.begin(), countries.end(), [d](const auto &e) { return e.first == d; });
            if (it == countries.end())
                countries.emplace_back(d, 1);
            else
                ++it->second;
        }
        for (const auto &[d, n] : countries) {
            const std::string prefix = dxcc_country_name(3, d);
            if (prefix.empty())
                continue;
            char item[32];
            std::snprintf(item, sizeof item, "%-4.4s:%2d", prefix.c_str(), n);
            items.emplace_back(item);
        }
        title("\nWorked DXCC\n");
    } else if (kind == 4 || kind == 5) {
        std::vector<std::string> calls;
        for (const QsoRecord *q : qsos) {
            // Kind 4 lists 'H' QSOs and kind 5 lists 'C' or 'B' QSOs. A call that also counts on
            // the band, or was listed already, is skipped.
            const bool wanted = kind == 4 ? q->qMark == 'H' : (q->qMark == 'C' || q->qMark == 'B');
            if (!wanted || band_has_counting_call(band, q->call))
                continue;
            if (std::find(calls.begin(), calls.end(), q->call) != calls.end())
                continue;
            calls.emplace_back(q->call);
            char item[40];
            std::snprintf(item, sizeof item, "%sz:%12.12s", hhmm(q->when).c_str(), q->call);
            items.emplace_back(item);
        }
        // An empty heard or incomplete list writes no title at all.
        if (items.empty())
            return 0;
        title(kind == 4 ? "\nHeard Station\n" : "\nNot complete QSO\n");
    } else {
        return 0;
    }
    for (const std::string &item : items)
        w.item(item);
    w.finish();
    return static_cast<int>(items.size());
}
