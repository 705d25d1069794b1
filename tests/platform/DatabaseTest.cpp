/*
 * Checks the SQL text helpers and the Database wrapper over SQLite. escapeSql doubles single
 * quotes and drops NUL characters, and spliced, quoted texts must round-trip through real
 * statements without changing them. Opening is tested on a missing file, a garbage file and an
 * exclusively locked file. Result codes, extended ones included, become Chinese messages with the
 * engine's text kept as detail. Other tests cover the CStr SQL function, reading a Row by column
 * name in several types, and Transaction objects that roll back when left uncommitted and nest as
 * savepoints.
 */
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SqlText, EscapeDoublesSingleQuotesOnly)
{
    // Only single quotes change: backslashes and % pass through untouched, and identifiers are
    // wrapped in double quotes.
    EXPECT_EQ(escapeSql(QStringLiteral("O'Neil")), QStringLiteral("O''Neil"));
    EXPECT_EQ(quoted(QStringLiteral("a'b''c")), QStringLiteral("'a''b''''c'"));
    EXPECT_EQ(quoted(QStringLiteral("100% \\n")), QStringLiteral("'100% \\n'"));
    EXPECT_EQ(quotedIdentifier(QStringLiteral("order")), QStringLiteral("\"order\""));
}

// A NUL character (pasted) would end the statement inside the literal.
TEST(SqlText, NulCharactersCannotCutAStatementShort)
{
    const QString pasted = QStringLiteral("当归") + QChar(0) + QStringLiteral("'x");
    // The NUL is dropped, not escaped, so "当归", NUL, "'x" becomes 当归''x, and the query yields
    // 当归'xend.
    EXPECT_EQ(escapeSql(pasted), QStringLiteral("当归''x"));
    Database db = Database::openInMemory();
    EXPECT_EQ(db.scalar("select " + quoted(pasted) + " || 'end'").toString(), QStringLiteral("当归'xend"));
}

// Texts that would break or change a statement if spliced carelessly.
class HostileText : public ::testing::TestWithParam<const char*>
{ };

TEST_P(HostileText, RoundTripsThroughSplicedSql)
{
    Database db = Database::openInMemory();
    db.execScript("create table t (ID integer primary key, name text collate nocase);"
                  "insert into t (name) values ('keep');");
    const QString text = QString::fromUtf8(GetParam());
    // Each text is inserted and found again by equality through quoted(). The count of 2 then
    // shows the statement ran as written, neither dropping 'keep' nor adding rows.
    db.execute("insert into t (name) values (" + quoted(text) + ")");
    const RowSet found = db.query("select name from t where name=" + quoted(text));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].text("name"), text);
    // The statement was not altered: the other row is still there and alone.
    EXPECT_EQ(db.scalar("select count(*) from t").toInt(), 2);
    // escapeSql leaves % as a wildcard, so this LIKE search expects exactly the inserted row and
    // not 'keep'.
    EXPECT_EQ(db.query("select * from t where name like '%" + escapeSql(text) + "%'").size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileText,
    ::testing::Values(
        "O'Neil", "'", "''", "a' or '1'='1", "x'); drop table t; --", "100%", "back\\slash\\", "引号'中文'", "%_'%"));

TEST(Database, OpenNeverCreatesAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OK.db"));
    try {
        // Open must fail on a missing file, naming it, and must not create it. Database::create is
        // the call that makes new files.
        Database::open(path);
        FAIL() << "open created or accepted a missing file";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("OK.db"))) << e.what();
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST(Database, NotADatabaseIsReportedWithItsName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.db"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' form a file that is not a SQLite database.
    file.write(QByteArray(4096, 'x'));
    file.close();
    try {
        Database::open(path);
        FAIL() << "a garbage file was opened";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("broken.db"))) << e.what();
    }
}

// A healthy file that another program holds locked is "in use", not "not a database".
TEST(Database, ALockedFileIsInUseNotBroken)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OK.db"));
    Database holder = Database::create(path);
    // The holder keeps an exclusive lock and an open, uncommitted transaction. The second open,
    // given 50 as its extra argument, must report SQLITE_BUSY as "in use", naming the file and
    // carrying a detail.
    holder.execScript("create table t (x); PRAGMA locking_mode=EXCLUSIVE; begin exclusive; insert into t values (1);");
    try {
        Database::open(path, 50);
        FAIL() << "opened a file held exclusively";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.primaryCode(), 5 /* SQLITE_BUSY */);
        EXPECT_FALSE(e.message().contains(QStringLiteral("不是可用的数据库"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("正被另一个程序使用"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("OK.db"))) << e.what();
        EXPECT_FALSE(e.detail().isEmpty());
    }
}

