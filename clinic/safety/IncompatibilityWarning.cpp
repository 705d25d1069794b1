/*
 * Lets an empty report pass without asking; otherwise the Yes/No box takes its title and text from
 * safetyWarningTitle and safetyWarningText.
 */
#include "clinic/safety/IncompatibilityWarning.h"

#include "platform/widgets/Messages.h"

namespace clinic {

bool confirmDespiteFindings(QWidget* parent, const SafetyReport& report)
{
    if (report.isEmpty())
        return true;
    return Messages::ask(parent, safetyWarningTitle(report), safetyWarningText(report),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace clinic
