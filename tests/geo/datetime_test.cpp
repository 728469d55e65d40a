// Log time: the clock with its offset, date and time texts, the day number.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "model/settings.h"
#include "geo/datetime.h"
#include "platform/clock.h"
#include "tests/support/local_time.h"

namespace {

// Puts the fake computer clock at a local date and time.
void set_pc_clock(int year, int month, int day, int hour, int minute, int second)
{
    // local_time turns the local calendar fields into the computer clock value, so the expected
    // times below follow the zone in force.
    clock_test_fake(local_time(year, month, day, hour, minute, second));
}

class LogTime : public ::testing::Test {
protected:
    // The tests change my.timeOffset, so settings are reset both before and after each one.
    void SetUp() override { settings_reset(); }
    void TearDown() override
    {
        clock_reset();
        settings_reset();
    }
};

TEST_F(LogTime, OffsetIsSubtractedFromTheComputerClock)
{
    // 16:32:05 on the computer clock minus 2 hours gives a log time of 14:32:05. datetime both
    // returns it and stores it through t.
    my.timeOffset = 2;
    set_pc_clock(2024, 9, 15, 16, 32, 5);
    std::int32_t t = 0;
    EXPECT_EQ(getsecsfull("20240915", "143205"), datetime(&t));
    EXPECT_EQ(getsecsfull("20240915", "143205"), t);
    EXPECT_STREQ("143205", str_datetime(3, t, nullptr));
    // A time of 0 makes part_datetime read the current log time. Fields 3, 4 and 5 are hour,
    // minute and second.
    EXPECT_EQ(14, part_datetime(3, 0));
    EXPECT_EQ(32, part_datetime(4, 0));
    EXPECT_EQ(5, part_datetime(5, 0));
}

TEST_F(LogTime, EarlyMorningClockGivesThePreviousLogDate)
{
    my.timeOffset = 2;
    // 01:00 minus 2 hours is 23:00 on the day before, so the date text and day field (2) both step
    // back to the 14th.
    set_pc_clock(2024, 9, 15, 1, 0, 0);
    EXPECT_STREQ("20240914 2300", str_datetime(0, datetime(nullptr), nullptr));
    EXPECT_EQ(14, part_datetime(2, 0));
}

TEST_F(LogTime, NegativeOffsetAndNoOffset)
{
    // A negative offset adds hours: 22:00 plus 5 gives 03:00 on the next day, which here also
    // crosses into the next year. With offset 0 the computer clock is shown unchanged.
    my.timeOffset = -5;
    set_pc_clock(2024, 12, 31, 22, 0, 0);
    EXPECT_STREQ("20250101 0300", str_datetime(0, datetime(nullptr), nullptr));
    my.timeOffset = 0;
    EXPECT_STREQ("20241231 2200", str_datetime(0, datetime(nullptr), nullptr));
}

TEST_F(LogTime, FollowsTheLocalClockInEveryTimeZone)
{
    // These are POSIX TZ rules, two with summer time. Testing January and July in each zone covers
    // both standard and summer time. The expected log time is always 16:32:05 local minus 1 hour,
    // whatever the zone.
    const char *zones[] = {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "JST-9"};
    const char *old_tz = std::getenv("TZ");
    const std::string saved = old_tz ? old_tz : "";
    my.timeOffset = 1;
    for (const char *zone : zones) {
        SCOPED_TRACE(zone);
        setenv("TZ", zone, 1);
        tzset();
        for (int month : {1, 7}) {  // winter and summer time
            set_pc_clock(2024, month, 15, 16, 32, 5);
            EXPECT_EQ(getsecsfull(month == 1 ? "20240115" : "20240715", "153205"), datetime(nullptr));
        }
    }
    // TZ is restored and reread so that later tests in the same process see the original zone.
    if (old_tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(LogTimeTexts, Forms)
{
    const std::int32_t t = getsecsfull("20240915", "143205");
    // getsecsfull counts seconds from 1970 with no zone applied, so this value is fixed on every
    // machine.
    EXPECT_EQ(1726410725, t);
    EXPECT_STREQ("20240915 1432", str_datetime(0, t, nullptr));
    EXPECT_STREQ("20240915", str_datetime(1, t, nullptr));
    EXPECT_STREQ("1432", str_datetime(2, t, nullptr));
    EXPECT_STREQ("143205", str_datetime(3, t, nullptr));
    // Form numbers outside 0 to 3 give an empty text.
    EXPECT_STREQ("", str_datetime(9, t, nullptr));
    EXPECT_STREQ("", str_datetime(-1, t, nullptr));
    // Given a buffer, str_datetime writes into it and returns that same text.
    char out[16] = "x";
    EXPECT_STREQ("20240915", str_datetime(1, t, out));
    EXPECT_STREQ("20240915", out);
}

TEST(LogTimeTexts, GetsecsAndGetsecsfull)
{
    // getsecs takes the time as HHMM with seconds zero, while getsecsfull takes HHMMSS.
    EXPECT_EQ(0, getsecs("19700101", "0000"));
    EXPECT_EQ(946684800, getsecs("20000101", "0000"));
    EXPECT_EQ(1709251199, getsecsfull("20240229", "235959"));
    // The last second that a signed 32-bit count of seconds can hold.
    EXPECT_EQ(2147483647, getsecsfull("20380119", "031407"));
    EXPECT_EQ(getsecs("20240915", "1432") + 5, getsecsfull("20240915", "143205"));
    // Round trip through the texts.
    const std::int32_t t = getsecs("20241231", "2359");
    EXPECT_STREQ("20241231 2359", str_datetime(0, t, nullptr));
}

TEST(LogTimeTexts, OverlongNumbersDoNotOverflow)
{
    // Digits far beyond eight and six: the sanitizer build stops on any
    // arithmetic overflow. The texts are read as their first nine digits'
    // worth at most, so a longer text gives the same time as that bound.
    const std::int32_t huge = getsecsfull("99999999999999999999", "99999999999999");
    // Both over-long texts must come out equal to the nine-digit bound, for positive and for
    // negative texts alike.
    EXPECT_EQ(getsecsfull("999999999", "999999999"), huge);
    EXPECT_EQ(getsecs("-999999999", "-999999999"), getsecs("-99999999999999999999", "-99999999999999"));
    // Ordinary texts are unaffected.
    EXPECT_EQ(getsecs("20240915", "1432") + 5, getsecsfull("20240915", "143205"));
}

struct FieldCase {
    const char *date, *time;
    int year, month, day, hour, minute, second;
};

TEST(LogTimeTexts, PartDatetimeFields)
{
    // The cases cover the day after the start of the count, a leap day, the last second of a year
    // and single-digit fields.
    const FieldCase cases[] = {
        {"19700102", "000000", 1970, 1, 2, 0, 0, 0},
        {"20000229", "120000", 2000, 2, 29, 12, 0, 0},
        {"20241231", "235959", 2024, 12, 31, 23, 59, 59},
        {"20250301", "010203", 2025, 3, 1, 1, 2, 3},
    };
    for (const FieldCase &c : cases) {
        const std::int32_t t = getsecsfull(c.date, c.time);
        EXPECT_EQ(c.year, part_datetime(0, t)) << c.date;
        EXPECT_EQ(c.month, part_datetime(1, t)) << c.date;
        EXPECT_EQ(c.day, part_datetime(2, t)) << c.date;
        EXPECT_EQ(c.hour, part_datetime(3, t)) << c.date;
        EXPECT_EQ(c.minute, part_datetime(4, t)) << c.date;
        EXPECT_EQ(c.second, part_datetime(5, t)) << c.date;
        // Field numbers beyond 5 give -1.
        EXPECT_EQ(-1, part_datetime(6, t));
    }
}

TEST(LogTimeTexts, CharDatetime)
{
    const std::int32_t dec26 = getsecs("20241226", "1200");
    // As the cases show, form 1 is the month as a letter (December is L). Form 2 is the day as A
    // to Z for 1 to 26, then 0 to 4 for 27 to 31. Forms 0 and 3 give '-'.
    EXPECT_EQ('L', char_datetime(1, dec26));
    EXPECT_EQ('Z', char_datetime(2, dec26));
    const std::int32_t dec31 = getsecs("20241231", "1200");
    EXPECT_EQ('4', char_datetime(2, dec31));
    const std::int32_t jan1 = getsecs("20250101", "0000");
    EXPECT_EQ('A', char_datetime(1, jan1));
    EXPECT_EQ('A', char_datetime(2, jan1));
    EXPECT_EQ('0', char_datetime(2, getsecs("20250127", "0000")));
    EXPECT_EQ('-', char_datetime(0, jan1));
    EXPECT_EQ('-', char_datetime(3, jan1));
}

TEST(DayNumber, CompressAndExpand)
{
    // The day number is years since 1970 times 372, plus (month-1) times 31, plus (day-1). For
    // example, 1971-02-02 is 372 + 31 + 1, and 2000 is 30 × 372 = 11160.
    EXPECT_EQ(0, dateCompress("19700101"));
    EXPECT_EQ(11160, dateCompress("20000101"));
    EXPECT_EQ(372 + 31 + 1, dateCompress("19710202"));
    char out[9];
    EXPECT_STREQ("20000101", dateExpand(out, 11160));
    EXPECT_STREQ("19700101", dateExpand(out, 0));
    EXPECT_EQ(nullptr, dateExpand(nullptr, 5));
    // Every day of the covered years comes back as it went in.
    for (int y = 1970; y <= 2057; y += 3)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d) {
                char date[16];
                std::snprintf(date, sizeof date, "%04d%02d%02d", y, m, d);
                ASSERT_STREQ(date, dateExpand(out, dateCompress(date)));
            }
    // The 16-bit day number ends on 1 February 2058.
    EXPECT_EQ(32767, dateCompress("20580201"));
    EXPECT_STREQ("20580201", dateExpand(out, 32767));
    // Day numbers keep the order of the dates.
    EXPECT_LT(dateCompress("20240131"), dateCompress("20240201"));
    EXPECT_LT(dateCompress("20241231"), dateCompress("20250101"));
}

TEST(DayNumber, ShortOrBrokenTextsStayInTheBuffer)
{
    char out[9];
    // Even a negative day number must expand to exactly eight characters inside the nine-byte
    // buffer.
    dateExpand(out, -1);
    EXPECT_EQ(8u, std::string(out).size());
    // A text with only the year reads its month and day as zero.
    EXPECT_EQ(dateCompress("2024"), dateCompress("20240000"));
}

} // namespace
