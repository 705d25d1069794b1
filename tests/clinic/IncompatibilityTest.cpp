/*
 * Tests the incompatibility check over prescription lines. Built-in rule text is parsed into rules
 * that CheckIncompatibilities applies to a list of line names, reporting each conflicting pair
 * with its line indexes and, when the second argument holds 女, a separate list of pregnancy
 * cautions. A drug-name table maps the writings of a drug to one name, so rules match processed
 * forms and book writings while look-alike names stay other drugs. Both sources are tab-separated
 * text whose parsers throw RuleFileError naming the line, and database tests cover filling an
 * older file's rule table and the check-templates admin command.
 */
#include "clinic/admin/AdminCommands.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/safety/DoseLimits.h"
#include "clinic/safety/IncompatibilityCheck.h"
#include "clinic/safety/IncompatibilityRules.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace clinic;

namespace {

// One pair of line names and the group the check must report for them; each test tries the pair in
// both orders.
struct PairCase
{
    const char* a;
    const char* b;
    // An empty group means the report must be empty, which is how look-alike names are pinned as
    // other drugs.
    const char* group; // "" when the two may be given together
};

// Pairs of the two songs, their processed forms and species, the extensions
// of the pharmacopoeia, and look-alike names that are other drugs.
const PairCase kPairCases[] = {
    {"甘草", "甘遂", "十八反"},
    {"炙甘草", "醋甘遂", "十八反"},
    {"甘草", "京大戟", "十八反"},
    {"生甘草", "红大戟", "十八反"},
    {"甘草", "海藻", "十八反"},
    {"粉甘草", "醋芫花", "十八反"},
    {"制川乌", "法半夏", "十八反"},
    {"草乌", "姜半夏", "十八反"},
    {"附子", "清半夏", "十八反"},
    {"黑顺片", "瓜蒌皮", "十八反"},
    {"淡附片", "天花粉", "十八反"},
    {"白附片", "瓜蒌子", "十八反"},
    {"制草乌", "川贝母", "十八反"},
    {"制附子", "浙贝母", "十八反"},
    {"川乌", "湖北贝母", "十八反"},
    {"附子", "白蔹", "十八反"},
    {"附子", "白及", "十八反"},
    {"藜芦", "人参", "十八反"},
    {"藜芦", "党参", "十八反"},
    {"藜芦", "西洋参", "十八反"},
    {"藜芦", "北沙参", "十八反"},
    {"藜芦", "丹参", "十八反"},
    {"藜芦", "玄参", "十八反"},
    {"藜芦", "苦参", "十八反"},
    {"藜芦", "细辛", "十八反"},
    {"藜芦", "赤芍", "十八反"},
    {"炒白芍", "藜芦", "十八反"},
    {"硫黄", "芒硝", "十九畏"},
    {"水银", "砒霜", "十九畏"},
    {"狼毒", "密陀僧", "十九畏"},
    {"巴豆霜", "牵牛子", "十九畏"},
    {"丁香", "郁金", "十九畏"},
    {"玄明粉", "三棱", "十九畏"},
    {"川乌", "犀角", "十九畏"},
    {"红参", "五灵脂", "十九畏"},
    {"肉桂", "赤石脂", "十九畏"},
    // Other drugs that only look alike.
    {"白附子", "半夏", ""}, // 禹白附 is not 乌头
    {"土贝母", "附子", ""}, // 土贝母 is not 贝母
    {"水牛角", "川乌", ""},
    {"甘草", "半夏", ""},
    {"党参", "五灵脂", ""},
    {"桂枝", "赤石脂", ""},
};

} // namespace

