#include "clinic/common/PrivateFiles.h"

#include <QFile>

#include <sys/stat.h>

namespace {
void setMode(const QString& path, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::stat(name.constData(), &info) != 0 || (info.st_mode & 07777) == mode)
        return;
    ::chmod(name.constData(), mode);
}
} // namespace

void makeOwnerOnly(const QString& path)
{
    setMode(path, 0600);
}

void makeFolderOwnerOnly(const QString& path)
{
    setMode(path, 0700);
}

void makeDatabaseOwnerOnly(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        makeOwnerOnly(path + QLatin1String(suffix));
}
