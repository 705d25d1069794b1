#include "clinic/db/ParentRows.h"

namespace {

bool rowExists(Database& db, const QString& table, const QVariant& id)
{
    return !db.query(QStringLiteral("select 1 from %1 where ID=?").arg(table), {id}).isEmpty();
}

} // namespace

bool categoryExists(Database& db, const QString& categoryId)
{
    return categoryId.trimmed().isEmpty() || rowExists(db, QStringLiteral("类别表"), categoryId.trimmed());
}

bool templateExists(Database& db, const QString& templateId)
{
    return templateId.trimmed().isEmpty() || rowExists(db, QStringLiteral("药方主表"), templateId.trimmed());
}

bool linkedRecordExists(Database& db, const QVariant& recordId)
{
    return recordId.isNull() || recordId.toString().trimmed().isEmpty()
        || rowExists(db, QStringLiteral("病历表"), recordId);
}

QString missingCategoryMessage(const QString& categoryId)
{
    return QStringLiteral("所属的类别（ID ") + categoryId.trimmed()
        + QStringLiteral("）已被另一个窗口或程序删除，无法保存。请刷新后再试。");
}

QString missingTemplateMessage(const QString& templateId)
{
    return QStringLiteral("所属的药方（ID ") + templateId.trimmed()
        + QStringLiteral("）已被另一个窗口或程序删除，无法保存药方项。请刷新后再试。");
}

QString missingRecordMessage(const QString& recordNumber)
{
    return QStringLiteral("关联的病历（病历编号 ") + recordNumber + QStringLiteral("）已被另一个窗口或程序删除。");
}

DataSet::WriteCheck requireCategory()
{
    return [](Database& db, const DataSet& rows) {
        const QString id = rows.text(QStringLiteral("类别ID"));
        return categoryExists(db, id) ? QString() : missingCategoryMessage(id);
    };
}

DataSet::WriteCheck requireTemplate()
{
    return [](Database& db, const DataSet& rows) {
        const QString id = rows.text(QStringLiteral("药方主表ID"));
        return templateExists(db, id) ? QString() : missingTemplateMessage(id);
    };
}

QStringList findOrphanRows(Database& db)
{
    struct Check
    {
        const char* what;
        const char* sql;
    };
    // 类别ID and 药方主表ID hold the parent's ID as text; compared with the
    // integer ID the text is read as a number, so each test is one lookup
    // by ID even on millions of lines.
    const Check checks[] = {
        {"药品的类别已不存在",
            "select count(*) from 药品表 where trim(ifnull(类别ID,''))<>''"
            " and not exists (select 1 from 类别表 c where c.ID=trim(药品表.类别ID))"},
        {"药方的类别已不存在",
            "select count(*) from 药方主表 where trim(ifnull(类别ID,''))<>''"
            " and not exists (select 1 from 类别表 c where c.ID=trim(药方主表.类别ID))"},
        {"药方项所属的药方已不存在",
            "select count(*) from 药方从表 where not exists"
            " (select 1 from 药方主表 m where m.ID=trim(药方从表.药方主表ID))"},
        {"药方关联的病历已不存在",
            "select count(*) from 药方主表 where 病历ID is not null"
            " and not exists (select 1 from 病历表 r where r.ID=药方主表.病历ID)"},
    };
    QStringList found;
    for (const Check& check : checks) {
        const qint64 count = db.scalar(QString::fromUtf8(check.sql)).toLongLong();
        if (count > 0)
            found << QStringLiteral("%1：%2 条").arg(QString::fromUtf8(check.what)).arg(count);
    }
    return found;
}
