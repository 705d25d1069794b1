// Tests of the astronomical solar-term library and of the calendar file it
// generates. Reference values come from published sources named at each
// table row; tolerances allow for the published rounding to the minute.

#include "data/calculator/solarterms/CalendarTable.h"
#include "data/calculator/solarterms/DeltaT.h"
#include "data/calculator/solarterms/JulianDay.h"
#include "data/calculator/solarterms/Nutation.h"
#include "data/calculator/solarterms/SolarTerms.h"
#include "data/calculator/solarterms/SunLongitude.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

using namespace solarterms;

namespace {

constexpr double kJ2000 = 2451545.0;
constexpr double kSecondsPerDay = 86400.0;

double beijingJd(int year, int month, int day, int hour, int minute, double second = 0)
{
    return julianDayAtMidnight({year, month, day}) + (hour * 3600 + minute * 60 + second) / kSecondsPerDay;
}

std::string dateText(CivilDate d)
{
    return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

} // namespace

// --- Calendar arithmetic -----------------------------------------------------

TEST(JulianDayTest, MatchesMeeusExamplesAndStandardEpochs)
{
    // Meeus, Astronomical Algorithms, example 7.a: 1957 October 4.81 = JD 2436116.31.
    EXPECT_NEAR(julianDayAtMidnight({1957, 10, 4}) + 0.81, 2436116.31, 1e-9);
    // J2000.0 is 2000 January 1, 12h.
    EXPECT_EQ(julianDayAtMidnight({2000, 1, 1}), kJ2000 - 0.5);
    EXPECT_EQ(civilDateOf(kJ2000), (CivilDate{2000, 1, 1}));
    // Just before and after midnight.
    EXPECT_EQ(civilDateOf(kJ2000 + 0.5 - 1e-7), (CivilDate{2000, 1, 1}));
    EXPECT_EQ(civilDateOf(kJ2000 + 0.5), (CivilDate{2000, 1, 2}));
}

// Walks every day of the calendar's range: each date converts back to itself
// and the next Julian Day is the next calendar day, so month lengths and the
// century leap-year rule (1900 and 2100 common, 2000 leap) hold throughout.
TEST(JulianDayTest, EveryDayFrom1900To2100RoundTrips)
{
    const int daysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    double jd = julianDayAtMidnight({1900, 1, 1});
    for (int year = 1900; year <= 2100; ++year) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        for (int month = 1; month <= 12; ++month) {
            const int length = daysInMonth[month - 1] + (month == 2 && leap ? 1 : 0);
            for (int day = 1; day <= length; ++day, jd += 1) {
                const CivilDate date{year, month, day};
                ASSERT_EQ(julianDayAtMidnight(date), jd) << dateText(date);
                ASSERT_EQ(civilDateOf(jd + 0.25), date) << dateText(date);
            }
        }
    }
}

TEST(JulianDayTest, InstantTruncatesToTheSecondAndNeverLeavesItsDay)
{
    const double lastTenthOfASecond = julianDayAtMidnight({1979, 1, 21}) - 0.05 / kSecondsPerDay;
    const CivilInstant t = civilInstantOf(lastTenthOfASecond);
    EXPECT_EQ(t.date, (CivilDate{1979, 1, 20}));
    EXPECT_EQ(t.hour * 10000 + t.minute * 100 + t.second, 235959);
}

// --- Delta T -------------------------------------------------------------------

// The Espenak-Meeus polynomials join almost continuously; a mistyped
// coefficient shows up as a jump at one of the joins.
TEST(DeltaTTest, PolynomialPiecesJoinWithinAHalfSecond)
{
    for (double join : {1900.0, 1920.0, 1941.0, 1961.0, 1986.0, 2005.0, 2050.0}) {
        EXPECT_NEAR(deltaTSeconds(join - 1e-9), deltaTSeconds(join), 0.5) << join;
    }
    // Observed values (IERS): 1950.0 29.1 s, 1979.0 49.6 s, 2000.0 63.8 s.
    EXPECT_NEAR(deltaTSeconds(1950.0), 29.1, 0.5);
    EXPECT_NEAR(deltaTSeconds(1979.0), 49.6, 0.5);
    EXPECT_NEAR(deltaTSeconds(2000.0), 63.8, 0.5);
}

// --- Position of the Sun -------------------------------------------------------

TEST(SunLongitudeTest, NutationMatchesMeeusExample22a)
{
    // 1987 April 10, 0h TD (JDE 2446895.5): nutation in longitude -3.788".
    EXPECT_NEAR(nutationInLongitude((2446895.5 - kJ2000) / 36525.0), -3.788, 0.001);
}

TEST(SunLongitudeTest, ApparentLongitudeMatchesMeeusExample25b)
{
    // 1992 October 13.0 TD (JDE 2448908.5): Meeus finds 199°54'21.818" with his
    // abridged VSOP87 series; the complete series used here is about 0.25"
    // smaller, which a half-arcsecond tolerance admits and a wrong term would not.
    const double expected = 199.0 + 54.0 / 60.0 + 21.818 / 3600.0;
    EXPECT_NEAR(apparentSunLongitude(2448908.5), expected, 0.5 / 3600.0);
}

