#include "platform/report/ReportPreview.h"

#include "platform/report/ReportPainter.h"
#include "platform/widgets/Messages.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QScreen>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <QPainter>
#include <QPaintEngine>
#include <algorithm>
#include <memory>

namespace {

// Gives a preview, the first time it is shown, the size reportPreviewSize
// says for its toolbar on its screen.
class OpenSize : public QObject
{
public:
    explicit OpenSize(QWidget* dialog)
        : QObject(dialog)
    { }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || watched != parent())
            return false;
        auto* dialog = static_cast<QWidget*>(watched);
        dialog->removeEventFilter(this);
        const QToolBar* toolBar = dialog->findChild<QToolBar*>();
        if (const QScreen* screen = dialog->screen())
            dialog->resize(
                reportPreviewSize(toolBar ? toolBar->sizeHint() : QSize(), screen->availableGeometry().size()));
        deleteLater();
        return false;
    }
};

} // namespace

void setUpPrinterFor(QPrinter& printer, const ReportPage& page)
{
    printer.setPageLayout(QPageLayout(QPageSize(page.paper, QPageSize::Millimeter),
        page.paper.width() > page.paper.height() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
        QPageLayout::Millimeter));
    printer.setFullPage(true);
    printer.setCopyCount(1);
}

void printReportPages(QPrinter& printer, const QList<ReportPage>& pages)
{
    QPainter painter(&printer);
    if (!painter.isActive())
        return;
    const int resolution = printer.resolution();
    // A preview records the painting; its text comes back off the baseline,
    // outlines do not.
    const bool preview = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Picture;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0 && !printer.newPage())
            return;
        // Without full-page painting the device's origin is the corner of the
        // paintable area, inside the printer's own margins.
        QPointF paperCorner;
        if (!printer.fullPage())
            paperCorner = -QPointF(printer.pageLayout().paintRectPixels(resolution).topLeft());
        paintReportPage(
            painter, pages[i], resolution / 25.4, paperCorner, preview ? ReportText::Outlines : ReportText::Text);
    }
}

QSize reportPreviewSize(QSize toolBar, QSize available, QSize frame)
{
    // The toolbar and the dialog's own margins; a sheet beside it at a
    // readable zoom needs about 1000 by 760 pixels.
    constexpr int kMargins = 24;
    const QSize room = available - frame;
    return QSize(std::min(room.width(), std::max(toolBar.width() + kMargins, 1000)), std::min(room.height(), 760));
}

QPrintPreviewDialog* makeReportPreview(
    QPrinter& printer, const QList<ReportPage>& pages, const QString& caption, QWidget* parent, const QString& pdfPath)
{
    if (!pages.isEmpty())
        setUpPrinterFor(printer, pages.first());
    auto* dialog = new QPrintPreviewDialog(&printer, parent);
    dialog->setWindowTitle(caption);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
        [pages](QPrinter* target) { printReportPages(*target, pages); });

    auto* savePdf = new QAction(QStringLiteral("保存为PDF"), dialog);
    savePdf->setObjectName(kSavePdfActionName);
    savePdf->setToolTip(pages.size() > 1 ? QStringLiteral("把这%1页保存为PDF文件").arg(pages.size())
                                         : QStringLiteral("把这一页保存为PDF文件"));
    const QString proposed = pdfPath.isEmpty() ? QDir::home().filePath(caption + QStringLiteral(".pdf")) : pdfPath;
    QObject::connect(savePdf, &QAction::triggered, dialog, [dialog, pages, caption, proposed] {
        const QString path
            = Messages::saveFileName(dialog, QStringLiteral("保存为PDF"), proposed, QStringLiteral("PDF 文件 (*.pdf)"));
        if (path.isEmpty())
            return;
        QString error;
        if (!writeReportPdf(pages, path, caption, &error))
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
    // Qt opens the preview at about 910 by 512 pixels, where the toolbar's
    // last buttons (打印, 保存为PDF) hide behind its overflow arrow. Sized
    // when it is shown, styled by then, and before the dialog centres itself.
    dialog->installEventFilter(new OpenSize(dialog));
    return dialog;
}

void showReportPreview(QWidget* parent, const QList<ReportPage>& pages, const QString& caption, const QString& pdfPath)
{
    QPrinter printer(QPrinter::HighResolution);
    std::unique_ptr<QPrintPreviewDialog> dialog(makeReportPreview(printer, pages, caption, parent, pdfPath));
    dialog->exec();
}
