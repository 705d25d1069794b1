#pragma once

#include "platform/db/Database.h"
#include "platform/db/PackedRows.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

// The one row set behind every grid, edit panel and line set.
//
// Rows are held in memory; one row is current. The set is in one of three
// states: browsing, editing the current row, or inserting a new row (which is
// already the current row while it is being typed). post() keeps the typed
// values, cancel() throws them away.
//
// Whether a set writes to the database is chosen when it is filled, never
// guessed from its SELECT:
//   open(db, sql)                  reads. Edits, appends and removals stay in
//                                  memory; nothing is ever written.
//   openForEditing(db, sql, table) reads and writes through to `table` by its
//                                  `ID`: post() updates or inserts the row,
//                                  remove() deletes it. Only the result columns
//                                  that come from `table` are written; columns
//                                  of joined tables and expressions never are.
//   openInMemory(columns)          rows of its own; never written.
//   assign(rows, sql)              adopts rows fetched elsewhere (QueryRunner);
//                                  never written.
// refresh() re-runs the SELECT in the same mode.
//
// Rows read from the database stay packed (PackedRows: a text becomes a
// string only when it is read) while they are only read, sorted or removed;
// the first edit, changed value or added row unpacks them all.
//
// Errors: DatabaseError for what the database refused (including a write
// through that changed no row: the record was deleted by another user);
// ProgrammingError for a misuse (an unknown field, a write outside editing,
// a row out of range).
class DataSet : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    enum class WriteMode {
        None,         // open(), openInMemory(), assign(): never writes
        WriteThrough, // openForEditing(): writes to writeTable() by `ID`
    };

    // Runs a SELECT and fetches all of its rows; the set never writes. The
    // database must outlive the set while it is open. Throws DatabaseError
    // (the set is then closed).
    void open(Database& db, const QString& sql);
    // Runs a SELECT and fetches its rows; post() and remove() write through to
    // `table` by its `ID`. The SELECT must read `table`.`ID` under the name
    // `ID` (ProgrammingError otherwise, the set then closed).
    void openForEditing(Database& db, const QString& sql, const QString& table);
    // Re-runs the last SELECT in the same mode, keeping the current row on the
    // same `ID` when it is still there. A pending edit is thrown away. Does
    // nothing for a set filled by openInMemory() or assign() (no database).
    void refresh();
    // A set of rows that lives only in memory, with the given columns.
    void openInMemory(const QStringList& columns);
    // Adopts rows fetched elsewhere (a QueryRunner result): their columns
    // become the set's, the first row is current, the state is browse; the
    // set never writes. `sql` is only kept for sql().
    void assign(RowSet rows, const QString& sql = QString());
    void assign(PackedRows rows, const QString& sql = QString());
    void close();

    bool isOpen() const { return m_state != State::Inactive; }
    bool isEmpty() const { return rowCount() == 0; }
    int rowCount() const { return m_packed ? int(m_packedOrder.size()) : int(m_rows.size()); }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    QString sql() const { return m_sql; }
    WriteMode writeMode() const { return m_writeTable.isEmpty() ? WriteMode::None : WriteMode::WriteThrough; }
    // The table written through to; empty unless opened by openForEditing().
    QString writeTable() const { return m_writeTable; }

    const QStringList& columnNames() const;
    int columnIndex(const QString& name) const;
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }

    // -1 when the set is empty.
    int currentRow() const { return m_current; }
    // Moves to a row; posts a pending edit first, as a grid does on leaving a
    // row. Returns false for a row outside the set.
    bool setCurrentRow(int row);
    void first() { setCurrentRow(0); }
    void last() { setCurrentRow(rowCount() - 1); }
    bool next();  // false at the last row
    bool prior(); // false at the first row

    // Field access on the current row. Reading on an empty set gives null.
    QVariant value(const QString& field) const;
    QString text(const QString& field) const;
    qint64 integer(const QString& field) const;
    Decimal4 decimal(const QString& field) const;
    bool boolean(const QString& field) const;
    // Writing needs the editing or inserting state (see edit()); otherwise
    // ProgrammingError. A Decimal4 is stored as a double.
    void setValue(const QString& field, const QVariant& value);
    // Writes one value into any row without moving the current row, as a
    // line set re-evaluating all of its lines does. On a set that never writes
    // it changes the row in memory, in any state. On a write-through set only
    // the row being edited or inserted may be written this way
    // (ProgrammingError otherwise). Emits rowChanged(row), and fieldChanged
    // when the row is the current one.
    void setValueAt(int row, const QString& field, const QVariant& value);

    // Any row, for grids. A row out of range is a ProgrammingError.
    QVariant valueAt(int row, int column) const;
    QVariant valueAt(int row, const QString& field) const;
    Row rowAt(int row) const;

    // Starts editing the current row; on an empty set starts a new row.
    void edit();
    // Adds a new row at the end and makes it current, filled by the defaults hook.
    void append();
    // Adds one finished row at the end without touching the current row or
    // the state (a row being edited stays in editing), as another window
    // adding lines to a line set does: a grid over the set keeps its current
    // cell, selection, scroll position and open editor. Fields not named are
    // null; an unknown field is a ProgrammingError; a Decimal4 is stored as a
    // double; the new-row defaults hook is not run. Only for sets that never
    // write (ProgrammingError on a write-through set). On an empty set the
    // new row becomes current. Returns the new row's number.
    int appendRow(const QVariantHash& values);
    // Stores the typed values; a write-through set writes them to its table
    // in one transaction (an insert learns the new `ID` and the table's
    // defaults from the insert statement itself). An update writes only the
    // columns that changed, and only over the row as it was read: its `where`
    // holds the `ID` and each changed column's value as read, so a row that
    // another window or program changed or deleted meanwhile changes nothing
    // and the save is refused (staleRowMessage()). On a DatabaseError the set
    // stays in its editing state with the typed values and the error
    // propagates. After a save the values written count as read.
    void post();
    // Throws away the typed values (and a row being inserted).
    void cancel();
    // Deletes the current row (from the table as well, when written through).
    // A DELETE that removes no row is a DatabaseError
    // (staleRowMessage()) and the row stays in the set.
    void remove();

    // Moves to the first row whose field equals the value (texts compared
    // without regard to Latin case, numbers as numbers). False when none.
    bool locate(const QString& field, const QVariant& value);
    // Stable sort of the rows: nulls first, then numbers by value, then texts
    // in Chinese dictionary order (pinyin; Latin letters without regard to
    // case). Sort keys are computed once per sort. The current row stays on
    // the same record; views are reset.
    void sortBy(const QString& field, bool ascending);

    // A check run inside the transaction that writes a row, just before the
    // write (a parent row that must still be there). An empty text lets the
    // write go on; any other text is thrown as a DatabaseError and nothing is
    // written.
    using WriteCheck = std::function<QString(Database& db, const DataSet& rows)>;
    void setWriteCheck(WriteCheck check) { m_writeCheck = std::move(check); }
    // Work done inside the transaction that writes a row, just after the
    // write (a record of the change kept in another table): `before` is the
    // row as it was read, null for a new row; the current row holds what was
    // written, a new row's ID included. A DatabaseError it throws rolls the
    // write back and the typed values stay.
    using AfterWrite = std::function<void(Database& db, const DataSet& rows, const Row* before)>;
    void setAfterWrite(AfterWrite hook) { m_afterWrite = std::move(hook); }

    // Fills a new row's defaults on append() (and edit() of an empty set).
    void setNewRowDefaults(std::function<void(DataSet&)> hook) { m_newRowDefaults = std::move(hook); }

