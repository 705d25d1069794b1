#pragma once

#include "clinic/prescription/PrescriptionTypes.h"
#include "platform/db/Database.h"

#include <QString>
#include <optional>

// A history prescription as the old-prescription window opens it: the
// header from its 药方主表 row (with the linked record's 病历编号) and the
// SELECT and rows of its lines, in the engine's order.
struct SavedPrescription
{
    PrescriptionHeader header;
    // The row's stored values of the header columns, as a later save back
    // compares them (see StoredHeader in SaveOps.h).
    QList<QVariant> storedHeaderValues;
    QString linesSql;
    RowSet lines;
};

// The header a 药方主表 row holds, money held to two decimals as the window's
// boxes hold it (without the record's 病历编号, which is not in the row).
PrescriptionHeader prescriptionHeaderFromRow(const Row& row);

// None when no 药方主表 row has that ID. Throws DatabaseError.
std::optional<SavedPrescription> loadSavedPrescription(Database& db, const QString& prescriptionId);
