// The line text of old library templates: splitting into items, reading each
// item, and writing a template's lines all at once or not at all.
#include "clinic/db/ClinicSchema.h"
#include "clinic/library/LineText.h"
#include "clinic/queries/QueryBuilders.h"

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
        {"a note after the dose is the grade", u("附子90g(炮)"), {{"附子", "炮", "90", "g"}}},
        {"a full-width note after the dose", u("生姜3片（切）"), {{"生姜", "切", "3", "片"}}},
        {"a blank before the dose", u("黄芪 30克"), {{"黄芪", "", "30", "克"}}},
        {"blanks around the dose", u("当归 10 克"), {{"当归", "", "10", "克"}}},
        {"a blank before a note", u("附子90g (炮)|附子 (制) 10g"),
            {{"附子", "炮", "90", "g"}, {"附子", "制", "10", "g"}}},
        {"a blank between items separates", u("黄芪30克 当归10克"),
            {{"黄芪", "", "30", "克"}, {"当归", "", "10", "克"}}},
        {"two items", u("黄芪30克|附子(制)10g"), {{"黄芪", "", "30", "克"}, {"附子", "制", "10", "g"}}},
        {"full-width bar", u("黄芪30克｜附子(制)10g"), {{"黄芪", "", "30", "克"}, {"附子", "制", "10", "g"}}},
        {"Chinese commas and semicolons", u("麻黄9克，桂枝6克、杏仁9克；甘草3克"),
            {{"麻黄", "", "9", "克"}, {"桂枝", "", "6", "克"}, {"杏仁", "", "9", "克"}, {"甘草", "", "3", "克"}}},
        {"line breaks", u("黄芪30克\r\n当归6克\n"), {{"黄芪", "", "30", "克"}, {"当归", "", "6", "克"}}},
        {"blanks around bars", u("  黄芪30克 | 甘草6克  "), {{"黄芪", "", "30", "克"}, {"甘草", "", "6", "克"}}},
        {"a trailing bar is skipped", u("黄芪30克|"), {{"黄芪", "", "30", "克"}}},
        {"empty items are skipped", u("黄芪30克||甘草6克，，"), {{"黄芪", "", "30", "克"}, {"甘草", "", "6", "克"}}},
        {"a lone bar", u("|"), {}},
        {"control characters are blanks", u("黄芪30克\t\r\n附子10g\x01\x1f甘草3克"),
            {{"黄芪", "", "30", "克"}, {"附子", "", "10", "g"}, {"甘草", "", "3", "克"}}},
        {"leading control characters skipped", u("\x01\x02 黄芪30克"), {{"黄芪", "", "30", "克"}}},
        {"full-width digits and point", u("细辛１．５克"), {{"细辛", "", "1.5", "克"}}},
        {"quoted item keeps its blank", u("\"炙 甘草6克\"|黄芪30克"),
            {{"炙 甘草", "", "6", "克"}, {"黄芪", "", "30", "克"}}},
        {"doubled quotes inside a quoted item", u("\"说\"\"明\"\"3克\""), {{"说\"明\"", "", "3", "克"}}},
        {"a quoted item keeps its separators", u("\"甘草，炙6克\""), {{"甘草，炙", "", "6", "克"}}},
        {"digits later in the name end it", u("维生素B12片"), {{"维生素B", "", "12", "片"}}},
        {"a point before the digits starts the quantity", u("细辛.5克"), {{"细辛", "", ".5", "克"}}},
        {"decimal quantity", u("细辛1.5克"), {{"细辛", "", "1.5", "克"}}},
        {"separators inside parentheses do not split", u("附子（炮，去皮）30g，干姜9g"),
            {{"附子", "炮，去皮", "30", "g"}, {"干姜", "", "9", "g"}}},
        {"blanks, enumeration commas and semicolons inside parentheses", u("附子（生 去皮、破八片；洗）9g 干姜6g"),
            {{"附子", "生 去皮、破八片；洗", "9", "g"}, {"干姜", "", "6", "g"}}},
        {"a note of decoction after the unit is no part of it", u("附子30g先煎，薄荷6克后下"),
            {{"附子", "", "30", "g"}, {"薄荷", "", "6", "克"}}},
        {"a note of decoction in parentheses is no grade", u("阿胶10g（烊化）"), {{"阿胶", "", "10", "g"}}},
        {"empty text", u(""), {}},
        {"blanks only", u("   \r\n"), {}},
    };
    for (const ConversionCase& c : cases) {
        const QList<LineTextItem> lines = ParseLineText(c.text);
        ASSERT_EQ(size_t(lines.size()), c.lines.size()) << c.what;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const LineTextItem& line = lines[qsizetype(i)];
            EXPECT_EQ(line.fault, QString()) << c.what << " item " << i;
            EXPECT_EQ(line.name, u(c.lines[i].name)) << c.what << " item " << i;
            EXPECT_EQ(line.grade, u(c.lines[i].grade)) << c.what << " item " << i;
            EXPECT_EQ(line.quantity, u(c.lines[i].quantity)) << c.what << " item " << i;
            EXPECT_EQ(line.unit, u(c.lines[i].unit)) << c.what << " item " << i;
        }
    }
}

