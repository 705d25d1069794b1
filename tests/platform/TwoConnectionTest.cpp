// Two connections to one file, as two copies of a program or a window and
// its query runner have: a save that finds its record deleted, an insert
// while another connection holds the lock, and a commit while another
// connection is reading.
#include "platform/data/DataSet.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TwoConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Database db = Database::create(path());
        db.useWriteAheadLog();
        db.execScript("create table 药品表 (ID integer primary key autoincrement, 药品名 text collate nocase,"
                      "  库存量 numeric default 0);"
                      "insert into 药品表 (药品名) values ('麻黄'), ('桂枝');");
    }

    QString path() const { return dir.filePath("OK.db"); }
    Database connect(int busyMs = 100) const
    {
        Database db = Database::open(path());
        db.setBusyTimeout(busyMs);
        return db;
    }

    QTemporaryDir dir;
};

TEST_F(TwoConnectionTest, SavingARecordAnotherCopyDeletedFailsAndKeepsTheEdit)
{
    Database window = connect();
    Database other = connect();
    DataSet drugs;
    drugs.openForEditing(window, "select * from 药品表 order by ID", "药品表");
    drugs.edit();
    other.execute("delete from 药品表 where ID=1");
    drugs.setValue("药品名", "生麻黄");
    try {
        drugs.post();
        FAIL() << "a save that wrote nothing reported success";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("该记录已被其他用户删除，无法保存。"));
    }
    EXPECT_EQ(drugs.state(), DataSet::State::Edit);
    EXPECT_EQ(drugs.text("药品名"), QStringLiteral("生麻黄"));
    EXPECT_EQ(drugs.rowCount(), 2);

    drugs.cancel();
    EXPECT_THROW(drugs.remove(), DatabaseError);
    EXPECT_EQ(drugs.rowCount(), 2); // nothing was removed, so the row stays
    drugs.next();
    drugs.remove(); // 桂枝 is still there
    EXPECT_EQ(other.scalar("select count(*) from 药品表").toInt(), 0);
}

// The new ID comes with the insert itself: a lock taken by another copy can
// make the insert fail as a whole, never succeed half-way, so a second
// "保存" after a failure inserts exactly one row.
TEST_F(TwoConnectionTest, InsertUnderAnotherCopysLockIsWrittenOnce)
{
    Database window = connect();
    Database other = connect();
    DataSet drugs;
    drugs.openForEditing(window, "select * from 药品表 order by ID", "药品表");
    drugs.append();
    drugs.setValue("药品名", "白术");

    other.begin(); // the other copy is saving
    other.execute("update 药品表 set 库存量=1 where ID=2");
    try {
        drugs.post();
        FAIL() << "the insert went through a held lock";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.primaryCode(), 5 /* SQLITE_BUSY */) << e.detail().toStdString();
    }
    EXPECT_EQ(drugs.state(), DataSet::State::Insert);
    other.commit();

    drugs.post();
    EXPECT_EQ(drugs.state(), DataSet::State::Browse);
    drugs.post(); // nothing pending: no second insert
    EXPECT_EQ(other.scalar("select count(*) from 药品表 where 药品名='白术'").toInt(), 1);
    EXPECT_EQ(drugs.integer("ID"), other.scalar("select ID from 药品表 where 药品名='白术'").toLongLong());
    EXPECT_EQ(drugs.integer("库存量"), 0); // the table's default came back with the insert
}

// With write-ahead logging a reader on another connection never makes a
// commit fail; with the classic journal the same commit fails as locked.
TEST_F(TwoConnectionTest, ACommitWhileAnotherConnectionReads)
{
    for (const bool wal : {true, false}) {
        SCOPED_TRACE(wal ? "wal" : "rollback journal");
        if (!wal)
            connect().execScript("PRAGMA journal_mode=DELETE");
        Database window = connect();
        Database reader = connect();
        EXPECT_EQ(window.journalMode(), wal ? QStringLiteral("wal") : QStringLiteral("delete"));
        Statement reading(reader, "select * from 药品表");
        ASSERT_TRUE(reading.step()); // the history query is half-way through its rows

        bool committed = true;
        try {
            Transaction save(window);
            window.execute("insert into 药品表 (药品名) values ('当归')");
            save.commit();
        } catch (const DatabaseError&) {
            committed = false;
        }
        EXPECT_EQ(committed, wal);
    }
}

} // namespace
