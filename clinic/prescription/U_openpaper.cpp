/*
 * Opens the prescription-writing window and, when given a record, links it to that record: the
 * listener is kept and the patient fields are filled from the record.
 */
#include "clinic/prescription/U_openpaper.h"

#include "clinic/common/MdiWindows.h"
#include "clinic/common/Openers.h"
#include "clinic/db/TDM.h"
#include "clinic/prescription/PrescriptionLineSet.h"
#include "clinic/prescription/RecordLink.h"

#include <QPushButton>

TfrmOpenPaper::TfrmOpenPaper(QWidget* parent)
    : PrescriptionForm(writingFormKind(), parent)
{ }

void TfrmOpenPaper::linkToRecord(const QString& recordId, QWidget* listener)
{
    // The listener is stored even for an empty recordId, so an unlinked prescription can still
    // tell it of a save.
    m_savedListener = listener;
    if (recordId.isEmpty())
        return;
    // 关联病历 is disabled before the lookup, so a record that no longer loads still leaves the button
    // off.
    bsSkinButton16->setEnabled(false);
    if (const std::optional<RecordPatient> patient = loadRecordPatient(TDM::instance().ADOmain(), recordId))
        showPatient(*patient);
}

DataSet& TfrmOpenPaper::prescriptionLines()
{
    return lineSet().rows();
}

bool OpenPrescriptionWriting(const QString& recordId, QWidget* listener)
{
    return openMdiWindow<TfrmOpenPaper>([&](TfrmOpenPaper& window) { window.linkToRecord(recordId, listener); });
}
