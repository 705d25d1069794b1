#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class QueryController;

// The medical record query "病历查询" (an MDI child) over the query-window
// pattern (QueryController): records by fifteen criteria.
//
//   bsSkinButton14  返回关联病历ID: in selection mode only; hands the current
//                   record's ID back under the selection key and closes
//   bsSkinButton2   修改和查看病历: the record window on the current record
//   bsSkinButton4   删除病历: deletes the current record unless a
//                   prescription refers to it
//   bsSkinButton3   新增病历: the record window on a new record
//   DBGridEh3       a double click on a record does 返回关联病历ID in
//                   selection mode and 修改和查看病历 otherwise
//
// Selection mode (a key given): exactly one answer is written into
// SharedValues under the key before the window is gone: the chosen record's
// ID, or "-1" when the user declines or closes the window.
class TfrmillQuery : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmillQuery(QWidget* parent = nullptr);
    ~TfrmillQuery() override;

    // Puts the window in selection mode for a non-empty key.
    void setSelectionKey(const QString& key);
    QString selectionKey() const { return m_key; }

    QueryController* controller() const { return m_query; }

    void bsSkinButton14Click();
    void DBGridEh3DblClick();
    void bsSkinButton2Click();
    void bsSkinButton3Click();
    void bsSkinButton4Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Writes the answer under the key unless one is there already.
    void answer(const QString& value);

    QueryController* m_query;
    QPushButton* m_returnButton;
    QString m_key;
};