// The pair sits at indexes 1 and 2 behind 陈皮 at 0, so lineA 1 and lineB 2 show that indexes count
// from the first line of the list. nameA equals the first name in both orders, so side A of a
// conflict follows line order, not the side of the rule.
TEST(Incompatibilities, EachPairOfTheRulesIsFoundInEitherOrderAndLookAlikesAreNot)
{
    const QList<IncompatibilityRule>& rules = builtInIncompatibilityRules();
    for (const PairCase& c : kPairCases) {
        for (const bool swapped : {false, true}) {
            const QString first = QString::fromUtf8(swapped ? c.b : c.a);
            const QString second = QString::fromUtf8(swapped ? c.a : c.b);
            // 男 keeps the pregnancy lists out, so only a pair rule can add entries here.
            const IncompatibilityReport report
                = CheckIncompatibilities({QStringLiteral("陈皮"), first, second}, {QStringLiteral("男")}, rules);
            SCOPED_TRACE((first + " + " + second).toStdString());
            if (QString::fromUtf8(c.group).isEmpty()) {
                EXPECT_TRUE(report.isEmpty());
                continue;
            }
            // Exactly one conflict: the pair must not be reported again, for instance once per
            // order or once per matching rule.
            ASSERT_EQ(report.conflicts.size(), 1);
            EXPECT_EQ(report.conflicts[0].group, QString::fromUtf8(c.group));
            EXPECT_EQ(report.conflicts[0].lineA, 1);
            EXPECT_EQ(report.conflicts[0].lineB, 2);
            EXPECT_EQ(report.conflicts[0].nameA, first);
            EXPECT_TRUE(report.pregnancyCautions.isEmpty());
        }
    }
}

TEST(Incompatibilities, AClassicalFormulaThatCombinesOnPurposeIsStillFlagged)
{
    // 甘遂半夏汤: 甘遂、半夏、芍药、甘草 — 甘草 with 甘遂 on purpose; the doctor decides.
    const QStringList lines{" 甘遂 ", "半夏", "芍药", "炙甘草"};
    const IncompatibilityReport report
        = CheckIncompatibilities(lines, {QStringLiteral("男")}, builtInIncompatibilityRules());
    ASSERT_EQ(report.conflicts.size(), 1);
    EXPECT_EQ(report.conflicts[0].nameA, QStringLiteral("甘遂"));
    EXPECT_EQ(report.conflicts[0].nameB, QStringLiteral("炙甘草"));
    // flaggedLines lists the indexes of lines in any conflict: 0 for 甘遂 and 3 for 炙甘草, not 半夏 or
    // 芍药.
    EXPECT_EQ(report.flaggedLines(), (QList<int>{0, 3}));
    // The text starts with both names in brackets, then the group and an opening parenthesis whose
    // contents are left free.
    EXPECT_TRUE(conflictText(report.conflicts[0]).startsWith(QStringLiteral("【甘遂】与【炙甘草】：十八反（")));
}

TEST(Incompatibilities, PregnancyListsApplyToWomenOnlyAndAreKeptApart)
{
    const QStringList lines{"桃仁", "红花", "当归", "莪术", "甘草", "海藻"};
    const QList<IncompatibilityRule>& rules = builtInIncompatibilityRules();
    // For 男 only 甘草 with 海藻 is reported; 桃仁, 红花 and 莪术 raise nothing.
    const IncompatibilityReport man = CheckIncompatibilities(lines, {QStringLiteral("男")}, rules);
    EXPECT_EQ(man.conflicts.size(), 1);
    EXPECT_TRUE(man.pregnancyCautions.isEmpty());

    // The padded " 女 " still counts. The three cautions come apart from conflicts, each with its
    // drug in nameA and the pregnancy group in group, while the pair count stays 1.
    const IncompatibilityReport woman = CheckIncompatibilities(lines, {QStringLiteral(" 女 ")}, rules);
    EXPECT_EQ(woman.conflicts.size(), 1);
    ASSERT_EQ(woman.pregnancyCautions.size(), 3);
    QStringList groups;
    for (const IncompatibilityConflict& c : woman.pregnancyCautions)
        groups << c.nameA + ":" + c.group;
    EXPECT_TRUE(groups.contains(QStringLiteral("莪术:妊娠禁用")));
    EXPECT_TRUE(groups.contains(QStringLiteral("桃仁:妊娠慎用")));
    // The warning text puts pair conflicts first. 莪术 stands directly after the caution heading
    // although 桃仁 comes before it in the lines, so cautions are not listed in plain line order.
    const QString text = incompatibilityWarningText(woman);
    EXPECT_TRUE(text.startsWith(QStringLiteral("【甘草】与【海藻】：十八反"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("孕妇用药注意：\n【莪术】：妊娠禁用")));
}

TEST(Incompatibilities, EmptyNamesAndSwitchedOffRulesMatchNothing)
{
    QList<IncompatibilityRule> rules = builtInIncompatibilityRules();
    // Blank and whitespace-only names match nothing, and 甘草 alone has no partner.
    EXPECT_TRUE(CheckIncompatibilities({"", "  ", "甘草"}, {}, rules).isEmpty());
    // Only the rule named 甘草反甘遂 is switched off; the empty report below shows disabled rules are
    // skipped and no other built-in rule covers that pair.
    for (IncompatibilityRule& rule : rules)
        rule.enabled = rule.name != QStringLiteral("甘草反甘遂");
    EXPECT_TRUE(CheckIncompatibilities({"甘草", "甘遂"}, {}, rules).isEmpty());
}

// Each source must throw RuleFileError whose message holds the fragment; returning normally counts
// as accepting it and fails the test.
TEST(Incompatibilities, TheRuleSourceRefusesMalformedLinesNamingTheLine)
{
    const struct
    {
        const char* text;
        const char* fragment;
    } cases[] = {
        {"# c\n十八反\t甘草反甘遂\t甘草\t甘遂", "第2行"},
        {"十八反\t甲\t甘草\t\t出处", "须有乙方"},
        {"妊娠禁用\t甲\t麝香\t甘草\t出处", "不能有乙方"},
        {"相须\t甲\t麝香\t\t出处", "未知的组别"},
        {"十九畏\t甲\t丁香\t郁金\t出处\n十九畏\t甲\t丁香\t郁金\t出处", "重复"},
    };
    for (const auto& c : cases) {
        try {
            parseIncompatibilityRules(QString::fromUtf8(c.text));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const RuleFileError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.fragment))) << error.message().toStdString();
        }
    }
    // The built-in rule text parses without throwing and yields at least 30 rules.
    EXPECT_GE(builtInIncompatibilityRules().size(), 30);
}

