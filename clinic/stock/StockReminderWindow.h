#pragma once

#include <QDate>
#include <QWidget>

class QLabel;
class QTableWidget;

// 库存提醒: drugs under their minimum stock, and received batches whose
// 有效期 ends within 60 days while their drug still has stock.
//
//   tblLowStock, tblExpiring  the two lists;  btnRefresh 刷新
class StockReminderWindow : public QWidget
{
    Q_OBJECT

public:
    explicit StockReminderWindow(QWidget* parent = nullptr);
    // Reads both lists as of `today`; true when either has a row.
    bool load(const QDate& today);

private:
    QTableWidget* m_low;
    QTableWidget* m_expiring;
    QLabel* m_lowTitle;
    QLabel* m_expiringTitle;
};
