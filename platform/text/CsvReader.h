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

// Where a CSV text is not well formed: a quote left open to the end of the
// text (the line it opened on), something after a closing quote other than
// a comma or the line's end, or a quote inside an unquoted field.
struct CsvProblem
{
    int line = 0;
    QString what;
};

// Reads every record. With `problem`, reading stops at the first place that
// is not well formed: *problem says where and what, and no records come
// back. Without it, such places are read as well as they can be.
QList<CsvRecord> readCsvRecords(const QString& text, CsvProblem* problem = nullptr);
