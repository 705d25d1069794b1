#pragma once

#include "platform/db/Row.h"

#include <QSharedPointer>
#include <QVariant>
#include <memory>
#include <string_view>

class Statement;

// All rows of one query, packed as the engine gave them: numbers in place,
// texts as their UTF-8 bytes in large blocks. A value becomes a QVariant (a
// text a QString) only when it is read, so a grid showing 30 of 200 000 rows
// makes strings for those 30, and reading a large result costs little more
// than stepping the statement: no allocation per row or per value.
//
// Once read the rows never change; copies share them, and one copy may be
// read on another thread than the one that read the rows.
class PackedRows
{
public:
    enum class Type : quint8 { Null, Integer, Real, Text, Blob };

    PackedRows(); // no columns, no rows

    // Steps the statement to its end and keeps every row. An engine error
    // (an interrupted query included) propagates as DatabaseError.
    static PackedRows read(Statement& statement);

    const QSharedPointer<const Columns>& columns() const;
    int rowCount() const;
    int columnCount() const;
    bool isEmpty() const { return rowCount() == 0; }

    // Rows and columns are not checked: 0 <= row < rowCount(), 0 <= column < columnCount().
    Type type(int row, int column) const;
    // The value as Statement::column() gives it: null, qint64, double, QString
    // or QByteArray.
    QVariant value(int row, int column) const;
    // The stored bytes of a text or blob; empty for other types.
    std::string_view bytes(int row, int column) const;

    // One row as an ordinary row.
    Row row(int r) const;

private:
    struct Cell;
    struct Storage;
    const Cell& cell(int row, int column) const;

    std::shared_ptr<const Storage> m_storage;
};
