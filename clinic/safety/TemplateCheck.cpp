#include "clinic/safety/TemplateCheck.h"

#include "clinic/library/LineText.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

namespace clinic {

QList<TemplateConflict> checkLibraryTemplates(Database& db, const QList<IncompatibilityRule>& rules)
{
    // All template lines in one pass, grouped by their template.
    QHash<QString, QStringList> linesOf;
    const RowSet lines
        = db.query(QStringLiteral("select 药方主表ID, 药品名 from 药方从表"
                                  " where 药方主表ID in (select cast(ID as text) from 药方主表 where 单据号 is null)"
                                  " order by ID"));
    for (const Row& row : lines.rows)
        linesOf[row.text(QStringLiteral("药方主表ID"))] << row.text(QStringLiteral("药品名"));
    // A converted template whose lines were all deleted holds no drug: its
    // line text is never read again.
    QSet<QString> converted;
    if (!db.tableColumns(kLineTextConversionTable).isEmpty())
        for (const Row& row : db.query(QStringLiteral("select 药方主表ID from 药方项转换表")).rows)
            converted.insert(row.text(QStringLiteral("药方主表ID")));

    QList<TemplateConflict> found;
    const RowSet templates
        = db.query(QStringLiteral("select ID, 药方名, 说明2 from 药方主表 where 单据号 is null order by ID"));
    for (const Row& row : templates.rows) {
        const QString id = row.text(QStringLiteral("ID"));
        QStringList names = linesOf.value(id);
        if (names.isEmpty() && !converted.contains(id))
            for (const LineTextItem& item : ParseLineText(row.text(QStringLiteral("说明2"))))
                names << item.name;
        for (const IncompatibilityConflict& c : CheckIncompatibilities(names, PatientForCheck{}, rules).conflicts)
            found << TemplateConflict{id, row.text(QStringLiteral("药方名")), c.nameA, c.nameB, c.group};
    }
    return found;
}

QString templateConflictLine(const TemplateConflict& conflict)
{
    // A tab or line break inside a name would split the line: shown as a blank.
    QStringList fields{conflict.templateId, conflict.templateName, conflict.nameA, conflict.nameB, conflict.group};
    for (QString& field : fields)
        field.replace(QRegularExpression(QStringLiteral("[\\t\\r\\n]")), QStringLiteral(" "));
    return fields.join(QLatin1Char('\t'));
}

} // namespace clinic
