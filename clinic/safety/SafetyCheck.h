#pragma once

#include "clinic/safety/DoseLimits.h"
#include "clinic/safety/IncompatibilityCheck.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the checks of a prescription's lines found together: the 配伍禁忌 and
// the doses of toxic drugs. One warning box shows both.
namespace clinic {

struct SafetyReport
{
    IncompatibilityReport incompatibilities;
    DoseReport doses;

    bool isEmpty() const { return incompatibilities.isEmpty() && doses.isEmpty(); }
    // The lines a finding names, in ascending order: shown in red.
    QList<int> flaggedLines() const;
    // Why a line is red, one finding a line of text (the tooltip); empty for
    // a line no finding names.
    QString reasonsOf(int line) const;
};

// Both checks over the lines of a prescription.
SafetyReport CheckPrescriptionSafety(const QList<DoseLine>& lines, const PatientForCheck& patient,
    const QList<IncompatibilityRule>& rules, const QList<DoseLimit>& limits);

// The title of the warning box, naming what was found:
// "处方中有配伍禁忌，是否继续？", "处方中有药超过药典用量，是否继续？" or both.
QString safetyWarningTitle(const SafetyReport& report);
// The text of the warning box: the conflicts and pregnancy cautions, then
// the doses under their own heading, then "是否继续".
QString safetyWarningText(const SafetyReport& report);

} // namespace clinic
