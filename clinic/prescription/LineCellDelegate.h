#pragma once

#include "platform/widgets/GridItemDelegate.h"

// Edits a number cell of the line grid (数量, 单价): only digits, a point and
// a leading minus can be typed, and a text that is still no number is not
// stored (the cell keeps its value). An empty cell stores 0.
class LineCellDelegate : public GridItemDelegate
{
public:
    using GridItemDelegate::GridItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
