// The line text of old library templates: splitting into items, reading each
// item, and writing a template's lines all at once or not at all.
#include "clinic/db/ClinicSchema.h"
#include "clinic/library/LineText.h"

#include <gtest/gtest.h>

namespace {

struct Expected
{
    const char* name;
    const char* grade;
    const char* quantity;
    const char* unit;
};

struct ConversionCase
{
    const char* what;
    QString text;
    std::vector<Expected> lines;
};

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(LineText, ConversionTable)
{
    const ConversionCase cases[] = {
        {"plain item", u("黄芪30克"), {{"黄芪", "", "30", "克"}}},
        {"ASCII parentheses", u("附子(制)10g"), {{"附子", "制", "10", "g"}}},
        {"full-width parentheses", u("当归（酒洗）12克"), {{"当归", "酒洗", "12", "克"}}},
        {"mixed parentheses", u("当归(酒洗）12克"), {{"当归", "酒洗", "12", "克"}}},
        {"a blank inside an item separates", u("当归 10克"), {{"当归", "", "0", ""}, {"", "", "10", "克"}}},
        {"two items", u("黄芪30克|附子(制)10g"), {{"黄芪", "", "30", "克"}, {"附子", "制", "10", "g"}}},
        {"full-width bar", u("黄芪30克｜附子(制)10g"), {{"黄芪", "", "30", "克"}, {"附子", "制", "10", "g"}}},
        {"blanks around bars", u("  黄芪30克 | 甘草6克  "), {{"黄芪", "", "30", "克"}, {"甘草", "", "6", "克"}}},
        {"trailing bar gives an empty item", u("黄芪30克|"), {{"黄芪", "", "30", "克"}, {"", "", "0", ""}}},
        {"bar then blank is not at the very end", u("黄芪30克| "), {{"黄芪", "", "30", "克"}}},
        {"two bars give an empty item between", u("黄芪30克||甘草6克"),
            {{"黄芪", "", "30", "克"}, {"", "", "0", ""}, {"甘草", "", "6", "克"}}},
        {"a lone bar", u("|"), {{"", "", "0", ""}, {"", "", "0", ""}}},
        {"control characters separate", u("黄芪30克\t\r\n附子10g\x01\x1f甘草3克"),
            {{"黄芪", "", "30", "克"}, {"附子", "", "10", "g"}, {"甘草", "", "3", "克"}}},
        {"leading control characters skipped", u("\x01\x02 黄芪30克"), {{"黄芪", "", "30", "克"}}},
        {"quoted item keeps its blank", u("\"炙 甘草6克\"|黄芪30克"),
            {{"炙 甘草", "", "6", "克"}, {"黄芪", "", "30", "克"}}},
        {"doubled quotes inside a quoted item", u("\"说\"\"明\"\"3克\""), {{"说\"明\"", "", "3", "克"}}},
        {"unclosed quote runs to the end", u("\"甘草 6克"), {{"甘草 ", "", "6", "克"}}},
        {"digits later in the name end it", u("维生素B12片"), {{"维生素B", "", "12", "片"}}},
        {"the name is removed wherever it occurs", u("川芎10克川芎"), {{"川芎", "", "10", "克"}}},
        {"the quantity is removed wherever it occurs", u("黄芪5克5"), {{"黄芪", "", "5", "克"}}},
        {"the grade is removed wherever it occurs", u("附子(制)10制g"), {{"附子", "制", "10", "g"}}},
        {"no closing parenthesis: no grade", u("附子(制10g"), {{"附子", "", "0", "制10g"}}},
        {"no quantity becomes 0", u("生姜片"), {{"生姜片", "", "0", ""}}},
        {"decimal quantity", u("细辛1.5克"), {{"细辛", "", "1.5", "克"}}},
        {"empty text", u(""), {}},
        {"blanks only", u("   \r\n"), {}},
    };
    for (const ConversionCase& c : cases) {
        const QList<LineTextItem> lines = ParseLineText(c.text);
        ASSERT_EQ(size_t(lines.size()), c.lines.size()) << c.what;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const LineTextItem& line = lines[qsizetype(i)];
            EXPECT_EQ(line.name, u(c.lines[i].name)) << c.what << " item " << i;
            EXPECT_EQ(line.grade, u(c.lines[i].grade)) << c.what << " item " << i;
            EXPECT_EQ(line.quantity, u(c.lines[i].quantity)) << c.what << " item " << i;
            EXPECT_EQ(line.unit, u(c.lines[i].unit)) << c.what << " item " << i;
        }
    }
}

TEST(LineText, QuantitiesThatAreNoNumberAreNamed)
{
    // A point before any digit belongs to the name; after a parenthesis it
    // starts the quantity.
    EXPECT_EQ(ParseLineTextItem(u("细辛.5克")).name, u("细辛.5克").left(3));
    EXPECT_TRUE(lineTextItemProblem(ParseLineTextItem(u("附子(制).5克")), 1).isEmpty());
    EXPECT_TRUE(lineTextItemProblem(ParseLineTextItem(u("细辛5.克")), 1).isEmpty());
    for (const char* bad : {"附子(制).克", "细辛1.2.3克", "细辛1..克"}) {
        const QString problem = lineTextItemProblem(ParseLineTextItem(u(bad)), 2);
        EXPECT_TRUE(problem.contains(u(bad))) << bad << ": " << problem.toStdString();
        EXPECT_TRUE(problem.contains(u("第2项"))) << problem.toStdString();
    }
}

