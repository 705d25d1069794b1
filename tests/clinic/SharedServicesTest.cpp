/*
 * Checks the clinic's shared helpers with GoogleTest: non-overlapping substring counting, random
 * text drawn from chosen character classes, the SharedValues name/value store and its valueChanged
 * signal, input-code derivation, and three loaders that read a small in-memory clinic database.
 * The ClinicServices fixture builds the schema and seeds categories, drugs and recipe rows before
 * each of its tests, so every loader test reads the same known data.
 */
#include "clinic/common/InputCode.h"
#include "clinic/common/ItemLoaders.h"
#include "clinic/common/SharedValues.h"
#include "clinic/common/TextUtil.h"
#include "clinic/db/ClinicSchema.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Matches are counted left to right without overlap. In "aaa" the first "aa" uses two of the three
// letters, so the count is 1. An empty part counts as 0, not once per position.
TEST(CountOccurrences, CountsWithoutOverlap)
{
    struct Case
    {
        const char* text;
        const char* part;
        int count;
    };
    for (const Case& c : {Case{"aaa", "aa", 1}, Case{"abab", "ab", 2}, Case{"", "a", 0}, Case{"abc", "", 0},
             Case{"【缺货】甘草【缺货】", "【缺货】", 2}, Case{"abc", "d", 0}})
        EXPECT_EQ(CountOccurrences(QString::fromUtf8(c.text), QString::fromUtf8(c.part)), c.count) << c.text;
}

TEST(RandomText, DrawsFromTheChosenClassesOnly)
{
    // With no character class chosen, the last argument comes back unchanged.
    EXPECT_EQ(RandomText(false, false, false, 5, "原样"), QStringLiteral("原样"));
    const QString key = RandomText(true, false, false, 5);
    EXPECT_TRUE(QRegularExpression("^[A-Z]{5}$").match(key).hasMatch()) << key.toStdString();
    // The second and third flags together give lowercase letters and digits, at the requested
    // length.
    EXPECT_TRUE(QRegularExpression("^[a-z0-9]{40}$").match(RandomText(false, true, true, 40)).hasMatch());
}

TEST(SharedValues, BehavesAsANameValueMailbox)
{
    SharedValues values;
    // An unknown name reads as an empty string.
    EXPECT_EQ(values.value("ABCDE"), QString());
    values.setValue("ABCDE", "12");
    EXPECT_EQ(values.value("abcde"), QStringLiteral("12")); // Latin case ignored
    values.setValue("abcde", "-1");
    EXPECT_EQ(values.value("ABCDE"), QStringLiteral("-1"));
    // Setting an empty value removes the entry rather than storing an empty one.
    values.setValue("ABCDE", "");
    EXPECT_FALSE(values.contains("ABCDE"));
}

// A waiting window's continuation: it hears each change once, and dies with
// its context object instead of pumping a nested event loop.
TEST(SharedValues, NotifiesChangesToAContinuationThatDiesWithItsWindow)
{
    SharedValues values;
    QStringList heard;
    auto* window = new QObject;
    // The lambda has window as its context object, so deleting window disconnects it.
    QObject::connect(&values, &SharedValues::valueChanged, window,
        [&heard](const QString& name, const QString& value) { heard << name + "=" + value; });
    values.setValue("ABCDE", ""); // nothing to remove: no change
    values.setValue("ABCDE", "12");
    values.setValue("abcde", "12"); // same value: no change
    values.setValue("abcde", "-1");
    values.setValue("ABCDE", "");
    // Each notification carries the name as the caller spelled it, not as it was first stored.
    EXPECT_EQ(heard, (QStringList{"ABCDE=12", "abcde=-1", "ABCDE="}));
    values.setValue("savelib001", "内科");
    // Clearing reports each removed entry as its name with an empty value.
    values.clear();
    EXPECT_EQ(heard.last(), QStringLiteral("savelib001="));
    delete window;
    values.setValue("FGHIJ", "7"); // the closed window's continuation is gone
    // Five notifications: the three above, then savelib001 being set and then cleared.
    EXPECT_EQ(heard.size(), 5);
}

