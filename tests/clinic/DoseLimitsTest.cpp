// The dose check of toxic drugs: the pharmacopoeia's table, the check of a
// prescription's lines, the clinic's own ranges and `check-doses`.
#include "clinic/admin/AdminCommands.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/safety/DoseLimits.h"
#include "clinic/safety/SafetyCheck.h"
#include "clinic/safety/TemplateCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace clinic;

namespace {

struct DoseCase
{
    const char* name;
    const char* quantity;
    const char* unit;
    const char* warning; // the line of the warning; "" when the line is not warned
};

const DoseCase kDoseCases[] = {
    // over, at and under the highest dose
    {"附子", "30", "克", "【附子】30克，药典用量3～15克（有毒）"},
    {"附子", "15", "克", ""},
    {"附子", "1", "克", ""}, // below the lowest dose: not warned
    {"细辛", "6", "g", "【细辛】6g，药典用量1～3克（有小毒）"},
    {"细辛", "3", "g", ""},
    {"马钱子", "1", "克", "【马钱子】1克，药典用量0.3～0.6克（有大毒）"},
    {"朱砂", "1", "克", "【朱砂】1克，药典用量0.1～0.5克（有毒）"},
    // processed forms and writings, through the table of drug names
    {"黑顺片", "20", "克", "【黑顺片】20克，药典用量3～15克（有毒）"},
    {" 大附子 ", "16", " 克 ", "【大附子】16克，药典用量3～15克（有毒）"},
    {"制川乌", "3.5", "克", "【制川乌】3.5克，药典用量1.5～3克（有毒）"},
    {"制川乌", "3", "克", ""},
    {"白附子", "9", "克", "【白附子】9克，药典用量3～6克（有毒）"}, // its own range, not 附子's
    {"生川乌", "1", "克", "【生川乌】1克，药典未列内服用量（一般炮制后用；生品内服宜慎）（有大毒）；毒性中药品种，内服须经炮制（医疗用毒性药品管理办法）"},
    // weights in milligrams
    {"朱砂", "500", "mg", ""},
    {"朱砂", "600", "毫克", "【朱砂】600毫克，药典用量0.1～0.5克（有毒）"},
    {"华山参", "200", "MG", ""},
    {"华山参", "200.5", "mg", "【华山参】200.5mg，药典用量0.1～0.2克（有毒）"},
    // a drug told on every line, within its range too
    {"蟾酥", "30", "MG", "【蟾酥】30MG，药典用量0.015～0.03克（有毒）；毒性中药品种，严格控制剂量（医疗用毒性药品管理办法）"},
    // external use only: any line, whatever its unit
    {"红粉", "0.1", "克", "【红粉】0.1克，药典只供外用（有大毒）；毒性中药品种，不可内服（医疗用毒性药品管理办法）"},
    {"生天南星", "1", "袋", "【生天南星】1袋，药典只供外用（有毒）；毒性中药品种，内服须经炮制（医疗用毒性药品管理办法）"},
    // drugs the table does not mark toxic, whatever the dose
    {"甘草", "100", "克", ""},
    {"炒附子块", "100", "克", ""},
};

} // namespace

TEST(DoseLimits, EachLineIsWarnedAboveItsDrugsHighestDoseOnly)
{
    for (const DoseCase& c : kDoseCases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.quantity + c.unit);
        const DoseLine line{QString::fromUtf8(c.name), *Decimal4::parse(c.quantity), QString::fromUtf8(c.unit)};
        const DoseReport report = CheckDoses({{"陈皮", Decimal4::fromInteger(9), "克"}, line}, builtInDoseLimits());
        EXPECT_TRUE(report.unchecked.isEmpty());
        if (QString::fromUtf8(c.warning).isEmpty()) {
            EXPECT_TRUE(report.isEmpty());
            continue;
        }
        ASSERT_EQ(report.findings.size(), 1);
        EXPECT_EQ(report.findings[0].line, 1);
        EXPECT_EQ(doseFindingText(report.findings[0]), QString::fromUtf8(c.warning));
    }
}

TEST(DoseLimits, LinesOfToxicDrugsInOtherUnitsAreListedNotChecked)
{
    const QList<DoseLine> lines{{"附子", Decimal4::fromInteger(2), "袋"}, {"细辛", Decimal4::fromInteger(1), "片"},
        {"甘草", Decimal4::fromInteger(3), "袋"}, {"附子", Decimal4::fromInteger(30), "克"}};
    const DoseReport report = CheckDoses(lines, builtInDoseLimits());
    EXPECT_EQ(report.uncheckedLines(), (QList<int>{0, 1}));
    EXPECT_EQ(report.flaggedLines(), QList<int>{3});
    EXPECT_EQ(doseWarningText(report),
        QStringLiteral("【附子】30克，药典用量3～15克（有毒）\n"
                       "剂量无法核对：【附子】2袋，单位“袋”不是重量，同一药的合计也无法核对\n"
                       "剂量无法核对：【细辛】1片，单位“片”不是重量"));
    // Alone, lines that could not be checked ask nothing.
    EXPECT_TRUE(CheckDoses(lines.mid(0, 3), builtInDoseLimits()).isEmpty());
}

