/*
 * Computes a stable permutation that sorts one column's values. Each value becomes a Key holding a
 * kind and a number. Texts are first deduplicated through a hash, each distinct text gets one
 * collation sort key, and the distinct texts are sorted and ranked. The rank then replaces the
 * text, so the final stable sort compares only kinds and doubles.
 */
#include "platform/data/SortOrder.h"

#include "platform/db/Row.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace {

// The enumerator values are the order of the kinds: the comparator checks kind first, so every
// null precedes every number and every number precedes every text.
enum Kind : int { Null = 0, Number = 1, Text = 2 };

struct Key
{
    Kind kind = Null;
    double number = 0; // the value, or the text's rank among the distinct texts
};

Kind kindOf(const QVariant& v)
{
    if (v.isNull())
        return Null;
    // Anything non-null that isNumberValue rejects, blobs included, is ranked as text through
    // toString().
    return isNumberValue(v) ? Number : Text;
}

QCollator chineseCollator()
{
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    // Case-insensitive comparison makes "Ab" and "aB" collate equal, which the ranking pass turns
    // into a shared rank.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

std::vector<int> SortOrder(const std::vector<QVariant>& values, bool ascending)
{
    const size_t n = values.size();
    std::vector<Key> keys(n);
    // Distinct texts, each ranked once by its collation key.
    QHash<QString, int> distinctIndex;
    // At most 65 536 buckets are reserved up front, so a huge column does not preallocate one per
    // row; the hash grows past that when needed.
    distinctIndex.reserve(qsizetype(std::min<size_t>(n, 1 << 16)));
    std::vector<QString> distinct;
    std::vector<int> textOf(n, -1);
    for (size_t i = 0; i < n; ++i) {
        const QVariant& v = values[i];
        keys[i].kind = kindOf(v);
        if (keys[i].kind == Number) {
            keys[i].number = v.toDouble();
        } else if (keys[i].kind == Text) {
            const QString text = v.toString();
            auto it = distinctIndex.constFind(text);
            if (it == distinctIndex.cend()) {
                it = distinctIndex.insert(text, int(distinct.size()));
                distinct.push_back(text);
            }
            // textOf maps a row to its distinct text's index; -1 marks nulls and numbers, which
            // the rank pass skips.
            textOf[i] = it.value();
        }
    }
    if (!distinct.empty()) {
        const QCollator collator = chineseCollator();
        std::vector<QCollatorSortKey> sortKeys;
        sortKeys.reserve(distinct.size());
        for (const QString& text : distinct)
            sortKeys.push_back(collator.sortKey(text));
        std::vector<int> byKey(distinct.size());
        std::iota(byKey.begin(), byKey.end(), 0);
        std::sort(byKey.begin(), byKey.end(),
            [&](int a, int b) { return sortKeys[size_t(a)].compare(sortKeys[size_t(b)]) < 0; });
        // Texts that collate equal ("Ab" and "aB") share a rank.
        std::vector<int> rank(distinct.size());
        int current = 0;
        for (size_t i = 0; i < byKey.size(); ++i) {
            // Consecutive equal keys keep the current rank: sorted distinct texts "a", "A", "b"
            // get ranks 0, 0, 1.
            if (i > 0 && sortKeys[size_t(byKey[i - 1])].compare(sortKeys[size_t(byKey[i])]) != 0)
                ++current;
            rank[size_t(byKey[i])] = current;
        }
        for (size_t i = 0; i < n; ++i)
            if (textOf[i] >= 0)
                keys[i].number = rank[size_t(textOf[i])];
    }

    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    auto less = [&keys](int a, int b) {
        const Key& x = keys[size_t(a)];
        const Key& y = keys[size_t(b)];
        return x.kind != y.kind ? x.kind < y.kind : x.number < y.number;
    };
    if (ascending)
        std::stable_sort(order.begin(), order.end(), less);
    else
        std::stable_sort(order.begin(), order.end(), [&less](int a, int b) { return less(b, a); });
    // For values [3, null, "b", 1], ascending gives kinds 1,0,2,1 and order [1,3,0,2]; descending
    // gives [2,0,3,1].
    return order;
}
