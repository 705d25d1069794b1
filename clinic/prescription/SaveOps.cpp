/*
 * Writes prescriptions to the database. It checks line text widths, deducts stock for the lines
 * times 剂数, later corrects earlier deductions when 剂数 changes, saves a new history prescription
 * with its lines, writes back only the changed header fields of a loaded one, and saves lines to
 * the prescription library. Each group of writes runs inside one Transaction, so a DatabaseError
 * leaves none of them in place. Each returns a SaveResult holding ok, a message and the new row
 * ID. How often a prescription was deducted is read from both the stock ledger and 药方主表.扣减库存次数.
 */
#include "clinic/prescription/SaveOps.h"

#include "clinic/common/SharedValues.h"
#include "clinic/db/ParentRows.h"
#include "clinic/db/RowIds.h"
#include "clinic/prescription/LineOps.h"
#include "clinic/stock/StockLedger.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

const QString kDeductDone = QStringLiteral("完成扣减库存");
const QString kAdjustDone = QStringLiteral("完成调整库存");
const QString kDeductFailed = QStringLiteral("扣减库存出错！");
const QString kHistoryDone = QStringLiteral("保存到历史药方完成");
const QString kHistoryFailed = QStringLiteral("保存到历史药方失败");
const QString kSaveBackDone = QStringLiteral("保存回原来的历史药方完成");
const QString kSaveBackFailed = QStringLiteral("保存回原来的历史药方失败");

// A failure message with its reason on a line of its own.
SaveResult failed(const QString& message, const QString& reason)
{
    // For example, a width problem as the reason gives the failure message with the problem on a
    // second line, while an empty reason gives the message alone; the last field is the row ID, 0
    // here.
    return {false, reason.isEmpty() ? message : message + QLatin1Char('\n') + reason, 0};
}

// The linked medical record was deleted while the prescription was written.
class RecordMissing : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

// Runs the writes in one transaction; a DatabaseError rolls all of them back.
SaveResult inTransaction(
    Database& db, const QString& done, const QString& failure, const std::function<qint64()>& writes)
{
    try {
        Transaction transaction(db);
        const qint64 id = writes();
        transaction.commit();
        return {true, done, id};
    } catch (const RecordMissing& error) {
        SaveResult result = failed(failure, error.displayText());
        result.recordMissing = true;
        return result;
    } catch (const DatabaseError& error) {
        return failed(failure, error.displayText());
    }
}

QString textOf(const QString& text, bool trim)
{
    return trim ? text.trimmed() : text;
}

QVariant money(Decimal4 amount)
{
    // Money goes to the database as a double parameter.
    return amount.toDouble();
}

// 病历ID is a number column; no linked record is null.
QVariant recordIdValue(const QString& recordId)
{
    // Surrounding spaces are ignored: " 12 " binds 12, while "" or any non-number binds null.
    bool ok = false;
    const qint64 id = recordId.trimmed().toLongLong(&ok);
    return ok ? QVariant(id) : QVariant();
}

// Inside a save's transaction: the record the header links to is still there.
void requireLinkedRecord(Database& db, const PrescriptionHeader& header)
{
    // The throw ends the caller's transaction without commit, and inTransaction turns it into a
    // result with recordMissing set.
    if (!linkedRecordExists(db, recordIdValue(header.recordId)))
        throw RecordMissing(missingRecordMessage(header.recordNumber));
}

// The order of these 15 names must match headerValues, placeholders(15) in SaveToHistory, and the
// values storedHeaderFromRow reads back by index.
const QString kHeaderColumns = QStringLiteral(
    "姓名, 性别, 年龄, 日期, 医师, 医嘱, 用法用量, 单据号, 病历ID, 剂数, 扣减库存次数, 挂号费, 其它费, 处方金额, 处方总金额");

QList<QVariant> headerValues(const PrescriptionHeader& h)
{
    return {h.patientName, h.sex, h.age, h.date, h.doctor, h.advice, h.usage, h.documentNumber,
        recordIdValue(h.recordId), h.doses, h.deductionCount, money(h.registrationFee), money(h.otherFee),
        money(h.amount), money(h.totalAmount)};
}

