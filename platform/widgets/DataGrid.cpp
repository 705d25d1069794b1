/*
 * Shows a DataSet in a QTableView through a DataSetModel and keeps the view's current row and the
 * set's current row in step, in both directions. An optional footer widget sits in a bottom
 * viewport margin that updateGeometries reserves. It shows per-column labels and decimal sums,
 * recomputed when the model resets, changes, gains or loses rows. An optional row filter hides
 * rows by predicate, keeps a row being edited visible and moves the set off a hidden current row.
 * Most behaviour needs setDataSet to have installed a model first.
 */
#include "platform/widgets/DataGrid.h"

#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/GridItemDelegate.h"
#include "platform/widgets/TitleClickSort.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

// The footer row: one text under each column, kept aligned with the columns
// while they are resized or scrolled.
class GridFooter : public QWidget
{
public:
    explicit GridFooter(DataGrid* grid)
        : QWidget(grid)
        , m_grid(grid)
    {
        setObjectName(QStringLiteral("gridFooter"));
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }

    // Column index to text; labels are filled first, so a sum in the same column replaces its
    // label.
    QHash<int, QString> texts; // column -> text

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        // A separator line along the footer's top edge.
        painter.drawLine(0, 0, width(), 0);
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(palette().color(QPalette::ButtonText));
        QHeaderView* header = m_grid->horizontalHeader();
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            if (m_grid->isColumnHidden(it.key()))
                continue;
            // sectionViewportPosition follows horizontal scrolling, so each text stays under its
            // column.
            const QRect cell(header->sectionViewportPosition(it.key()), 0, header->sectionSize(it.key()), height());
            // Right-aligned, with 4 pixels of padding on each side.
            painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, it.value());
        }
    }

private:
    DataGrid* m_grid;
};

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // A narrow row header, used only as a row marker.
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setHighlightSections(false);
    setItemDelegate(new GridItemDelegate(this));
    // Clicks are reported by field name; fieldAt maps the view column to the set's field.
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit cellClicked(index.row(), m_model->fieldAt(index.column()));
    });
}

void DataGrid::setDataSet(DataSet* dataSet, const QList<GridColumn>& columns)
{
    // The read-only setting carries over from the old model; the first model starts editable.
    const bool readOnly = m_model ? m_model->isReadOnly() : false;
    auto* old = m_model;
    // The old set's signals to this grid are dropped, so it no longer moves the grid's current
    // row.
    if (old && old->dataSet())
        disconnect(old->dataSet(), nullptr, this, nullptr);
    m_model = new DataSetModel(dataSet, this);
    m_model->setColumns(columns);
    m_model->setReadOnly(readOnly);
    setModel(m_model);
    // The old model is deleted only after setModel has moved the view to the new one.
    delete old;

    // setModel creates a new selection model, so this is connected again on every call. A row
    // chosen in the grid becomes the set's current row, with errors shown; the equality check
    // stops the round trip through followSetRow.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid() && m_model->dataSet()->currentRow() != current.row())
            runShowingErrors(this, [&] { m_model->dataSet()->setCurrentRow(current.row()); });
    });
    // The set's current row moves the grid's current cell.
    connect(dataSet, &DataSet::currentRowChanged, this, &DataGrid::followSetRow);
    // After a reset the grid selects the set's row again and recomputes the sums.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        followSetRow(m_model->dataSet()->currentRow());
        setFooterSums(m_sumFields);
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { setFooterSums(m_sumFields); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { setFooterSums(m_sumFields); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { setFooterSums(m_sumFields); });
    applyDisplayWidths();
    followSetRow(dataSet->currentRow());
    setFooterSums(m_sumFields);
}

DataSet* DataGrid::dataSet() const
{
    return m_model ? m_model->dataSet() : nullptr;
}

