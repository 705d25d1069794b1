/*
 * Tests a fixed-point decimal that stores a signed 64-bit count of ten-thousandths. Text is parsed
 * with the fifth place rounded half to even. It prints either shortest, with at most four places,
 * or as money with two places rounded half away from zero. Sums stay exact, products round half to
 * even, and any result outside the 64-bit range throws std::out_of_range or gives no value.
 */
#include "platform/text/Decimal4.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Unwraps the parse result, so it is only for text the test expects to be valid.
Decimal4 d(const char* text)
{
    return Decimal4::parse(QString::fromLatin1(text)).value();
}

// Each case gives the text to parse, the shortest printing with trailing zeros dropped, and the
// two-place money text.
struct TextCase
{
    const char* input;
    const char* shortest;
    const char* money;
};

class Decimal4Text : public ::testing::TestWithParam<TextCase>
{ };

TEST_P(Decimal4Text, ParsesAndPrints)
{
    const TextCase& c = GetParam();
    const Decimal4 value = d(c.input);
    EXPECT_EQ(value.toString(), QString::fromLatin1(c.shortest));
    EXPECT_EQ(value.toMoneyText(), QString::fromLatin1(c.money));
}

// For example, "+3.14159" keeps four places as 3.1416, and "123456789.9999" carries into the whole
// part when rounded to cents.
INSTANTIATE_TEST_SUITE_P(Cases, Decimal4Text,
    ::testing::Values(TextCase{"0", "0", "0.00"}, TextCase{"2.5", "2.5", "2.50"}, TextCase{"10", "10", "10.00"},
        TextCase{"10.000", "10", "10.00"}, TextCase{"-0.125", "-0.125", "-0.13"}, // money: half away from zero
        TextCase{"0.125", "0.125", "0.13"}, TextCase{"0.0049", "0.0049", "0.00"},
        TextCase{"-0.004", "-0.004", "0.00"},                                     // no "-0.00"
        TextCase{"+3.14159", "3.1416", "3.14"}, TextCase{"0.00005", "0", "0.00"}, // half to even at the 4th place
        TextCase{"0.00015", "0.0002", "0.00"}, TextCase{".5", "0.5", "0.50"},
        TextCase{"1.0000000000000000000", "1", "1.00"}, TextCase{"2.00004999999999999999", "2", "2.00"},
        TextCase{"123456789.9999", "123456789.9999", "123456790.00"}));

// "922337203685478" is one above the largest whole part, 922337203685477, so it must be refused
// rather than wrapped.
TEST(Decimal4, RejectsWhatIsNotANumber)
{
    for (const char* bad : {"", " ", "abc", "1.2.3", "1,5", "12a", "-", ".", "1e5", "￥5", "922337203685478",
             "-99999999999999999999", "123456789012345678901234567890.5"})
        EXPECT_FALSE(Decimal4::parse(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(Decimal4, LargestValuesStillParse)
{
    // The raw value is the number times 10000, so the largest text maps exactly to the int64
    // maximum.
    EXPECT_EQ(d("922337203685477.5807").raw(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(d("-922337203685477.5807").raw(), -std::numeric_limits<std::int64_t>::max());
    // Rounding to cents must not overflow at the top of the range.
    EXPECT_EQ(d("922337203685477.5807").toMoneyText(), "922337203685477.58");
    EXPECT_EQ(d("-922337203685477.5807").toMoneyText(), "-922337203685477.58");
    // A tail of .5750 rounds up to .58 even at the top of the range.
    EXPECT_EQ(d("922337203685477.5750").toMoneyText(), "922337203685477.58");
}

TEST(Decimal4, ProductsRoundHalfToEven)
{
    // 0.0001 * 0.5 = 0.00005 -> 0 (even), 0.0003 * 0.5 = 0.00015 -> 0.0002 (even)
    EXPECT_EQ((d("0.0001") * d("0.5")).toString(), "0");
    // The raw product is 3 × 5000 = 15000 over a scale of 10000, which is 1.5 ten-thousandths, so
    // it rounds to the even 2.
    EXPECT_EQ((d("0.0003") * d("0.5")).toString(), "0.0002");
    EXPECT_EQ((d("-0.0003") * d("0.5")).toString(), "-0.0002");
    EXPECT_EQ((d("12.5") * d("3")).toString(), "37.5");
    EXPECT_EQ((d("0.33") * d("0.33")).toString(), "0.1089");
    // 1.52399025 rounds to 1.5240, which prints without its trailing zero.
    EXPECT_EQ((d("1.2345") * d("1.2345")).toString(), "1.524"); // 1.52399025
}

TEST(Decimal4, SumsStayExact)
{
    Decimal4 total;
    for (int i = 0; i < 10; ++i)
        total += d("0.1");
    EXPECT_EQ(total, d("1"));
    // The double sum is slightly above 0.3 but rounds to four places as 0.3.
    EXPECT_EQ(Decimal4::fromDouble(0.1 + 0.2), d("0.3"));
}

} // namespace

namespace {

// Nothing wraps round: beyond the range there is no value or an error.
TEST(Decimal4Range, OutOfRangeIsNeverWrapped)
{
    // 1e15 is above the largest value, about 9.22e14, so fromDouble throws while tryFromDouble
    // gives an empty result.
    EXPECT_THROW(Decimal4::fromDouble(1e15), std::out_of_range);
    EXPECT_FALSE(Decimal4::tryFromDouble(1e15).has_value());
    EXPECT_FALSE(Decimal4::tryFromDouble(-1e15).has_value());
    EXPECT_FALSE(Decimal4::tryFromDouble(std::numeric_limits<double>::quiet_NaN()).has_value());
    EXPECT_FALSE(Decimal4::tryFromDouble(std::numeric_limits<double>::infinity()).has_value());
    EXPECT_EQ(Decimal4::fromDouble(9e14).toString(), QStringLiteral("900000000000000"));
    EXPECT_EQ(Decimal4::fromDouble(-0.00005).raw(), -1); // half away from zero
    EXPECT_THROW(Decimal4::fromInteger(std::int64_t(1) << 60), std::out_of_range);
    EXPECT_EQ(Decimal4::fromInteger(922337203685477).toString(), QStringLiteral("922337203685477"));

    const Decimal4 max = Decimal4::fromRaw(std::numeric_limits<std::int64_t>::max());
    // The minimum is one ten-thousandth larger in magnitude than the maximum, so negating it
    // cannot fit.
    const Decimal4 min = Decimal4::fromRaw(std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(max.toString(), QStringLiteral("922337203685477.5807"));
    EXPECT_EQ(min.toString(), QStringLiteral("-922337203685477.5808"));
    EXPECT_THROW(max + Decimal4::fromRaw(1), std::out_of_range);
    EXPECT_THROW(min - Decimal4::fromRaw(1), std::out_of_range);
    EXPECT_THROW(-min, std::out_of_range);
    EXPECT_THROW(max * Decimal4::fromInteger(2), std::out_of_range);
    Decimal4 sum = max;
    EXPECT_THROW(sum += Decimal4::fromRaw(1), std::out_of_range);
}

// Money adds up exactly in Decimal4: three lines of 0.1 total 0.3.
TEST(Decimal4Range, SumsAreExact)
{
    Decimal4 total;
    for (int i = 0; i < 3; ++i)
        total += Decimal4::fromDouble(0.1);
    EXPECT_EQ(total, Decimal4::parse("0.3").value());
    EXPECT_EQ(total.toString(), QStringLiteral("0.3"));
}

} // namespace
