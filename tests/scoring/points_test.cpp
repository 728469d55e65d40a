// QSO and multiplier points: the four point rules with their worked
// examples, limits and band multiplier, the Q marks, the multiplier marks
// per band and per mode, band scores, multiband totals, the network
// summary, the ODX, recounts of a changed log and the points window.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "bands/bands.h"
#include "model/config.h"
#include "model/settings.h"
#include "geo/locator.h"
#include "input/keys.h"
#include "model/qso.h"
#include "scoring/points.h"
#include "tests/scoring/scoring_fixture.h"
#include "tests/support/contest_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"

namespace {

// Tests the contest scoring by appending QSO records to the shared log, recounting them with
// calc_points and comparing each record's distance, bearing, points and four marks with values
// worked out by hand. The tests also check the per-band sums in point->bands, the multiband totals
// in tot and the string from points_dnet. A recount needs the points state, so recount() creates
// it without a window first. The window tests create it with a window on a headless screen.
// Drawing happens only in loop_pass, after calc_points has set point->changed.
constexpr int B144 = 1, B432 = 2;  // default band slots of 144M and 432M


// Fixture whose station is SM5ABC in JO99BM. Every later test measures its distances from there
// unless it overwrites station.locator before recounting.
struct PointsTest : ScoringTest {
    void SetUp() override
    {
        ScoringTest::SetUp();
        std::strcpy(station.call, "SM5ABC");
        std::strcpy(station.locator, "JO99BM");
        // Dup checking compares the whole call, so the same call on the same band is a duplicate.
        // A call on another band is not, as the duplicate test below expects.
        contest.dup_call_check = 1;  // "Complete call"
    }

    // Appends a logged QSO at slot qso_count; returns its slot.
    int add(const char *call, const char *loc, int band = B144, int mode = 0, const char *msg = "", int dxcc = -1,
            char q_mark = ' ')
    {
        // The message is padded to six characters. Each record starts with the given Q mark and a
        // DXCC number, and -1 stands for an unknown country.
        QsoRecord &q = append_qso(call, loc, band, mode);
        pad(q.msg, msg, 6);
        q.qMark = q_mark;
        q.dxcc = static_cast<int16_t>(dxcc);
        return q.qsoIndex;
    }

    // Reads a record straight from the log by slot. It does not check for bounds or null, so it
    // may only be used for slots that add() or the test filled.
    static QsoRecord &qso(int slot) { return *loggen[slot]; }

    // Starts the points without window and recounts the whole log.
    void recount()
    {
        // points_start_end is called only once per test. Later recounts reuse the existing point
        // state and its band table.
        if (!point) {
            ASSERT_EQ(1, points_start_end(11));
        }
        // Argument 1 recounts the whole log. The single-record tests below call calc_points(0),
        // which also looks at qso_current and edit_active.
        calc_points(1);
    }

