// The five searches and the input-code lookup run against data: a backslash
// typed into a criterion finds exactly the rows holding that backslash, and
// the rows come in a named order (the one each search has always shown),
// not in whatever order the engine's plan happens to read them.
#include "clinic/db/ClinicSchema.h"
#include "clinic/lines/DrugLookup.h"
#include "clinic/queries/QueryBuilders.h"
#include "tests/support/ClinicTestDatabases.h"

#include <gtest/gtest.h>

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

class SearchRows : public ::testing::TestWithParam<TestEngine>
{
protected:
    void SetUp() override
    {
        REQUIRE_ENGINE(GetParam());
        fresh.emplace(GetParam());
        db = fresh->open();
        // Entered in an order that differs from their dates, names and
        // categories, so that an order left to the engine's plan shows.
        db.execScript(R"sql(
insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '中药', '补虚药'), (2, '中药', '解表药'), (3, '药方库', '经方');
insert into 药品表 (ID, 类别ID, 药品名, 规格, 单位, 输入码, 说明) values
 (1, '2', '麻黄', '饮片', '克', 'MH', 'a\b'),
 (2, '1', '黄芪', '饮片', '克', 'HQ', 'a\\b'),
 (3, '2', '桂枝', '饮片', '克', 'X\Y', 'ab'),
 (4, '1', '黄芩', '饮片', '克', 'HQ', 'a%b'),
 (5, '1', '黄芪', '片', '克', 'HQ', 'A\B');
insert into 病历表 (ID, 病历编号, 姓名, 首诊日期, 主诉) values
 (1, 'T2024\01', '张三', '2024-03-01 09:00:00', '头痛\发热'),
 (2, 'T202402', '李四', '2024-01-01 09:00:00', '头痛发热'),
 (3, 'T202403', '王五', '2024-02-01 09:00:00', '咳嗽');
insert into 药方主表 (ID, 类别ID, 药方名, 说明2, 单据号, 病历ID, 姓名, 日期, 剂数) values
 (1, '3', '甲方', 'a\b9克', null, null, null, null, null),
 (2, '3', '乙方', 'ab9克', null, null, null, null, null),
 (3, null, null, null, 'C3', 2, '李四', '2024-03-03 10:00', 1),
 (4, null, null, null, 'C4', 1, '张三', '2024-03-01 10:00', 2),
 (5, null, null, null, 'C5', 3, '王五', '2024-03-02 10:00', 1);
insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量, 备注, 小计) values
 ('3', '黄芪', '饮片', '克', 10, '先煎\', 1),
 ('4', '麻黄', '饮片', '克', 6, '', 1),
 ('4', '黄芪', '饮片', '克', 5, '后下', 1),
 ('5', '桂枝', '饮片', '克', 9, '先煎', 1);
)sql");
        syncIdCounters(db);
    }

    QStringList ids(const QString& sql)
    {
        QStringList found;
        for (const Row& row : db.query(sql).rows)
            found << row.text("ID");
        return found;
    }

    std::optional<FreshClinicDatabase> fresh;
    Database db = Database::openInMemory();
};

TEST_P(SearchRows, ABackslashInACriterionFindsItselfOnly)
{
    struct Case
    {
        const char* name;
        QueryBuilder build;
        QueryCriteria criteria;
        QStringList expected;
    };
    const Case cases[] = {
        {"one backslash", &BuildDrugQuery, {{u("说明"), u("a\\b")}}, {"5", "1"}}, // A\B too: case-insensitive
        {"two backslashes", &BuildDrugQuery, {{u("说明"), u("a\\\\b")}}, {"2"}},
        {"a lone backslash", &BuildDrugQuery, {{u("说明"), u("\\")}}, {"2", "5", "1"}},
        {"wildcards stay wildcards", &BuildDrugQuery, {{u("说明"), u("a_b")}}, {"4", "5", "1"}},
        {"input code prefix", &BuildDrugQuery, {{u("输入码"), u("x\\")}}, {"3"}},
        {"template line text", &BuildLibraryQuery, {{u("含药品名1"), u("a\\b")}}, {"1"}},
        {"record number, wrapped", &BuildHistoryQuery, {{u("病历编号"), u("4\\0")}}, {"4"}},
        {"line note", &BuildHistoryQuery, {{u("药品备注"), u("煎\\")}}, {"3"}},
        {"complaint", &BuildRecordQuery, {{u("主诉"), u("痛\\发")}}, {"1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(c.build(c.criteria)), c.expected);
    }
    // The statistics group by drug: only the line whose note has the backslash.
    const RowSet usage = db.query(BuildUsageQuery({{u("药品备注"), u("\\")}}));
    ASSERT_EQ(usage.size(), 1);
    EXPECT_EQ(usage[0].text("药品名"), u("黄芪"));
    // The input code typed in a line: upper-cased, then matched as a prefix.
    const QList<InputCodeMatch> matches = LookupInputCode(db, u("x\\"));
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches[0].name, u("桂枝"));
}

TEST_P(SearchRows, RowsComeInTheSearchsOwnOrder)
{
    // Drugs by category, then as entered.
    EXPECT_EQ(ids(BuildDrugQuery({})), (QStringList{"2", "4", "5", "1", "3"}));
    // Prescriptions and records as entered, also when a date criterion lets
    // the engine read them through the date's index.
    EXPECT_EQ(ids(BuildHistoryQuery({{u("开方日期起"), u("2024-03-01")}})), (QStringList{"3", "4", "5"}));
    EXPECT_EQ(ids(BuildHistoryQuery({{u("病历编号"), u("T")}})), (QStringList{"3", "4", "5"}));
    EXPECT_EQ(ids(BuildRecordQuery({{u("首诊日期起"), u("2024-01-01")}})), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(ids(BuildLibraryQuery({})), (QStringList{"1", "2"}));
    // The statistics by drug name, grade and unit.
    QStringList names;
    for (const Row& row : db.query(BuildUsageQuery({})).rows)
        names << row.text("药品名");
    EXPECT_EQ(names, (QStringList{u("桂枝"), u("麻黄"), u("黄芪")}));
    // The input-code list by name, then as entered.
    QStringList codes;
    for (const InputCodeMatch& match : LookupInputCode(db, u("hq")))
        codes << match.id;
    EXPECT_EQ(codes, (QStringList{"4", "2", "5"})); // 黄芩 before 黄芪
}

INSTANTIATE_TEST_SUITE_P(Engines, SearchRows, ::testing::ValuesIn(enginesUnderTest()), engineName);

} // namespace
