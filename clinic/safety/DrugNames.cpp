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
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString where = QStringLiteral("药名对照第%1行：").arg(i + 1);
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 3)
            throw RuleFileError(where + QStringLiteral("应有3个以制表符分隔的字段，实有%1个。").arg(fields.size()));
        const DrugNameRow row{fields[0].trimmed(), fields[1].trimmed(), fields[2].trimmed()};
        if (row.writing.isEmpty() || row.name.isEmpty())
            throw RuleFileError(where + QStringLiteral("写法和药名不能为空。"));
        if (seen.contains(row.writing))
            throw RuleFileError(
                where + QStringLiteral("写法“%1”已在第%2行出现。").arg(row.writing).arg(seen.value(row.writing)));
        seen.insert(row.writing, i + 1);
        rows << row;
        lineOf << i + 1;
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
