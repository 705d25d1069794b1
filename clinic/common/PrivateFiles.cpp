#include "clinic/common/PrivateFiles.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

// Changes the mode of a file of the given type (S_IFREG, S_IFDIR) only: the
// name is looked at with lstat, so a link is never followed and a device or
// a folder given in place of a file is never touched.
void setMode(const QString& path, mode_t type, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::lstat(name.constData(), &info) != 0 || (info.st_mode & S_IFMT) != type || (info.st_mode & 07777) == mode)
        return;
    ::chmod(name.constData(), mode);
}

QString kindText(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return QStringLiteral("文件夹");
    case S_IFCHR:
    case S_IFBLK:
        return QStringLiteral("设备");
    case S_IFIFO:
        return QStringLiteral("命名管道");
    case S_IFSOCK:
        return QStringLiteral("套接字");
    default:
        return QStringLiteral("特殊文件");
    }
}

} // namespace

void makeOwnerOnly(const QString& path)
{
    setMode(path, S_IFREG, 0600);
}

void makeFolderOwnerOnly(const QString& path)
{
    setMode(path, S_IFDIR, 0700);
}

void makeDatabaseOwnerOnly(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        makeOwnerOnly(path + QLatin1String(suffix));
}

QString notAFileText(const QString& path, const QString& what)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat own;
    if (::lstat(name.constData(), &own) != 0 || S_ISREG(own.st_mode))
        return QString();
    const QString shown = QDir::toNativeSeparators(path);
    if (!S_ISLNK(own.st_mode))
        return QStringLiteral("%1 是%2，不是%3。").arg(shown, kindText(own.st_mode), what);
    struct stat target;
    if (::stat(name.constData(), &target) != 0)
        return QStringLiteral("%1 是指向不存在位置的符号链接，不是%2。").arg(shown, what);
    if (S_ISREG(target.st_mode))
        return QString();
    return QStringLiteral("%1 是指向%2的符号链接，不是%3。").arg(shown, kindText(target.st_mode), what);
}

bool nameTaken(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}
