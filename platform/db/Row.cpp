/*
 * Builds the name lookup that all rows of a result share, turns stored QVariant values into text,
 * integer, Decimal4 or boolean readings, and lets a Row read values by column name. Row asks
 * Columns for a position and throws when the name is absent. RowSet::firstOrEmpty gives readers a
 * row of nulls when a query returns nothing.
 */
#include "platform/db/Row.h"

#include "platform/db/DatabaseError.h"

Columns::Columns(const QStringList& names)
    : m_names(names)
{
    for (int i = 0; i < names.size(); ++i) {
        const QString key = names[i].toLower();
        // Duplicate names keep their first position, so for "Id","ID" both lookups give 0.
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
}

int Columns::indexOf(const QString& name) const
{
    return m_index.value(name.toLower(), -1);
}

QString valueText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    // A number typed into a box travels as a Decimal4, which QVariant cannot
    // turn into text by itself.
    if (value.userType() == qMetaTypeId<Decimal4>())
        return value.value<Decimal4>().toString();
    if (value.typeId() == QMetaType::Double) {
        // Numbers stored as REAL print without a trailing ".0" for whole values.
        if (const auto decimal = Decimal4::tryFromDouble(value.toDouble()))
            return decimal->toString();
        // Reached when tryFromDouble gives nothing; 17 significant digits are enough for any
        // double to read back exactly.
        return QString::number(value.toDouble(), 'g', 17);
    }
    return value.toString();
}

qint64 valueInteger(const QVariant& value)
{
    if (value.isNull())
        return 0;
    if (value.typeId() == QMetaType::Double)
        return qint64(value.toDouble());
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (ok)
        return n;
    // Text that is not an integer, such as " 3.7 ", is parsed as a double and truncated to 3.
    return qint64(value.toString().trimmed().toDouble());
}

Decimal4 valueDecimal(const QVariant& value)
{
    if (value.isNull())
        return Decimal4();
    if (value.userType() == qMetaTypeId<Decimal4>())
        return value.value<Decimal4>();
    std::optional<Decimal4> result;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        result = Decimal4::tryFromInteger(value.toLongLong());
        break;
    case QMetaType::Double:
        result = Decimal4::tryFromDouble(value.toDouble());
        break;
    default:
        // A failed parse gives Decimal4() instead of throwing.
        return Decimal4::parse(value.toString()).value_or(Decimal4());
    }
    // Only integers and reals reach this check, and an empty result means the value lies beyond
    // Decimal4's range.
    if (!result)
        throw DatabaseError(QStringLiteral("数据库中的数值 %1 超出了可以计算的范围。").arg(valueText(value)));
    return *result;
}

bool valueBoolean(const QVariant& value)
{
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed().toLower();
        // Case and surrounding spaces are ignored, so " No " reads false while "yes" or "2" read
        // true.
        return !(t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("no"));
    }
    return value.toDouble() != 0.0;
}

bool isNumberValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

Row::Row(QSharedPointer<const Columns> columns, std::vector<QVariant> values)
    : m_columns(std::move(columns))
    , m_values(std::move(values))
{ }

int Row::indexOrThrow(const QString& name) const
{
    // A default-constructed Row has no Columns, so every lookup by name throws.
    const int i = m_columns ? m_columns->indexOf(name) : -1;
    if (i < 0)
        throw ProgrammingError(QStringLiteral("没有找到字段：%1").arg(name));
    return i;
}

const QVariant& Row::value(const QString& name) const
{
    return m_values[size_t(indexOrThrow(name))];
}

Row RowSet::firstOrEmpty() const
{
    if (!rows.empty())
        return rows.front();
    const auto cols = columns ? columns : QSharedPointer<const Columns>::create();
    // Holds one null per column so that at() and value() stay in range.
    return Row(cols, std::vector<QVariant>(size_t(cols->count())));
}