TEST(Incompatibilities, AnOlderDatabaseGainsTheTableOnceAndKeepsWhatTheClinicChanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    {
        Database db = createClinicDatabase(path);
        db.execute("drop table if exists 配伍禁忌");
        db.execute("insert into 药品表 (药品名) values ('黄芪')");
    }
    Database db = Database::open(path);
    // The first call creates 配伍禁忌 with one row per built-in rule and leaves the 药品表 row alone.
    ensureIncompatibilityRules(db);
    const int builtIn = db.scalar("select count(*) from 配伍禁忌").toInt();
    EXPECT_EQ(builtIn, builtInIncompatibilityRules().size());
    EXPECT_EQ(db.scalar("select count(*) from 药品表 where 药品名='黄芪'").toInt(), 1);

    // A built-in rule the clinic switched off and a rule the clinic added, which the next call
    // must keep.
    db.execute("update 配伍禁忌 set 启用=0 where 规则名='甘草反甘遂'");
    db.execute(
        "insert into 配伍禁忌 (组别, 规则名, 甲方, 乙方, 出处) values ('十九畏', '本院规则', '甲药', '乙药', '本院')");
    // The second call adds nothing, giving builtIn + 1 rows, and the 启用=0 flag survives, as the
    // empty check of 甘草 with 甘遂 shows.
    ensureIncompatibilityRules(db);
    EXPECT_EQ(db.scalar("select count(*) from 配伍禁忌").toInt(), builtIn + 1);
    const QList<IncompatibilityRule> rules = loadIncompatibilityRules(db);
    EXPECT_TRUE(CheckIncompatibilities({"甘草", "甘遂"}, {}, rules).isEmpty());
    // The clinic rule matches with its drugs in the opposite order to 甲方 and 乙方.
    EXPECT_EQ(CheckIncompatibilities({"乙药", "甲药"}, {}, rules).conflicts.size(), 1);
}

// check-templates prints one tab-separated line per conflict: template ID, template name, the two
// drugs and the group. Template 8 has no stored lines, so its conflict comes from its 说明2 text.
TEST(Incompatibilities, CheckTemplatesPrintsEachConflictOfTheLibraryFromLinesAndLineTexts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    {
        Database db = createClinicDatabase(path);
        // A template with lines, one with only a line text, one without conflict,
        // and a history prescription that is not a template.
        db.execScript(
            "insert into 药方主表 (ID, 类别ID, 药方名) values (7, '1', '甘遂半夏汤'), (8, '1', '旧方'), (9, '1', '四物汤');"
            "insert into 药方主表 (ID, 单据号, 姓名) values (10, 'C20260101120000', '张三');"
            "insert into 药方从表 (药方主表ID, 药品名, 数量) values ('7', '甘遂', 3), ('7', '半夏', 9), ('7', '炙甘草', 6),"
            " ('9', '当归', 10), ('10', '甘草', 6), ('10', '海藻', 9);"
            "update 药方主表 set 说明2='制附子10克|浙贝母9克' where ID=8;");
    }
    QString input, output, errors;
    QTextStream in(&input), out(&output), err(&errors);
    // A zero return means success; any error text is shown on failure.
    ASSERT_EQ(runAdminCommand({"check-templates", path}, in, out, err), 0) << errors.toStdString();
    out.flush();
    // 四物汤 has no conflict, and prescription 10, which has a 单据号, is skipped although 甘草 with 海藻
    // conflicts.
    EXPECT_EQ(output, QStringLiteral("7\t甘遂半夏汤\t甘遂\t炙甘草\t十八反\n8\t旧方\t制附子\t浙贝母\t十八反\n"));
    Database db = Database::open(path);
    // The line text of template 8 is parsed for the check but not stored as lines.
    EXPECT_EQ(db.scalar("select count(*) from 药方从表 where 药方主表ID='8'").toInt(), 0); // read, never written
}