// What does not read as name, optional grade, quantity and unit is refused,
// the message naming the item and its place; before, such items were
// stored as lines with a wrong quantity, name or unit without a word.
TEST(LineText, NotesOfDecoctionGoToTheNoteAndAnUnclosedParenthesisSplitsAsBefore)
{
    const struct
    {
        const char* item;
        const char* unit;
        const char* note;
    } cases[] = {
        {"附子30g先煎", "g", "先煎"}, {"薄荷6克后下", "克", "后下"}, {"车前子9g包煎", "g", "包煎"},
        {"三七3g研末冲服", "g", "研末冲服"}, {"阿胶10g（烊化）", "g", "烊化"}, {"大枣3枚", "枚", ""},
        {"先煎", "", ""}, // no quantity: the item does not read, the unit is not cut
    };
    for (const auto& c : cases) {
        const LineTextItem item = ParseLineTextItem(u(c.item));
        EXPECT_EQ(item.unit, u(c.unit)) << c.item;
        EXPECT_EQ(item.note, u(c.note)) << c.item;
    }
    // A parenthesis that does not close before the line's end is a plain
    // character: the separators after it still split.
    const QList<LineTextItem> items = ParseLineText(u("附子（炮 30g，干姜9g\n甘草（炙）6g"));
    ASSERT_EQ(items.size(), 3);
    EXPECT_FALSE(items[0].fault.isEmpty());
    EXPECT_EQ(items[1].name, u("干姜"));
    EXPECT_EQ(items[2].grade, u("炙"));
}

TEST(LineText, ItemsThatDoNotReadAreNamed)
{
    struct Case
    {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"黄芪30克|生姜片", "药方的第2项“生姜片”没有数量，药方项没有转换。"},
        {"黄芪30克|30克", "药方的第2项“30克”没有药品名，药方项没有转换。"},
        {"黄芪30克|(制)10g", "药方的第2项“(制)10g”没有药品名，药方项没有转换。"},
        {"大枣12", "药方的第1项“大枣12”没有单位，药方项没有转换。"},
        {"附子(制10g", "药方的第1项“附子(制10g”的括号没有配对，药方项没有转换。"},
        {"附子90g(炮", "药方的第1项“附子90g(炮”的括号没有配对，药方项没有转换。"},
        {"附子(制)90g(炮)", "药方的第1项“附子(制)90g(炮)”有两个括号，药方项没有转换。"},
        {"附子90g(炮)先煎", "药方的第1项“附子90g(炮)先煎”不是“药品名(规格)数量单位”的写法，药方项没有转换。"},
        {"黄芪30 当归10克", "药方的第1项“黄芪30 当归10克”不是“药品名(规格)数量单位”的写法，药方项没有转换。"},
        {"细辛1.2.3克", "药方的第1项“细辛1.2.3克”的数量“1.2.3”不是数字，药方项没有转换。"},
        {"附子(制).克", "药方的第1项“附子(制).克”的数量“.”不是数字，药方项没有转换。"},
        {"黄芪100000克", "药方的第1项“黄芪100000克”的数量超过99999.9999，药方项没有转换。"},
        // The item's own text is shown as written, markers and all.
        {"%1 %2 %L1", "药方的第1项“%1 %2 %L1”不是“药品名(规格)数量单位”的写法，药方项没有转换。"},
    };
    for (const Case& c : cases) {
        const QList<LineTextItem> items = ParseLineText(u(c.text));
        QString problem;
        for (int i = 0; i < items.size() && problem.isEmpty(); ++i)
            problem = lineTextItemProblem(items[i], i + 1);
        EXPECT_EQ(problem, u(c.problem)) << c.text;
    }
    // The width came in a later step and replaced the "%1" of the item.
    const QString item = u("附子(%1") + QString(49, QChar(0x8349)) + u(")10g"); // a grade of 51 characters
    EXPECT_EQ(lineTextItemProblem(ParseLineTextItem(item), 1),
        u("药方的第1项“") + item.left(40) + u("…”的规格超过50个字符，药方项没有转换。"));
}

