#pragma once

#include "platform/text/Decimal4.h"

#include <QString>
#include <optional>

// Texts of money and quantity boxes.
//   yuanText(1234.5)  -> "￥1,234.50"   yuanText(-3) -> "-￥3.00"
//   (the display format "￥,0.00;-￥,0.00")
QString yuanText(Decimal4 value);
//   fullYuanText(25.641) -> "￥25.641"   fullYuanText(3) -> "￥3.00": every
//   decimal the amount holds, at least two (a price, a sum of 小计)
QString fullYuanText(Decimal4 value);
//   quantityText(12) -> "12.00"   quantityText(0.125) -> "0.125"
QString quantityText(Decimal4 value);
// The range a number box accepts: its least and greatest value, and whether
// only whole numbers are meant (剂数). A negative number is read only when
// the least value is below zero.
struct NumberRange
{
    Decimal4 min;
    Decimal4 max;
    bool wholeOnly = false;
    // Digits a number may have after its point: a longer one is refused, not
    // rounded without a word (fees are kept to the fen).
    int decimals = 4;

    bool allowsNegative() const { return min < Decimal4(); }
    bool contains(Decimal4 value) const { return min <= value && value <= max; }
};

// Reads one plain decimal number as a user types it: blanks around it are
// ignored; full-width digits, "．" and "。" read as "0"-"9" and the point,
// and "－" or "−" as the minus sign (only when negativeAllowed). Anything
// else is no number: thousands separators ("1,5", "1,500"), a second point
// ("1.5.5"), an exponent ("1e3"), the yuan sign, letters, an empty text.
std::optional<Decimal4> readPlainNumber(const QString& text, bool negativeAllowed);

// What a box holds that is no number within its range, as a message naming
// the box ("“数量”必须是数字，现在是“1,5”。"); empty when the text reads
// (readPlainNumber) as a number within range.
QString numberProblem(const QString& boxName, const QString& text, const NumberRange& range);

// readPlainNumber within the range; no value when numberProblem() has one.
std::optional<Decimal4> readNumberInRange(const QString& text, const NumberRange& range);
