/*
 * Builds the demo stock ledger in three passes: dispensed prescription lines become 扣减 rows,
 * seeded deliveries and a few next-day reversals become 入库 and 作废 rows, and each drug then gets
 * one 期初 row sized from its running ledger sum. All draws come from one Mersenne Twister seeded
 * from the caller's seed, so one seed on one database gives one history. Rows are written with 0
 * as 变动后库存, and the last update fills that column from the running sum, so it must come after the
 * 期初 rows.
 */
#include "clinic/admin/DemoStock.h"

#include "platform/text/Decimal4.h"

#include <QHash>
#include <random>

int FillDemoStockHistory(Database& db, const QDate& firstDay, const QDate& lastDay, quint64 seed)
{
    // The seed is mixed with a fixed constant, and every draw below comes from this one engine, so
    // the order of the draws is part of what a seed yields.
    std::mt19937_64 random(seed ^ 0x5EED5EEDULL);
    // A whole number from 0 to n-1 by remainder; n must be above zero, which is why the herb list
    // is checked for emptiness before it is drawn from.
    auto below = [&](int n) { return int(random() % quint64(n)); };

    // What was dispensed: the lines of the deducted prescriptions, each on
    // the first drug of its name, 规格 and 单位, as a deduction finds it.
    db.execute(QStringLiteral(
        "insert into 库存流水 (药品ID, 时间, 类型, 变动量, 变动后库存, 单据号, 操作员)"
        " select m.ID, a.日期 || ':00', '扣减', round(-(b.数量 * a.剂数), 4), 0, a.单据号, a.医师"
        " from 药方主表 a join 药方从表 b on b.药方主表ID = cast(a.ID as text)"
        " join (select min(ID) as ID, 药品名, coalesce(规格, '') as 规格, coalesce(单位, '') as 单位 from 药品表"
        " group by 药品名, coalesce(规格, ''), coalesce(单位, '')) m"
        " on m.药品名 = b.药品名 and m.规格 = coalesce(b.规格, '') and m.单位 = coalesce(b.单位, '')"
        " where a.单据号 is not null and a.扣减库存次数 > 0 order by a.日期, a.ID, b.ID"));

    // The deliveries, from the herbal drugs sold by weight.
    const RowSet herbs = db.query(
        QStringLiteral("select ID, 药品名, 规格, 单位, 买入单价 from 药品表 where 单位 in ('克', 'g') order by ID"));
    int deliveries = 0;
    if (!herbs.isEmpty()) {
        const QStringList suppliers{QStringLiteral("康美药业"), QStringLiteral("同仁堂饮片"),
            QStringLiteral("亳州中药材公司"), QStringLiteral("安国药材站")};
        const QString lineSql
            = QStringLiteral("insert into 进货明细 (进货单ID, 药品ID, 药品名, 规格, 单位, 数量, 进价, 批号, 有效期)"
                             " values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const QString ledgerSql
            = QStringLiteral("insert into 库存流水 (药品ID, 时间, 类型, 变动量, 变动后库存, 单据号, 操作员)"
                             " values (?, ?, ?, ?, 0, ?, '药房')");
        // Inserts one 进货单 and returns its new ID through returning ID; reverses is a null QVariant
        // for a delivery and the delivered head's ID for a reversal.
        auto insertHead = [&](const QString& supplier, const QDate& day, const QString& note, const QVariant& reverses,
                              const QString& time) {
            return db
                .scalar(QStringLiteral("insert into 进货单 (供应商, 日期, 送货单号, 作废单ID, 操作员, 时间)"
                                       " values (?, ?, ?, ?, '药房', ?) returning ID"),
                    {supplier, day.toString(Qt::ISODate), note, reverses, time})
                .toLongLong();
        };
        // The first delivery falls three days after firstDay and each next one 12 to 16 days
        // later, so day 3 may be followed by day 17; none is made when day three is past lastDay.
        for (QDate day = firstDay.addDays(3); day <= lastDay; day = day.addDays(12 + below(5))) {
            const QString time = day.toString(Qt::ISODate) + QStringLiteral(" 16:30:00");
            const QString supplier = suppliers[below(int(suppliers.size()))];
            const QString note = QStringLiteral("S%1%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(below(100));
            const qint64 id = insertHead(supplier, day, note, QVariant(), time);
            ++deliveries;
            // 20 to 40 lines, each drawn with replacement, so a drug can come twice in one
            // delivery.
            const int count = 20 + below(21);
            struct Received
            {
                qint64 drugId;
                qint64 quantityRaw;
            };
            QList<Received> received;
            for (int i = 0; i < count; ++i) {
                const Row& drug = herbs[below(herbs.size())];
                const qint64 drugId = drug.value(QStringLiteral("ID")).toLongLong();
                // 500 to 3400 in steps of 100, kept scaled by Decimal4::kScale: below(30) giving 7
                // means 1200.
                const qint64 quantityRaw = qint64(500 + below(30) * 100) * Decimal4::kScale;
                // The catalogue buying price times 0.90 to 1.10, rounded through Decimal4: 10.0
                // with below(21) giving 15 becomes 10.5.
                const double price = Decimal4::fromDouble(
                    drug.value(QStringLiteral("买入单价")).toDouble() * (0.9 + below(21) / 100.0))
                                         .toDouble();
                db.execute(lineSql,
                    {id, drugId, drug.text(QStringLiteral("药品名")), drug.text(QStringLiteral("规格")),
                        drug.text(QStringLiteral("单位")), double(quantityRaw) / Decimal4::kScale, price,
                        QStringLiteral("P%1-%2").arg(day.toString(QStringLiteral("yyMMdd"))).arg(i + 1),
                        day.addDays(730 + below(366)).toString(Qt::ISODate)});
                // Each line gets a 入库 ledger row at the delivery's time, with the head ID as text
                // for its 单据号.
                db.execute(ledgerSql,
                    {drugId, time, QStringLiteral("入库"), double(quantityRaw) / Decimal4::kScale,
                        QString::number(id)});
                received.append({drugId, quantityRaw});
            }
            // Now and then a delivery sent back the next day.
            if (below(25) == 0 && day.addDays(1) <= lastDay) {
                const QString next = day.addDays(1).toString(Qt::ISODate) + QStringLiteral(" 09:00:00");
                // The reversal head keeps the supplier and note and names the delivery in 作废单ID;
                // its 作废 rows negate every line received.
                const qint64 reversal = insertHead(supplier, day.addDays(1), note, id, next);
                for (const Received& r : received) {
                    db.execute(ledgerSql,
                        {r.drugId, next, QStringLiteral("作废"), -double(r.quantityRaw) / Decimal4::kScale,
                            QString::number(reversal)});
                }
            }
        }
    }

    // Each drug's opening stock: its demo stock, or more where the history
    // would otherwise have gone below zero. Sums in whole ten-thousandths
    // are exact.
    QHash<qint64, std::pair<qint64, qint64>> history; // drug -> (lowest running sum, total)
    // Per drug, the running sum of every row so far (no 期初 yet), ordered by time then ID, in
    // integer ten-thousandths; min is its lowest point and the row numbered 1 from the end holds
    // its final total.
    Statement sums(db,
        QStringLiteral("select 药品ID, min(s), max(case when n = 1 then s end) from"
                       " (select 药品ID, sum(cast(round(变动量 * 10000) as bigint)) over (partition by 药品ID"
                       " order by 时间, ID rows unbounded preceding) as s,"
                       " row_number() over (partition by 药品ID order by 时间 desc, ID desc) as n from 库存流水) w"
                       " group by 药品ID"));
    while (sums.step())
        history.insert(sums.column(0).toLongLong(), {sums.column(1).toLongLong(), sums.column(2).toLongLong()});
    const QString opening = firstDay.toString(Qt::ISODate) + QStringLiteral(" 08:00:00");

    const RowSet drugs = db.query(QStringLiteral("select ID, 库存量 from 药品表 order by ID"));
    for (const Row& drug : drugs.rows) {
        const qint64 id = drug.value(QStringLiteral("ID")).toLongLong();
        // A drug with no ledger rows gets (0, 0); a lowest point above zero makes -lowest
        // negative, so the demo stock wins.
        const auto [lowest, total] = history.value(id, {0, 0});
        // Demo stock 200, lowest running sum -350 and total -100 give a start of 350 and a 库存量 of
        // 250.
        const qint64 start
            = std::max<qint64>(Decimal4::fromDouble(drug.value(QStringLiteral("库存量")).toDouble()).raw(), -lowest);
        const double startValue = double(start) / Decimal4::kScale;
        db.execute(QStringLiteral("insert into 库存流水 (药品ID, 时间, 类型, 变动量, 变动后库存, 单据号, 操作员)"
                                  " values (?, ?, '期初', ?, ?, '', '')"),
            {id, opening, startValue, startValue});
        // 库存量 becomes the opening plus the whole history, the same value as the ledger's final
        // running sum.
        db.execute(QStringLiteral("update 药品表 set 库存量 = ? where ID = ?"),
            {double(start + total) / Decimal4::kScale, id});
    }
    // The stock after each change, as the ledger runs.
    db.execute(QStringLiteral("update 库存流水 set 变动后库存 = w.s from (select ID, round(sum(变动量) over"
                              " (partition by 药品ID order by 时间, ID rows unbounded preceding), 4) as s"
                              " from 库存流水) as w where 库存流水.ID = w.ID and 库存流水.类型 <> '期初'"));
    // Counts delivery heads only; reversal heads are not counted.
    return deliveries;
}
