/*
 * When an entry named "user-folder" exists beside the executable, the process's working folder
 * becomes the program folder.
 */
#include "clinic/app/InstalledFolder.h"

#include "clinic/common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

void UseWorkingFolderWhenInstalled()
{
    if (QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/user-folder")))
        setProgramFolder(QDir::currentPath());
}
