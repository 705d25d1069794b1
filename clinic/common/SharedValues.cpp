/*
 * Keeps name=value pairs in one process-wide instance and searches them linearly with
 * case-insensitive names. setValue emits valueChanged only when the stored state actually changes.
 */
#include "clinic/common/SharedValues.h"

#include <utility>

SharedValues& SharedValues::instance()
{
    static SharedValues values;
    return values;
}

int SharedValues::indexOf(const QString& name) const
{
    for (int i = 0; i < m_pairs.size(); ++i)
        if (m_pairs[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString SharedValues::value(const QString& name) const
{
    const int i = indexOf(name);
    return i < 0 ? QString() : m_pairs[i].second;
}

void SharedValues::setValue(const QString& name, const QString& value)
{
    const int i = indexOf(name);
    // Removing an absent name, or writing a value equal to the stored one, returns without
    // emitting.
    if (value.isEmpty()) {
        if (i < 0)
            return;
        m_pairs.removeAt(i);
    } else if (i >= 0) {
        if (m_pairs[i].second == value)
            return;
        m_pairs[i].second = value;
    } else {
        m_pairs.append({name, value});
    }
    emit valueChanged(name, value);
}

bool SharedValues::contains(const QString& name) const
{
    return indexOf(name) >= 0;
}

void SharedValues::clear()
{
    // The list is emptied before any signal goes out, so a slot that reads values already finds
    // them all gone.
    const QList<QPair<QString, QString>> removed = std::exchange(m_pairs, {});
    for (const auto& pair : removed)
        emit valueChanged(pair.first, QString());
}
