// The library window's operations: templates of a category, deleting a
// template with its lines, the page of lines, drug descriptions, and a
// template's lines for a prescription.
#include "clinic/db/ClinicSchema.h"
#include "clinic/library/LibraryOps.h"
#include "clinic/library/LineText.h"
#include "clinic/lines/DrugMatch.h"
#include "tests/support/ClinicTestDatabases.h"

#include <gtest/gtest.h>

namespace {

// Shorthand so expected Chinese text compares as QString.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Each test runs on every engine from enginesUnderTest. SetUp seeds categories, templates with
// 类别ID, a history prescription with 单据号 and its own lines, and drug rows, one of them with quotes
// in its name and grade.
class Library : public ::testing::TestWithParam<TestEngine>
{
protected:
    void SetUp() override
    {
        REQUIRE_ENGINE(GetParam());
        fresh.emplace(GetParam());
        db = fresh->open();
        db.execScript(
            "insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '药方库', '经方'), (2, '药方库', '时方'),"
            " (3, '中药', '补益药');"
            "insert into 药方主表 (ID, 类别ID, 药方名, 说明2) values"
            " (10, '1', '桂枝汤', ''), (11, '1', '黄芪汤', '黄芪30克|附子(制)10g'), (12, '2', '坏方', '甘草1.2.3克');"
            "insert into 药方主表 (ID, 单据号, 姓名) values (20, 'C20260101120000', '张三');"
            "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量) values"
            " ('10', '桂枝', '', '克', 9), ('10', '芍药', '', '克', 9.5), ('20', '桂枝', '', '克', 3);"
            "insert into 药品表 (类别ID, 药品名, 规格, 单位, 说明) values"
            " ('3', '桂枝', null, '克', '发汗解肌'), ('3', 'O''Neil', '1''2', '克', '带引号'),"
            " ('3', '桂枝', '10g', '克', '另一规格');");
        syncIdCounters(db);
    }

    int lineCount(const QString& id)
    {
        return int(db.scalar("select count(*) from 药方从表 where 药方主表ID=?", {id}).toLongLong());
    }