    // Packs the four marks in the order Q, locator, DXCC, message. For example, " LD " means no Q
    // mark, a new square, a new DXCC and no new message.
    static std::string marks(int slot)
    {
        const QsoRecord &q = qso(slot);
        return {q.qMark, q.lMark, q.dMark, q.mMark};
    }
};

// --- The four point rules -------------------------------------------------

struct RuleCase {
    // Used as the gtest parameter name, so each name must be a valid, unique identifier.
    const char *name;
    int rule;                        // "Point calculation"
    int min, max, mult;              // "Min points", "Max points QSO", "Band multiplier"
    const char *own_loc, *own_call;  // the station
    const char *call, *loc;          // the QSO
    // Locator that get_qrb measures against to give the distance the QSO is expected to get. It
    // differs from loc only when a four-character square is completed to a subsquare.
    const char *distance_to;         // locator whose get_qrb distance the QSO gets
    // A value of -1 means the test takes the distance get_qrb computes instead of a fixed number.
    // The same holds for points.
    int qrb;                         // expected qrb
    int points;
};

// Each RuleCase sets one point rule and the band limits on 144M only, then logs a single QSO.
// Every case therefore has the band to itself and is never a duplicate.
class PointRules : public PointsTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(PointRules, PointsAndDistance)
{
    const RuleCase &c = GetParam();
    contest.point_calculation = static_cast<int16_t>(c.rule);
    contest.band[B144].min_points = static_cast<int16_t>(c.min);
    contest.band[B144].max_points = static_cast<int16_t>(c.max);
    contest.band[B144].band_multiplier = static_cast<int16_t>(c.mult);
    std::strcpy(station.locator, c.own_loc);
    std::strcpy(station.call, c.own_call);
    const int s = add(c.call, c.loc);
    recount();
    // Reference distance and bearing are computed independently of calc_points. Cases that do not
    // fix a number can then still be checked exactly.
    std::int16_t km = -1, qte = -1;
    get_qrb(c.own_loc, c.distance_to, &km, &qte, nullptr);
    // -1: the distance of get_qrb (and as many points).
    EXPECT_EQ(c.qrb >= 0 ? c.qrb : km, qso(s).qrb);
    EXPECT_EQ(c.points >= 0 ? c.points : km, qso(s).points);
    // The bearing is expected to be stored for every rule, including rule 1, which stores miles in
    // qrb.
    EXPECT_EQ(qte, qso(s).qte);
    EXPECT_EQ(' ', qso(s).qMark);
    // Every rule except 1 is expected to store the kilometre distance in qrb. Rule 1 keeps the
    // mile figure given in the case, for example 828 for the 1334 km path.
    if (c.rule != 1) {
        EXPECT_EQ(km, qso(s).qrb);
    }
}

// Worked cases. With multiplier 3, 1334 becomes 4002, the ceiling cuts it to 800 and the floor of
// 900 then raises it to 900, so the floor is applied last. With multiplier 9999 the product no
// longer fits and is kept at 32767. For rule 3 the points are the ring level plus one, and the
// floor 5 beats 2 times 2. For rule 2, a factor-1 QSO at 37 km doubled by the band multiplier
// matches the factor-2 case, and its limits are not applied.
INSTANTIATE_TEST_SUITE_P(Examples, PointRules, ::testing::Values(
    RuleCase{"KmPlain", 0, 0, 0, 0, "JO99BM", "SM5ABC", "DL1AA", "JN58TD", "JN58TD", 1334, 1334},
    RuleCase{"KmOwnSubsquareScoresOne", 0, 0, 0, 0, "JO99BM", "SM5ABC", "SM5XY", "JO99BM", "JO99BM", 0, 1},
    RuleCase{"KmMinPoints", 0, 50, 0, 0, "JO99AA", "SM5ABC", "SM5XY", "JO99AC", "JO99AC", -1, 50},
    RuleCase{"KmMaxPoints", 0, 0, 800, 0, "JO99BM", "SM5ABC", "DL1AA", "JN58TD", "JN58TD", 1334, 800},
    RuleCase{"KmBandMultiplier", 0, 0, 0, 2, "JO99BM", "SM5ABC", "DL1AA", "JN58TD", "JN58TD", 1334, 2668},
    RuleCase{"KmMultiplierThenCeilingThenFloor", 0, 900, 800, 3, "JO99BM", "SM5ABC", "DL1AA", "JN58TD", "JN58TD",
             1334, 900},
    RuleCase{"KmPointsKept32767", 0, 0, 0, 9999, "JO99BM", "SM5ABC", "DL1AA", "JN58TD", "JN58TD", 1334, 32767},
    RuleCase{"MilePlain", 1, 0, 0, 0, "JO99BM", "SM5ABC", "DL1AA", "JN58TD", "JN58TD", 828, 828},
    RuleCase{"MileBandMultiplier", 1, 0, 0, 2, "JO99BM", "SM5ABC", "DL1AA", "JN58TD", "JN58TD", 828, 1656},
    RuleCase{"Smoh37kmSwedish", 2, 0, 0, 0, "JO99BM", "SM5ABC", "SA2XY", "JO89TH", "JO89TH", 37, 10},
    RuleCase{"Smoh124kmFinnish", 2, 0, 0, 0, "JO99BM", "SM5ABC", "OH1XY", "JO89AE", "JO89AE", 124, 39},
    RuleCase{"Smoh124kmOther", 2, 0, 0, 0, "JO99BM", "SM5ABC", "DL1XY", "JO89AE", "JO89AE", 124, 13},
    RuleCase{"SmohNoLimitsButMultiplier", 2, 100, 6, 2, "JO99BM", "SM5ABC", "DL1XY", "JO89TH", "JO89TH", 37, 10},
    RuleCase{"SmohPointsKept32767", 2, 0, 0, 9999, "JO99BM", "SM5ABC", "OH1XY", "JN58TD", "JN58TD", 1334, 32767},
    RuleCase{"RingOwnSquare", 3, 0, 0, 0, "JO99BM", "SM5ABC", "SM5XY", "JO99XX", "JO99XX", -1, 1},
    RuleCase{"RingAcrossFieldBoundary", 3, 0, 0, 0, "JO99BM", "SM5ABC", "OH1XY", "KO09AA", "KO09AA", -1, 2},
    RuleCase{"RingThreeSquaresEast", 3, 0, 0, 0, "JO99BM", "SM5ABC", "OH1XY", "KO29AA", "KO29AA", -1, 4},
    RuleCase{"RingMultiplierAndFloor", 3, 5, 0, 2, "JO99BM", "SM5ABC", "OH1XY", "KO09AA", "KO09AA", -1, 5},
    RuleCase{"SquareCompletedWestNorth", 0, 0, 0, 0, "KO04AA", "SM5ABC", "SM5XY", "JO65", "JO65XA", -1, -1},
    RuleCase{"SquareInOwnSquareTakesOwnSubsquare", 0, 0, 0, 0, "JO65CD", "SM5ABC", "OZ1XY", "JO65", "JO65CD", 0, 1},
    RuleCase{"SquareCompletedEastSouth", 0, 0, 0, 0, "JO99BM", "SM5ABC", "OZ1XY", "KO08", "KO08AX", -1, -1}),
    [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.name); });

// A square is completed to the subsquare nearest to the own station.
TEST_F(PointsTest, SquareCompletionUsesTheNearestSubsquare)
{
    // The station sits east and south of JO65, so the bare square should be completed to its
    // subsquare on that side. JO65LL, nearer the middle, is used only to show the completed point
    // is closer.
    std::strcpy(station.locator, "KO04AA");
    const int s = add("SM5XY", "JO65");
    recount();
    std::int16_t km = 0, qte = 0;
    get_qrb("KO04AA", "JO65XA", &km, &qte, nullptr);
    EXPECT_EQ(km, qso(s).qrb);
    EXPECT_EQ(km, qso(s).points);
    EXPECT_EQ(qte, qso(s).qte);
    std::int16_t other = 0;
    get_qrb("KO04AA", "JO65LL", &other, &qte, nullptr);
    EXPECT_LT(km, other);
}