signals:
    void stateChanged(DataSet::State state);
    void currentRowChanged(int row);
    // A field of the current row got a new value (by setValue).
    void fieldChanged(const QString& field);
    // Rows were fetched, adopted or sorted: views should re-read everything.
    void rowsReset();
    // Rows first..last are about to be inserted / were inserted (append()).
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    // Rows first..last are about to be removed / were removed (remove(),
    // cancel() of an insert).
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    // One row's values changed (post, cancel, setValue, setValueAt).
    void rowChanged(int row);

private:
    void setState(State state);
    void adopt(const QString& sql);
    void startBrowsing();
    void setPacked(PackedRows rows);
    QVariant cell(int row, int column) const;
    void unpack();
    void openWith(Database& db, const QString& sql, const QString& table);
    void loadRows(const QString& sql);
    void mapWriteColumns(Statement& statement);
    void writeThrough();
    void insertRow(const QStringList& columns, const QList<QVariant>& values);
    void removeRowAt(int row);
    void storeValue(int row, int column, const QVariant& value);
    int requireColumn(const QString& field) const;
    void requireRow(int row) const;

    Database* m_db = nullptr;
    QString m_sql;
    QSharedPointer<const Columns> m_columns;
    std::vector<Row> m_rows;
    // Rows adopted packed, and which of them each row of the set is (sorting
    // and removing change only this list). m_rows is empty meanwhile.
    std::optional<PackedRows> m_packed;
    std::vector<int> m_packedOrder;
    int m_current = -1;
    State m_state = State::Inactive;
    std::optional<Row> m_beforeEdit; // the row as it was before edit()
    QString m_writeTable;
    // Per result column: the write table's column it reads, or "" when it
    // comes from another table or an expression and is never written.
    QStringList m_tableColumnOf;
    std::vector<bool> m_numberColumn; // by result column: the table declares a number
    std::function<void(DataSet&)> m_newRowDefaults;
    WriteCheck m_writeCheck;
    AfterWrite m_afterWrite;
};
