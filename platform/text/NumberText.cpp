#include "platform/text/NumberText.h"

namespace {

QString withThousandsSeparators(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

// The typed text in ASCII: blanks around it dropped, full-width digits, "．"
// and "。" as the point and "－" or "−" as the minus read as their ASCII
// forms. None when it holds anything else (separators, exponents, signs of
// money, letters) or nothing.
std::optional<QString> asciiNumberText(const QString& text)
{
    // trimmed() also takes the full-width blank U+3000 off both ends.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QString plain;
    plain.reserve(trimmed.size());
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        if (c >= u'０' && c <= u'９')
            plain += QChar(u'0' + (c - u'０'));
        else if (c == u'．' || c == u'。')
            plain += QLatin1Char('.');
        else if (c == u'－' || c == u'−')
            plain += QLatin1Char('-');
        else if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-')
            plain += QChar(c);
        else
            return std::nullopt;
    }
    return plain;
}

// Digits after the point of an ASCII number text.
int decimalsOf(const QString& ascii)
{
    const qsizetype point = ascii.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(ascii.size() - point - 1);
}

} // namespace

QString yuanText(Decimal4 value)
{
    const QString money = value.toMoneyText(); // "-1234.50"
    const bool negative = money.startsWith(QLatin1Char('-'));
    const QString magnitude = negative ? money.mid(1) : money;
    const qsizetype point = magnitude.indexOf(QLatin1Char('.'));
    const QString text = QStringLiteral("￥") + withThousandsSeparators(magnitude.left(point)) + magnitude.mid(point);
    return negative ? QLatin1Char('-') + text : text;
}

QString fullYuanText(Decimal4 value)
{
    const QString number = quantityText(value); // "-25.641", "3.00"
    const bool negative = number.startsWith(QLatin1Char('-'));
    const QString magnitude = negative ? number.mid(1) : number;
    const qsizetype point = magnitude.indexOf(QLatin1Char('.'));
    const QString text = QStringLiteral("￥") + withThousandsSeparators(magnitude.left(point)) + magnitude.mid(point);
    return negative ? QLatin1Char('-') + text : text;
}

QString quantityText(Decimal4 value)
{
    const QString text = value.toString();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text + QStringLiteral(".00");
    if (text.size() - point - 1 < 2)
        return text + QLatin1Char('0');
    return text;
}

std::optional<Decimal4> readPlainNumber(const QString& text, bool negativeAllowed)
{
    const std::optional<QString> plain = asciiNumberText(text);
    // A minus only in front; Decimal4::parse refuses a second point and a
    // point without digits.
    if (!plain || plain->lastIndexOf(QLatin1Char('-')) > 0 || (plain->startsWith(QLatin1Char('-')) && !negativeAllowed))
        return std::nullopt;
    return Decimal4::parse(*plain);
}

QString numberProblem(const QString& boxName, const QString& text, const NumberRange& range)
{
    const QString shown = text.trimmed().left(40);
    const std::optional<Decimal4> number = readPlainNumber(text, range.allowsNegative());
    // Each message is built in one step: the box's text may hold "%1" itself.
    if (!number) {
        if (!range.allowsNegative() && readPlainNumber(text, true))
            return QStringLiteral("“%1”不能是负数，现在是“%2”。").arg(boxName, shown);
        return QStringLiteral("“%1”必须是一个数字（如 12 或 0.5，不带逗号），现在是“%2”。").arg(boxName, shown);
    }
    const int decimals = decimalsOf(*asciiNumberText(text)); // it read, so it is a number text
    if (range.wholeOnly && (number->raw() % Decimal4::kScale != 0 || decimals > 4))
        return QStringLiteral("“%1”必须是整数，现在是“%2”。").arg(boxName, shown);
    if (decimals > range.decimals)
        return QStringLiteral("“%1”最多有%2位小数，现在是“%3”。").arg(boxName, QString::number(range.decimals), shown);
    if (!range.contains(*number))
        return QStringLiteral("“%1”必须在%2到%3之间，现在是“%4”。")
            .arg(boxName, range.min.toString(), range.max.toString(), shown);
    return QString();
}

std::optional<Decimal4> readNumberInRange(const QString& text, const NumberRange& range)
{
    if (!numberProblem(QString(), text, range).isEmpty())
        return std::nullopt;
    return readPlainNumber(text, range.allowsNegative());
}
