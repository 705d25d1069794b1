#pragma once

#include <QString>

// Tells whether other running copies of Mazurel use a database file.
//
// Every running Mazurel holds a shared lock on a small companion file beside
// the database (OK.db.lock) from start to end; a restore needs the exclusive
// lock, which the system grants only when no other process holds the shared
// one. The operating system drops a process's locks when it ends, also after
// a crash, so a stale lock never blocks a restore. The locks are advisory
// (flock) and live on the companion file only, never on the database, so
// they cannot interfere with the engine's own locking.
class DatabaseUseLock
{
public:
    explicit DatabaseUseLock(const QString& databasePath);
    ~DatabaseUseLock();
    DatabaseUseLock(const DatabaseUseLock&) = delete;
    DatabaseUseLock& operator=(const DatabaseUseLock&) = delete;

    static QString lockFilePath(const QString& databasePath);

    // The lock the running program holds on its own database (set by the
    // program at start, none in tests). A restore in the program converts
    // this one, since a second lock of the same process would count as
    // another user.
    static DatabaseUseLock* heldByProgram();
    static void setHeldByProgram(DatabaseUseLock* lock);

    // Marks this process as a user of the file. Waits up to waitMs for a
    // restore in progress; false when the lock could not be had.
    bool lockShared(int waitMs = 0);
    // Takes the file for this process alone, without waiting; false when
    // another process uses it. A shared lock held through this object is
    // given back (as shared) when the exclusive one is refused.
    bool lockExclusive();
    // Back from exclusive to shared, or nothing held when unlocked.
    bool downgradeToShared();
    void unlock();

    bool isLocked() const { return m_mode != Mode::None; }
    bool isExclusive() const { return m_mode == Mode::Exclusive; }
    // Why the last lock call failed (could not create the lock file ...).
    QString errorText() const { return m_error; }

private:
    enum class Mode { None, Shared, Exclusive };
    bool openFile();
    bool tryLock(int operation);

    QString m_path;
    int m_fd = -1;
    Mode m_mode = Mode::None;
    QString m_error;
};
