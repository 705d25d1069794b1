#pragma once

#include "platform/db/PackedRows.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <atomic>
#include <memory>

template <typename T> class QFutureWatcher;
class QueryConnection;

// Runs one SELECT off the GUI thread, on a read-only connection of its own,
// in the application's thread pool.
//
//   auto* runner = new QueryRunner(this);            // owned by the window
//   connect(runner, &QueryRunner::finished, this, [this](QueryRunner::Result& r) {
//       if (r.ok) m_rows->assign(std::move(r.rows), r.sql); else Messages::showError(this, r.error);
//   });
//   runner->run(TDM::instance().databaseFile(), sql);
//
// finished() is emitted on the thread the runner lives in (the owner's), once
// per run() that was neither cancelled nor superseded. Its receivers must live
// in that thread (a direct connection); the result is passed by reference so
// that a receiver can move the rows out instead of copying 200 000 of them. Starting a new run()
// supersedes the running query: it is interrupted and its result dropped.
// cancel() interrupts the running query and drops its result. Deleting the
// runner (with its owner window) does the same, so a closed window never
// receives a result. Nothing thrown in the worker crosses threads: a failure
// comes back as a Result with ok == false.
//
// The runner keeps its read-only connection open between runs (a
// QueryConnection: opened again when the path names another file), so a
// small query does not pay for opening the file and reading its schema. The
// connection is used only inside the workers, one query at a time; a query
// started while a superseded one is still stopping gets a connection of its
// own. The file must be one the engine can share between connections (the
// clinic file uses write-ahead logging: the query never blocks a save), and
// between queries the kept connection holds no lock on it.
class QueryRunner : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        bool ok = false;
        PackedRows rows;      // all rows of the SELECT (when ok)
        QString sql;          // the statement that was run
        QString error;        // the text to show (DatabaseError::displayText) when not ok
        int errorCode = 0;    // the engine's result code when not ok (0: not from the engine)
        qint64 elapsedMs = 0; // time in the worker: open, prepare and step all rows
    };

    explicit QueryRunner(QObject* parent = nullptr);
    // Cancels a running query; does not wait for the worker to stop.
    ~QueryRunner() override;

    // Starts the SELECT with optional bound parameters on the runner's
    // read-only connection to the file. Any query still running is superseded.
    void run(const QString& databaseFile, const QString& sql, const QList<QVariant>& params = {});
    // Interrupts the running query (the engine stops within a few thousand
    // steps); its result is never delivered. Nothing happens when idle.
    void cancel();
    // True from run() until finished() is emitted or cancel() is called.
    bool isRunning() const;

    // The query as the worker runs it, for tests, benchmarks and tools: uses
    // the connection (opening it when needed), steps all rows and stops with
    // an interrupted Result as soon as *cancelRequested becomes true. After a
    // failure other than a cancel the connection is closed. Never throws.
    static Result execute(QueryConnection& connection, const QString& databaseFile, const QString& sql,
        const QList<QVariant>& params, const std::atomic<bool>* cancelRequested);
    // The same on a connection opened for this query only.
    static Result execute(const QString& databaseFile, const QString& sql, const QList<QVariant>& params,
        const std::atomic<bool>* cancelRequested);

signals:
    void finished(QueryRunner::Result& result);

private:
    struct Job;
    struct Shared;
    void dropJob();

    std::shared_ptr<Shared> m_shared; // the kept connection
    std::shared_ptr<Job> m_job;
    QFutureWatcher<Result>* m_watcher = nullptr;
};

Q_DECLARE_METATYPE(QueryRunner::Result)

// Sets the C library's memory allocator up for large results built on a
// worker thread and freed on the GUI thread: one heap for all threads, and
// freed memory kept for the next result instead of being handed back to the
// system and faulted in again. Call first thing in main(), before any thread
// starts (the one-heap part needs that); the first query does the rest when
// nobody did. Nothing happens outside glibc or on a second call.
void PrepareMemoryForQueryResults();
