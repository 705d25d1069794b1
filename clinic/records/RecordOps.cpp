/*
 * Composes the SQL and stamps of the record window and checks a record before it is written. Only
 * recordExists touches the database, and checkRecordTexts reads a DataSet row. The rest build
 * strings.
 */
#include "clinic/records/RecordOps.h"

#include "platform/data/DataSet.h"

namespace {

// Accepts one to 18 ASCII digits only. That keeps toLongLong from overflowing, since 18 nines stay
// below the qint64 limit, and rejects a non-number before any query runs.
bool isRecordIdText(const QString& id)
{
    if (id.isEmpty() || id.size() > 18)
        return false;
    for (QChar c : id)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A line of text typed into an edit, and the free-text sections.
constexpr int kShortTextWidth = 50;
constexpr int kSectionWidth = 20000;

} // namespace

QStringList recordSectionColumns()
{
    return {QStringLiteral("药物过敏史"), QStringLiteral("主诉"), QStringLiteral("病史"), QStringLiteral("体检"),
        QStringLiteral("诊断"), QStringLiteral("处理意见"), QStringLiteral("复诊记录")};
}

QString recordSql(const QString& recordId)
{
    return QStringLiteral("select * from  病历表 where ID=") + recordId;
}

QString recordPrescriptionsSql(const QString& recordId)
{
    // An empty ID gives a query that matches nothing, so an unsaved record lists no prescriptions
    // rather than producing a broken "病历ID=" clause.
    if (recordId.isEmpty())
        return QStringLiteral("select * from 药方主表  where 1=2");
    return QStringLiteral("select * from 药方主表  where 病历ID=") + recordId + QStringLiteral(" order by ID");
}

QString firstVisitText(const QDateTime& now)
{
    return now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString recordNumberText(const QDateTime& now)
{
    return QStringLiteral("T") + now.toString(QStringLiteral("yyyyMMddhhmmss"));
}

bool recordExists(Database& db, const QString& recordId)
{
    if (!isRecordIdText(recordId))
        return false;
    // The ID is bound as a parameter after the digit check, for example "42" as 42. Any returned
    // row means the record exists.
    return !db.query(QStringLiteral("select ID from 病历表 where ID=?"), {recordId.toLongLong()}).isEmpty();
}

QString missingRecordText(const QString& recordId)
{
    return QStringLiteral("没有找到这份病历（ID：%1），它可能已被删除。").arg(recordId);
}

int recordColumnWidth(const QString& column)
{
    // For example, "主诉" is a section and may hold 20000 characters, while "姓名" is not and is held
    // to 50. Any column outside the section list gets 50.
    if (recordSectionColumns().contains(column))
        return kSectionWidth;
    return kShortTextWidth;
}

QString checkRecordTexts(const DataSet& record)
{
    for (const QString& column : record.columnNames()) {
        if (column == RecordColumn::Id)
            continue;
        const QString text = record.text(column);
        const int width = recordColumnWidth(column);
        // The first over-long column ends the check. A 60-character 姓名 returns a message naming
        // 姓名, 50 and 60, and later columns are not looked at.
        if (text.size() > width)
            return QStringLiteral("“%1”太长：最多%2个字符，现在是%3个字符。没有保存。")
                .arg(column)
                .arg(width)
                .arg(text.size());
    }
    return QString();
}
