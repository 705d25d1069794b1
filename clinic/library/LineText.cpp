#include "clinic/library/LineText.h"

#include "clinic/db/RowIds.h"
#include "clinic/common/NumberLimits.h"
#include "platform/db/SqlText.h"
#include "platform/text/Decimal4.h"

#include <optional>
#include <tuple>

namespace {

const QChar kQuote = u'"';

// What separates items: the bars, the Chinese comma, enumeration comma and
// semicolon, and line breaks.
bool isItemSeparator(QChar c)
{
    return c == u'|' || c == u'｜' || c == u'，' || c == u'、' || c == u'；' || c == u'\n' || c == u'\r';
}

// Blanks: the other characters 1 to 32 and every other space (the
// full-width blank U+3000 among them).
bool isBlank(QChar c)
{
    return !isItemSeparator(c) && ((c.unicode() >= 1 && c.unicode() <= 32) || c.isSpace());
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isOpening(QChar c)
{
    return c == u'(' || c == u'（';
}

bool isClosing(QChar c)
{
    return c == u')' || c == u'）';
}

// Full-width digits and point as ASCII: 黄芪３０克 reads as 黄芪30克.
QString withAsciiDigits(QString text)
{
    for (QChar& c : text) {
        if (c >= u'０' && c <= u'９')
            c = QChar(u'0' + (c.unicode() - u'０'));
        else if (c == u'．')
            c = u'.';
    }
    return text;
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

// The end of the parenthesis opening at text[pos]: the position after its
// closing one, parentheses inside counted, before the next line break (or
// the end). -1 when it does not close there.
qsizetype closingOf(const QString& text, qsizetype pos)
{
    int depth = 0;
    for (; pos < text.size() && text[pos] != u'\n' && text[pos] != u'\r'; ++pos) {
        if (isOpening(text[pos]))
            ++depth;
        else if (isClosing(text[pos]) && --depth == 0)
            return pos + 1;
    }
    return -1;
}

// Splits the text between two separators at its blanks, except the blanks
// next to the dose (after a digit or point, before a digit, point or
// opening parenthesis) and those inside parentheses.
void splitAtBlanks(const QString& chunk, QStringList& items)
{
    QString current;
    qsizetype pos = 0;
    while (pos < chunk.size()) {
        if (isOpening(chunk[pos])) {
            const qsizetype end = closingOf(chunk, pos);
            if (end > 0) {
                current += chunk.mid(pos, end - pos);
                pos = end;
                continue;
            }
        }
        if (!isBlank(chunk[pos])) {
            current += chunk[pos++];
            continue;
        }
        const qsizetype blanks = pos;
        while (pos < chunk.size() && isBlank(chunk[pos]))
            ++pos;
        if (current.isEmpty() || pos == chunk.size())
            continue;
        const QChar before = current.back();
        const QChar after = chunk[pos];
        const bool nextToDose
            = isDigit(before) || before == u'.' || isDigit(after) || after == u'.' || isOpening(after);
        if (nextToDose) {
            current += chunk.mid(blanks, pos - blanks); // kept: the item is shown as written
        } else {
            items << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        items << current;
}

// Without the blanks at either end.
QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

qsizetype skipBlanks(const QString& text, qsizetype pos)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos;
}

// The note in parentheses at text[pos] (an opening parenthesis); pos is left
// after the closing one. No value when it is not closed, or another opening
// parenthesis comes first.
std::optional<QString> noteAt(const QString& text, qsizetype& pos)
{
    const qsizetype start = ++pos;
    while (pos < text.size() && !isClosing(text[pos])) {
        if (isOpening(text[pos]))
            return std::nullopt;
        ++pos;
    }
    if (pos == text.size())
        return std::nullopt;
    const QString note = trimBlanks(text.mid(start, pos - start));
    ++pos;
    return note;
}

// The notes of decoction written after a dose, longest first.
const QStringList& decoctionNotes()
{
    static const QStringList notes{QStringLiteral("研末冲服"), QStringLiteral("煎汤代水"), QStringLiteral("先煎"),
        QStringLiteral("后下"), QStringLiteral("包煎"), QStringLiteral("冲服"), QStringLiteral("烊化"),
        QStringLiteral("另煎"), QStringLiteral("另炖"), QStringLiteral("兑服"), QStringLiteral("久煎"),
        QStringLiteral("吞服"), QStringLiteral("分冲"), QStringLiteral("布包")};
    return notes;
}

bool isDecoctionNote(const QString& text)
{
    return decoctionNotes().contains(text.trimmed());
}

const QString kNotALine = QStringLiteral("不是“药品名(规格)数量单位”的写法");

QString lineTextId(const QString& templateId)
{
    return "'" + escapeSql(templateId) + "'";
}

bool hasConversionTable(Database& db)
{
    return !db.tableColumns(kLineTextConversionTable).isEmpty();
}

} // namespace

QStringList SplitLineTextItems(const QString& lineText)
{
    QString text = lineText;
    // A NUL ends the text, as it ends a text handed over as characters.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    text = withAsciiDigits(text);

    QStringList items;
    QString chunk;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const QChar c = text[pos];
        if (isOpening(c)) {
            // What a closed parenthesis holds stays in its item: separators
            // and blanks too (附子（炮，去皮）30g).
            const qsizetype end = closingOf(text, pos);
            if (end > 0) {
                chunk += text.mid(pos, end - pos);
                pos = end;
                continue;
            }
            chunk += c;
            ++pos;
        } else if (isItemSeparator(c)) {
            splitAtBlanks(chunk, items);
            chunk.clear();
            ++pos;
        } else if (c == kQuote && trimBlanks(chunk).isEmpty()) {
            // A quoted item is taken as it stands, blanks and separators too.
            splitAtBlanks(chunk, items);
            chunk.clear();
            const QString quoted = quotedItem(text, pos);
            if (!trimBlanks(quoted).isEmpty())
                items << quoted;
        } else {
            chunk += c;
            ++pos;
        }
    }
    splitAtBlanks(chunk, items);
    return items;
}

LineTextItem ParseLineTextItem(const QString& item)
{
    LineTextItem line;
    line.source = item;
    const QString text = trimBlanks(withAsciiDigits(item));

    // The name runs to the first digit, parenthesis or point before a digit.
    qsizetype pos = 0;
    while (pos < text.size() && !isDigit(text[pos]) && !isOpening(text[pos]) && !isClosing(text[pos])
        && !(text[pos] == u'.' && pos + 1 < text.size() && isDigit(text[pos + 1])))
        ++pos;
    line.name = trimBlanks(text.left(pos));
    if (line.name.isEmpty()) {
        line.fault = QStringLiteral("没有药品名");
        return line;
    }

    pos = skipBlanks(text, pos);
    if (pos < text.size() && isOpening(text[pos])) {
        const std::optional<QString> grade = noteAt(text, pos);
        if (!grade) {
            line.fault = QStringLiteral("的括号没有配对");
            return line;
        }
        line.grade = *grade;
        pos = skipBlanks(text, pos);
    }

    const qsizetype quantityStart = pos;
    while (pos < text.size() && (isDigit(text[pos]) || text[pos] == u'.'))
        ++pos;
    line.quantity = text.mid(quantityStart, pos - quantityStart);
    if (line.quantity.isEmpty()) {
        line.fault
            = pos < text.size() && isClosing(text[pos]) ? QStringLiteral("的括号没有配对") : QStringLiteral("没有数量");
        return line;
    }
    const std::optional<Decimal4> quantity = Decimal4::parse(line.quantity);
    if (!quantity) {
        line.fault = QStringLiteral("的数量“") + line.quantity.left(40) + QStringLiteral("”不是数字");
        return line;
    }
    if (!clinic::quantityRange().contains(*quantity)) {
        line.fault = QStringLiteral("的数量超过") + clinic::quantityRange().max.toString();
        return line;
    }

    // The unit runs to a note or the end; it holds no digit or parenthesis.
    pos = skipBlanks(text, pos);
    const qsizetype unitStart = pos;
    while (pos < text.size() && !isOpening(text[pos]))
        ++pos;
    line.unit = trimBlanks(text.mid(unitStart, pos - unitStart));
    std::tie(line.unit, line.note) = SplitUnitNote(line.unit);
    for (const QChar c : std::as_const(line.unit))
        if (isDigit(c) || isClosing(c)) {
            line.fault = kNotALine;
            return line;
        }
    if (line.unit.isEmpty()) {
        line.fault = QStringLiteral("没有单位");
        return line;
    }

    // A note after the dose is the 规格: 附子90g(炮).
    if (pos < text.size()) {
        if (!line.grade.isEmpty()) {
            line.fault = QStringLiteral("有两个括号");
            return line;
        }
        const std::optional<QString> grade = noteAt(text, pos);
        if (!grade) {
            line.fault = QStringLiteral("的括号没有配对");
            return line;
        }
        // 30g（先煎）: a note of decoction is the 备注.
        if (line.note.isEmpty() && isDecoctionNote(*grade))
            line.note = *grade;
        else
            line.grade = *grade;
        if (skipBlanks(text, pos) < text.size())
            line.fault = kNotALine;
    }
    return line;
}

std::pair<QString, QString> SplitUnitNote(const QString& unit)
{
    for (const QString& note : decoctionNotes())
        if (unit.endsWith(note) && unit.size() > note.size()) {
            const QString rest = trimBlanks(unit.left(unit.size() - note.size()));
            if (!rest.isEmpty())
                return {rest, note};
        }
    return {unit, QString()};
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
    // Every message is built in one step, so that a "%1" inside the item is
    // shown as written.
    const QString source = item.source.size() > 40 ? item.source.left(40) + QStringLiteral("…") : item.source;
    const QString named = QStringLiteral("药方的第%1项“%2”").arg(QString::number(position), source);
    const QString notConverted = QStringLiteral("，药方项没有转换。");
    if (!item.fault.isEmpty())
        return named + item.fault + notConverted;
    // The widths the lines table takes, counted in characters as the engine
    // counts them (a character outside the BMP is one).
    const std::pair<const char*, const QString*> fields[]
        = {{"药品名", &item.name}, {"规格", &item.grade}, {"单位", &item.unit}};
    for (const auto& [column, text] : fields)
        if (text->toUcs4().size() > kLineFieldWidth)
            return named + QStringLiteral("的") + QString::fromUtf8(column) + QStringLiteral("超过")
                + QString::number(kLineFieldWidth) + QStringLiteral("个字符") + notConverted;
    return QString();
}

bool TemplateLineTextConverted(Database& db, const QString& templateId)
{
    if (!hasConversionTable(db))
        return false;
    return db.scalar("select count(*) from 药方项转换表 where 药方主表ID=?", {templateId}).toLongLong() > 0;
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
    if (existing.toLongLong() > 0 || TemplateLineTextConverted(db, templateId))
        return 0;
    for (int i = 0; i < items.size(); ++i) {
        db.execute(
            QStringLiteral("insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量, 备注) values (?, ?, ?, ?, ?, ?)"),
            {templateId, items[i].name, items[i].grade, items[i].unit, quantities[i].toDouble(),
                items[i].note.isEmpty() ? QVariant() : QVariant(items[i].note)});
    }
    db.execute(QStringLiteral("insert into 药方项转换表 (药方主表ID, 项数) values (?, ?)"), {templateId, items.size()});
    transaction.commit();
    return int(items.size());
}

int EnsureTemplateLines(Database& db, const QString& templateId)
{
    if (TemplateLineTextConverted(db, templateId))
        return 0;
    const QVariant lineCount = db.scalar("select count(*) from 药方从表  where  药方主表ID=" + lineTextId(templateId));
    if (lineCount.toLongLong() > 0)
        return 0;
    const std::optional<qint64> id = rowIdOfText(templateId);
    if (!id)
        return 0;
    const QString lineText = valueText(db.scalar("select 说明2 from 药方主表  where  ID=?", {*id}));
    if (trimBlanks(lineText).isEmpty())
        return 0;
    return ConvertTemplateLineText(db, templateId, lineText);
}
