/*
 * A window for stocktaking: a category is picked, its drugs are read into a six-column sheet,
 * counts are typed into one column, and the difference from the stock as read shows beside each
 * count. Saving posts the counts through PostStocktake. m_lines holds the lines as read and
 * m_loadedCategory holds the category they came from. Table row r is always m_lines[r], because
 * both are filled together in loadSheet. Enter moves down the count column whether or not a cell
 * is being edited: the delegate handles it inside an editor, and the window's own filter handles
 * it on the table. After a successful post the sheet is read again.
 */
#include "clinic/stock/StocktakeWindow.h"

#include "clinic/common/MdiWindows.h"
#include "clinic/common/NumberLimits.h"
#include "clinic/common/Openers.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/db/TDM.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/Messages.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <functional>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order matches the header labels and the cells built in loadSheet; loadSheet right-aligns
// every column from Book on (`c >= Book`), so the numeric columns must stay last.
enum Column { Name, Grade, Unit, Book, Counted, Difference };

// The editor of 实盘数: Enter keeps the count and calls `next`, which moves
// down the column, so that counts are typed one after another.
class CountDelegate : public QStyledItemDelegate
{
public:
    CountDelegate(QObject* parent, std::function<void()> next)
        : QStyledItemDelegate(parent)
        , m_next(std::move(next))
    {
    }

protected:
    // commitData comes before closeEditor so the typed text reaches the item first; that fires
    // itemChanged and so shows the difference before the cursor moves. Returning true keeps Enter
    // from reaching the editor or the view.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent*>(event)->key())) {
            auto* editor = static_cast<QWidget*>(object);
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            m_next();
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    static bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
    std::function<void()> m_next;
};

} // namespace

StocktakeWindow::StocktakeWindow(QWidget* parent)
    : QWidget(parent)
    , m_category(new QComboBox)
    , m_table(new QTableWidget(0, 6))
    , m_summary(new QLabel)
{
    setWindowTitle(QStringLiteral("盘点"));
    resize(900, 560);
    m_category->setObjectName(QStringLiteral("cmbCategory"));
    m_category->setMinimumWidth(220);
    auto* load = new QPushButton(QStringLiteral("读取"));
    load->setObjectName(QStringLiteral("btnLoad"));
    auto* postButton = new QPushButton(QStringLiteral("保存盘点"));
    postButton->setObjectName(QStringLiteral("btnPost"));

    m_table->setObjectName(QStringLiteral("tblSheet"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("药品名"), QStringLiteral("规格"), QStringLiteral("单位"),
        QStringLiteral("账面数"), QStringLiteral("实盘数"), QStringLiteral("差异")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setDefaultSectionSize(24);
    m_table->setColumnWidth(Name, 180);
    // Typing starts an edit at once, but only Counted items keep the editable flag (see
    // loadSheet), so the other cells ignore it.
    m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("药品类别：")));
    top->addWidget(m_category);
    top->addWidget(load);
    top->addWidget(new QLabel(QStringLiteral("在“实盘数”一栏填写清点的数量，不填的药品不盘点。")));
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_summary);
    bottom->addStretch();
    bottom->addWidget(postButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addLayout(bottom);

    connect(load, &QPushButton::clicked, this, [this] { runShowingErrors(this, [&] { loadSheet(); }); });
    connect(postButton, &QPushButton::clicked, this, [this] { runShowingErrors(this, [&] { post(); }); });
    // The delegate is owned by the table and applies to the Counted column only.
    m_table->setItemDelegateForColumn(Counted, new CountDelegate(m_table, [this] { goToNextCount(); }));
    // The window watches the table's own key presses, which covers Enter when no editor is open.
    m_table->installEventFilter(this);
    // Only edits to Counted recompute the difference. showDifference blocks signals while writing
    // Difference, so its own setText does not come back here.
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == Counted)
            showDifference(item->row());
    });
    runShowingErrors(this, [&] { loadCategories(); });
}

void StocktakeWindow::loadCategories()
{
    // Cleared first so a second call does not duplicate entries; the first entry's empty ID stands
    // for all drugs.
    m_category->clear();
    m_category->addItem(QStringLiteral("全部药品"), QString());
    const RowSet categories = TDM::instance().ADOmain().query(
        QStringLiteral("select ID, 类别名称, 一级科目名 from 类别表 where 类别名称 in ('中药', '西药')"
                       " order by 类别名称, 一级科目名, ID"));
    for (const Row& row : categories.rows)
        m_category->addItem(
            QStringLiteral("%1 / %2").arg(row.text(QStringLiteral("类别名称")), row.text(QStringLiteral("一级科目名"))),
            row.value(QStringLiteral("ID")).toString());
}

