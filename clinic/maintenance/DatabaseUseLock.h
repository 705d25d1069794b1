#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class Database;

// Tells whether other running copies of Mazurel use a clinic database.
//
// Every running Mazurel holds a shared lock on a small companion file beside
// the database (OK.db.lock) from start to end; a restore needs the exclusive
// lock, which the system grants only when no other process holds the shared
// one. The operating system drops a process's locks when it ends, also after
// a crash, so a stale lock never blocks a restore. The locks are advisory
// (flock) and live on the companion file only, never on the database, so
// they cannot interfere with the engine's own locking.
//
// For a server clinic the same locks are the server's advisory locks on one
// fixed key of the clinic's database, held on a connection of this object's
// own for as long as it holds them: shared for every running Mazurel,
// exclusive for a restore. The server drops them when the connection ends,
// also when the program crashes, and also when the server restarts or ends
// that session: so before each save the program confirms its shared lock
// (confirmBeforeSave: one round trip on the lock's connection, which takes
// the lock again after a reconnect) and finds out whether a restore has
// been made since it logged in (the restore's stamp in 设置项表). A restore
// also refuses while another Mazurel is connected without the lock (its
// connections carry the program's application_name).
class DatabaseUseLock
{
public:
    explicit DatabaseUseLock(const QString& location);
    ~DatabaseUseLock();
    DatabaseUseLock(const DatabaseUseLock&) = delete;
    DatabaseUseLock& operator=(const DatabaseUseLock&) = delete;

    static QString lockFilePath(const QString& databasePath);

    // The lock the running program holds on its own database (set by the
    // program at start, none in tests). A restore in the program converts
    // this one, since a second lock of the same process would count as
    // another user.
    // Setting it also makes every save of this process on the same server
    // database confirm the lock first (Database::setSaveCheck).
    static DatabaseUseLock* heldByProgram();
    static void setHeldByProgram(DatabaseUseLock* lock);

    // On a server, before a save: throws DatabaseError with the user's
    // message when a restore holds the clinic now, or has replaced its data
    // since this lock was taken (the user must log in again); takes the
    // shared lock again when the server had dropped it. Nothing on a file,
    // or while this lock is exclusive.
    void confirmBeforeSave();
    // The restore stamp this lock started with (empty: no restore yet).
    QString restoreStamp() const { return m_stamp; }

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
    // Why the last lock call failed (could not create the lock file, could
    // not reach the server ...); empty when another user held the lock.
    QString errorText() const { return m_error; }
    // On a server: the other connections that hold the lock, and the other
    // Mazurel sessions without it, each as its address and the program's
    // name for itself ("192.168.1.20 Mazurel/front-desk/li/4242"); empty for
    // a file or when the server cannot say.
    QStringList otherUsers();

    // The advisory lock's key on a server.
    static constexpr qint64 kServerUseLockKey = 0x4d5a5255; // "MZRU"

private:
    enum class Mode { None, Shared, Exclusive };
    bool openFile();
    bool tryLock(int operation);
    bool connectServer();
    bool tryServerLock(const char* function);
    void serverUnlock(const char* function);
    QStringList mazurelSessionsWithoutLock();
    void readStamp();

    QString m_location;
    std::unique_ptr<Database> m_server; // the server connection holding the locks
    QString m_path;
    int m_fd = -1;
    Mode m_mode = Mode::None;
    QString m_error;
    QString m_stamp; // the restore stamp when the shared lock was taken
};
