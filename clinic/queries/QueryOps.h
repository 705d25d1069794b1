#pragma once

#include "clinic/lines/LineFields.h"
#include "platform/db/Database.h"

#include <QList>
#include <QString>

// What the query windows do with a chosen row, apart from the windows.

// The lines of a saved prescription or template (药方从表 by 药方主表ID).
QString prescriptionLinesSql(const QString& headId);
// Those lines as lines for the open prescription: 药品名, 规格, 数量 and 单位
// as text, in the order stored; prices and notes are not taken.
QList<LineFields> PrescriptionLineFields(Database& db, const QString& headId);

// Deletes a medical record unless a prescription refers to it, in one
// transaction. Returns the refusal ("此病历有关联药方存在，不可以删除！"), or
// empty when the record is gone.
QString DeleteMedicalRecord(Database& db, qint64 recordId);
