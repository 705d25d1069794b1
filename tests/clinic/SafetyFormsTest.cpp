// The safety check over prescriptions written as clinics write them: raw and
// processed forms read from the name and its note, toxic drugs told on every
// line, doses that cannot be checked shown, lines of one drug summed, the
// pregnancy lists, the clinic's own writings and the pharmacist's commands.
#include "clinic/admin/AdminCommands.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/safety/DoseLimits.h"
#include "clinic/safety/IncompatibilityRules.h"
#include "clinic/safety/SafetyCheck.h"
#include "clinic/transfer/ClinicTransfer.h"
#include "tests/support/ClinicTestDatabases.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace clinic;

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// One prescription in line-text form and what check-lines tells of it: each
// finding as "kind|drugs as written", in the order printed; none for a
// prescription that must stay silent.
struct LineCase
{
    const char* text;
    std::vector<const char*> findings;
};

const LineCase kLineCases[] = {
    // Raw and processed forms decide the drug.
    {"附子（生用）9g", {"未列内服用量|附子"}},
    {"附子（生，去皮，破八片）9g", {"未列内服用量|附子"}},
    {"生附子9g", {"未列内服用量|生附子"}},
    {"泥附子9g", {"未列内服用量|泥附子"}},
    {"盐附子9g", {"未列内服用量|盐附子"}},
    {"盐附子（炮）9g", {}}, // processed: the 附子 of the pharmacopoeia's range
    {"附子（炮）9g", {}},
    {"川乌（制）3g", {}},
    {"草乌（制）3g", {}},
    {"炙川乌3g", {}},
    {"炙草乌3g", {}},
    {"川乌（制）4g", {"超量|川乌"}},
    {"天南星（制）6g", {}},
    {"巴豆（去油制霜）0.2g", {}},
    {"马钱子（制）0.5g", {}},
    {"生马钱子0.3g", {"未列内服用量|生马钱子"}},
    {"半夏（生）9g", {"未列内服用量|半夏"}},
    {"乌头15g", {"未列内服用量|乌头"}}, // 乌头汤's 乌头 is 川乌
    {"附子（生，炮）9g", {"无法核对|附子"}},
    {"生附子（炮）9g", {"未列内服用量|生附子"}}, // the name alone is 生附子: told all the same
    {"制川乌（生）3g", {"无法核对|制川乌"}},
    // Words of a catalogue's grade are no processing words.
    {"附子（生晒）9g", {}},
    {"附子（精选饮片）9g", {}},
    {"附子（10g/袋）9g", {}},
    {"附子（野生）9g", {}},
    // The 毒性中药品种 are never silent, whatever the dose.
    {"斑蝥0.03g", {"毒性药品|斑蝥"}},
    {"雄黄0.05g", {"毒性药品|雄黄"}},
    {"蟾酥1袋", {"毒性药品|蟾酥"}},
    {"水银0.1g", {"只供外用|水银"}},
    {"白降丹0.1g", {"只供外用|白降丹"}},
    {"红升丹0.1g", {"只供外用|红升丹"}},
    {"砒石0.01g", {"未列内服用量|砒石"}},
    {"生草乌1g", {"未列内服用量|生草乌"}},
    {"生甘遂1g", {"未列内服用量|生甘遂"}},
    {"生千金子1g", {"未列内服用量|生千金子"}},
    {"生白附子3g", {"未列内服用量|生白附子"}},
    {"生天仙子0.1g", {"毒性药品|生天仙子"}},
    {"闹羊花1g", {"毒性药品|闹羊花"}},
    {"洋金花0.3g", {"毒性药品|洋金花"}},
    {"雪上一枝蒿0.1g", {"未列内服用量|雪上一枝蒿"}},
    {"青娘虫0.1g", {"未列内服用量|青娘虫"}},
    {"关木通6g", {"未列内服用量|关木通"}},
    {"雷公藤3g", {"未列内服用量|雷公藤"}},
    // What can be read exactly, and what cannot.
    {"附子15ｇ", {}},
    {"附子16ｇ", {"超量|附子"}},
    {"附子30g先煎", {"超量|附子"}},
    {"附子2袋", {"无法核对|附子"}},
    {"细辛3两", {"无法核对|细辛"}},
    {"附子（炮，去皮）30g，干姜9g", {"超量|附子"}},
    {"附子9g，干姜", {"无法读取|干姜"}},
    // Lines of one drug summed.
    {"附子10g，黑顺片10g", {"超量|附子、黑顺片"}},
    {"细辛2g，北细辛2g", {"超量|细辛、北细辛"}},
    {"附子5g，黑顺片5g", {}},
    {"附子10g，黑顺片2袋", {"无法核对|黑顺片"}},
    // Writings of the classics and the dispensaries.
    {"皂荚3g", {"超量|皂荚"}},
    {"蟅虫12g", {"超量|蟅虫"}},
    {"土元12g", {"超量|土元"}},
    {"米壳9g", {"超量|米壳"}},
    {"南星6g", {"只供外用|南星"}},
    {"炙川乌3g，半夏9g", {"十八反|炙川乌、半夏"}},
    {"炙草乌3g，川贝粉3g", {"十八反|炙草乌、川贝粉"}},
    {"附子（生用）9g，半夏9g", {"十八反|附子、半夏", "未列内服用量|附子"}},
    {"生半夏9g，附子9g", {"十八反|生半夏、附子", "未列内服用量|生半夏"}},
    {"人参叶6g，五灵脂9g", {"十九畏|人参叶、五灵脂"}},
    // Look-alikes stay silent.
    {"白附子3g，半夏9g", {}},
    {"禹白附6g，瓜蒌9g", {}},
    {"土贝母9g，附子9g", {}},
    {"胆南星6g", {}},
    {"法半夏9g，姜半夏9g，清半夏9g", {}},
    {"皂角刺9g", {}},
    {"甜杏仁15g", {}},
    {"桂枝9g，赤石脂9g", {}},
};

