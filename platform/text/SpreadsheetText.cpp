/*
 * Only the first UTF-16 unit is checked: an empty text comes back as it is, and any of six leading
 * characters gets an apostrophe in front.
 */
#include "platform/text/SpreadsheetText.h"

QString spreadsheetSafeText(const QString& text)
{
    if (text.isEmpty())
        return text;
    switch (text.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return QLatin1Char('\'') + text;
    default:
        return text;
    }
}
