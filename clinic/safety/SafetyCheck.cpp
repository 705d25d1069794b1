/*
 * Merges the incompatibility and dose reports of one prescription into one report. It turns that
 * report into per-line marks and into the warning box's question. CheckPrescriptionSafety builds a
 * SafetyReport from index-aligned name and 规格 lists. flaggedLines, uncheckedLines and reasonsOf
 * read the report for line colours and tooltips, and safetyWarningTitle and safetyWarningText read
 * it for the box. Lines are named by the integer line numbers both sub-reports carry.
 */
#include "clinic/safety/SafetyCheck.h"

#include <algorithm>

namespace clinic {

QList<int> SafetyReport::flaggedLines() const
{
    // Incompatibility lines come first and a dose line already present is not added again; the
    // sort then orders them all, e.g. {3,1} and {1,2} give {3,1,2}, sorted to {1,2,3}.
    QList<int> lines = incompatibilities.flaggedLines();
    for (int line : doses.flaggedLines())
        if (!lines.contains(line))
            lines << line;
    std::sort(lines.begin(), lines.end());
    return lines;
}

QList<int> SafetyReport::uncheckedLines() const
{
    // A line some finding names is shown red, so it is dropped here; the remaining lines keep the
    // order doses.uncheckedLines gives.
    const QList<int> flagged = flaggedLines();
    QList<int> lines;
    for (int line : doses.uncheckedLines())
        if (!flagged.contains(line))
            lines << line;
    return lines;
}

QString SafetyReport::reasonsOf(int line) const
{
    QStringList reasons;
    // A conflict names two lines and matches on either one; pregnancy cautions go through the same
    // test.
    for (const QList<IncompatibilityConflict>* list :
        {&incompatibilities.conflicts, &incompatibilities.pregnancyCautions})
        for (const IncompatibilityConflict& c : *list)
            if (c.lineA == line || c.lineB == line)
                reasons << conflictRuleText(c);
    for (const DoseFinding& finding : doses.findings)
        if (finding.lines.contains(line))
            reasons << doseFindingText(finding);
    for (const UncheckedDose& unchecked : doses.unchecked)
        if (unchecked.line == line)
            reasons << uncheckedDoseText(unchecked);
    return reasons.join(QLatin1Char('\n'));
}

SafetyReport CheckPrescriptionSafety(const QList<DoseLine>& lines, const PatientForCheck& patient,
    const QList<IncompatibilityRule>& rules, const QList<DoseLimit>& limits, const DrugNameTable& names)
{
    // written and grades stay index-aligned with lines, so the i-th name and the i-th 规格 both
    // belong to lines[i].
    QStringList written;
    QStringList grades;
    for (const DoseLine& line : lines) {
        written << line.name;
        grades << line.grade;
    }
    return {CheckIncompatibilities(written, grades, patient, rules, names), CheckDoses(lines, limits, names)};
}

namespace {

// With over false this asks whether any finding is not over its limit, which the title calls 毒性药品.
bool anyOver(const DoseReport& doses, bool over)
{
    return std::any_of(doses.findings.cbegin(), doses.findings.cend(),
        [&](const DoseFinding& finding) { return finding.over == over; });
}

} // namespace

QString safetyWarningTitle(const SafetyReport& report)
{
    QStringList found;
    if (!report.incompatibilities.isEmpty())
        found << QStringLiteral("配伍禁忌");
    if (anyOver(report.doses, true))
        found << QStringLiteral("药超过药典用量");
    if (anyOver(report.doses, false))
        found << QStringLiteral("毒性药品");
    // Reached when the report holds only unchecked doses or nothing, so the title still reads as a
    // 配伍禁忌 question.
    if (found.isEmpty())
        found << QStringLiteral("配伍禁忌");
    // E.g. a conflict plus an overdose gives 处方中有配伍禁忌，且有药超过药典用量，是否继续？
    return QStringLiteral("处方中有%1，是否继续？").arg(found.join(QStringLiteral("，且有")));
}

QString safetyWarningText(const SafetyReport& report)
{
    QStringList parts;
    if (!report.incompatibilities.isEmpty())
        parts << incompatibilityWarningText(report.incompatibilities);
    QStringList over;
    QStringList toxic;
    for (const DoseFinding& finding : report.doses.findings)
        (finding.over ? over : toxic) << doseFindingText(finding);
    if (!over.isEmpty())
        parts << QStringLiteral("超过药典用量：\n") + over.join(QLatin1Char('\n'));
    if (!toxic.isEmpty())
        parts << QStringLiteral("毒性药品：\n") + toxic.join(QLatin1Char('\n'));
    QStringList unchecked;
    for (const UncheckedDose& u : report.doses.unchecked)
        unchecked << uncheckedDoseText(u);
    if (!unchecked.isEmpty())
        parts << unchecked.join(QLatin1Char('\n'));
    // Sections are separated by a blank line, and the question ends the text even for an empty
    // report.
    parts << QStringLiteral("是否继续");
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace clinic
