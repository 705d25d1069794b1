/*
 * Holds a result set in memory and tracks one current row, optionally writing changes through to a
 * single table. Rows start packed: m_packed holds them and m_packedOrder lists which packed row
 * each set row is. Sorting and removing only rewrite that list, and the first edit or added row
 * calls unpack() to copy them into m_rows. openWith() closes the set, records the database, SELECT
 * and table, loads and maps the columns, then starts browsing. post() runs writeThrough() inside a
 * transaction between the write-check and after-write hooks, and its update matches old values so
 * a row changed elsewhere updates nothing.
 */
#include "platform/data/DataSet.h"

#include "platform/data/SortOrder.h"
#include "platform/db/DatabaseError.h"

#include <algorithm>
#include <numeric>

namespace {

// The column by which a write-through set updates, deletes and relocates its rows;
// mapWriteColumns() insists the result carries it under this name.
const QString kIdColumn = QStringLiteral("ID");

// True for a value that can be a row's ID: a number, or a text of a whole
// number. Anything else finds no row (a server would refuse to compare it
// with the ID column at all).
bool isRowId(const QVariant& id)
{
    // A null ID matches no row, so the write or delete is refused as stale.
    if (id.isNull())
        return false;
    if (isNumberValue(id))
        return true;
    bool ok = false;
    // Text is trimmed first: " 42 " parses, while "4.2" or "abc" fails and is treated as no row.
    id.toString().trimmed().toLongLong(&ok);
    return ok;
}

// Equality for locate(): null equals only null, numbers compare as numbers, and anything else
// compares as text ignoring case.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // Numbers win when both sides convert: 5 and "5.0" are equal. With 5 and "abc", "abc" does not
    // convert, so the texts "5" and "abc" are compared instead.
    if (isNumberValue(a) || isNumberValue(b)) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA);
        const double y = b.toDouble(&okB);
        if (okA && okB)
            return x == y;
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive) == 0;
}

} // namespace

DataSet::DataSet(QObject* parent)
    : QObject(parent)
{ }

DataSet::~DataSet() = default;

void DataSet::open(Database& db, const QString& sql)
{
    openWith(db, sql, QString());
}

void DataSet::openForEditing(Database& db, const QString& sql, const QString& table)
{
    // Checked before openWith(), so a misuse throws without closing the set that is already open.
    if (table.isEmpty())
        throw ProgrammingError(QStringLiteral("openForEditing 需要写入的表名"));
    openWith(db, sql, table);
}

void DataSet::openWith(Database& db, const QString& sql, const QString& table)
{
    // close() clears m_writeTable and m_db, so the new values must be stored after it.
    close();
    m_db = &db;
    m_sql = sql;
    m_writeTable = table;
    // A failed read or column mapping leaves nothing half-loaded: the set is closed again
    // (Inactive) before the error propagates.
    try {
        loadRows(sql);
    } catch (...) {
        close();
        throw;
    }
    startBrowsing();
}

void DataSet::refresh()
{
    if (!m_db || m_sql.isEmpty())
        return;
    // The ID is kept only when there is a current row and an ID column to find it again by.
    const bool hadId = m_current >= 0 && hasColumn(kIdColumn);
    const QVariant id = hadId ? value(kIdColumn) : QVariant();
    // Copies are needed because openWith() starts with close(), which clears m_db, m_sql and
    // m_writeTable; passing the members themselves would hand it emptied values. close() also
    // drops m_beforeEdit without posting, so a pending edit is lost.
    Database& db = *m_db;
    const QString sql = m_sql;
    const QString table = m_writeTable;
    openWith(db, sql, table);
    // If the row is gone, locate() finds nothing and the first row stays current.
    if (hadId)
        locate(kIdColumn, id);
}

void DataSet::openInMemory(const QStringList& columns)
{
    close();
    m_columns = QSharedPointer<const Columns>::create(columns);
    m_tableColumnOf = QStringList(columns.size(), QString());
    startBrowsing();
}

void DataSet::assign(RowSet rows, const QString& sql)
{
    close();
    // A RowSet without columns gets an empty Columns, so m_columns is never null while the set is
    // open.
    m_columns = rows.columns ? rows.columns : QSharedPointer<const Columns>::create();
    m_rows = std::move(rows.rows);
    adopt(sql);
}

void DataSet::assign(PackedRows rows, const QString& sql)
{
    close();
    setPacked(std::move(rows));
    adopt(sql);
}

