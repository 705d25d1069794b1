// The statements the calculator sends, recorded from the engine itself: their
// texts (spacing included) and their order are part of the program's
// contract with its database, so a test compares them character for
// character. Transaction control is left out of the record.
#include "CoreTestFixture.h"

#include "calculator/core/CellAnalysis.h"
#include "calculator/core/SolarCalendar.h"
#include "calculator/core/WholeYearAnalysis.h"
#include "calculator/core/YearQueries.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Collects the text of every statement the connection runs while it lives.
class StatementLog
{
public:
    // Recording runs from construction to destruction, so the log is created just before the calls
    // under test and read afterwards.
    explicit StatementLog(Database& db)
        : m_db(db)
    {
        // With SQLITE_TRACE_STMT, onStatement runs as each statement starts, with this log as
        // context and the unexpanded SQL text. Parameters therefore show as placeholders, and a
        // statement run twice is logged twice.
        sqlite3_trace_v2(m_db.handle(), SQLITE_TRACE_STMT, &StatementLog::onStatement, this);
    }
    // A zero mask and a null callback remove the trace, so the connection never calls back into a
    // destroyed log.
    ~StatementLog() { sqlite3_trace_v2(m_db.handle(), 0, nullptr, nullptr); }
    // Not copyable, because the trace context is this object's address.
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    QStringList statements() const { return m_statements; }

private:
    // For statement traces the fourth argument is the UTF-8 SQL text. A text is dropped only when
    // it equals one of the three transaction commands in full.
    static int onStatement(unsigned, void* context, void*, void* text)
    {
        const QString sql = QString::fromUtf8(static_cast<const char*>(text));
        static const QStringList transactionControl{
            QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK")};
        if (!transactionControl.contains(sql))
            static_cast<StatementLog*>(context)->m_statements << sql;
        return 0;
    }

    Database& m_db;
    QStringList m_statements;
};

// Fields are in SolarTermDays order. For 2013, 大寒 falls on January 20 and 立冬 on November 7.
constexpr SolarTermDays k2013{20, 20, 21, 5, 22, 23, 23, 7, 22};
constexpr SolarTermDays k2014{20, 21, 21, 6, 23, 23, 23, 7, 22};

class SqlTextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // 2014 is needed because the final movement and qi of 2013 end at 2014's January
        // zhongqiday, the 2014-1-20 in the expected texts.
        addCalendarYear(db, 2013, k2013);
        addCalendarYear(db, 2014, k2014);
    }
    // Each test gets a fresh in-memory fixture.
    Database db = MakeTamsorFixture();
};

TEST_F(SqlTextTest, GregorianSpansReadAndWriteInTheirOrder)
{
    StatementLog log(db);
    WriteGregorianSpans(db, 2013);
    auto read = [](const char* column, int year, int month) {
        return QStringLiteral("select %1 from calendar where nian=%2 and jieqimonth=%3")
            .arg(QLatin1String(column))
            .arg(year)
            .arg(month);
    };
    auto update = [](const char* table, const char* column, const char* value) {
        return QStringLiteral("update %1 set %2='%3' where 属性='公历'")
            .arg(QLatin1String(table), QString::fromUtf8(column), QString::fromUtf8(value));
    };
    // Each date is the day read just before it, shifted by the fixture's 交司 offset. 二运 is March 20
    // plus thirteen days, giving 2013-4-2; 三运 is June 5 plus ten, 四运 August 23 plus seven, and 终运
    // November 7 plus four. January 2013 is read once for each table.
    const QStringList expected{
        read("zhongqiday", 2013, 1),
        read("zhongqiday", 2014, 1),
        update("yun", "初运", "2013-1-20"),
        read("zhongqiday", 2013, 3),
        update("yun", "二运", "2013-4-2"),
        read("jieqiday", 2013, 6),
        update("yun", "三运", "2013-6-15"),
        read("zhongqiday", 2013, 8),
        update("yun", "四运", "2013-8-30"),
        read("jieqiday", 2013, 11),
        update("yun", "终运", "2013-11-11到2014-1-20"),
        read("zhongqiday", 2013, 1),
        update("qi", "初气", "2013-1-20"),
        read("zhongqiday", 2013, 3),
        update("qi", "气二", "2013-3-20"),
        read("zhongqiday", 2013, 5),
        update("qi", "气三", "2013-5-21"),
        read("zhongqiday", 2013, 7),
        update("qi", "气四", "2013-7-22"),
        read("zhongqiday", 2013, 9),
        update("qi", "气五", "2013-9-23"),
        read("zhongqiday", 2013, 11),
        update("qi", "终气", "2013-11-22到2014-1-20"),
    };
    EXPECT_EQ(log.statements(), expected);
}