TEST_F(PointsTest, OtherPointRuleGivesNoPoints)
{
    // Rule numbers from 4 up fall outside the four rules. Such a QSO still gets a blank Q mark but
    // zero points.
    contest.point_calculation = 4;
    const int s = add("DL1AA", "JN58TD");
    recount();
    EXPECT_EQ(0, qso(s).points);
    EXPECT_EQ(' ', qso(s).qMark);
}

TEST(PointsSmoh, CountryClassAndFactor)
{
    struct {
        const char *call;
        int cls;
    } classes[] = {{"SA0AA", 1}, {"SM5ABC", 1}, {"SN1AA", 0}, {"7S5A", 1}, {"8S0X", 1}, {"9S1A", 0},
                   {"OF1A", 3},  {"OH2BH", 3},  {"OJ0B", 3},  {"OK1A", 0}, {"OE1A", 0}, {"S", 0}};
    // According to these asserts, sm_or_oh gives class 1 to the SA to SM and 7S and 8S prefixes,
    // class 3 to OF to OJ, and 0 to anything else, including a one-letter call.
    for (const auto &c : classes)
        EXPECT_EQ(c.cls, sm_or_oh(c.call)) << c.call;
    // According to these asserts, smoh gives 3 for two different non-zero classes, 2 for the same
    // non-zero class, and 1 when either call has class 0. The order of the two calls does not
    // matter.
    EXPECT_EQ(3, smoh("SM5ABC", "OH1XY"));
    EXPECT_EQ(3, smoh("OH1XY", "SM5ABC"));
    EXPECT_EQ(2, smoh("SM5ABC", "SA2XY"));
    EXPECT_EQ(2, smoh("OH1XY", "OJ0B"));
    EXPECT_EQ(1, smoh("SM5ABC", "DL1XY"));
    EXPECT_EQ(1, smoh("DL1XY", "OH1XY"));
}

TEST_F(PointsTest, LocatorNumbersAndRings)
{
    // Axis 0 combines the longitude field letter and digit: J is 9, so JO99 gives 9*10+9 = 99, and
    // K then 0 in KO09 gives 100. Axis 1 uses the latitude letter O (14) and digit 9, giving 149
    // for both.
    EXPECT_EQ(99, locatorNumber(0, "JO99BM"));
    EXPECT_EQ(149, locatorNumber(1, "JO99BM"));
    EXPECT_EQ(100, locatorNumber(0, "KO09"));
    EXPECT_EQ(149, locatorNumber(1, "KO09"));
    std::strcpy(station.locator, "JO99BM");
    // The ring level is the larger of the two axis differences from the station's square JO99. For
    // KO29 the longitude difference is 102-99 = 3. For JO96 the latitude difference is 149-146 =
    // 3. For JN89, 149-139 = 10 outweighs a longitude difference of 1.
    EXPECT_EQ(0, locatorRingLevel("JO99"));
    EXPECT_EQ(1, locatorRingLevel("KO09"));
    EXPECT_EQ(1, locatorRingLevel("JO88"));
    EXPECT_EQ(3, locatorRingLevel("KO29"));
    EXPECT_EQ(3, locatorRingLevel("JO96"));
    EXPECT_EQ(10, locatorRingLevel("JN89XX"));
}

// --- Q marks --------------------------------------------------------------

TEST_F(PointsTest, BandNotInContestIsMarkedAndScoresNothing)
{
    // The QSO has a DXCC and a full locator, yet it gets the '-' mark with no points or distance.
    // It counts neither as a QSO nor as bad on its band.
    contest.band[B432].in_contest = 0;
    contest.valid_locator = 1;
    const int s = add("DL1AA", "JN58TD", B432, 0, "", 230);
    recount();
    EXPECT_EQ('-', qso(s).qMark);
    EXPECT_EQ(0, qso(s).points);
    EXPECT_EQ(0, qso(s).qrb);
    EXPECT_EQ("-   ", marks(s));
    EXPECT_EQ(0, point->bands[B432].qsoCount);
    EXPECT_EQ(0, point->bands[B432].badCount);
}

TEST_F(PointsTest, KeptMarksScoreNothingAndCountAsBadWhenBad)
{
    contest.valid_locator = 1;
    // These marks set by the log survive a recount. None of them scores or adds a QSO or locator
    // count, and the sum below shows only 'C' and 'B' are counted as bad.
    const char kept[] = {'H', '<', 'C', 'T', 'B'};
    for (char m : kept)
        add("DL1AA", "JN58TD", B144, 0, "", 230, m);
    recount();
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(std::string(1, kept[s]) + "   ", marks(s));
        EXPECT_EQ(0, qso(s).points);
        EXPECT_EQ(0, qso(s).qrb);
    }
    EXPECT_EQ(0, point->bands[B144].qsoCount);
    EXPECT_EQ(2, point->bands[B144].badCount);  // 'C' and 'B'
    EXPECT_EQ(0, point->bands[B144].locCount);
}

