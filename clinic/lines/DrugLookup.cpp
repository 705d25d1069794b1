/*
 * Looks up drugs by a typed input code and orders the resulting choice list. LookupInputCode first
 * fills any missing input codes. It then selects the drugs whose code starts with the typed one,
 * together with how many of them share each name, and adds the drugs whose full pinyin reading
 * starts with the code. Last, it ranks the list using the year's dispensing counts held in
 * DrugUseCounts, which are keyed by trimmed name, 规格 and 单位. fillLineFromDrug writes a chosen
 * match into the current line.
 */
#include "clinic/lines/DrugLookup.h"

#include "clinic/common/InputCode.h"
#include "clinic/db/LikePattern.h"
#include "clinic/db/RowIds.h"
#include "clinic/lines/LineTypes.h"
#include "platform/data/DataSet.h"
#include "platform/db/SqlText.h"
#include "platform/text/Pinyin.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// The initializer follows InputCodeMatch's field order: id, name, grade, unit, selling price,
// stock, input code, then the caller's same-name count.
InputCodeMatch matchOf(const Row& row, int sameNameCount)
{
    return {row.text(QStringLiteral("ID")), row.text(QStringLiteral("药品名")), row.text(QStringLiteral("规格")),
        row.text(QStringLiteral("单位")), row.decimal(QStringLiteral("卖出单价")),
        row.decimal(QStringLiteral("库存量")), row.text(QStringLiteral("输入码")), sameNameCount};
}

QString useKey(const QString& name, const QString& grade, const QString& unit)
{
    // The separator keeps the three parts apart, so ("ab","c") and ("a","bc") give different keys;
    // trimming makes "片 " and "片" one key.
    return name.trimmed() + QChar(0x1f) + grade.trimmed() + QChar(0x1f) + unit.trimmed();
}

} // namespace

QString InputCodeMatch::caption() const
{
    // A count of 1 means the name alone identifies the drug; otherwise the caption adds 规格 and 单位
    // to tell the same-name drugs apart.
    if (sameNameCount == 1)
        return name;
    return name + QLatin1Char(',') + grade + QLatin1Char(',') + unit;
}

int DrugUseCounts::countOf(const QString& name, const QString& grade, const QString& unit) const
{
    // A drug never dispensed has no key and counts 0.
    return m_counts.value(useKey(name, grade, unit));
}

void DrugUseCounts::add(const QString& name, const QString& grade, const QString& unit, int count)
{
    // operator[] inserts 0 for a new key, so repeated adds for one drug sum.
    m_counts[useKey(name, grade, unit)] += count;
}

void DrugUseCounts::addRow(const Row& row)
{
    // Column c is the count(*) of that group, one count per dispensed line.
    add(row.text(QStringLiteral("药品名")), row.text(QStringLiteral("规格")), row.text(QStringLiteral("单位")),
        int(row.integer(QStringLiteral("c"))));
}

