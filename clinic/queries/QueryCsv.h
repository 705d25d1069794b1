#pragma once

#include "platform/db/PackedRows.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// Query results as CSV: a header line, then one line per row; fields holding
// a comma, a quote or a line break are quoted, quotes doubled. Lines end in
// CRLF, as spreadsheet programs expect.
QString CsvLine(const QStringList& fields);
QString CsvText(const QStringList& header, const QList<QStringList>& rows);

// The rows of a result as CSV, all columns in order, written row by row.
void WriteCsvRows(QTextStream& out, const PackedRows& rows);

// Writes CSV text as UTF-8 with a byte-order mark, so that spreadsheet
// programs on Chinese desktops read it. The message when the file cannot be
// written; empty on success.
QString WriteCsvFile(const QString& path, const QString& csvText);