TEST_F(PointsTest, LocatorFailingTheContestRuleIsBad)
{
    // The four-character square fails the subsquare requirement and is marked 'B'. It counts as
    // bad rather than being dropped, while the full locator on the same band counts normally.
    contest.valid_locator = 2;  // "JO99AA": a subsquare is needed
    const int sq = add("DL1AA", "JN58");
    const int ok = add("DL2AA", "JN58TD");
    recount();
    EXPECT_EQ('B', qso(sq).qMark);
    EXPECT_EQ(0, qso(sq).points);
    EXPECT_EQ(' ', qso(ok).qMark);
    EXPECT_EQ(1, point->bands[B144].badCount);
    EXPECT_EQ(1, point->bands[B144].qsoCount);
}

TEST_F(PointsTest, DuplicateScoresNothingCountsBadAndLosesMarks)
{
    contest.valid_locator = 1;
    const int first = add("DL1AA", "JN58TD", B144, 0, "", 230);
    const int dup = add("DL1AA", "JN58TD", B144, 0, "", 230);
    const int other_band = add("DL1AA", "JN58TD", B432, 0, "", 230);
    recount();
    // The first QSO keeps its multiplier marks and the duplicate loses them. The band sum holds
    // only the first QSO's 1334 points. The same call on 432 is a new QSO with its own multipliers
    // there.
    EXPECT_EQ(" LD ", marks(first));
    EXPECT_EQ("D   ", marks(dup));
    EXPECT_EQ(0, qso(dup).points);
    EXPECT_EQ(0, qso(dup).qrb);
    EXPECT_EQ(" LD ", marks(other_band));
    EXPECT_EQ(1, point->bands[B144].qsoCount);
    EXPECT_EQ(1, point->bands[B144].badCount);
    EXPECT_EQ(1334, point->bands[B144].qsoPoints);
}

// --- Multiplier marks -----------------------------------------------------

TEST_F(PointsTest, LocatorMultiplierOncePerSquareAndBand)
{
    contest.valid_locator = 1;
    // Squares are compared by their first four characters. JO65BB repeats JO65AA and gets no mark,
    // while JO65CC on 432 is new for that band.
    const int a = add("OZ1AA", "JO65AA");
    const int b = add("OZ2BB", "JO65BB");
    const int c = add("OZ3CC", "JO65CC", B432);
    const int d = add("DL1AA", "JN58TD");
    recount();
    EXPECT_EQ('L', qso(a).lMark);
    EXPECT_EQ(' ', qso(b).lMark);
    EXPECT_EQ('L', qso(c).lMark);
    EXPECT_EQ('L', qso(d).lMark);
    EXPECT_EQ(2, point->bands[B144].locCount);
    EXPECT_EQ(1, point->bands[B432].locCount);
}

TEST_F(PointsTest, NoLocatorMultiplierWhenLocatorNotUsed)
{
    contest.valid_locator = 0;
    const int a = add("OZ1AA", "JO65AA");
    recount();
    EXPECT_EQ(' ', qso(a).lMark);
    EXPECT_EQ(0, point->bands[B144].locCount);
}

TEST_F(PointsTest, OwnSquareNeverMultiplierWithNotOwnLoc)
{
    // Rules 3 and 4 of valid_locator never give the station's own square a multiplier, even for
    // another subsquare such as JO99CC. Those QSOs still count as QSOs.
    for (int rule : {3, 4}) {
        contest.valid_locator = static_cast<int16_t>(rule);
        // The log is emptied and the count reset so that each rule's pass starts from a fresh log
        // and slot 0.
        loggen_clear();
        my.qso_count = 0;
        const int own = add("SM5XY", "JO99AA");
        const int near = add("SM5ZZ", "JO99CC");
        const int other = add("SM4AA", "JO89AA");
        recount();
        EXPECT_EQ(' ', qso(own).lMark) << rule;
        EXPECT_EQ(' ', qso(near).lMark) << rule;
        EXPECT_EQ('L', qso(other).lMark) << rule;
        EXPECT_EQ(1, point->bands[B144].locCount) << rule;
        EXPECT_EQ(3, point->bands[B144].qsoCount) << rule;
    }
    // With "JO99AA" the own square is a multiplier like any other.
    contest.valid_locator = 2;
    loggen_clear();
    my.qso_count = 0;
    const int own = add("SM5XY", "JO99AA");
    recount();
    EXPECT_EQ('L', qso(own).lMark);
}

TEST_F(PointsTest, MessageMultipliersAndBlankMessage)
{
    // Equal messages give one multiplier per band. An empty message never gives one, even twice.
    contest.qso_message = 1;
    const int a = add("SM1A", "JO89AA", B144, 0, "STHLM");
    const int b = add("SM2B", "JO89BB", B144, 0, "STHLM");
    const int blank = add("SM3C", "JO89CC", B144, 0, "");
    const int blank2 = add("SM4D", "JO89DD", B144, 0, "");
    const int c = add("SM5E", "JO89EE", B144, 0, "UPPS");
    recount();
    EXPECT_EQ('M', qso(a).mMark);
    EXPECT_EQ(' ', qso(b).mMark);
    EXPECT_EQ(' ', qso(blank).mMark);
    EXPECT_EQ(' ', qso(blank2).mMark);
    EXPECT_EQ('M', qso(c).mMark);
    EXPECT_EQ(2, point->bands[B144].msgCount);
    // Without a message field there are no message multipliers.
    contest.qso_message = 0;
    recount();
    EXPECT_EQ(' ', qso(a).mMark);
    EXPECT_EQ(0, point->bands[B144].msgCount);
}

