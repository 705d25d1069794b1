/*
 * Builds each range of typeable numbers once, on its first call, as a function-local static, so
 * every caller shares one NumberRange. Each bound is parsed from a fixed decimal text into a
 * Decimal4.
 */
#include "clinic/common/NumberLimits.h"

namespace clinic {

namespace {

Decimal4 number(const char* text)
{
    return *Decimal4::parse(QString::fromLatin1(text));
}

} // namespace

const NumberRange& quantityRange()
{
    static const NumberRange range{number("-99999.9999"), number("99999.9999")};
    return range;
}

const NumberRange& countRange()
{
    static const NumberRange range{Decimal4(), number("99999.9999")};
    return range;
}

const NumberRange& priceRange()
{
    static const NumberRange range{number("-99999.9999"), number("99999.9999")};
    return range;
}

const NumberRange& dosesRange()
{
    static const NumberRange range{number("1"), number("9999"), true};
    return range;
}

const NumberRange& feeRange()
{
    static const NumberRange range{number("0"), number("99999999.99"), false, 2};
    return range;
}

} // namespace clinic
