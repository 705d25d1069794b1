#pragma once

#include "platform/text/Decimal4.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>

class DataSet;
class Row;

// The lines of a prescription or a library template: rows of 药方从表.

// The columns of a prescription line (药方从表), named once.
namespace LineColumn {
inline const QString Id = QStringLiteral("ID");
inline const QString MasterId = QStringLiteral("药方主表ID");
inline const QString Name = QStringLiteral("药品名");
inline const QString Grade = QStringLiteral("规格");
inline const QString Unit = QStringLiteral("单位");
inline const QString Quantity = QStringLiteral("数量");
inline const QString Remark = QStringLiteral("备注");
inline const QString Price = QStringLiteral("单价");
inline const QString Subtotal = QStringLiteral("小计");
} // namespace LineColumn

// Every column of 药方从表, in the table's order: the columns of a line set.
QStringList prescriptionLineColumns();

// The widths the line table accepts; a longer text is refused on save.
constexpr int kLineTextWidth = 50;    // 药品名, 规格, 单位
constexpr int kLineRemarkWidth = 255; // 备注

// The stock marks the writing window keeps at the end of a line's remark.
inline const QString kOutOfStockMark = QStringLiteral("【缺货】");
inline const QString kLowStockMark = QStringLiteral("【库存不足】");

// One line of a prescription: the shape of a 药方从表 row. Texts are as the
// line holds them (a save trims them where the caller asks for it); the
// decimals have four places, a missing one reads 0.
struct PrescriptionLine
{
    QString name;      // 药品名
    QString grade;     // 规格
    QString unit;      // 单位
    Decimal4 quantity; // 数量, for one dose
    QString remark;    // 备注, with the stock marks
    Decimal4 price;    // 单价; 0 means: take the catalogue price
    Decimal4 subtotal; // 小计 = 数量 × 单价, for one dose

    bool operator==(const PrescriptionLine&) const = default;
};

// Conversions between line rows and line structs, in this one place.
PrescriptionLine lineFromRow(const Row& row);
PrescriptionLine lineAt(const DataSet& lines, int row);
QList<PrescriptionLine> linesOf(const DataSet& lines);
// The values of a line by column name (decimals as Decimal4).
QVariantHash lineValues(const PrescriptionLine& line);
