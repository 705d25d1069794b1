#pragma once

#include <QString>
#include <optional>

// The ID a text names, such as 类别ID or 药方主表ID hold or a window passes
// on: decimal digits, blanks around them allowed. Any other text names no
// row, and is never bound to an ID column: a server refuses such a value
// where a file only found nothing.
//   rowIdOfText(" 12 ") -> 12      rowIdOfText("12a") -> nullopt
std::optional<qint64> rowIdOfText(const QString& text);
