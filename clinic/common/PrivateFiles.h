#pragma once

#include <QString>

// Files that hold patients' data (the database and its -wal/-shm, backups,
// the copies kept by a restore, unfinished copies, exports and printouts)
// and li.ini are readable and writable by their owner only (0600), the
// backup folder usable by its owner only (0700). The modes are set by path
// (chmod), never by opening a database file beside a connection of the
// engine. Only a regular file (a folder for makeFolderOwnerOnly) is changed,
// looked at with lstat: a symbolic link is never followed, and a device, a
// FIFO or a folder given where a file belongs keeps its mode. A file that
// does not exist, or whose mode cannot be changed (a stick formatted FAT),
// is left as it is.
void makeOwnerOnly(const QString& path);
void makeFolderOwnerOnly(const QString& path);
// The database file and the engine's files beside it (-wal, -shm, -journal).
// Called once the file is known to be a clinic database (or was just made).
void makeDatabaseOwnerOnly(const QString& path);

// Why a path given for a file (`what`: "诊所数据库文件", "CSV 文件" …) is
// not one, found by name without opening anything: a folder, a device, a
// FIFO, a socket, or a symbolic link to one of them or to nothing. One
// sentence naming the path. Empty for a regular file (or a link to one) and
// for a path where nothing is.
QString notAFileText(const QString& path, const QString& what);
// True when something, a dangling symbolic link included, has the name.
bool nameTaken(const QString& path);
