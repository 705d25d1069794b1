#pragma once

#include <QList>
#include <QStringList>

// The records of a CSV text: fields separated by commas, a field in double
// quotes may hold commas, line breaks and doubled quotes. Lines may end in
// LF or CRLF; a last line without its break counts; empty lines are kept as
// records of one empty field, so that record numbers stay line numbers for
// files without quoted line breaks.
struct CsvRecord
{
    int line = 0; // the line the record starts on, from 1
    QStringList fields;
};
QList<CsvRecord> readCsvRecords(const QString& text);
