#pragma once

#include "clinic/lines/DrugMatch.h"
#include "clinic/prescription/PrescriptionTypes.h"
#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <optional>

// Pricing, stock marks and checks of prescription lines. No widgets: the
// prescription windows pass their lines and boxes' values and show what comes
// back.

// The line priced and marked against its drug (none: not in stock), for
// `doses` doses: a zero 单价 takes the catalogue price (0 without a drug),
// 小计 := 数量 × 单价 for one dose, and the remark carries "【缺货】" when there
// is no drug, "【库存不足】" when the stock is below 数量 × doses, neither
// otherwise. A mark already there is not added twice; the other is removed.
PrescriptionLine applyStock(const PrescriptionLine& line, const std::optional<StockRow>& drug, int doses);

// The line brought up to date against the stock of this moment. A line
// without a name comes back unchanged; so does a line whose drug cannot be
// read (a database error abandons the evaluation of this line silently).
PrescriptionLine EvaluateLine(Database& db, const PrescriptionLine& line, int doses);

// The first problem of the lines, or an empty message. `row` is the line
// that is current afterwards: the failing line, or the last line.
struct LineCheck
{
    QString message;
    int row = -1;
};
LineCheck ValidateLines(const QList<PrescriptionLine>& lines);

// The two amounts of "处方计价": 处方金额 is the exact sum of the lines'
// 小计; 处方总金额 is 其它费 + 挂号费 + that sum × 剂数, worked out in floating
// point and held to two decimals. The boxes then hold the sum to two decimals.
struct PrescriptionPrice
{
    Decimal4 amount;      // 处方金额, exact
    Decimal4 totalAmount; // 处方总金额, two decimals
};
PrescriptionPrice PricePrescription(
    const QList<PrescriptionLine>& lines, int doses, Decimal4 registrationFee, Decimal4 otherFee);

// How the total is worked out, as the line grid's footer shows it, so that a
// reader can multiply it out: the lines' sum for one dose with every decimal
// it holds, × 剂数, the fees when there are any, = 处方总金额:
//   "单剂合计 ￥25.641 × 7剂 = ￥179.49"
//   "单剂合计 ￥25.641 × 7剂 + 挂号费 ￥5.00 = ￥184.49"
QString priceWorking(const PrescriptionPrice& price, int doses, Decimal4 registrationFee, Decimal4 otherFee);