TEST(SunLongitudeTest, JuneSolstice1962MatchesMeeusExample27a)
{
    // Meeus's mean-solstice formula with periodic corrections gives JDE
    // 2437837.39245 (1962 June 21, 21h25m08s TD) and is stated to be good to
    // about a minute in 1951-2050.
    const double jde = sunReachesLongitude(90.0, 2437837.0);
    EXPECT_NEAR((jde - 2437837.39245) * kSecondsPerDay, 0.0, 60.0);
}

// --- Published instants of solar terms ------------------------------------------

namespace {

struct PublishedTerm
{
    const char* label; // test name
    int year;
    int month;
    TermOfMonth kind;
    CivilDate beijingDate; // day in Beijing time as published
    int hour;              // Beijing time, to the published minute
    int minute;
    const char* source;
};

// USNO: U.S. Naval Observatory, "Earth's Seasons: Equinoxes, Solstices"
// (times in UT to the minute, shown here plus eight hours).
// PMO: the Chinese almanac of the Purple Mountain Observatory as published
// by the national time service and the Hong Kong Observatory (Beijing time).
const PublishedTerm kPublishedTerms[] = {
    {"Spring2000", 2000, 3, TermOfMonth::Zhongqi, {2000, 3, 20}, 15, 35, "USNO 2000-03-20 07:35 UT"},
    {"Summer2000", 2000, 6, TermOfMonth::Zhongqi, {2000, 6, 21}, 9, 48, "USNO 2000-06-21 01:48 UT"},
    {"Autumn2000", 2000, 9, TermOfMonth::Zhongqi, {2000, 9, 23}, 1, 27, "USNO 2000-09-22 17:27 UT"},
    {"Winter2000", 2000, 12, TermOfMonth::Zhongqi, {2000, 12, 21}, 21, 37, "USNO 2000-12-21 13:37 UT"},
    {"Winter2012", 2012, 12, TermOfMonth::Zhongqi, {2012, 12, 21}, 19, 12, "USNO 2012-12-21 11:12 UT"},
    // The UT date is December 21, the Beijing date December 22.
    {"Winter2017", 2017, 12, TermOfMonth::Zhongqi, {2017, 12, 22}, 0, 28, "USNO 2017-12-21 16:28 UT"},
    // A minute before midnight in Beijing: still December 21.
    {"Summer2019", 2019, 6, TermOfMonth::Zhongqi, {2019, 6, 21}, 23, 54, "USNO 2019-06-21 15:54 UT"},
    {"Spring2020", 2020, 3, TermOfMonth::Zhongqi, {2020, 3, 20}, 11, 50, "USNO 2020-03-20 03:50 UT"},
    {"Winter2021", 2021, 12, TermOfMonth::Zhongqi, {2021, 12, 21}, 23, 59, "USNO 2021-12-21 15:59 UT"},
    {"Spring2023", 2023, 3, TermOfMonth::Zhongqi, {2023, 3, 21}, 5, 24, "USNO 2023-03-20 21:24 UT"},
    {"Winter2023", 2023, 12, TermOfMonth::Zhongqi, {2023, 12, 22}, 11, 27, "USNO 2023-12-22 03:27 UT"},
    {"Summer2024", 2024, 6, TermOfMonth::Zhongqi, {2024, 6, 21}, 4, 51, "USNO 2024-06-20 20:51 UT"},
    {"GreatCold2013", 2013, 1, TermOfMonth::Zhongqi, {2013, 1, 20}, 5, 52, "PMO 大寒 2013-01-20 05:52"},
    {"GreatCold2014", 2014, 1, TermOfMonth::Zhongqi, {2014, 1, 20}, 11, 51, "PMO 大寒 2014-01-20 11:51"},
    // 立春 on February 3, the first time since 1897.
    {"SpringBegins2021", 2021, 2, TermOfMonth::Jie, {2021, 2, 3}, 22, 59, "PMO 立春 2021-02-03 22:59"},
    {"SpringBegins2024", 2024, 2, TermOfMonth::Jie, {2024, 2, 4}, 16, 27, "PMO 立春 2024-02-04 16:27"},
    {"SpringBegins2025", 2025, 2, TermOfMonth::Jie, {2025, 2, 3}, 22, 10, "PMO 立春 2025-02-03 22:10"},
};

void PrintTo(const PublishedTerm& term, std::ostream* os)
{
    *os << term.label;
}

class PublishedTermTest : public testing::TestWithParam<PublishedTerm>
{ };

} // namespace

TEST_P(PublishedTermTest, FallsOnThePublishedDayWithinAMinute)
{
    const PublishedTerm& p = GetParam();
    const SolarTermInstant term = solarTermOfMonth(p.year, p.month, p.kind);
    const CivilDate& d = p.beijingDate;
    const double published = beijingJd(d.year, d.month, d.day, p.hour, p.minute);
    EXPECT_EQ(term.beijing.date, d) << p.source << ": computed " << dateText(term.beijing.date);
    // The published minute is rounded, so the true instant lies within 30 s of
    // it; the remaining 30 s cover our theory and Delta T after 2005.
    EXPECT_NEAR((term.beijingJd - published) * kSecondsPerDay, 0.0, 60.0) << p.source;
}

