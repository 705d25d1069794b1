/*
 * Input-code lookup for drug names: LookupInputCode first fills any missing codes, then runs
 * BuildInputCodeQuery on the trimmed, upper-case code. Each row becomes an InputCodeMatch that
 * carries how many of the found drugs share its name, and caption uses that count. inputCodeChoice
 * re-reads one chosen drug by ID, and fillLineFromDrug copies a match into the current line.
 */
#include "clinic/prescription/LineSources.h"

#include "clinic/common/InputCode.h"
#include "clinic/db/LikePattern.h"
#include "clinic/db/RowIds.h"
#include "clinic/prescription/PrescriptionTypes.h"
#include "platform/data/DataSet.h"

namespace {

InputCodeMatch matchOf(const Row& row, int sameNameCount)
{
    return {row.text(QStringLiteral("ID")), row.text(QStringLiteral("药品名")), row.text(QStringLiteral("规格")),
        row.text(QStringLiteral("单位")), row.decimal(QStringLiteral("卖出单价")), sameNameCount};
}

} // namespace

QString InputCodeMatch::caption() const
{
    // A name found only once needs no 规格 and 单位 to tell the entries apart.
    if (sameNameCount == 1)
        return name;
    return name + QLatin1Char(',') + grade + QLatin1Char(',') + unit;
}

QString BuildInputCodeQuery(const QString& code)
{
    // The same pattern text is spliced into both subqueries, so each count c is taken over exactly
    // the rows that are listed.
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

bool hasMissingInputCodes(Database& db)
{
    // A blank code sorts before "!", so the range test lets the index on
    // 输入码 answer; trim() then keeps exactly the blank ones.
    return db
        .scalar(QStringLiteral("select 1 from 药品表 where 输入码 is null"
                               " or (输入码 < '!' and trim(输入码)='') limit 1"))
        .isValid();
}

QList<InputCodeMatch> LookupInputCode(Database& db, const QString& typed)
{
    if (hasMissingInputCodes(db))
        FillMissingInputCodes(db);
    const RowSet rows = db.query(BuildInputCodeQuery(inputCodeOfTyped(typed)));
    QList<InputCodeMatch> matches;
    matches.reserve(rows.size());
    for (const Row& row : rows.rows)
        matches << matchOf(row, int(row.integer(QStringLiteral("c"))));
    return matches;
}

std::optional<InputCodeMatch> inputCodeChoice(Database& db, const QString& drugId)
{
    // An ID text that is not a row id gives no match and runs no query.
    const std::optional<qint64> id = rowIdOfText(drugId);
    if (!id)
        return std::nullopt;
    const RowSet rows = db.query(QStringLiteral("select * from 药品表  where ID=?"), {*id});
    // No row means the drug was deleted after the menu was built; the count is 1 because only this
    // drug is at hand.
    if (rows.size() != 1)
        return std::nullopt;
    return matchOf(rows[0], 1);
}

void fillLineFromDrug(DataSet& lines, const InputCodeMatch& drug)
{
    lines.setValue(LineColumn::Name, drug.name);
    lines.setValue(LineColumn::Grade, drug.grade);
    lines.setValue(LineColumn::Unit, drug.unit);
    // A fresh line gets 数量 1, which passes lineProblem's non-zero check, and the drug's catalogue
    // price.
    lines.setValue(LineColumn::Quantity, QVariant::fromValue(Decimal4::fromInteger(1)));
    lines.setValue(LineColumn::Price, QVariant::fromValue(drug.sellingPrice));
}
