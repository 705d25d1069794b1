#pragma once

#include "platform/data/DataSet.h"

#include <QWidget>

class DataGrid;
class QTabWidget;
class QueryController;

// The prescription history query "历史药方查询" (an MDI child) over the
// query-window pattern (QueryController): saved prescriptions by sixteen
// criteria, on two pages.
//
//   PageControl1    pages TabSheet1 "药方名" (the prescriptions, DBGridEh3 on
//                   ADOQuery3) and TabSheet3 "药方项" (the lines of the
//                   current prescription, DBGridEhD on ADOQueryD, loaded
//                   each time the page is shown)
//   bsSkinButton14  添加到[开药方]: the prescription's lines into the one
//                   open prescription window
//   bsSkinButton2   查看关联病历: the linked medical record
//   bsSkinButton3   修改和查看旧药方: the historical prescription window, also
//                   on a double click on a prescription
class TfrmpaperOld : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmpaperOld(QWidget* parent = nullptr);

    QueryController* controller() const { return m_query; }

    void bsSkinButton14Click();
    void bsSkinButton2Click();
    void bsSkinButton3Click();
    void TabSheet3Show();

private:
    QueryController* m_query;
    QTabWidget* m_pages;
    QWidget* m_linesPage;
    DataSet* m_lines; // ADOQueryD
    DataGrid* m_linesGrid;
};
