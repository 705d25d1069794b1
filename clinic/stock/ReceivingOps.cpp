/*
 * Implements receiving deliveries: checking a delivery, posting it, reversing it, reading a
 * supplier's CSV list into delivery lines, and finding drugs for the entry box. PostReceipt runs
 * receiptProblem first. Inside one transaction it then checks earlierReceiptText, unless `again`
 * is set, and writes the head row, the stock changes and the detail rows. Any failure inside the
 * transaction is thrown as a DatabaseError before commit. It is caught at the end and turned into
 * a StockResult whose message starts with kPostFailed or kReverseFailed. readReceiptCsv only reads
 * 药品表 and returns lines that already carry drug IDs, ready to be posted.
 */
#include "clinic/stock/ReceivingOps.h"

#include "clinic/common/NumberLimits.h"
#include "clinic/db/LikePattern.h"
#include "platform/db/DatabaseError.h"
#include "platform/text/CsvReader.h"
#include "platform/text/NumberText.h"
#include "platform/text/TextCodec.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace {

const QString kPostFailed = QStringLiteral("入库失败");
const QString kReverseFailed = QStringLiteral("作废失败");

// The heading comes first and the reason goes on the next line, e.g. "入库失败\n进货单没有药品。"; the id
// stays 0 on failure.
StockResult failed(const QString& message, const QString& reason)
{
    return {false, reason.isEmpty() ? message : message + QLatin1Char('\n') + reason, 0};
}

// A grade such as 10g becomes "当归（10g）"; with an empty grade only the name is shown.
QString drugLabel(const QString& name, const QString& grade)
{
    return grade.isEmpty() ? name : QStringLiteral("%1（%2）").arg(name, grade);
}

// A text longer than `limit` characters, as a message naming the field.
QString tooLong(const QString& field, const QString& value, int limit)
{
    // Counts QString::size(), i.e. UTF-16 units. With limit 50 and 51 characters it gives "批号最多 50
    // 个字，现在有 51 个。"; within the limit it gives an empty string.
    if (value.size() <= limit)
        return QString();
    return QStringLiteral("%1最多 %2 个字，现在有 %3 个。").arg(field).arg(limit).arg(value.size());
}

// readReceiptCsv compares only this many leading header names, so extra columns may follow, but
// every row must then carry those extra fields too.
const QStringList kCsvHeader{QStringLiteral("药品名"), QStringLiteral("规格"), QStringLiteral("单位"),
    QStringLiteral("数量"), QStringLiteral("进价"), QStringLiteral("批号"), QStringLiteral("有效期")};

} // namespace

QList<InputCodeMatch> lookUpReceivingDrug(Database& db, const QString& typed, const DrugUseCounts& uses)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    // Only ASCII letters and digits count as an input code: "dg" goes to LookupInputCode, while
    // "当归", or any text with a space or punctuation, is searched as part of a name.
    const bool code
        = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); });
    if (code)
        return LookupInputCode(db, text, uses);
    // Sorting by 药品名 and then ID gives a fixed base order, which the stable sort below keeps for
    // ties.
    const RowSet rows = db.query(QStringLiteral("select ID, 药品名, 规格, 单位, 卖出单价, 库存量, 输入码 from 药品表"
                                                " where 药品名 like ")
        + likePattern(QStringLiteral("%"), text, QStringLiteral("%")) + QStringLiteral(" order by 药品名, ID"));
    QList<InputCodeMatch> matches;
    // The counting has to finish before sameNameCount is set below, because each match must carry
    // how many found rows share its name. The window uses this number to ask for a grade.
    QHash<QString, int> sameName;
    for (const Row& row : rows.rows) {
        matches.append({row.text(QStringLiteral("ID")), row.text(QStringLiteral("药品名")),
            row.text(QStringLiteral("规格")), row.text(QStringLiteral("单位")),
            row.decimal(QStringLiteral("卖出单价")), row.decimal(QStringLiteral("库存量")),
            row.text(QStringLiteral("输入码")), 1});
        ++sameName[matches.last().name];
    }
    // 0 is an exact name, 1 a name that starts with the text, and 2 a name that only contains it;
    // case is ignored.
    auto group = [&](const InputCodeMatch& m) {
        return m.name.compare(text, Qt::CaseInsensitive) == 0 ? 0
            : m.name.startsWith(text, Qt::CaseInsensitive)     ? 1
                                                               : 2;
    };
    for (InputCodeMatch& m : matches)
        m.sameNameCount = sameName.value(m.name);
    // Sorted by group, then by use count highest first, then by shorter name. For example, typing
    // "黄" with 黄芪 used 30 times and 黄连 used 5 times puts both in group 1, and 黄芪 comes first.
    std::stable_sort(matches.begin(), matches.end(), [&](const InputCodeMatch& a, const InputCodeMatch& b) {
        if (group(a) != group(b))
            return group(a) < group(b);
        const int ua = uses.countOf(a.name, a.grade, a.unit), ub = uses.countOf(b.name, b.grade, b.unit);
        if (ua != ub)
            return ua > ub;
        return a.name.size() < b.name.size();
    });
    return matches;
}

