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

// What a stocktake is about to change, for the question before it is
// saved: how many drugs were counted and how many of their stocks change,
// then per unit (a difference in 克 and one in 个 do not add up) the largest
// differences, at most `perUnit` of them, largest first.
QString stocktakeChangesText(const QList<StocktakeLine>& lines, int perUnit = 3);

// A drug's minimum stock (none when not set); setting none removes it.
std::optional<Decimal4> minimumStock(Database& db, qint64 drugId);
void setMinimumStock(Database& db, qint64 drugId, std::optional<Decimal4> minimum);

// What the stock reminder lists: drugs under their minimum stock, and the
// batches still on the shelf whose 有效期 ends on or before `today` + 60 days
// (expired ones included). Which batches are on the shelf is told first in,
// first out: per drug, the delivery lines that stand (not reversals, not
// reversed), newest delivery first, make up the drug's stock until it is
// covered, the last of them in part. Stock beyond all of them (期初, or a
// stocktake's increase) belongs to no batch and is not listed.
struct StockReminder
{
    RowSet lowStock; // ID, 药品名, 规格, 单位, 库存量, 最低库存
    RowSet expiring; // 药品名, 规格, 单位, 批号, 有效期, 在库数量, 进货单ID, 日期
    bool isEmpty() const { return lowStock.isEmpty() && expiring.isEmpty(); }
};
// The days before its 有效期 that a batch on the shelf is listed.
constexpr int kExpiryWarningDays = 60;
StockReminder loadStockReminder(Database& db, const QDate& today);