TEST(Database, ResultCodesReadAsClearMessages)
{
    struct Case
    {
        int code;
        const char* engine;
        const char* expected; // a part of the message
    };
    const Case cases[] = {
        {5, "database is locked", "正被另一个程序使用，请稍后再试"}, // SQLITE_BUSY
        {5 | (2 << 8), "database is locked", "正被另一个程序使用"},  // SQLITE_BUSY_SNAPSHOT
        {6, "database table is locked", "正被另一个程序使用"},       // SQLITE_LOCKED
        {8, "attempt to write a readonly database", "只读"},         // SQLITE_READONLY
        {13, "database or disk is full", "磁盘已满"},                // SQLITE_FULL
        {11, "database disk image is malformed", "已损坏"},          // SQLITE_CORRUPT
        {26, "file is not a database", "不是可用的数据库"},          // SQLITE_NOTADB
        {10 | (3 << 8), "disk I/O error", "读写数据库文件时出错"},   // SQLITE_IOERR_WRITE
        {19 | (5 << 8), "NOT NULL constraint failed: 用户表.用户名", "NOT NULL constraint failed: 用户表.用户名"},
        {9, "interrupted", "查询已取消"},                    // SQLITE_INTERRUPT
        {1, "no such column: 诊所", "no such column: 诊所"}, // SQLITE_ERROR: the engine's text
    };
    for (const Case& c : cases) {
        // Each expected string needs only to appear somewhere in the message.
        const QString message = databaseErrorMessage(c.code, QString::fromUtf8(c.engine));
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.expected))) << c.code << ": " << message.toStdString();
    }
    // The engine's text rides along as the detail line of what is shown.
    Database db = Database::openInMemory();
    db.execScript("create table 用户表 (用户名 text not null)");
    try {
        // The NOT NULL failure gives primary code 19, a message with a fixed prefix, and the
        // engine's own text as the detail.
        db.execute("insert into 用户表 (用户名) values (null)");
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.primaryCode(), 19);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("数据不符合要求："))) << e.what();
        EXPECT_EQ(e.detail(), QStringLiteral("NOT NULL constraint failed: 用户表.用户名"));
    }
}

TEST(Database, ErrorsCarryTheEngineMessage)
{
    Database db = Database::openInMemory();
    try {
        db.query("select * from 没有的表");
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table"))) << e.what();
    }
}

TEST(Database, CStrJoinsNumbersToTextReferences)
{
    Database db = Database::openInMemory();
    db.execScript("create table 类别表 (ID integer primary key autoincrement, 一级科目名 text);"
                  "create table 药品表 (ID integer primary key autoincrement, 类别ID text, 药品名 text);");
    // Twelve categories make ID 12 a two-digit number to convert.
    for (int i = 1; i <= 12; ++i)
        db.execute("insert into 类别表 (一级科目名) values (?)", {QStringLiteral("类%1").arg(i)});
    // Only '12' may match CStr(12); '012' and '12.0' must not. The three queries also spell the
    // function in three letter cases.
    db.execute("insert into 药品表 (类别ID, 药品名) values ('12', '甘草'), ('012', '错'), ('12.0', '错')");
    for (const char* sql : {"select a.药品名, b.一级科目名 from 药品表 a, 类别表 b where a.类别ID=Cstr(b.ID)",
             "select a.药品名, b.一级科目名 from 药品表 a left join 类别表 b on CStr(b.ID)=a.类别ID "
             "where b.ID is not null",
             "select a.药品名, b.一级科目名 from 药品表 a, 类别表 b where a.类别ID=cstr(b.ID)"}) {
        const RowSet rows = db.query(QString::fromUtf8(sql));
        ASSERT_EQ(rows.size(), 1) << sql;
        EXPECT_EQ(rows[0].text("药品名"), QStringLiteral("甘草"));
        EXPECT_EQ(rows[0].text("一级科目名"), QStringLiteral("类12"));
    }
    EXPECT_EQ(db.scalar("select CStr(12)").toString(), QStringLiteral("12"));
    // CStr keeps null as null instead of turning it into text.
    EXPECT_TRUE(db.scalar("select CStr(null)").isNull());
}