// Pregnancy, asked with --pregnant: "kind|drug" of each note.
const LineCase kPregnancyCases[] = {
    {"川乌（制）3g", {"妊娠慎用|川乌"}},
    {"制川乌3g", {"妊娠慎用|制川乌"}},
    {"川乌（生）1g", {"妊娠禁用|川乌", "未列内服用量|川乌"}},
    {"生附子3g", {"妊娠禁用|生附子", "未列内服用量|生附子"}},
    {"附子9g", {"妊娠慎用|附子"}},
    {"罂粟壳3g", {"妊娠禁用|罂粟壳"}},
    {"大皂角1g", {"妊娠禁用|大皂角"}},
    {"猪牙皂1g", {"妊娠禁用|猪牙皂"}},
    {"红大戟1g", {"妊娠禁用|红大戟"}},
    {"硫黄1g", {"妊娠慎用|硫黄"}},
    {"蟾酥0.015g", {"妊娠慎用|蟾酥", "毒性药品|蟾酥"}},
    {"木鳖子1g", {"妊娠慎用|木鳖子"}},
    {"苦楝皮3g", {"妊娠慎用|苦楝皮"}},
    {"华山参0.1g", {"妊娠慎用|华山参"}},
    {"禹余粮9g", {"妊娠慎用|禹余粮"}},
    {"牛黄0.3g", {"妊娠慎用|牛黄"}},
    {"当归9g", {}},
};

// Runs check-lines over the cases, one prescription a line, and gives each
// input line's findings as "kind|drugs".
QMap<int, QStringList> checkLines(const QString& path, const LineCase* cases, size_t count, bool pregnant)
{
    QStringList input;
    for (size_t i = 0; i < count; ++i)
        input << u(cases[i].text);
    QString text = input.join(QLatin1Char('\n')) + QLatin1Char('\n');
    QString output, errors;
    QTextStream in(&text), out(&output), err(&errors);
    QStringList args{"check-lines", path};
    if (pregnant)
        args << "--pregnant";
    EXPECT_EQ(runAdminCommand(args, in, out, err), 0) << errors.toStdString();
    out.flush();
    QMap<int, QStringList> found;
    for (const QString& row : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = row.split(QLatin1Char('\t'));
        EXPECT_EQ(fields.size(), 5) << row.toStdString();
        found[fields[0].toInt()] << fields[1] + QLatin1Char('|') + fields[2];
    }
    return found;
}

class CheckLinesCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.filePath("OK.db");
        createClinicDatabase(path);
    }

    void expectCases(const LineCase* cases, size_t count, bool pregnant)
    {
        const QMap<int, QStringList> found = checkLines(path, cases, count, pregnant);
        for (size_t i = 0; i < count; ++i) {
            QStringList expected;
            for (const char* f : cases[i].findings)
                expected << u(f);
            const QString got = found.value(int(i) + 1).join(" / ");
            EXPECT_TRUE(got == expected.join(" / "))
                << cases[i].text << ": " << got.toStdString() << " instead of " << expected.join(" / ").toStdString();
        }
    }

    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(CheckLinesCommand, CheckLinesTellsWhatAPharmacistExpectsOfEachPrescription)
{
    expectCases(kLineCases, std::size(kLineCases), false);
}

TEST_F(CheckLinesCommand, CheckLinesWithPregnantAddsThePregnancyListsOnceALine)
{
    expectCases(kPregnancyCases, std::size(kPregnancyCases), true);
}

