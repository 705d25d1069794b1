/*
 * Adapts a DataSet to Qt's table model protocol. The constructor wires the set's signals to the
 * matching model notifications, so fetches, insertions, removals and single-row edits reach every
 * view in the form Qt expects. Columns come from setColumns or, when that list is empty, from the
 * set's own column names, which followSetColumns rebuilds after each reset. data() reads through
 * to the set by row and field, using the column's format and the optional per-row colour and
 * tooltip functions. Edits pass through flags() and setData(), which move the set's current row,
 * start editing and write the field.
 */
#include "platform/widgets/DataSetModel.h"

#include "platform/widgets/ErrorGuard.h"

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent)
    , m_dataSet(dataSet)
{
    // A full reset, such as a fetch or a sort, also rechecks automatic columns, because resetAll
    // calls followSetColumns.
    connect(dataSet, &DataSet::rowsReset, this, &DataSetModel::resetAll);
    // Added and removed lines are insertions and removals, so that views keep
    // their selection, scroll position and open editor.
    connect(dataSet, &DataSet::rowsAboutToBeInserted, this,
        [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    // Each end call relies on the set having emitted the matching about-to signal first, since Qt
    // needs begin and end calls in pairs.
    connect(dataSet, &DataSet::rowsInserted, this, [this] { endInsertRows(); });
    connect(dataSet, &DataSet::rowsAboutToBeRemoved, this,
        [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(dataSet, &DataSet::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(dataSet, &DataSet::rowChanged, this, [this](int row) {
        // A row outside 0..rowCount()-1 is ignored, so no invalid index reaches dataChanged.
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(dataSet, &DataSet::stateChanged, this, [this](DataSet::State state) {
        // Closing the set empties the grid.
        if (state == DataSet::State::Inactive)
            resetAll();
    });
    // A set that is already open gets its automatic columns here; a closed one gets them at its
    // next rowsReset.
    followSetColumns();
}

void DataSetModel::setColumns(const QList<GridColumn>& columns)
{
    // The whole model is reset because the number and meaning of the columns change; an empty list
    // switches to automatic columns.
    beginResetModel();
    m_automaticColumns = columns.isEmpty();
    m_columns = columns;
    if (m_automaticColumns)
        m_columns.clear();
    endResetModel();
    followSetColumns();
}

// With automatic columns, a set re-opened on another SELECT brings its own
// columns; titles changed by the sort survive as long as the names stay.
void DataSetModel::followSetColumns()
{
    // Only automatic columns follow the set, so an explicit list stays even when the set's columns
    // change; a closed set keeps the old columns.
    if (!m_automaticColumns || !m_dataSet || !m_dataSet->isOpen())
        return;
    const QStringList& names = m_dataSet->columnNames();
    // The comparison is case-sensitive and by position: old [a,b] against new [a,b] keeps any
    // titles set through setHeaderData, while [b,a] rebuilds the columns with plain names.
    bool same = names.size() == m_columns.size();
    for (int i = 0; same && i < names.size(); ++i)
        same = m_columns[i].field == names[i];
    if (same)
        return;
    beginResetModel();
    m_columns.clear();
    for (const QString& name : names) {
        GridColumn column;
        column.field = name;
        column.title = name;
        m_columns.append(column);
    }
    endResetModel();
}

void DataSetModel::resetAll()
{
    // A begin followed at once by an end makes views drop everything and ask again for counts and
    // data; the column check after it runs its own reset only if the names changed.
    beginResetModel();
    endResetModel();
    followSetColumns();
}

void DataSetModel::updateColumn(int column, const GridColumn& value)
{
    // An out-of-range column is ignored. The header and every cell of the column are refreshed,
    // because the title, format or alignment may have changed.
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column] = value;
    emit headerDataChanged(Qt::Horizontal, column, column);
    // Skipped on zero rows, where index(rowCount() - 1, column) would be invalid.
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

int DataSetModel::columnOfField(const QString& field) const
{
    // Case-insensitive, and the first match wins, so with a duplicated field the leftmost column
    // is returned.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString DataSetModel::fieldAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : QString();
}

QString DataSetModel::titleAt(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    const GridColumn& c = m_columns[column];
    // A column with neither a title nor a field gets an empty header.
    return c.title.isEmpty() ? c.field : c.title;
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent has no children in a table model; a closed set, or one whose QPointer was
    // cleared on destruction, counts as empty.
    if (parent.isValid() || !m_dataSet || !m_dataSet->isOpen())
        return 0;
    return m_dataSet->rowCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString DataSetModel::displayText(int row, int column) const
{
    // The column is indexed without a check, so it must lie in 0..columnCount()-1; data() checks
    // this before calling.
    const GridColumn& c = m_columns[column];
    // A column with no field, or with a field the current set lacks, shows blank instead of asking
    // the set.
    if (c.field.isEmpty() || !m_dataSet->hasColumn(c.field))
        return QString();
    const QVariant value = m_dataSet->valueAt(row, c.field);
    return c.format ? c.format(value) : valueText(value);
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    // Rows past the current count are rejected, which also covers a closed set, where rowCount()
    // is 0.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const GridColumn& c = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole:
        return c.field.isEmpty() || !m_dataSet->hasColumn(c.field) ? QVariant()
                                                                   : m_dataSet->valueAt(index.row(), c.field);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.alignment);
    case Qt::ForegroundRole:
        // An invalid colour falls through to an empty QVariant, so the view keeps its own palette.
        if (m_rowColour) {
            const QColor colour = m_rowColour(index.row());
            if (colour.isValid())
                return colour;
        }
        return QVariant();
    case Qt::ToolTipRole:
        if (m_rowToolTip) {
            const QString tip = m_rowToolTip(index.row());
            if (!tip.isEmpty())
                return tip;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole))
        return titleAt(section);
    // Vertical headers show blank text, which hides row numbers.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString();
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool DataSetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()
        || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    // Only the title changes, so followSetColumns keeps it for as long as the set's column names
    // stay the same.
    m_columns[section].title = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Editing needs all three: a model that is not read-only, a column marked editable and a field
    // to write to.
    if (index.isValid() && !m_readOnly && m_columns[index.column()].editable
        && !m_columns[index.column()].field.isEmpty())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Going through flags() applies the same read-only and column rules that the view sees.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString field = m_columns[index.column()].field;
    // Order matters: the current row moves first, because edit() and setValue() take no row. An
    // exception is shown in an error box with no parent and turns into false.
    return runShowingErrors(nullptr, [&] {
        if (m_dataSet->currentRow() != index.row())
            m_dataSet->setCurrentRow(index.row());
        if (!m_dataSet->isEditing())
            m_dataSet->edit();
        m_dataSet->setValue(field, value);
    });
}

void DataSetModel::setRowColour(std::function<QColor(int row)> colourOf)
{
    m_rowColour = std::move(colourOf);
    refreshRowColours();
}

void DataSetModel::setRowToolTip(std::function<QString(int row)> toolTipOf)
{
    m_rowToolTip = std::move(toolTipOf);
    refreshRowColours();
}

void DataSetModel::refreshRowColours()
{
    // Only the foreground and tooltip roles are named, so views need not fetch the text again.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole, Qt::ToolTipRole});
}
