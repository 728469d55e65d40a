// QSO and multiplier points: the points of each QSO by the contest's point
// rule, the multiplier marks and band scores over the whole log, the points
// window beside the log and the score summary for the station network.
#include "scoring/points.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <unordered_set>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "geo/locator.h"
#include "input/keys.h"
#include "log/checks.h"
#include "model/qso.h"
#include "ui/window.h"

// The running score of the open log. It is null until points_start_end creates it and again after
// mode 0 frees it, so every reader checks it before use.
PointState *point = nullptr;
// Multiband totals of the reports. pri_calculation resets them to zero and refills them; they stay
// zero when no band counts in the multiband total.
ScoreTotals tot{};

namespace {

// Highest number of lines of the points window: its top row stays on the
// screen (the border above it on row 0) whatever the number of bands.
constexpr int POINTS_MAX_LINES = 14;

// Rows start at 0. points_start_end sets the rows and the top row so that the window's last line
// is always screen row 14: with 5 bands plus the MLT line, rows = 6 and row = 9.
WinRecord points_win{.rows = 0, .cols = 32, .row = 0, .col = 47, .title = "BND  TOTAL QSO  SQ QRB-STN  KM", .show = 1};

// Saturates instead of wrapping: 40000 becomes 32767 and -40000 becomes -32768.
int16_t clamp16(long long v)
{
    return static_cast<int16_t>(std::clamp<long long>(v, std::numeric_limits<int16_t>::min(),
                                                      std::numeric_limits<int16_t>::max()));
}

// The same saturation for 32-bit sums, so an oversized band score stays at the int32 limit rather
// than turning negative.
int32_t clamp32(long long v)
{
    return static_cast<int32_t>(std::clamp<long long>(v, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

// Guards every index into contest.band and point->bands, since a QSO's band field may hold any
// value.
bool band_ok(int b)
{
    return b >= 0 && b < CONF_BANDS;
}

// False both without a PointState and when points were started with no band in the contest (active
// 0), so scoring calls do nothing then.
bool scoring_on()
{
    return point && point->active;
}

// Null for a slot outside the log array or a slot that holds no record.
QsoRecord *slot_qso(int slot)
{
    if (slot < 0 || slot >= LOGGEN_SIZE)
        return nullptr;
    return loggen[static_cast<std::size_t>(slot)].get();
}

// The subsquare of a square nearest to the own station (see get_points).
void complete_square(const char *loc, char *out)
{
    // Only the first four locator characters of the own station are compared, so a 4-character own
    // locator also works here.
    const char *own = station.locator;
    const bool own6 = if_locator(own) == 6;
    std::memcpy(out, loc, 4);
    // Field letter times 100 plus square digit orders squares west to east: "JO50" against own
    // "JO65" gives J*100+'5' < J*100+'6'.
    const int col = loc[0] * 100 + loc[2], own_col = own[0] * 100 + own[2];
    const int row = loc[1] * 100 + loc[3], own_row = own[1] * 100 + own[3];
    // A square west of the own one takes its east edge subsquare 'X', a square east takes 'A', and
    // the same column takes the own subsquare or the middle 'L'. So "JO50" seen from "JO65"
    // becomes "JO50XX".
    out[4] = col < own_col ? 'X' : col > own_col ? 'A' : (own6 ? own[4] : 'L');
    out[5] = row < own_row ? 'X' : row > own_row ? 'A' : (own6 ? own[5] : 'L');
    out[6] = '\0';
}

// Points by the contest's rule for a QSO of distance u (at least 1) on band b.
long long rule_points(const QsoRecord &q, const ContestBand &cb, long long u)
{
    // Rules 0, 1 and 3 share capping. For u = 230, a band multiplier of 2 and max_points 400, 460
    // is cut to 400; min_points then raises a result that is too small. A zero multiplier or zero
    // maximum means none.
    long long p = 0;
    switch (contest.point_calculation) {
    case 0:
    case 1:
    case 3:
        // Rule 3 counts square rings instead of distance: the same square gives level 0, so 1
        // point before multiplying.
        p = contest.point_calculation == 3 ? locatorRingLevel(q.loc) + 1 : u;
        if (cb.band_multiplier)
            p *= cb.band_multiplier;
        if (cb.max_points && p > cb.max_points)
            p = cb.max_points;
        if (p < cb.min_points)
            p = cb.min_points;
        break;
    case 2:
        // Rule 2: a tenth of the distance rounded up, at least 5, times the SMOH factor. For u =
        // 123 that is 13; for u = 30 it is 5. Unknown rules give 0 points.
        p = std::max<long long>((u + 9) / 10, 5) * smoh(station.call, q.call);
        if (cb.band_multiplier)
            p *= cb.band_multiplier;
        break;
    default:
        break;
    }
    return p;
}

void clear_marks(QsoRecord &q)
{
    // A QSO that does not count must show no multiplier marks in the log or the reports.
    q.lMark = q.dMark = q.mMark = ' ';
}

// The first n characters of a space-padded text, without the padding.
std::string field_text(const char *text, std::size_t n)
{
    // strnlen keeps the read inside the field even without a terminator; "SM5ABC  " gives
    // "SM5ABC".
    std::string s(text, strnlen(text, n));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Key of a multiplier: its kind, band, mode (when multipliers go by mode) and value.
std::string mult_key(char kind, const QsoRecord &q, const std::string &value)
{
    // One set holds every multiplier kind, so the kind letter keeps them apart. The band letter
    // and the mode letter (or '*') make each band, and each mode, count separately. The locator
    // JO65 on band slot 2 with mode-blind counting gives "LC*JO65".
    std::string key;
    key.reserve(value.size() + 4);
    key += kind;
    key += static_cast<char>('A' + q.band);
    key += contest.qso_number_mode ? static_cast<char>('A' + (q.mode & 0x3F)) : '*';
    key += value;
    return key;
}

// The band name of a slot, "" when the slot has none.
const char *band_name(int b)
{
    // bmp_text may give null for an unused slot; snprintf's %s needs a string.
    const char *name = bmp_text(BMP_BAND, b);
    return name ? name : "";
}

void write_line(int row, const char *text)
{
    // Lines past the window's rows are dropped, so a long band list never draws outside it.
    if (row >= 0 && row < points_win.rows)
        kit_write(points_win.handle, row, 0, text);
}

} // namespace

// Starts points only when none are running, so a report written while the contest screen counts
// uses that score and never frees it.
ReportPoints::ReportPoints() : own_(!point)
{
    if (!own_)
        return;
    // Mode 11 starts without a window. With no band in the contest the start still returns 1, but
    // calc_points then does nothing.
    ok_ = points_start_end(11) == 1 && point;
    if (ok_)
        calc_points(1);
}

ReportPoints::~ReportPoints()
{
    // Ends only the points this object started.
    if (own_ && ok_)
        points_start_end(0);
}

int points_start_end(int mode)
{
    // Mode 0 first unhooks the redraw from the loop, so points_show is never called on a freed
    // state.
    if (mode == 0) {
        if (!point)
            return 0;
        key_s_normal(0, points_show);
        if (points_win.handle)
            del_win(&points_win);
        delete point;
        point = nullptr;
        return 1;
    }
    // Any start mode replaces running points, so their window and hook are released first.
    if (point)
        points_start_end(0);
    point = new (std::nothrow) PointState{};
    if (!point)
        return 0;
    point->active = 1;
    // odxQso -1 marks a band with no ODX yet. In_contest 2 bands also count in bandCount.
    for (int b = 0; b < CONF_BANDS; ++b) {
        point->bands[b].odxQso = -1;
        if (contest.band[b].in_contest != 0)
            ++point->bandCount;
        if (contest.band[b].in_contest == 2)
            ++point->multiBandCount;
    }
    // No band in the contest: the state exists but stays inactive and no window opens, which still
    // counts as success.
    if (point->bandCount == 0) {
        point->active = 0;
        return 1;
    }
    if (mode < 10) {
        // One line per contest band plus the MLT line, capped at 14: 3 bands with multiband give 4
        // lines at row 11.
        const int lines = std::min(point->bandCount + (point->multiBandCount ? 1 : 0), POINTS_MAX_LINES);
        points_win.rows = static_cast<int16_t>(lines);
        points_win.cols = 32;
        points_win.row = static_cast<int16_t>(15 - lines);
        points_win.col = 47;
        points_win.show = 1;
        // A failed window frees the state, so point is never left without its window in window
        // mode.
        if (!do_win(&points_win)) {
            delete point;
            point = nullptr;
            return 0;
        }
        update_points();
        key_s_normal(1, points_show);
    }
    return 1;
}

void calc_points(int all, int slot)
{
    if (!scoring_on())
        return;
    if (all) {
        // Every QSO in order: each one sees the final marks of all earlier
        // ones, so nothing stale (a 'D' whose partner moved band) survives.
        for (int s = 0; s < my.qso_count; ++s)
            get_points(s);
        sum_points(my.qso_count);
    } else {
        calc_qso_points(slot < 0 ? my.qso_current : slot);
        // When no edit is active, the sums take one slot more than my.qso_count.
        sum_points(my.edit_active == 0 ? my.qso_count + 1 : my.qso_count);
    }
    // Drawing is left to points_show on the loop's next pass.
    point->changed = true;
}

void calc_qso_points(int slot)
{
    get_points(slot);
    // A changed call or band can make a later QSO a duplicate or free it, so those later QSOs are
    // recomputed after it.
    check_later_qso(slot);
}

void get_points(int slot)
{
    QsoRecord *qp = slot_qso(slot);
    if (!qp)
        return;
    QsoRecord &q = *qp;
    // Points start at zero, so every early return below leaves a QSO worth nothing.
    q.points = 0;
    const char keep = q.qMark;
    // These marks are kept as they are. The QSO gets no multiplier marks and no distance.
    if (keep == 'H' || keep == '<' || keep == 'C' || keep == 'T' || keep == 'B') {
        clear_marks(q);
        q.qrb = 0;
        return;
    }
    const int b = q.band;
    // The mark is worked out again in a fixed order, and the first match wins: band not in the
    // contest '-', bad locator 'B', duplicate 'D'.
    q.qMark = ' ';
    if (!band_ok(b) || contest.band[b].in_contest == 0)
        q.qMark = '-';
    else if (bad_loc(q.loc))
        q.qMark = 'B';
    else if (dup_call(q.call, b, slot))
        q.qMark = 'D';
    if (q.qMark != ' ') {
        clear_marks(q);
        q.qrb = 0;
        return;
    }
    char loc6[7];
    // A 6-character locator is used as it is; a 4-character square gets the subsquare nearest the
    // own station.
    const int kind = if_locator(q.loc);
    if (kind == 6) {
        std::memcpy(loc6, q.loc, 6);
        loc6[6] = '\0';
    } else if (kind == 4) {
        complete_square(q.loc, loc6);
    } else {
        // No usable locator: no distance, no bearing, no points.
        q.qrb = 0;
        q.qte = 0;
        return;
    }
    int16_t d = 0, qte = 0;
    get_qrb(station.locator, loc6, &d, &qte, nullptr);
    if (contest.point_calculation == 1)
        d = static_cast<int16_t>(d * 0.6214);
    q.qrb = d;
    q.qte = qte;
    // A distance of 0 counts as 1, so a QSO in the own locator still earns points by distance.
    const long long u = d == 0 ? 1 : d;
    q.points = clamp16(rule_points(q, contest.band[b], u));
}

void check_later_qso(int slot)
{
    const QsoRecord *cur = slot_qso(slot);
    if (!cur)
        return;
    const int16_t band = cur->band;
    const std::string call = field_text(cur->call, sizeof cur->call);
    for (int later = slot + 1; later < my.qso_count; ++later) {
        const QsoRecord *q = slot_qso(later);
        if (!q || q->band != band)
            continue;
        // Later QSOs with points and another call are untouched. Those with the same call, or with
        // no points (marked or empty), are worked out again.
        if (q->points != 0 && field_text(q->call, sizeof q->call) != call)
            continue;
        get_points(later);
    }
}

void sum_points(int slots)
{
    if (!scoring_on())
        return;
    for (BandScore &bs : point->bands) {
        // Every band score is rebuilt from nothing, so sums never carry over between calls.
        bs = BandScore{};
        bs.odxQso = -1;
    }
    // Clamped so that the +1 from calc_points never reads past the log array.
    const int n = std::clamp(slots, 0, LOGGEN_SIZE);
    const bool loc_mult = contest.valid_locator != 0;
    // Locator modes 3 and 4 give no multiplier for the own square; any other nonzero mode counts
    // it.
    const bool not_own = contest.valid_locator == 3 || contest.valid_locator == 4;
    const bool msg_mult = (contest.qso_message & 1) != 0;
    std::unordered_set<std::string> seen;
    // Up to three keys per QSO (locator, message, DXCC).
    seen.reserve(static_cast<std::size_t>(n) * 3);
    for (int slot = 0; slot < n; ++slot) {
        QsoRecord *qp = slot_qso(slot);
        if (!qp)
            continue;
        QsoRecord &q = *qp;
        const int b = q.band;
        // QSOs that do not count lose their marks. Only 'B', 'C' and 'D' add to the band's bad
        // count.
        if (q.qMark != ' ' || !band_ok(b)) {
            if (band_ok(b) && (q.qMark == 'B' || q.qMark == 'C' || q.qMark == 'D'))
                ++point->bands[b].badCount;
            clear_marks(q);
            continue;
        }
        BandScore &bs = point->bands[b];
        ++bs.qsoCount;
        bs.qsoPoints += q.points;
        // A QSO without a usable locator has no distance and is never the ODX.
        if (if_locator(q.loc) >= 4) {
            const QsoRecord *odx = bs.odxQso < 0 ? nullptr : slot_qso(bs.odxQso);
            // Only a strictly longer distance takes over, so on a tie the earlier slot stays ODX.
            if (!odx || odx->qrb < q.qrb)
                bs.odxQso = static_cast<int16_t>(slot);
        }
        q.lMark = ' ';
        // Only the first counting QSO in slot order with a new key gets the L mark; later ones
        // with the same square, band and mode get none.
        if (loc_mult && !(not_own && std::strncmp(q.loc, station.locator, 4) == 0) &&
            seen.insert(mult_key('L', q, std::string(q.loc, strnlen(q.loc, 4)))).second) {
            ++bs.locCount;
            q.lMark = 'L';
        }
        q.mMark = ' ';
        if (msg_mult) {
            // A blank message is no message, so never a multiplier.
            const std::string msg(q.msg, strnlen(q.msg, sizeof q.msg - 1));
            if (msg.find_first_not_of(' ') != std::string::npos && seen.insert(mult_key('M', q, msg)).second) {
                ++bs.msgCount;
                q.mMark = 'M';
            }
        }
        q.dMark = ' ';
        // A negative DXCC number never counts as a multiplier.
        if (q.dxcc >= 0 && seen.insert(mult_key('D', q, std::to_string(q.dxcc))).second) {
            ++bs.dxccCount;
            q.dMark = 'D';
        }
    }
    for (int b = 0; b < CONF_BANDS; ++b) {
        BandScore &bs = point->bands[b];
        // A band without QSO points keeps score 0, even if bonuses are set.
        if (bs.qsoPoints == 0)
            continue;
        const ContestBand &cb = contest.band[b];
        // Band score = (QSO points + bonuses) × (sum of count × multiplier), or the sum alone when
        // no multiplier applies. 500 points with 10 squares at loc_multiplier 1 give 5000.
        const long long s = static_cast<long long>(bs.qsoPoints) + static_cast<long long>(bs.locCount) * cb.loc_bonus +
                            static_cast<long long>(bs.msgCount) * cb.msg_bonus +
                            static_cast<long long>(bs.dxccCount) * cb.dxcc_bonus;
        const long long m = static_cast<long long>(bs.locCount) * cb.loc_multiplier +
                            static_cast<long long>(bs.msgCount) * cb.msg_multiplier +
                            static_cast<long long>(bs.dxccCount) * cb.dxcc_multiplier;
        bs.score = clamp32(m != 0 ? s * m : s);
    }
}

void points_show()
{
    // Hooked into the loop by points_start_end; it draws only after calc_points has set changed.
    if (point && point->changed)
        update_points();
}

void update_points()
{
    if (!point || !points_win.handle)
        return;
    point->changed = false;
    const int lines = points_win.rows;
    const bool multi = point->multiBandCount != 0;
    // With multiband bands the last line is reserved for the MLT sum.
    const int band_lines = multi ? lines - 1 : lines;
    char text[64];
    int row = 0;
    long mlt_score = 0;
    int mlt_qso = 0, mlt_loc = 0;
    // Multiband sums take every in_contest 2 band, including bands past the shown lines.
    for (int b = 0; b < CONF_BANDS; ++b) {
        const int in = contest.band[b].in_contest;
        if (in == 0)
            continue;
        const BandScore &bs = point->bands[b];
        if (in == 2) {
            mlt_score += bs.score;
            mlt_qso += bs.qsoCount;
            mlt_loc += bs.locCount;
        }
        if (row >= band_lines)
            continue;
        const QsoRecord *odx = bs.odxQso < 0 ? nullptr : slot_qso(bs.odxQso);
        // A band without an ODX shows its counts with blanks in the QRB columns.
        if (bs.qsoCount == 0 || !odx)
            std::snprintf(text, sizeof text, "%4.4s %6ld %3d %3d            ", band_name(b), static_cast<long>(bs.score),
                          bs.qsoCount, bs.locCount);
        else if (odx->qrb > 9999)
            std::snprintf(text, sizeof text, "%4.4s %6ld %3d %3d %5.5s %5d", band_name(b), static_cast<long>(bs.score),
                          bs.qsoCount, bs.locCount, odx->call, odx->qrb);
        else
            std::snprintf(text, sizeof text, "%4.4s %6ld %3d %3d %6.6s %4d", band_name(b), static_cast<long>(bs.score),
                          bs.qsoCount, bs.locCount, odx->call, odx->qrb);
        write_line(row++, text);
    }
    if (multi) {
        std::snprintf(text, sizeof text, " MLT %6ld %3d %3d ", mlt_score, mlt_qso, mlt_loc);
        write_line(lines - 1, text);
    }
}

// Without points running, the summary is "0;0;0;0;0". The fields are QSOs, score, locators,
// messages, DXCC.
std::string points_dnet()
{
    long score = 0;
    int qsos = 0, locs = 0, msgs = 0, dxccs = 0;
    if (point) {
        for (int b = 0; b < CONF_BANDS; ++b) {
            if (contest.band[b].in_contest == 0)
                continue;
            const BandScore &bs = point->bands[b];
            qsos += bs.qsoCount;
            score += bs.score;
            locs += bs.locCount;
            msgs += bs.msgCount;
            dxccs += bs.dxccCount;
        }
    }
    char text[30];
    std::snprintf(text, sizeof text, "%d;%ld;%d;%d;%d", qsos, score, locs, msgs, dxccs);
    return text;
}

void pri_calculation()
{
    // Reset first, so with no multiband band every total reads zero.
    tot = ScoreTotals{};
    if (!point || point->multiBandCount == 0)
        return;
    long long score = 0, qso_points = 0, loc_mult = 0, msg_mult = 0, dxcc_mult = 0;
    long long loc_bonus = 0, msg_bonus = 0, dxcc_bonus = 0;
    for (int b = 0; b < CONF_BANDS; ++b) {
        const ContestBand &cb = contest.band[b];
        if (cb.in_contest != 2)
            continue;
        const BandScore &bs = point->bands[b];
        score += bs.score;
        qso_points += bs.qsoPoints;
        if (cb.loc_multiplier)
            loc_mult += static_cast<long long>(bs.qsoPoints) * bs.locCount * cb.loc_multiplier;
        if (cb.msg_multiplier)
            msg_mult += static_cast<long long>(bs.qsoPoints) * bs.msgCount * cb.msg_multiplier;
        if (cb.dxcc_multiplier)
            dxcc_mult += static_cast<long long>(bs.qsoPoints) * bs.dxccCount * cb.dxcc_multiplier;
        loc_bonus += static_cast<long long>(bs.locCount) * cb.loc_bonus;
        msg_bonus += static_cast<long long>(bs.msgCount) * cb.msg_bonus;
        dxcc_bonus += static_cast<long long>(bs.dxccCount) * cb.dxcc_bonus;
        tot.qsoCount = static_cast<int16_t>(tot.qsoCount + bs.qsoCount);
        tot.badCount = static_cast<int16_t>(tot.badCount + bs.badCount);
        tot.locCount = static_cast<int16_t>(tot.locCount + bs.locCount);
        tot.dxccCount = static_cast<int16_t>(tot.dxccCount + bs.dxccCount);
        tot.msgCount = static_cast<int16_t>(tot.msgCount + bs.msgCount);
        ++tot.bandCount;
    }
    tot.score = clamp32(score);
    tot.qsoPoints = clamp32(qso_points);
    tot.locMultPoints = clamp32(loc_mult);
    tot.msgMultPoints = clamp32(msg_mult);
    tot.dxccMultPoints = clamp32(dxcc_mult);
    tot.locBonusPoints = clamp32(loc_bonus);
    tot.msgBonusPoints = clamp32(msg_bonus);
    tot.dxccBonusPoints = clamp32(dxcc_bonus);
}

// Sorts a call by its first two characters: class 1 for SA to SM, 7S and 8S; class 3 for OF to OJ;
// 0 otherwise, and also for calls shorter than two characters.
int sm_or_oh(const char *call)
{
    if (!call || !call[0] || !call[1])
        return 0;
    const char a = call[0], b = call[1];
    if ((a == 'S' && b >= 'A' && b <= 'M') || ((a == '7' || a == '8') && b == 'S'))
        return 1;
    if (a == 'O' && b >= 'F' && b <= 'J')
        return 3;
    return 0;
}

int smoh(const char *own_call, const char *call)
{
    const int own = sm_or_oh(own_call), other = sm_or_oh(call);
    // Factor 1 when either call has no class, 2 for the same class, 3 for different classes; own
    // class 1 with worked class 3 gives 3.
    if (own == 0 || other == 0)
        return 1;
    return own == other ? 2 : 3;
}

// Square index along one axis: field letter × 10 plus square digit. "JO65" gives 96 for axis 0 and
// 145 for axis 1. Upper-case letters and digits are assumed.
int locatorNumber(int axis, const char *locator)
{
    if (axis == 0)
        return (locator[0] - 'A') * 10 + (locator[2] - '0');
    return (locator[1] - 'A') * 10 + (locator[3] - '0');
}

int locatorRingLevel(const char *locator)
{
    // The ring is the larger of the two axis differences: JO50 from JO65 gives max(1, 5) = 5.
    const int dx = std::abs(locatorNumber(0, station.locator) - locatorNumber(0, locator));
    const int dy = std::abs(locatorNumber(1, station.locator) - locatorNumber(1, locator));
    return std::max(dx, dy);
}