TEST(SafetyForms, EveryRawFormFiresEveryPairOfItsParentAndHasItsOwnDoseRow)
{
    const DrugNameTable& names = builtInDrugNames();
    const QList<IncompatibilityRule>& rules = builtInIncompatibilityRules();
    QSet<QString> doseRows;
    for (const DoseLimit& limit : builtInDoseLimits())
        doseRows.insert(limit.name);
    int rawForms = 0;
    for (const DrugNameRow& row : names.rows()) {
        if (row.parent.isEmpty())
            continue;
        ++rawForms;
        EXPECT_TRUE(doseRows.contains(row.name)) << row.name.toStdString();
        // Every writing of the raw form, against a drug of the other side of
        // each pair rule its parent is on.
        for (const DrugNameRow& writing : names.rows()) {
            if (writing.name != row.name)
                continue;
            for (const IncompatibilityRule& rule : rules) {
                if (!rule.isPair())
                    continue;
                for (const auto& [side, other] : {std::pair{&rule.sideA, &rule.sideB}, std::pair{&rule.sideB, &rule.sideA}}) {
                    const bool parentOnSide = std::any_of(side->cbegin(), side->cend(),
                        [&](const QString& n) { return names.nameOf(n) == row.parent; });
                    if (!parentOnSide)
                        continue;
                    const IncompatibilityReport report
                        = CheckIncompatibilities({writing.writing, other->first()}, {}, {rule}, names);
                    EXPECT_EQ(report.conflicts.size(), 1)
                        << writing.writing.toStdString() << " + " << other->first().toStdString() << " ("
                        << rule.name.toStdString() << ")";
                }
            }
        }
    }
    EXPECT_GE(rawForms, 6);
}

TEST(SafetyForms, UncheckedLinesMarkTheirLineAndAskNothingAlone)
{
    const QList<DoseLine> lines{{"附子", Decimal4::fromInteger(2), "袋"}, {"陈皮", Decimal4::fromInteger(6), "克"}};
    const SafetyReport report
        = CheckPrescriptionSafety(lines, {}, builtInIncompatibilityRules(), builtInDoseLimits());
    EXPECT_TRUE(report.isEmpty());
    EXPECT_EQ(report.uncheckedLines(), QList<int>{0});
    EXPECT_EQ(report.reasonsOf(0), u("剂量无法核对：【附子】2袋，单位“袋”不是重量"));
    // Shown in the box when the box opens for another reason.
    const QList<DoseLine> more{lines[0], {"细辛", Decimal4::fromInteger(6), "克"}};
    const QString text = safetyWarningText(
        CheckPrescriptionSafety(more, {}, builtInIncompatibilityRules(), builtInDoseLimits()));
    EXPECT_TRUE(text.contains(u("剂量无法核对：【附子】2袋"))) << text.toStdString();
    // An old measure is information only.
    const DoseReport old = CheckDoses({{"细辛", Decimal4::fromInteger(3), "两"}}, builtInDoseLimits());
    ASSERT_EQ(old.unchecked.size(), 1);
    EXPECT_TRUE(old.unchecked[0].reason.contains(u("市制3两约90克"))) << old.unchecked[0].reason.toStdString();
}

TEST(SafetyForms, ASumNamesItsLinesAndAToxicDrugWithinRangeIsToldWithItsSource)
{
    const DoseReport sum = CheckDoses({{"附子", Decimal4::fromInteger(10), "g", "制"}, {"陈皮", Decimal4::fromInteger(6), "g"},
                                          {"黑顺片", Decimal4::fromInteger(10000), "mg"}},
        builtInDoseLimits());
    ASSERT_EQ(sum.findings.size(), 1);
    EXPECT_EQ(sum.findings[0].lines, (QList<int>{0, 2}));
    EXPECT_EQ(doseFindingText(sum.findings[0]), u("【附子、黑顺片】合计20克，药典用量3～15克（有毒）"));
    const DoseReport toxic = CheckDoses({{"斑蝥", *Decimal4::parse("0.03"), "克"}}, builtInDoseLimits());
    ASSERT_EQ(toxic.findings.size(), 1);
    EXPECT_FALSE(toxic.findings[0].over);
    EXPECT_EQ(doseFindingText(toxic.findings[0]),
        u("【斑蝥】0.03克，药典用量0.03～0.06克（有大毒）；毒性中药品种，严格控制剂量（医疗用毒性药品管理办法）"));
    EXPECT_EQ(safetyWarningTitle({{}, toxic}), u("处方中有毒性药品，是否继续？"));
}

