/*
 * Copies one SQLite file into another while the source stays in use, page by page through SQLite's
 * backup API, under one read snapshot of the source so the copy is consistent. ReadSnapshot opens
 * that snapshot unless the caller is already in a transaction, and ends it on return or throw.
 * Busy steps are retried; the progress callback may stop the copy, which then returns false; any
 * other failure throws DatabaseError.
 */
#include "platform/db/OnlineBackup.h"

#include <sqlite3.h>

namespace {

// A step that finds the destination locked is retried for up to 10 s.
constexpr int kBusyRetryMs = 10000;
// At 20 ms a sleep, the 10 s limit allows up to 500 sleeps.
constexpr int kBusySleepMs = 20;

// Ends the read transaction the copy opened on the source, also on an error.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Database& db)
        : m_db(db)
        , m_own(!db.inTransaction())
    {
        if (m_own) {
            m_db.execScript(QStringLiteral("BEGIN"));
            // A deferred transaction reads nothing until a statement does:
            // this takes the snapshot now.
            m_db.scalar(QStringLiteral("select count(*) from sqlite_master"));
        }
    }
    ~ReadSnapshot()
    {
        // Committed through the raw handle with its result ignored, so the destructor never throws
        // while an exception unwinds.
        if (m_own && m_db.inTransaction())
            sqlite3_exec(m_db.handle(), "COMMIT", nullptr, nullptr, nullptr);
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Database& m_db;
    bool m_own;
};

} // namespace

bool copyDatabaseOnline(Database& source, Database& destination, const CopyProgress& progress, int pagesPerStep)
{
    if (source.isServer() || destination.isServer())
        throw DatabaseError(QStringLiteral("服务器上的数据库不能这样复制。"));
    ReadSnapshot snapshot(source);
    sqlite3_backup* backup = sqlite3_backup_init(destination.handle(), "main", source.handle(), "main");
    if (!backup) {
        const int code = sqlite3_extended_errcode(destination.handle());
        const QString engineText = QString::fromUtf8(sqlite3_errmsg(destination.handle()));
        throw DatabaseError(
            QStringLiteral("无法开始复制数据库：%1").arg(databaseErrorMessage(code, engineText)), code, engineText);
    }

    int rc = SQLITE_OK;
    int waitedMs = 0;
    bool cancelled = false;
    while (true) {
        rc = sqlite3_backup_step(backup, pagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            // waitedMs is never reset, so the 10 s counts over the whole copy; once spent, rc is
            // still busy and is thrown below.
            if (waitedMs >= kBusyRetryMs)
                break;
            sqlite3_sleep(kBusySleepMs);
            waitedMs += kBusySleepMs;
            continue;
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            break;
        if (progress) {
            const qint64 total = sqlite3_backup_pagecount(backup);
            // Pages done is total minus remaining: 1000 pages with 250 left reports (750, 1000).
            if (!progress(total - sqlite3_backup_remaining(backup), total)) {
                cancelled = true;
                break;
            }
        }
        if (rc == SQLITE_DONE)
            break;
    }
    // Called on every path, before any return or throw.
    sqlite3_backup_finish(backup);
    if (cancelled)
        return false;
    if (rc != SQLITE_DONE) {
        const QString engineText = QString::fromUtf8(sqlite3_errstr(rc));
        throw DatabaseError(
            QStringLiteral("复制数据库失败：%1").arg(databaseErrorMessage(rc, engineText)), rc, engineText);
    }
    return true;
}
