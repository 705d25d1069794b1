#pragma once

#include "clinic/safety/DrugNames.h"
#include "clinic/safety/IncompatibilityRules.h"

#include <QList>
#include <QString>
#include <QStringList>

// Checks the drugs of a prescription against the rules of 配伍禁忌.
namespace clinic {

// Two lines that a 十八反 or 十九畏 rule joins, or one line on a pregnancy
// list (then lineB is -1 and nameB empty). Lines are numbered from 0 in the
// order given; names are as written in the lines.
struct IncompatibilityConflict
{
    int lineA = -1;
    int lineB = -1;
    QString nameA;
    QString nameB;
    QString group;
    QString ruleName;
    QString source;
};

struct IncompatibilityReport
{
    QList<IncompatibilityConflict> conflicts;         // 十八反 and 十九畏
    QList<IncompatibilityConflict> pregnancyCautions; // only for a woman patient; 妊娠禁用 first

    bool isEmpty() const { return conflicts.isEmpty() && pregnancyCautions.isEmpty(); }
    // The lines that take part in any finding, in ascending order.
    QList<int> flaggedLines() const;
};

// The patient of a prescription as far as the check needs it.
struct PatientForCheck
{
    QString sex; // 性别: the pregnancy lists apply when it is "女"
};

// Every pair of lines that a rule joins (each pair once per rule, the earlier
// line first), and, for a woman patient, every line on a pregnancy list. A
// line's name matches a rule name when both mean the same 药名 in the table of
// drug names (炙草 and 炙甘草 both mean 甘草); a name the table does not hold
// means itself, trimmed. An empty name matches nothing.
IncompatibilityReport CheckIncompatibilities(const QStringList& lineNames, const PatientForCheck& patient,
    const QList<IncompatibilityRule>& rules, const DrugNameTable& names = builtInDrugNames());
// The same with each line's 规格 or note (`grades`, one a line; missing ones
// empty): the drug a line means is read from both (resolveLineDrug), and a
// raw form (生附子) matches every rule of the drug it is a form of (附子)
// besides its own. A line on several pregnancy lists is told once, under its
// gravest group (妊娠禁用 before 妊娠慎用).
IncompatibilityReport CheckIncompatibilities(const QStringList& lineNames, const QStringList& grades,
    const PatientForCheck& patient, const QList<IncompatibilityRule>& rules, const DrugNameTable& names);

// One finding as a line of the warning: "【甘草】与【甘遂】：十八反（…）" or
// "【桃仁】：妊娠慎用（…）".
QString conflictText(const IncompatibilityConflict& conflict);

// The rule behind a finding, for the tooltip of a red line:
// "十八反·甘草反甘遂：【甘草】与【甘遂】（…）".
QString conflictRuleText(const IncompatibilityConflict& conflict);

// The text of the warning box: every conflict, then the pregnancy cautions
// under their own heading. Empty when the report is empty.
QString incompatibilityWarningText(const IncompatibilityReport& report);

} // namespace clinic
