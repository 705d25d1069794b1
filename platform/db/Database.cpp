#include "platform/db/Database.h"

#include "platform/db/Engine.h"

#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>
#include <sqlite3.h>

QVariant rawToVariant(const RawValue& value)
{
    switch (value.type) {
    case RawValue::Type::Null:
        return QVariant();
    case RawValue::Type::Integer:
        return QVariant(value.integer);
    case RawValue::Type::Real:
        return QVariant(value.real);
    case RawValue::Type::Blob:
        // Blob and text bytes are copied out of data and size, so the returned QVariant does not
        // depend on the engine's row buffer.
        return QVariant(QByteArray(value.data, qsizetype(value.size)));
    case RawValue::Type::Text:
        break;
    }
    return QVariant(QString::fromUtf8(value.data, qsizetype(value.size)));
}

bool Database::isServerLocation(const QString& location)
{
    // Only these two URL schemes mean a server; every other string, including other URLs, is
    // opened as a SQLite file.
    return location.startsWith(QLatin1String("postgresql://")) || location.startsWith(QLatin1String("postgres://"));
}

QString Database::serverDatabaseName(const QString& location)
{
    const QUrl url(location);
    const QString fromQuery = QUrlQuery(url).queryItemValue(QStringLiteral("dbname"), QUrl::FullyDecoded);
    if (!fromQuery.isEmpty())
        return fromQuery;
    return url.path(QUrl::FullyDecoded).mid(1);
}

QString Database::serverLocationOf(const QString& location, const QString& database)
{
    QUrl url(location);
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("dbname"));
    url.setQuery(query);
    url.setPath(QLatin1Char('/') + database);
    return url.toString(QUrl::FullyEncoded);
}

Database::Database(std::unique_ptr<ConnectionEngine> engine, QString location)
    : m_engine(std::move(engine))
    , m_fileName(std::move(location))
{ }

// Defaulted here rather than in the header, so the unique_ptr to ConnectionEngine is destroyed
// where Engine.h makes the type complete.
Database::Database(Database&& other) noexcept = default;
Database& Database::operator=(Database&& other) noexcept = default;
Database::~Database() = default;

namespace {

// The key of the lock every save on a server takes (any number would do, as
// long as every program uses the same one).
constexpr qint64 kServerSaveLock = 0x4d617a7572656cLL;

// Reading the schema proves the file is a database, not some other file.
// A healthy file locked by another program is not called unusable.
Database checkedFile(Database db, const QString& path)
{
    try {
        db.query(QStringLiteral("select count(*) from sqlite_master"));
    } catch (const DatabaseError& e) {
        // The original code and detail are kept, so callers can still test e.code() after the
        // message is rewritten.
        throw DatabaseError(isDamageError(e) ? QStringLiteral("文件 %1 不是可用的数据库。").arg(path)
                                             : QStringLiteral("无法打开数据库文件 %1：%2").arg(path, e.message()),
            e.code(), e.detail());
    }
    return db;
}

} // namespace

Database Database::open(const QString& location, int busyTimeoutMs)
{
    if (isServerLocation(location))
        return Database(openPostgres(location, false, busyTimeoutMs), location);
    refuseMissingOrEmptyDatabaseFile(location);
    // Without SQLITE_OPEN_CREATE, SQLite will not create a missing file; FULLMUTEX serialises the
    // handle between threads.
    return checkedFile(
        Database(openSqlite(location, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, busyTimeoutMs), location),
        location);
}

Database Database::openReadOnly(const QString& location, int busyTimeoutMs)
{
    if (isServerLocation(location)) {
        Database db(openPostgres(location, true, busyTimeoutMs), location);
        db.setRepeatable(true); // it only reads
        return db;
    }
    refuseMissingOrEmptyDatabaseFile(location);
    return checkedFile(
        Database(openSqlite(location, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, busyTimeoutMs), location),
        location);
}

Database Database::openWithPassword(const QString& location, const QString& password)
{
    // With no password, or for a file, this is plain open() with its default busy timeout.
    if (!isServerLocation(location) || password.isEmpty())
        return open(location);
    return Database(openPostgres(location, false, kDefaultBusyTimeoutMs, &password), location);
}

