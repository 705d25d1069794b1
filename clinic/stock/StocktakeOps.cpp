/*
 * Supports stock counting and the stock reminders. loadStocktakeSheet reads the drugs of one
 * category, or all of them, as lines with their book stock and no count. PostStocktake writes the
 * counted lines as one 盘点单 and sets each stock to its count, but only where the stock still equals
 * the book figure. stocktakeChangesText sums up the differences by unit. setMinimumStock replaces
 * a drug's row in 药品库存下限, and loadStockReminder builds the low-stock list from those rows and the
 * expiring list from the delivery lines.
 */
#include "clinic/stock/StocktakeOps.h"

#include "platform/db/DatabaseError.h"

#include <QHash>
#include <algorithm>
#include <cstdlib>

QList<StocktakeLine> loadStocktakeSheet(Database& db, const QString& categoryId)
{
    QString sql = QStringLiteral("select ID, 药品名, 规格, 单位, 库存量 from 药品表");
    QList<QVariant> params;
    // An empty categoryId reads every drug.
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
        // Each step below runs inside this transaction; every error path returns without reaching
        // commit, so no part of the count is committed.
        Transaction transaction(db);
        const qint64 id
            = db.scalar(QStringLiteral("insert into 盘点单 (类别ID, 时间, 操作员) values (?, ?, ?) returning ID"),
                    {categoryId, actor.timeText(), actor.user})
                  .toLongLong();
        // The new 盘点单 ID is the 单据号 of every ledger row this count writes.
        const QString document = QString::number(id);
        for (const StocktakeLine& line : lines) {
            if (!line.counted)
                continue;
            ++counted;
            const Decimal4 book = line.book();
            // Book 10 and counted 8 give a difference of -2, stored in 盘点明细 and, being non-zero,
            // in the ledger with stock after 8.
            const Decimal4 difference = *line.counted - book;
            db.execute(
                QStringLiteral("insert into 盘点明细 (盘点单ID, 药品ID, 账面数, 实盘数, 差异) values (?, ?, ?, ?, ?)"),
                {id, line.drugId, book.toDouble(), line.counted->toDouble(), difference.toDouble()});
            // Over the stock as the sheet read it: a deduction made since
            // then would otherwise be wiped out by the count.
            const RowSet changed = db.query(QStringLiteral("update 药品表 set 库存量 = ? where ID = ?"
                                                           " and coalesce(库存量, 0) = ? returning 库存量"),
                {line.counted->toDouble(), line.drugId, book.toDouble()});
            // No row changed: the drug is gone or its stock moved since the sheet was read, and
            // the whole count is refused, naming that drug.
            if (changed.isEmpty())
                throw DatabaseError(QStringLiteral("药品“%1”：%2").arg(line.name, staleRowMessage()));
            // A zero difference still sets the stock to the same value and writes its 盘点明细 row,
            // but no ledger row.
            if (!difference.isZero()) {
                ++differing;
                recordStockChange(
                    db, line.drugId, StockChangeKind::Stocktake, difference, *line.counted, document, actor);
            }
        }
        // A sheet with no counted line is refused after the header insert, so that insert is never
        // committed either.
        if (counted == 0)
            throw DatabaseError(QStringLiteral("没有填写任何实盘数。"));
        transaction.commit();
        return {true, QStringLiteral("盘点完成：盘点 %1 种药品，%2 种有差异。").arg(counted).arg(differing), id};
    } catch (const DatabaseError& error) {
        return {false, failure + QLatin1Char('\n') + error.displayText(), 0};
    } catch (const std::out_of_range&) {
        // An amount beyond what can be stored raises std::out_of_range inside the try and gets its
        // own message, again without commit.
        return {false, failure + QLatin1Char('\n') + QStringLiteral("数量超出可以保存的范围。"), 0};
    }
}

