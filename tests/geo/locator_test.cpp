// Locators, distance, bearing and angle forms: the worked examples and
// properties over many random locators.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "geo/locator.h"

namespace {

struct QrbCase {
    const char *from, *to;
    int km, qte, back;
};

class GetQrbTable : public ::testing::TestWithParam<QrbCase> {};

TEST_P(GetQrbTable, DistanceAndBothBearings)
{
    const QrbCase &c = GetParam();
    std::int16_t km = -1, qte = -1, back = -1;
    // get_qrb returns 1 and writes the distance in km, the bearing from the first locator and the
    // bearing back from the second.
    EXPECT_EQ(1, get_qrb(c.from, c.to, &km, &qte, &back));
    EXPECT_EQ(c.km, km);
    EXPECT_EQ(c.qte, qte);
    EXPECT_EQ(c.back, back);
}

// The same square gives zero everywhere. Neighbouring subsquares one step north are 5 km apart, at
// 0 degrees out and 180 back.
INSTANTIATE_TEST_SUITE_P(Examples, GetQrbTable, ::testing::Values(
    QrbCase{"JN45", "JN45", 0, 0, 0},
    QrbCase{"JO60LJ", "JO60LK", 5, 0, 180},
    QrbCase{"JO99BM", "JN58TD", 1334, 201, 16},
    QrbCase{"JO65AA", "KO04AA", 528, 99, 285},
    QrbCase{"IO91WM", "JO99BM", 1445, 45, 240},
    // The same pairs the other way round.
    QrbCase{"JO60LK", "JO60LJ", 5, 180, 0},
    QrbCase{"JN58TD", "JO99BM", 1334, 16, 201},
    QrbCase{"KO04AA", "JO65AA", 528, 285, 99},
    QrbCase{"JO99BM", "IO91WM", 1445, 240, 45}));

TEST(GetQrb, ReverseBearingIsOptional)
{
    std::int16_t km = 0, qte = 0;
    // A null pointer for the reverse bearing is accepted, and the other two outputs are still
    // written.
    get_qrb("JO99BM", "JN58TD", &km, &qte, nullptr);
    EXPECT_EQ(1334, km);
    EXPECT_EQ(201, qte);
}

TEST(NewQrb, IdenticalPointsGiveZero)
{
    std::int16_t a = 7, b = 7;
    // newQrb takes latitude and longitude of both points in degrees and returns the distance. It
    // zeroes both bearings when the points coincide.
    EXPECT_EQ(0, newQrb(59.5, 18.1, 59.5, 18.1, &a, &b));
    EXPECT_EQ(0, a);
    EXPECT_EQ(0, b);
}

TEST(NewQrb, SameMeridianBearings)
{
    std::int16_t a = -1, b = -1;
    // Along one meridian, going south is 180 degrees and the way back is 0, and the reverse path
    // swaps them.
    newQrb(60.0, 15.0, 50.0, 15.0, &a, &b);
    EXPECT_EQ(180, a);
    EXPECT_EQ(0, b);
    newQrb(50.0, 15.0, 60.0, 15.0, &a, &b);
    EXPECT_EQ(0, a);
    EXPECT_EQ(180, b);
}

TEST(NewQrb, BearingJustWestOfNorthRoundsTo360)
{
    // 359.5 degrees and more is 360, not 0; the reverse is then due south.
    std::int16_t a = -1, b = -1;
    newQrb(50.0, 15.0, 60.0, 14.99, &a, &b);
    EXPECT_EQ(360, a);
    EXPECT_EQ(180, b);
    // The reverse path swaps the two bearings, so 360 appears as the back bearing.
    newQrb(60.0, 14.99, 50.0, 15.0, &a, &b);
    EXPECT_EQ(180, a);
    EXPECT_EQ(360, b);
    // Just east of north stays 0.
    newQrb(50.0, 15.0, 60.0, 15.01, &a, &b);
    EXPECT_EQ(0, a);
}

TEST(NewQrb, BearingsAcrossTheDateLine)
{
    // 140 E to 150 W is 70 degrees eastward: the beam points north-east and
    // the way back west, exactly as for the same path moved to 0 .. 70 E.
    std::int16_t a = -1, b = -1, c = -1, d = -1;
    // Both paths span 70 degrees of longitude eastward, so distance and bearings must match. The
    // crossing at 180 degrees must not flip the path west.
    const std::int32_t km = newQrb(40.0, 140.0, 50.0, -150.0, &a, &b);
    EXPECT_EQ(km, newQrb(40.0, 0.0, 50.0, 70.0, &c, &d));
    EXPECT_EQ(c, a);
    EXPECT_EQ(d, b);
    EXPECT_GT(a, 0);
    EXPECT_LT(a, 90);
    EXPECT_GT(b, 180);
    EXPECT_LT(b, 360);
    // The reverse path swaps the two bearings.
    std::int16_t a2 = -1, b2 = -1;
    EXPECT_EQ(km, newQrb(50.0, -150.0, 40.0, 140.0, &a2, &b2));
    EXPECT_EQ(b, a2);
    EXPECT_EQ(a, b2);
    // Between locators: RM (160-180 E) to AN (180-160 W).
    std::int16_t qte = -1, back = -1, qrb = -1;
    // RM and AN are neighbours across 180 degrees, so the bearing stays on the eastern half and
    // the way back on the western half.
    get_qrb("RM05", "AN05", &qrb, &qte, &back);
    EXPECT_LT(qte, 180);
    EXPECT_GT(back, 180);
}

TEST(NewQrb, PolesAndAntipodesStayDefined)
{
    std::int16_t a = -1, b = -1;
    // Both points on the pole but with different longitudes.
    EXPECT_EQ(0, newQrb(90.0, 10.0, 90.0, 20.0, &a, &b));
    EXPECT_GE(a, 0);
    EXPECT_LE(a, 360);
    // Antipodal points: half the circumference.
    EXPECT_EQ(20016, newQrb(0.0, 0.0, 0.0, 180.0, &a, &b));
    EXPECT_GE(b, 0);
    EXPECT_LE(b, 360);
}

struct LatLonCase {
    const char *loc;
    double lat, lon;
};

class LocLatLonTable : public ::testing::TestWithParam<LatLonCase> {};

TEST_P(LocLatLonTable, CentreOfFieldSquareOrSubsquare)
{
    const LatLonCase &c = GetParam();
    double lat = 0, lon = 0;
    // loc_latlon gives the centre of the smallest unit present. For JO, J is field 9 east of -180,
    // giving -180 + 180 + 10 = 10, and O is field 14 north of -90, giving -90 + 140 + 5 = 55. For
    // JO99BM, B adds 1/12 of a degree plus half a subsquare, giving 18.125.
    loc_latlon(c.loc, &lat, &lon);
    EXPECT_NEAR(c.lat, lat, 1e-6);
    EXPECT_NEAR(c.lon, lon, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Examples, LocLatLonTable, ::testing::Values(
    LatLonCase{"JO99BM", 59.520833, 18.125},
    LatLonCase{"JO99", 59.5, 19.0},
    LatLonCase{"JO", 55.0, 10.0},
    LatLonCase{"JO99 ", 59.5, 19.0},
    LatLonCase{"JO99bm", 59.5, 19.0},     // a lower-case subsquare is a bare square
    LatLonCase{"AA00AA", -90.0 + 1.0 / 48, -180.0 + 1.0 / 24},
    LatLonCase{"RR99XX", 90.0 - 1.0 / 48, 180.0 - 1.0 / 24}));

TEST(LocLatLon, ShortTextIsNotReadPastItsEnd)
{
    // "JO6" has a digit third character and then ends: the reader must stop
    // at the terminator (the sanitizer build checks the bytes behind it).
    const char *text = new char[4]{'J', 'O', '6', '\0'};
    double lat = 0, lon = 0;
    loc_latlon(text, &lat, &lon);
    delete[] text;
    EXPECT_TRUE(std::isfinite(lat));
    EXPECT_TRUE(std::isfinite(lon));
}

TEST(LatLonLoc, Example)
{
    char buf[7] = "xxxxxx";
    // latlon_loc writes six characters and a terminator, so it needs seven bytes. Latitude 60 lies
    // exactly on a field edge and falls into P, square 0, subsquare A.
    latlon_loc(59.520833, 18.125, buf);
    EXPECT_STREQ("JO99BM", buf);
    latlon_loc(60.0, 15.0, buf);
    EXPECT_STREQ("JP70MA", buf);
}

struct IfLocatorCase {
    const char *text;
    int expected;
};

class IfLocatorTable : public ::testing::TestWithParam<IfLocatorCase> {};

TEST_P(IfLocatorTable, Classifies)
{
    // if_locator returns the locator length, 2, 4 or 6, or 0 when the text is not a locator.
    // Trailing text after a full six is allowed. Lower case, fields past R, subsquares past X and
    // odd lengths give 0.
    EXPECT_EQ(GetParam().expected, if_locator(GetParam().text)) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Examples, IfLocatorTable, ::testing::Values(
    IfLocatorCase{"JO", 2},
    IfLocatorCase{"JO ", 2},
    IfLocatorCase{"JO65 ", 4},
    IfLocatorCase{"JO65", 4},
    IfLocatorCase{"JO65AB", 6},
    IfLocatorCase{"JO65ab", 0},
    IfLocatorCase{"jo65", 0},
    IfLocatorCase{"JS65", 0},
    IfLocatorCase{"JO6", 0},
    IfLocatorCase{"JO65AY", 0},
    IfLocatorCase{"JO65AB12", 6},
    IfLocatorCase{"RR99XX", 6},
    IfLocatorCase{"AA00AA", 6},
    IfLocatorCase{"", 0},
    IfLocatorCase{"J", 0},
    IfLocatorCase{"JO65A", 0}));

TEST(AngleForms, Examples)
{
    // The DMS form packs degrees.minutesseconds into one number: 59.520833 degrees is 59° 31' 15",
    // giving 59.3115.
    EXPECT_NEAR(59.3115, c_deg_dms(59.520833), 1e-9);
    EXPECT_NEAR(59.520833, c_dms_deg(59.3115), 1e-6);
    EXPECT_NEAR(12.3015, c_deg_dms(12.0 + 30.0 / 60 + 15.0 / 3600), 1e-9);
    EXPECT_NEAR(-12.3015, c_deg_dms(-(12.0 + 30.0 / 60 + 15.0 / 3600)), 1e-9);
    char buf[16];
    // c_dms_string writes DDMMSS with a leading zero and a minus sign where needed. c_string_dms
    // reads it back and stops at the first non-digit.
    c_dms_string(c_deg_dms(59.520833), buf);
    EXPECT_STREQ("593115", buf);
    c_dms_string(12.3015, buf);
    EXPECT_STREQ("123015", buf);
    c_dms_string(5.30, buf);
    EXPECT_STREQ("053000", buf);
    c_dms_string(-5.0, buf);
    EXPECT_STREQ("-050000", buf);
    EXPECT_NEAR(12.3015, c_string_dms("123015"), 1e-12);
    EXPECT_NEAR(-5.0, c_string_dms("-050000"), 1e-12);
    EXPECT_NEAR(5.3, c_string_dms("053000xyz"), 1e-12);
}

TEST(AngleForms, FractionAndRound)
{
    // fraction keeps the sign of its argument. geo::round rounds halves upward, so 2.5 becomes 3
    // and -2.5 becomes -2.
    EXPECT_DOUBLE_EQ(0.25, fraction(3.25));
    EXPECT_DOUBLE_EQ(-0.25, fraction(-3.25));
    EXPECT_DOUBLE_EQ(3.0, geo::round(2.5));
    EXPECT_DOUBLE_EQ(-2.0, geo::round(-2.5));
    EXPECT_DOUBLE_EQ(2.0, geo::round(2.49));
}

std::string random_locator(std::mt19937 &rng)
{
    // Fields run A to R (18), squares 0 to 9 and subsquares A to X (24), so every locator made
    // here is valid.
    std::uniform_int_distribution<int> field(0, 17), digit(0, 9), sub(0, 23);
    std::string s(6, ' ');
    s[0] = static_cast<char>('A' + field(rng));
    s[1] = static_cast<char>('A' + field(rng));
    s[2] = static_cast<char>('0' + digit(rng));
    s[3] = static_cast<char>('0' + digit(rng));
    s[4] = static_cast<char>('A' + sub(rng));
    s[5] = static_cast<char>('A' + sub(rng));
    return s;
}

TEST(LocatorProperties, RoundTripOfEveryLocator)
{
    // All 18 x 18 x 10 x 10 x 24 x 24 valid subsquares: the centre of each
    // gives the same locator back.
    char loc[7] = {}, back[7];
    long checked = 0, wrong = 0;
    std::string first_wrong;
    for (char f1 = 'A'; f1 <= 'R'; ++f1)
        for (char f2 = 'A'; f2 <= 'R'; ++f2)
            for (char s1 = '0'; s1 <= '9'; ++s1)
                for (char s2 = '0'; s2 <= '9'; ++s2)
                    for (char u1 = 'A'; u1 <= 'X'; ++u1)
                        for (char u2 = 'A'; u2 <= 'X'; ++u2) {
                            loc[0] = f1; loc[1] = f2; loc[2] = s1; loc[3] = s2;
                            loc[4] = u1; loc[5] = u2;
                            double lat, lon;
                            loc_latlon(loc, &lat, &lon);
                            latlon_loc(lat, lon, back);
                            ++checked;
                            if (std::string(loc) != back && wrong++ == 0)
                                first_wrong = std::string(loc) + " -> " + back;
                        }
    EXPECT_EQ(18L * 18 * 10 * 10 * 24 * 24, checked);
    EXPECT_EQ(0, wrong) << first_wrong;
}

TEST(LocatorProperties, RoundTripOfRandomLocators)
{
    // A fixed seed makes any failing locator appear again on the next run.
    std::mt19937 rng(20240915);
    char back[7];
    for (int i = 0; i < 200000; ++i) {
        const std::string loc = random_locator(rng);
        ASSERT_EQ(6, if_locator(loc.c_str()));
        double lat, lon;
        loc_latlon(loc.c_str(), &lat, &lon);
        latlon_loc(lat, lon, back);
        ASSERT_EQ(loc, back);
    }
}

TEST(LocatorProperties, DistanceAndBearingsAreSymmetric)
{
    std::mt19937 rng(144300);
    for (int i = 0; i < 100000; ++i) {
        const std::string a = random_locator(rng), b = random_locator(rng);
        std::int16_t km1, q1, r1, km2, q2, r2;
        get_qrb(a.c_str(), b.c_str(), &km1, &q1, &r1);
        get_qrb(b.c_str(), a.c_str(), &km2, &q2, &r2);
        ASSERT_EQ(km1, km2) << a << " " << b;
        // The bearing from a to b must equal the back bearing from b to a, and the other way
        // round.
        ASSERT_EQ(q1, r2) << a << " " << b;
        ASSERT_EQ(r1, q2) << a << " " << b;
        ASSERT_GE(km1, 0);
        ASSERT_LE(km1, 20016);
        ASSERT_GE(q1, 0);
        ASSERT_LE(q1, 360);
        ASSERT_GE(r1, 0);
        ASSERT_LE(r1, 360);
        // Two different subsquares are never less than half a kilometre apart, so the distance in
        // whole km must be positive.
        if (a != b) {
            ASSERT_GT(km1, 0) << a << " " << b;
        }
    }
}

} // namespace
