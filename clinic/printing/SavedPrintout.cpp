/*
 * Reads a history prescription for printing, and the clinic's name, from the database.
 * readSavedPrintout queries 药方主表 only when the ID is plain digits, and only for a row that has a
 * 单据号. It then fills the header, followed by the 药方从表 lines in ID order.
 */
#include "clinic/printing/SavedPrintout.h"

#include "clinic/prescription/SavedPrescription.h"

namespace {

// One to eighteen ASCII digits, so toLongLong cannot overflow.
bool isIdText(const QString& id)
{
    if (id.isEmpty() || id.size() > 18)
        return false;
    for (QChar c : id)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

bool readSavedPrintout(Database& db, const QString& prescriptionId, SavedPrintout* printout, QString* error)
{
    const RowSet heads = isIdText(prescriptionId)
        ? db.query(
            QStringLiteral("select * from 药方主表 where ID=? and 单据号 is not null"), {prescriptionId.toLongLong()})
        : RowSet();
    if (heads.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有这张历史药方（药方主表 ID：%1）。").arg(prescriptionId);
        return false;
    }
    const Row& head = heads[0];
    printout->header = prescriptionHeaderFromRow(head);

    // On failure the printout is left as it was; on success its old lines are dropped first.
    printout->lines.clear();
    const RowSet lines = db.query(
        QStringLiteral("select * from 药方从表 where 药方主表ID=? order by ID"), {head.text(QStringLiteral("ID"))});
    for (const Row& line : lines.rows)
        printout->lines << lineFromRow(line);
    return true;
}

QString readClinicName(Database& db)
{
    return db.query(QStringLiteral("select 诊所名称 from 设置表 order by ID limit 1"))
        .firstOrEmpty()
        .text(QStringLiteral("诊所名称"));
}