void DataGrid::setReadOnly(bool readOnly)
{
    if (m_model)
        m_model->setReadOnly(readOnly);
    // When editable, a double click, the edit key or any typed key starts an edit.
    setEditTriggers(readOnly
            ? QAbstractItemView::NoEditTriggers
            : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

bool DataGrid::isReadOnly() const
{
    return m_model && m_model->isReadOnly();
}

void DataGrid::setTitleClickSort(bool on)
{
    // Passing false does nothing; a sort already attached stays.
    if (on)
        attachTitleClickSort(this);
}

void DataGrid::followSetRow(int row)
{
    // Rows out of range, such as -1, are ignored.
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    if (currentIndex().row() != row)
        setCurrentIndex(m_model->index(row, qMax(0, currentIndex().column())));
}

void DataGrid::applyDisplayWidths()
{
    const int charWidth = fontMetrics().averageCharWidth();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // Width in characters; 0 or less keeps the default width.
        const int chars = m_model->column(c).displayWidth;
        // Never narrower than its title: a title is not cut ("处方总金额").
        if (chars > 0)
            setColumnWidth(c, std::max(chars * charWidth + 12, horizontalHeader()->sectionSizeHint(c)));
    }
}

void DataGrid::setFooterSums(const QStringList& fields)
{
    m_sumFields = fields;
    // An empty list deletes the footer; updateGeometries then takes back its margin.
    if (fields.isEmpty()) {
        delete m_footer;
        m_footer = nullptr;
        updateGeometries();
        return;
    }
    if (!m_footer) {
        m_footer = new GridFooter(this);
        m_footer->show();
        // The footer repaints when a column is resized or the view scrolls sideways.
        connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
        // The first sum field creates the footer; updateGeometries then reserves its margin.
        updateGeometries(); // makes room for the footer under the rows
    }
    m_footer->texts.clear();
    if (m_model) {
        for (auto it = m_footerLabels.cbegin(); it != m_footerLabels.cend(); ++it)
            if (const int column = m_model->columnOfField(it.key()); column >= 0)
                m_footer->texts[column] = it.value();
        DataSet* set = m_model->dataSet();
        for (const QString& field : fields) {
            const int column = m_model->columnOfField(field);
            // Fields with no column, a closed set or no such column in the set are skipped.
            if (column < 0 || !set->isOpen() || !set->hasColumn(field))
                continue;
            // Values are summed as Decimal4 through valueDecimal; a column format gets the sum as
            // a double, otherwise the sum's own text is shown.
            Decimal4 sum;
            for (int row = 0; row < set->rowCount(); ++row)
                sum += valueDecimal(set->valueAt(row, field));
            const GridColumn& c = m_model->column(column);
            m_footer->texts[column] = c.format ? c.format(QVariant(sum.toDouble())) : sum.toString();
        }
        // A sum is never cut: its column widens to the text, in the footer's bold.
        QFont bold = font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        for (auto it = m_footer->texts.cbegin(); it != m_footer->texts.cend(); ++it) {
            // 12 pixels of padding around the bold text.
            const int needed = metrics.horizontalAdvance(it.value()) + 12;
            // Columns are only widened here, never narrowed.
            if (horizontalHeader()->sectionSize(it.key()) < needed)
                horizontalHeader()->resizeSection(it.key(), needed);
        }
    }
    m_footer->update();
}

void DataGrid::setFooterLabel(const QString& field, const QString& text)
{
    m_footerLabels.insert(field, text);
    // A label set before the footer exists is stored and shown once setFooterSums creates the
    // footer.
    if (m_footer)
        setFooterSums(m_sumFields);
}

QString DataGrid::footerText(const QString& field) const
{
    if (!m_footer || !m_model)
        return QString();
    // A field with no footer text reads as an empty text.
    return m_footer->texts.value(m_model->columnOfField(field));
}

void DataGrid::updateGeometries()
{
    // The table view sets the viewport margins for its headers here and so
    // drops the footer's bottom margin; put it back before placing the footer.
    QTableView::updateGeometries();
    // The footer is 8 pixels taller than the font; without a footer the bottom margin is 0.
    const int footerHeight = m_footer ? fontMetrics().height() + 8 : 0;
    const QMargins margins = viewportMargins();
    if (margins.bottom() != footerHeight)
        setViewportMargins(margins.left(), margins.top(), margins.right(), footerHeight);
    if (m_footer) {
        const QRect vp = viewport()->geometry();
        // The footer fills the reserved margin just under the viewport's bottom edge.
        m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), footerHeight);
    }
}

void DataGrid::setRowFilter(const std::function<bool(int row)>& keep)
{
    m_rowFilter = keep;
    // Resets and inserted rows run the filter again; the flag connects these signals only once.
    if (m_model && !m_rowFilterConnected) {
        m_rowFilterConnected = true;
        connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::applyRowFilter);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::applyRowFilter);
    }
    applyRowFilter();
}

void DataGrid::applyRowFilter()
{
    if (!m_model)
        return;
    int firstShown = -1;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // A row being edited stays in sight whatever it holds.
        const bool editing = m_model->dataSet()->isEditing() && row == m_model->dataSet()->currentRow();
        // With no predicate every row is shown.
        const bool shown = !m_rowFilter || editing || m_rowFilter(row);
        setRowHidden(row, !shown);
        if (shown && firstShown < 0)
            firstShown = row;
    }
    const int current = m_model->dataSet()->currentRow();
    // When the set's current row is now hidden, it moves to the first shown row; when every row is
    // hidden, it stays.
    if (firstShown >= 0 && current >= 0 && current < m_model->rowCount() && isRowHidden(current))
        runShowingErrors(this, [&] { m_model->dataSet()->setCurrentRow(firstShown); });
}
