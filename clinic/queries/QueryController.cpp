/*
 * Builds and drives one query window. The constructor makes a criteria panel with one input per
 * QueryKind row and a result panel whose grid shows the DataSet, and it wires 执行查询, 重置, the
 * criteria's submit, F5, Ctrl+R and Esc. run() turns the criteria into SQL with PrepareQuery,
 * start() hands the SQL to the QueryRunner, and onFinished() fills the DataSet or reports the
 * error. m_running and the single-shot busy timer are the shared state: the busy bar appears only
 * when a run outlasts kBusyDelayMs, and cancel() does nothing once the run has ended.
 */
#include "clinic/queries/QueryController.h"

#include "clinic/lines/OpenPrescription.h"
#include "clinic/queries/QueryCsv.h"
#include "platform/widgets/CriteriaTable.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/KeyboardConventions.h"
#include "platform/widgets/Messages.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kCriteriaPanelWidth = 281;

QPushButton* namedButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

QueryController::QueryController(QWidget* window, const QueryKind& kind, const QString& databaseFile)
    : QObject(window)
    , m_window(window)
    , m_kind(kind)
    , m_databaseFile(databaseFile)
    , m_result(new DataSet(window))
    , m_runner(new QueryRunner(this))
    , m_busyTimer(new QTimer(this))
{
    connect(m_runner, &QueryRunner::finished, this, &QueryController::onFinished);
    m_result->setObjectName(QStringLiteral("ADOQuery3"));

    // Left: the strip with the two buttons and the label, then the criteria.
    m_criteriaPanel = new QWidget(window);
    m_criteriaPanel->setObjectName(QStringLiteral("criteriaPanel"));
    m_criteriaPanel->setMinimumWidth(200);
    auto* left = new QVBoxLayout(m_criteriaPanel);
    left->setContentsMargins(4, 4, 4, 4);
    auto* buttons = new QHBoxLayout;
    m_runButton = namedButton(m_criteriaPanel, "bsSkinButton1", QStringLiteral("执行查询"));
    m_resetButton = namedButton(m_criteriaPanel, "bsSkinButton15", QStringLiteral("重置"));
    m_runButton->setDefault(true);
    addButtonShortcut(m_runButton, QKeySequence(Qt::Key_F5), window);
    addButtonShortcut(m_resetButton, QKeySequence(Qt::CTRL | Qt::Key_R), window);
    buttons->addWidget(m_runButton);
    buttons->addWidget(m_resetButton);
    buttons->addStretch();
    left->addLayout(buttons);
    left->addWidget(new QLabel(QStringLiteral("查询条件如下："), m_criteriaPanel));
    m_criteria = new CriteriaTable(m_criteriaPanel);
    m_criteria->setObjectName(QStringLiteral("ValueListEditor1"));
    // Number rows get a plain text input; PrepareQuery checks them when the search runs, not while
    // they are typed.
    for (const CriterionRow& row : kind.rows) {
        switch (row.kind) {
        case CriterionKind::Text:
        case CriterionKind::Number:
            m_criteria->addTextRow(row.label, row.objectName);
            break;
        case CriterionKind::Date:
            m_criteria->addDateRow(row.label, row.objectName);
            break;
        case CriterionKind::Choice:
            m_criteria->addChoiceRow(row.label, row.objectName, row.choices);
            break;
        }
    }
    left->addWidget(m_criteria, 1);

    // Right: the strip with the window's buttons, the hint and the busy
    // indicator, then the grid.
    m_resultPanel = new QWidget(window);
    m_resultPanel->setObjectName(QStringLiteral("resultPanel"));
    auto* right = new QVBoxLayout(m_resultPanel);
    right->setContentsMargins(4, 4, 4, 4);
    m_strip = new QHBoxLayout;
    m_strip->addWidget(new QLabel(QStringLiteral("点击列表头可以排序"), m_resultPanel));
    m_strip->addStretch();
    m_busyBar = new QProgressBar(m_resultPanel);
    m_busyBar->setObjectName(QStringLiteral("queryBusyBar"));
    // A range of 0 to 0 makes QProgressBar show an endless busy animation instead of a percentage.
    m_busyBar->setRange(0, 0);
    m_busyBar->setMaximumWidth(120);
    m_busyBar->setTextVisible(false);
    m_busyBar->hide();
    m_cancelButton = namedButton(m_resultPanel, "cancelQueryButton", QStringLiteral("取消查询"));
    m_cancelButton->hide();
    m_strip->addWidget(m_busyBar);
    m_strip->addWidget(m_cancelButton);
    right->addLayout(m_strip);
    m_grid = new DataGrid(m_resultPanel);
    m_grid->setObjectName(QStringLiteral("DBGridEh3"));
    m_grid->setDataSet(m_result);
    m_grid->setReadOnly(true);
    m_grid->setTitleClickSort(true);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // Signals only when the clicked row is already the data set's current row, so a handler
        // can read the row through currentText().
        if (index.isValid() && m_result->currentRow() == index.row())
            emit rowDoubleClicked();
    });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    right->addWidget(m_grid, 1);

    connect(m_runButton, &QPushButton::clicked, this, &QueryController::run);
    connect(m_resetButton, &QPushButton::clicked, this, &QueryController::reset);
    connect(m_criteria, &CriteriaTable::submitted, this, &QueryController::run);
    connect(m_cancelButton, &QPushButton::clicked, this, &QueryController::cancel);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    // The shortcut fires only while focus is inside this window, so Esc in one query window does
    // not cancel a search in another.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &QueryController::cancel);
    // Single-shot: start() arms it once per run. If the rows arrive within kBusyDelayMs,
    // setBusy(false) stops it before it fires.
    m_busyTimer->setSingleShot(true);
    m_busyTimer->setInterval(kBusyDelayMs);
    connect(m_busyTimer, &QTimer::timeout, this, [this] { setBusy(true); });
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(m_grid);
        QAction* exportAction = menu.addAction(QStringLiteral("导出为CSV…"));
        exportAction->setObjectName(QStringLiteral("exportCsvAction"));
        // Export is greyed out while the list is closed, for example during a run or after a
        // failed or cancelled one.
        exportAction->setEnabled(m_result->isOpen());
        if (menu.exec(m_grid->viewport()->mapToGlobal(at)) == exportAction)
            exportCsv();
    });
}

