#pragma once

#include "platform/text/NumberText.h"

// The numbers a user may type into the clinic's boxes. The bounds keep every
// product and sum the prescription works out (数量 × 单价, × 剂数, plus the
// fees) far inside what a Decimal4 holds, so that pricing never overflows.
// A value stored outside them (an older file) still loads and shows; only
// typing one is refused.
namespace clinic {

// 数量 of a line: ±99 999.9999 (a negative quantity takes a drug back).
const NumberRange& quantityRange();
// 单价 of a line and a drug's 买入单价 and 卖出单价: ±99 999.9999.
const NumberRange& priceRange();
// 剂数: a whole number from 1 to 9 999.
const NumberRange& dosesRange();
// 挂号费 and 其它费: 0 to 99 999 999.99.
const NumberRange& feeRange();

} // namespace clinic
