#include "clinic/safety/SafetyCheck.h"

#include <algorithm>

namespace clinic {

QList<int> SafetyReport::flaggedLines() const
{
    QList<int> lines = incompatibilities.flaggedLines();
    for (int line : doses.flaggedLines())
        if (!lines.contains(line))
            lines << line;
    std::sort(lines.begin(), lines.end());
    return lines;
}

QString SafetyReport::reasonsOf(int line) const
{
    QStringList reasons;
    for (const QList<IncompatibilityConflict>* list :
        {&incompatibilities.conflicts, &incompatibilities.pregnancyCautions})
        for (const IncompatibilityConflict& c : *list)
            if (c.lineA == line || c.lineB == line)
                reasons << conflictRuleText(c);
    for (const DoseFinding& finding : doses.findings)
        if (finding.line == line)
            reasons << doseFindingText(finding);
    return reasons.join(QLatin1Char('\n'));
}

SafetyReport CheckPrescriptionSafety(const QList<DoseLine>& lines, const PatientForCheck& patient,
    const QList<IncompatibilityRule>& rules, const QList<DoseLimit>& limits)
{
    QStringList names;
    for (const DoseLine& line : lines)
        names << line.name;
    return {CheckIncompatibilities(names, patient, rules), CheckDoses(lines, limits)};
}

QString safetyWarningTitle(const SafetyReport& report)
{
    const bool conflicts = !report.incompatibilities.isEmpty();
    const bool doses = !report.doses.isEmpty();
    if (conflicts && doses)
        return QStringLiteral("处方中有配伍禁忌，且有药超过药典用量，是否继续？");
    if (doses)
        return QStringLiteral("处方中有药超过药典用量，是否继续？");
    return QStringLiteral("处方中有配伍禁忌，是否继续？");
}

QString safetyWarningText(const SafetyReport& report)
{
    QStringList parts;
    if (!report.incompatibilities.isEmpty())
        parts << incompatibilityWarningText(report.incompatibilities);
    if (!report.doses.isEmpty())
        parts << QStringLiteral("超过药典用量：\n") + doseWarningText(report.doses);
    else if (report.doses.uncheckedLines > 0)
        parts << doseWarningText(report.doses);
    parts << QStringLiteral("是否继续");
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace clinic
