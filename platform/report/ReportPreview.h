#pragma once

#include "platform/report/ReportPage.h"

#include <QList>
#include <QSize>
#include <QString>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

// The print preview of a page, and printing it.

// Sets the printer to the page's paper and orientation, painting on the
// whole sheet (the page has its own margins).
void setUpPrinterFor(QPrinter& printer, const ReportPage& page);
// Paints the pages on the printer, one sheet each, wherever its paintable
// area is.
void printReportPages(QPrinter& printer, const QList<ReportPage>& pages);

// A print preview window on the pages, with the standard zoom, page set-up
// and print actions (printing also on Ctrl+P) and one more, "保存为PDF",
// that writes the pages to a PDF file named by the user, proposing pdfPath
// (when empty: the caption in the home folder). It opens large enough for
// its whole toolbar (reportPreviewSize). The caller owns it and runs it
// (exec()).
QPrintPreviewDialog* makeReportPreview(QPrinter& printer, const QList<ReportPage>& pages, const QString& caption,
    QWidget* parent, const QString& pdfPath = QString());

// Shows the preview modally; returns when the user closes it.
void showReportPreview(
    QWidget* parent, const QList<ReportPage>& pages, const QString& caption, const QString& pdfPath = QString());

// The size the preview opens at on a screen whose free area is `available`:
// wide enough for its toolbar (whose size hint is `toolBar`) and a page
// beside nothing else, tall enough to see most of an A5 sheet, and never
// beyond the screen (`frame` is what the window's frame adds).
QSize reportPreviewSize(QSize toolBar, QSize available, QSize frame = QSize(0, 40));

// The object name of the preview's "保存为PDF" action.
inline const QString kSavePdfActionName = QStringLiteral("actionSavePdf");
// The object name of the preview's print action.
inline const QString kPrintActionName = QStringLiteral("actionPrint");
