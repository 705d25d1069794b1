#pragma once

#include "clinic/lines/LineFields.h"
#include "clinic/queries/QueryBuilders.h"
#include "platform/data/DataSet.h"
#include "platform/data/QueryRunner.h"
#include "platform/widgets/DataSetModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class CriteriaTable;
class DataGrid;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

// The behaviour every query window shares, so that a window adds only its
// criteria (a QueryKind), its grid columns and its action buttons.
//
// It makes the left panel ("查询条件如下：", "执行查询" bsSkinButton1, "重置"
// bsSkinButton15, the criteria list ValueListEditor1 with one input per row)
// and the result panel (a strip with the window's buttons, "点击列表头可以排序"
// and the busy indicator, over the read-only grid DBGridEh3 on the result
// set ADOQuery3, sorted by title clicks, with "导出为CSV…" on its context
// menu), and runs the search:
//
//   执行查询  checks number and date criteria (a message stops it, the list is
//            then closed), builds the SQL, closes the list and runs the
//            statement off the GUI thread, on a read-only connection of its
//            own (QueryRunner). After about 150 ms a busy bar and "取消查询" appear;
//            Esc or that button cancels.
//            A failed or cancelled query leaves the list closed.
//   重置      empties the criteria; the list is left as it is.
//
// Actions on the current row call requireCurrentRow(), which says
// "没有相关记录" when the list is closed or empty. A double click on a result
// row makes it current and signals rowDoubleClicked(), for the window's own
// action on a row.
class QueryController : public QObject
{
    Q_OBJECT

public:
    // databaseFile: the clinic file the query runs on (its own connection).
    QueryController(QWidget* window, const QueryKind& kind, const QString& databaseFile);

    // Fills the window: the criteria panel and the result side (the result
    // panel unless a window wraps it, as in pages) side by side in a splitter.
    void layOutWindow(QWidget* resultSide = nullptr);
    // The result panel: the button strip over the grid.
    QWidget* resultPanel() const { return m_resultPanel; }

    // Puts a window's action button into the strip, in the order added.
    void addActionButton(QAbstractButton* button);
    void setColumns(const QList<GridColumn>& columns);

    CriteriaTable* criteria() const { return m_criteria; }
    DataGrid* grid() const { return m_grid; }
    DataSet& result() { return *m_result; }
    QPushButton* runButton() const { return m_runButton; }
    QPushButton* resetButton() const { return m_resetButton; }

    // 执行查询 and 重置.
    void run();
    void reset();
    // Runs the list's current statement again (after a row was deleted).
    void rerun();
    void cancel();
    bool isRunning() const;

    // True when the list is open and has a current row; otherwise shows
    // "没有相关记录" and returns false.
    bool requireCurrentRow();
    // The current row's field as text.
    QString currentText(const QString& field) const;

    // Adds lines to the one open prescription window: refuses with the
    // window-count message before the lines are read, then shows
    // "成功添加到[开药方]". A failure while reading or adding is shown. No
    // lines (the reading was given up, such as a cancelled choice) add
    // nothing and show nothing.
    void addToOpenPrescription(const std::function<std::optional<QList<LineFields>>()>& lines);

    // Asks for a file and writes the grid's columns and rows as CSV.
    void exportCsv();

    // How long a query runs before the busy indicator shows.
    static constexpr int kBusyDelayMs = 150;

signals:
    // After each run, retry or cancel: true when the list was filled.
    void queryFinished(bool ok);
    // A result row was double-clicked; it is the current row by then.
    void rowDoubleClicked();

private:
    void start(const QString& sql);
    void onFinished(QueryRunner::Result& outcome);
    void setBusy(bool busy);
    void fail(const QString& message);

    QWidget* m_window;
    const QueryKind& m_kind;
    QString m_databaseFile;
    DataSet* m_result;     // ADOQuery3, a child of the window
    QueryRunner* m_runner; // runs each statement off the GUI thread
    bool m_running = false;
    QTimer* m_busyTimer;
    QWidget* m_criteriaPanel;
    QWidget* m_resultPanel;
    CriteriaTable* m_criteria;
    QPushButton* m_runButton;
    QPushButton* m_resetButton;
    QHBoxLayout* m_strip;
    int m_stripButtons = 0;
    QProgressBar* m_busyBar;
    QPushButton* m_cancelButton;
    DataGrid* m_grid;
};
