#pragma once

#include "clinic/stock/StocktakeOps.h"

#include <QDate>
#include <QWidget>

class QLabel;
class QTableWidget;

// 库存提醒: drugs under their minimum stock, and the batches still on the
// shelf (first in, first out) whose 有效期 ends within 60 days or has ended.
//
//   tblLowStock, tblExpiring  the two lists;  btnRefresh 刷新
class StockReminderWindow : public QWidget
{
    Q_OBJECT

public:
    explicit StockReminderWindow(QWidget* parent = nullptr);
    // Reads both lists as of `today`; true when either has a row.
    bool load(const QDate& today);
    // Shows lists already read as of `today`.
    void showReminder(const StockReminder& reminder, const QDate& today);

private:
    QTableWidget* m_low;
    QTableWidget* m_expiring;
    QLabel* m_lowTitle;
    QLabel* m_expiringTitle;
};