bool isIsoDate(const QString& text)
{
    // The pattern demands exact digit counts, and QDate then rejects impossible days. "2026-1-5"
    // fails the pattern, and "2026-02-30" fails isValid.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return shape.match(text).hasMatch() && QDate::fromString(text, Qt::ISODate).isValid();
}

QString receiptProblem(const Receipt& receipt)
{
    // Checks run in a fixed order and only the first problem is returned: date, supplier and
    // note-number lengths (trimmed, as they are stored), at least one line, then each line in
    // turn. Lines are counted from 1 for the user.
    if (!isIsoDate(receipt.date))
        return QStringLiteral("日期必须写成“年-月-日”，如 2026-12-01，现在是“%1”。").arg(receipt.date);
    for (const QString& problem : {tooLong(QStringLiteral("供应商"), receipt.supplier.trimmed(), receiptLimits::kSupplier),
             tooLong(QStringLiteral("送货单号"), receipt.noteNumber.trimmed(), receiptLimits::kNoteNumber)})
        if (!problem.isEmpty())
            return problem;
    if (receipt.lines.isEmpty())
        return QStringLiteral("进货单没有药品。");
    for (int i = 0; i < receipt.lines.size(); ++i) {
        const ReceiptLine& line = receipt.lines[i];
        const QString row = QStringLiteral("第 %1 行").arg(i + 1);
        if (line.drugId <= 0)
            return QStringLiteral("%1没有选定药品。").arg(row);
        if (line.quantity <= Decimal4())
            return QStringLiteral("%1（%2）的数量必须大于 0。").arg(row, drugLabel(line.name, line.grade));
        // A missing price is allowed; only a present one is checked.
        if (line.price && *line.price < Decimal4())
            return QStringLiteral("%1（%2）的进价不能小于 0。").arg(row, drugLabel(line.name, line.grade));
        if (!line.expiry.isEmpty() && !isIsoDate(line.expiry))
            return QStringLiteral("%1（%2）的有效期必须写成“年-月-日”，现在是“%3”。")
                .arg(row, drugLabel(line.name, line.grade), line.expiry);
        if (const QString problem = tooLong(QStringLiteral("批号"), line.batch.trimmed(), receiptLimits::kBatch);
            !problem.isEmpty())
            return QStringLiteral("%1（%2）的%3").arg(row, drugLabel(line.name, line.grade), problem);
    }
    return QString();
}

QString earlierReceiptText(Database& db, const QString& supplier, const QString& noteNumber)
{
    // An empty 送货单号 never counts as a repeat.
    if (noteNumber.trimmed().isEmpty())
        return QString();
    // coalesce lets an empty supplier match a stored null or ''. An earlier delivery counts only
    // if it is not itself a reversal and has no reversal pointing at it. The oldest one by ID is
    // reported.
    const Row earlier = db.query(QStringLiteral("select h.ID, h.日期 from 进货单 h where h.送货单号 = ?"
                                                " and coalesce(h.供应商, '') = ? and h.作废单ID is null"
                                                " and not exists (select 1 from 进货单 r where r.作废单ID = h.ID)"
                                                " order by h.ID limit 1"),
                              {noteNumber.trimmed(), supplier.trimmed()})
                            .firstOrEmpty();
    if (earlier.value(QStringLiteral("ID")).isNull())
        return QString();
    const QString who = supplier.trimmed().isEmpty() ? QString() : QStringLiteral("（%1）").arg(supplier.trimmed());
    return QStringLiteral("送货单号“%1”%2已在 %3 入库过（进货单 %4）。")
        .arg(noteNumber.trimmed(), who, earlier.text(QStringLiteral("日期")),
            earlier.value(QStringLiteral("ID")).toString());
}

QString receiptCountText(const QList<ReceiptLine>& lines)
{
    // Lines are counted by ID: 12 lines where two drugs each appear twice give "12 行，10 种药品".
    QSet<qint64> drugs;
    for (const ReceiptLine& line : lines)
        drugs.insert(line.drugId);
    return QStringLiteral("%1 行，%2 种药品").arg(lines.size()).arg(drugs.size());
}

