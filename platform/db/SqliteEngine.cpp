#include "platform/db/Engine.h"
#include "platform/db/SqliteFileLocks.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// CStr(number): the number's decimal text, as the original engine's Cstr
// gave it ("12" for 12, no sign or separators for keys). SQLite matches
// function names without regard to case, so CStr, Cstr and cstr all work.
void cstrFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER: {
        const QByteArray text = QByteArray::number(sqlite3_value_int64(v));
        sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        const QByteArray text = QByteArray::number(d, 'g', 15);
        sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        sqlite3_result_value(ctx, v);
        return;
    }
}

QString engineMessage(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

int engineCode(sqlite3* db)
{
    return db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
}

DatabaseError engineError(int code, const QString& engineText, const QString& context = QString())
{
    const QString message = databaseErrorMessage(code, engineText);
    return DatabaseError(
        context.isEmpty() ? message : QStringLiteral("%1：%2").arg(context, message), code, engineText);
}

quint32 bigEndian32(const QByteArray& bytes, int at)
{
    return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16)
        | (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
}

// Damage seen in a file's first bytes before the engine reads it: a file
// shorter than its header says (cut short by a copy or a full disk). A file
// with a write-ahead log or a journal beside it is left to the engine, which
// may still need them to complete it. Throws DatabaseError.
//
// The header is read through the descriptor the engine has just opened, never
// through one of our own: closing any descriptor of a file drops every lock
// this process holds on it, the engine's included, and another program would
// then take this one's log for abandoned and delete it.
void refuseTruncatedFile(sqlite3* db, const QString& path)
{
    if (QFileInfo(path + QStringLiteral("-wal")).size() > 0 || QFileInfo::exists(path + QStringLiteral("-journal")))
        return;
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return;
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return; // the engine reports why
    QByteArray header(100, '\0');
    if (size < 100 || file->pMethods->xRead(file, header.data(), 100, 0) != SQLITE_OK)
        return;
    if (!header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return; // not a database at all: the engine says so
    const quint32 pageSizeField = (quint32(quint8(header[16])) << 8) | quint8(header[17]);
    const qint64 pageSize = pageSizeField == 1 ? 65536 : pageSizeField;
    const quint32 pages = bigEndian32(header, 28);
    // The page count in the header counts only when the file's last writer
    // stamped it (the version number at 92 equals the change counter at 24).
    if (pages == 0 || bigEndian32(header, 92) != bigEndian32(header, 24))
        return;
    if (pageSize * pages > size)
        throw DatabaseError(QStringLiteral("文件 %1 不完整（比它记录的长度短），已损坏。").arg(path), SQLITE_CORRUPT);
}

// A missing file is never created by open(); an empty one would quietly
// become a new, empty database in the engine's hands. Both are read by name,
// which opens nothing.
void refuseMissingOrEmptyFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw DatabaseError(QStringLiteral("数据库文件不存在：%1").arg(QFileInfo(path).absoluteFilePath()));
    if (QFileInfo(path).size() == 0)
        throw DatabaseError(QStringLiteral("文件 %1 是空的，不是可用的数据库。").arg(path), SQLITE_NOTADB);
}

} // namespace

namespace {

class SqliteConnection;
void statementEnded(SqliteConnection* connection);

class SqliteStatement : public StatementEngine
{
public:
    // `connection` counts the statement as alive until it is destroyed.
    SqliteStatement(sqlite3* db, const QString& sql, SqliteConnection* connection)
        : m_db(db)
        , m_connection(connection)
    {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
            const QString message = engineMessage(db);
            const int code = engineCode(db);
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw engineError(code, message);
        }
        if (!m_stmt)
            throw DatabaseError(QStringLiteral("空的SQL语句"));
    }
    ~SqliteStatement() override
    {
        sqlite3_finalize(m_stmt);
        statementEnded(m_connection);
    }

    [[noreturn]] void fail() const { throw engineError(engineCode(m_db), engineMessage(m_db)); }

