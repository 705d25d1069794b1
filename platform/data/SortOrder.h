#pragma once

#include <QVariant>
#include <vector>

// The order in which a column's values are sorted (title-click sort):
// nulls first, then numbers by value, then texts in Chinese dictionary order
// (the zh_CN collation: pinyin, so 阿胶 < 白术 < 川芎; Latin letters without
// regard to case). Descending reverses the comparison. Equal values keep their
// order (stable).
//
// Returns the positions of `values` in sorted order. Each distinct text gets
// its collation key once, so a sort costs one key per distinct text and
// integer comparisons afterwards.
std::vector<int> SortOrder(const std::vector<QVariant>& values, bool ascending);
