#pragma once

#include "platform/text/NumberText.h"

#include <QSpinBox>
#include <optional>

// A spin box for a whole number (剂数) that reads only one plain number:
// full-width digits count, thousands separators do not. A text that does not
// read as a whole number within the box's range ("1,5", "2.5", "0") stays as
// typed when the box loses the focus, instead of being read loosely ("1,5"
// as 15) or silently replaced by the last value, so that the window can
// name it before it uses the box (typedValue(), problem()). value() keeps
// the last value that did read.
class WholeNumberBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit WholeNumberBox(QWidget* parent = nullptr);

    // The number the text stands for; none while it does not read within
    // minimum() to maximum().
    std::optional<int> typedValue() const;
    // Why typedValue() has none, naming the box by caption; empty otherwise.
    QString problem(const QString& caption) const;

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void fixup(QString& text) const override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    NumberRange range() const;
};
