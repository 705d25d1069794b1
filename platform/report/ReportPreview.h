#pragma once

#include "platform/report/ReportPage.h"

#include <QString>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

// The print preview of a page, and printing it.

// Sets the printer to the page's paper and orientation, painting on the
// whole sheet (the page has its own margins).
void setUpPrinterFor(QPrinter& printer, const ReportPage& page);
// Paints the page on the printer (one sheet), wherever its paintable area is.
void printReportPage(QPrinter& printer, const ReportPage& page);

// A print preview window on the page, with the standard zoom, page set-up
// and print actions (printing also on Ctrl+P) and one more, "保存为PDF",
// that writes the page to a PDF file named by the user, proposing pdfPath
// (when empty: the caption in the home folder). The caller owns it and runs
// it (exec()).
QPrintPreviewDialog* makeReportPreview(QPrinter& printer, const ReportPage& page, const QString& caption,
    QWidget* parent, const QString& pdfPath = QString());

// Shows the preview modally; returns when the user closes it.
void showReportPreview(
    QWidget* parent, const ReportPage& page, const QString& caption, const QString& pdfPath = QString());

// The object name of the preview's "保存为PDF" action.
inline const QString kSavePdfActionName = QStringLiteral("actionSavePdf");
// The object name of the preview's print action.
inline const QString kPrintActionName = QStringLiteral("actionPrint");
