// The query runner: one SELECT on its own read-only connection in the thread
// pool, delivered on the owner's thread, cancelled, superseded, or dropped
// with its owner.
#include "platform/data/DataSet.h"
#include "platform/data/QueryConnection.h"
#include "platform/data/QueryRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Enough virtual-machine steps to run for many seconds unless interrupted.
const QString kEndlessSql = QStringLiteral(
    "with recursive n(i) as (select 1 union all select i+1 from n where i < 2000000000) select count(*) from n");

// Results arrive through the event loop, which needs an application object.
void ensureApplication()
{
    // QCoreApplication keeps references to argc and argv for its whole life. They are static so
    // that they stay valid after this function returns.
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    // Only the first test creates the application; later tests reuse it, since only one
    // QCoreApplication may exist. It is never deleted, so it lasts until the process ends.
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Processes events until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    // Each pass delivers pending events for up to 10 ms, which includes queued finished signals,
    // then sleeps 1 ms. The condition is checked once more after the loop, so a result that
    // arrived in the last pass still counts.
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

class QueryRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(dir.isValid());
        // Each test gets a fresh file in its own temporary directory, in write-ahead-log mode. It
        // holds three rows, and the integer primary key numbers them 1, 2 and 3 in insert order.
        Database db = Database::create(path());
        db.useWriteAheadLog();
        db.execScript("create table 病历表 (ID integer primary key, 姓名 text);"
                      "insert into 病历表 (姓名) values ('张三'), ('李四'), ('王五');");
    }
    QString path() const { return dir.filePath("OK.db"); }

    // The directory and everything in it are removed when the fixture is destroyed after each
    // test.
    QTemporaryDir dir;
};

TEST_F(QueryRunnerTest, DeliversTheRowsOnTheOwnersThread)
{
    QueryRunner runner;
    std::optional<QueryRunner::Result> got;
    QThread* deliveredOn = nullptr;
    QObject::connect(&runner, &QueryRunner::finished, [&](QueryRunner::Result& r) {
        got = r;
        deliveredOn = QThread::currentThread();
    });
    // The value 2 binds to the single ?, so rows 2 and 3 (李四, 王五) come back in ID order.
    runner.run(path(), "select * from 病历表 where ID >= ? order by ID", {2});
    // isRunning is already true when run returns, before any event is processed, and it is false
    // again once finished has been handled.
    EXPECT_TRUE(runner.isRunning());
    ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
    EXPECT_FALSE(runner.isRunning());
    // finished must reach the lambda on the test's own thread, not on the pool thread that ran the
    // query.
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    ASSERT_TRUE(got->ok) << got->error.toStdString();
    ASSERT_EQ(got->rows.rowCount(), 2);

    DataSet rows;
    // assign takes the rows and the SQL text. text reads the current row, which is the first one,
    // 李四.
    rows.assign(got->rows, got->sql);
    EXPECT_EQ(rows.text("姓名"), QStringLiteral("李四"));
    EXPECT_EQ(rows.sql(), QStringLiteral("select * from 病历表 where ID >= ? order by ID"));
}

TEST_F(QueryRunnerTest, FailuresComeBackAsResultsNeverAsExceptions)
{
    // One statement names a missing table; the other writes, which a read-only connection refuses.
    // Both must come back as a result with ok false and a message, with no exception thrown.
    for (const char* sql : {"select * from 没有这个表", "delete from 病历表"}) {
        QueryRunner runner;
        std::optional<QueryRunner::Result> got;
        QObject::connect(&runner, &QueryRunner::finished, [&](QueryRunner::Result& r) { got = r; });
        runner.run(path(), QString::fromUtf8(sql));
        ASSERT_TRUE(waitFor([&] { return got.has_value(); })) << sql;
        EXPECT_FALSE(got->ok) << sql;
        EXPECT_FALSE(got->error.isEmpty()) << sql;
    }
    // The runner's connection only reads.
    EXPECT_EQ(Database::open(path()).scalar("select count(*) from 病历表").toInt(), 3);

    QueryRunner runner;
    std::optional<QueryRunner::Result> got;
    QObject::connect(&runner, &QueryRunner::finished, [&](QueryRunner::Result& r) { got = r; });
    // A file that does not exist cannot be opened, and the message must name the file.
    runner.run(dir.filePath("没有.db"), "select 1");
    ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
    EXPECT_FALSE(got->ok);
    EXPECT_TRUE(got->error.contains("没有.db")) << got->error.toStdString();
}

