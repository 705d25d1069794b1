// The printed prescription sheet: gram cells cut by the Chinese code page's
// width, the memo rows, the label texts, and reading a saved prescription back.
#include "clinic/db/ClinicSchema.h"
#include "clinic/printing/PrintLayout.h"
#include "clinic/printing/SavedPrintout.h"

#include <gtest/gtest.h>

namespace {

const QString kIdeographicSpace = QStringLiteral("\u3000");

PrescriptionLine drug(const char* name, const char* grade, const char* quantity, const char* unit)
{
    PrescriptionLine line;
    line.name = QString::fromUtf8(name);
    line.grade = QString::fromUtf8(grade);
    line.quantity = *Decimal4::parse(QString::fromUtf8(quantity));
    line.unit = QString::fromUtf8(unit);
    return line;
}

QString spaces(int n)
{
    return QString(n, QLatin1Char(' '));
}

} // namespace

TEST(GramCell, WidthDecidesPaddingCuttingOrNothing)
{
    struct Case
    {
        QString text;
        int width;
        QString cell;
    };
    const QString h = QStringLiteral("黄");
    const Case cases[] = {
        {QStringLiteral("黄芪30g"), 7, QStringLiteral("黄芪30g") + spaces(16)},
        {QStringLiteral("蜜炙麻黄饮片12.5g"), 17, QStringLiteral("蜜炙麻黄饮片1")},
        {QString(), 0, spaces(30)},
        // L = 15: no spaces, the cell is the text; 16: cut after 14 units.
        {h.repeated(7) + QStringLiteral("9"), 15, h.repeated(7) + QStringLiteral("9")},
        {h.repeated(8), 16, h.repeated(7)},
        {QStringLiteral("a").repeated(29), 29, QStringLiteral("a")},
        {h.repeated(14) + QStringLiteral("a"), 29, QString()}, // 1 unit left: half a 黄 is left out
        {h.repeated(15), 30, QString()},
        {h.repeated(15) + QStringLiteral("g"), 31, QString()},
        // 17 units leave 13: six 黄 fit, the seventh would be cut in half.
        {h.repeated(8) + QStringLiteral("a"), 17, h.repeated(6)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gbkWidth(c.text), c.width) << qPrintable(c.text);
        EXPECT_EQ(gramCell(c.text), c.cell) << qPrintable(c.text);
        if (c.width < 30) {
            EXPECT_LE(gbkWidth(gramCell(c.text)), 30 - c.width) << qPrintable(c.text);
        }
    }
}

TEST(GramCell, OnlyTheThreeGramUnitsAsStored)
{
    for (const char* unit : {"g", "G", "克"})
        EXPECT_TRUE(isGramUnit(QString::fromUtf8(unit))) << unit;
    for (const char* unit : {"克 ", " g", "kg", "gg", "", "两"})
        EXPECT_FALSE(isGramUnit(QString::fromUtf8(unit))) << unit;
}

TEST(DrugMemo, GramLinesThreeToARowThenOneLinePerOtherLine)
{
    const QList<PrescriptionLine> lines = {
        drug("黄芪", "", "30", "g"),
        drug("阿莫西林", "0.25g", "2", "盒"),
        drug("当归", "", "10", "克"),
        drug("甘草", "炙", "6", "G"),
        drug("白术", "", "12.50", "克 "),
        drug("葡萄糖", "", "0.5", "kg"),
        drug("蜜炙麻黄饮片", "", "12.5", "g"),
    };
    const QStringList memo = drugMemoLines(lines);
    const QString s = kIdeographicSpace;
    ASSERT_EQ(memo.size(), 5);
    EXPECT_EQ(memo[0],
        s + QStringLiteral("黄芪30g") + spaces(16) + s + QStringLiteral("当归10克") + spaces(14) + s
            + QStringLiteral("甘草炙6G") + spaces(14));
    EXPECT_EQ(memo[1], s + QStringLiteral("蜜炙麻黄饮片1"));
    EXPECT_EQ(memo[2], s + QStringLiteral("阿莫西林0.25g2盒"));
    EXPECT_EQ(memo[3], s + QStringLiteral("白术12.5克 "));
    EXPECT_EQ(memo[4], s + QStringLiteral("葡萄糖0.5kg"));
}