// For example, 3 gives "?, ?, ?".
QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QString tooLong(int row, const QString& column, const QString& text, int width)
{
    // The row is shown counting from one: with a width of 20, a 21-character text on row index 1
    // reports 第2行.
    if (text.size() <= width)
        return QString();
    return QStringLiteral("第%1行的%2超过%3个字符").arg(row + 1).arg(column).arg(width);
}

} // namespace

// Checks row by row, testing name, grade, unit and remark in that order, and returns the first
// problem found; returns an empty string when every text fits.
QString lineWidthProblem(const QList<PrescriptionLine>& lines, bool trimTexts)
{
    for (int row = 0; row < lines.size(); ++row) {
        const PrescriptionLine& line = lines[row];
        for (const QString& problem : {tooLong(row, LineColumn::Name, textOf(line.name, trimTexts), kLineTextWidth),
                 tooLong(row, LineColumn::Grade, textOf(line.grade, trimTexts), kLineTextWidth),
                 tooLong(row, LineColumn::Unit, textOf(line.unit, trimTexts), kLineTextWidth),
                 tooLong(row, LineColumn::Remark, textOf(line.remark, trimTexts), kLineRemarkWidth)})
            if (!problem.isEmpty())
                return problem;
    }
    return QString();
}

int deductionsOf(Database& db, const QString& document)
{
    // A blank document number counts as never deducted, and no query runs.
    if (document.trimmed().isEmpty())
        return 0;
    // Deduction ledger rows are counted per drug and the largest count is kept. A deduction that
    // skipped some lines leaves those drugs with fewer rows; for example, 2 rows for one drug and
    // 1 for another give 2.
    const QVariant ledger = db.scalar(
        QStringLiteral("select max(n) from (select count(*) as n from 库存流水 where 单据号 = ? and 类型 = ?"
                       " group by 药品ID) t"),
        {document.trimmed(), stockChangeKindName(StockChangeKind::Deduction)});
    const QVariant saved = db.scalar(
        QStringLiteral("select max(扣减库存次数) from 药方主表 where 单据号 = ?"), {document.trimmed()});
    // Null results count as 0, and the larger of the ledger count and the saved count is used, so
    // either source alone is enough to report an earlier deduction.
    return std::max(ledger.isNull() ? 0 : ledger.toInt(), saved.isNull() ? 0 : saved.toInt());
}

QString deductionMessage(const QString& done, const QList<SkippedLine>& skipped)
{
    if (skipped.isEmpty())
        return done + QStringLiteral("。");
    QStringList text{done + QStringLiteral("，以下药品没有扣减：")};
    for (const SkippedLine& line : skipped)
        text << line.line + QStringLiteral("：") + line.reason;
    return text.join(QLatin1Char('\n'));
}

namespace {

// The deduction found more earlier deductions than the caller agreed to.
struct NeedsConfirmation
{
    int deductedBefore;
};

QString lineCaption(const PrescriptionLine& line, Decimal4 quantity)
{
    // A caption always shows the amount as positive, so stock given back shows as a plain
    // quantity.
    if (quantity < Decimal4())
        quantity = -quantity;
    QString caption = line.name.trimmed();
    if (!line.grade.trimmed().isEmpty())
        caption += QStringLiteral("（%1）").arg(line.grade.trimmed());
    return caption + QLatin1Char(' ') + quantity.toString() + line.unit.trimmed();
}

QString shortOf(const StockRow& drug, const PrescriptionLine& line)
{
    return QStringLiteral("库存不足，现有%1%2").arg(drug.stock.toString(), line.unit.trimmed());
}

const QString kNoDrug = QStringLiteral("药品表中没有这个药品（名称、规格、单位相同）");

// The deduction's writes; the lines it skipped come back in `skipped`.
void deductLines(Database& db, const QList<PrescriptionLine>& lines, int doses, const QString& document,
    const StockActor& actor, QList<SkippedLine>& skipped)
{
    for (const PrescriptionLine& line : lines) {
        // For example, 数量 10 with 剂数 3 deducts 30. A product too large for an amount throws
        // std::out_of_range, which DeductStock catches after the transaction has rolled back.
        const Decimal4 quantity = line.quantity * Decimal4::fromInteger(doses);
        const std::optional<StockRow> drug = findStockRow(db, line);
        if (!drug) {
            skipped.append({lineCaption(line, quantity), kNoDrug});
            continue;
        }
        // Deducted whole or not at all; the test and the decrement are one
        // step, and a line skipped writes no ledger row.
        if (!changeStock(db, drug->id, -quantity, StockChangeKind::Deduction, document, actor, quantity))
            skipped.append({lineCaption(line, quantity), shortOf(*drug, line)});
    }
}

} // namespace

