#pragma once

#include <QWidget>

class QPushButton;
class QueryController;

// The drug query "药品库查询" (an MDI child) over the query-window pattern
// (QueryController): fourteen criteria on the drugs and their categories.
//
//   bsSkinButton14  返回关联药品ID: shown disabled (never opened to return a value)
//   bsSkinButton2   定位到药品库: the inventory on the current drug
//   bsSkinButton3   添加到开药方: the current drug as a line (quantity 1) of the
//                   one open prescription window
//   DBGridEh3       a double click on a drug adds it to the prescription
//                   while exactly one 开药方 window is open (the window then
//                   serves to pick drugs), and otherwise locates it in the
//                   inventory
class TfrmgoodsQuery : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmgoodsQuery(QWidget* parent = nullptr);

    QueryController* controller() const { return m_query; }

    void bsSkinButton2Click();
    void bsSkinButton3Click();
    void DBGridEh3DblClick();

private:
    QueryController* m_query;
};