    // Held as a member so the fresh database stays alive while db, reopened from it in SetUp, is
    // used.
    std::optional<FreshClinicDatabase> fresh;
    Database db = Database::openInMemory();
};

TEST_P(Library, TemplatesOfACategoryAndAFailedLoad)
{
    DataSet templates;
    // The call returns the category it loaded. The quoted string is returned as given and finds no
    // rows, so it is bound as a value; with the table dropped it returns an empty string.
    EXPECT_EQ(loadTemplatesOfCategory(db, templates, "1"), "1");
    EXPECT_EQ(templates.rowCount(), 2);
    EXPECT_EQ(loadTemplatesOfCategory(db, templates, "1' or '1'='1"), "1' or '1'='1");
    EXPECT_EQ(templates.rowCount(), 0); // the quote is part of the value
    db.execScript("drop table 药方主表");
    EXPECT_EQ(loadTemplatesOfCategory(db, templates, "1"), QString());
    EXPECT_FALSE(templates.isOpen() && templates.rowCount() > 0);
}

TEST_P(Library, SavingNeedsALoadedCategory)
{
    DataSet templates;
    loadTemplatesOfCategory(db, templates, "2");
    templates.append();
    // With no category loaded the save is refused with the refresh message; with one, the new row
    // gets that 类别ID.
    EXPECT_EQ(prepareTemplateForSave(templates, QString()), u("数据已变化，请先刷新。"));
    EXPECT_EQ(prepareTemplateForSave(templates, "2"), QString());
    EXPECT_EQ(templates.text("类别ID"), "2");
}

TEST_P(Library, DeletingATemplateTakesItsLinesInOneTransaction)
{
    DataSet templates;
    loadTemplatesOfCategory(db, templates, "1");
    ASSERT_TRUE(templates.locate("ID", 10));
    // The template row and its lines go, while lines of prescription 20 remain.
    DeleteTemplate(db, templates);
    EXPECT_EQ(lineCount("10"), 0);
    EXPECT_EQ(db.scalar("select count(*) from 药方主表 where ID=10").toInt(), 0);
    EXPECT_EQ(lineCount("20"), 1); // another prescription's lines stay

    // A template that cannot be deleted keeps its lines.
    db.execScript("insert into 药方从表 (药方主表ID, 药品名, 数量) values ('11', '黄芪', 30);");
    // The refusing trigger makes the delete throw after the lines could be deleted; the line
    // surviving, no open transaction and the cursor still on 11 show the whole delete was rolled
    // back.
    addRefusingTrigger(db, "keep", "before delete", "药方主表", QString(), "不能删除");
    ASSERT_TRUE(templates.locate("ID", 11));
    EXPECT_ANY_THROW(DeleteTemplate(db, templates));
    EXPECT_EQ(lineCount("11"), 1);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_TRUE(templates.locate("ID", 11));
}

TEST_P(Library, LinePageRefusals)
{
    // A true first flag gives the save-or-cancel refusal whatever the second; only the second true
    // gives the add-a-name refusal; both false gives an empty string, meaning the page may open.
    EXPECT_EQ(linePageRefusal(true, false), u("请先保存药方名或取消药方名，才能打开药方项。"));
    EXPECT_EQ(linePageRefusal(true, true), u("请先保存药方名或取消药方名，才能打开药方项。"));
    EXPECT_EQ(linePageRefusal(false, true), u("请先增加一个药方名，才能打开药方项。"));
    EXPECT_EQ(linePageRefusal(false, false), QString());
}

TEST_P(Library, LinesOfATemplateConvertItsTextOnce)
{
    DataSet lines;
    // Template 11 has no stored lines, so its 说明2 text becomes two lines; loading again still
    // gives two, not four.
    loadTemplateLines(db, lines, "11");
    ASSERT_EQ(lines.rowCount(), 2);
    EXPECT_EQ(lines.text("药品名"), u("黄芪"));
    loadTemplateLines(db, lines, "11");
    EXPECT_EQ(lines.rowCount(), 2);

    // The text 1.2.3 throws LineTextError and leaves the set open but empty.
    EXPECT_THROW(loadTemplateLines(db, lines, "12"), LineTextError);
    EXPECT_TRUE(lines.isOpen());
    EXPECT_EQ(lines.rowCount(), 0);
}

TEST_P(Library, DescriptionOfALineMatchesEmptyAsNullAndQuotesLiterally)
{
    // An empty grade matches a null 规格, quotes in values are matched literally, and an unknown
    // drug yields an empty string.
    EXPECT_EQ(drugDescription(db, u("桂枝"), "", u("克")), u("发汗解肌"));
    EXPECT_EQ(drugDescription(db, u("桂枝"), "10g", u("克")), u("另一规格"));
    EXPECT_EQ(drugDescription(db, "O'Neil", "1'2", u("克")), u("带引号"));
    EXPECT_EQ(drugDescription(db, u("没有"), "", ""), QString());
    PrescriptionLine line;
    line.name = u("桂枝");
    EXPECT_EQ(BuildStockMatchQuery(line),
        u("select * from 药品表  where 1=1  and 药品名='桂枝' and  (规格 is null or 规格='')  and  (单位 is null or 单位='')  order by ID"));
}

TEST_P(Library, TemplateLinesForAPrescription)
{
    // Stored lines come back as they are, with the quantity as the text 9.5.
    const QList<LineFields> kept = TemplateLineFields(db, "10");
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[1].name, u("芍药"));
    EXPECT_EQ(kept[1].quantity, "9.5");
    EXPECT_EQ(kept[1].unit, u("克"));

    // The text 附子(制)10g yields grade 制 and quantity 10, and the two converted lines are stored in
    // 药方从表; a failed conversion stores none.
    const QList<LineFields> converted = TemplateLineFields(db, "11");
    ASSERT_EQ(converted.size(), 2);
    EXPECT_EQ(converted[1].grade, u("制"));
    EXPECT_EQ(converted[1].quantity, "10");
    EXPECT_EQ(lineCount("11"), 2);

    EXPECT_THROW(TemplateLineFields(db, "12"), LineTextError);
    EXPECT_EQ(lineCount("12"), 0);
}

// Each engine gets its own instance, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, Library, ::testing::ValuesIn(enginesUnderTest()), engineName);

} // namespace