    void bind(const QList<QVariant>& params) override
    {
        for (int i = 0; i < params.size(); ++i) {
            const QVariant& v = params[i];
            const int pos = i + 1;
            int rc = SQLITE_OK;
            if (v.isNull()) {
                rc = sqlite3_bind_null(m_stmt, pos);
            } else {
                switch (v.typeId()) {
                case QMetaType::Bool:
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                    rc = sqlite3_bind_int64(m_stmt, pos, v.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(m_stmt, pos, v.toDouble());
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray bytes = v.toByteArray();
                    rc = sqlite3_bind_blob(m_stmt, pos, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                    break;
                }
                default:
                    if (v.userType() == qMetaTypeId<Decimal4>()) {
                        rc = sqlite3_bind_double(m_stmt, pos, v.value<Decimal4>().toDouble());
                    } else {
                        const QByteArray text = v.toString().toUtf8();
                        rc = sqlite3_bind_text(m_stmt, pos, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                    }
                }
            }
            if (rc != SQLITE_OK)
                fail();
        }
    }

    bool step() override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE) {
            m_changes = sqlite3_changes(m_db);
            return false;
        }
        fail();
    }

    void reset() override
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    int columnCount() override { return sqlite3_column_count(m_stmt); }
    QString columnName(int i) override { return QString::fromUtf8(sqlite3_column_name(m_stmt, i)); }
    QString originTable(int i) override
    {
        const char* name = sqlite3_column_table_name(m_stmt, i);
        return name ? QString::fromUtf8(name) : QString();
    }
    QString originColumn(int i) override
    {
        const char* name = sqlite3_column_origin_name(m_stmt, i);
        return name ? QString::fromUtf8(name) : QString();
    }

    void rawRow(RawValue* values) override
    {
        const int n = sqlite3_column_count(m_stmt);
        for (int i = 0; i < n; ++i) {
            RawValue& v = values[i];
            switch (sqlite3_column_type(m_stmt, i)) {
            case SQLITE_NULL:
                v.type = RawValue::Type::Null;
                break;
            case SQLITE_INTEGER:
                v.type = RawValue::Type::Integer;
                v.integer = sqlite3_column_int64(m_stmt, i);
                break;
            case SQLITE_FLOAT:
                v.type = RawValue::Type::Real;
                v.real = sqlite3_column_double(m_stmt, i);
                break;
            case SQLITE_BLOB:
                v.type = RawValue::Type::Blob;
                v.data = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
                v.size = quint32(sqlite3_column_bytes(m_stmt, i));
                break;
            default:
                v.type = RawValue::Type::Text;
                v.data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
                v.size = quint32(sqlite3_column_bytes(m_stmt, i));
                break;
            }
        }
    }

    int changes() override { return m_changes; }

    bool isNumberColumn(int i) override
    {
        // The declared type's affinity, by the engine's own rules: INT, REAL,
        // FLOA, DOUB, or NUMERIC for anything else that is not text or blob.
        const char* declared = sqlite3_column_decltype(m_stmt, i);
        if (!declared)
            return false;
        const QByteArray type = QByteArray(declared).toUpper();
        if (type.contains("INT"))
            return true;
        if (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT") || type.contains("BLOB")
            || type.isEmpty())
            return false;
        return true;
    }

private:
    sqlite3* m_db;
    SqliteConnection* m_connection;
    sqlite3_stmt* m_stmt = nullptr;
    int m_changes = 0;
};

// Asked by the engine every few thousand virtual-machine steps; a non-zero
// answer interrupts the statement (SQLITE_INTERRUPT).
int progressHandler(void* flag)
{
    return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

constexpr int kStepsBetweenChecks = 1000;

// A new handle on the file with the engine's settings and our functions.
sqlite3* openHandle(const QString& path, int flags, int busyTimeoutMs)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = engineMessage(db);
        const int code = db ? engineCode(db) : rc;
        sqlite3_close_v2(db);
        throw engineError(code, why, QStringLiteral("无法打开数据库文件 %1").arg(path));
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_create_function_v2(
        db, "CStr", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, cstrFunction, nullptr, nullptr, nullptr);
    return db;
}

