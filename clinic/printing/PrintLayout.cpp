#include "clinic/printing/PrintLayout.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kIdeographicSpace = QStringLiteral("\u3000");
// The drug area of the form, in band millimetres.
const QRectF kDrugArea(6.35, 42.33, 110.33, 97.63);

// The sheet's texts: Arial 10 points, or a face of the same build where
// Arial is missing; the painter adds a Chinese font for the Chinese characters.
// (Latin letters and digits drawn by a Chinese face may be copied out of a
// PDF as nothing, so they get a Latin face of their own.)
const ReportFont kTextFont{{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                               QStringLiteral("DejaVu Sans")},
    10};
// The red form's captions: a Song-style face, as on printed forms.
const ReportFont kFormFont{{QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                               QStringLiteral("Source Han Serif SC"), QStringLiteral("AR PL UMing CN")},
    10.5};
const ReportFont kPrescriptionSignFont{{QStringLiteral("DejaVu Sans"), QStringLiteral("Segoe UI Symbol"),
                                           QStringLiteral("Cambria Math"), QStringLiteral("Arial Unicode MS")},
    22};
constexpr double kFormRuleWidth = 0.26;

void addRule(ReportPage& page, double y, double left, double right)
{
    page.items << ReportRule{QLineF(left, y, right, y), kFormRuleWidth, kReportRed};
}

// A red caption whose characters' ink ends at inkBottom (the ideographs'
// ink reaches about 0.12 em below the baseline).
void addCaption(
    ReportPage& page, const QString& text, double left, double inkBottom, const ReportFont& font = kFormFont)
{
    ReportLabel caption;
    caption.topLeft = QPointF(left, inkBottom - 0.12 * pointsToMm(font.pointSize));
    caption.byBaseline = true;
    caption.text = text;
    caption.font = font;
    caption.color = kReportRed;
    caption.opaque = false;
    page.items << caption;
}

// The pre-printed red form, as the paper form has it.
void addForm(ReportPage& page)
{
    addCaption(page, QStringLiteral("门诊号:"), 3.2, 16.9);
    addCaption(page, QStringLiteral("年"), 73.6, 16.9);
    addCaption(page, QStringLiteral("月"), 88.6, 16.9);
    addCaption(page, QStringLiteral("日"), 105.8, 16.9);
    addRule(page, 19.1, 1.6, 108.2);
    // 姓名: 性别: 年龄: 住址:, each in two lines.
    const std::pair<const char*, double> captions[] = {{"姓名", 2.9}, {"性别", 39.2}, {"年龄", 60.6}, {"住址", 78.8}};
    for (const auto& [text, left] : captions) {
        const QString caption = QString::fromUtf8(text);
        addCaption(page, caption.left(1), left, 23.5);
        addCaption(page, caption.mid(1) + QStringLiteral(":"), left, 27.5);
    }
    addRule(page, 28.6, 1.9, 107.7);
    // The prescription sign ℞, about 5.8 mm square (its ink sits on the baseline).
    ReportLabel sign;
    sign.topLeft = QPointF(3.2, 37.6);
    sign.byBaseline = true;
    sign.text = QStringLiteral("\u211E");
    sign.font = kPrescriptionSignFont;
    sign.color = kReportRed;
    sign.opaque = false;
    page.items << sign;
    for (double y : {140.2, 146.8, 153.5})
        addRule(page, y, 1.3, 108.2);
}

void addLabel(ReportPage& page, const char* name, double left, double top, const QString& text)
{
    ReportLabel label;
    label.name = QString::fromUtf8(name);
    label.topLeft = QPointF(left, top);
    label.text = text;
    label.font = kTextFont;
    page.items << label;
}

// A text centred at centre.
double centredLeft(double centre, const QString& text, const ReportTextWidth& width)
{
    return centre - width(text, kTextFont) / 2;
}

// The date's year, month and day each before its red caption 年, 月, 日, on
// the line of 门诊号; the time is not printed. A date not of the form
// yyyy-m-d prints its first word before 年.
void addDate(ReportPage& page, const QString& date, const ReportTextWidth& width)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2}))"));
    const QRegularExpressionMatch match = pattern.match(date);
    QString year = date.trimmed().section(QLatin1Char(' '), 0, 0);
    QString month;
    QString day;
    if (match.hasMatch()) {
        year = match.captured(1);
        month = QString::number(match.captured(2).toInt());
        day = QString::number(match.captured(3).toInt());
    }
    constexpr double top = 12.70;
    // The year ends a little before 年 (at 73.6); month and day stand in the
    // middle of the gaps after 年 and 月.
    addLabel(page, "QRLabel1", 72.8 - width(year, kTextFont), top, year);
    addLabel(page, "QRLabel15", centredLeft(83.0, month, width), top, month);
    addLabel(page, "QRLabel16", centredLeft(99.0, day, width), top, day);
}

