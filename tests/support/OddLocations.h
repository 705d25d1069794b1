#pragma once

// Locations that are no clinic database file, made in a folder of the
// test's own, and the state of a folder by name (types, modes, sizes, times,
// link texts, the bytes of each regular file), to show that a refused
// command changed nothing: no mode, no name, no content.

#include "platform/db/Database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

struct OddLocation
{
    QString kind; // 文件夹, 设备, 命名管道, 链接到文件夹 …
    QString path;
};

// A null device of the test's own (mknod, as root): a mode changed by
// mistake then lands on it, never on the machine's /dev/null. Without the
// right to make one, /dev/null: such a process cannot change its mode either.
inline QString makeTestDevice(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("设备"));
    if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        return path;
    return QStringLiteral("/dev/null");
}

inline void writeBytesTo(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Every kind of location that is no clinic file, made in `folder` (which
// the test then compares with folderState). Regular files get mode 0644,
// so that a mode made owner-only shows.
inline QList<OddLocation> makeOddLocations(const QString& folder)
{
    const QDir dir(folder);
    const auto name = [&](const char* n) { return dir.filePath(QString::fromUtf8(n)); };
    const auto link = [](const QString& target, const QString& path) {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
    };
    QList<OddLocation> made;
    dir.mkpath(QStringLiteral("文件夹"));
    writeBytesTo(name("文件夹/里面.txt"), "一个文件\n");
    made << OddLocation{QStringLiteral("文件夹"), name("文件夹")};
    const QString device = makeTestDevice(folder);
    made << OddLocation{QStringLiteral("设备"), device};
    ::mkfifo(QFile::encodeName(name("管道")).constData(), 0644);
    made << OddLocation{QStringLiteral("命名管道"), name("管道")};
    link(name("文件夹"), name("到文件夹的链接"));
    made << OddLocation{QStringLiteral("链接到文件夹"), name("到文件夹的链接")};
    link(device, name("到设备的链接"));
    made << OddLocation{QStringLiteral("链接到设备"), name("到设备的链接")};
    link(name("管道"), name("到管道的链接"));
    made << OddLocation{QStringLiteral("链接到命名管道"), name("到管道的链接")};
    link(name("不存在"), name("断开的链接"));
    made << OddLocation{QStringLiteral("断开的链接"), name("断开的链接")};
    writeBytesTo(name("空文件.db"), QByteArray());
    made << OddLocation{QStringLiteral("空文件"), name("空文件.db")};
    writeBytesTo(name("文本.db"), QStringLiteral("这不是数据库\n=1+1,@SUM(A1)\n").toUtf8());
    made << OddLocation{QStringLiteral("文本文件"), name("文本.db")};
    {
        Database foreign = Database::create(name("别的程序.db"));
        foreign.execScript(QStringLiteral("create table 账目 (ID integer primary key, 名称 text);"
                                          "insert into 账目 (名称) values ('别人的数据');"));
    }
    made << OddLocation{QStringLiteral("别的数据库"), name("别的程序.db")};
    for (const char* file : {"文件夹/里面.txt", "空文件.db", "文本.db", "别的程序.db"})
        ::chmod(QFile::encodeName(name(file)).constData(), 0644);
    ::chmod(QFile::encodeName(name("文件夹")).constData(), 0755);
    return made;
}

// One name's state, by lstat: a link is described, not followed; a folder
// with what is inside it. readContents false: a regular file's bytes are not
// read (a database's files, which nothing but the engine may open while a
// connection to them is open in the process).
inline QString locationState(const QString& path, bool readContents = true)
{
    struct stat info;
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &info) != 0)
        return QStringLiteral("（无）");
    QString state = QStringLiteral("type %1 mode %2")
                        .arg(info.st_mode & S_IFMT, 0, 8)
                        .arg(info.st_mode & 07777, 0, 8);
    // A device's times change with every program that writes to it.
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode))
        state += QStringLiteral(" size %1 mtime %2.%3")
                     .arg(info.st_size)
                     .arg(info.st_mtim.tv_sec)
                     .arg(info.st_mtim.tv_nsec);
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        const ssize_t length = ::readlink(name.constData(), target, sizeof target);
        state += QStringLiteral(" -> ") + QString::fromUtf8(target, length > 0 ? length : 0);
    } else if (S_ISREG(info.st_mode) && readContents) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            state += QStringLiteral(" sha256 ")
                + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    } else if (S_ISDIR(info.st_mode)) {
        const QStringList names = QDir(path).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& entry : names)
            state += QStringLiteral("\n  ") + entry + QStringLiteral(": ")
                + locationState(QDir(path).filePath(entry)).replace(QLatin1Char('\n'), QStringLiteral("\n  "));
    }
    return state;
}

// The state of the folder the locations were made in, and of a device
// outside it (/dev/null when no device of the test's own could be made).
inline QString locationsState(const QString& folder, const QList<OddLocation>& locations)
{
    QString state = locationState(folder);
    for (const OddLocation& location : locations)
        if (!location.path.startsWith(folder))
            state += QStringLiteral("\n") + location.path + QStringLiteral(": ") + locationState(location.path);
    return state;
}