Database Database::create(const QString& location)
{
    if (isServerLocation(location)) {
        Database db(openPostgres(location, false, kDefaultBusyTimeoutMs), location);
        // On a server, create() refuses any database that already has a table in the public
        // schema, so it never writes over existing data.
        if (db.scalar(QStringLiteral("select count(*) from pg_catalog.pg_tables where schemaname = 'public'"))
                .toLongLong()
            > 0)
            throw DatabaseError(QStringLiteral("数据库已有数据表，不会覆盖：%1").arg(location));
        return db;
    }
    if (QFileInfo::exists(location))
        throw DatabaseError(QStringLiteral("文件已存在，不会覆盖：%1").arg(location));
    return checkedFile(Database(openSqlite(location, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                    kDefaultBusyTimeoutMs),
                           location),
        location);
}

Database Database::openInMemory()
{
    const QString name = QStringLiteral(":memory:");
    // An in-memory database skips both the missing-file check and checkedFile; each call gets a
    // fresh, private database.
    return Database(
        openSqlite(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, kDefaultBusyTimeoutMs), name);
}

Database::Engine Database::engine() const
{
    return m_engine->engine();
}

sqlite3* Database::handle() const
{
    // m_engine is empty after a move. lastInsertId uses a null handle to tell a connection without
    // SQLite.
    return m_engine ? m_engine->sqliteHandle() : nullptr;
}

void Database::setBusyTimeout(int milliseconds)
{
    m_engine->setBusyTimeout(milliseconds);
}

void Database::setRepeatable(bool repeatable)
{
    m_engine->setRepeatable(repeatable);
}

void Database::setCancelFlag(const std::atomic<bool>* flag)
{
    m_engine->setCancelFlag(flag);
}

void Database::checkNotAborted() const
{
    // The mark only blocks while the engine is still inside a transaction, so a stale m_aborted
    // left after the transaction ended blocks nothing.
    if (m_aborted && m_engine->inTransaction())
        throw DatabaseError(transactionAbortedMessage(), kTransactionAbortedCode);
}

void Database::noteFailure()
{
    // A failure outside a transaction leaves no mark.
    if (m_engine->inTransaction())
        m_aborted = true;
}

void Database::execScript(const QString& sql)
{
    checkNotAborted();
    try {
        m_engine->execScript(sql);
    } catch (const DatabaseError&) {
        noteFailure();
        throw;
    }
}

int Database::execute(const QString& sql, const QList<QVariant>& params)
{
    Statement st(*this, sql);
    st.bind(params);
    while (st.step()) { }
    // Steps to the end so every row is executed, then reports how many rows the engine says
    // changed.
    return st.changes();
}

RowSet Database::query(const QString& sql, const QList<QVariant>& params)
{
    Statement st(*this, sql);
    st.bind(params);
    RowSet result;
    const int n = st.columnCount();
    // A single Columns object is shared by every Row in the result rather than copied per row.
    result.columns = QSharedPointer<const Columns>::create(st.columnNames());
    while (st.step()) {
        std::vector<QVariant> values;
        values.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            values.push_back(st.column(i));
        result.rows.emplace_back(result.columns, std::move(values));
    }
    return result;
}

QVariant Database::scalar(const QString& sql, const QList<QVariant>& params)
{
    Statement st(*this, sql);
    st.bind(params);
    QVariant value;
    if (st.step() && st.columnCount() > 0)
        value = st.column(0);
    // The statement runs to its end, so that on a server the connection is
    // free for the next one and an insert ... returning has finished.
    while (st.step()) { }
    return value;
}

qint64 Database::insertReturningId(const QString& sql, const QList<QVariant>& params)
{
    // The SQL must be an insert without its own returning clause, into a table whose key column is
    // ID; a null id is reported as a failed insert.
    const QVariant id = scalar(sql + QStringLiteral(" returning ID"), params);
    if (id.isNull())
        throw DatabaseError(QStringLiteral("新记录没有写入数据库。"));
    return id.toLongLong();
}

qint64 Database::lastInsertId() const
{
    if (sqlite3* db = handle())
        return sqlite3_last_insert_rowid(db);
    throw ProgrammingError(QStringLiteral("服务器上的数据库没有 lastInsertId，请用 insertReturningId"));
}

