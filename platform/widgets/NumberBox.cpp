#include "platform/widgets/NumberBox.h"

#include "platform/db/Row.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// The largest amount with kMaxWholeDigits whole digits.
NumberRange defaultRange()
{
    const Decimal4 max
        = *Decimal4::parse(QString(NumberBox::kMaxWholeDigits, QLatin1Char('9')) + QStringLiteral(".9999"));
    return {-max, max};
}

} // namespace

const QRegularExpression& NumberBox::typingPattern()
{
    // Letters are refused as they are typed. Everything a number is written
    // with may be typed, the full-width forms and separators too, so that a
    // text like "1,5" reaches the check that names it instead of silently
    // losing its comma.
    static const QRegularExpression allowed(QStringLiteral("^[\\s0-9０-９.．。,，\\-－−￥]*$"));
    return allowed;
}

NumberBox::NumberBox(Format format, QWidget* parent)
    : QLineEdit(parent)
    , m_format(format)
    , m_range(defaultRange())
{
    setValidator(new QRegularExpressionValidator(typingPattern(), this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    showValue(QVariant());
}

QString NumberBox::formatted(const QVariant& value) const
{
    if (value.isNull() && m_format != Format::Quantity)
        return QString();
    const Decimal4 number = valueDecimal(value);
    switch (m_format) {
    case Format::Money:
        return yuanText(number);
    case Format::Price:
        return fullYuanText(number);
    case Format::Quantity:
        break;
    }
    return quantityText(number);
}

void NumberBox::showFormatted(const QString& text, const QVariant& value)
{
    m_shownText = text;
    m_shownValue = value;
    setText(text);
}

void NumberBox::showValue(const QVariant& value)
{
    if (hasFocus() && !isReadOnly())
        showFormatted(value.isNull() ? QString() : valueDecimal(value).toString(), value);
    else
        showFormatted(formatted(value), value);
    setModified(false);
}

std::optional<QVariant> NumberBox::typedValue() const
{
    if (text() == m_shownText && !m_shownText.isEmpty())
        return m_shownValue;
    if (text().trimmed().isEmpty())
        return QVariant();
    const std::optional<Decimal4> number = readNumberInRange(text(), m_range);
    if (!number)
        return std::nullopt;
    return QVariant::fromValue(*number);
}

QString NumberBox::problem(const QString& caption) const
{
    if (typedValue())
        return QString();
    return numberProblem(caption, text(), m_range);
}

void NumberBox::focusInEvent(QFocusEvent* event)
{
    // Typing starts from the plain number, without sign or separators.
    if (!isReadOnly()) {
        const bool modified = isModified();
        if (const std::optional<QVariant> value = typedValue(); value && !value->isNull())
            showFormatted(valueDecimal(*value).toString(), *value);
        setModified(modified);
    }
    QLineEdit::focusInEvent(event);
}

void NumberBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A text that is no number stays as typed, for the check to name it.
    const bool modified = isModified();
    if (const std::optional<QVariant> value = typedValue(); value && !value->isNull())
        showFormatted(formatted(*value), *value);
    setModified(modified);
}
