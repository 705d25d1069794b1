// A file in write-ahead-log mode whose locks this process lost because some
// code of ours opened and closed the file by name (as a file dialog that
// peeks at a file's type does): another program then finds itself alone,
// copies the log into the file and deletes it. The connection must notice
// before its next transaction, reopen without copying its old log back, and
// write where every other program sees it.
#include "platform/db/Database.h"
#include "platform/db/FileLocks.h"
#include "tests/support/OtherProgram.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Opens and closes each file by name, reading a few bytes, which drops every
// POSIX lock this process holds on it.
void peekAt(const QStringList& paths)
{
    for (const QString& path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            file.read(16);
    }
}

class LostLocksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        makeFile();
    }
    void makeFile()
    {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path() + suffix);
        Database db = Database::create(path());
        db.useWriteAheadLog();
        db.execScript("create table 病历表 (ID integer primary key, 内容 text);"
                      "insert into 病历表 (内容) values ('初诊');");
    }
    void TearDown() override { sqlitelocks::setRecoveryEnabled(true); }

    QString path() const { return dir.filePath("OK.db"); }
    QString othersSee() const { return runOtherProgram(path(), "select group_concat(内容, '|') from 病历表;"); }

    // Our connection is open and has read; its locks are dropped by peeking
    // at `peeked`; another program writes and closes; then we save a record.
    // Returns what another program sees afterwards while we are still open.
    QString saveAfterLosingLocks(const QStringList& peeked)
    {
        Database ours = Database::open(path());
        EXPECT_EQ(ours.scalar("select count(*) from 病历表").toInt(), 1);
        peekAt(peeked);
        EXPECT_EQ(runOtherProgram(path(), "insert into 病历表 (内容) values ('别处复诊');"), QString());
        {
            Transaction save(ours);
            ours.execute("insert into 病历表 (内容) values ('本机复诊')");
            save.commit();
        }
        seenHere = ours.scalar("select group_concat(内容, '|') from 病历表").toString();
        return othersSee();
    }

    QTemporaryDir dir;
    QString seenHere;
};

TEST_F(LostLocksTest, ASaveAfterTheLocksWereDroppedReachesTheFileOthersRead)
{
    struct Case
    {
        const char* what;
        QStringList peeked;
    };
    const Case cases[] = {
        {"database, log and index", {"", "-wal", "-shm"}},
        {"the index alone", {"-shm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeFile();
        QStringList paths;
        for (const QString& suffix : c.peeked)
            paths << path() + suffix;
        const int recoveriesBefore = sqlitelocks::recoveryCount();
        EXPECT_EQ(saveAfterLosingLocks(paths), QStringLiteral("初诊|别处复诊|本机复诊"));
        EXPECT_EQ(seenHere, QStringLiteral("初诊|别处复诊|本机复诊"));
        EXPECT_EQ(sqlitelocks::recoveryCount(), recoveriesBefore + 1);
        EXPECT_EQ(othersSee(), QStringLiteral("初诊|别处复诊|本机复诊"));
        EXPECT_EQ(runOtherProgram(path(), "pragma integrity_check;"), QStringLiteral("ok"));
    }
}

// The same steps without the repair lose a record: the test above would
// fail, which is what it is there to catch.
TEST_F(LostLocksTest, WithoutTheRepairTheSaveGoesIntoADeletedLog)
{
    sqlitelocks::setRecoveryEnabled(false);
    const QString seen = saveAfterLosingLocks({path(), path() + "-wal", path() + "-shm"});
    EXPECT_NE(seen, QStringLiteral("初诊|别处复诊|本机复诊"));
}

TEST_F(LostLocksTest, EveryConnectionOfTheProcessIsReopenedAndGoesOnWorking)
{
    Database window = Database::open(path());
    Database reader = Database::openReadOnly(path());
    EXPECT_EQ(reader.scalar("select count(*) from 病历表").toInt(), 1);
    EXPECT_EQ(window.scalar("select count(*) from 病历表").toInt(), 1);
    peekAt({path()});
    EXPECT_EQ(runOtherProgram(path(), "insert into 病历表 (内容) values ('别处复诊');"), QString());
    const int before = sqlitelocks::recoveryCount();
    window.execute("insert into 病历表 (内容) values ('本机复诊')");
    EXPECT_EQ(sqlitelocks::recoveryCount(), before + 1);
    EXPECT_EQ(reader.scalar("select count(*) from 病历表").toInt(), 3);
    EXPECT_EQ(othersSee(), QStringLiteral("初诊|别处复诊|本机复诊"));
    // Intact locks are confirmed without another reopening.
    window.execute("insert into 病历表 (内容) values ('三诊')");
    EXPECT_EQ(sqlitelocks::recoveryCount(), before + 1);
}

TEST_F(LostLocksTest, ACommitDuringWhichTheLocksWereLostIsNotReportedAsSaved)
{
    Database ours = Database::open(path());
    EXPECT_EQ(ours.scalar("select count(*) from 病历表").toInt(), 1);
    Transaction save(ours);
    ours.execute("insert into 病历表 (内容) values ('本机复诊')");
    peekAt({path()});
    try {
        save.commit();
        FAIL() << "a commit over lost locks was reported as saved";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("可能没有写入")) << e.message().toStdString();
    }
    // The next transaction reopens and works.
    ours.execute("insert into 病历表 (内容) values ('三诊')");
    EXPECT_EQ(othersSee().split('|').last(), QStringLiteral("三诊"));
}

// A connection with a statement still alive cannot be reopened under it:
// the new transaction is refused and nothing is written.
TEST_F(LostLocksTest, AConnectionInUseIsNotReopenedUnderItsStatement)
{
    Database ours = Database::open(path());
    Statement reading(ours, "select 内容 from 病历表");
    ASSERT_TRUE(reading.step());
    peekAt({path()});
    EXPECT_THROW(ours.execute("insert into 病历表 (内容) values ('本机复诊')"), DatabaseError);
    EXPECT_EQ(reading.column(0).toString(), QStringLiteral("初诊"));
}

TEST(HeldLocksTable, OnlyThisProcessesHeldLocksOnTheTwoFilesCount)
{
    using sqlitelocks::parseHeldLocks;
    const QByteArray table = "1: POSIX  ADVISORY  READ 100 fe:00:11 128 128\n"
                             "2: POSIX  ADVISORY  READ 100 fe:00:10 1073741826 1073742335\n"
                             "3: POSIX  ADVISORY  WRITE 200 fe:00:10 1073741824 1073742335\n"
                             "3: -> POSIX  ADVISORY  WRITE 100 fe:00:12 128 128\n"
                             "4: OFDLCK ADVISORY  READ -1 00:05:11 128 128\n"
                             "5: POSIX  ADVISORY  WRITE 100 00:2a:13 120 EOF\n";
    struct Case
    {
        qint64 pid;
        quint64 database, index;
        bool onDatabase, onIndex;
    };
    const Case cases[] = {
        {100, 10, 11, true, true},   // both held
        {200, 10, 11, true, false},  // another process's lock on the file, none on the index
        {100, 12, 12, false, false}, // only waiting for a lock there
        {100, 10, 13, true, true},   // a lock reaching to the end covers byte 128
        {300, 10, 11, false, false},
    };
    for (const Case& c : cases) {
        const auto held = parseHeldLocks(table, c.pid, c.database, c.index);
        EXPECT_EQ(held.onDatabase, c.onDatabase) << c.pid << " " << c.database;
        EXPECT_EQ(held.onIndex, c.onIndex) << c.pid << " " << c.index;
    }
}

} // namespace
