#pragma once

#include <QWidget>

class QueryController;

// The library query "药方库查询" (an MDI child) over the query-window pattern
// (QueryController): templates by name, description, category, the drugs
// they hold and the notes of their lines.
//
//   bsSkinButton14  返回关联药方ID: shown disabled (never opened to return a value)
//   bsSkinButton2   定位到药方库: the library on the current template
//   bsSkinButton3   添加到开药方: the template's lines into the one open
//                   prescription window (a template with only a line text
//                   gets its lines written first)
//   DBGridEh3       a double click on a template adds its lines to the
//                   prescription while exactly one 开药方 window is open, and
//                   otherwise locates it in the library
class TfrmpaperQuery : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmpaperQuery(QWidget* parent = nullptr);

    QueryController* controller() const { return m_query; }

    void bsSkinButton2Click();
    void bsSkinButton3Click();
    void DBGridEh3DblClick();

private:
    QueryController* m_query;
};
