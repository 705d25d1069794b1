/*
 * Reads the text in one pass, one character at a time, with two flags: `quoted` while inside a
 * quoted field, and `closed` once that field's closing quote is read. Commas end a field and line
 * breaks end a record through endRecord. `malformed` decides what happens at an ill-formed place:
 * with a `problem` it records the place, empties the result and makes the caller return nothing.
 * Without one it lets reading carry on, keeping the odd character in the field.
 */
#include "platform/text/CsvReader.h"

QList<CsvRecord> readCsvRecords(const QString& text, CsvProblem* problem)
{
    QList<CsvRecord> records;
    CsvRecord record{1, {}};
    QString field;
    bool quoted = false;
    bool closed = false; // the field's closing quote was read
    int line = 1;
    int quoteLine = 0; // the line the open quote is on
    const int n = int(text.size());
    auto endRecord = [&] {
        record.fields << field;
        records << record;
        field.clear();
        closed = false;
        // `line` was already advanced past the break, so the next record starts on the following
        // line.
        record = CsvRecord{line, {}};
    };
    auto malformed = [&](int at, const QString& what) {
        // Returning false makes every caller fall through and keep the character.
        if (!problem)
            return false;
        *problem = {at, what};
        records.clear();
        return true;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // A doubled quote inside quotes gives one literal quote; the second is skipped.
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                    closed = true;
                }
            } else {
                // A break inside quotes belongs to the field but still counts, so later records
                // keep their true line numbers.
                if (c == u'\n')
                    ++line;
                field += c;
            }
        } else if (c == u',') {
            record.fields << field;
            field.clear();
            closed = false;
        } else if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            continue; // the CR of a CRLF
        } else if (c == u'\n') {
            ++line;
            endRecord();
        } else if (closed) {
            // A quote that ends on a later line than it opened is most likely
            // one left open: name the line it opened on.
            if (quoteLine < line
                    ? malformed(quoteLine, QStringLiteral("这一行开始的引号到第 %1 行才结束，引号后还有字符“%2”。").arg(line).arg(c))
                    : malformed(line, QStringLiteral("引号结束之后、逗号之前还有字符“%1”。").arg(c)))
                return {};
            field += c;
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
            quoteLine = line;
        } else if (c == u'"') {
            if (malformed(line, QStringLiteral("字段中间有引号；含引号的字段要整个放在引号里，引号写两遍。")))
                return {};
            field += c;
        } else {
            field += c;
        }
    }
    if (quoted && malformed(quoteLine, QStringLiteral("这一行开始的引号直到文件末尾都没有结束。")))
        return {};
    // Keeps a last record that has no line break, and a final `""`, which leaves `closed` set with
    // an empty field. After a text ending in a break nothing is pending, so "a\n" gives one record
    // and an empty text gives none.
    if (!field.isEmpty() || !record.fields.isEmpty() || quoted || closed)
        endRecord();
    return records;
}
