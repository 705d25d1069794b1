// The printed prescription sheet: the drug area laid out by measured widths
// (here a stand-in for a face's widths), the label texts, more sheets, and
// reading a saved prescription back.
#include "clinic/db/ClinicSchema.h"
#include "clinic/printing/PrintLayout.h"
#include "clinic/printing/SavedPrintout.h"

#include <gtest/gtest.h>

namespace {

PrescriptionLine drug(const char* name, const char* grade, const char* quantity, const char* unit)
{
    PrescriptionLine line;
    line.name = QString::fromUtf8(name);
    line.grade = QString::fromUtf8(grade);
    line.quantity = *Decimal4::parse(QString::fromUtf8(quantity));
    line.unit = QString::fromUtf8(unit);
    return line;
}

// Widths as a Chinese face at 10 points about has them: 3.5 mm for a
// Chinese character, 1.8 mm for a Latin letter or digit. In the drug area
// (110.33 mm, columns of 36.78 mm led by a 3.5 mm space) a cell has
// 33.28 mm: nine Chinese characters, or eight and three digits.
double fakeWidth(const QString& text, const ReportFont& font)
{
    double width = 0;
    for (char32_t c : text.toUcs4())
        width += c < 0x80 ? 1.8 : 3.5;
    return width * font.pointSize / 10;
}

const QSizeF kArea(110.33, 97.63);

// Every run of a layout, sheet by sheet and line by line, as text.
QStringList textsOf(const DrugSheets& sheets)
{
    QStringList texts;
    for (const auto& sheet : sheets.sheets)
        for (const auto& line : sheet) {
            QStringList runs;
            for (const ReportRun& run : line)
                runs << run.text;
            texts << runs.join(QLatin1Char('|'));
        }
    return texts;
}

} // namespace

TEST(GramLine, OnlyTheThreeGramUnitsAsStored)
{
    for (const char* unit : {"g", "G", "克"})
        EXPECT_TRUE(isGramUnit(QString::fromUtf8(unit))) << unit;
    for (const char* unit : {"克 ", " g", "kg", "gg", "", "两"})
        EXPECT_FALSE(isGramUnit(QString::fromUtf8(unit))) << unit;
}

TEST(GradeWords, OnlyGradeWordsAreDroppedNeverAProcessingWord)
{
    const std::pair<const char*, const char*> cases[] = {
        {"精选饮片", ""},
        {"饮片", ""},
        {"统货", ""},
        {"一级", ""},
        {"道地药材", ""},
        {"生", "生"},
        {"制精选", "制"},
        {"炙饮片", "炙"},
        {"酒炙精选饮片", "酒炙"},
        {"盐炒", "盐炒"},
        {"蜜炙", "蜜炙"},
        {"超微粉", "超微粉"},
        {"配方颗粒(每袋相当于饮片10g)", "配方颗粒(每袋相当于饮片10g)"},
        {"", ""},
    };
    for (const auto& [grade, expected] : cases)
        EXPECT_EQ(gradeWithoutGradeWords(QString::fromUtf8(grade)), QString::fromUtf8(expected)) << grade;
}

