#include "clinic/common/LineFields.h"

#include "platform/data/DataSet.h"
#include "platform/text/Decimal4.h"

#include <QVariant>

void appendPrescriptionLines(DataSet& lines, const QList<LineFields>& fields)
{
    for (const LineFields& line : fields) {
        const std::optional<Decimal4> quantity = Decimal4::parse(line.quantity.trimmed());
        if (!quantity)
            throw LineQuantityError(
                QStringLiteral("药品【%1】的数量“%2”不是数字，不能添加。").arg(line.name, line.quantity));
        lines.append();
        try {
            lines.setValue(QStringLiteral("药品名"), line.name);
            lines.setValue(QStringLiteral("规格"), line.grade);
            lines.setValue(QStringLiteral("数量"), QVariant::fromValue(*quantity));
            lines.setValue(QStringLiteral("单位"), line.unit);
            lines.post();
        } catch (...) {
            // A line that could not be posted is dropped, so the prescription
            // window is not left inserting a line its user never started.
            lines.cancel();
            throw;
        }
    }
}
