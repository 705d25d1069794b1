// Decimal4::parse on any text: never crashes, accepts exactly the plain
// decimal numbers that fit, gives the value an independent digit-by-digit
// reading gives (half to even beyond the fourth decimal), and prints texts
// that parse back to the same value.
#include "fuzz/FuzzTarget.h"
#include "platform/text/Decimal4.h"

#include <QRegularExpression>
#include <limits>
#include <optional>

namespace {

enum class Expect { Refused, Value, Either };

struct Reference
{
    Expect expect = Expect::Refused;
    std::int64_t raw = 0;
};

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads the text as [sign] digits [. digits] with schoolbook arithmetic.
Reference referenceOf(const QString& input)
{
    QString text = input.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+'))) {
        negative = text[0] == QLatin1Char('-');
        text.remove(0, 1);
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return {};
    for (const QString& part : {whole, fraction})
        for (QChar c : part)
            if (!isDigit(c))
                return {};
    if (fraction.size() > 30)
        return {}; // refused on purpose: no one types that many decimals
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // The parser caps its digits near 2^100 (31 digits); beyond that it may refuse.
    const bool mayRefuse = whole.size() + fraction.size() > 30;
    if (whole.size() > 16)
        return {mayRefuse ? Expect::Either : Expect::Refused, 0};
    const QString kept = (whole + fraction.left(4).leftJustified(4, QLatin1Char('0')));
    const QString rest = fraction.mid(4);
    __int128 raw = 0;
    for (QChar c : kept)
        raw = raw * 10 + (c.unicode() - '0');
    if (!rest.isEmpty()) {
        const int first = rest[0].unicode() - '0';
        const bool tail = rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
        if (first > 5 || (first == 5 && (tail || raw % 2 != 0)))
            ++raw;
    }
    if (raw > std::numeric_limits<std::int64_t>::max())
        return {mayRefuse ? Expect::Either : Expect::Refused, 0};
    return {mayRefuse ? Expect::Either : Expect::Value, negative ? -std::int64_t(raw) : std::int64_t(raw)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    const std::optional<Decimal4> value = Decimal4::parse(text);
    const Reference ref = referenceOf(text);
    const QString shown = QStringLiteral("input \"%1\"").arg(text);

    if (ref.expect == Expect::Refused)
        FUZZ_CHECK(!value, shown + QStringLiteral(" parsed as ") + value->toString());
    if (ref.expect == Expect::Value)
        FUZZ_CHECK(value && value->raw() == ref.raw,
            shown
                + QStringLiteral(" expected raw %1, got %2")
                      .arg(ref.raw)
                      .arg(value ? QString::number(value->raw()) : QStringLiteral("nothing")));
    if (ref.expect == Expect::Either && value)
        FUZZ_CHECK(value->raw() == ref.raw, shown + QStringLiteral(" wrong value ") + value->toString());
    if (!value)
        return 0;

    static const QRegularExpression shortest(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]{0,3}[1-9])?$"));
    static const QRegularExpression money(QStringLiteral("^-?[0-9]+\\.[0-9]{2}$"));
    const QString printed = value->toString();
    FUZZ_CHECK(shortest.match(printed).hasMatch(), shown + QStringLiteral(" printed ") + printed);
    FUZZ_CHECK(Decimal4::parse(printed) == value, shown + QStringLiteral(" printed ") + printed);
    FUZZ_CHECK(money.match(value->toMoneyText()).hasMatch(), shown + QStringLiteral(" money ") + value->toMoneyText());
    // Amounts travel through the database as doubles; those below 2^48
    // ten-thousandths (about 28 billion) come back exactly.
    const std::int64_t magnitude = value->raw() < 0 ? -value->raw() : value->raw();
    if (magnitude < (std::int64_t(1) << 48))
        FUZZ_CHECK(Decimal4::fromDouble(value->toDouble()) == *value, shown + QStringLiteral(" through a double"));
    return 0;
}
