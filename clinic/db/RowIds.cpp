/*
 * Parses a row ID from text, accepting only trimmed ASCII decimal digits.
 */
#include "clinic/db/RowIds.h"

std::optional<qint64> rowIdOfText(const QString& text)
{
    const QString digits = text.trimmed();
    // 18 digits always fit in 64 bits.
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    // A sign such as "-" or "+" fails here, so the result is never negative.
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return digits.toLongLong();
}