TEST_F(SqlTextTest, YearSummaryAndGridsAsWritten)
{
    StatementLog log(db);
    // One call makes two statements: 岁运 from yun by stem, and 气三 and 终气 from Qi by branch.
    LoadYearSummary(db, QStringLiteral("甲"), QStringLiteral("子"));
    LoadAllMovementRows(db);
    LoadAllQiRows(db);
    LoadMovementRows(db, QStringLiteral("甲"));
    LoadQiRows(db, QStringLiteral("子"));
    // Only "order" is quoted; the missing blanks before union and as stay.
    const QStringList expected{
        QStringLiteral("select 岁运 from yun where 属性='客运' and 年干='甲'"),
        QStringLiteral("select 气三,终气 from Qi where 属性='客气' and 年支='子'"),
        QStringLiteral("select * from  YUN"),
        QStringLiteral("select * from   QI"),
        QStringLiteral("select * from (select * from yun where 属性='公历'union select * from yun where "
                       "属性='交司'union select * from yun where 年干='甲'union select * from yun where "
                       "属性='分析')as www order by www.\"order\""),
        QStringLiteral("select * from (select * from qi where 属性='公历'union select * from qi where "
                       "属性='交司'union select * from qi where 属性='司天在泉'union select * from qi where "
                       "属性='主气'union select * from qi where (属性='客气' or 属性='分析') and "
                       "(年支='子'))as www order by www.\"order\""),
    };
    EXPECT_EQ(log.statements(), expected);
}

TEST_F(SqlTextTest, WholeYearAnalysisRunsItsSixLookups)
{
    // Spans are written before logging starts, so only the analysis lookups are recorded.
    const LoadedYear year = WriteGregorianSpans(db, 2013);
    YearSummary summary;
    summary.YearMovement = QStringLiteral("少徵火");
    summary.SitianQi = QStringLiteral("厥阴风木");
    summary.ZaiquanQi = QStringLiteral("少阳相火");
    StatementLog log(db);
    const WholeYearAnalysis a = AnalyseWholeYear(db, year, summary);
    // 癸 and 巳 name the year 2013, and 丙 names the day 2013-1-20, as the stem tests confirm. The
    // third key is read back from the result, while the fourth is the summary's YearMovement.
    const QStringList expected{
        QStringLiteral("select * from 甲子表 where 天干='癸' and 地支='巳'"),
        QStringLiteral("select * from 天干合 where 年干='癸' and 日干='丙'"),
        QStringLiteral("select * from 五运胜复 where 五运='") + a.threeKindsKey + QStringLiteral("'"),
        QStringLiteral("select * from 五运胜复 where 五运='少徵火'"),
        QStringLiteral("select * from 司天在泉 where 司天在泉='司天' and 三阴三阳='厥阴风木'"),
        QStringLiteral("select * from 司天在泉 where 司天在泉='在泉' and 三阴三阳='少阳相火'"),
    };
    EXPECT_EQ(log.statements(), expected);
}

TEST_F(SqlTextTest, CellAnalysesAsWritten)
{
    StatementLog log(db);
    // A 主运 cell makes one 五运胜复 lookup by its value and a 客气 cell one 六气胜复 lookup. The 分析 cell
    // makes five QI reads, and only the 主气治则 read ignores the branch.
    AnalyseClickedCell(
        db, {QStringLiteral("主运"), QStringLiteral("初运"), QStringLiteral("太角木")}, QStringLiteral("子"));
    AnalyseClickedCell(
        db, {QStringLiteral("客气"), QStringLiteral("气三"), QStringLiteral("少阴君火")}, QStringLiteral("子"));
    AnalyseClickedCell(
        db, {QStringLiteral("分析"), QStringLiteral("初气"), QStringLiteral("客水生主")}, QStringLiteral("子"));
    // Three blanks before "and", two after: part of the statements.
    const QStringList expected{
        QStringLiteral("select * from 五运胜复 where 五运='太角木'"),
        QStringLiteral("select * from 六气胜复 where 六气='少阴君火'"),
        QStringLiteral("select * from QI where 属性='司天客主分析'   and  年支='子'"),
        QStringLiteral("select * from QI where 属性='在泉客主分析'   and  年支='子'"),
        QStringLiteral("select * from QI where 属性='主气治则'"),
        QStringLiteral("select * from QI where 属性='客气治则'   and  年支='子'"),
        QStringLiteral("select * from QI where 属性='运气合治'   and  年支='子'"),
    };
    EXPECT_EQ(log.statements(), expected);
}

} // namespace
