#pragma once

#include "clinic/lines/LineTypes.h"
#include "platform/db/Database.h"

#include <QString>
#include <optional>

// The one way a line finds its drug in the catalogue (pricing, stock marks,
// deduction and the description menu all use it).

// The SELECT of the 药品表 rows a line stands for: equal 药品名, 规格 and 单位
// (as the line holds them, untrimmed), an empty value matching a null or
// empty column. Only the first row is ever used.
QString BuildStockMatchQuery(const PrescriptionLine& line);

// What a line needs of its first matching drug.
struct StockRow
{
    qint64 id = 0;
    Decimal4 stock;        // 库存量
    Decimal4 sellingPrice; // 卖出单价
    QString description;   // 说明
};

// The first drug matching the line, or none. Throws DatabaseError.
std::optional<StockRow> findStockRow(Database& db, const PrescriptionLine& line);

// The description (药品表.说明) of the drug a line stands for (findStockRow);
// empty when no drug matches.
QString drugDescription(Database& db, const QString& name, const QString& grade, const QString& unit);
