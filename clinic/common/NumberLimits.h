#pragma once

#include "platform/text/NumberText.h"

// The numbers a user may type into the clinic's boxes. The bounds keep each
// line's 数量 × 单价 and a line's amount × 剂数 inside what a Decimal4 holds;
// a prescription of many lines at the largest bounds can still exceed it
// when summed, and its pricing then says the amount is too large instead of
// showing a wrong one. A value stored outside them (an older file) still
// loads; only typing one is refused.
namespace clinic {

// 数量 of a line: ±99 999.9999 (a negative quantity takes a drug back).
const NumberRange& quantityRange();
// A counted stock (盘点's 实盘数) and a drug's 最低库存: 0 to 99 999.9999.
const NumberRange& countRange();
// 单价 of a line and a drug's 买入单价 and 卖出单价: ±99 999.9999.
const NumberRange& priceRange();
// 剂数: a whole number from 1 to 9 999.
const NumberRange& dosesRange();
// 挂号费 and 其它费: 0 to 99 999 999.99.
const NumberRange& feeRange();

} // namespace clinic
