/*
 * Presents a RowSet as a table with a fixed list of field columns, copying each row's texts in
 * setRows. A predicate decides once per cell, from the row's 属性 and the field name, whether it is
 * an element cell. Element cells are coloured by ElementColor and flagged through ElementCellRole.
 * Column titles start as the field names and can be replaced one at a time; a title ending in
 * "(现在)" is drawn bold in dark red.
 */
#include "calculator/ui/PeriodGridModel.h"

#include "calculator/core/ElementColor.h"

#include <QColor>
#include <QFont>

namespace {

const QString kRowKindField = QStringLiteral("属性");
const QString kNowMark = QStringLiteral("(现在)");

} // namespace

PeriodGridModel::PeriodGridModel(QStringList fields, CellPredicate isElementCell, QObject* parent)
    : QAbstractTableModel(parent)
    , m_fields(std::move(fields))
    , m_titles(m_fields)
    , m_isElementCell(std::move(isElementCell))
{ }

void PeriodGridModel::setRows(const RowSet& rows)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(size_t(rows.size()));
    for (const Row& row : rows.rows) {
        GridRow gridRow;
        // A row without the 属性 field gets an empty kind, which is still passed to the predicate.
        gridRow.kind = row.has(kRowKindField) ? row.text(kRowKindField) : QString();
        for (const QString& field : m_fields) {
            // Missing fields become empty texts, so every row holds one text and one flag per
            // column, which data() relies on when it indexes them.
            gridRow.texts << (row.has(field) ? row.text(field) : QString());
            gridRow.elementCell.push_back(m_isElementCell(gridRow.kind, field));
        }
        m_rows.push_back(std::move(gridRow));
    }
    // The indicator is cleared on each reload, since the old row number may now name a different
    // row.
    m_indicatorRow = -1;
    endResetModel();
}

QString PeriodGridModel::fieldName(int column) const
{
    return m_fields.value(column);
}

QString PeriodGridModel::rowKind(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].kind : QString();
}

QString PeriodGridModel::cellText(int row, int column) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].texts.value(column) : QString();
}

QString PeriodGridModel::title(int column) const
{
    return m_titles.value(column);
}

void PeriodGridModel::setTitle(int column, const QString& title)
{
    // Out-of-range columns are ignored, and an unchanged title emits nothing, so resetTitles
    // signals only the columns that really change.
    if (column < 0 || column >= m_titles.size() || m_titles[column] == title)
        return;
    m_titles[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void PeriodGridModel::resetTitles()
{
    for (int column = 0; column < m_fields.size(); ++column)
        setTitle(column, m_fields[column]);
}

void PeriodGridModel::setIndicatorRow(int row)
{
    if (row == m_indicatorRow)
        return;
    // The old and new rows are both repainted; a row that is -1 or out of range gets no signal.
    const int previous = m_indicatorRow;
    m_indicatorRow = row;
    if (previous >= 0 && previous < rowCount())
        emit headerDataChanged(Qt::Vertical, previous, previous);
    if (row >= 0 && row < rowCount())
        emit headerDataChanged(Qt::Vertical, row, row);
}

int PeriodGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PeriodGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant PeriodGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const GridRow& row = m_rows[size_t(index.row())];
    const bool element = row.elementCell[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole: {
        // A judgement such as "客水生主·相得" reads best in two lines split
        // after the dot; the narrow qi columns would otherwise break it anywhere.
        QString text = row.texts[index.column()];
        text.replace(QStringLiteral("·"), QStringLiteral("·\n"));
        return text;
    }
    case Qt::ToolTipRole:
        // The tooltip shows the text without the added line break.
        return row.texts[index.column()];
    case ElementCellRole:
        return element;
    case Qt::BackgroundRole:
        if (element) {
            // The colour is looked up from the cell's own text, not from its row or column.
            const Rgb c = ElementColor(row.texts[index.column()]);
            return QColor(c.red, c.green, c.blue);
        }
        // Cells that are not element cells give no background, leaving the view's default.
        return {};
    default:
        return {};
    }
}

QVariant PeriodGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The row indicator: a pointer at the current row, nothing elsewhere.
        if (role == Qt::DisplayRole)
            return section == m_indicatorRow ? QStringLiteral("▶") : QString();
        return {};
    }
    if (section < 0 || section >= m_titles.size())
        return {};
    // The mark is read from the title's ending, so a column is highlighted by giving it, through
    // setTitle, a title that ends in "(现在)".
    const bool marked = m_titles[section].endsWith(kNowMark);
    switch (role) {
    case Qt::DisplayRole:
        return m_titles[section];
    case Qt::ForegroundRole:
        // The current periods stand out from the other titles.
        return marked ? QVariant(QColor(176, 0, 0)) : QVariant();
    case Qt::FontRole:
        if (marked) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default:
        return {};
    }
}
