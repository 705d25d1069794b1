#pragma once

#include <QString>
#include <stdexcept>

// A date text that names no real day, typically "2033-1-0" built from a
// calendar row that is missing (its day reads as 0). Stops a year load; the
// message quotes the text so the user sees which date could not be read.
class CalendarError : public std::runtime_error
{
public:
    explicit CalendarError(const QString& dateText)
        : std::runtime_error(messageFor(dateText).toStdString())
        , m_dateText(dateText)
    { }

    QString dateText() const { return m_dateText; }
    QString message() const { return messageFor(m_dateText); }

    static QString messageFor(const QString& dateText)
    {
        return QStringLiteral("'%1' 不是有效的日期（节气日历中缺少这一天所需的记录）").arg(dateText);
    }

private:
    QString m_dateText;
};

// A date that lies outside the movement-and-qi years the calculator offers
// (before 大寒 of the first year or from 大寒 after the last one). Stops a
// date choice before anything is loaded; the message names the date and the
// range.
class DateOutOfRangeError : public std::runtime_error
{
public:
    DateOutOfRangeError(const QString& dateText, int firstYear, int lastYear)
        : std::runtime_error(messageFor(dateText, firstYear, lastYear).toStdString())
        , m_message(messageFor(dateText, firstYear, lastYear))
    { }

    QString message() const { return m_message; }

    static QString messageFor(const QString& dateText, int firstYear, int lastYear)
    {
        return QStringLiteral("所选日期 %1 不在本程序推算的范围之内。五运六气年以大寒为分界，"
                              "本程序只推算%2年至%3年，即从%2年大寒到%4年大寒的前一天。")
            .arg(dateText)
            .arg(firstYear)
            .arg(lastYear)
            .arg(lastYear + 1);
    }

private:
    QString m_message;
};
