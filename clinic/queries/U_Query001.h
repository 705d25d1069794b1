#pragma once

#include <QWidget>

class QueryController;

// The drug usage statistics "用药统计" (an MDI child) over the query-window
// pattern (QueryController): per drug name, 规格 and unit, the
// quantity and money dispensed (times the doses) in the saved prescriptions,
// with the grand totals in the grid's footer under "合计：".
class TfrmQuery001 : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmQuery001(QWidget* parent = nullptr);

    QueryController* controller() const { return m_query; }

private:
    void ADOQuery3AfterOpen();

    QueryController* m_query;
};
