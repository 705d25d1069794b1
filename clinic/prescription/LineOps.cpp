/*
 * Prescription line functions: applyStock prices and marks one line against a stock row, and
 * EvaluateLine fetches that row with findStockRow, returning the unchanged line on errors.
 * ValidateLines checks the required fields first, then duplicates. PricePrescription computes the
 * two amounts and priceWorking spells them out.
 */
#include "clinic/prescription/LineOps.h"

#include "platform/text/NumberText.h"

#include "clinic/common/TextUtil.h"

#include <stdexcept>

namespace {

QString withMark(QString remark, const QString& mark)
{
    // Adding the mark only when it is absent keeps repeated evaluations from stacking copies of
    // it.
    if (!remark.contains(mark))
        remark += mark;
    return remark;
}

QString withoutMark(QString remark, const QString& mark)
{
    // QString::remove drops every occurrence of the mark.
    return remark.remove(mark);
}

// "@" + trimmed 药品名 + "," + trimmed 规格 + "," + trimmed 单位 + "@"
QString duplicateKey(const PrescriptionLine& line)
{
    // The "@" on both sides makes a key match only from one "@" to the next in the joined string,
    // so "@A,1,g@" is not counted inside "@BA,1,g@".
    return QStringLiteral("@%1,%2,%3@").arg(line.name.trimmed(), line.grade.trimmed(), line.unit.trimmed());
}

QString lineProblem(const PrescriptionLine& line)
{
    if (line.name.trimmed().isEmpty())
        return QStringLiteral("药品名不能为空");
    if (line.unit.trimmed().isEmpty())
        return line.name + QStringLiteral("的单位不能为空");
    if (line.quantity.isZero()) // its text form is "0"; an empty quantity reads 0
        return line.name + QStringLiteral("的数量不能为0");
    return QString();
}

} // namespace

PrescriptionLine applyStock(const PrescriptionLine& line, const std::optional<StockRow>& drug, int doses)
{
    PrescriptionLine result = line;
    // Only a zero price is replaced, so a price the user typed survives re-evaluation.
    if (result.price.isZero())
        result.price = drug ? drug->sellingPrice : Decimal4();
    // The subtotal is for one dose, e.g. 数量 3 × 单价 2.5 = 7.5; the doses enter only the stock test
    // below and the total in PricePrescription.
    result.subtotal = result.quantity * result.price;
    if (!drug) {
        result.remark = withoutMark(withMark(result.remark, kOutOfStockMark), kLowStockMark);
    } else if (drug->stock < result.quantity * Decimal4::fromInteger(doses)) {
        result.remark = withoutMark(withMark(result.remark, kLowStockMark), kOutOfStockMark);
    } else {
        result.remark = withoutMark(withoutMark(result.remark, kOutOfStockMark), kLowStockMark);
    }
    return result;
}

PrescriptionLine EvaluateLine(Database& db, const PrescriptionLine& line, int doses)
{
    if (line.name.isEmpty())
        return line;
    try {
        return applyStock(line, findStockRow(db, line), doses);
    } catch (const DatabaseError&) {
        return line; // abandoned silently; the next change evaluates it again
    } catch (const std::out_of_range&) {
        // 数量 × 单价 or 数量 × 剂数 beyond what an amount holds (values
        // stored before the boxes had bounds): abandoned the same way.
        return line;
    }
}

LineCheck ValidateLines(const QList<PrescriptionLine>& lines)
{
    // Row -1: there is no line to make current.
    if (lines.isEmpty())
        return {QStringLiteral("没有记录"), -1};
    for (int row = 0; row < lines.size(); ++row) {
        const QString problem = lineProblem(lines[row]);
        if (!problem.isEmpty())
            return {problem, row};
    }
    // All keys are joined once and each line's key is counted in that string; keys are trimmed, so
    // lines differing only by surrounding spaces count as duplicates. Two lines with the same
    // name, 规格 and 单位 report "重复了2次" at the first of them.
    QString keys;
    for (const PrescriptionLine& line : lines)
        keys += duplicateKey(line);
    for (int row = 0; row < lines.size(); ++row) {
        const int count = CountOccurrences(keys, duplicateKey(lines[row]));
        if (count >= 2) {
            const PrescriptionLine& line = lines[row];
            // One arg() for all four: a "%1" inside a name stays as written.
            return {QStringLiteral("【%1,%2,%3】重复了%4次，请先合并才能继续！")
                        .arg(line.name.trimmed(), line.grade.trimmed(), line.unit.trimmed(), QString::number(count)),
                row};
        }
    }
    // On success the last line becomes current.
    return {QString(), int(lines.size()) - 1};
}

PrescriptionPrice PricePrescription(
    const QList<PrescriptionLine>& lines, int doses, Decimal4 registrationFee, Decimal4 otherFee)
{
    Decimal4 sum;
    for (const PrescriptionLine& line : lines)
        sum += line.subtotal;
    // The fees and the sum times doses are added in double, then converted back and rounded to
    // cents; e.g. 25.641 × 7 + 5 = 184.487 gives 184.49.
    const double total = otherFee.toDouble() + registrationFee.toDouble() + sum.toDouble() * double(doses);
    return {sum, roundToCents(Decimal4::fromDouble(total))};
}

QString priceWorking(const PrescriptionPrice& price, int doses, Decimal4 registrationFee, Decimal4 otherFee)
{
    // The one-dose sum goes through fullYuanText so all its decimals show, while the fees and the
    // total use yuanText; each fee appears only when it is not zero.
    QString text = QStringLiteral("单剂合计 %1 × %2剂").arg(fullYuanText(price.amount)).arg(doses);
    if (!registrationFee.isZero())
        text += QStringLiteral(" + 挂号费 ") + yuanText(registrationFee);
    if (!otherFee.isZero())
        text += QStringLiteral(" + 其它费 ") + yuanText(otherFee);
    return text + QStringLiteral(" = ") + yuanText(price.totalAmount);
}
