// Two connections to one file, as two copies of a program or a window and
// its query runner have: a save that finds its record changed or deleted,
// an insert while another connection holds the lock, and a commit while
// another connection is reading.
#include "platform/data/DataSet.h"
#include "tests/support/OtherProgram.h"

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
                      "  库存量 numeric default 0, 说明 text collate nocase);"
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
        EXPECT_EQ(e.message(), staleRowMessage());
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

// An edit saved over a row another window changed meanwhile is refused and
// stays in the window: for a number (a deduction made by the other copy), a
// text that changed only in case, and a value that was null when read. A
// column the other window changed but this one did not is no conflict, and
// what the other wrote stays.
TEST_F(TwoConnectionTest, AnEditOverARowChangedSinceItWasReadIsRefused)
{
    struct Case
    {
        const char* name;
        const char* otherWrites;
        const char* field;
        QVariant typed;
        bool refused;
    };
    const Case cases[] = {
        {"stock deducted meanwhile", "update 药品表 set 库存量=库存量-30 where ID=1", "库存量", 18950, true},
        {"name changed in case only", "update 药品表 set 药品名='MAHUANG' where ID=1", "药品名", "麻黄绒", true},
        {"null filled in meanwhile", "update 药品表 set 说明='先煎' where ID=1", "说明", "后下", true},
        {"another column changed", "update 药品表 set 说明='先煎' where ID=1", "药品名", "麻黄绒", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database setUp = connect();
        setUp.execScript("update 药品表 set 药品名='mahuang', 库存量=18450, 说明=null where ID=1");
        Database window = connect();
        Database other = connect();
        DataSet drugs;
        drugs.openForEditing(window, "select * from 药品表 order by ID", "药品表");
        drugs.edit();
        drugs.setValue(c.field, c.typed);
        other.execute(QString::fromUtf8(c.otherWrites));
        const QString before
            = other.scalar("select 药品名||'|'||库存量||'|'||ifnull(说明,'-') from 药品表 where ID=1").toString();
        if (c.refused) {
            try {
                drugs.post();
                ADD_FAILURE() << "the stale edit was written";
            } catch (const DatabaseError& e) {
                EXPECT_EQ(e.message(), staleRowMessage());
            }
            EXPECT_EQ(drugs.state(), DataSet::State::Edit);
            EXPECT_EQ(drugs.value(c.field), c.typed);
            EXPECT_EQ(
                other.scalar("select 药品名||'|'||库存量||'|'||ifnull(说明,'-') from 药品表 where ID=1").toString(),
                before);
        } else {
            drugs.post();
            EXPECT_EQ(other.scalar("select 药品名||'|'||ifnull(说明,'-') from 药品表 where ID=1").toString(),
                QStringLiteral("麻黄绒|先煎"));
        }
    }
}

// A window that never reads the row again can save it twice in a row: the
// values it wrote count as read.
TEST_F(TwoConnectionTest, TheSameRowSavesTwiceInARow)
{
    Database window = connect();
    DataSet drugs;
    drugs.openForEditing(window, "select * from 药品表 order by ID", "药品表");
    for (const char* name : {"炙麻黄", "蜜麻黄", "生麻黄"}) {
        drugs.edit();
        drugs.setValue("药品名", QString::fromUtf8(name));
        drugs.setValue("库存量", QStringLiteral("12.5"));
        drugs.post();
    }
    EXPECT_EQ(
        window.scalar("select 药品名||'|'||库存量 from 药品表 where ID=1").toString(), QStringLiteral("生麻黄|12.5"));
}

// The same refusal when the other writer is another program on the file.
TEST_F(TwoConnectionTest, AnEditOverARowAnotherProgramChangedIsRefused)
{
    Database window = connect(2000);
    DataSet drugs;
    drugs.openForEditing(window, "select * from 药品表 order by ID", "药品表");
    drugs.edit();
    drugs.setValue("库存量", 520);
    ASSERT_EQ(
        runOtherProgram(path(), "update 药品表 set 库存量=库存量-30 where ID=1; select 库存量 from 药品表 where ID=1;"),
        QStringLiteral("-30"));
    EXPECT_THROW(drugs.post(), DatabaseError);
    EXPECT_EQ(drugs.state(), DataSet::State::Edit);
    EXPECT_EQ(runOtherProgram(path(), "select 库存量 from 药品表 where ID=1;"), QStringLiteral("-30"));

    drugs.cancel(); // the user refreshes and types again
    drugs.refresh();
    drugs.first();
    drugs.edit();
    drugs.setValue("库存量", drugs.integer("库存量") + 500);
    drugs.post();
    EXPECT_EQ(runOtherProgram(path(), "select 库存量 from 药品表 where ID=1;"), QStringLiteral("470"));
}

// A parent checked inside the save's transaction: a refusal writes nothing
// and keeps the typed row.
TEST_F(TwoConnectionTest, AWriteCheckRefusesInsideTheTransaction)
{
    Database window = connect();
    DataSet drugs;
    drugs.openForEditing(window, "select * from 药品表 order by ID", "药品表");
    drugs.setWriteCheck([](Database& db, const DataSet& rows) {
        EXPECT_TRUE(db.inTransaction());
        return rows.text("药品名") == QStringLiteral("禁") ? QStringLiteral("父记录已删除") : QString();
    });
    drugs.append();
    drugs.setValue("药品名", "禁");
    try {
        drugs.post();
        FAIL() << "the check did not refuse";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("父记录已删除"));
    }
    EXPECT_EQ(drugs.state(), DataSet::State::Insert);
    EXPECT_EQ(window.scalar("select count(*) from 药品表").toInt(), 2);
    EXPECT_FALSE(window.inTransaction());
    drugs.setValue("药品名", "白术");
    drugs.post();
    EXPECT_EQ(window.scalar("select count(*) from 药品表").toInt(), 3);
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