TEST_F(PointsTest, DxccMultipliers)
{
    const int a = add("SM1A", "JO89AA", B144, 0, "", 284);
    const int b = add("SM2B", "JO89BB", B144, 0, "", 284);
    // A DXCC number of -1 is treated as unknown and never becomes a multiplier.
    const int unknown = add("XX9X", "JO89CC", B144, 0, "", -1);
    const int c = add("OH1A", "KP20AA", B144, 0, "", 224);
    recount();
    EXPECT_EQ('D', qso(a).dMark);
    EXPECT_EQ(' ', qso(b).dMark);
    EXPECT_EQ(' ', qso(unknown).dMark);
    EXPECT_EQ('D', qso(c).dMark);
    EXPECT_EQ(2, point->bands[B144].dxccCount);
}

TEST_F(PointsTest, MultipliersPerModeWithQsoNumberMode)
{
    contest.valid_locator = 1;
    contest.qso_message = 1;
    // All three QSOs share a square, message and DXCC. Only the mode setting decides whether the
    // SSB one brings new multipliers.
    const int cw = add("OZ1AA", "JO65AA", B144, 0, "AAA", 221);
    const int ssb = add("OZ2BB", "JO65BB", B144, 1, "AAA", 221);
    const int cw2 = add("OZ3CC", "JO65CC", B144, 0, "AAA", 221);
    recount();
    EXPECT_EQ(" LDM", marks(cw));
    EXPECT_EQ("    ", marks(ssb));
    EXPECT_EQ("    ", marks(cw2));
    // With qso_number_mode set, multipliers are kept per mode, so the first SSB QSO earns them
    // again. The band counts then sum both modes: 2 each.
    contest.qso_number_mode = 1;
    recount();
    EXPECT_EQ(" LDM", marks(cw));
    EXPECT_EQ(" LDM", marks(ssb));
    EXPECT_EQ("    ", marks(cw2));
    EXPECT_EQ(2, point->bands[B144].locCount);
    EXPECT_EQ(2, point->bands[B144].msgCount);
    EXPECT_EQ(2, point->bands[B144].dxccCount);
}

// --- Band scores and totals -----------------------------------------------

TEST_F(PointsTest, BandScoreWithBonusesAndWeights)
{
    contest.valid_locator = 1;
    contest.qso_message = 1;
    ContestBand &cb = contest.band[B144];
    cb.loc_bonus = 100;
    cb.msg_bonus = 10;
    cb.dxcc_bonus = 1000;
    add("DL1AA", "JN58TD", B144, 0, "AB", 230);  // 1334
    add("SM5XY", "JO99BM", B144, 0, "AB", 284);  // 1
    recount();
    const BandScore &bs = point->bands[B144];
    // 1334 plus 1 from the QSO in the station's own subsquare. That QSO is a multiplier too: a
    // second square JO99 and a second DXCC, but the same message AB.
    EXPECT_EQ(1335, bs.qsoPoints);
    // No weights: S alone.
    EXPECT_EQ(1335 + 2 * 100 + 1 * 10 + 2 * 1000, bs.score);
    // Weights turn the sum into a product: 1335+200+10+2000 = 3545, and the weighted multiplier
    // count is 2*1+1*2+2*3 = 10, so the score is 35450.
    cb.loc_multiplier = 1;
    cb.msg_multiplier = 2;
    cb.dxcc_multiplier = 3;
    recount();
    EXPECT_EQ((1335 + 2 * 100 + 1 * 10 + 2 * 1000) * (2 * 1 + 1 * 2 + 2 * 3), point->bands[B144].score);
}

TEST_F(PointsTest, BandWithBonusesButNoPointsScoresZero)
{
    contest.valid_locator = 1;
    contest.band[B432].loc_bonus = 500;
    contest.band[B432].loc_multiplier = 2;
    // The heard-only QSO gives no points and no square. The bonus and weight on 432 therefore have
    // nothing to act on.
    add("DL1AA", "JN58TD", B432, 0, "", -1, 'H');
    recount();
    EXPECT_EQ(0, point->bands[B432].score);
    // Here the QSO counts and earns a square, but with zero QSO points the band score stays 0
    // despite the bonus.
    contest.point_calculation = 4;  // no points at all, but a counting QSO
    loggen_clear();
    my.qso_count = 0;
    add("DL1AA", "JN58TD", B432);
    recount();
    EXPECT_EQ(1, point->bands[B432].qsoCount);
    EXPECT_EQ(1, point->bands[B432].locCount);
    EXPECT_EQ(0, point->bands[B432].score);
}

