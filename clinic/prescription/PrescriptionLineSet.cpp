/*
 * Keeps the prescription lines priced. Field changes in the row set reach fieldChanged, which
 * evaluates the row being edited, while setDoses and linesForPass re-evaluate every row.
 * storeEvaluated writes back only the price, subtotal and remark that changed, and sets
 * m_evaluating while it does, so field changes caused by its own writes are ignored.
 */
#include "clinic/prescription/PrescriptionLineSet.h"

#include "clinic/prescription/LineOps.h"

#include <QScopeGuard>

PrescriptionLineSet::PrescriptionLineSet(Database& db, QObject* parent)
    : QObject(parent)
    , m_db(db)
{
    m_rows.setObjectName(QStringLiteral("ADOQueryD"));
    m_rows.openInMemory(prescriptionLineColumns());
    connect(&m_rows, &DataSet::fieldChanged, this, &PrescriptionLineSet::fieldChanged);
}

void PrescriptionLineSet::setDoses(int doses)
{
    m_doses = doses;
    reevaluateAll();
}

void PrescriptionLineSet::fieldChanged(const QString& /*field*/)
{
    // Nothing happens while evaluation is off, while storeEvaluated is writing, or for a change
    // made outside an edit.
    if (!m_evaluationOn || m_evaluating || !m_rows.isEditing())
        return;
    const int row = m_rows.currentRow();
    const PrescriptionLine before = lineAt(m_rows, row);
    storeEvaluated(row, before, EvaluateLine(m_db, before, m_doses));
}

void PrescriptionLineSet::reevaluateAll()
{
    if (!m_evaluationOn)
        return;
    for (int row = 0; row < m_rows.rowCount(); ++row) {
        const PrescriptionLine before = lineAt(m_rows, row);
        storeEvaluated(row, before, EvaluateLine(m_db, before, m_doses));
    }
}

void PrescriptionLineSet::storeEvaluated(int row, const PrescriptionLine& before, const PrescriptionLine& after)
{
    m_evaluating = true;
    // The guard clears m_evaluating even when a write throws, so later edits are still evaluated.
    const auto done = qScopeGuard([this] { m_evaluating = false; });
    // Only differing values are written, so a field that already holds its value is left
    // untouched.
    if (after.price != before.price)
        m_rows.setValueAt(row, LineColumn::Price, QVariant::fromValue(after.price));
    if (after.subtotal != before.subtotal)
        m_rows.setValueAt(row, LineColumn::Subtotal, QVariant::fromValue(after.subtotal));
    if (after.remark != before.remark)
        m_rows.setValueAt(row, LineColumn::Remark, after.remark);
}

QList<PrescriptionLine> PrescriptionLineSet::linesForPass()
{
    // The line being edited is posted first, so it is among the rows re-evaluated and returned.
    if (m_rows.isEditing())
        m_rows.post();
    reevaluateAll();
    return lines();
}
