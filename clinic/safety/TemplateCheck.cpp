#include "clinic/safety/TemplateCheck.h"

#include "clinic/library/LineText.h"

#include "platform/text/SpreadsheetText.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

namespace clinic {

namespace {

struct LibraryTemplate
{
    QString id;
    QString name;
    QList<DoseLine> lines; // name, quantity and unit of each line
};

// Every library template (单据号 null) with its lines, or, for a template
// without lines, the items of its line text (read, never written).
QList<LibraryTemplate> readLibraryTemplates(Database& db)
{
    // All template lines in one pass, grouped by their template.
    QHash<QString, QList<DoseLine>> linesOf;
    const RowSet lines
        = db.query(QStringLiteral("select 药方主表ID, 药品名, 数量, 单位 from 药方从表"
                                  " where 药方主表ID in (select cast(ID as text) from 药方主表 where 单据号 is null)"
                                  " order by ID"));
    for (const Row& row : lines.rows)
        linesOf[row.text(QStringLiteral("药方主表ID"))] << DoseLine{
            row.text(QStringLiteral("药品名")), row.decimal(QStringLiteral("数量")), row.text(QStringLiteral("单位"))};
    // A converted template whose lines were all deleted holds no drug: its
    // line text is never read again.
    QSet<QString> converted;
    if (!db.tableColumns(kLineTextConversionTable).isEmpty())
        for (const Row& row : db.query(QStringLiteral("select 药方主表ID from 药方项转换表")).rows)
            converted.insert(row.text(QStringLiteral("药方主表ID")));

    QList<LibraryTemplate> templates;
    const RowSet heads
        = db.query(QStringLiteral("select ID, 药方名, 说明2 from 药方主表 where 单据号 is null order by ID"));
    for (const Row& row : heads.rows) {
        LibraryTemplate t{row.text(QStringLiteral("ID")), row.text(QStringLiteral("药方名")), {}};
        t.lines = linesOf.value(t.id);
        if (t.lines.isEmpty() && !converted.contains(t.id))
            for (const LineTextItem& item : ParseLineText(row.text(QStringLiteral("说明2"))))
                t.lines << DoseLine{item.name, Decimal4::parse(item.quantity).value_or(Decimal4()), item.unit};
        templates << t;
    }
    return templates;
}

// Fields of a tab-separated line: a tab or line break inside one would
// split the line, so it is shown as a blank; a spreadsheet opening the
// lines takes none for a formula.
QString tabSeparated(QStringList fields)
{
    for (QString& field : fields)
        field = spreadsheetSafeText(
            field.replace(QRegularExpression(QStringLiteral("[\\t\\r\\n]")), QStringLiteral(" ")));
    return fields.join(QLatin1Char('\t'));
}

} // namespace

QList<TemplateConflict> checkLibraryTemplates(Database& db, const QList<IncompatibilityRule>& rules)
{
    QList<TemplateConflict> found;
    for (const LibraryTemplate& t : readLibraryTemplates(db)) {
        QStringList names;
        for (const DoseLine& line : t.lines)
            names << line.name;
        for (const IncompatibilityConflict& c : CheckIncompatibilities(names, PatientForCheck{}, rules).conflicts)
            found << TemplateConflict{t.id, t.name, c.nameA, c.nameB, c.group};
    }
    return found;
}

QString templateConflictLine(const TemplateConflict& conflict)
{
    return tabSeparated({conflict.templateId, conflict.templateName, conflict.nameA, conflict.nameB, conflict.group});
}

QList<TemplateDoseFinding> checkLibraryTemplateDoses(Database& db, const QList<DoseLimit>& limits)
{
    QList<TemplateDoseFinding> found;
    for (const LibraryTemplate& t : readLibraryTemplates(db))
        for (const DoseFinding& finding : CheckDoses(t.lines, limits).findings)
            found << TemplateDoseFinding{t.id, t.name, finding};
    return found;
}

QString templateDoseLine(const TemplateDoseFinding& found)
{
    const DoseFinding& f = found.finding;
    QString range;
    if (f.limit.hasOralRange())
        range = QStringLiteral("%1～%2克").arg(f.limit.lowest->toString(), f.limit.highest->toString());
    else
        range = f.limit.externalOnly ? QStringLiteral("只供外用") : QStringLiteral("未列内服用量");
    return tabSeparated({found.templateId, found.templateName, f.nameAsWritten, f.quantity.toString() + f.unit, range});
}

} // namespace clinic
