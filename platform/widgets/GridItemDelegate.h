#pragma once

#include <QStyledItemDelegate>

// The cell painter of every DataGrid. A row the model colours (its
// ForegroundRole, such as the red of a line in conflict) keeps that colour
// while it is the selected row too; otherwise the skin's selection text
// colour would hide exactly the warning the colour gives.
class GridItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