void QueryController::layOutWindow(QWidget* resultSide)
{
    auto* splitter = new QSplitter(Qt::Horizontal, m_window);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(m_criteriaPanel);
    splitter->addWidget(resultSide ? resultSide : m_resultPanel);
    // The criteria side keeps its width when the window resizes and the result side takes the
    // rest; 281 and 775 are only the starting widths.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({kCriteriaPanelWidth, 775});
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

void QueryController::addActionButton(QAbstractButton* button)
{
    button->setParent(m_resultPanel);
    // m_stripButtons counts the buttons inserted so far, so they keep their order ahead of the
    // hint label. The first button goes in at 0 and the second at 1, which moves the label to 2.
    m_strip->insertWidget(m_stripButtons++, button);
}

void QueryController::setColumns(const QList<GridColumn>& columns)
{
    m_grid->setDataSet(m_result, columns);
}

void QueryController::run()
{
    const PreparedQuery prepared = PrepareQuery(m_kind, m_criteria->values());
    if (!prepared.message.isEmpty()) {
        // A search refused by its criteria also stops any run still in flight and empties the
        // grid. Listeners get queryFinished(false) as they would for a failed run.
        cancel();
        m_result->close();
        Messages::show(m_window, prepared.message, QStringLiteral("提示"));
        emit queryFinished(false);
        return;
    }
    start(prepared.sql);
}

void QueryController::rerun()
{
    // Does nothing while the data set holds no statement. Otherwise the exact SQL of the last
    // successful run is sent again, with no fresh check of the criteria.
    if (!m_result->sql().isEmpty())
        start(m_result->sql());
}

// The one place where a statement is started. The runner reads it on its
// own read-only connection off the GUI thread and hands the rows back in
// onFinished(); until then the window shows it is busy and can cancel.
void QueryController::start(const QString& sql)
{
    // The old rows are cleared before the new run starts, so the grid never shows stale rows next
    // to the busy bar.
    m_result->close();
    m_running = true;
    m_busyTimer->start();
    m_runner->run(m_databaseFile, sql);
}

void QueryController::onFinished(QueryRunner::Result& outcome)
{
    // Clearing m_running first turns a late cancel() into a no-op once the rows are in.
    m_running = false;
    setBusy(false);
    if (!outcome.ok) {
        fail(outcome.error);
        return;
    }
    // The rows are moved, not copied. The statement is stored with them, and rerun() reads it back
    // from there.
    m_result->assign(std::move(outcome.rows), outcome.sql);
    emit queryFinished(true);
}

void QueryController::fail(const QString& message)
{
    m_result->close();
    Messages::showError(m_window, message);
    emit queryFinished(false);
}

void QueryController::cancel()
{
    // Without a run in flight, Esc and the cancel button do nothing and emit no signal.
    if (!m_running)
        return;
    m_runner->cancel();
    m_running = false;
    setBusy(false);
    m_result->close();
    emit queryFinished(false);
}

bool QueryController::isRunning() const
{
    return m_running;
}

void QueryController::setBusy(bool busy)
{
    // Stopping the timer here keeps a pending timeout from showing the bar after the run has
    // already ended.
    if (!busy)
        m_busyTimer->stop();
    m_busyBar->setVisible(busy);
    m_cancelButton->setVisible(busy);
}

void QueryController::reset()
{
    // Only the inputs are emptied; the rows on the grid and any running search stay as they are.
    m_criteria->clearValues();
}

bool QueryController::requireCurrentRow()
{
    if (m_result->isOpen() && !m_result->isEmpty() && m_result->currentRow() >= 0)
        return true;
    Messages::show(m_window, QStringLiteral("没有相关记录"));
    return false;
}

QString QueryController::currentText(const QString& field) const
{
    return m_result->text(field);
}

void QueryController::exportCsv()
{
    if (!m_result->isOpen())
        return;
    const QString path = Messages::saveFileName(
        m_window, QStringLiteral("导出为CSV"), QStringLiteral("查询结果.csv"), QStringLiteral("CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    // The header uses the grid's field names and the cells use its display text, so the CSV
    // follows the grid's columns and formatting. Whether a column is numeric is decided from the
    // data set's raw values.
    DataSetModel* model = m_grid->dataModel();
    QStringList header;
    for (int c = 0; c < model->columnCount(); ++c)
        header << model->fieldAt(c);
    QList<QStringList> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < model->columnCount(); ++c)
            fields << model->displayText(r, c);
        rows << fields;
    }
    const QString message = WriteCsvFile(path, CsvText(header, rows, NumberColumns(*model->dataSet(), header)));
    if (!message.isEmpty())
        Messages::showError(m_window, message);
}

void QueryController::addToOpenPrescription(const std::function<std::optional<QList<LineFields>>()>& lines)
{
    // The open prescription is looked up before the lines are read, so the user is not asked to
    // choose lines that could not be added anyway.
    const OpenPrescriptionLookup lookup = findOpenPrescription();
    if (!lookup.message.isEmpty()) {
        Messages::show(m_window, lookup.message);
        return;
    }
    runShowingErrors(m_window, [&] {
        const std::optional<QList<LineFields>> read = lines();
        // An empty optional means the reading was given up; nothing is added and nothing is shown.
        if (!read)
            return;
        const QString done = AddLinesToOpenPrescription(m_window, *read);
        if (!done.isEmpty())
            Messages::show(m_window, done);
    });
}
