#pragma once

#include "platform/data/DataSet.h"
#include "platform/db/PackedRows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

// Query results as CSV: a header line, then one line per row; fields holding
// a comma, a quote or a line break are quoted, quotes doubled. Lines end in
// CRLF, as spreadsheet programs expect. A text cell is made safe for a
// spreadsheet (spreadsheetSafeText: one beginning with = + - @ is not taken
// for a formula); a cell of a number column is written as it is, so that a
// negative 变动量 stays a number. numberColumns marks those columns by
// position (missing entries: text).
QString CsvLine(const QStringList& fields, const QList<bool>& numberColumns = {});
QString CsvText(const QStringList& header, const QList<QStringList>& rows, const QList<bool>& numberColumns = {});

// Which of the given columns of a row set hold numbers: every value in it
// that is not null is one, as the engine gave it (never judged by a text's
// first character). A name the set has no column of is text.
QList<bool> NumberColumns(const DataSet& set, const QStringList& columns);

// The rows of a result as CSV, all columns in order, written row by row. A
// value the engine gives as a number is written as one, a text made safe.
void WriteCsvRows(QTextStream& out, const PackedRows& rows);

// Writes CSV text as UTF-8 with a byte-order mark, so that spreadsheet
// programs on Chinese desktops read it. The file is readable by its owner
// only (it holds patients' data): the mode is set before the file is put in
// place. A name that a folder, a device, a FIFO or a link to one has is
// refused. The message when the file cannot be written; empty on success.
QString WriteCsvFile(const QString& path, const QString& csvText);
