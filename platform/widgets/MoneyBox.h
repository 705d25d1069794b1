#pragma once

#include "platform/text/Decimal4.h"
#include "platform/text/NumberText.h"

#include <QLineEdit>
#include <optional>

// A box for an amount of yuan that is not bound to a row (the fees and
// totals of a prescription). It holds two decimals: a value put in is
// rounded half away from zero, reading parses the text back. An empty box
// reads 0 and 0 shows as an empty box. Without the focus the amount shows as
// "￥1,234.50" ("-￥3.00" below zero); with the focus as the plain number
// "1234.50". Letters cannot be typed. A typed text that is not one plain
// number within the box's range ("1,5", a lone "-") stays as typed and is
// not the box's value: typedValue() has none and problem() names it, so
// that nothing is written until it is mended.
class MoneyBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit MoneyBox(QWidget* parent = nullptr);

    // The last amount the text stood for (0 for an empty box).
    Decimal4 value() const;
    void setValue(Decimal4 amount);

    // The amounts a user may type (negatives only when the range has them);
    // by default any amount. A value put in by setValue() is shown whatever
    // the range.
    void setRange(const NumberRange& range) { m_range = range; }
    // The amount the text stands for, none while it is not a number within
    // the range.
    std::optional<Decimal4> typedValue() const;
    // Why typedValue() has none, naming the box by caption; empty otherwise.
    QString problem(const QString& caption) const;

    // An amount to two decimals, halves away from zero.
    static Decimal4 toCents(Decimal4 amount);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showAmount(bool plain);

    Decimal4 m_amount;      // the last amount the text stood for
    bool m_readable = true; // the text stands for m_amount
    NumberRange m_range;
};
