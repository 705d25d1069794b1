#pragma once

#include "platform/text/Decimal4.h"

#include <QLineEdit>

// A box for an amount of yuan that is not bound to a row (the fees and
// totals of a prescription). It holds two decimals: a value put in is
// rounded half away from zero, reading parses the text back. An empty box
// reads 0 and 0 shows as an empty box. Without the focus the amount shows as
// "￥1,234.50" ("-￥3.00" below zero); with the focus as the plain number
// "1234.50". Letters cannot be typed; a text that is still no number when
// the box loses the focus (a lone "-") gives way to the last amount.
class MoneyBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit MoneyBox(QWidget* parent = nullptr);

    Decimal4 value() const;
    void setValue(Decimal4 amount);

    // An amount to two decimals, halves away from zero.
    static Decimal4 toCents(Decimal4 amount);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showAmount(bool plain);

    Decimal4 m_amount; // the last amount the text stood for
};