// Grade words of a 规格: how fine a herb was sorted, which a pharmacist
// does not need to weigh the right herb. Processing words (生, 制, 炙, 炒,
// 煅, 蜜 …) are not among them: they say which herb to weigh.
const char* const kGradeWords[]
    = {"精选", "饮片", "统货", "选货", "优选", "特选", "精品", "特级", "一级", "二级", "三级", "道地药材", "道地"};

// The lines one cell takes at a column's width: the whole text when it
// fits, else without grade words, else wrapped between name, 规格 and dose,
// a piece split by characters only when it is wider than a line itself.
QStringList cellLines(const PrintedDrug& drug, double room, const ReportFont& font, const ReportTextWidth& width)
{
    auto fits = [&](const QString& text) { return width(text, font) <= room; };
    if (fits(drug.text()))
        return {drug.text()};
    const QString shorter = gradeWithoutGradeWords(drug.grade);
    if (shorter != drug.grade && fits(drug.name + shorter + drug.dose))
        return {drug.name + shorter + drug.dose};
    QStringList lines;
    QString current;
    for (const QString& piece : {drug.name, drug.grade, drug.dose}) {
        if (piece.isEmpty() || fits(current + piece)) {
            current += piece;
            continue;
        }
        if (!current.isEmpty() && fits(piece)) {
            lines << current;
            current = piece;
            continue;
        }
        for (char32_t c : piece.toUcs4()) {
            const QString character = QString::fromUcs4(&c, 1);
            if (!current.isEmpty() && !fits(current + character)) {
                lines << current;
                current.clear();
            }
            current += character;
        }
    }
    if (!current.isEmpty() || lines.isEmpty())
        lines << current;
    return lines;
}

using MemoLine = QList<ReportRun>;

// The drug area's rows at one font size, each as its memo lines: a row of
// up to three gram cells, or one other line.
QList<QList<MemoLine>> drugRows(
    const QList<PrescriptionLine>& lines, double areaWidth, const ReportFont& font, const ReportTextWidth& width)
{
    const double indent = width(kIdeographicSpace, font);
    const double column = areaWidth / 3;
    QList<QList<MemoLine>> rows;
    QList<QStringList> cells;
    auto endRow = [&] {
        if (cells.isEmpty())
            return;
        qsizetype height = 0;
        for (const QStringList& cell : cells)
            height = std::max(height, cell.size());
        QList<MemoLine> row(height);
        for (qsizetype c = 0; c < cells.size(); ++c)
            for (qsizetype i = 0; i < cells[c].size(); ++i)
                row[i] << ReportRun{c * column + indent, cells[c][i]};
        rows << row;
        cells.clear();
    };
    for (const PrescriptionLine& line : lines) {
        if (!isGramUnit(line.unit))
            continue;
        cells << cellLines(printedDrug(line), column - indent, font, width);
        if (cells.size() == 3)
            endRow();
    }
    endRow();
    for (const PrescriptionLine& line : lines) {
        if (isGramUnit(line.unit))
            continue;
        QList<MemoLine> row;
        for (const QString& text : cellLines(printedDrug(line), areaWidth - indent, font, width))
            row << MemoLine{ReportRun{indent, text}};
        rows << row;
    }
    return rows;
}

} // namespace

bool isGramUnit(const QString& unit)
{
    return unit == QLatin1String("g") || unit == QLatin1String("G") || unit == QStringLiteral("克");
}

PrintedDrug printedDrug(const PrescriptionLine& line)
{
    return PrintedDrug{line.name, line.grade, line.quantity.toString() + line.unit};
}

QString gradeWithoutGradeWords(const QString& grade)
{
    QString result;
    int depth = 0; // inside brackets nothing is left out
    for (qsizetype i = 0; i < grade.size();) {
        const QChar c = grade[i];
        if (c == QLatin1Char('(') || c == QChar(0xFF08) || c == QLatin1Char('['))
            ++depth;
        else if ((c == QLatin1Char(')') || c == QChar(0xFF09) || c == QLatin1Char(']')) && depth > 0)
            --depth;
        if (depth == 0) {
            bool dropped = false;
            for (const char* word : kGradeWords) {
                const QString w = QString::fromUtf8(word);
                if (QStringView(grade).mid(i).startsWith(w)) {
                    i += w.size();
                    dropped = true;
                    break;
                }
            }
            if (dropped)
                continue;
        }
        result += c;
        ++i;
    }
    return result;
}