void DataSet::setPacked(PackedRows rows)
{
    m_columns = rows.columns();
    m_rows.clear();
    // The order starts as the identity: 3 packed rows give {0, 1, 2}.
    m_packedOrder.resize(size_t(rows.rowCount()));
    std::iota(m_packedOrder.begin(), m_packedOrder.end(), 0);
    m_packed = std::move(rows);
}

// Rows fetched elsewhere never write: no result column maps to a table.
void DataSet::adopt(const QString& sql)
{
    m_tableColumnOf = QStringList(m_columns->count(), QString());
    m_sql = sql;
    startBrowsing();
}

// The rows are in place: the first is current, and views re-read them.
void DataSet::startBrowsing()
{
    // The first row is current, or -1 when there are no rows.
    m_current = isEmpty() ? -1 : 0;
    setState(State::Browse);
    emit rowsReset();
    emit currentRowChanged(m_current);
}

void DataSet::unpack()
{
    if (!m_packed)
        return;
    std::vector<Row> rows;
    rows.reserve(m_packedOrder.size());
    // Rows are copied in m_packedOrder's order, so any sort or removal done while packed carries
    // over into m_rows.
    for (int i : m_packedOrder)
        rows.push_back(m_packed->row(i));
    m_rows = std::move(rows);
    m_packed.reset();
    m_packedOrder.clear();
}

QVariant DataSet::cell(int row, int column) const
{
    // No range check here; the public callers check row and column before calling.
    return m_packed ? m_packed->value(m_packedOrder[size_t(row)], column) : m_rows[size_t(row)].at(column);
}

void DataSet::close()
{
    // Read before anything is cleared, so closing an already closed set emits nothing.
    const bool wasOpen = isOpen();
    m_rows.clear();
    m_packed.reset();
    m_packedOrder.clear();
    m_current = -1;
    m_beforeEdit.reset();
    m_writeTable.clear();
    m_tableColumnOf.clear();
    m_sql.clear();
    m_db = nullptr;
    m_columns.reset();
    if (wasOpen) {
        setState(State::Inactive);
        emit rowsReset();
    }
}

void DataSet::loadRows(const QString& sql)
{
    Statement statement(*m_db, sql);
    // Columns are mapped from the statement's metadata before PackedRows::read() consumes its
    // rows.
    mapWriteColumns(statement);
    setPacked(PackedRows::read(statement));
}

void DataSet::mapWriteColumns(Statement& statement)
{
    const int n = statement.columnCount();
    m_tableColumnOf = QStringList(n, QString());
    m_numberColumn.assign(size_t(n), false);
    // A set that never writes keeps every entry empty and every number flag false.
    if (m_writeTable.isEmpty())
        return;
    bool hasId = false;
    for (int i = 0; i < n; ++i) {
        if (statement.originTable(i).compare(m_writeTable, Qt::CaseInsensitive) != 0)
            continue;
        m_tableColumnOf[i] = statement.originColumn(i);
        m_numberColumn[size_t(i)] = statement.isNumberColumn(i);
        // Both names must be ID: the result column must come from the table's ID and also be
        // called ID, because writeThrough() and remove() look it up by that name. A query reading
        // the table's ID under another alias therefore fails the check.
        if (m_tableColumnOf[i].compare(kIdColumn, Qt::CaseInsensitive) == 0
            && statement.columnName(i).compare(kIdColumn, Qt::CaseInsensitive) == 0)
            hasId = true;
    }
    // The throw reaches openWith(), which closes the set.
    if (!hasId)
        throw ProgrammingError(QStringLiteral("要写入的表 %1 的 ID 不在查询结果中：%2").arg(m_writeTable, m_sql));
}

const QStringList& DataSet::columnNames() const
{
    // A static empty list, so the returned reference stays valid while the set is closed.
    static const QStringList none;
    return m_columns ? m_columns->names() : none;
}

int DataSet::columnIndex(const QString& name) const
{
    return m_columns ? m_columns->indexOf(name) : -1;
}

int DataSet::requireColumn(const QString& field) const
{
    const int i = columnIndex(field);
    if (i < 0)
        throw ProgrammingError(QStringLiteral("没有找到字段：%1").arg(field));
    return i;
}

void DataSet::requireRow(int row) const
{
    if (row < 0 || row >= rowCount())
        throw ProgrammingError(QStringLiteral("行号超出范围：%1（共 %2 行）").arg(row).arg(rowCount()));
}

Row DataSet::rowAt(int row) const
{
    requireRow(row);
    return m_packed ? m_packed->row(m_packedOrder[size_t(row)]) : m_rows[size_t(row)];
}

