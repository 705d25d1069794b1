/*
 * Shows the stock reminder. loadStockReminder reads the low-stock drugs and the expiring batches,
 * and showReminder fills the two tables and their titles. The 刷新 button reads again as of the
 * current date, with errors shown through runShowingErrors. OpenStockReminder can open the window
 * only when there is something to show; it then reads the reminder once and hands that same
 * reading to the window.
 */
#include "clinic/stock/StockReminderWindow.h"

#include "clinic/common/MdiWindows.h"
#include "clinic/common/Openers.h"
#include "clinic/db/TDM.h"
#include "platform/widgets/ErrorGuard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidget* table(const char* objectName, const QStringList& titles)
{
    // Each table starts with no rows, is read-only and selects whole rows; column 0 is widened to
    // 160.
    auto* t = new QTableWidget(0, int(titles.size()));
    t->setObjectName(QString::fromLatin1(objectName));
    t->setHorizontalHeaderLabels(titles);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->setDefaultSectionSize(24);
    t->setColumnWidth(0, 160);
    return t;
}

// Fills a table from rows; columns whose name is in `amounts` show as numbers.
void fill(QTableWidget* t, const RowSet& rows, const QStringList& columns, const QStringList& amounts)
{
    // The row count is set before the cells so every setItem lands on an existing row; a refill
    // sizes the table to the new rows.
    t->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant value = rows[r].value(columns[c]);
            // Amount columns go through valueDecimal and are right-aligned, and a null shows as an
            // empty cell rather than 0; all other columns use valueText.
            const bool amount = amounts.contains(columns[c]);
            auto* item = new QTableWidgetItem(
                amount ? (value.isNull() ? QString() : valueDecimal(value).toString()) : valueText(value));
            if (amount)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            t->setItem(r, c, item);
        }
}

} // namespace

StockReminderWindow::StockReminderWindow(QWidget* parent)
    : QWidget(parent)
    , m_low(table("tblLowStock",
          {QStringLiteral("药品名"), QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("库存量"),
              QStringLiteral("最低库存")}))
    , m_expiring(table("tblExpiring",
          {QStringLiteral("药品名"), QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("批号"),
              QStringLiteral("有效期"), QStringLiteral("在库数量"), QStringLiteral("进货日期")}))
    , m_lowTitle(new QLabel)
    , m_expiringTitle(new QLabel)
{
    setWindowTitle(QStringLiteral("库存提醒"));
    resize(900, 520);
    auto* refresh = new QPushButton(QStringLiteral("刷新"));
    refresh->setObjectName(QStringLiteral("btnRefresh"));
    auto* top = new QHBoxLayout;
    top->addWidget(m_lowTitle);
    top->addStretch();
    top->addWidget(refresh);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_low, 1);
    layout->addWidget(m_expiringTitle);
    layout->addWidget(m_expiring, 1);
    // Each click passes the date of that moment, not the date the window was opened with.
    connect(
        refresh, &QPushButton::clicked, this, [this] { runShowingErrors(this, [&] { load(QDate::currentDate()); }); });
}

bool StockReminderWindow::load(const QDate& today)
{
    const StockReminder reminder = loadStockReminder(TDM::instance().ADOmain(), today);
    showReminder(reminder, today);
    // The return only says whether either list has a row; the window is filled either way.
    return !reminder.isEmpty();
}

void StockReminderWindow::showReminder(const StockReminder& reminder, const QDate& today)
{
    fill(m_low, reminder.lowStock,
        {QStringLiteral("药品名"), QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("库存量"),
            QStringLiteral("最低库存")},
        {QStringLiteral("库存量"), QStringLiteral("最低库存")});
    // The last column reads the query's 日期, shown under the 进货日期 header.
    fill(m_expiring, reminder.expiring,
        {QStringLiteral("药品名"), QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("批号"),
            QStringLiteral("有效期"), QStringLiteral("在库数量"), QStringLiteral("日期")},
        {QStringLiteral("在库数量")});
    const QString todayText = today.toString(Qt::ISODate);
    // 有效期 is compared as text with today's ISO date: one earlier than today counts as expired, one
    // equal to today does not.
    int expired = 0;
    for (const Row& row : reminder.expiring.rows)
        if (row.text(QStringLiteral("有效期")) < todayText)
            ++expired;
    m_lowTitle->setText(QStringLiteral("低于最低库存的药品：%1 种").arg(reminder.lowStock.size()));
    // kExpiryWarningDays is the same day count the query adds to today to pick the batches.
    m_expiringTitle->setText(QStringLiteral("仍在库（按先进先出推算）而 %1 天内到期的批号：%2 个，其中已过期 %3 个")
                                 .arg(kExpiryWarningDays)
                                 .arg(reminder.expiring.size())
                                 .arg(expired));
}

bool OpenStockReminder(bool onlyWhenNeeded)
{
    const QDate today = QDate::currentDate();
    std::optional<StockReminder> read;
    // With onlyWhenNeeded, a read that fails (the error is shown and read stays empty) or finds
    // nothing returns true without opening a window.
    if (onlyWhenNeeded) {
        // Read once: the window shows what decided to open it.
        runShowingErrors(nullptr, [&] { read = loadStockReminder(TDM::instance().ADOmain(), today); });
        if (!read || read->isEmpty())
            return true;
    }
    // Without onlyWhenNeeded, read is empty and the window reads for itself through load.
    return openMdiWindow<StockReminderWindow>([&](StockReminderWindow& window) {
        if (read)
            window.showReminder(*read, today);
        else
            window.load(today);
    });
}
