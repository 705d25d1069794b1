/*
 * Converts prescription line rows into PrescriptionLine values and back into a field-to-value
 * hash. readLine reads every field through one function, so a Row and a DataSet row are read the
 * same way. lineValues writes the seven data fields, without Id and MasterId.
 */
#include "clinic/lines/LineTypes.h"

#include "platform/data/DataSet.h"
#include "platform/db/Row.h"

QStringList prescriptionLineColumns()
{
    using namespace LineColumn;
    // All nine columns of a line, with the keys first.
    return {Id, MasterId, Name, Grade, Unit, Quantity, Remark, Price, Subtotal};
}

namespace {

// Takes any function from a field name to a QVariant and turns texts and decimals into the line's
// typed members.
template <class Read> PrescriptionLine readLine(Read read)
{
    using namespace LineColumn;
    PrescriptionLine line;
    line.name = valueText(read(Name));
    line.grade = valueText(read(Grade));
    line.unit = valueText(read(Unit));
    line.quantity = valueDecimal(read(Quantity));
    line.remark = valueText(read(Remark));
    line.price = valueDecimal(read(Price));
    line.subtotal = valueDecimal(read(Subtotal));
    return line;
}

} // namespace

PrescriptionLine lineFromRow(const Row& row)
{
    return readLine([&](const QString& field) { return row.value(field); });
}

PrescriptionLine lineAt(const DataSet& lines, int row)
{
    return lineFromRow(lines.rowAt(row));
}

QList<PrescriptionLine> linesOf(const DataSet& lines)
{
    QList<PrescriptionLine> result;
    // Lines come out in the set's row order, one per row.
    result.reserve(lines.rowCount());
    for (int row = 0; row < lines.rowCount(); ++row)
        result << lineAt(lines, row);
    return result;
}

QVariantHash lineValues(const PrescriptionLine& line)
{
    using namespace LineColumn;
    return {
        {Name, line.name},
        {Grade, line.grade},
        {Unit, line.unit},
        {Quantity, QVariant::fromValue(line.quantity)},
        {Remark, line.remark},
        {Price, QVariant::fromValue(line.price)},
        {Subtotal, QVariant::fromValue(line.subtotal)},
    };
}
