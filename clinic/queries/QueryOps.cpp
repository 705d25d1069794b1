/*
 * Database steps behind the query windows' row actions. One reads a saved prescription's lines as
 * LineFields, and one deletes a medical record only while no prescription head refers to it.
 */
#include "clinic/queries/QueryOps.h"

#include "platform/db/SqlText.h"

QString prescriptionLinesSql(const QString& headId)
{
    // The head ID is escaped and quoted. Ordering by ID returns the lines in the order they were
    // stored.
    return QStringLiteral("select  *   from  药方从表  where  药方主表ID='") + escapeSql(headId)
        + QStringLiteral("' order by ID");
}

QList<LineFields> PrescriptionLineFields(Database& db, const QString& headId)
{
    QList<LineFields> lines;
    const RowSet rows = db.query(prescriptionLinesSql(headId));
    for (const Row& row : rows.rows)
        lines.append({row.text(QStringLiteral("药品名")), row.text(QStringLiteral("规格")),
            row.text(QStringLiteral("数量")), row.text(QStringLiteral("单位"))});
    return lines;
}

QString DeleteMedicalRecord(Database& db, qint64 recordId)
{
    Transaction transaction(db);
    const QString id = QString::number(recordId);
    // The check and the delete share one transaction; limit 1 is enough because any single
    // reference refuses the delete.
    if (!db.query(QStringLiteral("select * from 药方主表  where 病历ID=") + id + QStringLiteral(" limit 1")).isEmpty())
        return QStringLiteral("此病历有关联药方存在，不可以删除！");
    // If anything other than exactly one row is deleted, the record is treated as stale and an
    // error is thrown before commit.
    if (db.execute(QStringLiteral("delete from 病历表  where ID=") + id) != 1)
        throw DatabaseError(staleRowMessage());
    transaction.commit();
    return {};
}