TEST(SafetyForms, TheClinicsOwnWritingsAreKeptApartAndCloseWhatCheckNamesLists)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    {
        Database db = createClinicDatabase(path);
        db.execScript("insert into 药品表 (药品名) values ('熟川附'), ('香附'), ('香附子'), ('夏枯草'), ('白附子'),"
                      " ('炒白附子片'), ('附子');"
                      "insert into 药方主表 (ID, 类别ID, 药方名, 说明2) values (7, '1', '旧方', '乌附片9g|甘草6g');");
    }
    const auto checkNames = [&] {
        QString input, output, errors;
        QTextStream in(&input), out(&output), err(&errors);
        EXPECT_EQ(runAdminCommand({"check-names", path}, in, out, err), 0) << errors.toStdString();
        out.flush();
        QStringList rows = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        rows.sort();
        return rows.join(QLatin1Char('\n'));
    };
    // 香附 holds 附 only (one character); 白附子 is a writing of the table.
    QStringList expected{u("熟川附\t附子\t药品表"), u("香附子\t附子\t药品表"), u("炒白附子片\t白附子\t药品表"),
        u("乌附片\t附子\t药方库")};
    expected.sort();
    EXPECT_EQ(checkNames(), expected.join(QLatin1Char('\n')));

    Database db = openClinicDatabase(path);
    EXPECT_EQ(setLocalDrugName(db, "白附子", "附子", ""), u("“白附子”已是内置的写法（指白附子），不能改动。"));
    EXPECT_EQ(setLocalDrugName(db, "熟川附", "熟川附", ""), u("药名“熟川附”不是规则和用量表中的药名。"));
    EXPECT_EQ(setLocalDrugName(db, " 熟川附 ", "附子", "本院饮片"), QString());
    EXPECT_EQ(setLocalDrugName(db, "香附子", "", "香附的写法"), QString());
    EXPECT_EQ(setLocalDrugName(db, "炒白附子片", "白附子", ""), QString());
    EXPECT_EQ(setLocalDrugName(db, "乌附片", "附子", ""), QString());
    EXPECT_EQ(checkNames(), QString());

    // The clinic's writing means its drug in every check.
    const DrugNameTable names = loadDrugNames(db);
    EXPECT_EQ(CheckDoses({{"熟川附", Decimal4::fromInteger(30), "g"}}, builtInDoseLimits(), names).findings.size(), 1);
    EXPECT_EQ(CheckIncompatibilities({"熟川附", "半夏"}, {}, builtInIncompatibilityRules(), names).conflicts.size(), 1);
    EXPECT_TRUE(CheckIncompatibilities({"香附子", "半夏"}, {}, builtInIncompatibilityRules(), names).isEmpty());
    const RowSet rows = localDrugNameRows(db);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.rows[3].text("写法"), u("香附子"));
    EXPECT_EQ(rows.rows[3].text("药名"), u("不是规则中的药"));
    deleteLocalDrugName(db, "熟川附");
    EXPECT_EQ(loadDrugNames(db).nameOf("熟川附"), u("熟川附"));
}

// The clinic's own writings on either engine, and through copy-db from a
// file to the other engine.
class LocalNames : public testing::TestWithParam<TestEngine>
{
};

TEST_P(LocalNames, AreWrittenReadAndCopiedOnEitherEngine)
{
    REQUIRE_ENGINE(GetParam());
    FreshClinicDatabase fresh(GetParam());
    {
        Database db = fresh.open();
        EXPECT_EQ(setLocalDrugName(db, "熟川附", "附子", "本院饮片"), QString());
        EXPECT_EQ(setLocalDrugName(db, "熟川附", "生附子", "改了"), QString()); // set again: replaced
        EXPECT_EQ(setLocalDrugName(db, "香附子", "", ""), QString());
        EXPECT_EQ(loadDrugNames(db).nameOf("熟川附"), u("生附子"));
        db.execScript("insert into 药品表 (药品名) values ('香附子'), ('熟川附'), ('制川附')");
        const QList<UnknownWriting> unknown = findUnknownWritings(db);
        ASSERT_EQ(unknown.size(), 1);
        EXPECT_EQ(unknown[0].writing, u("制川附"));
    }

    QTemporaryDir dir;
    const QString source = dir.filePath("source.db");
    {
        Database db = createClinicDatabase(source);
        ASSERT_EQ(setLocalDrugName(db, "熟川附", "附子", "本院饮片"), QString());
    }
    std::optional<FreshDatabase> server;
    QString target = dir.filePath("target.db");
    if (GetParam() == TestEngine::PostgreSQL) {
        server.emplace(TestEngine::PostgreSQL);
        target = server->location();
    }
    const TransferResult copied = CopyClinic(source, target);
    ASSERT_TRUE(copied.ok()) << copied.error.toStdString();
    Database db = Database::open(target);
    EXPECT_EQ(db.scalar("select 药名 from 本院药名 where 写法='熟川附'").toString(), u("附子"));
    EXPECT_TRUE(checkClinicDatabase(db).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, LocalNames, testing::ValuesIn(enginesUnderTest()), engineName);
