/*
 * Resolves each prescription line to its drug and the drugs it is a raw form of, then tests every
 * enabled rule against those lineages. Pair rules (十八反, 十九畏) are tested against every pair of
 * lines; pregnancy rules are tested against single lines, and only for a woman patient. Rule sides
 * go through the same DrugNameTable, so lines and rules meet on 药名. Pregnancy cautions are then
 * put in order with 妊娠禁用 first and cut to one per line, and the text functions format the findings
 * for the warning box and the tooltips.
 */
#include "clinic/safety/IncompatibilityCheck.h"

#include <QSet>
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

IncompatibilityReport CheckIncompatibilities(const QStringList& lineNames, const PatientForCheck& patient,
    const QList<IncompatibilityRule>& rules, const DrugNameTable& drugNames)
{
    // With an empty grade list, grades.value(i) is empty for every line, so each drug is read from
    // its name alone.
    return CheckIncompatibilities(lineNames, QStringList(), patient, rules, drugNames);
}

IncompatibilityReport CheckIncompatibilities(const QStringList& lineNames, const QStringList& grades,
    const PatientForCheck& patient, const QList<IncompatibilityRule>& rules, const DrugNameTable& drugNames)
{
    // Each line's drug and the drugs it is a raw form of.
    QList<QStringList> lineages;
    lineages.reserve(lineNames.size());
    // grades.value(i) gives an empty string past the end of grades, so a short grade list leaves
    // the remaining lines without a 规格.
    for (qsizetype i = 0; i < lineNames.size(); ++i)
        lineages << resolveLineDrug(lineNames[i], grades.value(i), drugNames).lineage;
    // A rule's sides as 药名 too, so a rule may be written with any writing.
    const auto namesOfSide = [&](const QStringList& side) {
        QSet<QString> set;
        for (const QString& name : side)
            set.insert(drugNames.nameOf(name));
        return set;
    };
    // A line is on a side when any drug of its lineage is there, so a line whose lineage is 生附子,
    // 附子 meets a rule written for 附子.
    const auto onSide = [&](qsizetype line, const QSet<QString>& side) {
        return std::any_of(lineages[line].cbegin(), lineages[line].cend(),
            [&](const QString& name) { return side.contains(name); });
    };

    IncompatibilityReport report;
    // Only the exact text 女, after trimming, counts; any other value leaves every pregnancy rule
    // unchecked.
    const bool woman = patient.sex.trimmed() == QStringLiteral("女");
    for (const IncompatibilityRule& rule : rules) {
        if (!rule.enabled)
            continue;
        const QSet<QString> sideA = namesOfSide(rule.sideA);
        if (rule.isPair()) {
            const QSet<QString> sideB = namesOfSide(rule.sideB);
            // Lines with an empty lineage (an empty name) are skipped at both ends; b starts after
            // a, so each pair is tested once per rule with the earlier line first.
            for (int a = 0; a < lineages.size(); ++a) {
                if (lineages[a].isEmpty())
                    continue;
                for (int b = a + 1; b < lineages.size(); ++b) {
                    if (lineages[b].isEmpty())
                        continue;
                    const bool forward = onSide(a, sideA) && onSide(b, sideB);
                    const bool backward = onSide(a, sideB) && onSide(b, sideA);
                    if (forward || backward)
                        report.conflicts << IncompatibilityConflict{
                            a, b, lineNames[a].trimmed(), lineNames[b].trimmed(), rule.group, rule.name, rule.source};
                }
            }
        } else if (woman) {
            for (int a = 0; a < lineages.size(); ++a)
                if (!lineages[a].isEmpty() && onSide(a, sideA))
                    report.pregnancyCautions << IncompatibilityConflict{
                        a, -1, lineNames[a].trimmed(), QString(), rule.group, rule.name, rule.source};
        }
    }
    // The sort is stable, so rules keep their order within a group while 妊娠禁用 cautions move ahead
    // of all others. The comparator returns true only for a forbidden caution before another kind,
    // which keeps the ordering strict.
    std::stable_sort(report.pregnancyCautions.begin(), report.pregnancyCautions.end(),
        [](const IncompatibilityConflict& x, const IncompatibilityConflict& y) {
            return x.group == kGroupPregnancyForbidden && y.group != kGroupPregnancyForbidden;
        });
    // One note a line: the gravest list it is on.
    QSet<int> told;
    QList<IncompatibilityConflict> cautions;
    // Because forbidden cautions now come first, the first caution kept for a line is its gravest:
    // a line on both lists keeps only its 妊娠禁用 entry.
    for (const IncompatibilityConflict& c : std::as_const(report.pregnancyCautions))
        if (!told.contains(c.lineA)) {
            told.insert(c.lineA);
            cautions << c;
        }
    report.pregnancyCautions = cautions;
    return report;
}

QString conflictText(const IncompatibilityConflict& conflict)
{
    // An empty nameB marks a single-line pregnancy caution, so only one bracketed name is shown.
    const QString who = conflict.nameB.isEmpty() ? QStringLiteral("【%1】").arg(conflict.nameA)
                                                 : QStringLiteral("【%1】与【%2】").arg(conflict.nameA, conflict.nameB);
    return QStringLiteral("%1：%2（%3）").arg(who, conflict.group, conflict.source);
}

QString conflictRuleText(const IncompatibilityConflict& conflict)
{
    const QString who = conflict.nameB.isEmpty() ? QStringLiteral("【%1】").arg(conflict.nameA)
                                                 : QStringLiteral("【%1】与【%2】").arg(conflict.nameA, conflict.nameB);
    // Group and rule name lead here, unlike conflictText, so the tooltip names the rule before the
    // lines.
    return QStringLiteral("%1·%2：%3（%4）").arg(conflict.group, conflict.ruleName, who, conflict.source);
}

QString incompatibilityWarningText(const IncompatibilityReport& report)
{
    QStringList lines;
    for (const IncompatibilityConflict& c : report.conflicts)
        lines << conflictText(c);
    if (!report.pregnancyCautions.isEmpty()) {
        // A blank line separates the conflicts from the pregnancy heading only when there are
        // conflicts. When both lists are empty, joining an empty list gives the empty text.
        if (!lines.isEmpty())
            lines << QString();
        lines << QStringLiteral("孕妇用药注意：");
        for (const IncompatibilityConflict& c : report.pregnancyCautions)
            lines << conflictText(c);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace clinic
