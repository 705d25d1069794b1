#pragma once

#include "platform/db/Database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

class DataSet;

// Medical records (病历表): the SQL of the record window, the stamps of a new
// record, and the checks made before a record is written.

// The columns of 病历表, named once.
namespace RecordColumn {
inline const QString Id = QStringLiteral("ID");
inline const QString Number = QStringLiteral("病历编号");
inline const QString Name = QStringLiteral("姓名");
inline const QString Sex = QStringLiteral("性别");
inline const QString Age = QStringLiteral("年龄");
inline const QString Contact = QStringLiteral("联系方式");
inline const QString IdentityCard = QStringLiteral("身份证号");
inline const QString FirstVisit = QStringLiteral("首诊日期");
} // namespace RecordColumn

// The seven free-text sections of a record, in page order; each is also the
// caption of its page.
QStringList recordSectionColumns();

// The record shown by the window, and an empty result to add a new one to.
QString recordSql(const QString& recordId);
inline const QString kNewRecordSql = QStringLiteral("select * from  病历表 where 1=2 ");
// The prescriptions written against a record (none for an unsaved one).
QString recordPrescriptionsSql(const QString& recordId);

// A new record's 首诊日期 "yyyy-mm-dd hh:mm:ss" and 病历编号 "T" + "yyyymmddhhmmss".
QString firstVisitText(const QDateTime& now);
QString recordNumberText(const QDateTime& now);

// Whether a 病历表 row with that ID exists; an ID that is not a number
// names no record.
bool recordExists(Database& db, const QString& recordId);
// The message when a record asked for is gone.
QString missingRecordText(const QString& recordId);

// The longest text each column of 病历表 takes, in characters.
int recordColumnWidth(const QString& column);
// Checks the current row of a record set before it is written: the message
// names the first text that is longer than its column takes; empty when
// the row may be written.
QString checkRecordTexts(const DataSet& record);
