#pragma once

#include <QString>

// Files that hold patients' data (the database and its -wal/-shm, backups,
// the copies kept by a restore, unfinished copies) and li.ini are readable
// and writable by their owner only (0600), the backup folder usable by its
// owner only (0700). The modes are set by path (chmod), never by opening a
// database file beside a connection of the engine. A file that does not
// exist, or whose mode cannot be changed (a stick formatted FAT), is left as
// it is.
void makeOwnerOnly(const QString& path);
void makeFolderOwnerOnly(const QString& path);
// The database file and the engine's files beside it (-wal, -shm, -journal).
// Called before the engine opens the file, the engine then creates its
// -wal and -shm with the same mode.
void makeDatabaseOwnerOnly(const QString& path);