TEST(Database, RowsReadByColumnNameInEveryType)
{
    Database db = Database::openInMemory();
    const RowSet rows = db.query("select null as n, 'abc' as t, 42 as i, 12.5 as m, 1 as b, 3.0 as r");
    const Row& row = rows[0];
    // A null column reads as empty text, 0 and false.
    EXPECT_EQ(row.text("n"), QString());
    EXPECT_EQ(row.integer("n"), 0);
    EXPECT_FALSE(row.boolean("n"));
    EXPECT_EQ(row.text("T"), QStringLiteral("abc")); // names ignore Latin case
    EXPECT_EQ(row.integer("i"), 42);
    EXPECT_EQ(row.decimal("m").toString(), QStringLiteral("12.5"));
    // The stored 3.0 is shown as "3".
    EXPECT_EQ(row.text("r"), QStringLiteral("3"));
    EXPECT_TRUE(row.boolean("b"));
    EXPECT_THROW(row.value("missing"), ProgrammingError);
    const RowSet none = db.query("select 1 as x where 1=2");
    // A query with no rows gives an empty Row from firstOrEmpty, and its text is empty.
    EXPECT_EQ(none.firstOrEmpty().text("x"), QString());
}

TEST(Database, TransactionRollsBackWhenLeftWithoutCommit)
{
    Database db = Database::openInMemory();
    db.execScript("create table t (ID integer primary key, v text)");
    try {
        // The failing insert throws before commit, so the Transaction is destroyed uncommitted and
        // rolls back the first insert too.
        Transaction transaction(db);
        db.execute("insert into t (v) values ('a')");
        db.execute("insert into nothing values (1)"); // fails
        transaction.commit();
    } catch (const DatabaseError&) { }
    EXPECT_EQ(db.scalar("select count(*) from t").toInt(), 0);
    EXPECT_FALSE(db.inTransaction());
}

TEST(Database, TwoConnectionsShareOneFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.db"));
    Database first = Database::create(path);
    first.execScript("create table t (v integer)");
    // A second connection to the same file sees the row once the first connection commits.
    Database second = Database::open(path);
    first.begin();
    first.execute("insert into t values (1)");
    first.commit();
    EXPECT_EQ(second.scalar("select count(*) from t").toInt(), 1);
}

} // namespace

// A stored amount beyond what Decimal4 holds is an error, never a wrapped one.
TEST(Database, AStoredNumberOutOfRangeIsAnError)
{
    Database db = Database::openInMemory();
    db.execScript("create table t (a numeric, b numeric); insert into t values (1e15, 12.5);");
    const Row row = db.query("select a, b from t").firstOrEmpty();
    // 1e15 is beyond what Decimal4 holds, so decimal throws, while text shows all its digits.
    EXPECT_THROW(row.decimal("a"), DatabaseError);
    EXPECT_EQ(row.decimal("b"), Decimal4::parse("12.5").value());
    EXPECT_EQ(row.text("a"), QStringLiteral("1000000000000000")); // shown, not wrapped
}

// A transaction opened inside another is a savepoint: its failure undoes only
// its own work, and the outer transaction decides about the rest.
TEST(Database, NestedTransactionsAreSavepoints)
{
    Database db = Database::openInMemory();
    db.execScript("create table t (v text)");
    EXPECT_EQ(Transaction::openCount(), 0);
    {
        Transaction outer(db);
        db.execute("insert into t values ('outer')");
        try {
            // The inner Transaction is a savepoint, so the count is 2. Its throw leaves the scope
            // uncommitted, undoing only the 'inner' row.
            Transaction inner(db);
            EXPECT_TRUE(inner.isNested());
            EXPECT_EQ(Transaction::openCount(), 2);
            db.execute("insert into t values ('inner')");
            throw DatabaseError("abandoned");
        } catch (const DatabaseError&) { }
        {
            // A second savepoint commits, so 'kept' stays inside the outer transaction.
            Transaction kept(db);
            db.execute("insert into t values ('kept')");
            kept.commit();
        }
        EXPECT_TRUE(db.inTransaction());
        EXPECT_EQ(Transaction::openCount(), 1);
        outer.commit();
        // Committing the same transaction twice throws ProgrammingError.
        EXPECT_THROW(outer.commit(), ProgrammingError);
    }
    EXPECT_EQ(Transaction::openCount(), 0);
    EXPECT_FALSE(db.inTransaction());
    const RowSet rows = db.query("select v from t order by rowid");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].text("v"), QStringLiteral("outer"));
    EXPECT_EQ(rows[1].text("v"), QStringLiteral("kept"));

    {
        Transaction outer(db);
        Transaction inner(db);
        db.execute("insert into t values ('dropped with the outer')");
        // The inner commit only releases its savepoint. The outer transaction is destroyed
        // uncommitted and undoes that row too, so the count stays 2.
        inner.commit();
    } // the outer one rolls back everything
    EXPECT_EQ(db.scalar("select count(*) from t").toInt(), 2);
}
