#include "clinic/stock/ReceivingOps.h"

#include "clinic/common/NumberLimits.h"
#include "platform/db/DatabaseError.h"
#include "platform/text/CsvReader.h"
#include "platform/text/NumberText.h"
#include "platform/text/TextCodec.h"

#include <QDate>
#include <QRegularExpression>
#include <stdexcept>

namespace {

const QString kPostFailed = QStringLiteral("入库失败");
const QString kReverseFailed = QStringLiteral("作废失败");

StockResult failed(const QString& message, const QString& reason)
{
    return {false, reason.isEmpty() ? message : message + QLatin1Char('\n') + reason, 0};
}

QString drugLabel(const QString& name, const QString& grade)
{
    return grade.isEmpty() ? name : QStringLiteral("%1（%2）").arg(name, grade);
}

const QStringList kCsvHeader{QStringLiteral("药品名"), QStringLiteral("规格"), QStringLiteral("单位"),
    QStringLiteral("数量"), QStringLiteral("进价"), QStringLiteral("批号"), QStringLiteral("有效期")};

} // namespace

bool isIsoDate(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return shape.match(text).hasMatch() && QDate::fromString(text, Qt::ISODate).isValid();
}

QString receiptProblem(const Receipt& receipt)
{
    if (!isIsoDate(receipt.date))
        return QStringLiteral("日期必须写成“年-月-日”，如 2026-12-01，现在是“%1”。").arg(receipt.date);
    if (receipt.lines.isEmpty())
        return QStringLiteral("进货单没有药品。");
    for (int i = 0; i < receipt.lines.size(); ++i) {
        const ReceiptLine& line = receipt.lines[i];
        const QString row = QStringLiteral("第 %1 行").arg(i + 1);
        if (line.drugId <= 0)
            return QStringLiteral("%1没有选定药品。").arg(row);
        if (line.quantity <= Decimal4())
            return QStringLiteral("%1（%2）的数量必须大于 0。").arg(row, drugLabel(line.name, line.grade));
        if (line.price && *line.price < Decimal4())
            return QStringLiteral("%1（%2）的进价不能小于 0。").arg(row, drugLabel(line.name, line.grade));
        if (!line.expiry.isEmpty() && !isIsoDate(line.expiry))
            return QStringLiteral("%1（%2）的有效期必须写成“年-月-日”，现在是“%3”。")
                .arg(row, drugLabel(line.name, line.grade), line.expiry);
    }
    return QString();
}

StockResult PostReceipt(Database& db, const Receipt& receipt, const StockActor& actor)
{
    const QString problem = receiptProblem(receipt);
    if (!problem.isEmpty())
        return failed(kPostFailed, problem);
    try {
        Transaction transaction(db);
        const qint64 id = db.scalar(QStringLiteral("insert into 进货单 (供应商, 日期, 送货单号, 操作员, 时间)"
                                                   " values (?, ?, ?, ?, ?) returning ID"),
                                {receipt.supplier.trimmed(), receipt.date, receipt.noteNumber.trimmed(), actor.user,
                                    actor.timeText()})
                              .toLongLong();
        const QString document = QString::number(id);
        for (const ReceiptLine& line : receipt.lines) {
            if (!changeStock(db, line.drugId, line.quantity, StockChangeKind::Receipt, document, actor))
                throw DatabaseError(QStringLiteral("药品“%1”已被删除。").arg(drugLabel(line.name, line.grade)));
            db.execute(
                QStringLiteral("insert into 进货明细 (进货单ID, 药品ID, 药品名, 规格, 单位, 数量, 进价, 批号, 有效期)"
                               " values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, line.drugId, line.name, line.grade, line.unit, line.quantity.toDouble(),
                    line.price ? QVariant(line.price->toDouble()) : QVariant(), line.batch.trimmed(), line.expiry});
            if (line.price)
                db.execute(QStringLiteral("update 药品表 set 买入单价 = ? where ID = ?"),
                    {line.price->toDouble(), line.drugId});
        }
        transaction.commit();
        return {true, QStringLiteral("入库完成：%1 种药品。").arg(receipt.lines.size()), id};
    } catch (const DatabaseError& error) {
        return failed(kPostFailed, error.displayText());
    } catch (const std::out_of_range&) {
        return failed(kPostFailed, QStringLiteral("库存量超出可以保存的范围。"));
    }
}

