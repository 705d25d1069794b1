#pragma once

#include "clinic/stock/ReceivingOps.h"

#include <QDate>
#include <QList>
#include <QString>

// Stocktaking (盘点): the drugs of a category with their stock as read when
// the sheet is opened; the counted quantities are posted as one document,
// each difference taken against the stock as read.

struct StocktakeLine
{
    qint64 drugId = 0;
    QString name;
    QString grade;
    QString unit;
    QVariant stockAsRead;            // 库存量 as the sheet read it
    std::optional<Decimal4> counted; // none: not counted, left as it is

    Decimal4 book() const { return valueDecimal(stockAsRead); }
};

// The drugs of a category (all drugs for an empty ID), in 药品名 order.
QList<StocktakeLine> loadStocktakeSheet(Database& db, const QString& categoryId);

// Posts the counted lines: a 盘点单 row, a 盘点明细 row per counted drug,
// and for each difference the drug's stock set to the count with a 盘点
// ledger row. A drug whose stock changed since the sheet was read (a
// deduction meanwhile) refuses the whole stocktake with the stale-edit
// message and the drug's name; nothing is written then.
StockResult PostStocktake(
    Database& db, const QString& categoryId, const QList<StocktakeLine>& lines, const StockActor& actor);

// A drug's minimum stock (none when not set); setting none removes it.
std::optional<Decimal4> minimumStock(Database& db, qint64 drugId);
void setMinimumStock(Database& db, qint64 drugId, std::optional<Decimal4> minimum);

// What the stock reminder lists: drugs under their minimum stock, and
// received batches whose 有效期 ends on or before `today` + 60 days while
// their drug still has stock (batches of reversed deliveries left out).
struct StockReminder
{
    RowSet lowStock; // ID, 药品名, 规格, 单位, 库存量, 最低库存
    RowSet expiring; // 药品名, 规格, 批号, 有效期, 库存量, 进货单ID, 日期
    bool isEmpty() const { return lowStock.isEmpty() && expiring.isEmpty(); }
};
StockReminder loadStockReminder(Database& db, const QDate& today);
