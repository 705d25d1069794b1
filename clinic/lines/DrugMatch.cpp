/*
 * Finds the catalogue drug a prescription line stands for. BuildStockMatchQuery adds one equality
 * test each for 药品名, 规格 and 单位 and orders the result by ID. findStockRow steps the statement once
 * and copies the columns it needs by name. drugDescription builds a line from the three values and
 * returns the description of that first match.
 */
#include "clinic/lines/DrugMatch.h"

#include "platform/db/SqlText.h"

namespace {

QString matchOn(const QString& column, const QString& value)
{
    // An empty value matches a null or an empty column; any other value is escaped with escapeSql
    // and quoted.
    if (value.isEmpty())
        return QStringLiteral(" and  (%1 is null or %1='') ").arg(column);
    return QStringLiteral(" and %1='%2'").arg(column, escapeSql(value));
}

} // namespace

QString BuildStockMatchQuery(const PrescriptionLine& line)
{
    // Of several matching drugs the first entered is the one, as the file's
    // engine gave it unasked.
    return QStringLiteral("select * from 药品表  where 1=1 ") + matchOn(LineColumn::Name, line.name)
        + matchOn(LineColumn::Grade, line.grade) + matchOn(LineColumn::Unit, line.unit)
        + QStringLiteral(" order by ID");
}

std::optional<StockRow> findStockRow(Database& db, const PrescriptionLine& line)
{
    // Only the first row counts, so only the first row is fetched.
    Statement statement(db, BuildStockMatchQuery(line));
    if (!statement.step())
        return std::nullopt;
    StockRow drug;
    for (int i = 0; i < statement.columnCount(); ++i) {
        const QString column = statement.columnName(i);
        // Only ID is matched ignoring case; any other column is skipped, and a column that is
        // absent leaves the StockRow default.
        if (column.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            drug.id = valueInteger(statement.column(i));
        else if (column == QStringLiteral("库存量"))
            drug.stock = valueDecimal(statement.column(i));
        else if (column == QStringLiteral("卖出单价"))
            drug.sellingPrice = valueDecimal(statement.column(i));
        else if (column == QStringLiteral("说明"))
            drug.description = valueText(statement.column(i));
    }
    return drug;
}

QString drugDescription(Database& db, const QString& name, const QString& grade, const QString& unit)
{
    PrescriptionLine line;
    line.name = name;
    line.grade = grade;
    line.unit = unit;
    const std::optional<StockRow> drug = findStockRow(db, line);
    // No match gives an empty string; a DatabaseError from findStockRow is not caught here.
    return drug ? drug->description : QString();
}
