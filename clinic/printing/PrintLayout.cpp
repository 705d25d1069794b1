#include "clinic/printing/PrintLayout.h"

#include <QRegularExpression>

namespace {

constexpr int kCellWidth = 30;
const QString kIdeographicSpace = QStringLiteral("\u3000");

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

int charWidth(char32_t c)
{
    return c < 0x80 ? 1 : 2;
}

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

// The width of a text of digits as wide as its widest face draws it (a digit
// is 0.556 em in Arial and its equals, 0.636 em in DejaVu Sans).
double digitsWidth(const QString& digits)
{
    return gbkWidth(digits) * 0.64 * pointsToMm(kTextFont.pointSize);
}

// A number of digits centred at centre.
double digitsLeft(double centre, const QString& digits)
{
    return centre - digitsWidth(digits) / 2;
}

// The date's year, month and day each before its red caption 年, 月, 日, on
// the line of 门诊号; the time is not printed. A date not of the form
// yyyy-m-d prints its first word before 年.
void addDate(ReportPage& page, const QString& date)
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
    addLabel(page, "QRLabel1", 72.8 - digitsWidth(year), top, year);
    addLabel(page, "QRLabel15", digitsLeft(83.0, month), top, month);
    addLabel(page, "QRLabel16", digitsLeft(99.0, day), top, day);
}

} // namespace

int gbkWidth(const QString& text)
{
    int width = 0;
    for (char32_t c : text.toUcs4())
        width += charWidth(c);
    return width;
}

bool isGramUnit(const QString& unit)
{
    return unit == QLatin1String("g") || unit == QLatin1String("G") || unit == QStringLiteral("克");
}

QString gramCell(const QString& text)
{
    const int width = gbkWidth(text);
    if (width >= kCellWidth)
        return QString();
    if (2 * width <= kCellWidth)
        return text + QString(kCellWidth - 2 * width, QLatin1Char(' '));
    // Cut after 30 − L units, leaving out a character that would not fit whole.
    const int room = kCellWidth - width;
    QString cell;
    int used = 0;
    for (char32_t c : text.toUcs4()) {
        if (used + charWidth(c) > room)
            break;
        used += charWidth(c);
        cell += QString::fromUcs4(&c, 1);
    }
    return cell;
}

QString printedLineText(const PrescriptionLine& line)
{
    return line.name + line.grade + line.quantity.toString() + line.unit;
}

QStringList drugMemoLines(const QList<PrescriptionLine>& lines)
{
    QStringList memo;
    QString row;
    int cells = 0;
    for (const PrescriptionLine& line : lines) {
        if (!isGramUnit(line.unit))
            continue;
        row += kIdeographicSpace + gramCell(printedLineText(line));
        if (++cells == 3) {
            memo << row;
            row.clear();
            cells = 0;
        }
    }
    if (cells > 0)
        memo << row;
    for (const PrescriptionLine& line : lines)
        if (!isGramUnit(line.unit))
            memo << kIdeographicSpace + printedLineText(line);
    return memo;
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

ReportPage ComposePrintout(
    const PrescriptionHeader& header, const QList<PrescriptionLine>& lines, const QString& clinicName)
{
    ReportPage page; // A5 portrait, 10 mm margins
    addForm(page);
    addDate(page, header.date);

    ReportMemo memo;
    memo.name = QStringLiteral("QRMemo1");
    memo.box = QRectF(6.35, 42.33, 110.33, 97.63);
    memo.lines = drugMemoLines(lines);
    memo.font = kTextFont;
    page.items << memo;

    addLabel(page, "QRLabel2", 12.70, 21.17, header.patientName);
    addLabel(page, "QRLabel3", 46.57, 21.17, header.sex);
    addLabel(page, "QRLabel4", 65.62, 21.17, header.age);
    addLabel(page, "QRLabel5", 6.35, 141.82, QStringLiteral("用法用量：") + header.usage);
    addLabel(page, "QRLabel6", 6.35, 148.17, QStringLiteral("医嘱：") + header.advice);
    addLabel(page, "QRLabel7", 6.35, 173.57, QStringLiteral("处方总金额(元)：") + printedMoneyText(header.totalAmount));
    addLabel(page, "QRLabel8", 6.35, 154.52, QStringLiteral("医师：") + header.doctor);
    addLabel(page, "QRLabel9", 16.93, 12.70, header.documentNumber);
    addLabel(page, "QRLabel10", 38.36, 4.23, clinicName + QStringLiteral("处方笺"));
    addLabel(page, "QRLabel11", 14.82, 31.75, QStringLiteral("剂数：") + QString::number(header.doses));
    addLabel(
        page, "QRLabel12", 6.35, 167.22, QStringLiteral("挂号费(元)：") + printedMoneyText(header.registrationFee));
    addLabel(page, "QRLabel13", 46.57, 167.22, QStringLiteral("其它费(元)：") + printedMoneyText(header.otherFee));
    addLabel(page, "QRLabel14", 6.35, 160.87, QStringLiteral("处方金额(元)：") + printedMoneyText(header.amount));
    return page;
}
