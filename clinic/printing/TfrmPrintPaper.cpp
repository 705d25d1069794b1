/*
 * Keeps one print layout that prescription windows compose a sheet into and preview from. The
 * first TfrmPrintPaper constructed registers itself in a static QPointer, which turns null when
 * that widget is destroyed. compose must run before preview: it stores the sheets and the proposed
 * PDF name, which preview joins to the documents folder.
 */
#include "clinic/printing/TfrmPrintPaper.h"

#include "clinic/common/ProgramValues.h"
#include "clinic/prescription/PrintPreview.h"
#include "clinic/printing/PrintLayout.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPreview.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <memory>

namespace {
QPointer<TfrmPrintPaper>& layoutInstance()
{
    static QPointer<TfrmPrintPaper> layout;
    return layout;
}
} // namespace

TfrmPrintPaper::TfrmPrintPaper(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPrintPaper"));
    setWindowTitle(kPrintPreviewCaption);
    // Only the first layout registers; later ones leave the registered one in place.
    if (!layoutInstance())
        layoutInstance() = this;
}

TfrmPrintPaper::~TfrmPrintPaper() = default;

TfrmPrintPaper* TfrmPrintPaper::instance()
{
    return layoutInstance();
}

void TfrmPrintPaper::compose(
    const PrescriptionHeader& header, const QList<PrescriptionLine>& lines, const QString& clinicName)
{
    m_sheets = ComposePrintout(header, lines, clinicName, reportTextWidth());
    m_pdfFileName = printoutPdfFileName(header);
}

QString TfrmPrintPaper::documentsFolder() const
{
    if (!m_documentsFolder.isEmpty())
        return m_documentsFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty folder set through setDocumentsFolder counts as unset; without a documents location
    // the home folder is used.
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void TfrmPrintPaper::preview(QWidget* parent)
{
    showReportPreview(parent, m_sheets, kPrintPreviewCaption, QDir(documentsFolder()).filePath(m_pdfFileName));
}

bool ShowPrintPreview(QWidget* parent, const PrescriptionHeader& header, const QList<PrescriptionLine>& lines)
{
    // The layout lives from start-up on; a window used without the program
    // (a test) gets one for this printout.
    std::unique_ptr<TfrmPrintPaper> own;
    TfrmPrintPaper* layout = TfrmPrintPaper::instance();
    // The temporary registers itself as the instance in its constructor and is destroyed when the
    // function returns, which nulls the guarded pointer again.
    if (!layout) {
        own = std::make_unique<TfrmPrintPaper>();
        layout = own.get();
    }
    layout->compose(header, lines, programValues().ClinicName);
    layout->preview(parent);
    return true;
}
