#include "platform/report/ReportPainter.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <cmath>

namespace {

// The painter's unit while painting a page: 1/100 mm, so that fonts can be
// given a whole pixel size (10 points are 353 units).
constexpr double kUnitsPerMm = 100;

// Families that draw Chinese, in order of preference: sans-serif ones first,
// the Windows ones last.
const char* const kChineseFamilies[] = {
    "Noto Sans CJK SC", "Source Han Sans SC", "Source Han Sans CN", "WenQuanYi Micro Hei",
    "WenQuanYi Zen Hei", "Noto Serif CJK SC", "Source Han Serif SC", "AR PL UMing CN",
    "Microsoft YaHei", "SimSun",
};

QColor colorOf(quint32 rgb)
{
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

double units(double mm)
{
    return mm * kUnitsPerMm;
}

QRectF unitRect(const QRectF& mm)
{
    return QRectF(units(mm.left()), units(mm.top()), units(mm.width()), units(mm.height()));
}

void paintRule(QPainter& painter, const ReportRule& rule)
{
    QPen pen(colorOf(rule.color));
    pen.setWidthF(units(rule.width));
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(QLineF(units(rule.line.x1()), units(rule.line.y1()), units(rule.line.x2()), units(rule.line.y2())));
}

void paintLabel(QPainter& painter, const ReportLabel& label)
{
    const QFont font = reportFont(label.font);
    const QFontMetricsF metrics(font);
    const QPointF topLeft(units(label.topLeft.x()), units(label.topLeft.y()));
    if (label.opaque && !label.text.isEmpty())
        painter.fillRect(QRectF(topLeft, QSizeF(metrics.horizontalAdvance(label.text), units(label.height))), Qt::white);
    painter.setFont(font);
    painter.setPen(colorOf(label.color));
    painter.drawText(label.byBaseline ? topLeft : topLeft + QPointF(0, metrics.ascent()), label.text);
}

void paintMemo(QPainter& painter, const ReportMemo& memo)
{
    const QRectF box = unitRect(memo.box);
    if (memo.opaque)
        painter.fillRect(box, Qt::white);
    // Descenders of the last whole line stay inside the box too.
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    const QFont font = reportFont(memo.font);
    const double step = font.pixelSize() * memo.lineSpacing;
    painter.setPen(colorOf(memo.color));
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    double top = 0;
    for (const QString& text : memo.lines) {
        QTextLayout layout(text, font);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<QTextLine> lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(box.width());
            line.setPosition(QPointF(0, top));
            lines << line;
            top += step;
        }
        layout.endLayout();
        for (const QTextLine& line : lines) {
            // Only whole lines are printed.
            if (line.position().y() + step > box.height() + 0.5) {
                painter.restore();
                return;
            }
            line.draw(&painter, box.topLeft());
        }
    }
    painter.restore();
}

} // namespace

QString reportChineseFamily()
{
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* name : kChineseFamilies)
            if (installed.contains(QString::fromUtf8(name)))
                return QString::fromUtf8(name);
        return QString();
    }();
    return family;
}

QFont reportFont(const ReportFont& font)
{
    const QStringList installed = QFontDatabase::families();
    QStringList families;
    for (const QString& family : font.families)
        if (installed.contains(family, Qt::CaseInsensitive))
            families << family;
    const QString chinese = reportChineseFamily();
    if (!chinese.isEmpty() && !families.contains(chinese))
        families << chinese;
    QFont result;
    if (!families.isEmpty())
        result.setFamilies(families);
    result.setPixelSize(int(std::lround(units(pointsToMm(font.pointSize)))));
    result.setHintingPreference(QFont::PreferNoHinting);
    result.setKerning(false);
    return result;
}

void paintReportPage(QPainter& painter, const ReportPage& page, double dotsPerMm, QPointF paperCorner)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(paperCorner);
    painter.scale(dotsPerMm / kUnitsPerMm, dotsPerMm / kUnitsPerMm);
    painter.translate(units(page.margins.left()), units(page.margins.top()));
    // Nothing is painted outside the band: a long label is cut at its edge.
    painter.setClipRect(unitRect(page.band()));
    for (const ReportItem& item : page.items) {
        if (const auto* rule = std::get_if<ReportRule>(&item))
            paintRule(painter, *rule);
        else if (const auto* label = std::get_if<ReportLabel>(&item))
            paintLabel(painter, *label);
        else if (const auto* memo = std::get_if<ReportMemo>(&item))
            paintMemo(painter, *memo);
    }
    painter.restore();
}

bool writeReportPdf(const ReportPage& page, const QString& path, const QString& title, QString* error)
{
    constexpr int kDotsPerInch = 1200;
    QPdfWriter writer(path);
    writer.setResolution(kDotsPerInch);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Mazurel"));
    writer.setPageLayout(QPageLayout(QPageSize(page.paper, QPageSize::Millimeter),
                                     page.paper.width() > page.paper.height() ? QPageLayout::Landscape
                                                                              : QPageLayout::Portrait,
                                     QMarginsF(), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("无法写入文件“%1”。").arg(QFileInfo(path).absoluteFilePath());
        return false;
    }
    paintReportPage(painter, page, kDotsPerInch / 25.4);
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("无法写入文件“%1”。").arg(QFileInfo(path).absoluteFilePath());
        return false;
    }
    return true;
}

QImage renderReportPage(const ReportPage& page, double dotsPerInch)
{
    const double dotsPerMm = dotsPerInch / 25.4;
    QImage image(int(std::lround(page.paper.width() * dotsPerMm)), int(std::lround(page.paper.height() * dotsPerMm)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(int(std::lround(dotsPerMm * 1000)));
    image.setDotsPerMeterY(int(std::lround(dotsPerMm * 1000)));
    image.fill(Qt::white);
    QPainter painter(&image);
    paintReportPage(painter, page, dotsPerMm);
    return image;
}