TEST_F(QueryRunnerTest, ACancelledQueryStopsAndDeliversNothing)
{
    // The worker itself: a raised flag interrupts the engine mid-statement.
    std::atomic<bool> cancel{false};
    QThread* stopper = QThread::create([&cancel] {
        QThread::msleep(50);
        cancel = true;
    });
    stopper->start();
    QElapsedTimer timer;
    timer.start();
    // execute runs synchronously on this thread, while the stopper raises the flag after 50 ms.
    // The query would count to two billion, so finishing within 2 seconds shows that the flag
    // interrupted it.
    const QueryRunner::Result interrupted = QueryRunner::execute(path(), kEndlessSql, {}, &cancel);
    stopper->wait();
    delete stopper;
    EXPECT_FALSE(interrupted.ok);
    // An extended result code carries the primary code in its low byte, so masking with 0xff
    // compares the primary code only.
    EXPECT_EQ(interrupted.errorCode & 0xff, 9 /* SQLITE_INTERRUPT */);
    EXPECT_LT(timer.elapsed(), 2000);

    // The runner: cancel() drops the result.
    QueryRunner runner;
    int delivered = 0;
    QObject::connect(&runner, &QueryRunner::finished, [&] { ++delivered; });
    runner.run(path(), kEndlessSql);
    // Gives the query time to start on the pool thread before it is cancelled.
    QThread::msleep(20);
    runner.cancel();
    // cancel marks the runner idle at once, without waiting for the worker to stop.
    EXPECT_FALSE(runner.isRunning());
    // A 200 ms pause that keeps delivering events, so a late finished would be counted if one were
    // sent.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(delivered, 0);
}

TEST_F(QueryRunnerTest, ANewerQuerySupersedesTheRunningOne)
{
    QueryRunner runner;
    QList<QueryRunner::Result> delivered;
    QObject::connect(&runner, &QueryRunner::finished, [&](QueryRunner::Result& r) { delivered << r; });
    // The second run is issued while the endless query is still going. Only the newer result may
    // arrive, identified by its SQL text and its count of 3.
    runner.run(path(), kEndlessSql);
    runner.run(path(), "select count(*) from 病历表");
    ASSERT_TRUE(waitFor([&] { return !delivered.isEmpty(); }));
    // Keeps delivering events for another 200 ms, so a late result from the first query would show
    // up as a second delivery.
    waitFor([] { return false; }, 200);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].sql, QStringLiteral("select count(*) from 病历表"));
    EXPECT_EQ(delivered[0].rows.value(0, 0).toInt(), 3);
}

TEST_F(QueryRunnerTest, AResultForAClosedWindowIsDropped)
{
    int delivered = 0;
    auto* window = new QObject;
    // The runner is a child of window, so deleting window deletes the runner as well. With window
    // as the connection's context, the lambda is also disconnected then.
    auto* runner = new QueryRunner(window);
    QObject::connect(runner, &QueryRunner::finished, window, [&] { ++delivered; });
    runner->run(path(), "select * from 病历表");
    delete window; // the window closes while its query runs
    waitFor([] { return false; }, 300);
    EXPECT_EQ(delivered, 0);
}

