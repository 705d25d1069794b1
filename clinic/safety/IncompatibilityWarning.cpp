#include "clinic/safety/IncompatibilityWarning.h"

#include "platform/widgets/Messages.h"

namespace clinic {

bool confirmDespiteIncompatibilities(QWidget* parent, const IncompatibilityReport& report)
{
    if (report.isEmpty())
        return true;
    // As every yes/no question of the program: the question in the title,
    // "是否继续" in the text, here after the list of what was found.
    const QString text = incompatibilityWarningText(report) + QStringLiteral("\n\n是否继续");
    return Messages::askYesNo(parent, QStringLiteral("处方中有配伍禁忌，是否继续？"), text);
}

} // namespace clinic
