/*
 * Keeps 药品表.库存量 and the 库存流水 ledger in step. changeStock applies a change to a drug's stock in one
 * guarded update, then writes its ledger row with the stock that update returned.
 * recordStockChange writes the row for a change made elsewhere, and recordDrugRowStock works that
 * change out from a list row before and after its write. findStockMismatches reads both tables
 * back and compares them in four-decimal fixed point. None of these opens a transaction, so the
 * caller's transaction holds each update together with its ledger row.
 */
#include "clinic/stock/StockLedger.h"

#include "platform/data/DataSet.h"

#include <QHash>
#include <cmath>

QString stockChangeKindName(StockChangeKind kind)
{
    switch (kind) {
    case StockChangeKind::Opening:
        return QStringLiteral("期初");
    case StockChangeKind::Receipt:
        return QStringLiteral("入库");
    case StockChangeKind::Deduction:
        return QStringLiteral("扣减");
    case StockChangeKind::Stocktake:
        return QStringLiteral("盘点");
    case StockChangeKind::Adjustment:
        return QStringLiteral("调整");
    case StockChangeKind::Reversal:
        return QStringLiteral("作废");
    }
    // Reached only for a value outside the six named kinds; such a row would store an empty 类型.
    return QString();
}

QString StockActor::timeText() const
{
    // An invalid time is read as the current time when the text is made, so two rows written for
    // one actor with no time can differ by seconds.
    return (time.isValid() ? time : QDateTime::currentDateTime()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void recordStockChange(Database& db, qint64 drugId, StockChangeKind kind, Decimal4 change, Decimal4 stockAfter,
    const QString& document, const StockActor& actor)
{
    // Amounts are stored as doubles; findStockMismatches turns them back into four-decimal values
    // through valueDecimal.
    db.execute(QStringLiteral("insert into 库存流水 (药品ID, 时间, 类型, 变动量, 变动后库存, 单据号, 操作员)"
                              " values (?, ?, ?, ?, ?, ?, ?)"),
        {drugId, actor.timeText(), stockChangeKindName(kind), change.toDouble(), stockAfter.toDouble(), document,
            actor.user});
}

std::optional<Decimal4> changeStock(Database& db, qint64 drugId, Decimal4 change, StockChangeKind kind,
    const QString& document, const StockActor& actor, std::optional<Decimal4> requireAtLeast)
{
    // round(…, 4) keeps the stored real at four places so repeated changes do not pile up floating
    // error; a null stock counts as 0, so null plus 2.5 stores 2.5.
    QString sql = QStringLiteral("update 药品表 set 库存量 = round(coalesce(库存量, 0) + ?, 4) where ID = ?");
    QList<QVariant> params{change.toDouble(), drugId};
    if (requireAtLeast) {
        // The guard is part of the same update, so the row changes only when the stock at that
        // moment is at least requireAtLeast: stock 3, change -5, requireAtLeast 5 changes nothing
        // and returns nothing.
        sql += QStringLiteral(" and coalesce(库存量, 0) >= ?");
        params << requireAtLeast->toDouble();
    }
    // returning gives the stock as stored after rounding, which is what goes into the ledger row;
    // an empty result (no such ID, or the guard failed) writes no ledger row.
    const RowSet changed = db.query(sql + QStringLiteral(" returning 库存量"), params);
    if (changed.isEmpty())
        return std::nullopt;
    const Decimal4 after = valueDecimal(changed[0].at(0));
    recordStockChange(db, drugId, kind, change, after, document, actor);
    return after;
}

QList<StockMismatch> findStockMismatches(Database& db)
{
    // Each change read as a four-decimal amount and summed in whole
    // ten-thousandths: exact on both engines, where a sum of stored reals is
    // not. One pass over the table in its own order, with no sort.
    QHash<qint64, qint64> sums;
    Statement ledger(db, QStringLiteral("select 药品ID, 变动量 from 库存流水"));
    while (ledger.step())
        sums[ledger.column(0).toLongLong()] += valueDecimal(ledger.column(1)).raw();
    QList<StockMismatch> mismatches;
    Statement drugs(db, QStringLiteral("select ID, 药品名, 规格, 库存量 from 药品表 order by ID"));
    while (drugs.step()) {
        const qint64 id = drugs.column(0).toLongLong();
        const Decimal4 stock = valueDecimal(drugs.column(3));
        // A drug with no ledger rows has no entry and is compared against a sum of 0.
        const Decimal4 sum = Decimal4::fromRaw(sums.value(id));
        // Only drugs in 药品表 are walked, so ledger rows of an ID missing from 药品表 are never
        // reported.
        if (stock != sum)
            mismatches.append({id, drugs.column(1).toString(), drugs.column(2).toString(), stock, sum});
    }
    return mismatches;
}

void recordDrugRowStock(Database& db, const DataSet& drugs, const Row* before, const StockActor& actor)
{
    const QString stockColumn = QStringLiteral("库存量");
    const qint64 drugId = drugs.value(QStringLiteral("ID")).toLongLong();
    const Decimal4 after = valueDecimal(drugs.value(stockColumn));
    // No row before means the drug was just inserted: its whole stock is the 期初 entry, both as
    // change and as stock after, even when it is 0.
    if (!before) {
        recordStockChange(db, drugId, StockChangeKind::Opening, after, after, QString(), actor);
        return;
    }
    // Read 10 and written 7 records a change of -3 as 调整 with stock after 7; an unchanged stock
    // writes nothing.
    const Decimal4 change = after - valueDecimal(before->value(stockColumn));
    if (!change.isZero())
        recordStockChange(db, drugId, StockChangeKind::Adjustment, change, after, QString(), actor);
}
