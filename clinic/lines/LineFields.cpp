#include "clinic/lines/LineFields.h"

#include "clinic/common/NumberLimits.h"
#include "clinic/lines/LineTypes.h"
#include "platform/data/DataSet.h"
#include "platform/text/NumberText.h"

#include <QVariant>

LineFields drugLine(const std::function<QString(const QString& column)>& field, const QString& quantity)
{
    return {field(QStringLiteral("药品名")), field(QStringLiteral("规格")), quantity, field(QStringLiteral("单位"))};
}

void appendPrescriptionLines(DataSet& lines, const QList<LineFields>& fields)
{
    for (const LineFields& line : fields) {
        // The quantity is read as a typed one: one plain number within the
        // bounds of 数量. Each message is built in one step.
        const NumberRange& range = clinic::quantityRange();
        const std::optional<Decimal4> quantity = readNumberInRange(line.quantity, range);
        if (!quantity && readPlainNumber(line.quantity, true))
            throw LineQuantityError(
                QStringLiteral("药品【%1】的数量“%2”不在%3到%4之间，不能添加。")
                    .arg(line.name, line.quantity.trimmed(), range.min.toString(), range.max.toString()));
        if (!quantity)
            throw LineQuantityError(
                QStringLiteral("药品【%1】的数量“%2”不是数字，不能添加。").arg(line.name, line.quantity));
        lines.append();
        try {
            lines.setValue(LineColumn::Name, line.name);
            lines.setValue(LineColumn::Grade, line.grade);
            lines.setValue(LineColumn::Quantity, QVariant::fromValue(*quantity));
            lines.setValue(LineColumn::Unit, line.unit);
            lines.post();
        } catch (...) {
            // A line that could not be posted is dropped, so the prescription
            // window is not left inserting a line its user never started.
            lines.cancel();
            throw;
        }
    }
}
