#pragma once

#include <QList>
#include <QLineF>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <variant>

// A printed page as plain data: what goes where, in millimetres, in the order
// it is painted (later items cover earlier ones). Making a page needs no
// painter; platform/report paints it on a printer, a PDF or an image.
//
// Positions are taken from the top-left corner of the band, the printable
// area inside the page margins.

// A font asked for by family names in order of preference and a size in
// points. The painter adds a Chinese font after them, so Chinese characters
// always have one; when none of the named families is installed, the Chinese
// font draws the whole text.
struct ReportFont
{
    QStringList families;
    double pointSize = 10;
};

// RGB colours, 0xRRGGBB.
constexpr quint32 kReportBlack = 0x000000;
constexpr quint32 kReportRed = 0xFF0000;

// One line of text from a fixed top-left corner, as wide as its text: it
// runs to the right and never wraps (the band's edge clips it). An opaque
// label first covers its box, as wide as the text and `height` high, in white.
// A label placed by its baseline has topLeft.y() on the baseline of its text
// instead (for drawn captions, whose ink is what has to meet the form).
struct ReportLabel
{
    QString name;
    QPointF topLeft;
    double height = 4.5;
    bool byBaseline = false;
    QString text;
    ReportFont font;
    quint32 color = kReportBlack;
    bool opaque = true;
};

// A piece of text in a memo, starting at `left` millimetres from the left
// edge of the memo's box.
struct ReportRun
{
    double left = 0;
    QString text;
};

// Lines of text in a fixed box, laid out by whoever composes the page (with
// the widths of reportTextWidth()): line i stands i line steps below the
// box's top, each of its runs at its own left. The painter neither wraps
// nor leaves anything out.
struct ReportMemo
{
    QString name;
    QRectF box;
    QList<QList<ReportRun>> lines;
    ReportFont font;
    quint32 color = kReportBlack;
    bool opaque = true;
    // Distance between the tops of two lines, in ems of the font.
    double lineSpacing = 1.2;

    // Each line's runs, joined by a space.
    QStringList texts() const;
};

// A straight line.
struct ReportRule
{
    QLineF line;
    double width = 0.25;
    quint32 color = kReportBlack;
};

using ReportItem = std::variant<ReportRule, ReportLabel, ReportMemo>;

struct ReportPage
{
    QSizeF paper{148, 210}; // A5 portrait
    QMarginsF margins{10, 10, 10, 10};
    QList<ReportItem> items;

    // The band: the paper inside its margins, from (0, 0).
    QRectF band() const
    {
        return QRectF(
            0, 0, paper.width() - margins.left() - margins.right(), paper.height() - margins.top() - margins.bottom());
    }
    // The first label or memo of that name; null when there is none.
    const ReportLabel* label(const QString& name) const;
    const ReportMemo* memo(const QString& name) const;
};

// The width in millimetres of a text in a font, as the painter draws it on
// paper (reportTextWidth() in platform/report measures it; a composition
// that is tested apart may take any other).
using ReportTextWidth = std::function<double(const QString& text, const ReportFont& font)>;

// Millimetres of a length in points (1/72 inch).
constexpr double pointsToMm(double points)
{
    return points * 25.4 / 72.0;
}
