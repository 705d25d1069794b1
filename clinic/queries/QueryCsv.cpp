#include "clinic/queries/QueryCsv.h"

#include <QFile>
#include <QSaveFile>

QString CsvLine(const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields) {
        if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) || field.contains(QLatin1Char('\n'))
            || field.contains(QLatin1Char('\r'))) {
            QString q = field;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            quoted << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            quoted << field;
        }
    }
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QString CsvText(const QStringList& header, const QList<QStringList>& rows)
{
    QString text = CsvLine(header);
    for (const QStringList& row : rows)
        text += CsvLine(row);
    return text;
}

QString CsvOfRows(const PackedRows& rows)
{
    QString text = CsvLine(rows.columns()->names());
    QStringList fields;
    for (int r = 0; r < rows.rowCount(); ++r) {
        fields.clear();
        for (int c = 0; c < rows.columnCount(); ++c)
            fields << valueText(rows.value(r, c));
        text += CsvLine(fields);
    }
    return text;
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