TEST_F(QueryRunnerTest, RowsAreTheValuesTheDatabaseGives)
{
    {
        Database db = Database::open(path());
        db.execScript("create table 混合 (ID integer primary key, 文本 text, 数 numeric, 块 blob, 名 text);");
        // The 300 rows mix every storage class with nulls. For example, row i=0 gets a null text,
        // the real 0.25 and the blob, while row i=1 gets 男, the integer 1 and a null blob.
        for (int i = 0; i < 300; ++i)
            db.execute("insert into 混合 (文本, 数, 块, 名) values (?, ?, ?, ?)",
                {i % 3 == 0 ? QVariant() : QVariant(i % 2 ? QStringLiteral("男") : QString()),
                    i % 5 ? QVariant(i) : QVariant(i + 0.25), i % 7 ? QVariant() : QVariant(QByteArray("\x01\x02", 2)),
                    QStringLiteral("病人%1").arg(i)});
        // These two rows set only 文本 and leave every other column null.
        db.execute("insert into 混合 (文本) values ('张三'), ('李四')");
    }
    const QString sql = QStringLiteral("select * from 混合 order by ID");
    // The expected rows come from a plain read-only query of the same SQL, and the runner must
    // match them value for value.
    const RowSet expected = Database::openReadOnly(path()).query(sql);
    // A null cancel flag means this call cannot be interrupted.
    const QueryRunner::Result got = QueryRunner::execute(path(), sql, {}, nullptr);
    ASSERT_TRUE(got.ok) << got.error.toStdString();
    ASSERT_EQ(got.rows.columns()->names(), expected.columns->names());
    ASSERT_EQ(got.rows.rowCount(), expected.size());
    for (int r = 0; r < expected.size(); ++r)
        for (int c = 0; c < expected.columns->count(); ++c) {
            const QVariant a = got.rows.value(r, c);
            const QVariant& b = expected[r].at(c);
            EXPECT_EQ(a.typeId(), b.typeId()) << r << ' ' << c;
            EXPECT_EQ(a, b) << r << ' ' << c;
            EXPECT_EQ(a.isNull(), b.isNull()) << r << ' ' << c;
            if (a.typeId() == QMetaType::QString) {
                // A null QString and an empty one compare equal, so whether the string is null is
                // checked separately.
                EXPECT_EQ(a.toString().isNull(), b.toString().isNull()) << r << ' ' << c;
            }
        }
}

TEST_F(QueryRunnerTest, TheKeptConnectionIsReusedAndReopenedForANewFile)
{
    QueryConnection connection;
    const QString sql = QStringLiteral("select count(*) from 病历表");
    // This overload keeps its connection open between calls. Getting the same sqlite3 handle from
    // to(path) after a second call shows that the connection was reused rather than reopened.
    QueryRunner::Result first = QueryRunner::execute(connection, path(), sql, {}, nullptr);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    sqlite3* const handle = connection.to(path()).handle();
    EXPECT_EQ(QueryRunner::execute(connection, path(), sql, {}, nullptr).rows.value(0, 0).toInt(), 3);
    EXPECT_EQ(connection.to(path()).handle(), handle);

    // A restore that put another file in place: the kept connection must not
    // go on reading the old one.
    const QString other = dir.filePath("other.db");
    {
        Database db = Database::create(other);
        db.execScript(
            "create table 病历表 (ID integer primary key, 姓名 text); insert into 病历表 (姓名) values ('赵六');");
    }
    ASSERT_TRUE(QFile::remove(path()));
    // The -wal and -shm side files may not exist, so their removal is left unchecked.
    QFile::remove(path() + "-wal");
    QFile::remove(path() + "-shm");
    ASSERT_TRUE(QFile::rename(other, path()));
    // The file now in place holds one row, so a count of 1 rather than 3 shows that the kept
    // connection reads the new file.
    const QueryRunner::Result after = QueryRunner::execute(connection, path(), sql, {}, nullptr);
    ASSERT_TRUE(after.ok) << after.error.toStdString();
    EXPECT_EQ(after.rows.value(0, 0).toInt(), 1);

    // A file that is gone: the error names it and the connection is closed.
    ASSERT_TRUE(QFile::remove(path()));
    // With the file gone, the call must fail, name the file in its message and leave the
    // connection closed.
    const QueryRunner::Result gone = QueryRunner::execute(connection, path(), sql, {}, nullptr);
    EXPECT_FALSE(gone.ok);
    EXPECT_TRUE(gone.error.contains("OK.db")) << gone.error.toStdString();
    EXPECT_FALSE(connection.isOpen());
}

} // namespace
