/*
 * Loads a medical record's patient fields and runs the wait for a record link. LinkMedicalRecord
 * stores an empty value under a random key in SharedValues and watches for changes. The chooser
 * writes the chosen ID under that key, and endRecordLinkWait writes "-1" to close the wait.
 */
#include "clinic/prescription/RecordLink.h"

#include "clinic/db/RowIds.h"
#include "clinic/common/SharedValues.h"
#include "clinic/common/TextUtil.h"

#include <QSharedPointer>

namespace {
const QString kNothingChosen = QStringLiteral("-1");
}

std::optional<RecordPatient> loadRecordPatient(Database& db, const QString& recordId)
{
    // An ID that is not a number gives no record, and no query runs.
    const std::optional<qint64> id = rowIdOfText(recordId);
    if (!id)
        return std::nullopt;
    const RowSet rows = db.query(QStringLiteral("select * from 病历表  where id=?"), {*id});
    if (rows.isEmpty())
        return std::nullopt;
    const Row& row = rows[0];
    return RecordPatient{row.text(QStringLiteral("ID")), row.text(QStringLiteral("姓名")),
        row.text(QStringLiteral("性别")), row.text(QStringLiteral("年龄")), row.text(QStringLiteral("病历编号"))};
}

QString LinkMedicalRecord(QObject* context, const std::function<void(const QString& key)>& openChooser,
    std::function<void(const QString& recordId)> chosen)
{
    const QString key = RandomText(true, false, false, 5);
    SharedValues& values = SharedValues::instance();
    values.setValue(key, QString());
    // A shared pointer lets the lambda hold its own connection and disconnect it from inside.
    auto connection = QSharedPointer<QMetaObject::Connection>::create();
    *connection = QObject::connect(&values, &SharedValues::valueChanged, context,
        [key, connection, chosen = std::move(chosen)](const QString& name, const QString& value) {
            // The empty value stored under the key above is ignored, and so are other keys; the
            // key is compared without regard to case.
            if (value.isEmpty() || name.compare(key, Qt::CaseInsensitive) != 0)
                return;
            // Disconnecting before calling chosen makes a second value under the same key do
            // nothing.
            QObject::disconnect(*connection);
            if (value != kNothingChosen)
                chosen(value);
        });
    openChooser(key);
    return key;
}

void endRecordLinkWait(const QString& key)
{
    if (!key.isEmpty())
        SharedValues::instance().setValue(key, kNothingChosen);
}