// Each case is one gram line alone in the first column: the lines its cell
// takes. A cell keeps its name, 规格 and dose whole: it loses grade words
// only, and wraps between its pieces before it splits one.
TEST(DrugLayout, ACellFitsLosesGradeWordsOrWrapsButNeverLosesItsDose)
{
    struct Case
    {
        PrescriptionLine line;
        QStringList lines;
    };
    const Case cases[] = {
        {drug("熟地黄", "精选饮片", "15", "g"), {QStringLiteral("熟地黄精选饮片15g")}},
        {drug("龙眼肉", "精选饮片", "10", "g"), {QStringLiteral("龙眼肉精选饮片10g")}},
        {drug("当归", "", "7.5", "g"), {QStringLiteral("当归7.5g")}},
        {drug("黄芪", "", "0.25", "克"), {QStringLiteral("黄芪0.25克")}},
        // 9 + 5 characters' width: the grade words go, 酒 and 炙 stay.
        {drug("淫羊藿叶", "酒炙精选饮片", "12.5", "g"), {QStringLiteral("淫羊藿叶酒炙12.5g")}},
        {drug("炙淫羊藿叶", "精选饮片", "12.5", "g"), {QStringLiteral("炙淫羊藿叶12.5g")}},
        // No grade word to drop: the cell wraps between 名 and 规格.
        {drug("蜜炙枇杷叶炭", "酒洗炒制", "12.5", "g"),
            {QStringLiteral("蜜炙枇杷叶炭"), QStringLiteral("酒洗炒制12.5g")}},
        // Without grade words still too wide: it wraps with its whole 规格.
        {drug("蜜炙枇杷叶炭", "酒洗精选", "12.5", "g"),
            {QStringLiteral("蜜炙枇杷叶炭"), QStringLiteral("酒洗精选12.5g")}},
        // A name wider than a line is split, the dose stays whole after it.
        {drug("很长很长很长很长很长的名", "", "9", "g"),
            {QStringLiteral("很长很长很长很长很"), QStringLiteral("长的名9g")}},
        {drug("八个字的药品名字", "", "100.25", "g"), {QStringLiteral("八个字的药品名字"), QStringLiteral("100.25g")}},
    };
    for (const Case& c : cases) {
        const DrugSheets layout = layOutDrugs({c.line}, kArea, fakeWidth);
        EXPECT_EQ(layout.pointSize, 10) << qPrintable(c.line.name);
        EXPECT_EQ(textsOf(layout), c.lines) << qPrintable(c.line.name);
        for (const auto& line : layout.sheets.first())
            for (const ReportRun& run : line) {
                EXPECT_DOUBLE_EQ(run.left, 3.5) << qPrintable(run.text);
                EXPECT_LE(fakeWidth(run.text, {{}, 10}), kArea.width() / 3 - 3.5) << qPrintable(run.text);
            }
    }
}

TEST(DrugLayout, GramCellsThreeToARowInTheirColumnsThenOneRowPerOtherLine)
{
    const QList<PrescriptionLine> lines = {
        drug("黄芪", "", "30", "g"),
        drug("阿莫西林", "0.25g", "2", "盒"),
        drug("蜜炙枇杷叶炭", "酒洗炒制", "12.5", "g"),
        drug("甘草", "炙", "6", "G"),
        drug("白术", "", "12.50", "克 "),
        drug("当归", "", "10", "克"),
    };
    const DrugSheets layout = layOutDrugs(lines, kArea, fakeWidth);
    ASSERT_EQ(layout.sheets.size(), 1);
    // The second cell wraps: its row is two lines high, its dose stays in
    // its own column.
    EXPECT_EQ(textsOf(layout),
        (QStringList{QStringLiteral("黄芪30g|蜜炙枇杷叶炭|甘草炙6G"), QStringLiteral("酒洗炒制12.5g"),
            QStringLiteral("当归10克"), QStringLiteral("阿莫西林0.25g2盒"), QStringLiteral("白术12.5克 ")}));
    const auto& memo = layout.sheets.first();
    const double column = kArea.width() / 3;
    EXPECT_DOUBLE_EQ(memo[0][1].left, column + 3.5);
    EXPECT_DOUBLE_EQ(memo[0][2].left, 2 * column + 3.5);
    EXPECT_DOUBLE_EQ(memo[1][0].left, column + 3.5);
    EXPECT_DOUBLE_EQ(memo[2][0].left, 3.5);
    EXPECT_TRUE(layOutDrugs({}, kArea, fakeWidth).sheets.first().isEmpty());
}