StockResult ReverseReceipt(Database& db, qint64 receiptId, const StockActor& actor)
{
    try {
        Transaction transaction(db);
        const Row head
            = db.query(QStringLiteral("select ID, 作废单ID from 进货单 where ID = ?"), {receiptId}).firstOrEmpty();
        if (head.value(QStringLiteral("ID")).isNull())
            throw DatabaseError(QStringLiteral("这张进货单已不存在。"));
        if (!head.value(QStringLiteral("作废单ID")).isNull())
            throw DatabaseError(QStringLiteral("这是一张作废单，不能再作废。"));
        if (!db.scalar(QStringLiteral("select ID from 进货单 where 作废单ID = ?"), {receiptId}).isNull())
            throw DatabaseError(QStringLiteral("这张进货单已经作废过了。"));
        const qint64 id = db.scalar(QStringLiteral("insert into 进货单 (供应商, 日期, 送货单号, 作废单ID, 操作员, 时间)"
                                                   " select 供应商, ?, 送货单号, ID, ?, ? from 进货单 where ID = ?"
                                                   " returning ID"),
                                {actor.timeText().left(10), actor.user, actor.timeText(), receiptId})
                              .toLongLong();
        const QString document = QString::number(id);
        QStringList short_;
        const RowSet lines = db.query(
            QStringLiteral(
                "select d.药品ID, coalesce(a.药品名, d.药品名) as 药品名, coalesce(a.规格, d.规格) as 规格, d.数量"
                " from 进货明细 d left join 药品表 a on a.ID = d.药品ID where d.进货单ID = ? order by d.ID"),
            {receiptId});
        for (const Row& line : lines.rows) {
            const Decimal4 quantity = valueDecimal(line.value(QStringLiteral("数量")));
            if (!changeStock(db, line.value(QStringLiteral("药品ID")).toLongLong(), -quantity,
                    StockChangeKind::Reversal, document, actor, quantity))
                short_ << drugLabel(line.text(QStringLiteral("药品名")), line.text(QStringLiteral("规格")));
        }
        if (!short_.isEmpty())
            throw DatabaseError(QStringLiteral("以下药品的库存已少于这张进货单的数量，作废会使库存小于 0：\n%1")
                                    .arg(short_.join(u'\n')));
        transaction.commit();
        return {true, QStringLiteral("进货单已作废。"), id};
    } catch (const DatabaseError& error) {
        return failed(kReverseFailed, error.displayText());
    }
}

ReceiptImport readReceiptCsv(Database& db, const QByteArray& bytes)
{
    ReceiptImport result;
    const QList<CsvRecord> records = readCsvRecords(decodeGbkOrUtf8(bytes));
    auto fail = [&](int line, const QString& what) {
        result.lines.clear();
        result.error = QStringLiteral("第 %1 行：%2").arg(line).arg(what);
        return result;
    };
    if (records.isEmpty())
        return fail(1, QStringLiteral("文件是空的。"));
    QStringList header = records[0].fields;
    for (QString& name : header)
        name = name.trimmed();
    if (!header.isEmpty() && header[0].startsWith(QChar(0xFEFF)))
        header[0].remove(0, 1);
    if (header.mid(0, kCsvHeader.size()) != kCsvHeader)
        return fail(1, QStringLiteral("第一行必须是“%1”。").arg(kCsvHeader.join(u',')));
    for (int r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        QStringList f = record.fields;
        if (f.size() == 1 && f[0].trimmed().isEmpty())
            continue; // an empty line
        while (f.size() < kCsvHeader.size())
            f << QString();
        for (QString& value : f)
            value = value.trimmed();
        const QString name = f[0], grade = f[1], unit = f[2];
        const std::optional<Decimal4> quantity = readPlainNumber(f[3], false);
        if (!quantity || *quantity <= Decimal4() || !clinic::quantityRange().contains(*quantity))
            return fail(record.line, QStringLiteral("数量必须是大于 0 的数字，现在是“%1”。").arg(f[3]));
        std::optional<Decimal4> price;
        if (!f[4].isEmpty()) {
            price = readPlainNumber(f[4], false);
            if (!price || !clinic::priceRange().contains(*price))
                return fail(record.line, QStringLiteral("进价必须是数字，现在是“%1”。").arg(f[4]));
        }
        if (!f[6].isEmpty() && !isIsoDate(f[6]))
            return fail(record.line, QStringLiteral("有效期必须写成“年-月-日”，如 2027-06-30，现在是“%1”。").arg(f[6]));
        // An empty 规格 or 单位 matches a drug whose own is empty, as a
        // prescription line finds its drug.
        const RowSet found = db.query(QStringLiteral("select ID, 药品名, 规格, 单位 from 药品表 where 药品名 = ?"
                                                     " and (coalesce(规格, '') = ?) and (coalesce(单位, '') = ?)"
                                                     " order by ID limit 2"),
            {name, grade, unit});
        if (found.isEmpty())
            return fail(record.line, QStringLiteral("药品库里没有“%1”。").arg(drugLabel(name, grade)));
        if (found.size() > 1)
            return fail(
                record.line, QStringLiteral("药品库里有多个“%1”，请在进货窗口里选择。").arg(drugLabel(name, grade)));
        const Row& drug = found[0];
        result.lines.append({drug.value(QStringLiteral("ID")).toLongLong(), drug.text(QStringLiteral("药品名")),
            drug.text(QStringLiteral("规格")), drug.text(QStringLiteral("单位")), *quantity, price, f[5], f[6]});
    }
    if (result.lines.isEmpty())
        return fail(1, QStringLiteral("文件里没有药品。"));
    return result;
}
