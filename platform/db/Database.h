#pragma once

#include "platform/db/DatabaseError.h"
#include "platform/db/Row.h"
#include "platform/db/SqlText.h"

#include <QString>
#include <QVariant>
#include <QList>

struct sqlite3;
struct sqlite3_stmt;

// One connection to an SQLite file.
//
// open() never creates a file: a missing file or one that is not a database
// is a DatabaseError naming the file. create() is for the set-up tools that
// build a fresh database. Every connection waits up to a few seconds for a
// lock held by another process, so two copies of a program can share a file,
// and has the engine functions the stored SQL relies on (CStr) registered.
class Database
{
public:
    static constexpr int kDefaultBusyTimeoutMs = 5000;

    // Opens an existing file for reading and writing. busyTimeoutMs: see
    // setBusyTimeout().
    static Database open(const QString& path, int busyTimeoutMs = kDefaultBusyTimeoutMs);
    // Opens an existing file that this connection only reads (a query
    // runner's own connection); writing through it fails as read-only.
    static Database openReadOnly(const QString& path, int busyTimeoutMs = kDefaultBusyTimeoutMs);
    static Database create(const QString& path);
    // A private database in memory, for tests and scratch work.
    static Database openInMemory();

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    QString fileName() const { return m_fileName; }

    // Which engine holds the data: a file on this machine (SQLite) or a
    // database server (PostgreSQL). The few statements whose text differs
    // between the two choose by it; everything else is written once.
    enum class Engine { SQLite, PostgreSQL };
    Engine engine() const { return Engine::SQLite; }
    bool isServer() const { return engine() == Engine::PostgreSQL; }
    // How long a statement waits for a lock held by another connection
    // before it fails as busy (5 s unless changed).
    void setBusyTimeout(int milliseconds);

    // Runs one or more statements separated by semicolons (a script); no rows.
    void execScript(const QString& sql);
    // Runs one statement with optional bound parameters; returns rows changed.
    int execute(const QString& sql, const QList<QVariant>& params = {});
    // Runs one statement and returns all of its rows.
    RowSet query(const QString& sql, const QList<QVariant>& params = {});
    // Runs one statement and returns its first value (null when no row).
    QVariant scalar(const QString& sql, const QList<QVariant>& params = {});

    qint64 lastInsertId() const;

    // The condition "this column still holds the value bound to its ?",
    // true for null against null as well and exact for texts (no case
    // folding): how an update makes sure it writes over the row as it was
    // read. `column` is given quoted.
    QString sameValueCondition(const QString& column) const;

    // Switches the file to write-ahead logging, which the file keeps: readers
    // on other connections then never block a commit and a commit never
    // blocks them. Only for files on a local disk used by programs on the
    // same machine. Throws DatabaseError when the engine refuses (another
    // connection holds the file with the classic journal).
    void useWriteAheadLog();
    // The file's journal mode as the engine names it ("wal", "delete", "memory").
    QString journalMode();

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Names of a table's columns, in declaration order (empty when no such table).
    QStringList tableColumns(const QString& table);

    sqlite3* handle() const { return m_db; }

private:
    explicit Database(sqlite3* db, QString fileName);
    static Database openWithFlags(const QString& path, int flags, int busyTimeoutMs = kDefaultBusyTimeoutMs);
    [[noreturn]] void fail(const QString& what) const;

    friend class Statement;
    sqlite3* m_db = nullptr;
    QString m_fileName;
};

// A prepared statement; the DataSet and the benchmarks step it directly.
class Statement
{
public:
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(const QList<QVariant>& params);
    bool step(); // true while a row is available
    int columnCount() const;
    QString columnName(int i) const;
    QStringList columnNames() const;
    // The table and column a result column comes from ("" for expressions).
    QString originTable(int i) const;
    QString originColumn(int i) const;
    QVariant column(int i) const;

    sqlite3_stmt* handle() const { return m_stmt; }

private:
    Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// One unit of work: commits on commit(), rolls back when left without it
// (an exception). Opened while the connection is already in a transaction it
// nests as a savepoint: its commit() releases the savepoint (the outer
// transaction still decides), and leaving it without commit() rolls back only
// the work done since it began.
//
// No message box may be shown while a transaction is open (the box would
// hold the file locked for as long as the user looks at it); openCount()
// lets the message helper check that.
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    bool isNested() const { return !m_savepoint.isEmpty(); }

    // Transactions open on this thread, nested ones included.
    static int openCount();

private:
    Database& m_db;
    QString m_savepoint; // empty for an outermost transaction
    bool m_done = false;
};
