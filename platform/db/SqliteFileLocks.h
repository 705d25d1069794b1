#pragma once

// Keeping this process's hold on a database file in write-ahead-log mode.
// Only platform/db sees this header.
//
// SQLite's locks on a file are POSIX record locks, which belong to the
// process: closing ANY descriptor of the file in this process, even one a
// library opened only to peek at the file, drops every lock the process
// holds on it. Another program that later closes its own connection then
// finds no other user, checkpoints the log and deletes it (and the index in
// -shm) while our connections still write into the deleted copies: a save
// reported as saved would be lost. So before each transaction a connection
// confirms that the process still holds its lock on the database file and
// the "dead man's switch" lock on -shm, and that -wal and -shm on disk are
// the files it uses; when not, every connection of the process to that file
// is closed without a checkpoint and opened again, which takes the locks
// anew, before anything is read or written.

#include "platform/db/FileLocks.h"

#include <QByteArray>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

struct sqlite3;

namespace sqlitelocks {

// One connection of the process to a file, as the registry sees it.
class Member
{
public:
    virtual ~Member() = default;
    // True inside a transaction; the connection must not be closed under its
    // user then, nor while one of its statements is alive.
    virtual bool inTransaction() const = 0;
    // Stops what the connection runs now (another thread's query), so that
    // it becomes free for the reopening.
    virtual void interrupt() = 0;
    // Closes the connection without checkpointing its log.
    virtual void closeWithoutCheckpoint() = 0;
    // Opens it again on the same file with the same settings; throws
    // DatabaseError.
    virtual void reopen() = 0;

    // Statements of the connection alive now, counted by SharedFile.
    std::atomic<int> liveStatements{0};
};

// Every connection of this process to one database file, and what this
// process knows of the file's log. Shared by those connections.
class SharedFile
{
public:
    // The entry for the file at `path` (made when none exists); null for a
    // file that cannot be found by its name.
    static std::shared_ptr<SharedFile> forPath(const QByteArray& absolutePath);

    void add(Member* member);
    void remove(Member* member);

    // A statement of `member` is about to be made: waits while the file's
    // connections are being reopened, then counts it as alive until leave().
    void enter(Member* member);
    void leave(Member* member);

    // Before a transaction of `member` begins (an explicit one, or the one a
    // single statement runs in), with the one statement about to be made
    // already entered: when the file is in write-ahead-log mode and the
    // process's hold is lost, reopens every connection of the file, waiting
    // up to `waitMs` for the others to finish what they run; throws
    // DatabaseError when it cannot, and nothing runs then.
    void confirmHold(Member* member, bool walMode, int waitMs);
    // After a commit: throws DatabaseError when the hold was lost while the
    // transaction ran (the commit may then have gone into a deleted log).
    void confirmAfterCommit(bool walMode);

    const QByteArray& path() const { return m_path; }

private:
    explicit SharedFile(QByteArray path, quint64 inode);
    // True when the hold is intact (or there is nothing to hold yet).
    bool holdIntact();
    void reopenAll(Member* member, std::unique_lock<std::mutex>& lock, int waitMs);

    QByteArray m_path;
    quint64 m_inode;
    std::mutex m_mutex;
    std::condition_variable m_reopened;
    bool m_reopening = false;
    std::vector<Member*> m_members;
    // The log's inode while the hold is known (0 before the first
    // confirmation in write-ahead-log mode, and after a reopening).
    quint64 m_walInode = 0;
};

} // namespace sqlitelocks
