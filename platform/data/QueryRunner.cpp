#include "platform/data/QueryRunner.h"

#include "platform/db/Database.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <sqlite3.h>

struct QueryRunner::Job
{
    std::atomic<bool> cancelRequested{false};
};

namespace {

// Asked by the engine every few thousand virtual-machine steps; a non-zero
// answer interrupts the statement (SQLITE_INTERRUPT).
int progressHandler(void* flag)
{
    return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

constexpr int kStepsBetweenChecks = 1000;

} // namespace

QueryRunner::QueryRunner(QObject* parent)
    : QObject(parent)
{ }

QueryRunner::~QueryRunner()
{
    dropJob();
}

QueryRunner::Result QueryRunner::execute(const QString& databaseFile, const QString& sql, const QList<QVariant>& params,
    const std::atomic<bool>* cancelRequested)
{
    Result result;
    result.sql = sql;
    QElapsedTimer timer;
    timer.start();
    try {
        Database db = Database::openReadOnly(databaseFile);
        if (cancelRequested)
            sqlite3_progress_handler(
                db.handle(), kStepsBetweenChecks, progressHandler, const_cast<std::atomic<bool>*>(cancelRequested));
        result.rows = db.query(sql, params);
        result.ok = true;
    } catch (const DatabaseError& e) {
        result.error = e.displayText();
        result.errorCode = e.code();
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
    } catch (...) {
        result.error = QStringLiteral("查询失败。");
    }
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
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
        [job, databaseFile, sql, params] { return execute(databaseFile, sql, params, &job->cancelRequested); }));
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