QString stocktakeChangesText(const QList<StocktakeLine>& lines, int perUnit)
{
    struct Change
    {
        const StocktakeLine* line;
        Decimal4 difference;
    };
    // QHash has no useful iteration order, so the units are listed from this list.
    QList<QString> units; // in the sheet's order of first appearance
    QHash<QString, QList<Change>> byUnit;
    int counted = 0, changed = 0;
    for (const StocktakeLine& line : lines) {
        if (!line.counted)
            continue;
        ++counted;
        const Decimal4 difference = *line.counted - line.book();
        // Uncounted lines are left out of both counts; a counted line with no difference adds to
        // counted only.
        if (difference.isZero())
            continue;
        ++changed;
        if (!byUnit.contains(line.unit))
            units << line.unit;
        byUnit[line.unit].append({&line, difference});
    }
    QStringList text{QStringLiteral("盘点 %1 种药品，其中 %2 种的库存量将改为实盘数。").arg(counted).arg(changed)};
    if (changed > 0)
        text << QStringLiteral("差异最大的：");
    for (const QString& unit : units) {
        QList<Change>& changes = byUnit[unit];
        // Largest absolute difference first; stable_sort keeps sheet order among equal sizes, so
        // -3 and +3 stay in the order read, ahead of +1.
        std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
            return std::abs(a.difference.raw()) > std::abs(b.difference.raw());
        });
        QStringList named;
        for (int i = 0; i < changes.size() && i < perUnit; ++i) {
            const StocktakeLine& line = *changes[i].line;
            // A drug with a 规格 shows as 名（规格）.
            const QString name = line.grade.isEmpty() ? line.name : QStringLiteral("%1（%2）").arg(line.name, line.grade);
            const Decimal4 d = changes[i].difference;
            // Only a positive difference gets a + added here.
            named << QStringLiteral("%1 %2%3").arg(name, d > Decimal4() ? QStringLiteral("+") : QString(), d.toString());
        }
        // When more drugs in a unit differ than perUnit, the unit's total is appended: perUnit 3
        // with 5 changes lists three, then 等 5 种.
        if (changes.size() > perUnit)
            named << QStringLiteral("等 %1 种").arg(changes.size());
        // An empty unit is shown as （无单位）.
        text << QStringLiteral("  %1：%2").arg(unit.isEmpty() ? QStringLiteral("（无单位）") : unit, named.join(QStringLiteral("，")));
    }
    return text.join(u'\n');
}

std::optional<Decimal4> minimumStock(Database& db, qint64 drugId)
{
    const QVariant value = db.scalar(QStringLiteral("select 最低库存 from 药品库存下限 where 药品ID = ?"), {drugId});
    // A null 最低库存 means the drug has no minimum.
    if (value.isNull())
        return std::nullopt;
    return valueDecimal(value);
}

void setMinimumStock(Database& db, qint64 drugId, std::optional<Decimal4> minimum)
{
    Transaction transaction(db);
    // Delete then insert in one transaction replaces the drug's minimum; an empty minimum only
    // deletes, leaving none.
    db.execute(QStringLiteral("delete from 药品库存下限 where 药品ID = ?"), {drugId});
    if (minimum)
        db.execute(
            QStringLiteral("insert into 药品库存下限 (药品ID, 最低库存) values (?, ?)"), {drugId, minimum->toDouble()});
    transaction.commit();
}

StockReminder loadStockReminder(Database& db, const QDate& today)
{
    StockReminder reminder;
    // Only drugs with a minimum row appear; a null stock counts as 0, so it is below any positive
    // minimum.
    reminder.lowStock
        = db.query(QStringLiteral("select a.ID, a.药品名, a.规格, a.单位, a.库存量, b.最低库存 from 药品表 a"
                                  " join 药品库存下限 b on b.药品ID = a.ID where coalesce(a.库存量, 0) < b.最低库存"
                                  " order by a.药品名, a.规格, a.ID"));
    // 之后: what the drug's newer delivery lines bring together; the batch is
    // on the shelf while the stock is more than that, with what is left of
    // the stock over it, at most its own 数量. Rounded to the four places
    // amounts keep, as a file's sums of stored reals are not exact.
    reminder.expiring = db.query(
        QStringLiteral(
            "select a.药品名, a.规格, a.单位, t.批号, t.有效期,"
            " case when round(a.库存量 - t.之后, 4) < t.数量 then round(a.库存量 - t.之后, 4) else t.数量 end as 在库数量,"
            " t.进货单ID, t.日期 from (select d.ID, d.药品ID, d.批号, d.有效期, d.数量, h.ID as 进货单ID, h.日期,"
            " coalesce(sum(d.数量) over (partition by d.药品ID order by h.日期 desc, h.ID desc, d.ID desc"
            " rows between unbounded preceding and 1 preceding), 0) as 之后"
            " from 进货明细 d join 进货单 h on h.ID = d.进货单ID"
            " where h.作废单ID is null and not exists (select 1 from 进货单 r where r.作废单ID = h.ID)) t"
            " join 药品表 a on a.ID = t.药品ID"
            " where t.有效期 <> '' and t.有效期 <= ? and round(a.库存量 - t.之后, 4) > 0"
            " order by t.有效期, a.药品名, t.ID"),
        {today.addDays(kExpiryWarningDays).toString(Qt::ISODate)});
    // In the expiring list, stock 12 with 10 in newer lines and a batch of 5 shows 2 of that batch
    // in stock, while stock 9 leaves it out as used first. Headers that carry a 作废单ID, or are
    // named by another header's 作废单ID, are left out, as are lines with an empty 有效期.
    return reminder;
}