QString BuildDrugUseQuery(const QDate& today)
{
    // 日期 is text "yyyy-mm-dd hh:mm": the day one year back sorts before
    // every time of that day.
    const QString from = today.addYears(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // Only lines of prescriptions with a non-empty 单据号 count; 药方从表 holds its master's ID as text,
    // so the master's ID is cast to text before comparing.
    return QStringLiteral("select b.药品名, b.规格, b.单位, count(*) as c from 药方主表 a, 药方从表 b"
                          " where a.日期 >= '")
        + escapeSql(from)
        + QStringLiteral("' and a.单据号 <> '' and b.药方主表ID = cast(a.ID as text)"
                         " group by b.药品名, b.规格, b.单位");
}

DrugUseCounts LoadDrugUseCounts(Database& db, const QDate& today)
{
    DrugUseCounts uses;
    for (const Row& row : db.query(BuildDrugUseQuery(today)).rows)
        uses.addRow(row);
    return uses;
}

QString BuildInputCodeQuery(const QString& code)
{
    // Both subqueries use the same pattern, so c counts only the matching drugs of each name and
    // not all the drugs with that name.
    const QString prefix = likePattern(QString(), code, QStringLiteral("%"));
    // By name, then as entered: the order the file's engine gave unasked.
    return QStringLiteral("select a.*,b.c from (   select 药品表.* from 药品表  where 输入码 like ") + prefix
        + QStringLiteral(" ) as a,(   select 药品名,count(*) as c from 药品表  where 输入码 like ") + prefix
        + QStringLiteral(" group by 药品名) as b where a.药品名=b.药品名 order by b.药品名, a.ID");
}

QString inputCodeOfTyped(const QString& typed)
{
    return typed.trimmed().toUpper();
}

void rankInputCodeMatches(QList<InputCodeMatch>& matches, const QString& code, const DrugUseCounts& uses)
{
    // Each drug, and the drug name it belongs to: a name's grades stand
    // together, the name ranked by the best of them.
    struct Key
    {
        // Set when the drug's input code equals the code, ignoring case.
        bool exact = false;
        int uses = 0;
        // Set when 库存量 is above zero.
        bool inStock = false;
        QString code;
    };
    QHash<QString, Key> drugs;
    QHash<QString, Key> names;
    for (const InputCodeMatch& match : std::as_const(matches)) {
        const Key drug{match.inputCode.compare(code, Qt::CaseInsensitive) == 0,
            uses.countOf(match.name, match.grade, match.unit), match.stock > Decimal4(), match.inputCode.toUpper()};
        drugs.insert(match.id, drug);
        // A name's key merges its drugs' keys: exact if any is exact, the highest use, in stock if
        // any is, and the smallest code. For example, grades used 3 and 7 times, one of them in
        // stock, give the name 7 uses and in stock.
        auto name = names.find(match.name);
        if (name == names.end()) {
            names.insert(match.name, drug);
            continue;
        }
        name->exact = name->exact || drug.exact;
        name->uses = std::max(name->uses, drug.uses);
        name->inStock = name->inStock || drug.inStock;
        name->code = std::min(name->code, drug.code);
    }
    // Exact code first, then more use, then what is in stock, then pinyin order.
    auto before = [](const Key& a, const Key& b) -> std::optional<bool> {
        if (a.exact != b.exact)
            return a.exact;
        if (a.uses != b.uses)
            return a.uses > b.uses;
        if (a.inStock != b.inStock)
            return a.inStock;
        return std::nullopt;
    };
    std::stable_sort(matches.begin(), matches.end(), [&](const InputCodeMatch& a, const InputCodeMatch& b) {
        // Different names compare only by their name keys, then the code, then the name, so all
        // grades of one name stay together.
        if (a.name != b.name) {
            const Key& na = names[a.name];
            const Key& nb = names[b.name];
            if (const std::optional<bool> first = before(na, nb))
                return *first;
            if (na.code != nb.code)
                return na.code < nb.code;
            return a.name < b.name;
        }
        // Within one name, each drug compares by its own key; drugs equal in all of these keep the
        // query's order, because the sort is stable.
        const Key& da = drugs[a.id];
        const Key& db = drugs[b.id];
        if (const std::optional<bool> first = before(da, db))
            return *first;
        return da.code < db.code;
    });
}

// scalar() gives an invalid value when no row matches, so any missing code makes this true.
bool hasMissingInputCodes(Database& db)
{
    // A blank code sorts before "!", so the range test lets the index on
    // 输入码 answer; trim() then keeps exactly the blank ones.
    return db
        .scalar(QStringLiteral("select 1 from 药品表 where 输入码 is null"
                               " or (输入码 < '!' and trim(输入码)='') limit 1"))
        .isValid();
}

bool readsAsFullPinyin(const QString& name, const QString& code)
{
    // One letter is too short to count as a reading; the comparison ignores case.
    return code.size() >= 2 && PinyinFull(name).startsWith(code, Qt::CaseInsensitive);
}

void addFullPinyinMatches(Database& db, const QString& code, QList<InputCodeMatch>& matches)
{
    // Only letters can be a reading; a name's reading begins with the first
    // letter of its input code, so the index on 输入码 narrows the search.
    if (code.size() < 2
        || !std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c >= u'A' && c <= u'Z'; }))
        return;
    // The IDs already found keep a drug matched by both its code and its reading from appearing
    // twice.
    QSet<QString> found;
    for (const InputCodeMatch& match : std::as_const(matches))
        found.insert(match.id);
    // Every drug whose input code shares the first letter is read, in name and ID order, and the
    // reading test is made in code.
    const RowSet rows = db.query(QStringLiteral("select * from 药品表 where 输入码 like ")
        + likePattern(QString(), code.left(1), QStringLiteral("%")) + QStringLiteral(" order by 药品名, ID"));
    bool added = false;
    for (const Row& row : rows.rows)
        if (!found.contains(row.text(QStringLiteral("ID"))) && readsAsFullPinyin(row.text(QStringLiteral("药品名")), code)) {
            // A same-name count of 1 is temporary; it is recounted below once anything has been
            // added.
            matches << matchOf(row, 1);
            added = true;
        }
    // With nothing added, the counts from the SQL c stay.
    if (!added)
        return;
    // How many of the found drugs share each name, over the whole list now.
    QHash<QString, int> sameName;
    for (const InputCodeMatch& match : std::as_const(matches))
        ++sameName[match.name];
    for (InputCodeMatch& match : matches)
        match.sameNameCount = sameName.value(match.name);
}

QList<InputCodeMatch> LookupInputCode(Database& db, const QString& typed, const DrugUseCounts& uses)
{
    if (hasMissingInputCodes(db))
        FillMissingInputCodes(db);
    const QString code = inputCodeOfTyped(typed);
    const RowSet rows = db.query(BuildInputCodeQuery(code));
    QList<InputCodeMatch> matches;
    matches.reserve(rows.size());
    for (const Row& row : rows.rows)
        matches << matchOf(row, int(row.integer(QStringLiteral("c"))));
    addFullPinyinMatches(db, code, matches);
    rankInputCodeMatches(matches, code, uses);
    return matches;
}

std::optional<InputCodeMatch> inputCodeChoice(Database& db, const QString& drugId)
{
    // An ID that is not a row number, or a row that is gone, gives no value.
    const std::optional<qint64> id = rowIdOfText(drugId);
    if (!id)
        return std::nullopt;
    const RowSet rows = db.query(QStringLiteral("select * from 药品表  where ID=?"), {*id});
    if (rows.size() != 1)
        return std::nullopt;
    return matchOf(rows[0], 1);
}

void fillLineFromDrug(DataSet& lines, const InputCodeMatch& drug, LinePricing pricing)
{
    lines.setValue(LineColumn::Name, drug.name);
    lines.setValue(LineColumn::Grade, drug.grade);
    lines.setValue(LineColumn::Unit, drug.unit);
    // The quantity always starts at 1; an unpriced line leaves its 单价 column untouched.
    lines.setValue(LineColumn::Quantity, QVariant::fromValue(Decimal4::fromInteger(1)));
    if (pricing == LinePricing::Priced)
        lines.setValue(LineColumn::Price, QVariant::fromValue(drug.sellingPrice));
}
