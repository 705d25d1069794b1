#pragma once

#include "clinic/prescription/PrescriptionForm.h"

// The old-prescription window "旧药方" (an MDI child): one saved history
// prescription with its lines as they were saved. The header can be
// corrected and written back ("保存回旧药方"), the prescription priced,
// printed, deducted and saved to the library, all without checks; the lines
// cannot change. Its widgets and handlers are those of PrescriptionForm.
class TfrmOnePaper : public PrescriptionForm
{
    Q_OBJECT

public:
    explicit TfrmOnePaper(QWidget* parent = nullptr);

    // Loads the prescription with that 药方主表.ID. Throws DatabaseError, or
    // std::runtime_error when there is no such prescription.
    void loadPrescription(const QString& prescriptionId);
    QString prescriptionId() const { return m_prescriptionId; }
};
