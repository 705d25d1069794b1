#pragma once

#include "clinic/prescription/PrescriptionTypes.h"
#include "platform/report/ReportPage.h"

#include <QList>
#include <QString>
#include <QWidget>

// The print layout of the prescription sheet "药方打印预览": made once at
// start-up and kept hidden. The prescription windows compose a sheet into it
// (QuickRep1, the sheets of the last composition: one, or more for a long
// prescription) and open its print preview,
// from which the user prints or saves a PDF. Every composition replaces the
// whole page, so nothing carries over from one prescription to the next.
class TfrmPrintPaper : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmPrintPaper(QWidget* parent = nullptr);
    ~TfrmPrintPaper() override;

    // The layout made at start-up; null when none lives.
    static TfrmPrintPaper* instance();

    // Fills the page from a prescription window's header and lines.
    void compose(const PrescriptionHeader& header, const QList<PrescriptionLine>& lines, const QString& clinicName);
    const QList<ReportPage>& QuickRep1() const { return m_sheets; }
    // Shows the print preview of the sheets modally over parent; returns when
    // the user closes it. Printing changes no data. "保存为PDF" proposes
    // "处方-单据号-姓名.pdf" in the documents folder.
    void preview(QWidget* parent);

    // The folder where a PDF is proposed: the user's documents folder unless
    // set (tests set their own).
    QString documentsFolder() const;
    void setDocumentsFolder(const QString& folder) { m_documentsFolder = folder; }

private:
    QList<ReportPage> m_sheets;
    QString m_pdfFileName;
    QString m_documentsFolder;
};
