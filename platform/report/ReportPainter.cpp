#include "platform/report/ReportPainter.h"

#include "platform/report/PdfText.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <QRawFont>
#include <QSet>
#include <cmath>
#include <memory>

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
    const FacedText faced(reportFont(memo.font), painter.device());
    const double step = frame.dots(pointsToMm(memo.font.pointSize)) * memo.lineSpacing;
    painter.setPen(colorOf(memo.color));
    double top = 0;
    for (const QList<ReportRun>& line : memo.lines) {
        for (const ReportRun& run : line)
            faced.draw(
                painter, box.topLeft() + QPointF(frame.dots(run.left), top + faced.ascent()), run.text, frame.outlines);
        top += step;
    }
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

ReportTextWidth reportTextWidth()
{
    // Measured on a device of the PDF's resolution; unhinted faces have the
    // same widths on paper at any resolution.
    constexpr double kDotsPerInch = 1200;
    auto device = std::make_shared<QImage>(1, 1, QImage::Format_RGB32);
    device->setDotsPerMeterX(int(std::lround(kDotsPerInch / 0.0254)));
    device->setDotsPerMeterY(int(std::lround(kDotsPerInch / 0.0254)));
    return [device](const QString& text, const ReportFont& font) {
        return FacedText(reportFont(font), device.get()).width(text) * 25.4 / kDotsPerInch;
    };
}

namespace {

// For a character not painted on the pages, the one painted with the same
// glyph in one of the pages' fonts.
PaintedCharacter paintedCharacterOf(const QList<ReportPage>& pages)
{
    QSet<char32_t> painted;
    QSet<QString> families;
    auto add = [&](const QString& text, const ReportFont& font) {
        for (char32_t c : text.toUcs4())
            painted.insert(c);
        for (const QString& family : reportFont(font).families())
            families.insert(family);
    };
    for (const ReportPage& page : pages)
        for (const ReportItem& item : page.items) {
            if (const auto* label = std::get_if<ReportLabel>(&item))
                add(label->text, label->font);
            else if (const auto* memo = std::get_if<ReportMemo>(&item))
                for (const QList<ReportRun>& line : memo->lines)
                    for (const ReportRun& run : line)
                        add(run.text, memo->font);
        }
    // Per font: glyph → the painted character drawn with it.
    struct Face
    {
        QRawFont raw;
        QHash<quint32, char32_t> characters;
    };
    auto faces = std::make_shared<QList<Face>>();
    for (const QString& family : std::as_const(families)) {
        QFont font(family);
        font.setPixelSize(100);
        Face face{QRawFont::fromFont(font), {}};
        if (!face.raw.isValid())
            continue;
        for (char32_t c : std::as_const(painted)) {
            const QList<quint32> glyphs = face.raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
            if (glyphs.size() == 1 && glyphs.first() != 0)
                face.characters.insert(glyphs.first(), c);
        }
        *faces << face;
    }
    return [painted, faces](char32_t c) -> char32_t {
        if (painted.contains(c))
            return 0;
        for (const Face& face : *faces) {
            const QList<quint32> glyphs = face.raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
            if (glyphs.size() == 1 && glyphs.first() != 0)
                if (const char32_t other = face.characters.value(glyphs.first()))
                    return other;
        }
        return 0;
    };
}

} // namespace

bool writeReportPdf(const QList<ReportPage>& pages, const QString& path, const QString& title, QString* error)
{
    constexpr int kDotsPerInch = 1200;
    auto fail = [&] {
        if (error)
            *error = QStringLiteral("无法写入文件“%1”。").arg(QFileInfo(path).absoluteFilePath());
        return false;
    };
    if (pages.isEmpty())
        return fail();
    auto layoutOf = [](const ReportPage& page) {
        return QPageLayout(QPageSize(page.paper, QPageSize::Millimeter),
            page.paper.width() > page.paper.height() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
            QPageLayout::Millimeter);
    };
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kDotsPerInch);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Mazurel"));
        writer.setPageLayout(layoutOf(pages.first()));
        QPainter painter;
        if (!painter.begin(&writer))
            return fail();
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(layoutOf(pages[i]));
                writer.newPage();
            }
            paintReportPage(painter, pages[i], kDotsPerInch / 25.4);
        }
        if (!painter.end())
            return fail();
    }
    // Searching the PDF for 黄芪 finds it: the fonts' maps read ideographs,
    // not the radicals drawn with the same glyphs, and the characters that
    // were painted, not variants drawn alike (胶, not 㬵).
    const QByteArray pdf = unifyPdfRadicals(buffer.data(), paintedCharacterOf(pages));
    // Only a regular file's name is written (a folder, a device, a FIFO or a
    // link to one or to nothing keeps its name). A printout holds a
    // patient's data: the unfinished file is made readable by its owner only
    // before it takes the name.
    const QFileInfo target(path);
    if ((target.exists() || target.isSymLink()) && !target.isFile())
        return fail();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(pdf) != pdf.size() || !file.commit())
        return fail();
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