INSTANTIATE_TEST_SUITE_P(Published, PublishedTermTest, testing::ValuesIn(kPublishedTerms),
    [](const testing::TestParamInfo<PublishedTerm>& info) { return info.param.label; });

// --- Terms within seconds of midnight ---------------------------------------------

namespace {

// Instants to the second, Beijing time, computed independently with the IAU's
// SOFA algorithms (ERFA: Earth from epv00, precession-nutation IAU 2006/2000A
// from pnm06a and nut06a, aberration from ab) and the same Delta T. Their days
// are the ones a theory a few arcseconds off, or one that ignores the
// difference between the IAU 1976 and 2000 precession rates (7 s a century),
// can put on the wrong side of midnight.
struct CheckedInstant
{
    const char* label;
    int year;
    int month;
    TermOfMonth kind;
    int day;
    int hour;
    int minute;
    double second;
};

const CheckedInstant kNearMidnight[] = {
    {"SummerBegins1911", 1911, 5, TermOfMonth::Jie, 7, 0, 0, 16.6},     // 立夏
    {"RainWater1923", 1923, 2, TermOfMonth::Zhongqi, 19, 23, 59, 40.3}, // 雨水
    {"Winter1951", 1951, 12, TermOfMonth::Zhongqi, 23, 0, 0, 1.4},      // 冬至
    {"GreatCold1979", 1979, 1, TermOfMonth::Zhongqi, 20, 23, 59, 54.8}, // 大寒
    {"GrainFull2008", 2008, 5, TermOfMonth::Zhongqi, 21, 0, 0, 52.6},   // 小满
    {"Winter2021", 2021, 12, TermOfMonth::Zhongqi, 21, 23, 59, 15.0},   // 冬至
    {"Spring2084", 2084, 3, TermOfMonth::Zhongqi, 19, 23, 59, 9.9},     // 春分
};

void PrintTo(const CheckedInstant& instant, std::ostream* os)
{
    *os << instant.label;
}

class NearMidnightTest : public testing::TestWithParam<CheckedInstant>
{ };

} // namespace

TEST_P(NearMidnightTest, AgreesWithTheIauModelToTwoSeconds)
{
    const CheckedInstant& c = GetParam();
    const SolarTermInstant term = solarTermOfMonth(c.year, c.month, c.kind);
    EXPECT_EQ(term.beijing.date, (CivilDate{c.year, c.month, c.day})) << dateText(term.beijing.date);
    const double reference = beijingJd(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_NEAR((term.beijingJd - reference) * kSecondsPerDay, 0.0, 2.0);
}

INSTANTIATE_TEST_SUITE_P(IauModel, NearMidnightTest, testing::ValuesIn(kNearMidnight),
    [](const testing::TestParamInfo<CheckedInstant>& info) { return info.param.label; });

// --- The committed calendar -------------------------------------------------------

// Regenerates the calendar and compares it with the committed file line by
// line, so the file can never drift from the code that made it.
TEST(CalendarFileTest, CommittedFileEqualsGeneratorOutput)
{
    std::ostringstream generated;
    writeCalendarTsv(generated, calculatorCalendarRows());

    std::ifstream file(CALENDAR_TSV, std::ios::binary);
    ASSERT_TRUE(file) << "cannot open " << CALENDAR_TSV;
    std::istringstream expected(generated.str());
    std::string committedLine;
    std::string generatedLine;
    int number = 0;
    while (std::getline(expected, generatedLine)) {
        ++number;
        ASSERT_TRUE(std::getline(file, committedLine)) << "the file ends before line " << number;
        ASSERT_EQ(committedLine, generatedLine)
            << "line " << number << " differs; regenerate with solarterm-gen " << CALENDAR_TSV;
    }
    EXPECT_FALSE(std::getline(file, committedLine)) << "the file has lines after line " << number;
    // A header, twelve months a year, and the January that closes the last year.
    EXPECT_EQ(number, 1 + (kCalendarLastYear - kCalendarFirstYear + 1) * 12 + 1);
}

// Every 节 falls in the first days of its month and its 中气 about fifteen
// days later; a longitude assigned to the wrong month or kind breaks this.
TEST(CalendarFileTest, EachMonthHasItsJieEarlyAndItsZhongqiAFortnightLater)
{
    for (const CalendarRow& row : calculatorCalendarRows()) {
        const std::string where = std::to_string(row.year) + "-" + std::to_string(row.month);
        ASSERT_EQ(row.jie.longitude, (285 + 30 * (row.month - 1)) % 360) << where;
        ASSERT_EQ(row.zhongqi.longitude, (row.jie.longitude + 15) % 360) << where;
        ASSERT_GE(row.jie.beijing.date.day, 3) << where;
        ASSERT_LE(row.jie.beijing.date.day, 9) << where;
        const int gap = row.zhongqi.beijing.date.day - row.jie.beijing.date.day;
        ASSERT_GE(gap, 13) << where;
        ASSERT_LE(gap, 17) << where;
    }
}