SaveResult DeductStock(Database& db, const QList<PrescriptionLine>& lines, int doses, const QString& document,
    const StockActor& actor, const DeductionTerms& terms)
{
    QList<SkippedLine> skipped;
    int deductedBefore = 0;
    try {
        Transaction transaction(db);
        // Read where the deduction is made: another window or workstation
        // may have deducted this prescription since the user was asked.
        deductedBefore = deductionsOf(db, document);
        // The throw leaves the transaction uncommitted, so nothing is written; the result carries
        // the count found, so the caller can ask the user again.
        if (deductedBefore > terms.agreedDeductions)
            throw NeedsConfirmation{deductedBefore};
        deductLines(db, lines, doses, document, actor, skipped);
        // The saved prescription's counter rises in the same transaction. If no row matches, the
        // prescription was deleted, and the throw rolls back every deduction made above.
        if (terms.savedPrescriptionId > 0
            && db.execute(QStringLiteral("update 药方主表 set 扣减库存次数 = coalesce(扣减库存次数, 0) + 1 where ID = ?"),
                   {terms.savedPrescriptionId})
                == 0)
            throw DatabaseError(staleRowMessage());
        transaction.commit();
    } catch (const NeedsConfirmation& asked) {
        SaveResult result;
        result.deductedBefore = asked.deductedBefore;
        result.needsConfirmation = true;
        return result;
    } catch (const DatabaseError& error) {
        return failed(kDeductFailed, error.displayText());
    } catch (const std::out_of_range&) {
        // 数量 × 剂数 beyond what an amount holds: a failed deduction, and the
        // transaction has rolled back whatever it had deducted.
        return failed(kDeductFailed, QString());
    }
    // Skipped lines do not fail the deduction; they are listed in the message under the done text.
    SaveResult result{true, deductionMessage(kDeductDone, skipped), 0};
    result.deductedBefore = deductedBefore;
    return result;
}