class TemplateLines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        createClinicSchema(db);
        db.execScript("insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '药方库', '经方');"
                      "insert into 药方主表 (ID, 类别ID, 药方名, 说明2) values"
                      " (10, '1', '黄芪汤', '黄芪30克|附子(制)10g'),"
                      " (11, '1', '坏方', '黄芪30克|甘草1.2.3克|当归12克'),"
                      " (12, '1', '有药方项', '黄芪30克'),"
                      " (13, '1', '空方', ''),"
                      " (14, '1', '末尾竖线', '当归12克|');"
                      "insert into 药方从表 (药方主表ID, 药品名, 单位, 数量) values ('12', '人参', '克', 5);");
    }

    RowSet lines(const QString& id)
    {
        return db.query("select 药品名, 规格, 单位, 数量 from 药方从表 where 药方主表ID=? order by ID", {id});
    }

    Database db = Database::openInMemory();
};

TEST_F(TemplateLines, TextOnlyTemplateIsConvertedOnce)
{
    EXPECT_EQ(EnsureTemplateLines(db, "10"), 2);
    RowSet written = lines("10");
    ASSERT_EQ(written.rows.size(), 2u);
    EXPECT_EQ(written.rows[0].text("药品名"), u("黄芪"));
    EXPECT_EQ(written.rows[0].decimal("数量").toString(), "30");
    EXPECT_EQ(written.rows[1].text("规格"), u("制"));
    EXPECT_EQ(written.rows[1].text("单位"), u("g"));

    EXPECT_EQ(EnsureTemplateLines(db, "10"), 0);
    EXPECT_EQ(ConvertTemplateLineText(db, "10", u("黄芪30克")), 0); // lines there: never twice
    EXPECT_EQ(lines("10").rows.size(), 2u);
}

TEST_F(TemplateLines, BadQuantityLeavesTemplateUntouched)
{
    try {
        EnsureTemplateLines(db, "11");
        FAIL() << "no error";
    } catch (const LineTextError& error) {
        EXPECT_TRUE(error.message().contains(u("甘草1.2.3克"))) << error.what();
    }
    EXPECT_TRUE(lines("11").rows.empty());
    EXPECT_FALSE(db.inTransaction());
    // Once the text is mended the template converts whole.
    db.execute("update 药方主表 set 说明2=? where ID=11", {u("黄芪30克|甘草3克|当归12克")});
    EXPECT_EQ(EnsureTemplateLines(db, "11"), 3);
}

// Found by the line-text fuzz target: a name longer than the lines table
// takes failed in the engine half-way through the conversion, with the
// engine's text; now the item is named before anything is written.
TEST_F(TemplateLines, OverlongFieldsAreNamedBeforeAnythingIsWritten)
{
    const QString longName = QString(51, QChar(0x8349));              // 草 x 51
    const QString astralName = QString::fromUcs4(U"𠀀").repeated(50); // 50 characters, 100 UTF-16 units
    struct Case
    {
        QString text;
        bool refused;
    };
    const Case cases[] = {
        {u("黄芪30克|") + longName + u("3克"), true},
        {u("黄芪30克|附子(") + longName + u(")10g"), true},
        {u("黄芪30克|附子10") + longName, true},
        {u("黄芪30克|") + astralName + u("3克"), false},
        {u("黄芪30克|") + longName.left(50) + u("3克"), false},
    };
    for (const Case& c : cases) {
        db.execute("delete from 药方从表 where 药方主表ID='10'");
        try {
            EXPECT_EQ(ConvertTemplateLineText(db, "10", c.text), 2);
            EXPECT_FALSE(c.refused) << c.text.left(20).toStdString();
        } catch (const LineTextError& error) {
            EXPECT_TRUE(c.refused) << error.what();
            EXPECT_TRUE(error.message().contains(u("第2项"))) << error.what();
            EXPECT_LT(error.message().size(), 120) << error.what();
            EXPECT_TRUE(lines("10").rows.empty());
        }
        EXPECT_FALSE(db.inTransaction());
    }
}

TEST_F(TemplateLines, RowsWinOverTextAndEmptyTextsConvertNothing)
{
    EXPECT_EQ(EnsureTemplateLines(db, "12"), 0);
    ASSERT_EQ(lines("12").rows.size(), 1u);
    EXPECT_EQ(lines("12").rows[0].text("药品名"), u("人参"));
    EXPECT_EQ(EnsureTemplateLines(db, "13"), 0);
    EXPECT_EQ(EnsureTemplateLines(db, "999"), 0);
    EXPECT_EQ(EnsureTemplateLines(db, "1' or '1'='1"), 0);
}

TEST_F(TemplateLines, TrailingBarWritesAnEmptyLastLine)
{
    EXPECT_EQ(EnsureTemplateLines(db, "14"), 2);
    const RowSet written = lines("14");
    EXPECT_EQ(written.rows[1].text("药品名"), QString());
    EXPECT_TRUE(written.rows[1].decimal("数量").isZero());
}

} // namespace
