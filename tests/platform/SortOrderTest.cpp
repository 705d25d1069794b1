/*
 * SortOrder returns indexes into a list of values in sorted order, and these tests read the values
 * back in that order. The expected lists put nulls first, then numbers by value, then texts, with
 * Chinese sorted by pinyin and Latin sorted without regard to case. Values that compare equal keep
 * their original relative order in both directions, and a descending sort reverses the groups.
 */
#include "platform/data/SortOrder.h"

#include <gtest/gtest.h>

namespace {

// A null prints as <null> so that it cannot be confused with the empty string in the same list.
QStringList sorted(const std::vector<QVariant>& values, bool ascending)
{
    QStringList out;
    for (int i : SortOrder(values, ascending)) {
        const QVariant& v = values[size_t(i)];
        out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
    }
    return out;
}

struct SortCase
{
    const char* what;
    std::vector<QVariant> values;
    bool ascending;
    QStringList expected;
};

TEST(SortOrder, ChineseLatinNumbersAndNulls)
{
    const SortCase cases[] = {
        {"Chinese by pinyin, not by code point", {"川芎", "白术", "阿胶"}, true, {"阿胶", "白术", "川芎"}},
        {"more drug names", {"黄芪", "人参", "甘草", "当归", "白芍"}, true, {"白芍", "当归", "甘草", "黄芪", "人参"}},
        {"Latin without regard to case", {"beta", "Alpha", "alpha2", "Beta1"}, true,
            {"Alpha", "alpha2", "beta", "Beta1"}},
        {"equal apart from case keep their order", {"b", "AB", "ab", "Ab"}, true, {"AB", "ab", "Ab", "b"}},
        {"numbers as numbers", {qint64(12), 5.5, qint64(5), 120.0, -1.0}, true, {"-1", "5", "5.5", "12", "120"}},
        {"nulls first, then numbers, then texts", {"甘草", QVariant(), qint64(3), "", QVariant(), 1.5}, true,
            {"<null>", "<null>", "1.5", "3", "", "甘草"}},
        {"descending reverses", {"川芎", QVariant(), "阿胶", "白术"}, false, {"川芎", "白术", "阿胶", "<null>"}},
        {"descending keeps equals in order", {"A1", "a", "b", "A"}, false, {"b", "A1", "a", "A"}},
        {"names with repeats", {"张三", "李四", "张三", "王五", "李四"}, true,
            {"李四", "李四", "王五", "张三", "张三"}},
        {"empty", {}, true, {}},
    };
    for (const SortCase& c : cases)
        EXPECT_EQ(sorted(c.values, c.ascending), c.expected) << c.what;
}

TEST(SortOrder, EqualValuesKeepTheirPositions)
{
    const std::vector<QVariant> values{"乙", "甲", "乙", "甲"};
    // Sorted by pinyin, 甲 (jia) comes before 乙 (yi). Ascending therefore gives the 甲 indexes 1 and
    // 3, then the 乙 indexes 0 and 2. Descending gives 0 and 2, then 1 and 3. Within each pair, the
    // original order is kept.
    EXPECT_EQ(SortOrder(values, true), (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(SortOrder(values, false), (std::vector<int>{0, 2, 1, 3}));
}

} // namespace
