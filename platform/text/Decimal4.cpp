/*
 * Keeps a value as an int64 count of ten-thousandths. Integer construction, addition and
 * subtraction use the compiler's overflow-checked builtins, and multiplication forms the exact
 * product in __int128 before dividing by kScale. Parsing collects every digit into an __int128 and
 * scales it to exactly four decimals. Each out-of-range result becomes either nullopt (try* and
 * parse) or an outOfRange throw.
 */
#include "platform/text/Decimal4.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Divides with rounding half to even.
__int128 divideHalfEven(__int128 numerator, __int128 divisor)
{
    // Division truncates toward zero, so the remainder's magnitude against half the divisor
    // decides the step away from zero. 25/10 stays 2 (tie, even), 35/10 becomes 4, and -35/10
    // becomes -4. Both callers pass a positive divisor.
    __int128 quotient = numerator / divisor;
    __int128 remainder = numerator % divisor;
    if (remainder < 0)
        remainder = -remainder;
    const __int128 twice = remainder * 2;
    if (twice > divisor || (twice == divisor && (quotient % 2 != 0)))
        quotient += numerator < 0 ? -1 : 1;
    return quotient;
}

} // namespace

namespace {
// The text is what the user sees when a sum escapes to a window's edge
// (a price of the largest quantities at the largest 剂数): Chinese, as every
// message.
[[noreturn]] void outOfRange()
{
    throw std::out_of_range("金额或数量太大，超出了可以计算的范围。");
}
} // namespace

std::optional<Decimal4> Decimal4::tryFromInteger(std::int64_t n)
{
    std::int64_t raw = 0;
    // Any n whose magnitude exceeds about 922 337 203 685 477 overflows when scaled.
    if (__builtin_mul_overflow(n, kScale, &raw))
        return std::nullopt;
    return fromRaw(raw);
}

Decimal4 Decimal4::fromInteger(std::int64_t n)
{
    const auto value = tryFromInteger(n);
    if (!value)
        outOfRange();
    return *value;
}

std::optional<Decimal4> Decimal4::tryFromDouble(double value)
{
    // The product value * kScale is itself a double and may already be inexact before rounding.
    const double scaled = std::round(value * double(kScale)); // half away from zero
    // 2^63 is exactly representable; every double below it converts exactly.
    constexpr double kLimit = 9223372036854775808.0;
    // -2^63 is allowed, since it is exactly the int64 minimum.
    if (!std::isfinite(scaled) || scaled >= kLimit || scaled < -kLimit)
        return std::nullopt;
    return fromRaw(std::int64_t(scaled));
}

Decimal4 Decimal4::fromDouble(double value)
{
    const auto result = tryFromDouble(value);
    if (!result)
        outOfRange();
    return *result;
}

Decimal4 Decimal4::operator+(Decimal4 o) const
{
    std::int64_t raw = 0;
    if (__builtin_add_overflow(m_raw, o.m_raw, &raw))
        outOfRange();
    return fromRaw(raw);
}

Decimal4 Decimal4::operator-(Decimal4 o) const
{
    std::int64_t raw = 0;
    if (__builtin_sub_overflow(m_raw, o.m_raw, &raw))
        outOfRange();
    return fromRaw(raw);
}

Decimal4 Decimal4::operator-() const
{
    // Going through subtraction makes negating the minimum raw value throw rather than wrap.
    return Decimal4() - *this;
}

std::optional<Decimal4> Decimal4::parse(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    int pos = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++pos;
    }
    __int128 digits = 0;
    int decimals = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c == QLatin1Char('.')) {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            seenDigit = true;
            // The cap leaves digits * 10 far from __int128 overflow.
            if (digits > (__int128(1) << 100))
                return std::nullopt; // far beyond any amount we store
            digits = digits * 10 + (c.unicode() - '0');
            if (seenPoint && ++decimals > 30)
                return std::nullopt; // no one types that; keeps the divisor in range
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    __int128 raw;
    // With four decimals or fewer the value is padded with zeros: "2.5" gives digits 25, one
    // decimal, and raw 25000.
    if (decimals <= 4) {
        for (int i = decimals; i < 4; ++i)
            digits *= 10;
        raw = digits;
    } else {
        __int128 divisor = 1; // at most 10^31: the digits are capped near 2^100
        for (int i = 4; i < decimals; ++i)
            divisor *= 10;
        // "1.23455" gives digits 123455 and divisor 10; the tie between 12345 and 12346 goes to
        // 12346.
        raw = divideHalfEven(digits, divisor);
    }
    // Out of range is no number at all, never a wrapped-round value.
    if (raw > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    // The magnitude was checked against int64 max before the sign is applied, so the cast cannot
    // overflow.
    return fromRaw(negative ? -std::int64_t(raw) : std::int64_t(raw));
}

QString Decimal4::toString() const
{
    // Unsigned negation gives the magnitude even for the int64 minimum, where signed negation
    // would overflow.
    const std::uint64_t magnitude = m_raw < 0 ? 0 - std::uint64_t(m_raw) : std::uint64_t(m_raw);
    QString text = QString::number(magnitude / kScale);
    const std::uint64_t fraction = magnitude % kScale;
    if (fraction != 0) {
        // Padding restores the fraction's leading zeros: raw fraction 50 gives "0050" and then
        // ".005", and 1250 gives ".125".
        QString decimals = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
        while (decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
        text += QLatin1Char('.') + decimals;
    }
    return m_raw < 0 ? QLatin1Char('-') + text : text;
}

QString Decimal4::toMoneyText() const
{
    const std::uint64_t magnitude = m_raw < 0 ? 0 - std::uint64_t(m_raw) : std::uint64_t(m_raw);
    // Adding 50 ten-thousandths before dividing rounds to cents: 123450 gives 1235, which prints
    // as "12.35".
    const std::uint64_t cents = (magnitude + 50) / 100; // half away from zero
    const QString text = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    // A negative value that rounds to 0.00, such as -0.0049, gets no minus sign.
    return (m_raw < 0 && cents != 0) ? QLatin1Char('-') + text : text;
}

Decimal4 Decimal4::operator*(Decimal4 o) const
{
    // The product of two int64 values always fits in __int128: 2.5 * 2.5 is 25000 * 25000 =
    // 625000000, divided by 10000 gives 62500, which is 6.25.
    const __int128 raw = divideHalfEven(__int128(m_raw) * o.m_raw, kScale);
    if (raw > std::numeric_limits<std::int64_t>::max() || raw < std::numeric_limits<std::int64_t>::min())
        outOfRange();
    return fromRaw(std::int64_t(raw));
}
