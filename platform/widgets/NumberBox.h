#pragma once

#include "platform/text/NumberText.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QVariant>
#include <optional>

// A box for a money amount or a quantity bound to a number column. Letters
// cannot be typed into it; a text that is not one plain number within the
// box's range ("1,5", "1.5.5", a lone "-") is reported when the row is
// saved, never stored. The value is shown formatted (yuan or quantity) and
// as a plain number while it is typed; the formatted text stands for the
// value it shows and is never read back as typed text.
class NumberBox : public QLineEdit
{
    Q_OBJECT

public:
    // Money shows two decimals, Price every decimal it holds (at least two).
    enum class Format { Money, Price, Quantity };

    explicit NumberBox(Format format, QWidget* parent = nullptr);

    Format format() const { return m_format; }

    // The values the box accepts; by default what a stored amount holds
    // with kMaxWholeDigits whole digits, negatives included.
    void setRange(const NumberRange& range) { m_range = range; }
    const NumberRange& range() const { return m_range; }

    // Shows a stored value (null: an empty box) and forgets what was typed.
    // A stored value outside the range shows as it is.
    void showValue(const QVariant& value);
    // The value to store: null for an empty box, no value when the text is
    // not a number within the range (problem() says why).
    std::optional<QVariant> typedValue() const;
    // Why the text cannot be stored, naming the box by caption; empty when
    // typedValue() has a value.
    QString problem(const QString& caption) const;
    static constexpr int kMaxWholeDigits = 14;

    // What may be typed into a number box (MoneyBox and WholeNumberBox too):
    // no letters, every character a number is written with.
    static const QRegularExpression& typingPattern();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString formatted(const QVariant& value) const;
    void showFormatted(const QString& text, const QVariant& value);

    Format m_format;
    NumberRange m_range;
    // The formatted text the box shows for a value, and that value: the
    // text "￥1,234.50" reads back as 1234.5, although typed it is no number.
    QString m_shownText;
    QVariant m_shownValue;
};
