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
    QList<DoseLine> lines; // name, quantity, unit and 规格 of each line
    // Items of its line text that do not read: the item and why. Their
    // names (when they have one) still take part in the pair check.
    QList<LineTextItem> unreadable;
    QStringList unreadableNames;
};

// Every library template (单据号 null) with its lines, or, for a template
// without lines, the items of its line text (read, never written).
QList<LibraryTemplate> readLibraryTemplates(Database& db)
{
    // All template lines in one pass, grouped by their template.
    QHash<QString, QList<DoseLine>> linesOf;
    const RowSet lines
        = db.query(QStringLiteral("select 药方主表ID, 药品名, 数量, 单位, 规格 from 药方从表"
                                  " where 药方主表ID in (select cast(ID as text) from 药方主表 where 单据号 is null)"
                                  " order by ID"));
    for (const Row& row : lines.rows)
        linesOf[row.text(QStringLiteral("药方主表ID"))] << DoseLine{row.text(QStringLiteral("药品名")),
            row.decimal(QStringLiteral("数量")), row.text(QStringLiteral("单位")), row.text(QStringLiteral("规格"))};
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
        LibraryTemplate t{row.text(QStringLiteral("ID")), row.text(QStringLiteral("药方名")), {}, {}, {}};
        t.lines = linesOf.value(t.id);
        if (t.lines.isEmpty() && !converted.contains(t.id))
            for (const LineTextItem& item : ParseLineText(row.text(QStringLiteral("说明2")))) {
                if (item.fault.isEmpty()) {
                    t.lines << DoseLine{item.name, *Decimal4::parse(item.quantity), item.unit, item.grade};
                } else {
                    t.unreadable << item;
                    t.unreadableNames << item.name;
                }
            }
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

QList<TemplateConflict> checkLibraryTemplates(
    Database& db, const QList<IncompatibilityRule>& rules, const DrugNameTable& drugNames, bool pregnant)
{
    QList<TemplateConflict> found;
    PatientForCheck patient;
    if (pregnant)
        patient.sex = QStringLiteral("女");
    for (const LibraryTemplate& t : readLibraryTemplates(db)) {
        QStringList names;
        QStringList grades;
        for (const DoseLine& line : t.lines) {
            names << line.name;
            grades << line.grade;
        }
        names << t.unreadableNames;
        const IncompatibilityReport report = CheckIncompatibilities(names, grades, patient, rules, drugNames);
        for (const IncompatibilityConflict& c : report.conflicts)
            found << TemplateConflict{t.id, t.name, c.nameA, c.nameB, c.group};
        for (const IncompatibilityConflict& c : report.pregnancyCautions)
            found << TemplateConflict{t.id, t.name, c.nameA, QString(), c.group};
        for (const LineTextItem& item : t.unreadable)
            found << TemplateConflict{t.id, t.name, item.source.trimmed(), QString(),
                QStringLiteral("无法读取：%1").arg(item.fault)};
    }
    return found;
}

QString templateConflictLine(const TemplateConflict& conflict)
{
    return tabSeparated({conflict.templateId, conflict.templateName, conflict.nameA, conflict.nameB, conflict.group});
}

QString pillOrPowderNote(const QString& templateName)
{
    const QString name = templateName.trimmed();
    for (const QChar c : {u'丸', u'散', u'膏', u'丹'})
        if (name.endsWith(c))
            return QStringLiteral("（如为丸散总量，请按每次或每日服用量核对）");
    return QString();
}

QList<TemplateDoseFinding> checkLibraryTemplateDoses(
    Database& db, const QList<DoseLimit>& limits, const DrugNameTable& names)
{
    QList<TemplateDoseFinding> found;
    for (const LibraryTemplate& t : readLibraryTemplates(db)) {
        const DoseReport report = CheckDoses(t.lines, limits, names);
        for (const DoseFinding& finding : report.findings)
            found << TemplateDoseFinding{t.id, t.name, finding, std::nullopt, {}, {}};
        for (const UncheckedDose& unchecked : report.unchecked)
            found << TemplateDoseFinding{t.id, t.name, {}, unchecked, {}, {}};
        for (const LineTextItem& item : t.unreadable)
            found << TemplateDoseFinding{t.id, t.name, {}, std::nullopt, item.source.trimmed(), item.fault};
    }
    return found;
}

QString templateDoseLine(const TemplateDoseFinding& found)
{
    if (!found.unreadableItem.isEmpty() || !found.fault.isEmpty())
        return tabSeparated({found.templateId, found.templateName, found.unreadableItem, QString(),
            QStringLiteral("无法读取：%1").arg(found.fault)});
    if (found.unchecked)
        return tabSeparated({found.templateId, found.templateName, found.unchecked->nameAsWritten,
            found.unchecked->quantity.toString() + found.unchecked->unit,
            QStringLiteral("无法核对：%1").arg(found.unchecked->reason)});
    const DoseFinding& f = found.finding;
    QString range;
    if (f.limit.hasOralRange())
        range = QStringLiteral("%1～%2克").arg(f.limit.lowest->toString(), f.limit.highest->toString());
    else
        range = f.limit.externalOnly ? QStringLiteral("只供外用") : QStringLiteral("未列内服用量");
    if (!f.limit.always.isEmpty())
        range += QStringLiteral("；") + f.limit.always;
    range += pillOrPowderNote(found.templateName);
    const QString dose = f.summed ? QStringLiteral("合计%1克").arg(f.quantity.toString()) : f.quantity.toString() + f.unit;
    return tabSeparated({found.templateId, found.templateName, f.nameAsWritten, dose, range});
}

} // namespace clinic