SaveResult AdjustDeductedDoses(
    Database& db, const QList<PrescriptionLine>& lines, int doses, const QString& document, const StockActor& actor)
{
    QList<SkippedLine> skipped;
    const QString deduction = stockChangeKindName(StockChangeKind::Deduction);
    const QString adjustment = stockChangeKindName(StockChangeKind::Adjustment);
    try {
        Transaction transaction(db);
        for (const PrescriptionLine& line : lines) {
            const std::optional<StockRow> drug = findStockRow(db, line);
            if (!drug) {
                skipped.append({lineCaption(line, line.quantity), kNoDrug});
                continue;
            }
            // What the ledger holds for the drug under this prescription:
            // its deductions and the adjustments since, summed exactly.
            int times = 0;
            Decimal4 taken;
            const RowSet rows = db.query(
                QStringLiteral("select 类型, 变动量 from 库存流水 where 单据号 = ? and 药品ID = ? and 类型 in (?, ?)"),
                {document.trimmed(), drug->id, deduction, adjustment});
            // Deductions store a negative 变动量, so negating each one adds to taken. For example,
            // −30 deducted and then +10 returned gives taken = 20.
            for (const Row& row : rows.rows) {
                if (row.text(QStringLiteral("类型")) == deduction)
                    ++times;
                taken -= row.decimal(QStringLiteral("变动量"));
            }
            if (times == 0) {
                skipped.append({lineCaption(line, line.quantity), QStringLiteral("没有扣减过")});
                continue;
            }
            // For example, 数量 10 deducted twice at 3 剂 gives taken = 60. With 剂数 now 4, 10×4×2−60
            // = 20 more is taken; with 剂数 now 2, 40−60 = −20 is given back.
            const Decimal4 more
                = line.quantity * Decimal4::fromInteger(doses) * Decimal4::fromInteger(times) - taken;
            if (more.isZero())
                continue;
            // More 剂 take stock and are refused when it is short; fewer give it back.
            const std::optional<Decimal4> least = more > Decimal4() ? std::optional<Decimal4>(more) : std::nullopt;
            if (!changeStock(db, drug->id, -more, StockChangeKind::Adjustment, document, actor, least))
                skipped.append({lineCaption(line, more), shortOf(*drug, line)});
        }
        transaction.commit();
    } catch (const DatabaseError& error) {
        return failed(kDeductFailed, error.displayText());
    } catch (const std::out_of_range&) {
        return failed(kDeductFailed, QString());
    }
    return {true, deductionMessage(kAdjustDone, skipped), 0};
}

SaveResult SaveToHistory(Database& db, const PrescriptionHeader& header, const QList<PrescriptionLine>& lines)
{
    // The widths are checked on trimmed texts before any transaction starts, so an over-long line
    // writes nothing.
    const QString problem = lineWidthProblem(lines, true);
    if (!problem.isEmpty())
        return failed(kHistoryFailed, problem);
    return inTransaction(db, kHistoryDone, kHistoryFailed, [&] {
        // The record check shares the transaction with the inserts, so a record deleted in between
        // stops the whole save.
        requireLinkedRecord(db, header);
        const qint64 id = db.insertReturningId(
            QStringLiteral("insert into 药方主表 (%1) values (%2)").arg(kHeaderColumns, placeholders(15)),
            headerValues(header));
        for (const PrescriptionLine& line : lines)
            db.execute(QStringLiteral("insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 备注, 数量, 单价, 小计)"
                                      " values (?, ?, ?, ?, ?, ?, ?, ?)"),
                {QString::number(id), line.name.trimmed(), line.grade.trimmed(), line.unit.trimmed(),
                    line.remark.trimmed(), line.quantity.toDouble(), line.price.toDouble(), line.subtotal.toDouble()});
        return id;
    });
}

QStringList prescriptionHeaderColumns()
{
    // Splitting gives the column names in the order of kHeaderColumns, the order that headerValues
    // and StoredHeader.values use.
    return kHeaderColumns.split(QStringLiteral(", "));
}

// The stored values are the row's raw values in column order; SaveBackToHistory compares the
// written columns against them.
StoredHeader storedHeaderFromRow(const Row& row, PrescriptionHeader header)
{
    StoredHeader stored{std::move(header), {}};
    for (const QString& column : prescriptionHeaderColumns())
        stored.values << row.value(column);
    return stored;
}