TEST_F(PointsTest, MultibandTotals)
{
    contest.valid_locator = 1;
    contest.qso_message = 1;
    // in_contest 2 marks a band that enters the multiband totals. 1 keeps a band in the contest
    // but outside tot.
    contest.band[B144].in_contest = 2;
    contest.band[B432].in_contest = 2;
    contest.band[B144].loc_multiplier = 2;
    contest.band[B144].msg_multiplier = 0;  // weight 0: no message multiplier points
    contest.band[B144].msg_bonus = 7;
    contest.band[B432].dxcc_multiplier = 3;
    contest.band[B432].loc_bonus = 11;
    contest.band[B432].dxcc_bonus = 13;
    add("DL1AA", "JN58TD", B144, 0, "X", 230);   // 1334
    add("DL2AA", "JN58TD", B432, 0, "Y", 230);   // 1334
    add("DL2AA", "JN58TD", B432, 0, "Y", 230);   // a duplicate
    // Band slot 0 is 50M. It is scored on its own line but left out of tot, so tot.bandCount is 2.
    add("SM5XY", "JO99BM", 0, 0, "Z", 284);      // 50M: in contest, not multiband
    recount();
    pri_calculation();
    const BandScore &v = point->bands[B144], &u = point->bands[B432];
    EXPECT_EQ(2, tot.bandCount);
    EXPECT_EQ(v.score + u.score, tot.score);
    EXPECT_EQ(v.qsoPoints + u.qsoPoints, tot.qsoPoints);
    // Only a weight above 0 adds multiplier points. On 144M, 1334 QSO points times 1 square times
    // weight 2 give 2668, and msg_multiplier 0 leaves msgMultPoints at 0.
    EXPECT_EQ(v.qsoPoints * v.locCount * 2, tot.locMultPoints);
    EXPECT_EQ(0, tot.msgMultPoints);
    EXPECT_EQ(u.qsoPoints * u.dxccCount * 3, tot.dxccMultPoints);
    EXPECT_EQ(u.locCount * 11, tot.locBonusPoints);
    EXPECT_EQ(v.msgCount * 7, tot.msgBonusPoints);
    EXPECT_EQ(u.dxccCount * 13, tot.dxccBonusPoints);
    EXPECT_EQ(v.qsoCount + u.qsoCount, tot.qsoCount);
    EXPECT_EQ(v.badCount + u.badCount, tot.badCount);
    EXPECT_EQ(2, tot.locCount);
    EXPECT_EQ(2, tot.msgCount);
    EXPECT_EQ(2, tot.dxccCount);
    EXPECT_EQ(1334 * 1 * 2, tot.locMultPoints);
    // Without multiband bands the totals stay zero.
    contest.band[B144].in_contest = 1;
    contest.band[B432].in_contest = 1;
    // Stopping and restarting rebuilds the point state, so the changed in_contest values are read
    // again.
    points_start_end(0);
    recount();
    pri_calculation();
    EXPECT_EQ(0, tot.bandCount);
    EXPECT_EQ(0, tot.score);
    EXPECT_EQ(0, tot.qsoCount);
}

TEST_F(PointsTest, NetworkSummary)
{
    contest.valid_locator = 1;
    contest.qso_message = 1;
    contest.band[B144].loc_multiplier = 1;
    add("DL1AA", "JN58TD", B144, 0, "X", 230);
    add("OZ1AA", "JO65AA", B432, 0, "Y", 221);
    add("SM5XY", "JO99BM", B432, 0, "Y", 284);
    recount();
    const long score = point->bands[B144].score + point->bands[B432].score;
    // Each field is summed over both bands: 3 QSOs, the score, 3 squares (JN58, JO65, JO99), 2
    // messages (X on 144, Y on 432) and 3 DXCCs.
    EXPECT_EQ("3;" + std::to_string(score) + ";3;2;3", points_dnet());
    EXPECT_EQ(1334L * 1 + (point->bands[B432].qsoPoints), score);
}

TEST_F(PointsTest, NoBandInContestTurnsScoringOff)
{
    for (ContestBand &cb : contest.band)
        cb.in_contest = 0;
    add("DL1AA", "JN58TD");
    // A screen is started so the check below can prove that no window is drawn when scoring is
    // off.
    headless_screen_start(1714800000);
    EXPECT_EQ(1, points_start_end(1));
    ASSERT_NE(nullptr, point);
    EXPECT_EQ(0, point->active);
    EXPECT_EQ(0, point->bandCount);
    // A value placed in the record before the recount stays untouched, which shows calc_points
    // changes nothing while the point state is inactive.
    qso(0).points = 77;
    calc_points(1);
    EXPECT_EQ(77, qso(0).points);
    EXPECT_EQ(' ', qso(0).qMark);
    EXPECT_EQ("0;0;0;0;0", points_dnet());
    EXPECT_EQ(std::string::npos, headless_screen().find("BND  TOTAL")) << headless_screen();
    // Ending returns 1 the first time and 0 once no point state is left, and point is then null.
    EXPECT_EQ(1, points_start_end(0));
    EXPECT_EQ(0, points_start_end(0));
    EXPECT_EQ(nullptr, point);
    headless_screen_stop();
}

// --- ODX and recounts -----------------------------------------------------

TEST_F(PointsTest, OdxIsTheLongestCountingQso)
{
    add("SM5XY", "JO99AA");
    const int far = add("DL1AA", "JN58TD");
    add("OZ1AA", "JO65AA");
    // JN48AA is farther than JN58TD. A heard-only QSO cannot be the ODX, and a band with no
    // counting QSO keeps -1.
    add("DL9ZZ", "JN48AA", B144, 0, "", -1, 'H');  // farther, but heard only
    recount();
    EXPECT_EQ(far, point->bands[B144].odxQso);
    EXPECT_EQ(-1, point->bands[B432].odxQso);
}

