// Template lines without a 规格 for drugs the catalogue keeps only with
// 规格s: each drug gets one form (the preferred 规格, the only form, or the
// one chosen once), in the line's unit, with the catalogue's unit and the
// line's quantity.
#include "clinic/db/ClinicSchema.h"
#include "clinic/library/LibraryOps.h"
#include "clinic/lines/TemplateGrades.h"

#include <gtest/gtest.h>

namespace {

// Fixture shared by the grade tests. 黄芪 is kept in three 规格 with different units: 饮片 in 克, 颗粒 in g
// and 切片 in 袋. 当归 has only an empty 规格, and 白术 has the single 规格 炒 in 克. Template 20 carries three
// lines in its 说明2 text.
class TemplateGrades : public ::testing::Test
{
protected:
    void SetUp() override
    {
        createClinicSchema(db);
        db.execScript(
            "insert into 药品表 (ID, 类别ID, 药品名, 规格, 单位, 卖出单价, 库存量, 输入码) values"
            " (1, '1', '黄芪', '饮片', '克', 0.36, 500, 'HQ'),"
            " (2, '1', '黄芪', '颗粒', 'g', 0.5, 500, 'HQ'),"
            " (3, '1', '黄芪', '切片', '袋', 3, 50, 'HQ'),"
            " (4, '1', '当归', '', '克', 0.5, 300, 'DG'),"
            " (5, '1', '白术', '炒', '克', 0.3, 300, 'BZ');"
            "insert into 药方主表 (ID, 类别ID, 药方名, 说明2) values (20, '5', '补气方', '黄芪30克|当归10克|白术9g');");
    }

    // Six template lines, all in the same order as the expected result. 当归 is stored with an empty
    // 规格 and 人参 is not in the catalogue, so neither can be given a form. 白术 has one form, so it
    // takes 炒. The last 黄芪 already names 切片. Only the first two 黄芪 lines need a choice, and 15 G
    // shares the unit of 30 克.
    QList<LineFields> lines() const
    {
        return {{"黄芪", "", "30", "克"}, {"当归", "", "10", "克"}, {"白术", "", "9", "g"}, {"黄芪", "", "15", "G"},
            {"人参", "", "3", "克"}, {"黄芪", "切片", "1", "袋"}};
    }

    Database db = Database::openInMemory();
};

TEST_F(TemplateGrades, OneChoicePerDrugInTheLinesUnit)
{
    // Counts the questions. With one question per drug, the two ungraded 黄芪 lines must share a
    // single answer.
    int asked = 0;
    QStringList offered;
    const std::optional<QList<LineFields>> result
        = ChooseTemplateGrades(db, lines(), [&](const LineFields& line, const QList<InputCodeMatch>& forms) {
              ++asked;
              EXPECT_EQ(line.name, QStringLiteral("黄芪"));
              for (const InputCodeMatch& form : forms)
                  offered << form.grade;
              // Index 1 of the offered forms. Because 切片 is filtered out, that is 颗粒, not the
              // catalogue's second row.
              return std::optional<int>(1);
          });
    ASSERT_TRUE(result);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(offered, QStringList({"饮片", "颗粒"})); // 切片 comes in 袋, not in 克
    // The chosen form brings its catalogue unit. 30 克 becomes 30 g under 颗粒, and 白术's 9 g becomes
    // 9 克 under 炒, with each quantity kept as typed.
    const QList<LineFields> expected{{"黄芪", "颗粒", "30", "g"}, {"当归", "", "10", "克"}, {"白术", "炒", "9", "克"},
        {"黄芪", "颗粒", "15", "g"}, {"人参", "", "3", "克"}, {"黄芪", "切片", "1", "袋"}};
    ASSERT_EQ(result->size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const LineFields& got = (*result)[i];
        EXPECT_EQ(QStringList({got.name, got.grade, got.quantity, got.unit}),
            QStringList({expected[i].name, expected[i].grade, expected[i].quantity, expected[i].unit}))
            << i;
    }
}

TEST_F(TemplateGrades, ThePreferredGradeIsTakenWithoutAQuestion)
{
    // With a 首选规格 setting whose form exists in the line's unit, no question is asked.
    db.execute("insert into 设置项表 (名称, 值) values ('首选规格', '饮片')");
    EXPECT_EQ(preferredGrade(db), QStringLiteral("饮片"));
    const std::optional<QList<LineFields>> result
        = ChooseTemplateGrades(db, lines(), [](const LineFields&, const QList<InputCodeMatch>&) {
              ADD_FAILURE() << "asked although the preferred 规格 is there";
              return std::optional<int>();
          });
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)[0].grade, QStringLiteral("饮片"));
    EXPECT_EQ((*result)[0].unit, QStringLiteral("克"));
    // The 15 G line also gets 饮片, because G counts as the same unit as 克.
    EXPECT_EQ((*result)[3].grade, QStringLiteral("饮片"));
}

TEST_F(TemplateGrades, GivingUpAddsNothingAndTheTemplateStaysAsItWas)
{
    // Returning an empty optional means giving up, and the whole call then yields no lines.
    const auto giveUp = [](const LineFields&, const QList<InputCodeMatch>&) { return std::optional<int>(); };
    EXPECT_FALSE(ChooseTemplateGrades(db, lines(), giveUp));

    // The template's 说明2 lines are turned into graded lines. Answer 0 picks the first offered
    // form, 饮片.
    const std::optional<QList<LineFields>> fromTemplate = TemplateLinesForPrescription(
        db, "20", [](const LineFields&, const QList<InputCodeMatch>&) { return std::optional<int>(0); });
    ASSERT_TRUE(fromTemplate);
    EXPECT_EQ((*fromTemplate)[0].grade, QStringLiteral("饮片"));
    // The template's own lines keep their text as written.
    EXPECT_EQ(db.scalar("select count(*) from 药方从表 where 药方主表ID='20' and 规格=''").toInt()
            + db.scalar("select count(*) from 药方从表 where 药方主表ID='20' and 规格 is null").toInt(),
        3);
}

TEST(Units, GramsAreOneUnit)
{
    // The unit comparison ignores surrounding spaces and letter case and treats g and 克 as one
    // unit. kg and 袋 stay distinct.
    const std::tuple<const char*, const char*, bool> cases[]
        = {{"g", "克", true}, {" G ", "克", true}, {"克", "克", true}, {"g", "kg", false}, {"袋", "克", false}};
    for (const auto& [a, b, same] : cases)
        EXPECT_EQ(sameUnit(QString::fromUtf8(a), QString::fromUtf8(b)), same) << a << " " << b;
}

} // namespace