SaveResult SaveBackToHistory(
    Database& db, const PrescriptionHeader& header, const QString& prescriptionId, StoredHeader& asRead)
{
    const QStringList columns = prescriptionHeaderColumns();
    const QList<QVariant> typed = headerValues(header);
    const QList<QVariant> shown = headerValues(asRead.header);
    // Only the fields the user changed are written, each over its value as read.
    QStringList assignments;
    QStringList conditions{QStringLiteral("ID = ?")};
    QList<QVariant> values;
    // A key that is no number names no row: the update then finds none and
    // is refused as stale, as it would be for a deleted prescription.
    const qint64 id = rowIdOfText(prescriptionId).value_or(0);
    QList<QVariant> asReadValues{id};
    QList<int> written;
    for (int i = 0; i < columns.size(); ++i) {
        // A field counts as unchanged only when both the value and the type agree. For example,
        // editing only 医嘱 writes 医嘱 = ? and adds a condition that 医嘱 still holds the value read.
        if (typed[i] == shown[i] && typed[i].typeId() == shown[i].typeId())
            continue;
        assignments << columns[i] + QStringLiteral(" = ?");
        values << typed[i];
        conditions << db.sameValueCondition(columns[i]);
        // When fewer values were read than there are columns, null is compared instead.
        asReadValues << (i < asRead.values.size() ? asRead.values[i] : QVariant());
        written << i;
    }
    // The record check runs only when the link changes to a non-empty ID.
    const bool linksRecord = !header.recordId.trimmed().isEmpty() && header.recordId != asRead.header.recordId;
    SaveResult result = inTransaction(db, kSaveBackDone, kSaveBackFailed, [&] {
        if (linksRecord)
            requireLinkedRecord(db, header);
        const int changed = db.execute(
            QStringLiteral("update 药方主表 set %1 where %2")
                .arg(assignments.isEmpty() ? QStringLiteral("ID = ID") : assignments.join(QStringLiteral(", ")),
                    conditions.join(QStringLiteral(" and "))),
            values + asReadValues);
        // No row matched: the prescription was deleted, or another writer changed a written column
        // since it was read.
        if (changed == 0)
            throw DatabaseError(staleRowMessage());
        return id;
    });
    if (result.ok) {
        // After a save, the as-read copy takes the written values, so the next save back compares
        // against what is now stored; the values are updated only when a full column list was
        // read.
        if (asRead.values.size() == columns.size())
            for (int i : written)
                asRead.values[i] = typed[i];
        asRead.header = header;
    }
    return result;
}

LibraryAnswers libraryAnswersFromSharedValues()
{
    const SharedValues& values = SharedValues::instance();
    return {values.value(SharedValues::kLibraryCategory), values.value(SharedValues::kLibraryName),
        values.value(SharedValues::kLibraryDescription)};
}

LibrarySaveStyle writingWindowLibraryStyle()
{
    // The writing window trims texts and ends its messages with "！"; the history window keeps
    // texts as entered.
    return {true, QStringLiteral("保存到药方库完成！"), QStringLiteral("保存到药方库失败！")};
}

LibrarySaveStyle historyWindowLibraryStyle()
{
    return {false, QStringLiteral("保存到药方库完成"), QStringLiteral("保存到药方库失败")};
}

SaveResult SaveToLibrary(
    Database& db, const QList<PrescriptionLine>& lines, const LibraryAnswers& answers, const LibrarySaveStyle& style)
{
    const QString problem = lineWidthProblem(lines, style.trimTexts);
    if (!problem.isEmpty())
        return failed(style.failedMessage, problem);
    return inTransaction(db, style.doneMessage, style.failedMessage, [&] {
        // Of two categories with the name, the first entered.
        const QVariant category
            = db.scalar(QStringLiteral("select ID from 类别表 where 类别名称='药方库' and 一级科目名=")
                + quoted(answers.category) + QStringLiteral(" order by ID"));
        const qint64 id
            = db.insertReturningId(QStringLiteral("insert into 药方主表 (类别ID, 药方名, 说明) values (?, ?, ?)"),
                {category.isNull() ? QString() : category.toString(), answers.name, answers.description});
        for (const PrescriptionLine& line : lines)
            db.execute(QStringLiteral("insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 备注, 数量)"
                                      " values (?, ?, ?, ?, ?, ?)"),
                {QString::number(id), textOf(line.name, style.trimTexts), textOf(line.grade, style.trimTexts),
                    textOf(line.unit, style.trimTexts), textOf(line.remark, style.trimTexts),
                    line.quantity.toDouble()});
        return id;
    });
}

QStringList libraryCategoryNames(Database& db)
{
    QStringList names;
    // One name per category row, in ID order; duplicate names are kept.
    for (const Row& row :
        db.query(QStringLiteral("select  *   from  类别表  where 类别名称='药方库' order by ID")).rows)
        names << row.text(QStringLiteral("一级科目名"));
    return names;
}
