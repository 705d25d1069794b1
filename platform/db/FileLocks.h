#pragma once

// What this process holds on the SQLite files it has open.
//
// SQLite's locks on a file are POSIX record locks, which belong to the
// process: closing ANY descriptor of the file in this process, even one a
// library opened only to peek at the file, drops every lock the process
// holds on it. Before each transaction a connection to a file in
// write-ahead-log mode confirms that the process still holds them and
// reopens the file's connections when not (SqliteFileLocks.h); these are the
// parts the file dialogs and the tests use.

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

namespace sqlitelocks {

// What the kernel's table of locks (/proc/locks) says this process holds on
// the database file and on the index file.
struct HeldLocks
{
    bool onDatabase = false; // a lock of ours on the database file
    bool onIndex = false;    // our lock on -shm's byte 128 (every user holds one)
};

// Reads the locks held by `pid` on the two files (by inode: on an overlay
// file system the table's device is not the one stat() gives) out of the
// text of /proc/locks. Lines of waiting locks ("->") are not held.
HeldLocks parseHeldLocks(const QByteArray& table, qint64 pid, quint64 databaseInode, quint64 indexInode);

// What this process holds now on the database file at `absolutePath` and on
// its -shm.
HeldLocks heldLocks(const QByteArray& absolutePath);

// The database files this process has open now (absolute paths): what the
// file dialogs keep away from.
QStringList openDatabaseFiles();

// Whether a lost hold is repaired (tests switch it off to show the loss).
void setRecoveryEnabled(bool on);
bool recoveryEnabled();
// How many times this process has reopened the connections of a file.
int recoveryCount();

} // namespace sqlitelocks