DrugSheets layOutDrugs(const QList<PrescriptionLine>& lines, QSizeF area, const ReportTextWidth& width)
{
    DrugSheets result;
    QList<QList<MemoLine>> rows;
    qsizetype capacity = 0;
    for (double size : kDrugPointSizes) {
        ReportFont font = kTextFont;
        font.pointSize = size;
        rows = drugRows(lines, area.width(), font, width);
        result.pointSize = size;
        capacity = std::max<qsizetype>(1, qsizetype((area.height() + 0.01) / (pointsToMm(size) * 1.2)));
        qsizetype total = 0;
        for (const QList<MemoLine>& row : rows)
            total += row.size();
        if (total <= capacity)
            break;
    }
    // Rows go on the next sheet when this one is full (all on one when they fit).
    result.sheets << QList<MemoLine>();
    for (const QList<MemoLine>& row : rows) {
        if (!result.sheets.last().isEmpty() && result.sheets.last().size() + row.size() > capacity)
            result.sheets << QList<MemoLine>();
        result.sheets.last() << row;
    }
    return result;
}

QString printedMoneyText(Decimal4 amount)
{
    const QString text = amount.toMoneyText();
    // An amount that a two-decimal box would hold as 0 prints nothing.
    return text == QLatin1String("0.00") || text == QLatin1String("-0.00") ? QString() : text;
}

QString printoutPdfFileName(const PrescriptionHeader& header)
{
    QString name = QStringLiteral("处方-%1-%2.pdf").arg(header.documentNumber, header.patientName);
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return name;
}

QList<ReportPage> ComposePrintout(const PrescriptionHeader& header, const QList<PrescriptionLine>& lines,
    const QString& clinicName, const ReportTextWidth& width)
{
    const DrugSheets drugs = layOutDrugs(lines, kDrugArea.size(), width);
    QList<ReportPage> sheets;
    for (qsizetype i = 0; i < drugs.sheets.size(); ++i) {
        ReportPage page; // A5 portrait, 10 mm margins
        addForm(page);
        addDate(page, header.date, width);

        ReportMemo memo;
        memo.name = QStringLiteral("QRMemo1");
        memo.box = kDrugArea;
        memo.lines = drugs.sheets[i];
        memo.font = kTextFont;
        memo.font.pointSize = drugs.pointSize;
        page.items << memo;

        addLabel(page, "QRLabel2", 12.70, 21.17, header.patientName);
        addLabel(page, "QRLabel3", 46.57, 21.17, header.sex);
        addLabel(page, "QRLabel4", 65.62, 21.17, header.age);
        addLabel(page, "QRLabel5", 6.35, 141.82, QStringLiteral("用法用量：") + header.usage);
        addLabel(page, "QRLabel6", 6.35, 148.17, QStringLiteral("医嘱：") + header.advice);
        addLabel(
            page, "QRLabel7", 6.35, 173.57, QStringLiteral("处方总金额(元)：") + printedMoneyText(header.totalAmount));
        addLabel(page, "QRLabel8", 6.35, 154.52, QStringLiteral("医师：") + header.doctor);
        addLabel(page, "QRLabel9", 16.93, 12.70, header.documentNumber);
        addLabel(page, "QRLabel10", 38.36, 4.23, clinicName + QStringLiteral("处方笺"));
        addLabel(page, "QRLabel11", 14.82, 31.75, QStringLiteral("剂数：") + QString::number(header.doses));
        addLabel(
            page, "QRLabel12", 6.35, 167.22, QStringLiteral("挂号费(元)：") + printedMoneyText(header.registrationFee));
        addLabel(page, "QRLabel13", 46.57, 167.22, QStringLiteral("其它费(元)：") + printedMoneyText(header.otherFee));
        addLabel(page, "QRLabel14", 6.35, 160.87, QStringLiteral("处方金额(元)：") + printedMoneyText(header.amount));
        if (drugs.sheets.size() > 1)
            addLabel(
                page, "QRLabel17", 80.0, 31.75, QStringLiteral("第%1张，共%2张").arg(i + 1).arg(drugs.sheets.size()));
        sheets << page;
    }
    return sheets;
}
