/*
 * Turns query results into CSV text and writes the file. appendLine joins fields with commas and
 * ends each line in CRLF, and appendField quotes a field when needed and makes text
 * spreadsheet-safe. CsvText (from lists of text) and WriteCsvRows (from packed rows) both feed
 * that same line writer. NumberColumns decides which columns skip the spreadsheet-safe step.
 * WriteCsvFile adds the byte-order mark and saves through QSaveFile.
 */
#include "clinic/queries/QueryCsv.h"

#include "clinic/common/PrivateFiles.h"
#include "platform/text/SpreadsheetText.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Adds one field to a line, quoted when it holds a comma, a quote or a line
// break; a text made safe for a spreadsheet first.
void appendField(QString& line, const QString& cell, bool number)
{
    // Number cells skip spreadsheetSafeText, so a value such as "-3" reaches the spreadsheet as
    // the number -3.
    const QString field = number ? cell : spreadsheetSafeText(cell);
    const bool quote = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"'))
        || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
    if (!quote) {
        line += field;
        return;
    }
    line += QLatin1Char('"');
    for (const QChar ch : field) {
        // Quotes are doubled: the field a"b is written as "a""b".
        if (ch == QLatin1Char('"'))
            line += QLatin1Char('"');
        line += ch;
    }
    line += QLatin1Char('"');
}

// Adds one line of `count` fields, the text of each given by `field(i)`,
// whether it is a number by `number(i)`.
template <typename FieldText, typename IsNumber>
void appendLine(QString& line, qsizetype count, FieldText field, IsNumber number)
{
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        appendField(line, field(i), number(i));
    }
    line += QStringLiteral("\r\n");
}

} // namespace

QString CsvLine(const QStringList& fields, const QList<bool>& numberColumns)
{
    QString line;
    appendLine(
        line, fields.size(), [&](qsizetype i) { return fields[i]; }, [&](qsizetype i) { return numberColumns.value(i); });
    return line;
}

QString CsvText(const QStringList& header, const QList<QStringList>& rows, const QList<bool>& numberColumns)
{
    // The header gets no number flags, so every title is treated as text.
    QString text = CsvLine(header);
    for (const QStringList& row : rows)
        text += CsvLine(row, numberColumns);
    return text;
}

QList<bool> NumberColumns(const DataSet& set, const QStringList& columns)
{
    QList<bool> numbers;
    for (const QString& name : columns) {
        const int column = set.columnIndex(name);
        // A name the set lacks gives false. Otherwise the scan stops at the first value that is
        // neither a number nor null: 3, null, 5 stays true, and 3, "x" gives false. A column with
        // no rows counts as a number.
        bool number = column >= 0;
        for (int r = 0; number && r < set.rowCount(); ++r) {
            const QVariant value = set.valueAt(r, column);
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Double:
                break;
            default:
                number = value.isNull();
            }
        }
        numbers << number;
    }
    return numbers;
}

void WriteCsvRows(QTextStream& out, const PackedRows& rows)
{
    out << CsvLine(rows.columns()->names());
    QString line;
    for (int r = 0; r < rows.rowCount(); ++r) {
        line.clear();
        appendLine(
            line, rows.columnCount(), [&](qsizetype c) { return valueText(rows.value(r, int(c))); },
            [&](qsizetype c) {
                // The number test is made cell by cell, from the type the engine stored, not once
                // per column.
                const PackedRows::Type type = rows.type(r, int(c));
                return type == PackedRows::Type::Integer || type == PackedRows::Type::Real;
            });
        out << line;
    }
}

QString WriteCsvFile(const QString& path, const QString& csvText)
{
    const QString notAFile = notAFileText(path, QStringLiteral("可以写入的文件"));
    if (!notAFile.isEmpty())
        return notAFile;
    // QSaveFile writes to a temporary file and puts it in place only on commit(), so a failed
    // write leaves any earlier file at path untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
    // On the unfinished file, before it takes the name.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The UTF-8 byte-order mark goes ahead of the text.
    file.write("\xEF\xBB\xBF");
    file.write(csvText.toUtf8());
    if (!file.commit())
        return QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
    return {};
}
