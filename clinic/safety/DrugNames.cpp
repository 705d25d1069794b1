#include "clinic/safety/DrugNames.h"

#include "DrugNamesText.h"
#include "clinic/safety/IncompatibilityRules.h"

namespace clinic {

DrugNameTable::DrugNameTable(const QList<DrugNameRow>& rows)
    : m_rows(rows)
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_index.insert(m_rows[i].writing, i);
}

const DrugNameRow* DrugNameTable::find(const QString& writing) const
{
    const auto it = m_index.constFind(writing.trimmed());
    return it == m_index.cend() ? nullptr : &m_rows[*it];
}

QString DrugNameTable::nameOf(const QString& writing) const
{
    const DrugNameRow* row = find(writing);
    return row ? row->name : writing.trimmed();
}

DrugNameTable parseDrugNames(const QString& text)
{
    QList<DrugNameRow> rows;
    QList<int> lineOf; // the source line of each row, for the messages
    QHash<QString, int> seen;
    for (const TableFileRow& line : readTableFile(text, QStringLiteral("药名对照"), 3)) {
        const QStringList& fields = line.fields;
        const QString& where = line.where;
        const DrugNameRow row{fields[0].trimmed(), fields[1].trimmed(), fields[2].trimmed()};
        if (row.writing.isEmpty() || row.name.isEmpty())
            throw RuleFileError(where + QStringLiteral("写法和药名不能为空。"));
        if (seen.contains(row.writing))
            throw RuleFileError(
                where + QStringLiteral("写法“%1”已在第%2行出现。").arg(row.writing).arg(seen.value(row.writing)));
        seen.insert(row.writing, line.line);
        rows << row;
        lineOf << line.line;
    }
    DrugNameTable table(rows);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const DrugNameRow* target = table.find(rows[i].name);
        if (!target || target->name != rows[i].name)
            throw RuleFileError(
                QStringLiteral("药名对照第%1行：药名“%2”须有一行写法与药名都是它。").arg(lineOf[i]).arg(rows[i].name));
    }
    return table;
}

const DrugNameTable& builtInDrugNames()
{
    static const DrugNameTable table = parseDrugNames(QString::fromUtf8(kDrugNamesTsv));
    return table;
}

} // namespace clinic
