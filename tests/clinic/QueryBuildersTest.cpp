/*
 * Checks the clinic's search builders by the exact SQL text they produce. Each case pairs a
 * builder with criteria keyed by row name and the whole statement it must return, assembled from
 * shared base, order and fragment strings. A second test looks up each query kind by name and
 * counts its rows. A third runs CheckQueryCriteria over number and date values to see which are
 * refused, and requires each refusal message to name the row it refused.
 */
#include "clinic/queries/QueryBuilders.h"

#include <gtest/gtest.h>

namespace {

// One builder case: build is called with criteria, and the result must equal expected character
// for character, so even a changed space in a builder fails it; name only labels the failure.
struct BuilderCase
{
    const char* name;
    QueryBuilder build;
    QueryCriteria criteria;
    QString expected;
};

// The always-true 1=1 lets every criterion fragment begin with " and " whether or not it is the
// first one; the trailing space plus that leading space gives the double blanks the expected texts
// carry.
const QString drugBase = QStringLiteral(
    "select a.*,b.类别名称,b.一级科目名 from 药品表 as a,类别表 as b where a.类别ID=Cstr(b.ID) and 1=1 ");
// Library templates are the rows whose 单据号 is null, the reverse of the history base below; the
// double blank after 药方主表 is part of the text the builder must match.
const QString libraryBase = QStringLiteral(
    "select a.*,b.类别名称,b.一级科目名 from 药方主表  as a,类别表 as b where a.类别ID=Cstr(b.ID) and 1=1 and a.单据号 is null ");
// 病历编号 comes from a subquery in the select list, so the WHERE clause cannot filter on it; when
// that row is set, the history case wraps this statement in "select * from (...) as 药方" and
// filters outside.
const QString historyBase = QStringLiteral(
    "select 药方主表.*,(select 病历编号 from 病历表 where 病历表.ID=药方主表.病历ID) as 病历编号 from 药方主表 where 1=1 and 单据号 is not null ");
// Totals multiply each line's 数量 and 小计 by its prescription's 剂数, so a line on a 7-dose
// prescription counts seven times.
const QString usageSelect
    = QStringLiteral("select b.药品名,b.规格,b.单位,sum(b.数量*a.剂数) as 总数量,sum(b.小计*a.剂数) as 总金额 ");
const QString usageFrom = QStringLiteral(
    " from 药方主表 as a,药方从表 as b where b.药方主表ID=Cstr(a.ID) and a.单据号 is not null and 1=1 ");
// Usage has no separate order constant: the group clause already ends with its own order by name,
// 规格 and unit.
const QString usageGroup = QStringLiteral(" group by b.药品名,b.规格,b.单位 order by b.药品名,b.规格,b.单位");
const QString recordBase = QStringLiteral("select * from 病历表 where 1=1 ");
// Each search names its order: the one the file's engine gave unasked, which
// a server would not keep.
const QString drugOrder = QStringLiteral(" order by b.ID, a.ID");
const QString libraryOrder = QStringLiteral(" order by a.ID");
const QString historyOrder = QStringLiteral(" order by +ID");
const QString recordOrder = QStringLiteral(" order by +ID");

// The suffix differs by drug row because the history builder closes rows 1 and 3 with "')) )" and
// row 2 with "')))". The value must arrive already quote-escaped, as in "O''x".
QString historyDrug(const QString& v, const QString& suffix)
{
    return QStringLiteral(" and ((exists (select 1 from 药方从表  where 药方主表ID=Cstr(药方主表.ID) and 药品名='") + v
        + suffix;
}
// A template matches a drug if one of its lines names it exactly. It also matches if its 说明2
// contains the name and it has no row in 药方项转换表. As with historyDrug, the caller passes the value
// already escaped.
QString libraryDrug(const QString& v)
{
    return QStringLiteral(" and ((exists (select 1 from 药方从表  where 药方主表ID=Cstr(a.ID) and 药品名='") + v
        + QStringLiteral("')) or (a.说明2 like '%") + v
        + QStringLiteral("%' and not exists (select 1 from 药方项转换表 where 药方主表ID=Cstr(a.ID))))");
}

// Grouped by builder. Each "every row" case fills every criterion of its kind, which fixes the
// order the fragments must appear in. A "none" case shows the bare base plus order.
std::vector<BuilderCase> cases()
{
    // Quoting rules these cases hold: a single quote is always doubled. Inside a like pattern a
    // backslash is doubled and the pattern gains escape '\'. Typed % and _ stay wildcards, as
    // "50%_" shows. An equality test keeps a backslash as typed, as the library backslash case
    // shows.
    return {
        // The drug query: every row, in table order.
        {"drug none", &BuildDrugQuery, {}, drugBase + drugOrder},
        {"drug every row", &BuildDrugQuery,
            {{"药品名", "黄芪"}, {"单位", "g"}, {"规格", "饮片"}, {"品种", "中药饮片"}, {"买入单价大于", "1"},
                {"买入单价小于", "2"}, {"卖出单价大于", "10"}, {"卖出单价小于", "10"}, {"说明", "补"},
                {"库存量大于", "0"}, {"库存量小于", "500"}, {"输入码", "DG"}, {"类别名称", "中药"},
                {"一级科目名", "补虚药"}},
            drugBase
                + " and a.药品名 like '%黄芪%' and a.单位 like '%g%' and a.规格 like '%饮片%' and a.品种 like '%中药饮片%'"
                  " and a.买入单价 >=1 and a.买入单价 <=2 and a.卖出单价 >= 10 and a.卖出单价 <= 10 and a.说明 like '%补%'"
                  " and a.库存量>=0 and a.库存量<=500 and a.输入码 like 'DG%' and b.类别名称 like '%中药%' and b.一级科目名 like '%补虚药%'"
                + drugOrder},
        {"drug blank counts, quote escaped, wildcards kept", &BuildDrugQuery,
            {{"药品名", " "}, {"说明", "O'Neil\\ 50%_"}},
            drugBase + " and a.药品名 like '% %' and a.说明 like '%O''Neil\\\\ 50%_%' escape '\\'" + drugOrder},
        {"drug backslash in the input code prefix", &BuildDrugQuery, {{"输入码", "D\\G"}},
            drugBase + " and a.输入码 like 'D\\\\G%' escape '\\'" + drugOrder},

        // The library query.
        {"library none", &BuildLibraryQuery, {}, libraryBase + libraryOrder},
        {"library every row", &BuildLibraryQuery,
            {{"药方名", "汤"}, {"说明", "经典"}, {"一级科目名", "补益"}, {"含药品名1", "黄芪"}, {"含药品名2", "当归"},
                {"含药品名3", "白术"}, {"药品备注", "先煎"}},
            libraryBase + " and a.药方名 like '%汤%' and a.说明 like '%经典%' and b.一级科目名  like '%补益%'"
                + libraryDrug("黄芪") + libraryDrug("当归") + libraryDrug("白术")
                + " and ((exists (select 1 from 药方从表  where 药方主表ID=Cstr(a.ID) and 备注 like '%先煎%')))"
                + libraryOrder},
        {"library quote", &BuildLibraryQuery, {{"含药品名2", "a'b"}}, libraryBase + libraryDrug("a''b") + libraryOrder},
        {"library backslash: equal as typed, like escaped", &BuildLibraryQuery, {{"含药品名1", "a\\b"}},
            libraryBase
                + " and ((exists (select 1 from 药方从表  where 药方主表ID=Cstr(a.ID) and 药品名='a\\b'))"
                  " or (a.说明2 like '%a\\\\b%' escape '\\'"
                  " and not exists (select 1 from 药方项转换表 where 药方主表ID=Cstr(a.ID))))"
                + libraryOrder},

        // The history query: appended in its own order, not the row order.
        {"history none", &BuildHistoryQuery, {}, historyBase + historyOrder},
        {"history blank dates do not count", &BuildHistoryQuery, {{"开方日期起", kBlankDate}, {"开方日期止", ""}},
            historyBase + historyOrder},
        {"history every row", &BuildHistoryQuery,
            {{"病人姓名", "张"}, {"开方日期起", "2024-01-05"}, {"开方日期止", "2024-01-05"}, {"性别", "女"},
                {"年龄", "30"}, {"医师", "李"}, {"医嘱", "忌"}, {"用法用量", "水煎"}, {"单据号", "C2024"},
                {"剂数", "7"}, {"扣减库存次数", "1"}, {"含药品名1", "黄芪"}, {"含药品名2", "当归"},
                {"含药品名3", "白术"}, {"病历编号", "12"}, {"药品备注", "后下"}},
            "select * from (" + historyBase
                + " and 姓名 like '%张%' and 性别 like '%女%' and 年龄 like '%30%' and 医师 like '%李%' and 医嘱 like '%忌%'"
                  " and 用法用量 like '%水煎%' and 单据号 like '%C2024%' and 日期 >= '2024-01-05' and 日期 <= '2024-01-05 23:59:59'"
                  " and 剂数 =7 and 扣减库存次数 =1"
                + historyDrug("黄芪", "')) )") + historyDrug("当归", "')))") + historyDrug("白术", "')) )")
                + " and ((exists (select 1 from 药方从表  where 药方主表ID=Cstr(药方主表.ID) and 备注 like '%后下%')) )"
                + ") as 药方 where  病历编号  like '%12%'" + historyOrder},
        {"history drug 2 alone", &BuildHistoryQuery, {{"含药品名2", "O'x"}},
            historyBase + historyDrug("O''x", "')))") + historyOrder},
        {"history end date alone", &BuildHistoryQuery, {{"开方日期止", "2023-12-31"}},
            historyBase + " and 日期 <= '2023-12-31 23:59:59'" + historyOrder},
        {"history backslash in the record number and the note", &BuildHistoryQuery,
            {{"病历编号", "T\\1"}, {"药品备注", "\\"}},
            "select * from (" + historyBase
                + " and ((exists (select 1 from 药方从表  where 药方主表ID=Cstr(药方主表.ID) and 备注 like '%\\\\%' escape '\\')) )"
                + ") as 药方 where  病历编号  like '%T\\\\1%' escape '\\'" + historyOrder},

        // The usage statistics.
        {"usage none", &BuildUsageQuery, {}, usageSelect + usageFrom + usageGroup},
        {"usage dates and note", &BuildUsageQuery,
            {{"开方日期起", "2024-03-01"}, {"开方日期止", "2024-03-31"}, {"药品备注", "包煎"}},
            usageSelect + usageFrom
                + " and a.日期 >= '2024-03-01' and a.日期 <= '2024-03-31 23:59:59' and  b.备注 like '%包煎%'"
                + usageGroup},
        {"usage three filters", &BuildUsageQuery,
            {{"药品名1", "黄芪"}, {"药品名1规格", "饮片"}, {"药品名1单位", "g"}, {"药品名2", "当归"},
                {"药品名3单位", "克"}},
            usageSelect + usageFrom
                + " and (1=2   or (1=1  and b.药品名='黄芪' and b.规格='饮片' and b.单位='g')  or (1=1  and b.药品名='当归')"
                  "  or (1=1  and b.单位='克'))"
                + usageGroup},
        {"usage second filter only, quote", &BuildUsageQuery, {{"药品名2规格", "10'g"}},
            usageSelect + usageFrom + " and (1=2   or (1=1  and b.规格='10''g'))" + usageGroup},
        {"usage backslash in the note", &BuildUsageQuery, {{"药品备注", "包\\煎"}},
            usageSelect + usageFrom + " and  b.备注 like '%包\\\\煎%' escape '\\'" + usageGroup},

        // The record query.
        {"record none", &BuildRecordQuery, {}, recordBase + recordOrder},
        {"record every row", &BuildRecordQuery,
            {{"病人姓名", "王"}, {"首诊日期起", "2020-02-29"}, {"首诊日期止", "2020-03-01"}, {"性别", "男"},
                {"年龄", "4"}, {"药物过敏史", "青霉素"}, {"联系方式", "138"}, {"主诉", "咳嗽"}, {"病史", "高血压"},
                {"体检", "舌红"}, {"诊断", "感冒"}, {"处理意见", "汤剂"}, {"复诊记录", "复诊"}, {"病历编号", "T2020"},
                {"身份证号", "3301"}},
            recordBase
                + " and 姓名 like '%王%' and 性别 like '%男%' and 年龄 like '%4%' and 药物过敏史 like '%青霉素%' and 联系方式 like '%138%'"
                  " and 主诉 like '%咳嗽%' and 病史 like '%高血压%' and 首诊日期 >= '2020-02-29' and 首诊日期 <= '2020-03-01 23:59:59'"
                  " and 体检 like '%舌红%' and 诊断 like '%感冒%' and 处理意见 like '%汤剂%' and 复诊记录 like '%复诊%'"
                  " and 病历编号 like '%T2020%' and 身份证号 like '%3301%'"
                + recordOrder},
        {"record quote and percent sign in a value", &BuildRecordQuery, {{"主诉", "%1'%2"}},
            recordBase + " and 主诉 like '%%1''%2%'" + recordOrder},
        {"record backslash and quote", &BuildRecordQuery, {{"主诉", "头痛\\'发"}},
            recordBase + " and 主诉 like '%头痛\\\\''发%' escape '\\'" + recordOrder},
    };
}

// Runs every case and compares whole strings; one mismatch reports the case name without stopping
// the others.
TEST(QueryBuilders, ProduceTheExactTexts)
{
    for (const BuilderCase& c : cases())
        EXPECT_EQ(c.build(c.criteria), c.expected) << c.name;
}

// The row counts equal the criteria used in the "every row" cases: 14 for drugs, 7 for templates,
// 16 for history and 15 for records. Usage has 12 rows: two dates, the note, and three filters of
// name, 规格 and unit.
TEST(QueryBuilders, EveryKindNamesItsRowsAndBuilder)
{
    const std::pair<const char*, int> expected[]
        = {{"drugs", 14}, {"templates", 7}, {"history", 16}, {"usage", 12}, {"records", 15}};
    for (const auto& [name, rows] : expected) {
        const QueryKind* kind = QueryKindNamed(QString::fromUtf8(name));
        ASSERT_NE(kind, nullptr) << name;
        EXPECT_EQ(kind->rows.size(), rows) << name;
        EXPECT_NE(kind->build, nullptr);
    }
    EXPECT_EQ(QueryKindNamed("nothing"), nullptr);
    // Rows are reached by position and carry their object names, so reordering a kind's rows fails
    // these two checks.
    EXPECT_EQ(HistoryQueryKind().rows[1].objectName, "CreateDateEdit");
    EXPECT_EQ(UsageQueryKind().rows.last().objectName, "bsSkinEdit1");
}

// Numbers may be blank-padded and signed or start with a point. An exponent such as "1e3" or any
// SQL text is refused in a number row, yet "1 or 1=1" is accepted in a text row. For dates,
// 2024-02-29 is a valid leap day but 2023-02-29 and month 13 are refused. The blank mask counts as
// empty, while a half-filled mask is refused.
TEST(QueryBuilders, NumbersAndDatesAreCheckedBeforeAnySql)
{
    struct Check
    {
        const QueryKind& kind;
        QueryCriteria criteria;
        bool accepted;
    };
    const Check checks[] = {
        {HistoryQueryKind(), {{"剂数", "7"}}, true},
        {HistoryQueryKind(), {{"剂数", " 7 "}}, true},
        {DrugQueryKind(), {{"卖出单价大于", "12.5"}, {"库存量小于", "-1"}, {"买入单价小于", ".5"}}, true},
        {HistoryQueryKind(), {{"剂数", "1 or 1=1"}}, false},
        {HistoryQueryKind(), {{"扣减库存次数", "x"}}, false},
        {DrugQueryKind(), {{"库存量大于", "1e3"}}, false},
        {DrugQueryKind(), {{"药品名", "1 or 1=1"}}, true}, // a text criterion is a literal
        {HistoryQueryKind(), {{"开方日期起", "2024-02-29"}}, true},
        {HistoryQueryKind(), {{"开方日期起", kBlankDate}}, true},
        {HistoryQueryKind(), {{"开方日期起", "2023-02-29"}}, false},
        {HistoryQueryKind(), {{"开方日期止", "2024-1 -  "}}, false},
        {RecordQueryKind(), {{"首诊日期起", "2024-13-01"}}, false},
        {UsageQueryKind(), {{"开方日期止", "2024-01-3 "}}, true},
    };
    // An empty message means accepted. Only the first criterion's value labels a failure, so for a
    // multi-row check the message is matched against its first key alone.
    for (const Check& check : checks) {
        const QString message = CheckQueryCriteria(check.kind, check.criteria);
        EXPECT_EQ(message.isEmpty(), check.accepted) << check.criteria.first().toStdString();
        if (!check.accepted) {
            EXPECT_TRUE(message.contains(check.criteria.firstKey())) << message.toStdString();
        }
    }
    // Single-digit months and days are padded to two digits, the form the date bounds in the query
    // texts use.
    EXPECT_EQ(NormalizedDate("2024-1-3"), "2024-01-03");
}

} // namespace
