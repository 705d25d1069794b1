#pragma once

#include "clinic/lines/DrugLookup.h"
#include "clinic/lines/LineFields.h"

#include <QList>
#include <QTableWidget>
#include <optional>

// The list of drugs to choose from, one row per drug: 药品名, 规格, 单位,
// 单价 and 库存量, the first row chosen. The choice list of an input code and
// the choice of a template line's 规格 both show it.
class DrugChoiceTable : public QTableWidget
{
    Q_OBJECT

public:
    explicit DrugChoiceTable(QWidget* parent = nullptr);

    void showDrugs(const QList<InputCodeMatch>& drugs);
    // The width that shows every column whole.
    int fullWidth() const;
};

// Asks which form a template line without 规格 takes, in a modal list of the
// forms its drug has (the first chosen; Enter or a double click takes the
// chosen one). No value on 取消. With "以后总是用这个规格" (alwaysUseGrade)
// ticked the chosen 规格 becomes the clinic's 首选规格, so that the next
// drugs that have it are not asked about.
std::optional<int> askTemplateGrade(QWidget* parent, const LineFields& line, const QList<InputCodeMatch>& forms);

// 数据维护 → 首选规格: shows the clinic's 首选规格 in an input box and saves
// what is typed (empty: ask each time). False when cancelled or not saved.
bool EditPreferredGrade(QWidget* parent);