bool DataSet::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    // Staying on the same row does not post the pending edit.
    if (row == m_current)
        return true;
    // If post() throws, the current row does not move and the error propagates.
    if (isEditing())
        post();
    m_current = row;
    emit currentRowChanged(m_current);
    return true;
}

bool DataSet::next()
{
    return m_current + 1 < rowCount() && setCurrentRow(m_current + 1);
}

bool DataSet::prior()
{
    return m_current > 0 && setCurrentRow(m_current - 1);
}

QVariant DataSet::value(const QString& field) const
{
    const int column = requireColumn(field);
    // The field is checked first, so an unknown name throws even on an empty set.
    if (m_current < 0)
        return QVariant();
    return cell(m_current, column);
}

QString DataSet::text(const QString& field) const
{
    return valueText(value(field));
}

qint64 DataSet::integer(const QString& field) const
{
    return valueInteger(value(field));
}

Decimal4 DataSet::decimal(const QString& field) const
{
    return valueDecimal(value(field));
}

bool DataSet::boolean(const QString& field) const
{
    return valueBoolean(value(field));
}

void DataSet::setValue(const QString& field, const QVariant& newValue)
{
    const int column = requireColumn(field);
    if (!isEditing() || m_current < 0)
        throw ProgrammingError(QStringLiteral("数据集不在编辑状态，不能修改字段：%1").arg(field));
    storeValue(m_current, column, newValue);
}

void DataSet::setValueAt(int row, const QString& field, const QVariant& newValue)
{
    const int column = requireColumn(field);
    requireRow(row);
    // On a set that never writes, any row may be changed in any state.
    if (!m_writeTable.isEmpty() && !(isEditing() && row == m_current))
        throw ProgrammingError(QStringLiteral("只能修改正在编辑的记录：第 %1 行，字段 %2").arg(row + 1).arg(field));
    storeValue(row, column, newValue);
}

void DataSet::storeValue(int row, int column, const QVariant& newValue)
{
    QVariant stored = newValue;
    if (newValue.userType() == qMetaTypeId<Decimal4>())
        stored = QVariant(newValue.value<Decimal4>().toDouble());
    // Writing needs real rows, so a packed set is unpacked in full first.
    unpack();
    QVariant& slot = m_rows[size_t(row)].values()[size_t(column)];
    // The type is compared as well: replacing int 1 with double 1.0 counts as a change and emits
    // signals.
    if (slot == stored && slot.typeId() == stored.typeId())
        return;
    slot = stored;
    if (row == m_current)
        emit fieldChanged(m_columns->names()[column]);
    emit rowChanged(row);
}

QVariant DataSet::valueAt(int row, int column) const
{
    requireRow(row);
    if (column < 0 || column >= m_columns->count())
        throw ProgrammingError(QStringLiteral("列号超出范围：%1").arg(column));
    return cell(row, column);
}

QVariant DataSet::valueAt(int row, const QString& field) const
{
    const int column = requireColumn(field);
    requireRow(row);
    return cell(row, column);
}

void DataSet::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void DataSet::edit()
{
    if (!isOpen())
        throw ProgrammingError(QStringLiteral("数据集没有打开"));
    if (isEditing())
        return;
    // An empty set has no row to edit, so a new row is inserted instead and the state becomes
    // Insert.
    if (isEmpty()) {
        append();
        return;
    }
    unpack();
    // The snapshot serves cancel(), the update's old-value conditions and the after-write hook.
    m_beforeEdit = m_rows[size_t(m_current)];
    setState(State::Edit);
}

void DataSet::append()
{
    if (!isOpen())
        throw ProgrammingError(QStringLiteral("数据集没有打开"));
    // A pending edit is saved first; if that throws, no row is added.
    if (isEditing())
        post();
    unpack();
    const int row = rowCount();
    emit rowsAboutToBeInserted(row, row);
    m_rows.emplace_back(m_columns, std::vector<QVariant>(size_t(m_columns->count())));
    emit rowsInserted(row, row);
    m_current = row;
    // A new row has no row as read; post() then passes null to the after-write hook.
    m_beforeEdit.reset();
    setState(State::Insert);
    emit currentRowChanged(m_current);
    // The defaults hook runs once the state is Insert, so its setValue() calls are allowed.
    if (m_newRowDefaults)
        m_newRowDefaults(*this);
}