StockResult PostReceipt(Database& db, const Receipt& receipt, const StockActor& actor)
{
    // Checked here as well, because this is the function that writes.
    const QString problem = receiptProblem(receipt);
    if (!problem.isEmpty())
        return failed(kPostFailed, problem);
    try {
        Transaction transaction(db);
        if (!receipt.again) {
            // Inside the transaction, so that two programs posting the same
            // delivery list at once cannot both pass.
            const QString earlier = earlierReceiptText(db, receipt.supplier, receipt.noteNumber);
            if (!earlier.isEmpty())
                throw DatabaseError(earlier);
        }
        // The head row is written first so that its ID can serve as the document text on every
        // ledger row and as the 进货单ID of every detail row.
        const qint64 id = db.scalar(QStringLiteral("insert into 进货单 (供应商, 日期, 送货单号, 操作员, 时间)"
                                                   " values (?, ?, ?, ?, ?) returning ID"),
                                {receipt.supplier.trimmed(), receipt.date, receipt.noteNumber.trimmed(), actor.user,
                                    actor.timeText()})
                              .toLongLong();
        const QString document = QString::number(id);
        for (const ReceiptLine& line : receipt.lines) {
            // A false result is reported as the drug having been deleted. The throw leaves before
            // commit, so the lines already handled are not committed either.
            if (!changeStock(db, line.drugId, line.quantity, StockChangeKind::Receipt, document, actor))
                throw DatabaseError(QStringLiteral("药品“%1”已被删除。").arg(drugLabel(line.name, line.grade)));
            db.execute(
                QStringLiteral("insert into 进货明细 (进货单ID, 药品ID, 药品名, 规格, 单位, 数量, 进价, 批号, 有效期)"
                               " values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, line.drugId, line.name, line.grade, line.unit, line.quantity.toDouble(),
                    line.price ? QVariant(line.price->toDouble()) : QVariant(), line.batch.trimmed(), line.expiry});
            // When the same drug has priced rows on several lines, the last line's price is the
            // one left in 买入单价.
            if (line.price)
                db.execute(QStringLiteral("update 药品表 set 买入单价 = ? where ID = ?"),
                    {line.price->toDouble(), line.drugId});
        }
        transaction.commit();
        return {true, QStringLiteral("入库完成：%1。").arg(receiptCountText(receipt.lines)), id};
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
        // Three refusals, in this order: the receipt no longer exists, it is itself a reversal, or
        // something already reverses it.
        const Row head
            = db.query(QStringLiteral("select ID, 作废单ID from 进货单 where ID = ?"), {receiptId}).firstOrEmpty();
        if (head.value(QStringLiteral("ID")).isNull())
            throw DatabaseError(QStringLiteral("这张进货单已不存在。"));
        if (!head.value(QStringLiteral("作废单ID")).isNull())
            throw DatabaseError(QStringLiteral("这是一张作废单，不能再作废。"));
        if (!db.scalar(QStringLiteral("select ID from 进货单 where 作废单ID = ?"), {receiptId}).isNull())
            throw DatabaseError(QStringLiteral("这张进货单已经作废过了。"));
        // The reversal copies the supplier and 送货单号 and points at the original through 作废单ID. Its
        // 日期 is the first ten characters of actor.timeText().
        const qint64 id = db.scalar(QStringLiteral("insert into 进货单 (供应商, 日期, 送货单号, 作废单ID, 操作员, 时间)"
                                                   " select 供应商, ?, 送货单号, ID, ?, ? from 进货单 where ID = ?"
                                                   " returning ID"),
                                {actor.timeText().left(10), actor.user, actor.timeText(), receiptId})
                              .toLongLong();
        const QString document = QString::number(id);
        QStringList short_;
        // The drug's current name and grade are used when it still exists in 药品表, otherwise the
        // ones stored on the line; they are only used in the message.
        const RowSet lines = db.query(
            QStringLiteral(
                "select d.药品ID, coalesce(a.药品名, d.药品名) as 药品名, coalesce(a.规格, d.规格) as 规格, d.数量"
                " from 进货明细 d left join 药品表 a on a.ID = d.药品ID where d.进货单ID = ? order by d.ID"),
            {receiptId});
        for (const Row& line : lines.rows) {
            const Decimal4 quantity = valueDecimal(line.value(QStringLiteral("数量")));
            // A failed decrease is collected instead of thrown, so that every short drug is named
            // in one message. The throw after the loop then keeps all the changes from being
            // committed.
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
    // Clearing the lines means an error never comes together with a partial delivery.
    auto fail = [&](int line, const QString& what) {
        result.lines.clear();
        result.error = QStringLiteral("第 %1 行：%2").arg(line).arg(what);
        return result;
    };
    TextDecodeProblem badByte;
    // A bad byte gives the decoder's own message, without a line prefix.
    const std::optional<QString> text = decodeCleanGbkOrUtf8(bytes, &badByte);
    if (!text) {
        result.error = badByte.message();
        return result;
    }
    CsvProblem malformed;
    const QList<CsvRecord> records = readCsvRecords(*text, &malformed);
    if (!malformed.what.isEmpty())
        return fail(malformed.line, QStringLiteral("不是完好的 CSV：%1").arg(malformed.what));
    if (records.isEmpty())
        return fail(1, QStringLiteral("文件是空的。"));
    QStringList header = records[0].fields;
    for (QString& name : header)
        name = name.trimmed();
    // The trimming does not remove a byte-order mark, so it is removed separately from the first
    // name.
    if (!header.isEmpty() && header[0].startsWith(QChar(0xFEFF)))
        header[0].remove(0, 1);
    // A header shorter than seven names also fails, because mid then returns fewer names.
    if (header.mid(0, kCsvHeader.size()) != kCsvHeader)
        return fail(1, QStringLiteral("第一行必须是“%1”。").arg(kCsvHeader.join(u',')));
    for (int r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        QStringList f = record.fields;
        // A blank line reads as a single empty field.
        if (f.size() == 1 && f[0].trimmed().isEmpty())
            continue; // an empty line
        if (f.size() != header.size())
            return fail(record.line,
                QStringLiteral("有 %1 个字段，第一行有 %2 个（字段里的逗号要放在引号里）。").arg(f.size()).arg(header.size()));
        for (QString& value : f) {
            // Line breaks can only come from quoted fields. They are refused before trimming, and
            // the first 20 characters are shown.
            if (value.contains(u'\n') || value.contains(u'\r'))
                return fail(record.line, QStringLiteral("字段里有换行：“%1”。").arg(value.left(20)));
            value = value.trimmed();
        }
        const QString name = f[0], grade = f[1], unit = f[2];
        for (const QString& problem : {tooLong(QStringLiteral("药品名"), name, receiptLimits::kDrugText),
                 tooLong(QStringLiteral("规格"), grade, receiptLimits::kDrugText),
                 tooLong(QStringLiteral("单位"), unit, receiptLimits::kDrugText),
                 tooLong(QStringLiteral("批号"), f[5], receiptLimits::kBatch)})
            if (!problem.isEmpty())
                return fail(record.line, problem);
        if (const QString problem = numberProblem(QStringLiteral("数量"), f[3], clinic::quantityRange());
            !problem.isEmpty())
            return fail(record.line, problem);
        // The dereference relies on numberProblem having just accepted the same text. Zero still
        // needs its own refusal here.
        const Decimal4 quantity = *readPlainNumber(f[3], true);
        if (quantity <= Decimal4())
            return fail(record.line, QStringLiteral("数量必须大于 0，现在是“%1”。").arg(f[3]));
        // An empty 进价 leaves price unset, so posting leaves 买入单价 unchanged.
        std::optional<Decimal4> price;
        if (!f[4].isEmpty()) {
            if (const QString problem = numberProblem(QStringLiteral("进价"), f[4], clinic::priceRange());
                !problem.isEmpty())
                return fail(record.line, problem);
            price = readPlainNumber(f[4], true);
            if (*price < Decimal4())
                return fail(record.line, QStringLiteral("进价不能小于 0，现在是“%1”。").arg(f[4]));
        }
        if (!f[6].isEmpty() && !isIsoDate(f[6]))
            return fail(record.line, QStringLiteral("有效期必须写成“年-月-日”，如 2027-06-30，现在是“%1”。").arg(f[6]));
        // An empty 规格 or 单位 matches a drug whose own is empty, as a
        // prescription line finds its drug.
        const RowSet found = db.query(QStringLiteral("select ID, 药品名, 规格, 单位 from 药品表 where 药品名 = ?"
                                                     " and (coalesce(规格, '') = ?) and (coalesce(单位, '') = ?)"
                                                     " order by ID limit 2"),
            {name, grade, unit});
        // "limit 2" in the query is enough to tell none, one and many apart.
        if (found.isEmpty())
            return fail(record.line, QStringLiteral("药品库里没有“%1”。").arg(drugLabel(name, grade)));
        if (found.size() > 1)
            return fail(
                record.line, QStringLiteral("药品库里有多个“%1”，请在进货窗口里选择。").arg(drugLabel(name, grade)));
        const Row& drug = found[0];
        // The line takes 药品名, 规格 and 单位 from the 药品表 row, not the CSV's text.
        result.lines.append({drug.value(QStringLiteral("ID")).toLongLong(), drug.text(QStringLiteral("药品名")),
            drug.text(QStringLiteral("规格")), drug.text(QStringLiteral("单位")), quantity, price, f[5], f[6]});
    }
    if (result.lines.isEmpty())
        return fail(1, QStringLiteral("文件里没有药品。"));
    return result;
}