TEST(LineText, QuantitiesThatAreNoNumberAreNamed)
{
    // A point before a digit starts the quantity, after the name or a
    // parenthesis.
    EXPECT_EQ(ParseLineTextItem(u("细辛.5克")).name, u("细辛"));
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
        db.execute("delete from 药方项转换表 where 药方主表ID='10'");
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

TEST_F(TemplateLines, TrailingBarIsSkipped)
{
    EXPECT_EQ(EnsureTemplateLines(db, "14"), 1);
    const RowSet written = lines("14");
    ASSERT_EQ(written.rows.size(), 1u);
    EXPECT_EQ(written.rows[0].text("药品名"), u("当归"));
}

// Converted once means once: the conversion is recorded with its lines, so
// a template whose lines were all deleted stays without lines instead of
// getting its old lines back from 说明2, which is kept as it was.
TEST_F(TemplateLines, ConvertedTemplateIsNeverConvertedAgain)
{
    EXPECT_FALSE(TemplateLineTextConverted(db, "10"));
    EXPECT_EQ(EnsureTemplateLines(db, "10"), 2);
    EXPECT_TRUE(TemplateLineTextConverted(db, "10"));
    EXPECT_EQ(db.scalar("select 项数 from 药方项转换表 where 药方主表ID='10'").toInt(), 2);

    db.execute("delete from 药方从表 where 药方主表ID='10'");
    EXPECT_EQ(EnsureTemplateLines(db, "10"), 0);
    EXPECT_EQ(ConvertTemplateLineText(db, "10", u("黄芪30克")), 0);
    EXPECT_TRUE(lines("10").rows.empty());
    EXPECT_EQ(db.scalar("select 说明2 from 药方主表 where ID=10").toString(), u("黄芪30克|附子(制)10g"));

    // A refused text records nothing: once mended it converts.
    EXPECT_THROW(EnsureTemplateLines(db, "11"), LineTextError);
    EXPECT_FALSE(TemplateLineTextConverted(db, "11"));
}

// The conversion's record and its lines are one write: when the record
// cannot be written, no line stays.
TEST_F(TemplateLines, LinesAndRecordAreWrittenTogether)
{
    db.execScript("create trigger refuse before insert on 药方项转换表 begin select raise(abort, 'refused'); end;");
    EXPECT_THROW(EnsureTemplateLines(db, "10"), DatabaseError);
    EXPECT_TRUE(lines("10").rows.empty());
    EXPECT_FALSE(db.inTransaction());
}

// An older file gets the side table when it is opened; its templates that
// already have lines count as converted, the others convert as before.
TEST_F(TemplateLines, OlderFileGetsTheRecordOnOpen)
{
    db.execScript("drop table 药方项转换表");
    EXPECT_TRUE(checkClinicDatabase(db).isEmpty()); // not missing: opening adds it
    upgradeClinicSchema(db);
    EXPECT_TRUE(TemplateLineTextConverted(db, "12"));  // lines and a text
    EXPECT_FALSE(TemplateLineTextConverted(db, "10")); // a text only
    EXPECT_EQ(EnsureTemplateLines(db, "10"), 2);
    upgradeClinicSchema(db); // again: nothing changes
    EXPECT_EQ(db.scalar("select count(*) from 药方项转换表").toInt(), 2);
}

// The library query's 含药品名 finds a template by its line text only while
// the text was not converted: after that only its lines count, so a deleted
// 甘草 line no longer lists it under 甘草.
TEST_F(TemplateLines, DrugSearchReadsTheTextOfUnconvertedTemplatesOnly)
{
    db.execute("update 药方主表 set 说明2=? where ID=13", {u("甘草6克|大枣12枚")});
    db.execute("update 药方主表 set 说明2=? where ID=11", {u("甘草3克|黄芪30克")});
    EXPECT_EQ(EnsureTemplateLines(db, "11"), 2);
    db.execute("delete from 药方从表 where 药方主表ID='11' and 药品名=?", {u("甘草")});
    QueryCriteria criteria;
    criteria.insert(u("含药品名1"), u("甘草"));
    QStringList found;
    for (const Row& row : db.query(BuildLibraryQuery(criteria)).rows)
        found << row.text("ID");
    EXPECT_EQ(found, QStringList{"13"});
    criteria.insert(u("含药品名1"), u("黄芪"));
    found.clear();
    for (const Row& row : db.query(BuildLibraryQuery(criteria)).rows)
        found << row.text("ID");
    EXPECT_EQ(found, (QStringList{"10", "11", "12"})); // 11 by its line; 10 and 12 by their texts
}

} // namespace

// A classical writing with a note of several words in its parentheses and a
// note of decoction: converted whole, the note of decoction into 备注.
TEST_F(TemplateLines, AClassicalWritingConvertsWithItsNotes)
{
    db.execute("insert into 药方主表 (ID, 类别ID, 药方名, 说明2) values (20, '1', '四逆汤', ?)",
        {u("附子（生用，去皮，破八片）15g先煎，干姜9g，炙甘草6g")});
    EXPECT_EQ(EnsureTemplateLines(db, "20"), 3);
    const RowSet written = db.query("select 药品名, 规格, 备注 from 药方从表 where 药方主表ID='20' order by ID");
    ASSERT_EQ(written.rows.size(), 3u);
    EXPECT_EQ(written.rows[0].text("药品名"), u("附子"));
    EXPECT_EQ(written.rows[0].text("规格"), u("生用，去皮，破八片"));
    EXPECT_EQ(written.rows[0].text("备注"), u("先煎"));
    EXPECT_EQ(written.rows[1].text("备注"), QString());
}
