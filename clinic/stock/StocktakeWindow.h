#pragma once

#include "clinic/stock/StocktakeOps.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QTableWidget;

// 盘点: the drugs of a category (or all drugs) with their stock as read when
// the sheet was opened; the counted quantities are typed into 实盘数 (Enter
// goes down the column), the differences show as typed, and "保存盘点"
// posts them as one document after a question (default 否) that names how
// many stocks change and the largest differences per unit. A stock changed meanwhile refuses the whole
// stocktake and the typed counts stay.
//
//   cmbCategory  the category;  btnLoad 读取;  tblSheet  the sheet;  btnPost 保存盘点
class StocktakeWindow : public QWidget
{
    Q_OBJECT

public:
    explicit StocktakeWindow(QWidget* parent = nullptr);

    void loadCategories();
    void loadSheet();
    void post();
    QTableWidget* sheet() const { return m_table; }
    // The sheet's lines with the counts as typed; a message when a count is not a number.
    std::optional<QList<StocktakeLine>> typedLines();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDifference(int row);
    void goToNextCount();

    QComboBox* m_category;
    QTableWidget* m_table;
    QLabel* m_summary;
    QString m_loadedCategory;
    QList<StocktakeLine> m_lines;
};
