/*
 * Builds a quoted like pattern around typed text, and escapes a backslash only when the text has
 * one.
 */
#include "clinic/db/LikePattern.h"

#include "platform/db/SqlText.h"

QString likePattern(const QString& before, const QString& text, const QString& after)
{
    const QString pattern = QLatin1Char('\'') + before + escapeSql(text) + after + QLatin1Char('\'');
    if (!text.contains(QLatin1Char('\\')))
        return pattern;
    const QString backslash(QLatin1Char('\\'));
    // The replace runs over the whole pattern, so a backslash in before or after is doubled too.
    return QString(pattern).replace(backslash, backslash + backslash) + QStringLiteral(" escape '\\'");
}
