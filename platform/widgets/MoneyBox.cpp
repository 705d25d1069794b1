#include "platform/widgets/MoneyBox.h"

#include "platform/text/NumberText.h"

#include <QRegularExpressionValidator>

MoneyBox::MoneyBox(QWidget* parent)
    : QLineEdit(parent)
{
    static const QRegularExpression allowed(QStringLiteral("^\\s*-?\\s*￥?[0-9,]*(\\.[0-9]*)?\\s*$"));
    setValidator(new QRegularExpressionValidator(allowed, this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Whatever is typed is taken as soon as it is a number.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.trimmed().isEmpty())
            m_amount = Decimal4();
        else if (const std::optional<Decimal4> number = parseNumberText(text))
            m_amount = toCents(*number);
    });
}

Decimal4 MoneyBox::toCents(Decimal4 amount)
{
    return Decimal4::parse(amount.toMoneyText()).value_or(Decimal4());
}

Decimal4 MoneyBox::value() const
{
    return m_amount;
}

void MoneyBox::setValue(Decimal4 amount)
{
    m_amount = toCents(amount);
    showAmount(hasFocus() && !isReadOnly());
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
    if (!isReadOnly())
        showAmount(true);
    QLineEdit::focusInEvent(event);
}

void MoneyBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    showAmount(false);
}
