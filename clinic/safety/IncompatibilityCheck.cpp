#include "clinic/safety/IncompatibilityCheck.h"

#include <algorithm>

namespace clinic {

QList<int> IncompatibilityReport::flaggedLines() const
{
    QList<int> lines;
    for (const QList<IncompatibilityConflict>* list : {&conflicts, &pregnancyCautions})
        for (const IncompatibilityConflict& c : *list)
            for (int line : {c.lineA, c.lineB})
                if (line >= 0 && !lines.contains(line))
                    lines << line;
    std::sort(lines.begin(), lines.end());
    return lines;
}

IncompatibilityReport CheckIncompatibilities(
    const QStringList& lineNames, const PatientForCheck& patient, const QList<IncompatibilityRule>& rules)
{
    QStringList names;
    names.reserve(lineNames.size());
    for (const QString& name : lineNames)
        names << name.trimmed();

    IncompatibilityReport report;
    const bool woman = patient.sex.trimmed() == QStringLiteral("女");
    for (const IncompatibilityRule& rule : rules) {
        if (!rule.enabled)
            continue;
        if (rule.isPair()) {
            for (int a = 0; a < names.size(); ++a) {
                if (names[a].isEmpty())
                    continue;
                for (int b = a + 1; b < names.size(); ++b) {
                    if (names[b].isEmpty())
                        continue;
                    const bool forward = rule.sideA.contains(names[a]) && rule.sideB.contains(names[b]);
                    const bool backward = rule.sideB.contains(names[a]) && rule.sideA.contains(names[b]);
                    if (forward || backward)
                        report.conflicts << IncompatibilityConflict{
                            a, b, lineNames[a].trimmed(), lineNames[b].trimmed(), rule.group, rule.name, rule.source};
                }
            }
        } else if (woman) {
            for (int a = 0; a < names.size(); ++a)
                if (!names[a].isEmpty() && rule.sideA.contains(names[a]))
                    report.pregnancyCautions << IncompatibilityConflict{
                        a, -1, lineNames[a].trimmed(), QString(), rule.group, rule.name, rule.source};
        }
    }
    std::stable_sort(report.pregnancyCautions.begin(), report.pregnancyCautions.end(),
        [](const IncompatibilityConflict& x, const IncompatibilityConflict& y) {
            return x.group == kGroupPregnancyForbidden && y.group != kGroupPregnancyForbidden;
        });
    return report;
}

QString conflictText(const IncompatibilityConflict& conflict)
{
    const QString who = conflict.nameB.isEmpty() ? QStringLiteral("【%1】").arg(conflict.nameA)
                                                 : QStringLiteral("【%1】与【%2】").arg(conflict.nameA, conflict.nameB);
    return QStringLiteral("%1：%2（%3）").arg(who, conflict.group, conflict.source);
}

QString incompatibilityWarningText(const IncompatibilityReport& report)
{
    QStringList lines;
    for (const IncompatibilityConflict& c : report.conflicts)
        lines << conflictText(c);
    if (!report.pregnancyCautions.isEmpty()) {
        if (!lines.isEmpty())
            lines << QString();
        lines << QStringLiteral("孕妇用药注意：");
        for (const IncompatibilityConflict& c : report.pregnancyCautions)
            lines << conflictText(c);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace clinic
