/*
 * Tests three helpers with table-driven suites. PeriodContaining returns the index of the span
 * between consecutive start dates that holds an instant or a date; each span includes its start
 * and excludes the next start. IsMovementCell and IsQiCell tell whether a row kind and a column
 * name a coloured cell. ElementColor maps a text to an Rgb according to the elements it contains.
 */
#include "calculator/core/ElementColor.h"
#include "calculator/core/Periods.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Movement starts of a year: 初运 1-20, 二运 4-2, 三运 6-15, 四运 8-30,
// 终运 11-11, end (next 大寒) 2014-1-20.
const std::array<QDate, 6> kStarts{QDate(2013, 1, 20), QDate(2013, 4, 2), QDate(2013, 6, 15), QDate(2013, 8, 30),
    QDate(2013, 11, 11), QDate(2014, 1, 20)};

// Builds a date-time to the minute, fine enough to probe the last minute before each start.
QDateTime at(int y, int m, int d, int hour, int minute)
{
    return QDateTime(QDate(y, m, d), QTime(hour, minute));
}

struct PeriodCase
{
    QDateTime instant;
    // nullopt means no period holds the instant.
    std::optional<int> period;
};

class PeriodContainingTest : public testing::TestWithParam<PeriodCase>
{ };

TEST_P(PeriodContainingTest, StartInclusiveEndExclusive)
{
    const PeriodCase c = GetParam();
    EXPECT_EQ(PeriodContaining(kStarts, c.instant), c.period) << c.instant.toString().toStdString();
    // The date overload must agree with the date-time overload for every case, even when the time
    // is 23:59.
    EXPECT_EQ(PeriodContaining(kStarts, c.instant.date()), c.period);
}

// Six starts bound five periods, indices 0 to 4. The sixth date, 2014-1-20, only closes 终运, so it
// and any later instant give nullopt.
INSTANTIATE_TEST_SUITE_P(Boundaries, PeriodContainingTest,
    testing::Values(PeriodCase{at(2013, 1, 19, 23, 59), std::nullopt},               // before the year
        PeriodCase{at(2013, 1, 20, 0, 0), 0}, PeriodCase{at(2013, 4, 1, 23, 59), 0}, // last minute of 初运
        PeriodCase{at(2013, 4, 2, 0, 0), 1},                                         // 二运 begins at 00:00
        PeriodCase{at(2013, 4, 2, 12, 30), 1}, PeriodCase{at(2013, 6, 15, 0, 0), 2},
        PeriodCase{at(2013, 8, 30, 0, 0), 3}, PeriodCase{at(2013, 11, 11, 0, 0), 4},
        PeriodCase{at(2014, 1, 19, 23, 59), 4},          // last minute of the year
        PeriodCase{at(2014, 1, 20, 0, 0), std::nullopt}, // next year's start
        PeriodCase{at(2020, 6, 1, 0, 0), std::nullopt}));

// A period needs a start and a following start as its end, so an empty list or a single start
// opens no period.
TEST(PeriodContaining, FewerThanTwoStartsHoldNothing)
{
    EXPECT_EQ(PeriodContaining(std::span<const QDate>(), QDate(2013, 5, 1)), std::nullopt);
    const std::array<QDate, 1> one{QDate(2013, 1, 20)};
    EXPECT_EQ(PeriodContaining(one, QDate(2013, 1, 20)), std::nullopt);
}

struct CellCase
{
    const char* rowKind;
    const char* column;
    bool movement;
    bool qi;
};

class CellKindTest : public testing::TestWithParam<CellCase>
{ };

TEST_P(CellKindTest, ColouredCells)
{
    const CellCase c = GetParam();
    const QString kind = QString::fromUtf8(c.rowKind);
    const QString column = QString::fromUtf8(c.column);
    EXPECT_EQ(IsMovementCell(kind, column), c.movement) << c.rowKind << " " << c.column;
    EXPECT_EQ(IsQiCell(kind, column), c.qi) << c.rowKind << " " << c.column;
}

// In these cases, movement cells are 主运, 客运 and 客运2 rows under the 初运 to 终运 columns. Qi cells are
// 主气, 客气 and 分析 rows under qi columns. Neither kind covers 分析 under a movement column, 公历, 交司,
// 司天在泉, or the 岁运, 年干 and 岁气 columns.
INSTANTIATE_TEST_SUITE_P(Grids, CellKindTest,
    testing::Values(CellCase{"主运", "初运", true, false}, CellCase{"客运", "终运", true, false},
        CellCase{"客运2", "三运", true, false}, CellCase{"分析", "初运", false, false},
        CellCase{"公历", "初运", false, false}, CellCase{"交司", "二运", false, false},
        CellCase{"客运", "岁运", false, false}, CellCase{"客运", "年干", false, false},
        CellCase{"主运", "初气", false, false}, CellCase{"主气", "初气", false, true},
        CellCase{"客气", "终气", false, true}, CellCase{"分析", "气五", false, true},
        CellCase{"公历", "初气", false, false}, CellCase{"司天在泉", "气三", false, false},
        CellCase{"客气", "岁气", false, false}, CellCase{"客气", "初运", false, false},
        CellCase{"", "", false, false}));

struct ColorCase
{
    const char* text;
    Rgb color;
};

class ElementColorTest : public testing::TestWithParam<ColorCase>
{ };

TEST_P(ElementColorTest, LastElementOfTheOrderWins)
{
    const ColorCase c = GetParam();
    const Rgb got = ElementColor(QString::fromUtf8(c.text));
    EXPECT_EQ(got, c.color) << c.text << " gave " << got.red << "," << got.green << "," << got.blue;
}

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kSilver{192, 192, 192};
constexpr Rgb kLime{0, 255, 0};
constexpr Rgb kSky{166, 202, 240};
constexpr Rgb kYellow{255, 255, 0};

// The cases show 土 winning over 火, and 水 over 金 and 木. They also show 火 winning over 金 and 木, and
// 木 over 金, whatever order the text uses. A text with no element, such as 同气 or the empty string,
// gives red.
INSTANTIATE_TEST_SUITE_P(Precedence, ElementColorTest,
    testing::Values(ColorCase{"", kRed}, ColorCase{"同气", kRed}, ColorCase{"少商金", kSilver},
        ColorCase{"太角木", kLime}, ColorCase{"太阳寒水", kSky}, ColorCase{"少阴君火", kRed},
        ColorCase{"太宫土", kYellow}, ColorCase{"火生土", kYellow}, ColorCase{"土生火", kYellow},
        ColorCase{"金生水", kSky}, ColorCase{"水生金", kSky}, ColorCase{"火克金", kRed}, ColorCase{"金克木", kLime},
        ColorCase{"水生木", kSky}, ColorCase{"木火", kRed}, ColorCase{"金木水火土", kYellow},
        ColorCase{"客水胜主·从", kSky}));

} // namespace