void Database::useWriteAheadLog()
{
    if (isServer())
        return;
    const QString mode = scalar(QStringLiteral("PRAGMA journal_mode=WAL")).toString();
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0 && m_fileName != QLatin1String(":memory:"))
        throw DatabaseError(QStringLiteral("无法为数据库文件启用预写日志（当前为 %1）。").arg(mode));
}

QString Database::journalMode()
{
    if (isServer())
        return QStringLiteral("server");
    return scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower();
}

QString Database::sameValueCondition(const QString& column) const
{
    return m_engine->sameValueCondition(column);
}

QString Database::forShareClause() const
{
    // The leading space lets callers append the clause directly to a select; on SQLite it is
    // empty.
    return isServer() ? QStringLiteral(" for share") : QString();
}

QStringList Database::serverProblems()
{
    QStringList problems;
    if (!isServer())
        return problems;
    const Row info = query(QStringLiteral("select datcollate, datctype from pg_catalog.pg_database "
                                          "where datname = current_database()"))
                         .firstOrEmpty();
    const QString collate = info.text(QStringLiteral("datcollate"));
    const QString ctype = info.text(QStringLiteral("datctype"));
    if (collate != QLatin1String("C") || ctype != QLatin1String("C"))
        problems << QStringLiteral("服务器上的数据库不是用 C 排序规则建立的（排序规则 %1，字符分类 %2），"
                                   "文字的排序和比较会与本机文件不同。请用 LC_COLLATE 'C' LC_CTYPE 'C' 重建数据库。")
                        .arg(collate, ctype);
    if (scalar(QStringLiteral("select count(*) from pg_catalog.pg_extension where extname = 'citext'")).toLongLong()
        == 0)
        problems << QStringLiteral("服务器上的数据库没有安装 citext 扩展，不区分大小写的查找会出错。");
    return problems;
}

namespace {
std::function<void(Database&)>& saveCheck()
{
    // A single hook shared by every Database in the process. It is empty until setSaveCheck
    // installs one, and begin() skips it while empty.
    static std::function<void(Database&)> check;
    return check;
}
} // namespace

void Database::setSaveCheck(std::function<void(Database&)> check)
{
    saveCheck() = std::move(check);
}

void Database::begin()
{
    // If the installed check throws, no transaction is started.
    if (const auto& check = saveCheck())
        check(*this);
    // One save at a time, as on a file, whose writer holds the whole file:
    // on a server two saves touching the same rows in different orders
    // would otherwise end in a deadlock, one of them failing. The lock is
    // the database's own (other databases on the server are not held up)
    // and goes with the transaction; waiting for it ends as busy after the
    // busy timeout, like any lock.
    try {
        // On SQLite, BEGIN IMMEDIATE takes the write lock at once instead of at the first write,
        // so a second saver waits here rather than failing midway.
        execScript(isServer() ? QStringLiteral("BEGIN; select pg_advisory_xact_lock(%1)").arg(kServerSaveLock)
                              : QStringLiteral("BEGIN IMMEDIATE"));
    } catch (const DatabaseError&) {
        rollback(); // a server's transaction began before the lock failed
        throw;
    }
    // The aborted mark is cleared only once the begin has succeeded.
    m_aborted = false;
}

void Database::commit()
{
    execScript(QStringLiteral("COMMIT"));
    // afterCommit runs only when COMMIT succeeded; a throwing commit skips it.
    m_engine->afterCommit();
}

void Database::rollback()
{
    m_aborted = false;
    // Goes to the engine directly: Database::execScript would call checkNotAborted and refuse
    // exactly the aborted transaction that needs rolling back.
    if (inTransaction())
        m_engine->execScript(QStringLiteral("ROLLBACK"));
}

bool Database::inTransaction() const
{
    return m_engine->inTransaction();
}

QStringList Database::tableColumns(const QString& table)
{
    return m_engine->tableColumns(*this, table);
}

// Returns whatever f returns; a DatabaseError is noted on the Database and then rethrown
// unchanged.
template <typename F> auto Statement::guarded(F&& f) const
{
    try {
        return f();
    } catch (const DatabaseError&) {
        m_db.noteFailure();
        throw;
    }
}

