/*
 * Asks the clinic database whether the logged-in user has the administrator's rights and shows the
 * refusal when not.
 */
#include "clinic/users/AdministratorRights.h"

#include "clinic/common/ProgramValues.h"
#include "clinic/db/TDM.h"
#include "clinic/users/AccountOps.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/Messages.h"

bool requireAdministrator(QWidget* parent, const QString& action)
{
    bool allowed = false;
    const bool read = runShowingErrors(parent,
        [&] { allowed = clinic::HasAdministratorRights(TDM::instance().ADOmain(), programValues().CurrentUserID); });
    // A failed read leaves allowed false and shows no refusal here.
    if (read && !allowed)
        Messages::show(parent, clinic::administratorOnlyText(action));
    return allowed;
}
