/*
 * Finds the program folder, which a test may override, and derives the skin folder and the li.ini
 * path from it. The li.ini settings are read and written through QSettings in INI format. Each
 * writer syncs and destroys its QSettings before calling makeOwnerOnly, so the mode is set on the
 * file as it now stands on disk.
 */
#include "clinic/common/ProgramFolder.h"

#include "clinic/common/PrivateFiles.h"

#include <QCoreApplication>
#include <QSettings>

namespace {
QString& overriddenFolder()
{
    static QString folder;
    return folder;
}

// Appends '/' only when it is missing, so "/opt/c" and "/opt/c/" both give "/opt/c/" and callers
// can append file names directly.
QString withSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
} // namespace

QString programFolder()
{
    if (!overriddenFolder().isEmpty())
        return overriddenFolder();
    return withSeparator(QCoreApplication::applicationDirPath());
}

void setProgramFolder(const QString& folder)
{
    overriddenFolder() = folder.isEmpty() ? QString() : withSeparator(folder);
}

QString skinFolder()
{
    return programFolder() + QStringLiteral("skin/");
}

QString skinSettingsFile()
{
    return programFolder() + QStringLiteral("li.ini");
}

namespace {
const QString kDefaultPasswordKey = QStringLiteral("LOGIN/DEFAULT_PASSWORD");
}

QString defaultPasswordOfThisComputer()
{
    return QSettings(skinSettingsFile(), QSettings::IniFormat).value(kDefaultPasswordKey).toString();
}

void setDefaultPasswordOfThisComputer(const QString& password)
{
    {
        QSettings ini(skinSettingsFile(), QSettings::IniFormat);
        ini.setValue(kDefaultPasswordKey, password);
        ini.sync();
    }
    makeOwnerOnly(skinSettingsFile());
}

namespace {
const QString kDatabaseLocationKey = QStringLiteral("DATABASE/LOCATION");
}

QString databaseLocationSetting()
{
    return QSettings(skinSettingsFile(), QSettings::IniFormat).value(kDatabaseLocationKey).toString();
}

void setDatabaseLocationSetting(const QString& location)
{
    {
        QSettings ini(skinSettingsFile(), QSettings::IniFormat);
        // Trims before storing, so a location of only blanks removes the key instead of being
        // saved.
        if (location.trimmed().isEmpty())
            ini.remove(kDatabaseLocationKey);
        else
            ini.setValue(kDatabaseLocationKey, location.trimmed());
        ini.sync();
    }
    makeOwnerOnly(skinSettingsFile());
}
