#include "clinic/prescription/PrescriptionTypes.h"

#include "platform/data/DataSet.h"
#include "platform/db/Row.h"

#include <QDateTime>

QStringList prescriptionLineColumns()
{
    using namespace LineColumn;
    return {Id, MasterId, Name, Grade, Unit, Quantity, Remark, Price, Subtotal};
}

namespace {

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

Decimal4 roundToCents(Decimal4 amount)
{
    return Decimal4::parse(amount.toMoneyText()).value_or(Decimal4());
}

QString prescriptionDateText(const QDateTime& now)
{
    return now.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

QString prescriptionNumberText(const QDateTime& now)
{
    return QStringLiteral("C") + now.toString(QStringLiteral("yyyyMMddhhmmss"));
}

QStringList ageListEntries()
{
    QStringList ages;
    for (int age = 1; age <= 99; ++age)
        ages << QStringLiteral("%1岁").arg(age, 2, 10, QLatin1Char('0'));
    return ages;
}
