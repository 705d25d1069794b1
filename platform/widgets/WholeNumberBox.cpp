#include "platform/widgets/WholeNumberBox.h"

#include "platform/widgets/NumberBox.h"

#include <QLineEdit>

WholeNumberBox::WholeNumberBox(QWidget* parent)
    : QSpinBox(parent)
{
    setGroupSeparatorShown(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

NumberRange WholeNumberBox::range() const
{
    return {Decimal4::fromInteger(minimum()), Decimal4::fromInteger(maximum()), true};
}

std::optional<int> WholeNumberBox::typedValue() const
{
    if (const std::optional<Decimal4> number = readNumberInRange(lineEdit()->text(), range()))
        return int(number->raw() / Decimal4::kScale);
    return std::nullopt;
}

QString WholeNumberBox::problem(const QString& caption) const
{
    return numberProblem(caption, lineEdit()->text(), range());
}

QValidator::State WholeNumberBox::validate(QString& text, int&) const
{
    if (!NumberBox::typingPattern().match(text).hasMatch())
        return QValidator::Invalid; // letters are refused as they are typed
    // Anything else may stand in the box; only a whole number within range
    // becomes its value.
    return readNumberInRange(text, range()) ? QValidator::Acceptable : QValidator::Intermediate;
}

int WholeNumberBox::valueFromText(const QString& text) const
{
    if (const std::optional<Decimal4> number = readNumberInRange(text, range()))
        return int(number->raw() / Decimal4::kScale);
    return value();
}

void WholeNumberBox::fixup(QString&) const
{
    // A text that does not read is left for problem() to name.
}

void WholeNumberBox::focusOutEvent(QFocusEvent* event)
{
    // The spin box would put the last value back over a text that does not
    // read; it stays, so that the window names it instead of using a number
    // the user did not type.
    if (!typedValue()) {
        const QString typed = lineEdit()->text();
        QSpinBox::focusOutEvent(event);
        if (lineEdit()->text() != typed) {
            const QSignalBlocker blocker(this);
            lineEdit()->setText(typed);
        }
        return;
    }
    QSpinBox::focusOutEvent(event);
}
