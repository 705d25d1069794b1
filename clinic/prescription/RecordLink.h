#pragma once

#include "platform/db/Database.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The patient of a medical record, as a prescription's header takes it.
struct RecordPatient
{
    QString id;     // 病历表.ID as text
    QString name;   // 姓名
    QString sex;    // 性别
    QString age;    // 年龄
    QString number; // 病历编号
};

// The record with that ID, or none. Throws DatabaseError.
std::optional<RecordPatient> loadRecordPatient(Database& db, const QString& recordId);

// Links a prescription to a medical record chosen in the record query:
// draws a new key of five capital letters, clears it in SharedValues, lets
// openChooser open the query with it and returns the key at once. When a
// value arrives under the key, `chosen` is called once with it unless it is
// "-1" (nothing chosen). The wait is a continuation tied to `context`: the
// program stays usable meanwhile, and the wait ends without a call when
// `context` is destroyed. Each call starts a wait of its own.
QString LinkMedicalRecord(QObject* context, const std::function<void(const QString& key)>& openChooser,
    std::function<void(const QString& recordId)> chosen);

// Ends a pending wait under key without linking ("-1"); nothing for an empty key.
void endRecordLinkWait(const QString& key);
