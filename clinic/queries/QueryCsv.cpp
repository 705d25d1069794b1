#include "clinic/queries/QueryCsv.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Adds one field to a line, quoted when it holds a comma, a quote or a line
// break.
void appendField(QString& line, const QString& field)
{
    const bool quote = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"'))
        || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
    if (!quote) {
        line += field;
        return;
    }
    line += QLatin1Char('"');
    for (const QChar ch : field) {
        if (ch == QLatin1Char('"'))
            line += QLatin1Char('"');
        line += ch;
    }
    line += QLatin1Char('"');
}

// Adds one line of `count` fields, the text of each given by `field(i)`.
template <typename FieldText> void appendLine(QString& line, qsizetype count, FieldText field)
{
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        appendField(line, field(i));
    }
    line += QStringLiteral("\r\n");
}

} // namespace

QString CsvLine(const QStringList& fields)
{
    QString line;
    appendLine(line, fields.size(), [&](qsizetype i) { return fields[i]; });
    return line;
}

QString CsvText(const QStringList& header, const QList<QStringList>& rows)
{
    QString text = CsvLine(header);
    for (const QStringList& row : rows)
        text += CsvLine(row);
    return text;
}

void WriteCsvRows(QTextStream& out, const PackedRows& rows)
{
    out << CsvLine(rows.columns()->names());
    QString line;
    for (int r = 0; r < rows.rowCount(); ++r) {
        line.clear();
        appendLine(line, rows.columnCount(), [&](qsizetype c) { return valueText(rows.value(r, int(c))); });
        out << line;
    }
}

QString WriteCsvFile(const QString& path, const QString& csvText)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
    file.write("\xEF\xBB\xBF");
    file.write(csvText.toUtf8());
    if (!file.commit())
        return QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
    return {};
}