TEST(DoseLimits, OneWarningNamesTheConflictsAndTheDosesAndEachRedLineItsReason)
{
    const QList<DoseLine> lines{{"炙草", Decimal4::fromInteger(6), "克"}, {"附子", Decimal4::fromInteger(30), "克"},
        {"甘遂", Decimal4::fromInteger(3), "克"}};
    const SafetyReport report = CheckPrescriptionSafety(lines, {}, builtInIncompatibilityRules(), builtInDoseLimits());
    EXPECT_EQ(report.flaggedLines(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(safetyWarningTitle(report), QStringLiteral("处方中有配伍禁忌，且有药超过药典用量，是否继续？"));
    const QString text = safetyWarningText(report);
    EXPECT_TRUE(text.startsWith(QStringLiteral("【炙草】与【甘遂】：十八反（"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n\n超过药典用量：\n【附子】30克，药典用量3～15克（有毒）\n【甘遂】3克，"
                                             "药典用量0.5～1.5克（有毒）\n\n是否继续")))
        << text.toStdString();
    EXPECT_TRUE(report.reasonsOf(0).startsWith(QStringLiteral("十八反·甘草反甘遂：【炙草】与【甘遂】")));
    EXPECT_EQ(report.reasonsOf(1), QStringLiteral("【附子】30克，药典用量3～15克（有毒）"));
    EXPECT_EQ(report.reasonsOf(2).count(QLatin1Char('\n')), 1); // the conflict and its dose
    EXPECT_TRUE(CheckPrescriptionSafety(
        {{"附子", Decimal4::fromInteger(9), "克"}}, {}, builtInIncompatibilityRules(), builtInDoseLimits())
                    .isEmpty());
}

TEST(DoseLimits, TheTableCoversTheToxicDrugsAndItsSourceRefusesMalformedRows)
{
    const QList<DoseLimit>& limits = builtInDoseLimits();
    EXPECT_GE(limits.size(), 75);
    QStringList names;
    for (const DoseLimit& limit : limits)
        names << limit.name;
    for (const char* drug :
        {"川乌", "草乌", "马钱子", "巴豆", "巴豆霜", "斑蝥", "天仙子", "闹羊花", "红粉", "附子", "半夏", "天南星",
            "白附子", "甘遂", "京大戟", "芫花", "商陆", "朱砂", "雄黄", "轻粉", "蟾酥", "细辛", "吴茱萸", "苦杏仁"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(drug))) << drug;

    const struct
    {
        const char* text;
        const char* fragment;
    } cases[] = {
        {"# c\n附子\t3\t15\t有毒\t\t药典\t", "第2行：应有8个"},
        {"附子\t3\t\t有毒\t\t药典\t\t", "最低、最高用量"},
        {"附子\t15\t3\t有毒\t\t药典\t\t", "最低不大于最高"},
        {"附子\t3\t1,5\t有毒\t\t药典\t\t", "大于0的克数"},
        {"附子\t3\t15\t大毒\t\t药典\t\t", "毒性须是"},
        {"红粉\t0.1\t0.2\t有大毒\t是\t药典\t\t", "只外用的药不能有内服用量"},
        {"附子\t3\t15\t有毒\t\t药典\t\t\n附子\t3\t15\t有毒\t\t药典\t\t", "第2行：药名“附子”重复"},
    };
    for (const auto& c : cases) {
        try {
            parseDoseLimits(QString::fromUtf8(c.text));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const RuleFileError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.fragment))) << error.message().toStdString();
        }
    }
}

