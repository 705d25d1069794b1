/*
 * Helpers for a prescription header's texts: rounding to cents through the money text, the date
 * and the document number made from one moment, and the list of ages.
 */
#include "clinic/prescription/PrescriptionTypes.h"

#include <QDateTime>

Decimal4 roundToCents(Decimal4 amount)
{
    // A money text that does not parse back gives zero.
    return Decimal4::parse(amount.toMoneyText()).value_or(Decimal4());
}

QString prescriptionDateText(const QDateTime& now)
{
    return now.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

QString prescriptionNumberText(const QDateTime& now)
{
    return QStringLiteral("C") + now.toString(QStringLiteral("yyyyMMddhhmmss"));
}

QStringList ageListEntries()
{
    QStringList ages;
    // Ages are padded to two digits; for example, 7 gives "07岁".
    for (int age = 1; age <= 99; ++age)
        ages << QStringLiteral("%1岁").arg(age, 2, 10, QLatin1Char('0'));
    return ages;
}
