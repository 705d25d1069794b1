/*
 * Number editing for the line grid: createEditor gives a right-aligned line edit whose validator
 * admits only spaces, an optional minus, digits and one point. setEditorData fills the editor from
 * the data set behind a DataSetModel. setModelData writes back the parsed Decimal4, or a zero
 * Decimal4 for an empty text.
 */
#include "clinic/prescription/LineCellDelegate.h"

#include "platform/data/DataSet.h"
#include "platform/widgets/DataSetModel.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

QWidget* LineCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    // Every part of the pattern is optional, so partial texts such as "-" or "." stay acceptable
    // while typing; surrounding spaces are trimmed before parsing.
    static const QRegularExpression number(QStringLiteral("^\\s*-?[0-9]*(\\.[0-9]*)?\\s*$"));
    editor->setValidator(new QRegularExpressionValidator(number, editor));
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return editor;
}

void LineCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const DataSetModel*>(index.model());
    // The value is read straight from the data set rather than the model's display text; under any
    // other model the editor starts empty.
    const QVariant value = model ? model->dataSet()->valueAt(index.row(), model->fieldAt(index.column())) : QVariant();
    static_cast<QLineEdit*>(editor)->setText(value.isNull() ? QString() : valueDecimal(value).toString());
}

void LineCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
    if (text.isEmpty()) {
        model->setData(index, QVariant::fromValue(Decimal4()));
        return;
    }
    // When parse finds no number in a text the validator let through, nothing is stored and the
    // cell keeps its old value.
    if (const std::optional<Decimal4> number = Decimal4::parse(text))
        model->setData(index, QVariant::fromValue(*number));
}
