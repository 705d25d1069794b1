// The choice list of an input code: its order (exact codes, the clinic's
// use in the year before a given day, pinyin order) and what the entries carry.
#include "clinic/db/ClinicSchema.h"
#include "clinic/lines/DrugLookup.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

class DrugLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        createClinicSchema(db);
        // Stored in an order unlike the wanted one, so that the engine's
        // order cannot pass for the ranking.
        db.execScript(
            "insert into 药品表 (ID, 类别ID, 药品名, 规格, 单位, 卖出单价, 库存量, 输入码) values"
            " (1, '1', '丁公藤', '', '克', 0.4, 10, 'DGT'),"
            " (2, '1', '大高良姜', '', '克', 0.2, 5, 'DGLJ'),"
            " (3, '1', '地骨皮', '', '克', 0.3, 40, 'DGP'),"
            " (4, '1', '独根', '', '克', 0.1, 0, 'DGA'),"
            " (5, '1', '当归', '', '克', 0.5, 30, 'DG'),"
            " (6, '1', '黄芪', '', '克', 0.36, 25, 'HQ');"
            // Saved prescriptions (with 单据号) inside and outside the year
            // before 2026-06-01, and a library template (no 单据号).
            "insert into 药方主表 (ID, 单据号, 日期) values (10, 'C1', '2026-05-30 09:00'),"
            " (11, 'C2', '2025-06-01 08:00'), (12, 'C3', '2025-05-31 23:59'), (13, null, '2026-05-01 10:00');"
            "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量) values"
            " ('10', '地骨皮', '', '克', 10), ('11', '地骨皮', '', '克', 10), ('11', '丁公藤', '', '克', 3),"
            " ('12', '独根', '', '克', 1), ('12', '独根', '', '克', 1), ('12', '独根', '', '克', 1),"
            " ('13', '大高良姜', '', '克', 1), ('13', '大高良姜', '', '克', 1), ('13', '大高良姜', '', '克', 1);");
    }

    QStringList namesFor(const QString& code, const QDate& day)
    {
        QStringList names;
        for (const InputCodeMatch& match : LookupInputCode(db, code, LoadDrugUseCounts(db, day)))
            names << match.name;
        return names;
    }

    Database db = Database::openInMemory();
};

TEST_F(DrugLookup, ExactCodeFirstThenTheYearsUseThenPinyinOrder)
{
    struct Case
    {
        const char* code;
        QDate day;
        QStringList names;
    };
    const Case cases[] = {
        // 地骨皮 twice in the year, 丁公藤 once (on its first day); 独根 only
        // the day before the year began, 大高良姜 only in a template.
        {"dg", QDate(2026, 6, 1), {"当归", "地骨皮", "丁公藤", "独根", "大高良姜"}},
        // A day later 丁公藤's use has left the year.
        {"DG", QDate(2026, 6, 2), {"当归", "地骨皮", "独根", "大高良姜", "丁公藤"}},
        // Nothing used: exact code, then pinyin order of the codes.
        {"DG", QDate(2030, 1, 1), {"当归", "独根", "大高良姜", "地骨皮", "丁公藤"}},
        // An exact code stands first even against more use.
        {"DGP", QDate(2026, 6, 1), {"地骨皮"}},
        {"dgt ", QDate(2026, 6, 1), {"丁公藤"}},
        {"X", QDate(2026, 6, 1), {}},
    };
    for (const Case& c : cases) {
        QStringList expected;
        for (const QString& name : c.names)
            expected << name;
        EXPECT_EQ(namesFor(QString::fromUtf8(c.code), c.day), expected)
            << c.code << " " << c.day.toString().toStdString();
    }
}

TEST_F(DrugLookup, EntriesCarryPriceAndStock)
{
    const QList<InputCodeMatch> found = LookupInputCode(db, QStringLiteral("DGP"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].sellingPrice, *Decimal4::parse("0.3"));
    EXPECT_EQ(found[0].stock, Decimal4::fromInteger(40));
    EXPECT_EQ(found[0].inputCode, QStringLiteral("DGP"));
}

TEST_F(DrugLookup, UseCountsAreKeyedByNameGradeAndUnit)
{
    const DrugUseCounts uses = LoadDrugUseCounts(db, QDate(2026, 6, 1));
    EXPECT_EQ(uses.countOf(QStringLiteral("地骨皮"), QString(), QStringLiteral("克")), 2);
    EXPECT_EQ(uses.countOf(QStringLiteral("地骨皮"), QStringLiteral("片"), QStringLiteral("克")), 0);
    EXPECT_EQ(uses.countOf(QStringLiteral("独根"), QString(), QStringLiteral("克")), 0);
    EXPECT_EQ(uses.countOf(QStringLiteral("大高良姜"), QString(), QStringLiteral("克")), 0);
}

} // namespace
