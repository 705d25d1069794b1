/*
 * Keeps the box's amount in m_amount, rounded to cents, while m_readable tells whether the current
 * text still stands for it. textEdited updates both as the user types, and setValue replaces them.
 * The focus handlers switch the text between the plain number and the yuan form.
 */
#include "platform/widgets/MoneyBox.h"

#include "platform/widgets/NumberBox.h"

#include <QRegularExpressionValidator>
#include <limits>

MoneyBox::MoneyBox(QWidget* parent)
    : QLineEdit(parent)
    , m_range{Decimal4::fromRaw(std::numeric_limits<std::int64_t>::min() + 1),
          Decimal4::fromRaw(std::numeric_limits<std::int64_t>::max())}
{
    setValidator(new QRegularExpressionValidator(NumberBox::typingPattern(), this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Whatever is typed is taken as soon as it is a number within range.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_readable = true;
        // An empty text reads as 0. A text that is not a number in range leaves m_amount at the
        // last readable amount.
        if (text.trimmed().isEmpty())
            m_amount = Decimal4();
        else if (const std::optional<Decimal4> number = readNumberInRange(text, m_range))
            m_amount = toCents(*number);
        else
            m_readable = false;
    });
}

Decimal4 MoneyBox::toCents(Decimal4 amount)
{
    // Rounding happens by formatting to money text and parsing it back; a failed parse yields 0.
    return Decimal4::parse(amount.toMoneyText()).value_or(Decimal4());
}

Decimal4 MoneyBox::value() const
{
    return m_amount;
}

void MoneyBox::setValue(Decimal4 amount)
{
    m_amount = toCents(amount);
    m_readable = true;
    // A focused, writable box gets the same plain text that focusInEvent would show.
    showAmount(hasFocus() && !isReadOnly());
}

std::optional<Decimal4> MoneyBox::typedValue() const
{
    if (!m_readable)
        return std::nullopt;
    return m_amount;
}

QString MoneyBox::problem(const QString& caption) const
{
    if (m_readable)
        return QString();
    return numberProblem(caption, text(), m_range);
}

void MoneyBox::showAmount(bool plain)
{
    if (m_amount.isZero())
        setText(QString());
    else
        setText(plain ? m_amount.toMoneyText() : yuanText(m_amount));
}

void MoneyBox::focusInEvent(QFocusEvent* event)
{
    // An unreadable text is left as typed, so the user can mend it.
    if (!isReadOnly() && m_readable)
        showAmount(true);
    QLineEdit::focusInEvent(event);
}

void MoneyBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The yuan form replaces the text only while it is readable; otherwise the typed text stays.
    if (m_readable)
        showAmount(false);
}
