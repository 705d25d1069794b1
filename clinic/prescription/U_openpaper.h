#pragma once

#include "clinic/lines/OpenPrescription.h"
#include "clinic/prescription/PrescriptionForm.h"

// The prescription-writing window "开药方" (an MDI child): a blank
// prescription, or one linked to a medical record. Other windows add lines
// to it through AddLinesToOpenPrescription (the one open TfrmOpenPaper).
// Its widgets and handlers are those of PrescriptionForm.
class TfrmOpenPaper : public PrescriptionForm, public PrescriptionLineTarget
{
    Q_OBJECT

public:
    explicit TfrmOpenPaper(QWidget* parent = nullptr);

    // Links the prescription to a medical record (its 病历表.ID): the patient
    // fields are filled from it and "关联病历" is disabled. listener, when it
    // is a PrescriptionSavedListener, is told of a save to the history while
    // it lives. Throws DatabaseError.
    void linkToRecord(const QString& recordId, QWidget* listener);

    DataSet& prescriptionLines() override;
};