TEST(InputCode, TrimsAndUpperCases)
{
    EXPECT_EQ(InputCodeOf("  甘草 "), InputCodeOf("甘草"));
    // Tabs, carriage returns and newlines at the ends are trimmed, as well as spaces.
    EXPECT_EQ(InputCodeOf("\t甘草\r\n"), QStringLiteral("GC"));
    // The inner space is dropped too, not only the ends.
    EXPECT_EQ(InputCodeOf("vitamin c"), QStringLiteral("VITAMINC"));
    EXPECT_EQ(InputCodeOf(QString(300, u'a')).size(), 255);
}

class ClinicServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Categories get IDs 1 to 4 in insertion order, and the drug rows' 类别ID values refer to
        // these; 99 names no category. The null, empty and blank 输入码 values are the ones
        // FillMissingInputCodes must fill.
        createClinicSchema(db);
        db.execScript(
            "insert into 类别表 (类别名称, 一级科目名) values ('中药', '解表药'), ('西药', '抗生素'), ('药方库', '经方');"
            "insert into 类别表 (类别名称, 一级科目名) values ('中药', '补益药');"
            "insert into 药品表 (类别ID, 药品名, 品种, 规格, 单位, 输入码) values"
            " ('4', '人参', '根', '10g', '克', 'RS'),"
            " ('1', '麻黄', '草', '', 'g', null),"
            " ('2', '阿莫西林', '', '0.25g', '盒', '   '),"
            " ('1', '桂枝', '', '', 'g', 'XX'),"
            " ('99', '无类别', '', '', 'g', '');"
            "insert into 药方主表 (类别ID, 药方名, 说明) values ('3', '桂枝汤', '调和营卫');"
            "insert into 药方主表 (单据号, 姓名) values ('C20130101120000', '张三');");
    }
    Database db = Database::openInMemory();
};

TEST_F(ClinicServices, LoadDrugsByClassGroupsByCategory)
{
    const GoodsList drugs = LoadDrugsByClass(db, "中药");
    // 中药 covers categories 1 and 4, so 麻黄 and 桂枝 in category 1 come before 人参 in category 4.
    ASSERT_EQ(drugs.size(), 3);
    EXPECT_EQ(drugs[0].ClassID, QStringLiteral("1"));
    EXPECT_EQ(drugs[1].ClassID, QStringLiteral("1"));
    EXPECT_EQ(drugs[2].Name, QStringLiteral("人参"));
    EXPECT_EQ(drugs[2].Category, QStringLiteral("补益药"));
    EXPECT_EQ(drugs[2].Spec, QStringLiteral("10g"));
    EXPECT_EQ(drugs[2].Quantity, QStringLiteral("1"));
    // A class name carrying quotes matches no category rather than widening the query.
    EXPECT_TRUE(LoadDrugsByClass(db, "x' or '1'='1").isEmpty());
}

TEST_F(ClinicServices, LoadRecipesByClassSkipsWrittenPrescriptions)
{
    // The 药方主表 row that has a 单据号 and no 类别ID is not returned.
    const GoodsList recipes = LoadRecipesByClass(db, "药方库");
    ASSERT_EQ(recipes.size(), 1);
    EXPECT_EQ(recipes[0].Name, QStringLiteral("桂枝汤"));
    // The recipe's 说明 lands in Kind, and its category's 一级科目名 in Category.
    EXPECT_EQ(recipes[0].Kind, QStringLiteral("调和营卫"));
    EXPECT_EQ(recipes[0].Category, QStringLiteral("经方"));
}

TEST_F(ClinicServices, FillMissingInputCodesFillsOnlyBlankCodes)
{
    FillMissingInputCodes(db);
    const RowSet rows = db.query("select 药品名, 输入码 from 药品表 order by ID");
    QStringList codes;
    for (const Row& row : rows.rows)
        codes << row.text("输入码");
    // RS and XX are kept even where they don't match the name. The null, empty and whitespace-only
    // codes are derived from 药品名.
    EXPECT_EQ(codes, (QStringList{"RS", "MH", "AMXL", "XX", "WLB"}));
}

} // namespace
