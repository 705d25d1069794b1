#include "clinic/prescription/U_onepaper.h"

#include "clinic/common/MdiWindows.h"
#include "clinic/common/Openers.h"
#include "clinic/db/TDM.h"
#include "clinic/prescription/PrescriptionLineSet.h"
#include "clinic/prescription/SavedPrescription.h"

#include <stdexcept>

TfrmOnePaper::TfrmOnePaper(QWidget* parent)
    : PrescriptionForm(historyFormKind(), parent)
{
}

void TfrmOnePaper::loadPrescription(const QString& prescriptionId)
{
    std::optional<SavedPrescription> saved = loadSavedPrescription(TDM::instance().ADOmain(), prescriptionId);
    if (!saved)
        throw std::runtime_error("no such prescription");
    m_prescriptionId = prescriptionId.trimmed();
    showHeader(saved->header);
    lineSet().rows().assign(std::move(saved->lines), saved->linesSql);
}

bool OpenHistoricalPrescription(const QString& prescriptionId)
{
    return openMdiWindow<TfrmOnePaper>([&](TfrmOnePaper& window) { window.loadPrescription(prescriptionId); });
}
