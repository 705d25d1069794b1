#include "platform/data/QueryRunner.h"

#include "platform/data/QueryConnection.h"
#include "platform/db/Database.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

struct QueryRunner::Job
{
    std::atomic<bool> cancelRequested{false};
};

// The runner's kept connection, shared with its workers. A worker uses it
// when no other worker of the same runner holds it (a superseded query still
// stopping); otherwise it opens a connection of its own for its one query.
// The last one to let go (the runner, or a worker still stopping after its
// window closed) closes the connection.
struct QueryRunner::Shared
{
    std::mutex mutex;
    QueryConnection connection;
};

namespace {

// Installs the cancel flag on the connection for one query and removes it
// afterwards, so that a kept connection never points at a finished job's flag.
class CancelHook
{
public:
    CancelHook(Database& db, const std::atomic<bool>* flag)
        : m_db(db)
    {
        m_db.setCancelFlag(flag);
    }
    ~CancelHook() { m_db.setCancelFlag(nullptr); }
    CancelHook(const CancelHook&) = delete;
    CancelHook& operator=(const CancelHook&) = delete;

private:
    Database& m_db;
};

} // namespace

// A large result is built on a worker thread, shown, freed on the GUI thread
// when the next query starts, and the next one built again. By default glibc
// gives each thread its own heaps and unmaps a thread's heap once it is free,
// and hands memory freed at the top of the main heap back to the system as
// soon as more than 128 KiB of it is free; taking memory back costs a page
// fault every 4 KiB, for 50 000 rows more time than reading them from the
// file. So: one heap for all threads (only effective before the first thread
// other than the main one allocates, hence the call at the start of main()),
// up to 256 MiB of freed memory kept for the next result, and blocks up to
// 32 MiB (a result's chunks of rows and blocks of texts, a long text) from
// the heap too instead of being mapped and unmapped each time.
void PrepareMemoryForQueryResults()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_ARENA_MAX, 1);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    });
#endif
}

QueryRunner::QueryRunner(QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{ }

QueryRunner::~QueryRunner()
{
    dropJob();
}

QueryRunner::Result QueryRunner::execute(const QString& databaseFile, const QString& sql, const QList<QVariant>& params,
    const std::atomic<bool>* cancelRequested)
{
    QueryConnection connection;
    return execute(connection, databaseFile, sql, params, cancelRequested);
}

QueryRunner::Result QueryRunner::execute(QueryConnection& connection, const QString& databaseFile, const QString& sql,
    const QList<QVariant>& params, const std::atomic<bool>* cancelRequested)
{
    PrepareMemoryForQueryResults();
    Result result;
    result.sql = sql;
    QElapsedTimer timer;
    timer.start();
    try {
        Database& db = connection.to(databaseFile);
        const CancelHook hook(db, cancelRequested);
        Statement statement(db, sql);
        statement.bind(params);
        result.rows = PackedRows::read(statement);
        result.ok = true;
    } catch (const DatabaseError& e) {
        result.error = e.displayText();
        result.errorCode = e.code();
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
    } catch (...) {
        result.error = QStringLiteral("查询失败。");
    }
    // After a failure the next query starts on a fresh connection: whatever
    // went wrong (a damaged or replaced file, a full disk) is not carried over.
    if (!result.ok && !isInterruptError(result.errorCode))
        connection.close();
    result.elapsedMs = timer.elapsed();
    return result;
}

void QueryRunner::run(const QString& databaseFile, const QString& sql, const QList<QVariant>& params)
{
    dropJob();
    auto job = std::make_shared<Job>();
    m_job = job;
    m_watcher = new QFutureWatcher<Result>(this);
    QFutureWatcher<Result>* watcher = m_watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // Only the current job's watcher is still connected; a superseded or
        // cancelled one was disconnected and is being deleted.
        Result result = watcher->future().takeResult();
        m_job.reset();
        m_watcher = nullptr;
        watcher->deleteLater();
        emit finished(result);
    });
    std::shared_ptr<Shared> shared = m_shared;
    watcher->setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), [job, shared, databaseFile, sql, params]() -> Result {
            std::unique_lock<std::mutex> lock(shared->mutex, std::try_to_lock);
            if (lock.owns_lock())
                return execute(shared->connection, databaseFile, sql, params, &job->cancelRequested);
            return execute(databaseFile, sql, params, &job->cancelRequested);
        }));
}

void QueryRunner::cancel()
{
    dropJob();
}

bool QueryRunner::isRunning() const
{
    return m_job != nullptr;
}

void QueryRunner::dropJob()
{
    if (m_job)
        m_job->cancelRequested = true;
    m_job.reset();
    if (m_watcher) {
        m_watcher->disconnect(this);
        // The worker still holds the future; the watcher only stops watching.
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
}
