#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

class DataSet;

// One line that another window (the inventory, the queries, the library, the
// pickers) adds to a prescription: the drug's fields as texts, exactly as the
// source holds them. The quantity is a text because pickers and old line
// texts hand it over as typed.
struct LineFields
{
    QString name;     // 药品名
    QString grade;    // 规格
    QString quantity; // 数量, "1" unless the source says otherwise
    QString unit;     // 单位
};

// The one way a drug of the catalogue becomes a line to add: its 药品名, 规格
// and 单位 as `field` reads them from the drug's row (药品表 columns), and
// the quantity, "1" unless given.
LineFields drugLine(
    const std::function<QString(const QString& column)>& field, const QString& quantity = QStringLiteral("1"));

// A line whose quantity text is not one plain number within the bounds of
// 数量 (clinic/common/NumberLimits.h); its message names the drug.
class LineQuantityError : public std::runtime_error
{
public:
    explicit LineQuantityError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Appends one line per entry to a prescription's line set and posts it,
// setting 药品名, 规格, 数量 and 单位 in this order, so that the set's owner
// evaluates it like a typed line. A line that cannot be posted (its quantity
// is not a number within bounds, or the set refuses it) is dropped again and the error goes
// on to the caller; the lines appended before it stay.
void appendPrescriptionLines(DataSet& lines, const QList<LineFields>& fields);
