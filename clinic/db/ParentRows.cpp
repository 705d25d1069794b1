#include "clinic/db/ParentRows.h"

#include "clinic/db/RowIds.h"

namespace {

// A key that is no number names no row. On a server the row is read "for
// share": a delete of it by another connection then waits until the save
// that checked it has committed, instead of slipping in between the check
// and the write (a file's writing transaction already shuts others out).
bool rowExists(Database& db, const QString& table, const QString& key)
{
    const std::optional<qint64> id = rowIdOfText(key);
    if (!id)
        return false;
    return !db.query(QStringLiteral("select 1 from %1 where ID=?%2").arg(table, db.forShareClause()), {*id}).isEmpty();
}

} // namespace

bool categoryExists(Database& db, const QString& categoryId)
{
    return categoryId.trimmed().isEmpty() || rowExists(db, QStringLiteral("类别表"), categoryId);
}

bool templateExists(Database& db, const QString& templateId)
{
    return templateId.trimmed().isEmpty() || rowExists(db, QStringLiteral("药方主表"), templateId);
}

bool linkedRecordExists(Database& db, const QVariant& recordId)
{
    return recordId.isNull() || recordId.toString().trimmed().isEmpty()
        || rowExists(db, QStringLiteral("病历表"), recordId.toString());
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
        const char* serverSql = nullptr; // when a server needs another text
    };
    // 类别ID and 药方主表ID hold the parent's ID as text, compared with the
    // parent's ID as text (as every statement joins them). The file's engine
    // reads "not in" a subquery by looking the text up in a temporary index
    // of the subquery's rows, one lookup a row even on millions of lines. A
    // server hashes the subquery only while it fits its working memory, and
    // otherwise reads the whole subquery again for every row; for the lines
    // it is given "not exists", which it always runs as one hashed anti-join.
    const Check checks[] = {
        {"药品的类别已不存在",
            "select count(*) from 药品表 where trim(coalesce(类别ID,''))<>''"
            " and trim(类别ID) not in (select cstr(ID) from 类别表)"},
        {"药方的类别已不存在",
            "select count(*) from 药方主表 where trim(coalesce(类别ID,''))<>''"
            " and trim(类别ID) not in (select cstr(ID) from 类别表)"},
        {"药方项所属的药方已不存在",
            "select count(*) from 药方从表 where coalesce(trim(药方主表ID),'')"
            " not in (select cstr(ID) from 药方主表)",
            "select count(*) from 药方从表 l where not exists"
            " (select 1 from 药方主表 p where cstr(p.ID) = coalesce(trim(l.药方主表ID),''))"},
        {"药方关联的病历已不存在",
            "select count(*) from 药方主表 where 病历ID is not null"
            " and not exists (select 1 from 病历表 r where r.ID=药方主表.病历ID)"},
    };
    QStringList found;
    for (const Check& check : checks) {
        const char* sql = db.isServer() && check.serverSql ? check.serverSql : check.sql;
        const qint64 count = db.scalar(QString::fromUtf8(sql)).toLongLong();
        if (count > 0)
            found << QStringLiteral("%1：%2 条").arg(QString::fromUtf8(check.what)).arg(count);
    }
    return found;
}