// One connection to a file (or to memory). A file's connections are known
// to the process-wide SharedFile of that file, which confirms before each
// transaction that the process still holds the file's locks and reopens
// them all in place when it does not (see SqliteFileLocks.h).
class SqliteConnection : public ConnectionEngine, public sqlitelocks::Member
{
public:
    SqliteConnection(sqlite3* db, QString path, int flags, int busyTimeoutMs)
        : m_db(db)
        , m_path(std::move(path))
        , m_flags(flags)
        , m_busyTimeoutMs(busyTimeoutMs)
    {
        if (!(flags & SQLITE_OPEN_MEMORY) && m_path != QLatin1String(":memory:") && !m_path.isEmpty())
            m_file = sqlitelocks::SharedFile::forPath(QFile::encodeName(QFileInfo(m_path).absoluteFilePath()));
        if (m_file)
            m_file->add(this);
    }
    ~SqliteConnection() override
    {
        if (m_file)
            m_file->remove(this);
        sqlite3_close_v2(m_db);
    }

    Database::Engine engine() const override { return Database::Engine::SQLite; }
    std::unique_ptr<StatementEngine> prepare(const QString& sql) override
    {
        Use use(this, sql);
        auto statement = std::make_unique<SqliteStatement>(handle(), sql, this);
        use.release(); // the statement leaves when it is destroyed
        return statement;
    }
    void execScript(const QString& sql) override
    {
        Use use(this, sql);
        char* error = nullptr;
        if (sqlite3_exec(handle(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
            sqlite3_free(error);
            throw engineError(engineCode(m_db), message);
        }
    }
    void afterCommit() override
    {
        if (m_file)
            m_file->confirmAfterCommit(walMode());
    }
    bool inTransaction() const override { return m_db && sqlite3_get_autocommit(m_db) == 0; }
    void setBusyTimeout(int milliseconds) override
    {
        m_busyTimeoutMs = milliseconds;
        sqlite3_busy_timeout(m_db, milliseconds);
    }
    void setCancelFlag(const std::atomic<bool>* flag) override
    {
        m_cancelFlag = flag;
        applyCancelFlag();
    }
    QString sameValueCondition(const QString& column) const override
    {
        // IS compares null with null; the collation on the bound side makes
        // texts compare byte for byte even in a column that ignores case.
        return column + QStringLiteral(" IS ? COLLATE BINARY");
    }
    QStringList tableColumns(Database& db, const QString& table) override
    {
        QStringList names;
        const RowSet info = db.query(QStringLiteral("PRAGMA table_info(%1)").arg(quotedIdentifier(table)));
        for (const Row& row : info.rows)
            names << row.text(QStringLiteral("name"));
        return names;
    }
    sqlite3* sqliteHandle() const override { return m_db; }

    // sqlitelocks::Member
    void interrupt() override
    {
        if (m_db)
            sqlite3_interrupt(m_db);
    }
    void closeWithoutCheckpoint() override
    {
        // The log on disk may no longer be the one this connection wrote
        // into: it must never be copied back over the file's newer pages.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    void reopen() override
    {
        // The file exists; should it have vanished meanwhile, nothing new is made in its place.
        m_db = openHandle(m_path, m_flags & ~SQLITE_OPEN_CREATE, m_busyTimeoutMs);
        m_journalModeKnown = false;
        applyCancelFlag();
    }

    void statementEnded()
    {
        if (m_file)
            m_file->leave(this);
    }

private:
    // A statement or script about to run: entered with the file, and, when
    // it begins a transaction of its own, run only over a confirmed hold.
    class Use
    {
    public:
        Use(SqliteConnection* connection, const QString& sql)
            : m_connection(connection->m_file ? connection : nullptr)
        {
            if (sql.size() > 6 && sql.at(0).toLower() == QLatin1Char('p')
                && sql.contains(QLatin1String("journal_mode"), Qt::CaseInsensitive))
                connection->m_journalModeKnown = false;
            if (!m_connection)
                return;
            m_connection->m_file->enter(m_connection);
            try {
                if (!m_connection->inTransaction())
                    m_connection->m_file->confirmHold(
                        m_connection, m_connection->walMode(), m_connection->m_busyTimeoutMs);
            } catch (...) {
                m_connection->m_file->leave(m_connection);
                throw;
            }
        }
        ~Use()
        {
            if (m_connection)
                m_connection->m_file->leave(m_connection);
        }
        void release() { m_connection = nullptr; }

    private:
        SqliteConnection* m_connection;
    };

    sqlite3* handle() const
    {
        if (!m_db)
            throw DatabaseError(QStringLiteral("与数据库文件的连接未能重新建立，请关闭程序后重新打开。"), SQLITE_CANTOPEN);
        return m_db;
    }

    // Whether the file is in write-ahead-log mode, asked again after any
    // statement that may have changed it.
    bool walMode()
    {
        if (!m_journalModeKnown && m_db) {
            sqlite3_stmt* statement = nullptr;
            m_wal = false;
            if (sqlite3_prepare_v2(m_db, "PRAGMA journal_mode", -1, &statement, nullptr) == SQLITE_OK
                && sqlite3_step(statement) == SQLITE_ROW)
                m_wal = sqlite3_strnicmp(
                            reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal", 4)
                    == 0;
            sqlite3_finalize(statement);
            m_journalModeKnown = true;
        }
        return m_wal;
    }

    void applyCancelFlag()
    {
        if (!m_db)
            return;
        if (m_cancelFlag)
            sqlite3_progress_handler(
                m_db, kStepsBetweenChecks, progressHandler, const_cast<std::atomic<bool>*>(m_cancelFlag));
        else
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }

    sqlite3* m_db;
    QString m_path;
    int m_flags;
    int m_busyTimeoutMs;
    const std::atomic<bool>* m_cancelFlag = nullptr;
    std::shared_ptr<sqlitelocks::SharedFile> m_file;
    bool m_journalModeKnown = false;
    bool m_wal = false;
};

void statementEnded(SqliteConnection* connection)
{
    connection->statementEnded();
}

} // namespace

bool isInterruptError(int code)
{
    return (code & 0xff) == SQLITE_INTERRUPT;
}

bool isDamageError(const DatabaseError& error)
{
    return error.primaryCode() == SQLITE_CORRUPT || error.primaryCode() == SQLITE_NOTADB;
}

QString databaseErrorMessage(int code, const QString& engineText)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库文件正被另一个程序使用，请稍后再试。");
    case SQLITE_READONLY:
        return QStringLiteral("数据库文件是只读的，无法保存修改。");
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满，无法写入数据库。");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("数据库文件已损坏或不是可用的数据库。");
    case SQLITE_IOERR:
        return QStringLiteral("读写数据库文件时出错。");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开数据库文件。");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("没有访问数据库文件的权限。");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("数据不符合要求：%1").arg(engineText);
    case SQLITE_INTERRUPT:
        return QStringLiteral("查询已取消。");
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足。");
    default:
        return engineText;
    }
}

std::unique_ptr<ConnectionEngine> openSqlite(const QString& path, int flags, int busyTimeoutMs)
{
    sqlite3* db = openHandle(path, flags, busyTimeoutMs);
    // A file the user may not write opens read-only without a word; saying
    // so now is better than failing at every save.
    if ((flags & SQLITE_OPEN_READWRITE) && sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close_v2(db);
        throw DatabaseError(
            QStringLiteral("无法打开数据库文件 %1：%2").arg(path, databaseErrorMessage(SQLITE_READONLY, QString())),
            SQLITE_READONLY);
    }
    // A file that existed before this open has its header checked.
    if (!(flags & (SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY))) {
        try {
            refuseTruncatedFile(db, path);
        } catch (...) {
            sqlite3_close_v2(db);
            throw;
        }
    }
    return std::make_unique<SqliteConnection>(db, path, flags, busyTimeoutMs);
}

void refuseMissingOrEmptyDatabaseFile(const QString& path)
{
    refuseMissingOrEmptyFile(path);
}