TEST(DoseLimits, TheClinicsOwnRangeReplacesTheBuiltInOneAndIsKeptApart)
{
    Database db = Database::openInMemory();
    // A file without the table: only read, nothing created.
    EXPECT_EQ(loadDoseLimits(db).size(), builtInDoseLimits().size());
    EXPECT_EQ(db.scalar("select count(*) from sqlite_master where name='本院用量'").toInt(), 0);

    EXPECT_EQ(setLocalDoseLimit(db, "甘草", "1", "10", ""),
        QStringLiteral("药典用量表中没有“甘草”：只核对药典标明有毒的药。"));
    EXPECT_EQ(setLocalDoseLimit(db, "附子", "3", "abc", ""), QStringLiteral("本院最高用量须是大于0的克数，如 3。"));
    EXPECT_EQ(setLocalDoseLimit(db, "附子", "", "30", ""), QStringLiteral("本院最低用量须是大于0的克数，如 1.5。"));
    EXPECT_EQ(setLocalDoseLimit(db, "附子", "31", "30", ""), QStringLiteral("本院最低用量不能大于最高用量。"));
    EXPECT_EQ(db.scalar("select count(*) from sqlite_master where name='本院用量'").toInt(), 0);

    EXPECT_EQ(setLocalDoseLimit(db, " 附子 ", "3", "20", "先煎一小时"), QString());
    EXPECT_EQ(setLocalDoseLimit(db, "附子", "3", "30", "先煎两小时"), QString()); // set again: replaced
    const QList<DoseLimit> limits = loadDoseLimits(db);
    EXPECT_EQ(CheckDoses({{"附子", Decimal4::fromInteger(30), "克"}}, limits).findings.size(), 0);
    const DoseReport over = CheckDoses({{"黑顺片", Decimal4::fromInteger(31), "克"}}, limits);
    ASSERT_EQ(over.findings.size(), 1);
    EXPECT_EQ(doseFindingText(over.findings[0]), QStringLiteral("【黑顺片】31克，本院用量3～30克（有毒）"));

    // The list keeps the two apart.
    const RowSet rows = doseLimitListRows(db);
    EXPECT_EQ(rows.size(), builtInDoseLimits().size());
    bool seen = false;
    for (const Row& row : rows.rows)
        if (row.text("药名") == QStringLiteral("附子")) {
            seen = true;
            EXPECT_EQ(row.text("药典最高"), QStringLiteral("15"));
            EXPECT_EQ(row.text("本院最高"), QStringLiteral("30"));
            EXPECT_EQ(row.text("备注"), QStringLiteral("先煎两小时"));
        }
    EXPECT_TRUE(seen);

    deleteLocalDoseLimit(db, "附子");
    EXPECT_EQ(CheckDoses({{"附子", Decimal4::fromInteger(30), "克"}}, loadDoseLimits(db)).findings.size(), 1);
}

TEST(DoseLimits, CheckDosesListsEveryTemplateLineOverItsRangeAndOnlyReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    {
        Database db = createClinicDatabase(path);
        db.execScript(
            "insert into 药方主表 (ID, 类别ID, 药方名) values (7, '1', '四逆汤'), (8, '1', '旧方'), (9, '1', '颗粒方'),"
            " (11, '1', '经方原文'), (12, '1', '大黄蟅虫丸');"
            "insert into 药方主表 (ID, 单据号, 姓名) values (10, 'C20260101120000', '张三');"
            "insert into 药方从表 (药方主表ID, 药品名, 规格, 数量, 单位) values ('7', '附子', '生用', 9, '克'),"
            " ('7', '干姜', '', 9, '克'), ('7', '炙甘草', '', 6, '克'), ('9', '附子', '', 2, '袋'), ('9', '红粉', '', 1, '袋'),"
            " ('10', '附子', '', 60, '克'), ('12', '水蛭', '', 60, 'g'), ('12', '䗪虫', '', 30, 'g');"
            "update 药方主表 set 说明2='细辛6克|白附子3克' where ID=8;"
            "update 药方主表 set 说明2='附子（炮，去皮）30g，黑顺片10g，细辛3两，干姜' where ID=11;");
    }
    QString input, output, errors;
    QTextStream in(&input), out(&output), err(&errors);
    ASSERT_EQ(runAdminCommand({"check-doses", path}, in, out, err), 0) << errors.toStdString();
    out.flush();
    const QString pills = QStringLiteral("（如为丸散总量，请按每次或每日服用量核对）");
    EXPECT_EQ(output,
        QStringLiteral("7\t四逆汤\t附子\t9克\t未列内服用量；毒性中药品种，内服须经炮制（医疗用毒性药品管理办法）\n"
                       "8\t旧方\t细辛\t6克\t1～3克\n"
                       "9\t颗粒方\t红粉\t1袋\t只供外用；毒性中药品种，不可内服（医疗用毒性药品管理办法）\n"
                       "9\t颗粒方\t附子\t2袋\t无法核对：单位“袋”不是重量\n"
                       "11\t经方原文\t附子、黑顺片\t合计40克\t3～15克\n"
                       "11\t经方原文\t细辛\t3两\t无法核对：古方剂量不按市制折算核对（市制3两约90克）\n"
                       "11\t经方原文\t干姜\t\t无法读取：没有数量\n"
                       "12\t大黄蟅虫丸\t水蛭\t60g\t1～3克")
            + pills + QStringLiteral("\n12\t大黄蟅虫丸\t䗪虫\t30g\t3～10克") + pills + QStringLiteral("\n"));
    Database db = Database::open(path);
    EXPECT_EQ(db.scalar("select count(*) from sqlite_master where name='本院用量'").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from 药方从表 where 药方主表ID='8'").toInt(), 0);
}
