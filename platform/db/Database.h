#pragma once

#include "platform/db/DatabaseError.h"
#include "platform/db/Row.h"
#include "platform/db/SqlText.h"

#include <QString>
#include <QVariant>
#include <QList>
#include <atomic>
#include <functional>
#include <memory>

struct sqlite3;
class ConnectionEngine;
class StatementEngine;
struct RawValue;

// One connection to the clinic's data: an SQLite file on this machine, or a
// database on a PostgreSQL server. The location says which: a file path, or
// a URI beginning with postgresql:// or postgres:// (libpq's form, so
// "postgresql:///clinic?host=/run/postgresql&port=5432" works).
//
// open() never creates a file: a missing file or one that is not a database
// is a DatabaseError naming the file; an unreachable server is one naming the
// host and the reason. create() is for the set-up tools that build a fresh
// database (on a server: an existing, empty one). Every connection waits up
// to a few seconds for a lock held by another connection, so several copies
// of a program can share the data, and has the functions the stored SQL
// relies on (CStr).
//
// Statements are written with ? for their parameters on both engines. On a
// server one failed statement inside a transaction ends that transaction;
// the same holds here on a file, so nothing can go on after a failure inside
// a transaction on either engine: every later statement fails until the
// transaction (or its savepoint) is rolled back.
class Database
{
public:
    static constexpr int kDefaultBusyTimeoutMs = 5000;

    // Opens an existing database for reading and writing. busyTimeoutMs: see
    // setBusyTimeout().
    static Database open(const QString& location, int busyTimeoutMs = kDefaultBusyTimeoutMs);
    // Opens an existing database that this connection only reads (a query
    // runner's own connection); writing through it fails as read-only.
    static Database openReadOnly(const QString& location, int busyTimeoutMs = kDefaultBusyTimeoutMs);
    // Opens a server database with the given password for this connection
    // only (empty: as open() does), to try a connection before it is kept.
    static Database openWithPassword(const QString& location, const QString& password);
    // A new file, or an existing database on a server that has no tables yet.
    static Database create(const QString& location);
    // A private database in memory, for tests and scratch work.
    static Database openInMemory();

    // True for a location naming a server database (a postgresql:// URI).
    static bool isServerLocation(const QString& location);
    // The name of the database a server location names ("clinic" for
    // postgresql:///clinic?host=…), and the location of another database on
    // the same server with the same options.
    static QString serverDatabaseName(const QString& location);
    static QString serverLocationOf(const QString& location, const QString& database);

    // The password of the server connections this process opens from now
    // on, the query runners' and the locks' as well, for a server that asks
    // for one and finds none in the client library's password file
    // (~/.pgpass). It lives in this process's memory only: it is handed to
    // the library beside the location, never written into a location, a
    // message or a file. Empty: none.
    static void setServerPassword(const QString& password);
    static bool hasServerPassword();

    // The name a server connection of this process gives itself
    // (application_name), in ASCII and at most 63 bytes: the program, this
    // computer, the system user and the process, "Mazurel/front-desk/li/4242"
    // (other characters percent-encoded). A location's own application_name
    // wins over it.
    static QString serverApplicationName();

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // The location the connection was opened with (a path or a URI).
    QString fileName() const { return m_fileName; }
    QString location() const { return m_fileName; }

    // Which engine holds the data: a file on this machine (SQLite) or a
    // database server (PostgreSQL). The few statements whose text differs
    // between the two choose by it; everything else is written once.
    enum class Engine { SQLite, PostgreSQL };
    Engine engine() const;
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
    // Runs one insert of a single row (an "insert into ... values (...)"
    // without a returning clause) and returns the new row's ID.
    qint64 insertReturningId(const QString& sql, const QList<QVariant>& params = {});

    // The rowid of the last insert on this connection; a file only (a
    // server has no such thing: use insertReturningId).
    qint64 lastInsertId() const;

    // The condition "this column still holds the value bound to its ?",
    // true for null against null as well and exact for texts (no case
    // folding): how an update makes sure it writes over the row as it was
    // read. `column` is given quoted.
    QString sameValueCondition(const QString& column) const;
    // What follows a select that reads a parent row inside a save, so that
    // a concurrent delete of that row waits until the save ends: "" on a
    // file (a writer holds the whole file), " for share" on a server.
    QString forShareClause() const;
    // On a server: what makes the database unfit for the programs, one
    // sentence each (a collation or character classification other than C,
    // under which texts would sort and compare differently from a file; no
    // citext extension). Empty when fit, and always on a file.
    QStringList serverProblems();

    // Switches the file to write-ahead logging, which the file keeps: readers
    // on other connections then never block a commit and a commit never
    // blocks them. Only for files on a local disk used by programs on the
    // same machine. Throws DatabaseError when the engine refuses (another
    // connection holds the file with the classic journal). Nothing to do on
    // a server.
    void useWriteAheadLog();
    // The file's journal mode as the engine names it ("wal", "delete",
    // "memory"); "server" on a server.
    QString journalMode();

    // A check every transaction begun from now on in this process passes
    // first (the program's use lock confirms it still holds the clinic);
    // it throws DatabaseError to stop the save. Empty: none.
    static void setSaveCheck(std::function<void(Database&)> check);

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // The statements this connection runs outside a transaction are safe
    // to send twice (reads, or the use lock's idempotent calls): when a
    // server's connection turns out lost under one, it is connected again
    // and the statement sent once more. Off unless set; always on for a
    // read-only connection. Inside a transaction nothing is repeated.
    void setRepeatable(bool repeatable);

    // Statements run from now on stop with an interrupted error (the
    // message "查询已取消。") soon after *flag becomes true; nullptr removes
    // the flag. The flag must outlive its use here.
    void setCancelFlag(const std::atomic<bool>* flag);

    // Names of a table's columns, in declaration order (empty when no such table).
    QStringList tableColumns(const QString& table);

    // The raw SQLite connection, for the tools that measure or test SQLite
    // itself; nullptr on a server.
    sqlite3* handle() const;

private:
    Database(std::unique_ptr<ConnectionEngine> engine, QString location);
    // Before a statement: refuses it after a failure inside the transaction.
    void checkNotAborted() const;
    // After a failed statement: inside a transaction, the transaction is over.
    void noteFailure();

    friend class Statement;
    friend class Transaction;
    std::unique_ptr<ConnectionEngine> m_engine;
    QString m_fileName;
    bool m_aborted = false;
};

// A prepared statement; the DataSet and the benchmarks step it directly.
// reset() makes it ready to be bound and run again.
class Statement
{
public:
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(const QList<QVariant>& params);
    bool step(); // true while a row is available
    void reset();
    int columnCount() const;
    // Result column names in the schema's spelling ("ID", "类别ID"), as
    // written in the statement for aliases and expressions.
    QString columnName(int i) const;
    QStringList columnNames() const;
    // The table and column a result column comes from ("" for expressions).
    QString originTable(int i) const;
    QString originColumn(int i) const;
    QVariant column(int i) const;
    // Every value of the current row, as column() gives each, read in one go
    // (reading them one column() at a time reads the row once per column).
    void row(std::vector<QVariant>& values) const;
    // True for a column the table declares as a number (integer, real,
    // decimal): a blank written into it is stored as null.
    bool isNumberColumn(int i) const;
    // All values of the current row, without making a QVariant of each.
    void rawRow(RawValue* values) const;
    // Rows changed by the statement's last run.
    int changes() const;

private:
    template <typename F> auto guarded(F&& f) const;
    Database& m_db;
    std::unique_ptr<StatementEngine> m_engine;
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
