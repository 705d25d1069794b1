#pragma once

#include "platform/report/ReportPage.h"

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QString>

class QPainter;

// Painting a ReportPage: on any painter (printer, PDF, image), into a PDF
// file, or into an image. Every item is drawn as vector lines and text, so a
// page stays sharp at any resolution.

// How texts are painted: as text (selectable and searchable in a PDF), or
// as filled glyph outlines (for a print preview, which plays recorded text
// back off its baseline when a line mixes Latin and Chinese faces).
enum class ReportText { Text, Outlines };

// Paints the page. dotsPerMm is the resolution of the painter's device;
// paperCorner is where the paper's top-left corner lies in device dots
// (a printer that paints only inside its margins has it at minus the margin).
void paintReportPage(QPainter& painter, const ReportPage& page, double dotsPerMm, QPointF paperCorner = QPointF(),
    ReportText text = ReportText::Text);

// The font a report item is painted with: the named families that are
// installed, then the Chinese family, in points.
QFont reportFont(const ReportFont& font);
// The installed font family that draws Chinese on printed pages; empty when
// the machine has none.
QString reportChineseFamily();

// The width of texts as paintReportPage draws them on paper (and in a PDF).
ReportTextWidth reportTextWidth();

// Writes the pages as a PDF, one page each of its paper size, fonts
// embedded, its text layer reading ideographs (see PdfText.h), readable by
// its owner only; the file takes its name only when it is complete (an
// existing one stays as it was on a failure). False with a message naming
// the file when it cannot be written, or when the name is one of something
// other than a regular file.
bool writeReportPdf(const QList<ReportPage>& pages, const QString& path, const QString& title, QString* error);

// The page as a white image at the given resolution (dots per inch).
QImage renderReportPage(const ReportPage& page, double dotsPerInch);