namespace {

// Writings a clinic types as its books write them, each with a drug of the
// other side of its rule; and names of other drugs that only look alike.
const PairCase kWritingCases[] = {
    {"附子", "栝蒌实", "十八反"}, {"附子", "栝楼实", "十八反"}, {"附子", "栝蒌根", "十八反"},
    {"附子", "栝楼根", "十八反"}, {"藜芦", "白芍药", "十八反"}, {"炙草", "甘遂", "十八反"},
    {"清炙草", "海藻", "十八反"}, {"大附子", "半夏", "十八反"}, {"黑附块", "法半夏", "十八反"},
    {"象贝", "制川乌", "十八反"}, {"白敛", "草乌", "十八反"}, {"别直参", "藜芦", "十八反"},
    {"别直参", "五灵脂", "十九畏"}, {"肉桂心", "赤石脂", "十九畏"}, {"元参", "藜芦", "十八反"},
    {"黑丑", "巴豆霜", "十九畏"}, {"白附子", "栝楼实", ""}, // 禹白附 is not 附子
    {"制白附子", "象贝", ""}, {"土贝母", "大附子", ""},     // 土贝母 is not 贝母
    {"狼牙", "密陀僧", ""},                                 // 狼牙 is not 狼毒
    {"关白附", "半夏", ""}, {"炒附子块", "半夏", ""},       // a writing the table does not hold means only itself
};

} // namespace

TEST(Incompatibilities, WritingsOfTheBooksMeanTheirDrugAndLookAlikesStayOtherDrugs)
{
    const QList<IncompatibilityRule>& rules = builtInIncompatibilityRules();
    for (const PairCase& c : kWritingCases) {
        for (const bool swapped : {false, true}) {
            const QString first = QString::fromUtf8(swapped ? c.b : c.a);
            const QString second = QString::fromUtf8(swapped ? c.a : c.b);
            SCOPED_TRACE((first + " + " + second).toStdString());
            const IncompatibilityReport report
                = CheckIncompatibilities({first, QStringLiteral(" 陈皮"), " " + second + " "}, {}, rules);
            if (QString::fromUtf8(c.group).isEmpty()) {
                EXPECT_TRUE(report.isEmpty());
                continue;
            }
            ASSERT_EQ(report.conflicts.size(), 1);
            EXPECT_EQ(report.conflicts[0].group, QString::fromUtf8(c.group));
            // The warning names the lines as written.
            EXPECT_EQ(report.conflicts[0].nameA, first);
            EXPECT_EQ(report.conflicts[0].nameB, second);
            EXPECT_EQ(report.flaggedLines(), (QList<int>{0, 2}));
        }
    }
}

// Both sides of a clinic rule go through the name table: 花粉 and 象贝 catch 栝楼根 and 浙贝母, 自制丸, which
// the table lacks, matches only itself, and 土贝母 stays out.
TEST(Incompatibilities, ARuleOfTheClinicWrittenWithAnyWritingMatchesEveryWritingOfItsDrugs)
{
    IncompatibilityRule rule;
    rule.group = kGroupNineteenFeared;
    rule.name = QStringLiteral("本院：花粉畏象贝");
    rule.sideA = {QStringLiteral("花粉")};
    rule.sideB = {QStringLiteral("象贝"), QStringLiteral("自制丸")};
    const IncompatibilityReport report = CheckIncompatibilities({"栝楼根", "浙贝母", "自制丸", "土贝母"}, {}, {rule});
    // Two conflicts in line order: 浙贝母 at index 1 before 自制丸 at index 2.
    ASSERT_EQ(report.conflicts.size(), 2);
    EXPECT_EQ(report.conflicts[0].nameB, QStringLiteral("浙贝母"));
    EXPECT_EQ(report.conflicts[1].nameB, QStringLiteral("自制丸"));
    // The rule text joins group and rule name with a middle dot, then the names in brackets and
    // the rule's 出处 in parentheses, empty because none was set.
    EXPECT_EQ(
        conflictRuleText(report.conflicts[0]), QStringLiteral("十九畏·本院：花粉畏象贝：【栝楼根】与【浙贝母】（）"));
}