int DataSet::appendRow(const QVariantHash& values)
{
    if (!isOpen())
        throw ProgrammingError(QStringLiteral("数据集没有打开"));
    if (!m_writeTable.isEmpty())
        throw ProgrammingError(QStringLiteral("appendRow 只用于不写数据库的数据集"));
    std::vector<QVariant> row(size_t(m_columns->count()));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // An unknown field throws before any row is added.
        const int column = requireColumn(it.key());
        row[size_t(column)] = it.value().userType() == qMetaTypeId<Decimal4>()
            ? QVariant(it.value().value<Decimal4>().toDouble())
            : it.value();
    }
    unpack();
    const int at = rowCount();
    emit rowsAboutToBeInserted(at, at);
    m_rows.emplace_back(m_columns, std::move(row));
    emit rowsInserted(at, at);
    if (m_current < 0) {
        m_current = at;
        emit currentRowChanged(m_current);
    }
    return at;
}

void DataSet::post()
{
    if (!isEditing())
        return;
    // Only a write-through set touches the database; any other set just leaves the editing state.
    if (m_db && !m_writeTable.isEmpty()) {
        // Throws on failure; the state and the typed values stay.
        Transaction transaction(*m_db);
        if (m_writeCheck) {
            const QString problem = m_writeCheck(*m_db, *this);
            if (!problem.isEmpty())
                throw DatabaseError(problem);
        }
        // Read before writeThrough(), which the after-write hook follows, so the hook learns
        // whether the row was new.
        const bool inserting = m_state == State::Insert;
        writeThrough();
        if (m_afterWrite)
            m_afterWrite(*m_db, *this, inserting || !m_beforeEdit ? nullptr : &*m_beforeEdit);
        transaction.commit();
    }
    m_beforeEdit.reset();
    setState(State::Browse);
    emit rowChanged(m_current);
}

// Collects the changed table columns, then inserts the row or updates it under old-value
// conditions.
void DataSet::writeThrough()
{
    const Row& row = m_rows[size_t(m_current)];
    QStringList columns;
    QList<QVariant> values;
    std::vector<int> written; // result columns whose values are written
    for (int i = 0; i < m_tableColumnOf.size(); ++i) {
        const QString& column = m_tableColumnOf[i];
        // Columns from other tables and expressions are never written, and neither is the ID.
        if (column.isEmpty() || column.compare(kIdColumn, Qt::CaseInsensitive) == 0)
            continue;
        if (m_state == State::Edit && m_beforeEdit && m_beforeEdit->at(i) == row.at(i)
            && m_beforeEdit->at(i).typeId() == row.at(i).typeId())
            continue; // unchanged: leave what another user may have written
        columns << column;
        // A number column left blank holds no number (the server refuses ''
        // there; a file would keep a text among the numbers).
        const bool blank = row.at(i).typeId() == QMetaType::QString && row.at(i).toString().trimmed().isEmpty();
        // For example "  " typed into a number column is written as null, not as text.
        values << (blank && size_t(i) < m_numberColumn.size() && m_numberColumn[size_t(i)] ? QVariant() : row.at(i));
        written.push_back(i);
    }
    // An insert writes every mapped column, changed or not.
    if (m_state == State::Insert) {
        insertRow(columns, values);
        return;
    }
    // An edit that changed nothing runs no statement, so no stale check is made either.
    if (columns.isEmpty())
        return;
    QStringList sets;
    for (const QString& c : columns)
        sets << quotedIdentifier(c) + QStringLiteral("=?");
    // The row as it was read: its ID and the old value of every column written.
    QStringList conditions{QStringLiteral("ID=?")};
    // The ID as read is used, so a typed-over ID cannot redirect the update to another row.
    const QVariant id = m_beforeEdit ? m_beforeEdit->value(kIdColumn) : row.value(kIdColumn);
    if (!isRowId(id))
        throw DatabaseError(staleRowMessage());
    // Bind order follows the SQL: the set values, then the ID, then one old value for each
    // condition added below.
    values << id;
    if (m_beforeEdit) {
        for (int i : written) {
            conditions << m_db->sameValueCondition(quotedIdentifier(m_tableColumnOf[i]));
            values << m_beforeEdit->at(i);
        }
    }
    const int changed = m_db->execute(
        QStringLiteral("update %1 set %2 where %3")
            .arg(quotedIdentifier(m_writeTable), sets.join(u','), conditions.join(QStringLiteral(" and "))),
        values);
    // No row matched the ID and the old values: the row was deleted or changed meanwhile.
    if (changed == 0)
        throw DatabaseError(staleRowMessage());
}

