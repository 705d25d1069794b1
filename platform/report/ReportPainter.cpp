#include "platform/report/ReportPainter.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>
#include <cmath>

namespace {

// Families that draw Chinese, in order of preference: sans-serif ones first,
// the Windows ones last.
const char* const kChineseFamilies[] = {
    "Noto Sans CJK SC",
    "Source Han Sans SC",
    "Source Han Sans CN",
    "WenQuanYi Micro Hei",
    "WenQuanYi Zen Hei",
    "Noto Serif CJK SC",
    "Source Han Serif SC",
    "AR PL UMing CN",
    "Microsoft YaHei",
    "SimSun",
};

QColor colorOf(quint32 rgb)
{
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

// Millimetres of the band to device dots. The painter is not scaled: fonts
// are sized in points against the device's own resolution, which keeps
// mixed Latin and Chinese text on one baseline also where a print preview
// records the painting and plays it back.
struct Frame
{
    double dotsPerMm;
    QPointF bandCorner; // in device dots
    bool outlines;      // texts as filled glyph outlines

    double dots(double mm) const { return mm * dotsPerMm; }
    QPointF point(QPointF mm) const { return bandCorner + mm * dotsPerMm; }
    QRectF rect(const QRectF& mm) const { return QRectF(point(mm.topLeft()), mm.size() * dotsPerMm); }
};

// A text in the faces of a report font: each run of characters goes to the
// first face that has them (Chinese ones to the Chinese face) and is drawn
// with that face alone, all on one baseline. Qt's own fallback would do the
// same on paper, but a print preview plays fallback runs back off the
// baseline.
class FacedText
{
public:
    FacedText(const QFont& font, QPaintDevice* device)
        : m_device(device)
    {
        for (const QString& family : font.families()) {
            QFont face(family);
            face.setPointSizeF(font.pointSizeF());
            face.setHintingPreference(font.hintingPreference());
            face.setKerning(false);
            m_faces << face;
        }
        if (m_faces.isEmpty())
            m_faces << font;
    }

    // Draws from a baseline point; returns the width. As outlines, the
    // glyphs are filled shapes instead of text.
    double draw(QPainter& painter, QPointF baseline, const QString& text, bool outlines) const
    {
        double x = baseline.x();
        forEachRun(text, [&](const QFont& face, const QString& run) {
            if (outlines) {
                QPainterPath path;
                path.addText(QPointF(x, baseline.y()), QFont(face, m_device), run);
                painter.fillPath(path, painter.pen().color());
            } else {
                painter.setFont(face);
                painter.drawText(QPointF(x, baseline.y()), run);
            }
            x += QFontMetricsF(face, m_device).horizontalAdvance(run);
        });
        return x - baseline.x();
    }

    double width(const QString& text) const
    {
        double width = 0;
        forEachRun(text, [&](const QFont& face, const QString& run) {
            width += QFontMetricsF(face, m_device).horizontalAdvance(run);
        });
        return width;
    }

    // The ascent of the first face: where the baseline of a line lies.
    double ascent() const { return QFontMetricsF(m_faces.first(), m_device).ascent(); }

private:
    int faceOf(char32_t c) const
    {
        // Chinese characters and punctuation (full-width colons, brackets)
        // take the Chinese face, which the painter puts last.
        const int last = int(m_faces.size()) - 1;
        if (c >= 0x2E80 && QFontMetricsF(m_faces[last], m_device).inFontUcs4(c))
            return last;
        for (int i = 0; i < m_faces.size(); ++i)
            if (QFontMetricsF(m_faces[i], m_device).inFontUcs4(c))
                return i;
        return int(m_faces.size()) - 1;
    }

    template <class F> void forEachRun(const QString& text, F&& f) const
    {
        QString run;
        int runFace = -1;
        for (char32_t c : text.toUcs4()) {
            // Spaces stay with the run they are in.
            const int face = (c == U' ' && runFace >= 0) ? runFace : faceOf(c);
            if (face != runFace && !run.isEmpty()) {
                f(m_faces[runFace], run);
                run.clear();
            }
            runFace = face;
            run += QString::fromUcs4(&c, 1);
        }
        if (!run.isEmpty())
            f(m_faces[runFace], run);
    }

    QList<QFont> m_faces;
    QPaintDevice* m_device;
};

void paintRule(QPainter& painter, const Frame& frame, const ReportRule& rule)
{
    QPen pen(colorOf(rule.color));
    pen.setWidthF(frame.dots(rule.width));
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(QLineF(frame.point(rule.line.p1()), frame.point(rule.line.p2())));
}

void paintLabel(QPainter& painter, const Frame& frame, const ReportLabel& label)
{
    const FacedText text(reportFont(label.font), painter.device());
    const QPointF topLeft = frame.point(label.topLeft);
    if (label.opaque && !label.text.isEmpty())
        painter.fillRect(QRectF(topLeft, QSizeF(text.width(label.text), frame.dots(label.height))), Qt::white);
    painter.setPen(colorOf(label.color));
    text.draw(painter, label.byBaseline ? topLeft : topLeft + QPointF(0, text.ascent()), label.text, frame.outlines);
}

void paintMemo(QPainter& painter, const Frame& frame, const ReportMemo& memo)
{
    const QRectF box = frame.rect(memo.box);
    if (memo.opaque)
        painter.fillRect(box, Qt::white);
    // Descenders of the last whole line stay inside the box too.
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    const QFont font = reportFont(memo.font);
    const FacedText faced(font, painter.device());
    const double step = frame.dots(pointsToMm(memo.font.pointSize)) * memo.lineSpacing;
    painter.setPen(colorOf(memo.color));
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    double top = 0;
    for (const QString& text : memo.lines) {
        QTextLayout layout(text, font, painter.device());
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
            if (line.position().y() + step > box.height() + 0.01 * frame.dotsPerMm) {
                painter.restore();
                return;
            }
            faced.draw(painter, box.topLeft() + QPointF(line.x(), line.y() + faced.ascent()),
                text.mid(line.textStart(), line.textLength()), frame.outlines);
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
    result.setPointSizeF(font.pointSize);
    result.setHintingPreference(QFont::PreferNoHinting);
    result.setKerning(false);
    return result;
}

void paintReportPage(QPainter& painter, const ReportPage& page, double dotsPerMm, QPointF paperCorner, ReportText text)
{
    const Frame frame{dotsPerMm, paperCorner + QPointF(page.margins.left(), page.margins.top()) * dotsPerMm,
        text == ReportText::Outlines};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Nothing is painted outside the band: a long label is cut at its edge.
    painter.setClipRect(frame.rect(page.band()));
    for (const ReportItem& item : page.items) {
        if (const auto* rule = std::get_if<ReportRule>(&item))
            paintRule(painter, frame, *rule);
        else if (const auto* label = std::get_if<ReportLabel>(&item))
            paintLabel(painter, frame, *label);
        else if (const auto* memo = std::get_if<ReportMemo>(&item))
            paintMemo(painter, frame, *memo);
    }
    painter.restore();
}

bool writeReportPdf(const ReportPage& page, const QString& path, const QString& title, QString* error)
{
    constexpr int kDotsPerInch = 1200;
    const auto failed = [&] {
        if (error)
            *error = QStringLiteral("无法写入文件“%1”。").arg(QFileInfo(path).absoluteFilePath());
        return false;
    };
    // Only a regular file's name is written (a folder, a device, a FIFO or a
    // link to one or to nothing keeps its name). A printout holds a
    // patient's data: the unfinished file is made readable by its owner only
    // before it takes the name.
    const QFileInfo target(path);
    if ((target.exists() || target.isSymLink()) && !target.isFile())
        return failed();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        QPdfWriter writer(&file);
        writer.setResolution(kDotsPerInch);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Mazurel"));
        writer.setPageLayout(QPageLayout(QPageSize(page.paper, QPageSize::Millimeter),
            page.paper.width() > page.paper.height() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
            QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            return failed();
        paintReportPage(painter, page, kDotsPerInch / 25.4);
        if (!painter.end())
            return failed();
    }
    if (!file.commit())
        return failed();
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
