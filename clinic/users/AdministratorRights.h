#pragma once

#include <QString>

class QWidget;

// True when the logged-in user (CurrentUserID) has the administrator's
// rights on the clinic database; otherwise the user is told
// "只有管理员（ADMIN）才能<action>。" and the answer is false.
bool requireAdministrator(QWidget* parent, const QString& action);
