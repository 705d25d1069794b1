#pragma once

#include "platform/db/Database.h"
#include "platform/text/Decimal4.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The stock ledger (库存流水): every change of 药品表.库存量 goes through
// changeStock() or recordStockChange() inside the transaction that makes it,
// so a drug's ledger rows always add up to its stock.

enum class StockChangeKind { Opening, Receipt, Deduction, Stocktake, Adjustment, Reversal };

// The 类型 text stored for a kind: 期初, 入库, 扣减, 盘点, 调整, 作废.
QString stockChangeKindName(StockChangeKind kind);

// Who makes a change and when; an invalid time stands for now.
struct StockActor
{
    QString user;
    QDateTime time;

    QString timeText() const;
};

// Writes one ledger row for a change already made to a drug's stock.
void recordStockChange(Database& db, qint64 drugId, StockChangeKind kind, Decimal4 change, Decimal4 stockAfter,
    const QString& document, const StockActor& actor);

// Changes a drug's stock by `change` and writes its ledger row, inside the
// caller's transaction. With `requireAtLeast`, nothing changes unless the
// stock holds at least that much: the test and the change are one
// statement, so two programs never overdraw a drug. Returns the stock after
// the change, or nothing when no row changed (no such drug, or too little).
std::optional<Decimal4> changeStock(Database& db, qint64 drugId, Decimal4 change, StockChangeKind kind,
    const QString& document, const StockActor& actor, std::optional<Decimal4> requireAtLeast = std::nullopt);

// A drug whose ledger does not add up to its stock.
struct StockMismatch
{
    qint64 drugId = 0;
    QString name;
    QString grade;
    Decimal4 stock;
    Decimal4 ledgerSum;
};

// Compares, exactly in four-decimal fixed point, every drug's stock with the
// sum of its ledger's changes. Only reads.
QList<StockMismatch> findStockMismatches(Database& db);

class DataSet;
// The ledger row of a drug written through the inventory window's list:
// a new drug's stock as its 期初, a typed change of 库存量 as 调整 (the
// difference from the stock as read, which the write made sure was still
// there). For DataSet::setAfterWrite on a list of 药品表.
void recordDrugRowStock(Database& db, const DataSet& drugs, const Row* before, const StockActor& actor);
