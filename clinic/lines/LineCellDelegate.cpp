#include "clinic/lines/LineCellDelegate.h"

#include <QPointer>
#include <QTimer>

#include "clinic/common/NumberLimits.h"
#include "clinic/lines/LineTypes.h"
#include "platform/data/DataSet.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/NumberBox.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

QWidget* LineCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    editor->setValidator(new QRegularExpressionValidator(NumberBox::typingPattern(), editor));
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return editor;
}

void LineCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const DataSetModel*>(index.model());
    const QVariant value = model ? model->dataSet()->valueAt(index.row(), model->fieldAt(index.column())) : QVariant();
    static_cast<QLineEdit*>(editor)->setText(value.isNull() ? QString() : valueDecimal(value).toString());
}

void LineCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = static_cast<QLineEdit*>(editor);
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        model->setData(index, QVariant::fromValue(Decimal4()));
        return;
    }
    if (!edit->isModified())
        return; // the value as shown, possibly stored outside the range
    const auto* lines = qobject_cast<const DataSetModel*>(model);
    const QString column = lines ? lines->fieldAt(index.column()) : LineColumn::Quantity;
    const NumberRange& range = column == LineColumn::Price ? clinic::priceRange() : clinic::quantityRange();
    if (const std::optional<Decimal4> number = readNumberInRange(text, range)) {
        model->setData(index, QVariant::fromValue(*number));
        return;
    }
    // The cell keeps its value; the message names the column and the text.
    // It is shown once the editor has closed: a box shown while the view
    // commits would take the focus from the editor, which commits again.
    QPointer<QWidget> window = editor->window();
    const QString message = numberProblem(column, text, range);
    QTimer::singleShot(0, window, [window, message] { Messages::show(window, message); });
}