TEST_F(PointsTest, QsoWithoutLocatorHasNoDistanceAndIsNeverOdx)
{
    const int s = add("DL1AA", "JN58TD");
    recount();
    ASSERT_EQ(1334, qso(s).qrb);
    ASSERT_NE(0, qso(s).qte);
    // Its locator is removed: distance and bearing go with it.
    pad(qso(s).loc, "", 6);
    // A QSO without a locator still counts as a QSO. Its qrb, qte and points are reset to 0
    // instead of being left from the last recount.
    calc_points(1);
    EXPECT_EQ(0, qso(s).qrb);
    EXPECT_EQ(0, qso(s).qte);
    EXPECT_EQ(0, qso(s).points);
    EXPECT_EQ(1, point->bands[B144].qsoCount);
    EXPECT_EQ(-1, point->bands[B144].odxQso);
    // A 0 km QSO in the station's own square still becomes the ODX once it is the only QSO with a
    // distance.
    const int near = add("SM5XY", "JO99AA");
    calc_points(1);
    EXPECT_EQ(near, point->bands[B144].odxQso);
    // A field only is no usable locator either.
    pad(qso(s).loc, "JN", 6);
    // A field alone, like JN, gives no distance either, so the ODX stays with the near QSO.
    calc_points(1);
    EXPECT_EQ(0, qso(s).qrb);
    EXPECT_EQ(near, point->bands[B144].odxQso);
}

TEST_F(PointsTest, WholeRecountOfAChangedLog)
{
    contest.valid_locator = 1;
    const int a = add("DL1AA", "JN58TD", B144, 0, "", 230);
    const int b = add("DL1AA", "JN58TD", B144, 0, "", 230);
    const int c = add("OZ1AA", "JN58AA", B144, 0, "", 221);
    recount();
    ASSERT_EQ(" LD ", marks(a));
    ASSERT_EQ("D   ", marks(b));
    ASSERT_EQ(' ', qso(c).lMark);
    // The first QSO is moved to 432: its partner on 144 no longer is a dup,
    // and takes over the locator multiplier; the entry line keeps its slot.
    qso(a).band = B432;
    // The recount must keep qso_current. Here it points at slot 1, and it must not move when marks
    // are recomputed.
    my.qso_current = 1;
    calc_points(1);
    EXPECT_EQ(1, my.qso_current);
    EXPECT_EQ(" LD ", marks(a));
    EXPECT_EQ(" LD ", marks(b));
    EXPECT_EQ(1334, qso(b).points);
    EXPECT_EQ(' ', qso(c).lMark);
    EXPECT_EQ(2, point->bands[B144].qsoCount);
    EXPECT_EQ(0, point->bands[B144].badCount);
    EXPECT_EQ(1, point->bands[B432].qsoCount);
    // The locator of the third QSO changes square: a new multiplier.
    pad(qso(c).loc, "JO65AA", 6);
    // JN58AA shared its square with the duplicate pair. JO65AA is a new square on 144, giving 2
    // squares.
    calc_points(1);
    EXPECT_EQ('L', qso(c).lMark);
    EXPECT_EQ(2, point->bands[B144].locCount);
}

TEST_F(PointsTest, SingleRecountIncludesTheEntryLine)
{
    add("DL1AA", "JN58TD");
    recount();
    // A new QSO in the entry line (slot qso_count), being saved.
    const int entry = my.qso_count;
    // The entry line lives in slot qso_count, one past the last logged QSO, and is filled by hand
    // here rather than through add().
    loggen[entry] = std::make_unique<QsoRecord>();
    QsoRecord &e = *loggen[entry];
    pad(e.call, "OZ1AA", 14);
    pad(e.loc, "JO65AA", 6);
    pad(e.msg, "", 6);
    e.band = B144;
    e.qMark = ' ';
    e.dxcc = -1;
    my.qso_current = static_cast<int16_t>(entry);
    my.edit_active = 0;
    // With edit_active 0 and qso_current at the entry slot, the single recount scores the new
    // record and adds it to the band sums.
    calc_points(0);
    EXPECT_GT(e.points, 0);
    EXPECT_EQ(2, point->bands[B144].qsoCount);
    // Shown as an older QSO: the entry line is not summed.
    my.edit_active = 1;
    // With an older QSO shown for editing, the entry slot is left out of the sums and only the
    // logged QSO counts.
    my.qso_current = 0;
    calc_points(0);
    EXPECT_EQ(1, point->bands[B144].qsoCount);
}

TEST_F(PointsTest, LaterDuplicateRedecidedWhenEarlierQsoChanges)
{
    const int a = add("DL1AA", "JN58TD");
    const int b = add("DL1AA", "JN58TD");
    recount();
    ASSERT_EQ('D', qso(b).qMark);
    // The earlier QSO's call is corrected and it is saved again.
    pad(qso(a).call, "DL1AB", 14);
    // Changing the earlier record with edit_active 2 must also re-decide later records, which lose
    // the duplicate mark once the calls differ.
    my.qso_current = static_cast<int16_t>(a);
    my.edit_active = 2;
    calc_points(0);
    EXPECT_EQ(' ', qso(b).qMark);
    EXPECT_EQ(1334, qso(b).points);
}

