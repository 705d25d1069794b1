/*
 * Reads one history prescription for the old-prescription window. The 药方主表 row is turned into a
 * PrescriptionHeader by prescriptionHeaderFromRow, and its stored header values are kept for a
 * later save-back to compare against. The linked record adds its 病历编号, and the lines are queried
 * with a SELECT that is kept beside its rows.
 */
#include "clinic/prescription/SavedPrescription.h"

#include "clinic/db/RowIds.h"
#include "clinic/prescription/RecordLink.h"
#include "clinic/prescription/SaveOps.h"

PrescriptionHeader prescriptionHeaderFromRow(const Row& row)
{
    PrescriptionHeader h;
    h.recordId = row.text(QStringLiteral("病历ID"));
    h.patientName = row.text(QStringLiteral("姓名"));
    h.sex = row.text(QStringLiteral("性别"));
    h.age = row.text(QStringLiteral("年龄"));
    h.date = row.text(QStringLiteral("日期"));
    h.doctor = row.text(QStringLiteral("医师"));
    h.advice = row.text(QStringLiteral("医嘱"));
    h.usage = row.text(QStringLiteral("用法用量"));
    h.documentNumber = row.text(QStringLiteral("单据号"));
    h.doses = int(row.integer(QStringLiteral("剂数")));
    h.deductionCount = int(row.integer(QStringLiteral("扣减库存次数")));
    // Money is rounded to two decimals so the header matches what the window's boxes hold once it
    // is shown.
    h.registrationFee = roundToCents(row.decimal(QStringLiteral("挂号费")));
    h.otherFee = roundToCents(row.decimal(QStringLiteral("其它费")));
    h.amount = roundToCents(row.decimal(QStringLiteral("处方金额")));
    h.totalAmount = roundToCents(row.decimal(QStringLiteral("处方总金额")));
    return h;
}

std::optional<SavedPrescription> loadSavedPrescription(Database& db, const QString& prescriptionId)
{
    // When rowIdOfText yields no ID, the result is none and no query runs.
    const std::optional<qint64> id = rowIdOfText(prescriptionId);
    if (!id)
        return std::nullopt;
    const RowSet master = db.query(QStringLiteral("select * from 药方主表  where ID=?"), {*id});
    if (master.isEmpty())
        return std::nullopt;
    SavedPrescription saved;
    saved.header = prescriptionHeaderFromRow(master[0]);
    // An empty header is passed because only the stored values are kept; the header itself comes
    // from prescriptionHeaderFromRow.
    saved.storedHeaderValues = storedHeaderFromRow(master[0], {}).values;
    // A record link that no longer loads leaves recordNumber empty rather than failing the whole
    // load.
    if (!saved.header.recordId.isEmpty())
        if (const std::optional<RecordPatient> record = loadRecordPatient(db, saved.header.recordId))
            saved.header.recordNumber = record->number;
    // The SELECT text is kept with its rows because the window assigns both to its line set
    // together.
    saved.linesSql = QStringLiteral("select  *   from  药方从表  where  药方主表ID=") + quoted(prescriptionId.trimmed())
        + QStringLiteral(" order by ID");
    saved.lines = db.query(saved.linesSql);
    return saved;
}
