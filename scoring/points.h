// QSO and multiplier points: for every QSO whether it counts, its distance,
// bearing and points by the contest's point rule; over the whole log the
// locator, message and DXCC multipliers per band (and per mode), the band
// scores and the multiband totals; the points window beside the log and the
// score summary sent to the station network.
#pragma once

#include <cstdint>
#include <string>

// The score of one band slot.
struct BandScore {
    int16_t qsoCount;    // QSOs that count (Q mark blank)
    int16_t badCount;    // QSOs marked 'B', 'C' or 'D'
    int16_t locCount;    // locator multipliers (L mark)
    int16_t dxccCount;   // DXCC multipliers (D mark)
    int16_t msgCount;    // message multipliers (M mark)
    int16_t odxQso;      // slot of the counting QSO with the longest distance, -1 none
    int32_t score;       // band score
    int32_t qsoPoints;   // points of the counting QSOs
};

struct PointState {
    int16_t active;          // 1 when at least one band is in the contest
    int16_t bandCount;       // bands in the contest
    int16_t multiBandCount;  // bands counted in the multiband total
    BandScore bands[19];
    bool changed;            // the sums changed since the points window showed them
};

// The multiband totals of the reports.
struct ScoreTotals {
    int32_t score, qsoPoints, locMultPoints, msgMultPoints, dxccMultPoints;
    int32_t locBonusPoints, msgBonusPoints, dxccBonusPoints;
    int16_t qsoCount, badCount, locCount, dxccCount, msgCount, bandCount;
};

// The running score (null while points are not started) and the totals.
extern PointState *point;
extern ScoreTotals tot;

// 0 ends; 1..9 starts with the points window; 10 and more without it.
// 1 done, 0 failed or nothing to end.
int points_start_end(int mode);
// The score of a log closed without the contest screen, counted while a
// report of it is written: with no points running, the points are started
// without their window and the whole log counted, and ended again when the
// report is done. ok() false when they could not be started.
class ReportPoints {
public:
    ReportPoints();
    ~ReportPoints();
    ReportPoints(const ReportPoints &) = delete;
    ReportPoints &operator=(const ReportPoints &) = delete;
    bool ok() const { return ok_; }

private:
    bool own_ = false;
    bool ok_ = true;
};

// Recomputes one QSO and the later ones it touches (all 0; slot -1 is the
// entry line's QSO) or the whole log (all 1), then the sums; the points
// window shows them at the loop's next pass.
void calc_points(int all, int slot = -1);
// The QSO in slot and the later QSOs of its band that it may change.
void calc_qso_points(int slot);
// The marks, distance, bearing and points of the QSO in slot.
void get_points(int slot);
// The later QSOs of the band of the QSO in slot with its call or no points.
void check_later_qso(int slot);
void sum_points(int slots);
// Draws the points window from the sums.
void update_points();
// The loop's redraw: the points window again when the sums changed.
void points_show();
// "%d;%ld;%d;%d;%d" summary for the station network; empty when none.
std::string points_dnet();
void pri_calculation();
// The SMOH factor 1, 2 or 3 of own and worked call; the country class of a call.
int smoh(const char *own_call, const char *call);
int sm_or_oh(const char *call);
int locatorRingLevel(const char *locator);
int locatorNumber(int axis, const char *locator);
