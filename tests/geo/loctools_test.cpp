// Locator tools: the packed degrees-minutes-seconds forms split from their
// digits, the angle texts the converter accepts, and both calculators driven
// by keys on the headless screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "model/config.h"
#include "core/mainmenu.h"
#include "geo/locator.h"
#include "geo/loctools.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "ui/edit.h"
#include "ui/menu.h"
#include "util/text.h"
#include "tests/support/headless_screen.h"
#include "tests/support/screen_text.h"

namespace {

#define RUN_OPEN(expr) EXPECT_THROW((void)(expr), HeadlessScriptEnd)

// ---------------------------------------------------------------- angle forms

std::string dms_text(double packed)
{
    char buf[16];
    c_dms_string(packed, buf);
    return buf;
}

struct DegToText {
    double deg;
    const char *text;
};

void PrintTo(const DegToText &c, std::ostream *os) { *os << c.deg << " -> " << c.text; }

class DegreesToPackedText : public ::testing::TestWithParam<DegToText> {};

TEST_P(DegreesToPackedText, WholeSecondsWithCarry)
{
    EXPECT_EQ(GetParam().text, dms_text(c_deg_dms(GetParam().deg))) << GetParam().deg;
}

INSTANTIATE_TEST_SUITE_P(Examples, DegreesToPackedText, ::testing::Values(
    DegToText{59.0 + 0.5 / 24 + 12.0 / 24, "593115"},  // latitude of JO99BM
    DegToText{18.125, "180730"},                        // longitude of JO99BM
    DegToText{5.5, "053000"},
    DegToText{-5.0, "-050000"},
    // 12.1 is held as 12.0999...: 6 minutes, not 5 minutes 60 seconds.
    DegToText{12.1, "120600"},
    // Seconds that round to 60 carry into the minutes and degrees.
    DegToText{10.0 + 59.0 / 60 + 59.9 / 3600, "110000"},
    DegToText{-(33.0 + 0.5), "-333000"},
    DegToText{-(0.0 + 30.0 / 60), "-003000"},
    DegToText{-(89.0 + 59.0 / 60 + 59.0 / 3600), "-895959"}));

struct TextToDeg {
    const char *text;
    double deg;
};

void PrintTo(const TextToDeg &c, std::ostream *os) { *os << c.text << " -> " << c.deg; }

class PackedTextToDegrees : public ::testing::TestWithParam<TextToDeg> {};

TEST_P(PackedTextToDegrees, SplitFromTheDigits)
{
    EXPECT_NEAR(GetParam().deg, c_dms_deg(c_string_dms(GetParam().text)), 1e-12) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Examples, PackedTextToDegrees, ::testing::Values(
    TextToDeg{"593000", 59.5},           // 59.30 is 59 degrees 30 minutes
    TextToDeg{"593115", 59.0 + 31.0 / 60 + 15.0 / 3600},
    TextToDeg{"180730", 18.125},
    TextToDeg{"-053000", -5.5},
    TextToDeg{"-003000", -0.5},
    TextToDeg{"000059", 59.0 / 3600},
    TextToDeg{"120600", 12.1},
    TextToDeg{"-1795959", -(179.0 + 59.0 / 60 + 59.0 / 3600)}));

TEST(PackedAngles, EveryWholeSecondSurvivesTheRoundTrip)
{
    // Degrees -> packed -> text -> packed -> degrees gives the same second for
    // every whole second of latitude and longitude.
    long wrong = 0;
    std::string first;
    for (long s = -648000; s < 648000; s += 7) {
        const long a = s < 0 ? -s : s;
        const long packed = (a / 3600) * 10000 + (a / 60 % 60) * 100 + a % 60;
        char want[16];
        std::snprintf(want, sizeof want, "%s%06ld", s < 0 ? "-" : "", packed);
        const std::string got = dms_text(c_deg_dms(static_cast<double>(s) / 3600.0));
        const double back = c_dms_deg(c_string_dms(got.c_str())) * 3600.0;
        if ((got != want || std::fabs(back - static_cast<double>(s)) > 1e-6) && wrong++ == 0)
            first = std::to_string(s) + " s: " + got + " want " + want;
    }
    EXPECT_EQ(0, wrong) << first;
}

// ---------------------------------------------------------------- angle texts

struct AngleCase {
    const char *text;
    long limit;
    int ok;
};

constexpr long LAT = 900000, LON = 1800000;

void PrintTo(const AngleCase &c, std::ostream *os) { *os << '"' << c.text << "\" limit " << c.limit; }

class AngleText : public ::testing::TestWithParam<AngleCase> {};

TEST_P(AngleText, AcceptedOnlyInRange)
{
    EXPECT_EQ(GetParam().ok, llc_angle_ok(GetParam().text, GetParam().limit))
        << "\"" << GetParam().text << "\" limit " << GetParam().limit;
}

INSTANTIATE_TEST_SUITE_P(Cases, AngleText, ::testing::Values(
    AngleCase{"593115", LAT, 1},
    AngleCase{"592959", LAT, 1},
    AngleCase{"0", LAT, 1},
    AngleCase{"-0", LAT, 1},
    AngleCase{"-900000", LAT, 1},      // the south pole: the first row of locators
    AngleCase{"895959", LAT, 1},
    AngleCase{"900000", LAT, 0},       // +90 lies north of the last row
    AngleCase{"906000", LAT, 0},
    AngleCase{"-900001", LAT, 0},
    AngleCase{"593060", LAT, 0},       // 60 seconds
    AngleCase{"596000", LAT, 0},       // 60 minutes
    AngleCase{"-593060", LAT, 0},
    AngleCase{"1000000", LAT, 0},
    AngleCase{"-1800000", LON, 1},
    AngleCase{"1795959", LON, 1},
    AngleCase{"1800000", LON, 0},      // +180 lies east of the last column
    AngleCase{"-1800001", LON, 0},
    AngleCase{"1799960", LON, 0},
    AngleCase{"", LAT, 0},             // nothing typed is no angle
    AngleCase{"-", LAT, 0},
    AngleCase{"59-300", LAT, 0},       // a sign inside the digits
    AngleCase{"--5930", LAT, 0},
    AngleCase{"123456789", LON, 0}));

// ---------------------------------------------------------------- the dialogs

struct LocToolsTest : ::testing::Test {
    void SetUp() override
    {
        headless_screen_start(1714800000);
        edit_reset();
        menu_reset();
        config_records_reset();
        loctools_reset();
        std::strcpy(station.locator, "JO99BM");
    }
    void TearDown() override
    {
        loctools_reset();
        config_records_reset();
        edit_reset();
        menu_reset();
        headless_screen_stop();
    }
    // The screen row showing text, or -1.
    static int row_of(const std::string &text)
    {
        for (int r = 0; r < KIT_ROWS; r++)
            if (headless_line(r).find(text) != std::string::npos)
                return r;
        return -1;
    }
    static bool shown(const std::string &text) { return row_of(text) >= 0; }
    // The one line of the calculator's menu shown in another colour than the
    // other four, or -1.
    static int highlighted_row()
    {
        const int first = row_of("Loc1..");
        if (first < 0)
            return -1;
        int found = -1, count = 0;
        for (int r = first; r < first + 5; r++) {
            int same = 0;
            for (int o = first; o < first + 5; o++)
                same += headless_attr(o, 25) == headless_attr(r, 25);
            if (same == 1) {
                found = r;
                count++;
            }
        }
        return count == 1 ? found : -1;
    }
    // Types a text into the open field (replacing it) and presses Enter.
    static void type_enter(const std::string &text)
    {
        headless_type(text);
        headless_key(KEY_ENTER);
    }
};

TEST_F(LocToolsTest, ConverterShowsTheOwnLocatorInDegreesMinutesSeconds)
{
    RUN_OPEN(llc_start());
    EXPECT_TRUE(shown("Locator. JO99BM")) << headless_screen();
    EXPECT_TRUE(shown("Lat.....   593115")) << headless_screen();
    EXPECT_TRUE(shown("Long....   180730")) << headless_screen();
}

TEST_F(LocToolsTest, ConverterLeavesWithEscAndKeepsItsLocator)
{
    headless_keys({{KEY_ENTER}});
    type_enter("jo65ab");                // typed in lower case, taken in upper case
    headless_key(KEY_ESC);
    EXPECT_EQ(1, llc_start());
    EXPECT_EQ(0, headless_keys_left());
    // The next use starts where the last one ended, not at the own locator.
    RUN_OPEN(llc_start());
    EXPECT_TRUE(shown("Locator. JO65AB")) << headless_screen();
    EXPECT_TRUE(shown("Lat.....   550345")) << headless_screen();   // 55 deg 3' 45"
    EXPECT_TRUE(shown("Long....   120230")) << headless_screen();  // 12 deg 2' 30"
}

TEST_F(LocToolsTest, ConverterLocatorFieldTakesOnlyAFullLocator)
{
    // A square is refused: the field stays open under its title.
    headless_keys({{KEY_ENTER}});
    type_enter("JO65");
    RUN_OPEN(llc_start());
    EXPECT_TRUE(shown("Loc (JO99BM)")) << headless_screen();
    EXPECT_TRUE(shown("JO65")) << headless_screen();
    // Esc in the field after a refused text keeps the old locator.
    for (const char *bad : {"JO65", "JS65AB", "JO65AY"}) {
        SCOPED_TRACE(bad);
        menu_reset();
        edit_reset();
        headless_start();
        headless_keys({{KEY_ENTER}});
        type_enter(bad);
        headless_key(KEY_ESC);
        RUN_OPEN(llc_start());
        EXPECT_TRUE(shown("Locator. JO99BM")) << headless_screen();
        EXPECT_TRUE(shown("Lat.....   593115")) << headless_screen();
    }
}

struct TypedCase {
    const char *lat, *lon;  // null: not typed
    const char *locator;
};

void PrintTo(const TypedCase &c, std::ostream *os)
{
    *os << (c.lat ? c.lat : "-") << " " << (c.lon ? c.lon : "-") << " -> " << c.locator;
}

class ConverterTyping : public LocToolsTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(ConverterTyping, TypedAnglesMoveTheLocator)
{
    const TypedCase &c = GetParam();
    if (c.lat) {
        headless_keys({{KEY_DOWN}, {KEY_ENTER}});
        type_enter(c.lat);
    }
    if (c.lon) {
        // The menu comes back with the cursor on the line chosen last.
        headless_key(KEY_DOWN);
        if (!c.lat)
            headless_key(KEY_DOWN);
        headless_key(KEY_ENTER);
        type_enter(c.lon);
    }
    RUN_OPEN(llc_start());
    EXPECT_TRUE(shown(std::string("Locator. ") + c.locator)) << headless_screen();
    // The texts stay as typed.
    if (c.lat) {
        EXPECT_TRUE(shown(std::string("Lat..... ") + std::string(8 - std::strlen(c.lat), ' ') + c.lat))
            << headless_screen();
    }
    if (c.lon) {
        EXPECT_TRUE(shown(std::string("Long.... ") + std::string(8 - std::strlen(c.lon), ' ') + c.lon))
            << headless_screen();
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ConverterTyping, ::testing::Values(
    TypedCase{"592959", nullptr, "JO99BL"},  // the row below that of JO99BM
    TypedCase{"593059", nullptr, "JO99BM"},
    TypedCase{"593000", nullptr, "JO99BM"},  // 59 deg 30' is the south border of JO99BM
    TypedCase{nullptr, "180500", "JO99BM"},  // 18 deg 5' is the west border of JO99BM
    TypedCase{nullptr, "180459", "JO99AM"},
    TypedCase{"-900000", "-1800000", "AA00AA"},
    TypedCase{"895959", "1795959", "RR99XX"},
    TypedCase{"-335230", "1511230", "QF56OD"},
    TypedCase{"0", "0", "JJ00AA"},
    // Whole seconds on a subsquare border belong to the subsquare north or
    // east of it.
    TypedCase{"-895730", "0", "JA00AB"},
    TypedCase{"0", "001000", "JJ00CA"},
    TypedCase{"-1", "-1", "II99XX"}));

TEST_F(LocToolsTest, ConverterRefusesOutOfRangeAngles)
{
    struct Case {
        int line;  // 1 latitude, 2 longitude
        const char *text;
        const char *title;
    };
    const Case cases[] = {
        {1, "906000", "Lat (DDMMSS)"},    {1, "593060", "Lat (DDMMSS)"},  {1, "900000", "Lat (DDMMSS)"},
        {1, "-900100", "Lat (DDMMSS)"},   {2, "1800000", "Long (DDDMMSS)"}, {2, "1796000", "Long (DDDMMSS)"},
        {1, "59-30", "Lat (DDMMSS)"},     {2, "-", "Long (DDDMMSS)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        menu_reset();
        edit_reset();
        loctools_reset();
        headless_start();
        for (int i = 0; i < c.line; i++)
            headless_key(KEY_DOWN);
        headless_key(KEY_ENTER);
        type_enter(c.text);
        RUN_OPEN(llc_start());
        // Still in the field: the text is not taken.
        EXPECT_TRUE(shown(c.title)) << headless_screen();
        // Esc there brings back the menu with the old values.
        menu_reset();
        edit_reset();
        loctools_reset();
        headless_start();
        for (int i = 0; i < c.line; i++)
            headless_key(KEY_DOWN);
        headless_key(KEY_ENTER);
        type_enter(c.text);
        headless_key(KEY_ESC);
        RUN_OPEN(llc_start());
        EXPECT_TRUE(shown("Locator. JO99BM")) << headless_screen();
        EXPECT_TRUE(shown("Lat.....   593115")) << headless_screen();
        EXPECT_TRUE(shown("Long....   180730")) << headless_screen();
    }
}

TEST_F(LocToolsTest, ConverterWithoutAnOwnLocatorShowsNoCoordinates)
{
    station.locator[0] = '\0';
    RUN_OPEN(llc_start());
    EXPECT_EQ("Locator.       ", scr(row_of("Locator."), 25, 15)) << headless_screen();
    EXPECT_EQ("Lat.....         ", scr(row_of("Lat....."), 25, 17)) << headless_screen();
    // A latitude alone gives no locator; with the longitude it does.
    menu_reset();
    edit_reset();
    headless_start();
    headless_keys({{KEY_DOWN}, {KEY_ENTER}});
    type_enter("593000");
    RUN_OPEN(llc_start());
    EXPECT_EQ("Locator.       ", scr(row_of("Locator."), 25, 15)) << headless_screen();
    menu_reset();
    edit_reset();
    headless_start();
    headless_keys({{KEY_DOWN}, {KEY_ENTER}});  // from the latitude line chosen last
    type_enter("180730");
    RUN_OPEN(llc_start());
    EXPECT_TRUE(shown("Locator. JO99BM")) << headless_screen();
}

TEST_F(LocToolsTest, ConverterStartsAtTheCentreOfAnOwnSquareOrField)
{
    struct Case {
        const char *own, *locator, *lat, *lon;
    };
    const Case cases[] = {
        {"JO65", "Locator.   JO65", "Lat.....   553000", "Long....   130000"},
        {"JO65 X", "Locator.   JO65", "Lat.....   553000", "Long....   130000"},
        {"JO", "Locator.     JO", "Lat.....   550000", "Long....   100000"},
        {"JO65AB", "Locator. JO65AB", "Lat.....   550345", "Long....   120230"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.own);
        menu_reset();
        edit_reset();
        loctools_reset();
        headless_start();
        copy_text(station.locator, c.own);
        RUN_OPEN(llc_start());
        EXPECT_EQ(c.locator, scr(row_of("Locator."), 25, 15)) << headless_screen();
        EXPECT_TRUE(shown(c.lat)) << headless_screen();
        EXPECT_TRUE(shown(c.lon)) << headless_screen();
    }
}

TEST_F(LocToolsTest, CalculatorShowsDistanceAndBothBearings)
{
    // Locator 2 starts as JO99BM; locator 1 as the own locator.
    std::strcpy(station.locator, "JN58TD");
    RUN_OPEN(ktf_start());
    EXPECT_TRUE(shown("Loc1.. JN58TD")) << headless_screen();
    EXPECT_TRUE(shown("Loc2.. JO99BM")) << headless_screen();
    EXPECT_TRUE(shown("Km....   1334")) << headless_screen();
    EXPECT_TRUE(shown("1->2..     16")) << headless_screen();
    EXPECT_TRUE(shown("2->1..    201")) << headless_screen();
}

TEST_F(LocToolsTest, CalculatorEditsEitherLocatorAndKeepsThem)
{
    // Own JO99BM to the default JO99BM: 0 km. Then locator 2 becomes JN58TD.
    headless_keys({{KEY_DOWN}, {KEY_ENTER}});
    type_enter("JN58TD");
    RUN_OPEN(ktf_start());
    EXPECT_TRUE(shown("Km....   1334")) << headless_screen();
    EXPECT_TRUE(shown("1->2..    201")) << headless_screen();
    EXPECT_TRUE(shown("2->1..     16")) << headless_screen();
    // The cursor is on the line chosen last.
    EXPECT_EQ(row_of("Loc2.."), highlighted_row()) << headless_screen();
    // A square alone is refused; the field stays open and nothing changes.
    menu_reset();
    edit_reset();
    headless_start();
    headless_keys({{KEY_UP}, {KEY_ENTER}});
    type_enter("IO91");
    RUN_OPEN(ktf_start());
    EXPECT_TRUE(shown("Loc (JO99BM)")) << headless_screen();
    EXPECT_TRUE(shown("IO91")) << headless_screen();
    // Locator 1 becomes IO91WM; the distance lines change nothing when chosen.
    menu_reset();
    edit_reset();
    headless_start();
    headless_key(KEY_ENTER);
    type_enter("IO91WM");
    headless_keys({{KEY_DOWN}, {KEY_ENTER}});
    type_enter("JO99BM");
    headless_keys({{KEY_DOWN}, {KEY_ENTER}, {KEY_DOWN}, {KEY_DOWN}, {KEY_ENTER}, {KEY_ESC}});
    EXPECT_EQ(1, ktf_start());
    EXPECT_EQ(0, headless_keys_left());
    RUN_OPEN(ktf_start());
    EXPECT_TRUE(shown("Loc1.. IO91WM")) << headless_screen();
    EXPECT_TRUE(shown("Loc2.. JO99BM")) << headless_screen();
    EXPECT_TRUE(shown("Km....   1445")) << headless_screen();
    EXPECT_TRUE(shown("1->2..     45")) << headless_screen();
    EXPECT_TRUE(shown("2->1..    240")) << headless_screen();
    EXPECT_EQ(row_of("2->1.."), highlighted_row()) << headless_screen();
}

TEST_F(LocToolsTest, CalculatorWithoutAnOwnLocatorShowsNoNumbers)
{
    std::strcpy(station.locator, "XX");
    RUN_OPEN(ktf_start());
    EXPECT_EQ("Km....       ", scr(row_of("Km...."), 25, 13)) << headless_screen();
    EXPECT_EQ("1->2..       ", scr(row_of("1->2.."), 25, 13)) << headless_screen();
    EXPECT_EQ("2->1..       ", scr(row_of("2->1.."), 25, 13)) << headless_screen();
}

TEST_F(LocToolsTest, LocMenuOpensBothTools)
{
    struct Case {
        char hot;
        const char *first_line;
    };
    for (const Case &c : {Case{'o', "Locator. JO99BM"}, Case{'d', "Loc1.. JO99BM"}}) {
        SCOPED_TRACE(c.first_line);
        menu_reset();
        edit_reset();
        headless_start();
        run_menu(1);
        headless_type(std::string(1, c.hot));
        RUN_OPEN(check_main_menu(key_alt('o'), KS_ALT));
        EXPECT_TRUE(shown(c.first_line)) << headless_screen();
        // Below the Loc drop-down, which stays on the screen.
        EXPECT_GT(row_of(c.first_line), row_of("Distance/direction")) << headless_screen();
        run_menu(0);
        mainmenu_reset();
    }
}

} // namespace