Statement::Statement(Database& db, const QString& sql)
    : m_db(db)
{
    db.checkNotAborted();
    // The aborted check comes before prepare, so no statement is even prepared inside an aborted
    // transaction.
    m_engine = guarded([&] { return db.m_engine->prepare(sql); });
}

Statement::~Statement() = default;

void Statement::bind(const QList<QVariant>& params)
{
    guarded([&] { m_engine->bind(params); });
}

bool Statement::step()
{
    return guarded([&] { return m_engine->step(); });
}

void Statement::reset()
{
    m_engine->reset();
}

int Statement::columnCount() const
{
    return guarded([&] { return m_engine->columnCount(); });
}

QString Statement::columnName(int i) const
{
    return guarded([&] { return m_engine->columnName(i); });
}

QStringList Statement::columnNames() const
{
    QStringList names;
    const int n = columnCount();
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names << columnName(i);
    return names;
}

QString Statement::originTable(int i) const
{
    return guarded([&] { return m_engine->originTable(i); });
}

QString Statement::originColumn(int i) const
{
    return guarded([&] { return m_engine->originColumn(i); });
}

QVariant Statement::column(int i) const
{
    // One value of the row; the engines read whole rows, which costs the
    // same for the few callers that read one column at a time.
    const int n = m_engine->columnCount();
    // i must lie in [0, columnCount()); the vector is indexed without a bounds check.
    std::vector<RawValue> values(static_cast<size_t>(n));
    m_engine->rawRow(values.data());
    return rawToVariant(values[size_t(i)]);
}

void Statement::row(std::vector<QVariant>& values) const
{
    const int n = m_engine->columnCount();
    std::vector<RawValue> raw(static_cast<size_t>(n));
    m_engine->rawRow(raw.data());
    // Resizing the caller's vector lets one buffer be reused from row to row.
    values.resize(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        values[i] = rawToVariant(raw[i]);
}

bool Statement::isNumberColumn(int i) const
{
    return guarded([&] { return m_engine->isNumberColumn(i); });
}

void Statement::rawRow(RawValue* values) const
{
    m_engine->rawRow(values);
}

int Statement::changes() const
{
    return m_engine->changes();
}

namespace {
// Both counters are per thread; the savepoint counter is never reset, so names stay unique within
// a thread.
thread_local int t_openTransactions = 0;
thread_local int t_savepointCounter = 0;
} // namespace

Transaction::Transaction(Database& db)
    : m_db(db)
{
    if (m_db.inTransaction()) {
        // Savepoint names run nested_1, nested_2 and so on, one per nested Transaction on this
        // thread.
        m_savepoint = QStringLiteral("nested_%1").arg(++t_savepointCounter);
        m_db.execScript(QStringLiteral("SAVEPOINT %1").arg(m_savepoint));
    } else {
        m_db.begin();
    }
    ++t_openTransactions;
}

Transaction::~Transaction()
{
    if (!m_done) {
        --t_openTransactions;
        // Errors are swallowed because a destructor must not throw, and it may be running during
        // the unwinding of the very failure that left it uncommitted.
        try {
            if (!m_savepoint.isEmpty()) {
                // Rolling back to the savepoint undoes what failed after it,
                // so the outer transaction may go on.
                m_db.m_engine->execScript(QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(m_savepoint));
                // Rolling back to the savepoint undid the failure, so the outer transaction may
                // run statements again.
                m_db.m_aborted = false;
            } else {
                m_db.rollback();
            }
        } catch (...) { }
    }
}

void Transaction::commit()
{
    if (m_done)
        throw ProgrammingError(QStringLiteral("事务已经提交"));
    // A nested commit only releases its savepoint, folding its work into the outer transaction;
    // only the outermost one commits.
    if (!m_savepoint.isEmpty())
        m_db.execScript(QStringLiteral("RELEASE %1").arg(m_savepoint));
    else
        m_db.commit();
    // m_done is set only after a successful commit; if the commit throws, the destructor still
    // rolls back and decrements the count.
    m_done = true;
    --t_openTransactions;
}

int Transaction::openCount()
{
    // The number of Transactions on this thread that were begun but are not yet committed or
    // destroyed.
    return t_openTransactions;
}
