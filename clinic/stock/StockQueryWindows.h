#pragma once

#include <QWidget>

class QueryController;

// 库存流水查询: every change of a drug's stock, over the query-window
// pattern (criteria, sortable result, CSV export from the result's menu).
class StockLedgerQueryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit StockLedgerQueryWindow(QWidget* parent = nullptr);
    QueryController* controller() const { return m_query; }

private:
    QueryController* m_query;
};

// 进货查询: the deliveries and their lines. "作废进货单" takes the current
// delivery back with a reversing document, after a question.
class ReceiptQueryWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ReceiptQueryWindow(QWidget* parent = nullptr);
    QueryController* controller() const { return m_query; }
    void reverseCurrentReceipt();

private:
    QueryController* m_query;
};
