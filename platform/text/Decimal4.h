#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

// A fixed-point number with four decimal places, as the clinic's money and
// quantity columns hold them: an integer count of ten-thousandths.
//   parse("2.5") -> 2.5000; toString() -> "2.5"; toMoneyText() -> "2.50"
// Products round half to even at the fourth place; money text rounds half
// away from zero at the second.
//
// The range is what an int64 of ten-thousandths holds (about ±922 337 203 685
// 477.5807). Nothing wraps round: a value outside it is no value (parse,
// tryFromDouble, tryFromInteger) or throws std::out_of_range (fromDouble,
// fromInteger, + - *).
class Decimal4
{
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Decimal4() = default;
    static constexpr Decimal4 fromRaw(std::int64_t raw)
    {
        Decimal4 d;
        d.m_raw = raw;
        return d;
    }
    // Throws std::out_of_range beyond the range.
    static Decimal4 fromInteger(std::int64_t n);
    static std::optional<Decimal4> tryFromInteger(std::int64_t n);
    // Nearest representable value of a stored floating-point number (half
    // away from zero). Throws std::out_of_range for NaN, infinities and
    // values beyond the range.
    static Decimal4 fromDouble(double value);
    static std::optional<Decimal4> tryFromDouble(double value);
    // Accepts an optional sign, digits and at most one point; more than four
    // decimals are rounded half to even. Anything else gives no value.
    static std::optional<Decimal4> parse(const QString& text);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(kScale); }
    bool isZero() const { return m_raw == 0; }

    // Shortest decimal text: "0", "2.5", "10", "-0.125".
    QString toString() const;
    // Two decimals, rounded half away from zero: "12.35".
    QString toMoneyText() const;

    // Each throws std::out_of_range when the result leaves the range.
    Decimal4 operator+(Decimal4 o) const;
    Decimal4 operator-(Decimal4 o) const;
    Decimal4 operator-() const;
    Decimal4& operator+=(Decimal4 o) { return *this = *this + o; }
    Decimal4& operator-=(Decimal4 o) { return *this = *this - o; }
    Decimal4 operator*(Decimal4 o) const;
    constexpr auto operator<=>(const Decimal4&) const = default;

private:
    std::int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Decimal4)
