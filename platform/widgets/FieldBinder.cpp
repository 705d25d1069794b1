/*
 * Keeps edit controls and the fields of a DataSet's current row in step, in both directions. Set
 * signals (row change, reset, return to browse, field change) call showField, which fills a
 * control from the row; each control's user signal calls typed, which starts editing when needed
 * and writes the value. Two flags break the loop between these paths: m_typingInto stops the set's
 * field-change echo from rewriting the control being typed into, and m_showing stops a memo's
 * textChanged, which also fires on programmatic changes, from counting as typing. Number boxes
 * leave text that is not a number to commitNumbers, which checks every box before writing any.
 */
#include "platform/widgets/FieldBinder.h"

#include "platform/widgets/NumberBox.h"
#include "platform/widgets/ErrorGuard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

FieldBinder::FieldBinder(DataSet* dataSet, QWidget* window)
    : QObject(window)
    , m_dataSet(dataSet)
    , m_window(window)
{
    connect(dataSet, &DataSet::currentRowChanged, this, &FieldBinder::showCurrentRow);
    connect(dataSet, &DataSet::rowsReset, this, &FieldBinder::showCurrentRow);
    connect(dataSet, &DataSet::stateChanged, this, [this](DataSet::State state) {
        // After post or cancel the controls show the stored values again.
        if (state == DataSet::State::Browse)
            showCurrentRow();
    });
    connect(dataSet, &DataSet::fieldChanged, this, [this](const QString& field) {
        // Only the first control bound to the field, matched case-insensitively, is refreshed;
        // other controls on the same field wait for the next full showCurrentRow.
        if (const Binding* binding = bindingOf(field))
            showField(*binding);
    });
}

void FieldBinder::bindText(QLineEdit* edit, const QString& field)
{
    m_bindings.append({edit, field, QString()});
    // textEdited fires only for user typing and not for setText, so this binding needs no
    // m_showing check.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString& text) { typed(edit, field, text); });
    showField(m_bindings.last());
}

void FieldBinder::bindMemo(QPlainTextEdit* memo, const QString& field)
{
    m_bindings.append({memo, field, QString()});
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, field] {
        // textChanged also fires for setPlainText in showField, so that case is filtered out here.
        if (!m_showing)
            typed(memo, field, memo->toPlainText());
    });
    showField(m_bindings.last());
}

void FieldBinder::bindChoice(QComboBox* box, const QString& field)
{
    m_bindings.append({box, field, QString()});
    connect(
        box, &QComboBox::activated, this, [this, box, field](int index) { typed(box, field, box->itemText(index)); });
    showField(m_bindings.last());
}

void FieldBinder::bindNumber(NumberBox* box, const QString& field, const QString& caption)
{
    m_bindings.append({box, field, caption});
    connect(box, &QLineEdit::textEdited, this, [this, box, field] {
        // Only a number goes into the row; other texts wait for commitNumbers().
        if (const std::optional<QVariant> value = box->typedValue())
            typed(box, field, *value);
        else if (!m_dataSet->isEditing())
            typed(box, QString(), QVariant());
    });
    showField(m_bindings.last());
}

QString FieldBinder::commitNumbers()
{
    // Every box is read before any is written: one bad box writes nothing.
    QList<std::pair<const Binding*, QVariant>> values;
    for (const Binding& binding : std::as_const(m_bindings)) {
        auto* box = qobject_cast<NumberBox*>(binding.control.data());
        // Only boxes changed by the user since they were last shown are checked.
        if (!box || !box->isModified())
            continue;
        const std::optional<QVariant> value = box->typedValue();
        if (!value)
            return box->problem(binding.caption);
        values.append({&binding, *value});
    }
    // Outside edit mode the values that were read are dropped and success is reported.
    if (!m_dataSet->isEditing())
        return QString();
    for (const auto& [binding, value] : values) {
        // Marking the box keeps showField, called through fieldChanged, from rewriting its text
        // while the value goes in.
        m_typingInto = binding->control;
        m_dataSet->setValue(binding->field, value);
        m_typingInto = nullptr;
    }
    return QString();
}

void FieldBinder::showCurrentRow()
{
    for (const Binding& binding : std::as_const(m_bindings))
        showField(binding);
}

QList<QWidget*> FieldBinder::controls() const
{
    QList<QWidget*> list;
    for (const Binding& binding : m_bindings)
        if (binding.control)
            list.append(binding.control);
    return list;
}

const FieldBinder::Binding* FieldBinder::bindingOf(const QString& field) const
{
    for (const Binding& binding : m_bindings)
        if (binding.field.compare(field, Qt::CaseInsensitive) == 0)
            return &binding;
    return nullptr;
}

void FieldBinder::showField(const Binding& binding)
{
    QWidget* control = binding.control;
    // A destroyed control is skipped, and so is the one whose value is being written, so the
    // user's text and cursor stay where they are.
    if (!control || control == m_typingInto)
        return;
    // No open set, no current row or a missing column shows an empty value.
    const bool hasRow = m_dataSet->isOpen() && m_dataSet->currentRow() >= 0 && m_dataSet->hasColumn(binding.field);
    const QVariant value = hasRow ? m_dataSet->value(binding.field) : QVariant();
    const QString text = valueText(value);
    m_showing = true;
    if (auto* box = qobject_cast<NumberBox*>(control)) {
        box->showValue(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (edit->text() != text)
            edit->setText(text);
        // Clearing the modified flag marks the shown text as the row's own value, so the change is
        // not treated as typing.
        edit->setModified(false);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
    } else if (auto* box = qobject_cast<QComboBox*>(control)) {
        // findText gives -1 for a value that is not in the list, which clears the selection;
        // MatchFixedString compares case-insensitively.
        box->setCurrentIndex(box->findText(text, Qt::MatchFixedString));
    }
    m_showing = false;
}

void FieldBinder::typed(QWidget* control, const QString& field, const QVariant& value)
{
    // Typing into a closed set is ignored.
    if (!m_dataSet->isOpen())
        return;
    m_typingInto = control;
    // An exception from edit or setValue is shown over the window; runShowingErrors does not
    // rethrow it, so m_typingInto is always cleared afterwards.
    runShowingErrors(m_window, [&] {
        if (!m_dataSet->isEditing())
            m_dataSet->edit();
        if (!field.isEmpty())
            m_dataSet->setValue(field, value);
    });
    m_typingInto = nullptr;
}
