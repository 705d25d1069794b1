/*
 * Tests the solar-calendar layer on the fixture database, with four years of solar-term days
 * added. It covers DateText and DateFromText. It checks that MovementQiYearOf and
 * OfferedMovementQiYearOf place an instant in the year starting at midnight of its 大寒. It checks
 * that WriteGregorianSpans computes the movement and qi starts and rewrites only the 公历 rows of
 * YUN and QI. Errors carry the offending date text, a missing calendar row is quoted as day 0, and
 * a failed load leaves the earlier rows and no open transaction.
 */
#include "CoreTestFixture.h"

#include "calculator/core/CalendarError.h"
#include "calculator/core/DateText.h"
#include "calculator/core/SolarCalendar.h"

#include <gtest/gtest.h>

namespace {

// The solar terms of 2013 and the 大寒 of 2014 as they fall in China.
constexpr SolarTermDays k2013{20, 20, 21, 5, 22, 23, 23, 7, 22};
constexpr SolarTermDays k2014{20, 21, 21, 6, 23, 23, 23, 7, 22};
// An invented year whose offsets all cross into the next month.
constexpr SolarTermDays k2050{21, 25, 21, 25, 22, 28, 23, 29, 22};
// Its first entry, 19, puts 2051's 大寒 on 1-19, so 2050 ends on 2051-1-19.
constexpr SolarTermDays k2051{19, 20, 21, 5, 22, 23, 23, 7, 22};

// Reads one cell of the table's 公历 row. The table name goes into the query text through arg, and
// callers pass only YUN or QI.
QString gregorianCell(Database& db, const QString& table, const QString& column)
{
    return db.query(QStringLiteral("select * from %1 where 属性='公历'").arg(table)).firstOrEmpty().text(column);
}

class SolarCalendarTest : public testing::Test
{
protected:
    // The years are added in pairs because loading a year needs the next year's 大寒 as its end.
    void SetUp() override
    {
        addCalendarYear(db, 2013, k2013);
        addCalendarYear(db, 2014, k2014);
        addCalendarYear(db, 2050, k2050);
        addCalendarYear(db, 2051, k2051);
    }
    Database db = MakeTamsorFixture();
};

TEST(DateText, WrittenWithoutLeadingZerosAndReadBack)
{
    EXPECT_EQ(DateText(QDate(2013, 1, 5)), QStringLiteral("2013-1-5"));
    EXPECT_EQ(DateText(QDate(2013, 11, 22)), QStringLiteral("2013-11-22"));
    EXPECT_EQ(DateFromText(QStringLiteral("2013-1-20")), QDate(2013, 1, 20));
    // Leading zeros are accepted when reading, though DateText never writes them.
    EXPECT_EQ(DateFromText(QStringLiteral("2013-01-05")), QDate(2013, 1, 5));
}

TEST(DateText, TextNamingNoDayIsAnErrorQuotingIt)
{
    // Rejects day 0, 30 February, month 13, an empty text, slashes and a trailing space. Each
    // error keeps the exact text and quotes it in single quotes in its message.
    for (const char* text : {"2033-1-0", "2013-2-30", "2013-13-1", "", "2013/1/20", "2013-1-20 "}) {
        try {
            DateFromText(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const CalendarError& e) {
            EXPECT_EQ(e.dateText(), QString::fromUtf8(text));
            EXPECT_TRUE(e.message().contains(QStringLiteral("'") + QString::fromUtf8(text) + QStringLiteral("'")));
        }
    }
}

struct InstantCase
{
    QDateTime instant;
    int year;
};

class MovementQiYearTest : public SolarCalendarTest, public testing::WithParamInterface<InstantCase>
{ };

TEST_P(MovementQiYearTest, YearTurnsAtMidnightOfDahan)
{
    const InstantCase c = GetParam();
    EXPECT_EQ(MovementQiYearOf(db, c.instant), c.year) << c.instant.toString().toStdString();
    // Passing only the date must give the same year as the instant on that date.
    EXPECT_EQ(MovementQiYearOf(db, c.instant.date()), c.year);
}

// The cases sit around 2014's 大寒 on 1-20. The last minute of 1-19 is still 2013, while midnight of
// 1-20 is already 2014. 2014-1-1 also belongs to 2013.
INSTANTIATE_TEST_SUITE_P(Boundaries, MovementQiYearTest,
    testing::Values(InstantCase{QDateTime(QDate(2014, 1, 19), QTime(23, 59)), 2013},
        InstantCase{QDateTime(QDate(2014, 1, 20), QTime(0, 0)), 2014},
        InstantCase{QDateTime(QDate(2014, 1, 20), QTime(23, 59)), 2014},
        InstantCase{QDateTime(QDate(2014, 1, 15), QTime(9, 0)), 2013},
        InstantCase{QDateTime(QDate(2014, 1, 1), QTime(0, 0)), 2013},
        InstantCase{QDateTime(QDate(2013, 12, 31), QTime(23, 59)), 2013},
        InstantCase{QDateTime(QDate(2013, 6, 1), QTime(12, 0)), 2013},
        InstantCase{QDateTime(QDate(2014, 2, 1), QTime(0, 0)), 2014}));

// There is no 1850 row, so the error quotes that year's day-0 text rather than the instant.
TEST_F(SolarCalendarTest, InstantInAYearWithoutCalendarRowsIsAnError)
{
    try {
        MovementQiYearOf(db, QDateTime(QDate(1850, 3, 1), QTime(8, 0)));
        FAIL() << "no error";
    } catch (const CalendarError& e) {
        EXPECT_EQ(e.dateText(), QStringLiteral("1850-1-0"));
    }
}

// A date the user chooses must fall in an offered year: from 大寒 of the first
// year up to the day before 大寒 after the last. Outside, the message names
// the date and the range, also where no calendar row could even be read.
TEST_F(SolarCalendarTest, ChosenDateOutsideTheOfferedYearsIsRefusedWithItsRange)
{
    // These rows put 大寒 on 1-20 at both edges. The first accepted day is therefore
    // kFirstYear-1-20, and the last is the 1-19 after kLastYear.
    addCalendarYear(db, kFirstYear, {20, 21, 21, 6, 23, 23, 23, 8, 23});
    addCalendarYear(db, kLastYear, {20, 20, 21, 5, 23, 23, 23, 7, 22});
    addCalendarYear(db, kLastYear + 1, {20, 20, 21, 5, 23, 23, 23, 7, 22});
    const struct
    {
        QDate date;
        int year; // 0: refused
    } cases[] = {
        {QDate(kFirstYear, 1, 19), 0},
        {QDate(kFirstYear, 1, 20), kFirstYear},
        {QDate(kLastYear, 12, 31), kLastYear},
        {QDate(kLastYear + 1, 1, 19), kLastYear},
        {QDate(kLastYear + 1, 1, 20), 0},
        {QDate(kFirstYear - 1, 12, 31), 0},
        {QDate(1850, 3, 1), 0},
        {QDate(2150, 6, 1), 0},
    };
    for (const auto& c : cases) {
        const QDateTime instant(c.date, QTime(12, 0));
        if (c.year != 0) {
            EXPECT_EQ(OfferedMovementQiYearOf(db, instant), c.year) << DateText(c.date).toStdString();
            continue;
        }
        try {
            OfferedMovementQiYearOf(db, instant);
            ADD_FAILURE() << "accepted " << DateText(c.date).toStdString();
        } catch (const DateOutOfRangeError& e) {
            EXPECT_TRUE(e.message().contains(DateText(c.date))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("%1年至%2年").arg(kFirstYear).arg(kLastYear)));
            // what() must return the same text as message().
            EXPECT_EQ(QString::fromUtf8(e.what()), e.message());
        }
    }
}

TEST_F(SolarCalendarTest, WritesStartsOfEveryPeriodAndTheGregorianRows)
{
    // Snapshots of the non-公历 rows, taken before the load and compared after it, show the load
    // leaves them alone.
    const QString yunBefore = rowsOtherThanGregorian(db, QStringLiteral("YUN"));
    const QString qiBefore = rowsOtherThanGregorian(db, QStringLiteral("QI"));

    const LoadedYear y = WriteGregorianSpans(db, 2013);

    EXPECT_EQ(y.Year, 2013);
    EXPECT_EQ(y.YearStem, QStringLiteral("癸"));
    EXPECT_EQ(y.YearBranch, QStringLiteral("巳"));
    EXPECT_EQ(y.YearStart, QDate(2013, 1, 20));
    EXPECT_EQ(y.NextYearStart, QDate(2014, 1, 20));
    // There are six movement starts and seven qi starts. The last entry of each is the next 大寒,
    // which closes 终运 and 终气.
    const std::array<QDate, 6> movements{QDate(2013, 1, 20), QDate(2013, 4, 2), QDate(2013, 6, 15), QDate(2013, 8, 30),
        QDate(2013, 11, 11), QDate(2014, 1, 20)};
    EXPECT_EQ(y.MovementStarts, movements);
    const std::array<QDate, 7> qi{QDate(2013, 1, 20), QDate(2013, 3, 20), QDate(2013, 5, 21), QDate(2013, 7, 22),
        QDate(2013, 9, 23), QDate(2013, 11, 22), QDate(2014, 1, 20)};
    EXPECT_EQ(y.QiStarts, qi);

    // Only the last column holds a range: its start and the next year's start joined by 到.
    const QStringList yunTexts{"2013-1-20", "2013-4-2", "2013-6-15", "2013-8-30", "2013-11-11到2014-1-20"};
    const QStringList qiTexts{"2013-1-20", "2013-3-20", "2013-5-21", "2013-7-22", "2013-9-23", "2013-11-22到2014-1-20"};
    const QStringList yunColumns{"初运", "二运", "三运", "四运", "终运"};
    const QStringList qiColumns{"初气", "气二", "气三", "气四", "气五", "终气"};
    for (int i = 0; i < yunColumns.size(); ++i)
        EXPECT_EQ(gregorianCell(db, QStringLiteral("YUN"), yunColumns[i]), yunTexts[i]) << i;
    for (int i = 0; i < qiColumns.size(); ++i)
        EXPECT_EQ(gregorianCell(db, QStringLiteral("QI"), qiColumns[i]), qiTexts[i]) << i;

    EXPECT_EQ(rowsOtherThanGregorian(db, QStringLiteral("YUN")), yunBefore);
    EXPECT_EQ(rowsOtherThanGregorian(db, QStringLiteral("QI")), qiBefore);
    // A successful load must also leave no transaction open.
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(SolarCalendarTest, OffsetsCarryIntoTheNextMonth)
{
    const LoadedYear y = WriteGregorianSpans(db, 2050);
    EXPECT_EQ(y.MovementStarts[1], QDate(2050, 4, 7));  // 3-25 + 13
    EXPECT_EQ(y.MovementStarts[2], QDate(2050, 7, 5));  // 6-25 + 10
    EXPECT_EQ(y.MovementStarts[3], QDate(2050, 9, 4));  // 8-28 + 7
    EXPECT_EQ(y.MovementStarts[4], QDate(2050, 12, 3)); // 11-29 + 4
    // 终运 starts at 11-29 + 4 = 12-3 and ends at 2051's 大寒 on the 19th.
    EXPECT_EQ(gregorianCell(db, QStringLiteral("YUN"), QStringLiteral("终运")), QStringLiteral("2050-12-3到2051-1-19"));
}

TEST_F(SolarCalendarTest, LaterLoadReplacesTheEarlierDates)
{
    // Loading 2050 and then 2013 checks that the second load overwrites the first load's cells.
    WriteGregorianSpans(db, 2050);
    WriteGregorianSpans(db, 2013);
    EXPECT_EQ(gregorianCell(db, QStringLiteral("YUN"), QStringLiteral("二运")), QStringLiteral("2013-4-2"));
    EXPECT_EQ(gregorianCell(db, QStringLiteral("QI"), QStringLiteral("终气")), QStringLiteral("2013-11-22到2014-1-20"));
}

// A year whose next 大寒 is missing (2014 has no 2015 row) stops quoting the
// day-0 text, and the rows of the previous load stay whole.
TEST_F(SolarCalendarTest, MissingCalendarRowStopsAndLeavesTheRowsAsTheyWere)
{
    WriteGregorianSpans(db, 2013);
    const QString yun = rowsOtherThanGregorian(db, QStringLiteral("YUN"));
    try {
        WriteGregorianSpans(db, 2014);
        FAIL() << "no error";
    } catch (const CalendarError& e) {
        // The end of 2014 needs 2015's 大寒. With no 2015 row, the error quotes the day-0 text.
        EXPECT_EQ(e.dateText(), QStringLiteral("2015-1-0"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("2015-1-0")));
    }
    // After the failure no transaction is open and 2013's cells are unchanged, so none of 2014's
    // dates were written.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(gregorianCell(db, QStringLiteral("YUN"), QStringLiteral("初运")), QStringLiteral("2013-1-20"));
    EXPECT_EQ(gregorianCell(db, QStringLiteral("QI"), QStringLiteral("终气")), QStringLiteral("2013-11-22到2014-1-20"));
    EXPECT_EQ(rowsOtherThanGregorian(db, QStringLiteral("YUN")), yun);
}

TEST_F(SolarCalendarTest, DayThatDoesNotExistIsQuoted)
{
    // Sets every November solar-term day of 2013 to 31, a day November lacks, so building that
    // date fails.
    db.execute(QStringLiteral("update calendar set jieqiday=31 where nian=2013 and jieqimonth=11"));
    try {
        WriteGregorianSpans(db, 2013);
        FAIL() << "no error";
    } catch (const CalendarError& e) {
        EXPECT_EQ(e.dateText(), QStringLiteral("2013-11-31"));
    }
    // The 初运 cell keeps the fixture text 旧, so none of the year's dates were written before the
    // error.
    EXPECT_EQ(gregorianCell(db, QStringLiteral("YUN"), QStringLiteral("初运")), QStringLiteral("旧"));
}

} // namespace