void StocktakeWindow::loadSheet()
{
    // Remembered at read time, so a post uses the category the lines came from even if the combo
    // box has been changed since.
    m_loadedCategory = m_category->currentData().toString();
    m_lines = loadStocktakeSheet(TDM::instance().ADOmain(), m_loadedCategory);
    // Blocked so that filling the cells fires no itemChanged; the Counted and Difference cells
    // start empty.
    const QSignalBlocker quiet(m_table);
    m_table->setRowCount(int(m_lines.size()));
    for (int r = 0; r < m_lines.size(); ++r) {
        const StocktakeLine& line = m_lines[r];
        const QStringList cells{line.name, line.grade, line.unit, line.book().toString(), QString(), QString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c != Counted)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c >= Book)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, c, item);
        }
    }
    m_summary->setText(QStringLiteral("共 %1 种药品").arg(m_lines.size()));
    if (!m_lines.isEmpty()) {
        m_table->setCurrentCell(0, Counted);
        m_table->setFocus();
    }
}

// On the last row the cursor stays on its own Counted cell. With no current row (-1), the cursor
// goes to row 0 when the sheet has rows; an empty sheet stays as it is.
void StocktakeWindow::goToNextCount()
{
    const int row = m_table->currentRow();
    if (row + 1 < m_table->rowCount())
        m_table->setCurrentCell(row + 1, Counted);
    else if (row >= 0)
        m_table->setCurrentCell(row, Counted);
}

bool StocktakeWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on a cell that is not being edited goes down the column too (a
    // cell's editor takes its own keys, see CountDelegate).
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            goToNextCount();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StocktakeWindow::showDifference(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    const QString typed = m_table->item(row, Counted)->text();
    // A blank cell shows no difference, and text that is not a number in range shows "？".
    // Otherwise the cell shows counted minus book: a count of 12 against a book of 15.5 shows
    // −3.5.
    const std::optional<Decimal4> counted = readNumberInRange(typed, clinic::quantityRange());
    QString text;
    if (!typed.trimmed().isEmpty())
        text = counted ? (*counted - m_lines[row].book()).toString() : QStringLiteral("？");
    const QSignalBlocker quiet(m_table);
    m_table->item(row, Difference)->setText(text);
}

std::optional<QList<StocktakeLine>> StocktakeWindow::typedLines()
{
    // Counts are set only on this copy, so m_lines keeps every count unset. A blank cell leaves
    // its line uncounted.
    QList<StocktakeLine> lines = m_lines;
    for (int r = 0; r < lines.size(); ++r) {
        const QString typed = m_table->item(r, Counted)->text();
        if (typed.trimmed().isEmpty())
            continue;
        const NumberRange& range = clinic::countRange();
        const QString problem = numberProblem(QStringLiteral("实盘数"), typed, range);
        // The first bad count stops the check. It is shown with the drug's name and its cell is
        // selected; nullopt means nothing is posted.
        if (!problem.isEmpty()) {
            Messages::show(this, QStringLiteral("%1：%2").arg(lines[r].name, problem));
            m_table->setCurrentCell(r, Counted);
            return std::nullopt;
        }
        lines[r].counted = readNumberInRange(typed, range);
    }
    return lines;
}

void StocktakeWindow::post()
{
    const std::optional<QList<StocktakeLine>> lines = typedLines();
    if (!lines)
        return;
    // At least one count is needed, or there is nothing to post.
    if (std::none_of(lines->cbegin(), lines->cend(), [](const StocktakeLine& line) { return line.counted; })) {
        Messages::show(this, QStringLiteral("没有填写任何实盘数。"));
        return;
    }
    // The question defaults to No, so Enter alone does not save.
    if (Messages::ask(this, QStringLiteral("保存盘点"), stocktakeChangesText(*lines) + QStringLiteral("\n\n是否继续？"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return; // the counts stay as typed
    // The lines posted carry the category they were read under, not the combo box's current one.
    const StockResult result
        = PostStocktake(TDM::instance().ADOmain(), m_loadedCategory, *lines, {programValues().CurrentUserName, {}});
    Messages::show(this, result.message);
    // On failure, such as a stock changed since the read, the message is shown and the sheet is
    // not reloaded, so the typed counts stay for another try.
    if (result.ok)
        loadSheet(); // the new stock, for the next count
}

bool OpenStocktake()
{
    return openMdiWindow<StocktakeWindow>();
}
