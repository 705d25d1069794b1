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
        {"dg", QDate(2026, 6, 1), {"当归", "地骨皮", "丁公藤", "大高良姜", "独根"}},
        // A day later 丁公藤's use has left the year.
        // Among equal use what is in stock comes first (独根 has none).
        {"DG", QDate(2026, 6, 2), {"当归", "地骨皮", "大高良姜", "丁公藤", "独根"}},
        // Nothing used: exact code, then in stock, then pinyin order of the codes.
        {"DG", QDate(2030, 1, 1), {"当归", "大高良姜", "地骨皮", "丁公藤", "独根"}},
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

// A drug's grades stand together, the name ranked by its best grade; within
// it the most used grade first, then one in stock.
TEST_F(DrugLookup, GradesOfADrugStandTogether)
{
    db.execScript("insert into 药品表 (ID, 类别ID, 药品名, 规格, 单位, 卖出单价, 库存量, 输入码) values"
                  " (20, '1', '甘草', '片', '克', 0.2, 0, 'GC'), (21, '1', '广陈皮', '', '克', 0.2, 20, 'GCP'),"
                  " (22, '1', '甘草', '粉', '克', 0.2, 10, 'GC'), (23, '1', '甘草', '蜜炙', '克', 0.2, 5, 'GC'),"
                  " (24, '1', '钩藤', '', '克', 0.2, 9, 'GT');"
                  "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量) values"
                  " ('10', '甘草', '蜜炙', '克', 1), ('10', '甘草', '蜜炙', '克', 1), ('10', '广陈皮', '', '克', 1),"
                  " ('10', '钩藤', '', '克', 1), ('10', '钩藤', '', '克', 1), ('10', '钩藤', '', '克', 1);");
    const auto ranked = [&](const char* code) {
        QStringList found;
        for (const InputCodeMatch& match : LookupInputCode(db, QString::fromUtf8(code), LoadDrugUseCounts(db, QDate(2026, 6, 1))))
            found << match.name + match.grade;
        return found;
    };
    EXPECT_EQ(ranked("GC"), QStringList({"甘草蜜炙", "甘草粉", "甘草片", "广陈皮"}));
    // 钩藤 used most; 甘草's best grade (2) before 广陈皮 (1), its grades together.
    EXPECT_EQ(ranked("G"), QStringList({"钩藤", "甘草蜜炙", "甘草粉", "甘草片", "广陈皮"}));
}

// A prefix of the full reading finds as the initials do; fewer than two
// letters, or anything but letters, reads only as a code.
TEST_F(DrugLookup, FullPinyinFindsAsInitialsDo)
{
    db.execScript("insert into 药品表 (ID, 类别ID, 药品名, 规格, 单位, 卖出单价, 库存量, 输入码) values"
                  " (30, '1', '党参', '', '克', 0.2, 10, 'DS'), (31, '1', '白术', '', '克', 0.2, 10, 'BZ'),"
                  " (32, '1', '厚朴', '', '克', 0.2, 10, 'HP'), (33, '1', '白术', '炒', '克', 0.2, 10, 'BZ');");
    struct Case
    {
        const char* typed;
        QStringList names;
    };
    const Case cases[] = {
        {"dangs", {"党参"}},
        {"DANGSHEN", {"党参"}},
        {"dang", {"当归", "党参"}},
        {"baizhu", {"白术", "白术"}},
        {"baiz", {"白术", "白术"}},
        {"houpo", {"厚朴"}},
        {"houpu", {}},
        {"ds", {"党参"}}, // the code; no reading begins with "ds"
    };
    for (const Case& c : cases) {
        const QList<InputCodeMatch> found = LookupInputCode(db, QString::fromUtf8(c.typed));
        QStringList names;
        for (const InputCodeMatch& match : found)
            names << match.name;
        EXPECT_EQ(names, c.names) << c.typed;
    }
    // Two grades of one name found by reading are captioned with 规格.
    EXPECT_EQ(LookupInputCode(db, QStringLiteral("baizhu")).value(0).sameNameCount, 2);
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