// --- The points window ----------------------------------------------------

struct PointsWindowTest : PointsTest {
    void SetUp() override
    {
        PointsTest::SetUp();
        headless_screen_start(1714800000);
    }
    void TearDown() override
    {
        // Ends the points so each test leaves no window or point state for the next one.
        points_start_end(0);
        headless_screen_stop();
        PointsTest::TearDown();
    }
};

// The sums are shown by the loop's next pass, once, not by the recount.
TEST_F(PointsWindowTest, TheLoopShowsChangedSums)
{
    add("DL1AA", "JN58TD", B144);
    ASSERT_EQ(1, points_start_end(1));
    // kit_flush is called before each read so the text reflects everything queued for the headless
    // screen.
    const auto shown = [] {
        kit_flush();
        return headless_screen();
    };
    const std::string before = shown();
    // The recount only sets changed. The screen text must stay equal until loop_pass draws and
    // clears the flag.
    calc_points(1);
    EXPECT_TRUE(point->changed);
    EXPECT_EQ(before, shown());
    loop_pass();
    EXPECT_FALSE(point->changed);
    EXPECT_NE(before, shown());
    EXPECT_NE(std::string::npos, shown().find("144M"));
}

TEST_F(PointsWindowTest, OneLinePerBandAndTheMultibandLine)
{
    for (ContestBand &cb : contest.band)
        cb.in_contest = 0;
    contest.valid_locator = 1;
    contest.band[B144].in_contest = 2;
    contest.band[B432].in_contest = 2;
    contest.band[5].in_contest = 1;  // 3.4G
    add("DL1AA", "JN58TD", B144);
    add("OZ1AA", "JO65AA", B144);
    add("VK2ABC", "QF56", B432);  // beyond 9999 km
    ASSERT_EQ(1, points_start_end(1));
    calc_points(1);
    loop_pass();  // the loop's pass shows the changed sums
    // 3 bands and the MLT line: rows 11..14 below the title on row 10.
    EXPECT_EQ("┌", scr(10, 46, 1));
    // Title row of the box that starts at column 46. The band rows begin one column further in, at
    // 47.
    EXPECT_NE(std::string::npos, scr(10, 46, 34).find("BND  TOTAL QSO  SQ QRB-STN  KM")) << scr(10, 46, 34);
    char want[64];
    const BandScore &v = point->bands[B144], &u = point->bands[B432];
    // Columns: band, score, QSOs, squares, ODX station and its distance. DL1AA is padded to six
    // characters for the station field.
    std::snprintf(want, sizeof want, "%4.4s %6ld %3d %3d %6.6s %4d", "144M", static_cast<long>(v.score), 2, 2,
                  "DL1AA ", 1334);
    EXPECT_EQ(want, scr(11, 47, 31));
    ASSERT_GT(loggen[2]->qrb, 9999);
    // Past 9999 km the station field narrows to five characters, so VK2ABC is cut to VK2AB and the
    // distance gets five digits.
    std::snprintf(want, sizeof want, "%4.4s %6ld %3d %3d %5.5s %5d", "432M", static_cast<long>(u.score), 1, 1,
                  "VK2AB", loggen[2]->qrb);
    EXPECT_EQ(want, scr(12, 47, 31));
    // A band in the contest without any QSO still gets its line, with zero sums and an empty ODX.
    EXPECT_EQ("3.4G      0   0   0            ", scr(13, 47, 31));
    // The MLT line sums only the two bands with in_contest 2: 3 QSOs and 3 squares. The 3.4G band
    // is left out.
    std::snprintf(want, sizeof want, " MLT %6ld %3d %3d ", static_cast<long>(v.score + u.score), 3, 3);
    EXPECT_EQ(want, scr(14, 47, 20));
    EXPECT_EQ("└", scr(15, 46, 1));
    // Ending takes the window away.
    points_start_end(0);
    EXPECT_EQ(std::string::npos, headless_screen().find("BND  TOTAL")) << headless_screen();
}

TEST_F(PointsWindowTest, ManyBandsStillOpenTheWindow)
{
    for (ContestBand &cb : contest.band)
        cb.in_contest = 2;
    add("DL1AA", "JN58TD", B144);
    ASSERT_EQ(1, points_start_end(1));
    // All 19 band slots are set to multiband, and each gets a line.
    EXPECT_EQ(19, point->bandCount);
    calc_points(1);
    loop_pass();  // the loop's pass shows the changed sums
    // The window fills rows 1..14 with its title on row 0; the last row is the MLT line.
    EXPECT_NE(std::string::npos, scr(0, 46, 34).find("BND  TOTAL QSO  SQ QRB-STN  KM")) << headless_screen();
    // The 50M line in slot 0 comes first and the 144M line second, so the lines follow slot order.
    EXPECT_EQ(" 50M", scr(1, 47, 4));
    EXPECT_EQ("144M", scr(2, 47, 4));
    char want[64];
    // Only the single 144M QSO exists, so the MLT sums equal that band's score and 1 QSO, with 0
    // squares.
    std::snprintf(want, sizeof want, " MLT %6ld %3d %3d ", static_cast<long>(point->bands[B144].score), 1, 0);
    EXPECT_EQ(want, scr(14, 47, 20));
    EXPECT_EQ("└", scr(15, 46, 1));
}

} // namespace
