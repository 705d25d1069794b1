/*
 * Puts a cell's own foreground brush into the highlighted-text role, so a selected cell keeps the
 * model's colour; cells without a brush keep the skin's.
 */
#include "platform/widgets/GridItemDelegate.h"

void GridItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (foreground.canConvert<QBrush>()) {
        const QBrush brush = foreground.value<QBrush>();
        if (brush.style() != Qt::NoBrush)
            option->palette.setBrush(QPalette::HighlightedText, brush);
    }
}
