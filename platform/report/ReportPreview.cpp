#include "platform/report/ReportPreview.h"

#include "platform/report/ReportPainter.h"
#include "platform/widgets/Messages.h"

#include <QAction>
#include <QDir>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <QPainter>
#include <QPaintEngine>
#include <memory>

void setUpPrinterFor(QPrinter& printer, const ReportPage& page)
{
    printer.setPageLayout(QPageLayout(QPageSize(page.paper, QPageSize::Millimeter),
        page.paper.width() > page.paper.height() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
        QPageLayout::Millimeter));
    printer.setFullPage(true);
    printer.setCopyCount(1);
}

void printReportPage(QPrinter& printer, const ReportPage& page)
{
    QPainter painter(&printer);
    if (!painter.isActive())
        return;
    const int resolution = printer.resolution();
    // Without full-page painting the device's origin is the corner of the
    // paintable area, inside the printer's own margins.
    QPointF paperCorner;
    if (!printer.fullPage())
        paperCorner = -QPointF(printer.pageLayout().paintRectPixels(resolution).topLeft());
    // A preview records the painting; its text comes back off the baseline,
    // outlines do not.
    const bool preview = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Picture;
    paintReportPage(painter, page, resolution / 25.4, paperCorner, preview ? ReportText::Outlines : ReportText::Text);
}

QPrintPreviewDialog* makeReportPreview(
    QPrinter& printer, const ReportPage& page, const QString& caption, QWidget* parent, const QString& pdfPath)
{
    setUpPrinterFor(printer, page);
    auto* dialog = new QPrintPreviewDialog(&printer, parent);
    dialog->setWindowTitle(caption);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
        [page](QPrinter* target) { printReportPage(*target, page); });

    auto* savePdf = new QAction(QStringLiteral("保存为PDF"), dialog);
    savePdf->setObjectName(kSavePdfActionName);
    savePdf->setToolTip(QStringLiteral("把这一页保存为PDF文件"));
    const QString proposed = pdfPath.isEmpty() ? QDir::home().filePath(caption + QStringLiteral(".pdf")) : pdfPath;
    QObject::connect(savePdf, &QAction::triggered, dialog, [dialog, page, caption, proposed] {
        const QString path
            = Messages::saveFileName(dialog, QStringLiteral("保存为PDF"), proposed, QStringLiteral("PDF 文件 (*.pdf)"));
        if (path.isEmpty())
            return;
        QString error;
        if (!writeReportPdf(page, path, caption, &error))
            Messages::showError(dialog, error);
    });
    if (auto* toolBar = dialog->findChild<QToolBar*>()) {
        // The dialog's own print action ends its toolbar; it gets the usual
        // key, named in its tooltip.
        const QList<QAction*> actions = toolBar->actions();
        if (!actions.isEmpty() && !actions.last()->isSeparator()) {
            QAction* print = actions.last();
            print->setObjectName(kPrintActionName);
            print->setShortcut(QKeySequence::Print);
            print->setShortcutContext(Qt::WindowShortcut);
            print->setToolTip(QStringLiteral("打印 (%1)").arg(print->shortcut().toString(QKeySequence::NativeText)));
        }
        toolBar->addSeparator();
        toolBar->addAction(savePdf);
    } else {
        dialog->addAction(savePdf);
    }
    return dialog;
}

void showReportPreview(QWidget* parent, const ReportPage& page, const QString& caption, const QString& pdfPath)
{
    QPrinter printer(QPrinter::HighResolution);
    std::unique_ptr<QPrintPreviewDialog> dialog(makeReportPreview(printer, page, caption, parent, pdfPath));
    dialog->exec();
}
