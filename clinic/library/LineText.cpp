#include "clinic/library/LineText.h"

#include "platform/db/SqlText.h"
#include "platform/text/Decimal4.h"

namespace {

const QChar kBar = u'|';
const QChar kQuote = u'"';

bool isSeparator(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool endsName(QChar c)
{
    return isDigit(c) || c == u'(' || c == u')' || c == u'（' || c == u'）';
}

// The quoted item starting at text[pos] (a double quote): runs to the closing
// quote, two quotes inside standing for one; an unclosed quote runs to the
// end. pos is left after the closing quote.
QString quotedItem(const QString& text, qsizetype& pos)
{
    QString item;
    ++pos;
    while (pos < text.size()) {
        if (text[pos] == kQuote) {
            if (pos + 1 < text.size() && text[pos + 1] == kQuote) {
                item += kQuote;
                pos += 2;
                continue;
            }
            ++pos;
            return item;
        }
        item += text[pos++];
    }
    return item;
}

QString removeAll(QString text, const QString& part)
{
    if (!part.isEmpty())
        text.remove(part);
    return text;
}

QString lineTextId(const QString& templateId)
{
    return "'" + escapeSql(templateId) + "'";
}

} // namespace

QStringList SplitLineTextItems(const QString& lineText)
{
    QString text = lineText;
    // A NUL ends the text, as it ends a text handed over as characters.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    text.replace(u'｜', kBar);

    QStringList items;
    qsizetype pos = 0;
    while (pos < text.size() && isSeparator(text[pos]))
        ++pos;
    while (pos < text.size()) {
        if (text[pos] == kQuote) {
            items << quotedItem(text, pos);
        } else {
            const qsizetype start = pos;
            while (pos < text.size() && !isSeparator(text[pos]) && text[pos] != kBar)
                ++pos;
            items << text.mid(start, pos - start);
        }
        while (pos < text.size() && isSeparator(text[pos]))
            ++pos;
        if (pos < text.size() && text[pos] == kBar) {
            if (pos + 1 == text.size())
                items << QString(); // a bar at the very end: one empty item
            ++pos;
            while (pos < text.size() && isSeparator(text[pos]))
                ++pos;
        }
    }
    return items;
}

LineTextItem ParseLineTextItem(const QString& item)
{
    LineTextItem line;
    line.source = item;

    qsizetype nameLength = 0;
    while (nameLength < item.size() && !endsName(item[nameLength]))
        ++nameLength;
    line.name = item.left(nameLength);

    QString rest = removeAll(item, line.name);
    rest.remove(u'（');
    rest.remove(u'(');

    qsizetype close = -1;
    for (qsizetype i = 0; i < rest.size() && close < 0; ++i)
        if (rest[i] == u')' || rest[i] == u'）')
            close = i;
    if (close >= 0)
        line.grade = rest.left(close);
    rest = removeAll(rest, line.grade);
    rest.remove(u'）');
    rest.remove(u')');

    qsizetype quantityLength = 0;
    while (quantityLength < rest.size() && (isDigit(rest[quantityLength]) || rest[quantityLength] == u'.'))
        ++quantityLength;
    const QString quantity = rest.left(quantityLength);
    line.unit = removeAll(rest, quantity);
    line.quantity = quantity.isEmpty() ? QStringLiteral("0") : quantity;
    return line;
}

QList<LineTextItem> ParseLineText(const QString& lineText)
{
    QList<LineTextItem> lines;
    const QStringList items = SplitLineTextItems(lineText);
    lines.reserve(items.size());
    for (const QString& item : items)
        lines << ParseLineTextItem(item);
    return lines;
}

QString lineTextItemProblem(const LineTextItem& item, int position)
{
    // A long item is named by its beginning: the message must stay readable.
    const QString source = item.source.size() > 40 ? item.source.left(40) + QStringLiteral("…") : item.source;
    if (!Decimal4::parse(item.quantity))
        return QStringLiteral("药方的第%1项“%2”的数量“%3”不是数字，药方项没有转换。")
            .arg(position)
            .arg(source, item.quantity.left(40));
    // The widths the lines table takes, counted in characters as the engine
    // counts them (a character outside the BMP is one).
    const std::pair<const char*, const QString*> fields[]
        = {{"药品名", &item.name}, {"规格", &item.grade}, {"单位", &item.unit}};
    for (const auto& [column, text] : fields)
        if (text->toUcs4().size() > kLineFieldWidth)
            return QStringLiteral("药方的第%1项“%2”的%3超过%4个字符，药方项没有转换。")
                .arg(position)
                .arg(source, QString::fromUtf8(column))
                .arg(kLineFieldWidth);
    return QString();
}

int ConvertTemplateLineText(Database& db, const QString& templateId, const QString& lineText)
{
    const QList<LineTextItem> items = ParseLineText(lineText);
    QList<Decimal4> quantities;
    for (int i = 0; i < items.size(); ++i) {
        const QString problem = lineTextItemProblem(items[i], i + 1);
        if (!problem.isEmpty())
            throw LineTextError(problem);
        quantities << *Decimal4::parse(items[i].quantity);
    }

    Transaction transaction(db);
    const QVariant existing = db.scalar("select count(*) from 药方从表  where  药方主表ID=" + lineTextId(templateId));
    if (existing.toLongLong() > 0)
        return 0;
    for (int i = 0; i < items.size(); ++i) {
        db.execute(QStringLiteral("insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量) values (?, ?, ?, ?, ?)"),
            {templateId, items[i].name, items[i].grade, items[i].unit, quantities[i].toDouble()});
    }
    transaction.commit();
    return int(items.size());
}

int EnsureTemplateLines(Database& db, const QString& templateId)
{
    const QVariant lineCount = db.scalar("select count(*) from 药方从表  where  药方主表ID=" + lineTextId(templateId));
    if (lineCount.toLongLong() > 0)
        return 0;
    const QString lineText = valueText(db.scalar("select 说明2 from 药方主表  where  ID=?", {templateId}));
    if (lineText.isEmpty())
        return 0;
    return ConvertTemplateLineText(db, templateId, lineText);
}