// One statement inserts the row and hands back the row as stored (its new
// `ID` and the table's defaults): there is no second statement that could
// fail after the insert and leave the set believing nothing was written.
void DataSet::insertRow(const QStringList& columns, const QList<QVariant>& values)
{
    const QString table = quotedIdentifier(m_writeTable);
    QStringList names, marks;
    for (const QString& c : columns) {
        names << quotedIdentifier(c);
        marks << QStringLiteral("?");
    }
    // A row with no writable column still inserts, taking every table default.
    const QString sql = columns.isEmpty()
        ? QStringLiteral("insert into %1 default values returning *").arg(table)
        : QStringLiteral("insert into %1 (%2) values (%3) returning *").arg(table, names.join(u','), marks.join(u','));
    const RowSet stored = m_db->query(sql, values);
    if (stored.isEmpty())
        throw DatabaseError(QStringLiteral("新记录没有写入数据库。"));
    const Row& fresh = stored[0];
    Row& row = m_rows[size_t(m_current)];
    // Copies the stored values back by table column name, so the new ID and the defaults show;
    // columns from other tables keep what was typed.
    for (int i = 0; i < m_tableColumnOf.size(); ++i)
        if (!m_tableColumnOf[i].isEmpty() && fresh.has(m_tableColumnOf[i]))
            row.values()[size_t(i)] = fresh.value(m_tableColumnOf[i]);
}

void DataSet::removeRowAt(int row)
{
    emit rowsAboutToBeRemoved(row, row);
    // While packed, only the order entry is dropped.
    if (m_packed)
        m_packedOrder.erase(m_packedOrder.begin() + row);
    else
        m_rows.erase(m_rows.begin() + row);
    emit rowsRemoved(row, row);
    // Clamps the current row: with 3 rows, removing row 2 leaves row 1 current; removing the only
    // row leaves -1.
    m_current = std::min(m_current, rowCount() - 1);
}

// In the browse state cancel() does nothing.
void DataSet::cancel()
{
    if (m_state == State::Insert) {
        removeRowAt(m_current);
        setState(State::Browse);
        emit currentRowChanged(m_current);
        return;
    }
    if (m_state == State::Edit) {
        // Restores the row as read; the snapshot exists from edit().
        if (m_beforeEdit)
            m_rows[size_t(m_current)] = *m_beforeEdit;
        m_beforeEdit.reset();
        setState(State::Browse);
        emit rowChanged(m_current);
        emit currentRowChanged(m_current);
    }
}

void DataSet::remove()
{
    if (m_current < 0)
        throw ProgrammingError(QStringLiteral("没有可删除的记录"));
    // A row being inserted was never written, so it is only dropped, with no DELETE.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // Restoring the row first makes value(ID) read the ID as it was read.
    if (m_state == State::Edit)
        cancel();
    if (m_db && !m_writeTable.isEmpty()) {
        // A current row without a valid ID counts as zero rows deleted, which is reported as
        // stale.
        const int removed = !isRowId(value(kIdColumn))
            ? 0
            : m_db->execute(
                QStringLiteral("delete from %1 where ID=?").arg(quotedIdentifier(m_writeTable)), {value(kIdColumn)});
        if (removed == 0)
            throw DatabaseError(staleRowMessage());
    }
    removeRowAt(m_current);
    emit currentRowChanged(m_current);
}

bool DataSet::locate(const QString& field, const QVariant& wanted)
{
    const int column = requireColumn(field);
    // A linear scan; the first match wins.
    for (int i = 0; i < rowCount(); ++i) {
        if (sameValue(cell(i, column), wanted)) {
            setCurrentRow(i);
            return true;
        }
    }
    return false;
}

void DataSet::sortBy(const QString& field, bool ascending)
{
    const int column = requireColumn(field);
    // A pending edit is saved first; if that throws, nothing is sorted.
    if (isEditing())
        post();
    const int n = rowCount();
    std::vector<QVariant> values;
    values.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        values.push_back(cell(i, column));
    // order[k] is the old index of the row that moves to position k.
    const std::vector<int> order = SortOrder(values, ascending);
    const auto position = std::find(order.begin(), order.end(), m_current);
    // The current row follows its record: with order {2, 0, 1}, old row 0 is now at position 1.
    m_current = position == order.end() ? -1 : int(position - order.begin());
    if (m_packed) {
        std::vector<int> sorted;
        sorted.reserve(order.size());
        // The two orders compose: the new entry k is the packed index that old row order[k]
        // pointed to.
        for (int i : order)
            sorted.push_back(m_packedOrder[size_t(i)]);
        m_packedOrder = std::move(sorted);
    } else {
        std::vector<Row> sorted;
        sorted.reserve(order.size());
        for (int i : order)
            sorted.push_back(std::move(m_rows[size_t(i)]));
        m_rows = std::move(sorted);
    }
    emit rowsReset();
    emit currentRowChanged(m_current);
}
