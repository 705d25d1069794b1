#include "clinic/stock/StocktakeOps.h"

#include "platform/db/DatabaseError.h"

QList<StocktakeLine> loadStocktakeSheet(Database& db, const QString& categoryId)
{
    QString sql = QStringLiteral("select ID, 药品名, 规格, 单位, 库存量 from 药品表");
    QList<QVariant> params;
    if (!categoryId.isEmpty()) {
        sql += QStringLiteral(" where 类别ID = ?");
        params << categoryId;
    }
    QList<StocktakeLine> lines;
    const RowSet rows = db.query(sql + QStringLiteral(" order by 药品名, 规格, ID"), params);
    for (const Row& row : rows.rows)
        lines.append({row.value(QStringLiteral("ID")).toLongLong(), row.text(QStringLiteral("药品名")),
            row.text(QStringLiteral("规格")), row.text(QStringLiteral("单位")), row.value(QStringLiteral("库存量")),
            std::nullopt});
    return lines;
}

StockResult PostStocktake(
    Database& db, const QString& categoryId, const QList<StocktakeLine>& lines, const StockActor& actor)
{
    const QString failure = QStringLiteral("盘点保存失败");
    int counted = 0, differing = 0;
    try {
        Transaction transaction(db);
        const qint64 id
            = db.scalar(QStringLiteral("insert into 盘点单 (类别ID, 时间, 操作员) values (?, ?, ?) returning ID"),
                    {categoryId, actor.timeText(), actor.user})
                  .toLongLong();
        const QString document = QString::number(id);
        for (const StocktakeLine& line : lines) {
            if (!line.counted)
                continue;
            ++counted;
            const Decimal4 book = line.book();
            const Decimal4 difference = *line.counted - book;
            db.execute(
                QStringLiteral("insert into 盘点明细 (盘点单ID, 药品ID, 账面数, 实盘数, 差异) values (?, ?, ?, ?, ?)"),
                {id, line.drugId, book.toDouble(), line.counted->toDouble(), difference.toDouble()});
            // Over the stock as the sheet read it: a deduction made since
            // then would otherwise be wiped out by the count.
            const RowSet changed = db.query(QStringLiteral("update 药品表 set 库存量 = ? where ID = ?"
                                                           " and coalesce(库存量, 0) = ? returning 库存量"),
                {line.counted->toDouble(), line.drugId, book.toDouble()});
            if (changed.isEmpty())
                throw DatabaseError(QStringLiteral("药品“%1”：%2").arg(line.name, staleRowMessage()));
            if (!difference.isZero()) {
                ++differing;
                recordStockChange(
                    db, line.drugId, StockChangeKind::Stocktake, difference, *line.counted, document, actor);
            }
        }
        if (counted == 0)
            throw DatabaseError(QStringLiteral("没有填写任何实盘数。"));
        transaction.commit();
        return {true, QStringLiteral("盘点完成：盘点 %1 种药品，%2 种有差异。").arg(counted).arg(differing), id};
    } catch (const DatabaseError& error) {
        return {false, failure + QLatin1Char('\n') + error.displayText(), 0};
    } catch (const std::out_of_range&) {
        return {false, failure + QLatin1Char('\n') + QStringLiteral("数量超出可以保存的范围。"), 0};
    }
}

std::optional<Decimal4> minimumStock(Database& db, qint64 drugId)
{
    const QVariant value = db.scalar(QStringLiteral("select 最低库存 from 药品库存下限 where 药品ID = ?"), {drugId});
    if (value.isNull())
        return std::nullopt;
    return valueDecimal(value);
}

void setMinimumStock(Database& db, qint64 drugId, std::optional<Decimal4> minimum)
{
    Transaction transaction(db);
    db.execute(QStringLiteral("delete from 药品库存下限 where 药品ID = ?"), {drugId});
    if (minimum)
        db.execute(
            QStringLiteral("insert into 药品库存下限 (药品ID, 最低库存) values (?, ?)"), {drugId, minimum->toDouble()});
    transaction.commit();
}

StockReminder loadStockReminder(Database& db, const QDate& today)
{
    StockReminder reminder;
    reminder.lowStock
        = db.query(QStringLiteral("select a.ID, a.药品名, a.规格, a.单位, a.库存量, b.最低库存 from 药品表 a"
                                  " join 药品库存下限 b on b.药品ID = a.ID where coalesce(a.库存量, 0) < b.最低库存"
                                  " order by a.药品名, a.规格, a.ID"));
    reminder.expiring = db.query(
        QStringLiteral("select a.药品名, a.规格, d.批号, d.有效期, a.库存量, h.ID as 进货单ID, h.日期 from 进货明细 d"
                       " join 进货单 h on h.ID = d.进货单ID join 药品表 a on a.ID = d.药品ID"
                       " where h.作废单ID is null and not exists (select 1 from 进货单 r where r.作废单ID = h.ID)"
                       " and d.有效期 <> '' and d.有效期 <= ? and coalesce(a.库存量, 0) > 0"
                       " order by d.有效期, a.药品名, d.ID"),
        {today.addDays(60).toString(Qt::ISODate)});
    return reminder;
}