// Every name used by a built-in rule must be found in the table, and each dose limit must use a 药名
// itself rather than another writing.
TEST(DrugNames, EveryNameOfTheRulesAndTheDoseTableIsAWritingOfTheTable)
{
    const DrugNameTable& names = builtInDrugNames();
    for (const IncompatibilityRule& rule : builtInIncompatibilityRules())
        for (const QString& name : rule.sideA + rule.sideB)
            EXPECT_TRUE(names.find(name)) << rule.name.toStdString() << ": " << name.toStdString();
    for (const DoseLimit& limit : builtInDoseLimits()) {
        const DrugNameRow* row = names.find(limit.name);
        ASSERT_TRUE(row) << limit.name.toStdString();
        EXPECT_EQ(row->name, limit.name); // a 药名, not another writing
    }
    // Every row of the table must carry a source.
    for (const DrugNameRow& row : names.rows())
        EXPECT_FALSE(row.source.isEmpty()) << row.writing.toStdString();
    // Processed forms are rows of their own; the look-alikes mean themselves.
    const struct
    {
        const char* writing;
        const char* name;
    } cases[] = {{"炙甘草", "甘草"}, {"醋甘遂", "甘遂"}, {"炮附片", "附子"}, {"淡附片", "附子"}, {"盐附子", "生附子"},
        {"生川乌", "川乌"}, {"制川乌", "制川乌"}, {"法半夏", "法半夏"}, {"姜半夏", "姜半夏"}, {"清半夏", "清半夏"},
        {"酒白芍", "白芍"}, {"蜜罂粟壳", "罂粟壳"}, {"白附子", "白附子"}, {"土贝母", "土贝母"}, {"狼牙", "狼牙"},
        {"白附片", "附子"}};
    // nameOf maps a writing to its 药名: 炙甘草 gives 甘草, while 制川乌 and 法半夏 are names of their own.
    for (const auto& c : cases)
        EXPECT_EQ(names.nameOf(QString::fromUtf8(c.writing)), QString::fromUtf8(c.name)) << c.writing;
    // A writing the table lacks comes back trimmed but otherwise unchanged; 炙 is not cut to give
    // 附子.
    EXPECT_EQ(names.nameOf(QStringLiteral(" 炙附子 ")), QStringLiteral("炙附子")); // nothing stripped
}

// Name rows have four tab-separated columns: writing, name, source and an optional 上级. The
// fragments show the column count, empty fields, duplicate writings, a name without its own row,
// and 上级 rules, each naming its line.
TEST(DrugNames, TheSourceRefusesMalformedRowsNamingTheLine)
{
    const struct
    {
        const char* text;
        const char* fragment;
    } cases[] = {
        {"# c\n甘草\t甘草\t药典", "第2行：应有4个"},
        {"\t甘草\t药典\t", "不能为空"},
        {"甘草\t甘草\t药典\t\n甘草\t甘草\t药典\t", "第2行：写法“甘草”已在第1行出现"},
        {"炙草\t炙甘草\t处方简写\t", "第1行：药名“炙甘草”须有一行"},
        {"炙甘草\t甘草\t药典\t\n炙草\t炙甘草\t处方简写\t\n甘草\t甘草\t药典\t", "第2行：药名“炙甘草”"},
        {"生草\t生草\t处方\t甘草", "第1行：上级“甘草”须是另一个药名"},
        {"生草\t甘草\t处方\t甘草\n甘草\t甘草\t药典\t", "第1行：上级只写在药名本身的那一行"},
    };
    for (const auto& c : cases) {
        try {
            parseDrugNames(QString::fromUtf8(c.text));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const RuleFileError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.fragment))) << error.message().toStdString();
        }
    }
}
