#include "clinic/prescription/U_onepaper.h"

#include "clinic/common/MdiWindows.h"
#include "clinic/common/Openers.h"
#include "clinic/db/TDM.h"
#include "clinic/prescription/PrescriptionLineSet.h"
#include "clinic/prescription/SavedPrescription.h"

#include <stdexcept>

TfrmOnePaper::TfrmOnePaper(QWidget* parent)
    : PrescriptionForm(historyFormKind(), parent)
{ }

void TfrmOnePaper::loadPrescription(const QString& prescriptionId)
{
    std::optional<SavedPrescription> saved = loadSavedPrescription(TDM::instance().ADOmain(), prescriptionId);
    if (!saved)
        throw std::runtime_error(QStringLiteral("没有找到这张历史药方（ID：%1），它可能已被删除。")
                                     .arg(prescriptionId.trimmed())
                                     .toStdString());
    m_prescriptionId = prescriptionId.trimmed();
    // The saved amounts are shown as they were saved, not priced again.
    m_holdPricing = true;
    showHeader(saved->header);
    // What the boxes read back before any change is the header as read.
    m_storedHeader = StoredHeader{header(), saved->storedHeaderValues};
    lineSet().rows().assign(std::move(saved->lines), saved->linesSql);
    m_holdPricing = false;
    notePriceAsShown();
    // A deducted prescription was deducted for its saved 剂数.
    m_dosesDeducted = saved->header.deductionCount > 0 ? saved->header.doses : 0;
}

bool OpenHistoricalPrescription(const QString& prescriptionId)
{
    return openMdiWindow<TfrmOnePaper>([&](TfrmOnePaper& window) { window.loadPrescription(prescriptionId); });
}
