#pragma once

#include "platform/widgets/GridItemDelegate.h"

// Edits a number cell of the line grid (数量, 单价): letters cannot be typed;
// a text that is not one plain number within the column's range ("1,5",
// "1.5.5", beyond ±99 999.9999) is not stored: the cell keeps its value and
// a message names the column. An empty cell stores 0.
class LineCellDelegate : public GridItemDelegate
{
public:
    using GridItemDelegate::GridItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
