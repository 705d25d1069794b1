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

    // Nothing that asks: lines whose dose could not be checked only mark
    // their lines.
    bool isEmpty() const { return incompatibilities.isEmpty() && doses.isEmpty(); }
    // The lines a finding names, in ascending order: shown in red.
    QList<int> flaggedLines() const;
    // The lines of a toxic drug whose dose could not be checked and that no
    // finding names: shown in their own colour, asking nothing.
    QList<int> uncheckedLines() const;
    // Why a line is marked, one finding a line of text (the tooltip, with
    // "剂量无法核对：…" for an unchecked dose); empty for a line nothing names.
    QString reasonsOf(int line) const;
};

// Both checks over the lines of a prescription.
// The drug a line means is read from its name and its 规格 (DoseLine::grade).
SafetyReport CheckPrescriptionSafety(const QList<DoseLine>& lines, const PatientForCheck& patient,
    const QList<IncompatibilityRule>& rules, const QList<DoseLimit>& limits,
    const DrugNameTable& names = builtInDrugNames());

// The title of the warning box, naming what was found:
// "处方中有配伍禁忌，是否继续？", "处方中有药超过药典用量，是否继续？",
// "处方中有毒性药品，是否继续？" or several of them.
QString safetyWarningTitle(const SafetyReport& report);
// The text of the warning box: the conflicts and pregnancy cautions, then
// the doses under their own heading, then "是否继续".
QString safetyWarningText(const SafetyReport& report);

} // namespace clinic
