#pragma once

#include <QString>

// The folder of the running program, with a trailing separator. The skin
// folder and li.ini lie there (the database and help texts lie in the
// working folder instead).
QString programFolder();
// Tests put the program folder somewhere of their own; empty restores the
// real one.
void setProgramFolder(const QString& folder);

// programFolder() + "skin/", with a trailing separator.
QString skinFolder();
// programFolder() + "li.ini".
QString skinSettingsFile();

// The password the login dialog of this computer is prefilled with: kept in
// li.ini (section "LOGIN", key "DEFAULT_PASSWORD"), never in the clinic's
// database, which every backup and every computer reads. Empty unless
// someone set it with "设置默认密码". Writing makes li.ini its owner's only.
QString defaultPasswordOfThisComputer();
void setDefaultPasswordOfThisComputer(const QString& password);

// The clinic data's location this computer keeps in li.ini (section
// "DATABASE", key "LOCATION"): a path or a postgresql:// URI, never with a
// password; empty when none is kept (the working folder's OK.db). Writing
// an empty text removes the setting; writing makes li.ini its owner's only.
QString databaseLocationSetting();
void setDatabaseLocationSetting(const QString& location);