TEST(DrugMemo, RowsEndAfterEachThirdCellAndALongGramLinePrintsEmpty)
{
    QList<PrescriptionLine> lines;
    for (int i = 0; i < 6; ++i)
        lines << drug("党参", "", "9", "g");
    EXPECT_EQ(drugMemoLines(lines).size(), 2);
    EXPECT_EQ(drugMemoLines({drug("很长很长很长很长的药品名字", "饮片", "100", "g")}), QStringList{kIdeographicSpace});
    EXPECT_TRUE(drugMemoLines({}).isEmpty());
}

TEST(PrintedMoney, TwoDecimalsWithoutSignOrGroupingAndNothingForZero)
{
    struct Case
    {
        const char* amount;
        const char* text;
    };
    for (const Case& c : {Case{"0", ""}, Case{"0.004", ""}, Case{"12.5", "12.50"}, Case{"1234", "1234.00"},
             Case{"0.005", "0.01"}, Case{"-3", "-3.00"}})
        EXPECT_EQ(printedMoneyText(*Decimal4::parse(QString::fromUtf8(c.amount))), QString::fromUtf8(c.text))
            << c.amount;
}

TEST(ComposePrintout, EveryLabelGetsItsText)
{
    PrescriptionHeader header;
    header.patientName = QStringLiteral("张三'\\");
    header.date = QStringLiteral("2026-12-12 10:30");
    header.documentNumber = QStringLiteral("C20261212103000");
    header.doctor = QStringLiteral("李医生");
    header.advice = QStringLiteral("忌辛辣");
    header.usage = QStringLiteral("水煎服，日一剂");
    header.doses = 7;
    header.amount = *Decimal4::parse(QStringLiteral("4.85"));
    header.totalAmount = *Decimal4::parse(QStringLiteral("1233.95"));
    const ReportPage page = ComposePrintout(header, {drug("黄芪", "", "30", "g")}, QStringLiteral("仁心诊所"));

    const std::pair<const char*, QString> expected[] = {
        {"QRLabel10", QStringLiteral("仁心诊所处方笺")},
        {"QRLabel1", QStringLiteral("2026")},
        {"QRLabel15", QStringLiteral("12")},
        {"QRLabel16", QStringLiteral("12")},
        {"QRLabel9", header.documentNumber},
        {"QRLabel2", header.patientName},
        {"QRLabel3", QString()}, // nothing chosen as 性别 or 年龄
        {"QRLabel4", QString()},
        {"QRLabel11", QStringLiteral("剂数：7")},
        {"QRLabel5", QStringLiteral("用法用量：水煎服，日一剂")},
        {"QRLabel6", QStringLiteral("医嘱：忌辛辣")},
        {"QRLabel8", QStringLiteral("医师：李医生")},
        {"QRLabel14", QStringLiteral("处方金额(元)：4.85")},
        {"QRLabel12", QStringLiteral("挂号费(元)：")},
        {"QRLabel13", QStringLiteral("其它费(元)：")},
        {"QRLabel7", QStringLiteral("处方总金额(元)：1233.95")},
    };
    for (const auto& [name, text] : expected) {
        const ReportLabel* label = page.label(QString::fromUtf8(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text, text) << name;
        EXPECT_TRUE(label->opaque) << name;
    }
    ASSERT_NE(page.memo(QStringLiteral("QRMemo1")), nullptr);
    EXPECT_EQ(page.memo(QStringLiteral("QRMemo1"))->lines, drugMemoLines({drug("黄芪", "", "30", "g")}));
    EXPECT_EQ(page.paper, QSizeF(148, 210));
    // The form is painted first, so that the opaque labels cover it.
    ASSERT_TRUE(std::holds_alternative<ReportLabel>(page.items.first()));
    EXPECT_EQ(std::get<ReportLabel>(page.items.first()).color, kReportRed);
}

// The date prints as year, month and day, each before its red caption, and
// never its time; a date that is not yyyy-m-d keeps its first word.
TEST(ComposePrintout, DatePrintsYearMonthAndDayWithoutTheTime)
{
    struct Case
    {
        const char* date;
        const char* year;
        const char* month;
        const char* day;
    };
    const Case cases[] = {
        {"2026-12-12 10:30", "2026", "12", "12"},
        {"2026-03-08 09:05:59", "2026", "3", "8"},
        {"2027-1-5", "2027", "1", "5"},
        {"", "", "", ""},
        {"明天 上午", "明天", "", ""},
    };
    for (const Case& c : cases) {
        PrescriptionHeader header;
        header.date = QString::fromUtf8(c.date);
        const ReportPage page = ComposePrintout(header, {}, QString());
        const ReportLabel* year = page.label(QStringLiteral("QRLabel1"));
        const ReportLabel* month = page.label(QStringLiteral("QRLabel15"));
        const ReportLabel* day = page.label(QStringLiteral("QRLabel16"));
        ASSERT_TRUE(year && month && day) << c.date;
        EXPECT_EQ(year->text, QString::fromUtf8(c.year)) << c.date;
        EXPECT_EQ(month->text, QString::fromUtf8(c.month)) << c.date;
        EXPECT_EQ(day->text, QString::fromUtf8(c.day)) << c.date;
        // One line, left to right: year, month, day.
        EXPECT_EQ(year->topLeft.y(), month->topLeft.y()) << c.date;
        EXPECT_EQ(month->topLeft.y(), day->topLeft.y()) << c.date;
        EXPECT_LT(year->topLeft.x(), month->topLeft.x()) << c.date;
        EXPECT_LT(month->topLeft.x(), day->topLeft.x()) << c.date;
    }
}

TEST(PrintoutPdfFileName, DocumentNumberAndNameWithUnsafeCharactersReplaced)
{
    const std::pair<const char*, const char*> cases[] = {
        {"王小明", "处方-C20261212103000-王小明.pdf"},
        {"", "处方-C20261212103000-.pdf"},
        {"a/b\\c:d*e?f\"g<h>i|j", "处方-C20261212103000-a_b_c_d_e_f_g_h_i_j.pdf"},
        {"张\n三\t", "处方-C20261212103000-张_三_.pdf"},
    };
    for (const auto& [name, expected] : cases) {
        PrescriptionHeader header;
        header.documentNumber = QStringLiteral("C20261212103000");
        header.patientName = QString::fromUtf8(name);
        EXPECT_EQ(printoutPdfFileName(header), QString::fromUtf8(expected)) << name;
    }
}

TEST(SavedPrintout, ReadsAHistoryPrescriptionAndRefusesAnythingElse)
{
    Database db = Database::openInMemory();
    createClinicSchema(db);
    db.execScript(
        "insert into 设置表 (诊所名称) values ('仁心诊所');"
        "insert into 药方主表 (ID, 单据号, 姓名, 性别, 年龄, 日期, 医师, 医嘱, 用法用量, 剂数, 挂号费, 其它费, 处方金额, 处方总金额)"
        " values (7, 'C20261212103000', '王五', '男', '45岁', '2026-12-12 10:30', '李医生', '忌口', '水煎服', 3, 5, 0, 4.845, 19.54);"
        "insert into 药方主表 (ID, 类别ID, 药方名) values (8, '1', '四君子汤');"
        "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量) values ('7', '黄芪', '', 'g', 30), ('7', '当归', '', '克', 10),"
        " ('8', '人参', '', 'g', 9);");
    SavedPrintout printout;
    QString error;
    ASSERT_TRUE(readSavedPrintout(db, QStringLiteral("7"), &printout, &error)) << error.toStdString();
    EXPECT_EQ(printout.header.patientName, QStringLiteral("王五"));
    EXPECT_EQ(printout.header.age, QStringLiteral("45岁"));
    EXPECT_EQ(printout.header.doses, 3);
    EXPECT_EQ(printedMoneyText(printout.header.amount), QStringLiteral("4.85"));
    EXPECT_EQ(printedMoneyText(printout.header.otherFee), QString());
    ASSERT_EQ(printout.lines.size(), 2);
    EXPECT_EQ(printout.lines[1].name, QStringLiteral("当归"));
    EXPECT_EQ(readClinicName(db), QStringLiteral("仁心诊所"));

    for (const char* id : {"8", "99", "7 or 1=1", ""}) {
        EXPECT_FALSE(readSavedPrintout(db, QString::fromUtf8(id), &printout, &error)) << id;
        EXPECT_TRUE(error.contains(QString::fromUtf8(id))) << error.toStdString();
    }
}
