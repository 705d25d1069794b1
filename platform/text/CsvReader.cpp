#include "platform/text/CsvReader.h"

QList<CsvRecord> readCsvRecords(const QString& text)
{
    QList<CsvRecord> records;
    CsvRecord record{1, {}};
    QString field;
    bool quoted = false;
    int line = 1;
    const int n = int(text.size());
    auto endRecord = [&] {
        record.fields << field;
        records << record;
        field.clear();
        record = CsvRecord{line, {}};
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == u',') {
            record.fields << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            continue; // the CR of a CRLF
        } else if (c == u'\n') {
            ++line;
            endRecord();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !record.fields.isEmpty() || quoted)
        endRecord();
    return records;
}
