// The line text of a library template on any text: ParseLineText never
// crashes, gives one item per split item, never an empty item, and each
// item that reads has the fields the reading promises (a name free of
// digits and parentheses, a quantity of digits and points within range, a
// unit). The conversion writes every line or none: on a scratch database a
// text either converts into exactly its items, with its record in
// 药方项转换表, or is refused with a message and writes nothing.
#include "clinic/db/ClinicSchema.h"
#include "clinic/library/LineText.h"
#include "fuzz/FuzzTarget.h"
#include "platform/db/Database.h"
#include "platform/text/Decimal4.h"

namespace {

// Full-width digits read as ASCII ones; other digits ("٣") are part of a name.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isParenthesis(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char(')') || c == QChar(0xFF08) || c == QChar(0xFF09);
}

Database& scratch()
{
    static Database db = [] {
        Database d = Database::openInMemory();
        createClinicSchema(d);
        d.execute(QStringLiteral("insert into 药方主表 (ID, 类别ID, 药方名) values (1, '3', '模糊测试')"));
        return d;
    }();
    return db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    const QList<LineTextItem> items = ParseLineText(text);
    const QString shown = QStringLiteral("line text \"%1\"").arg(text);
    FUZZ_CHECK(items.size() == SplitLineTextItems(text).size(), shown);
    bool convertible = true;
    for (int i = 0; i < items.size(); ++i) {
        const LineTextItem& item = items[i];
        FUZZ_CHECK(!item.source.trimmed().isEmpty(), shown + QStringLiteral(": an empty item"));
        for (QChar c : item.name)
            FUZZ_CHECK(!isDigit(c) && !isParenthesis(c), shown + QStringLiteral(": name ") + item.name);
        for (QChar c : item.quantity)
            FUZZ_CHECK(isDigit(c) || c == QLatin1Char('.'), shown + QStringLiteral(": quantity ") + item.quantity);
        const QString problem = lineTextItemProblem(item, i + 1);
        FUZZ_CHECK(item.fault.isEmpty() || !problem.isEmpty(), shown + QStringLiteral(": ") + item.fault);
        if (problem.isEmpty()) {
            FUZZ_CHECK(!item.name.isEmpty() && !item.unit.isEmpty(), shown + QStringLiteral(": ") + item.source);
            const std::optional<Decimal4> quantity = Decimal4::parse(item.quantity);
            FUZZ_CHECK(quantity && *quantity <= *Decimal4::parse(QStringLiteral("99999.9999")),
                shown + QStringLiteral(": ") + item.quantity);
        } else {
            convertible = false;
        }
    }

    // The conversion, on long texts only now and then: it writes a row per item.
    if (items.size() > 200)
        return 0;
    Database& db = scratch();
    int written = -1;
    try {
        written = ConvertTemplateLineText(db, QStringLiteral("1"), text);
    } catch (const LineTextError& error) {
        FUZZ_CHECK(!convertible, shown + QStringLiteral(": refused although every item reads"));
        FUZZ_CHECK(!error.message().isEmpty(), shown);
    }
    const RowSet rows
        = db.query(QStringLiteral("select 药品名, 规格, 单位, 数量 from 药方从表 where 药方主表ID = '1' order by ID"));
    const bool recorded
        = db.scalar(QStringLiteral("select count(*) from 药方项转换表 where 药方主表ID = '1'")).toInt() == 1;
    if (written < 0) {
        FUZZ_CHECK(rows.rows.empty() && !recorded, shown + QStringLiteral(": a refused text left lines"));
        return 0;
    }
    FUZZ_CHECK(convertible, shown + QStringLiteral(": converted although an item does not read"));
    FUZZ_CHECK(recorded, shown + QStringLiteral(": converted without its record"));
    FUZZ_CHECK(written == items.size() && qsizetype(rows.rows.size()) == items.size(),
        shown + QStringLiteral(": %1 items, %2 written, %3 rows").arg(items.size()).arg(written).arg(rows.rows.size()));
    for (int i = 0; i < items.size(); ++i) {
        const Row& row = rows.rows[i];
        FUZZ_CHECK(row.text(QStringLiteral("药品名")) == items[i].name
                && row.text(QStringLiteral("规格")) == items[i].grade
                && row.text(QStringLiteral("单位")) == items[i].unit,
            shown + QStringLiteral(": line %1 reads back differently").arg(i + 1));
    }
    db.execute(QStringLiteral("delete from 药方从表"));
    db.execute(QStringLiteral("delete from 药方项转换表"));
    return 0;
}