// Too many lines for the area: the font steps down to 9 and 8 points, then
// the rows go on over more sheets; every name and dose is printed once.
TEST(DrugLayout, FontStepsDownThenMoreSheetsAndNothingIsLeftOut)
{
    struct Case
    {
        int gramLines;
        int otherLines; // each two lines at every size
        double pointSize;
        int sheets;
    };
    const Case cases[] = {
        {69, 0, 10, 1}, // 23 rows: the 23 lines 10 points hold
        {72, 0, 9, 1},  // 24 rows
        {84, 0, 8, 1},  // 28 rows
        {87, 0, 8, 2},  // 29 rows
        {0, 40, 8, 3},  // 40 lines of two lines each at 8 points: 28 to a sheet
    };
    for (const Case& c : cases) {
        QList<PrescriptionLine> lines;
        for (int i = 1; i <= c.gramLines; ++i)
            lines << drug("党参", "", "9", "g"), lines.last().name += QString::number(i);
        for (int i = 1; i <= c.otherLines; ++i) {
            lines << drug(
                "很长的中成药名称很长的中成药名称很长的中成药名称很长的中成药名称", "每盒十二袋每袋十克装", "2", "盒");
            lines.last().name += QString::number(i);
        }
        const DrugSheets layout = layOutDrugs(lines, kArea, fakeWidth);
        const QString name = QStringLiteral("%1+%2").arg(c.gramLines).arg(c.otherLines);
        EXPECT_EQ(layout.pointSize, c.pointSize) << qPrintable(name);
        EXPECT_EQ(layout.sheets.size(), c.sheets) << qPrintable(name);
        const int capacity = int((kArea.height() + 0.01) / (pointsToMm(layout.pointSize) * 1.2));
        QString all;
        for (const auto& sheet : layout.sheets) {
            EXPECT_LE(sheet.size(), capacity) << qPrintable(name);
            for (const auto& line : sheet)
                for (const ReportRun& run : line)
                    all += run.text + QLatin1Char('|');
        }
        // At 8 points a long line's name fills its first line, its 规格 and
        // dose the second.
        for (const PrescriptionLine& line : lines)
            EXPECT_EQ(all.count(line.name + (isGramUnit(line.unit) ? "9g|" : "|")), 1) << qPrintable(line.name);
        EXPECT_EQ(all.count(QStringLiteral("每盒十二袋每袋十克装2盒|")), c.otherLines);
    }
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
    const QList<ReportPage> sheets
        = ComposePrintout(header, {drug("黄芪", "", "30", "g")}, QStringLiteral("仁心诊所"), fakeWidth);
    ASSERT_EQ(sheets.size(), 1);
    const ReportPage& page = sheets.first();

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
    EXPECT_EQ(page.memo(QStringLiteral("QRMemo1"))->texts(), QStringList{QStringLiteral("黄芪30g")});
    EXPECT_EQ(page.label(QStringLiteral("QRLabel17")), nullptr); // one sheet: no sheet number
    EXPECT_EQ(page.paper, QSizeF(148, 210));
    // The form is painted first, so that the opaque labels cover it.
    ASSERT_TRUE(std::holds_alternative<ReportLabel>(page.items.first()));
    EXPECT_EQ(std::get<ReportLabel>(page.items.first()).color, kReportRed);
}

// A prescription over two sheets: each has the whole form and every label,
// says which sheet of how many it is, and holds its own drugs.
TEST(ComposePrintout, MoreSheetsEachWithTheWholeFormAndItsNumber)
{
    PrescriptionHeader header;
    header.patientName = QStringLiteral("王五");
    header.totalAmount = *Decimal4::parse(QStringLiteral("88"));
    QList<PrescriptionLine> lines;
    for (int i = 1; i <= 90; ++i)
        lines << drug("党参", "", "9", "g"), lines.last().name += QString::number(i);
    const QList<ReportPage> sheets = ComposePrintout(header, lines, QStringLiteral("仁心诊所"), fakeWidth);
    ASSERT_EQ(sheets.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const ReportPage& page = sheets[i];
        ASSERT_NE(page.label(QStringLiteral("QRLabel17")), nullptr);
        EXPECT_EQ(page.label(QStringLiteral("QRLabel17"))->text, QStringLiteral("第%1张，共2张").arg(i + 1));
        EXPECT_EQ(page.label(QStringLiteral("QRLabel2"))->text, QStringLiteral("王五"));
        EXPECT_EQ(page.label(QStringLiteral("QRLabel7"))->text, QStringLiteral("处方总金额(元)：88.00"));
        EXPECT_EQ(page.memo(QStringLiteral("QRMemo1"))->font.pointSize, 8);
    }
    EXPECT_TRUE(sheets[0].memo(QStringLiteral("QRMemo1"))->texts().first().startsWith(QStringLiteral("党参19g")));
    EXPECT_TRUE(sheets[1].memo(QStringLiteral("QRMemo1"))->texts().last().endsWith(QStringLiteral("党参909g")));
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
        const ReportPage page = ComposePrintout(header, {}, QString(), fakeWidth).first();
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
