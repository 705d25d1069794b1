#include "platform/db/Engine.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QCoreApplication>
#include <QSysInfo>
#include <charconv>
#include <cstring>
#include <cmath>
#include <libpq-fe.h>
#include <mutex>
#include <poll.h>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

// Types of result columns, by their object IDs in the server's catalog.
namespace {
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;

bool isIdentifierByte(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u >= 0x80
        || u == '$';
}

QByteArray asciiLower(QByteArray text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

} // namespace

// The statement with every ? that stands for a parameter written as $1, $2 …
// A ? inside a quoted literal ('是否?'), a quoted name or a comment is
// left as it is. count receives the number of parameters.
QByteArray numberedParameters(const QByteArray& sql, int* count)
{
    QByteArray out;
    out.reserve(sql.size() + 16);
    int n = 0;
    const qsizetype size = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        out.append(sql.constData() + i, end - i);
        i = end;
    };
    while (i < size) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // A literal or a quoted name; a doubled quote stays inside. A
            // literal written E'…' also takes a backslash as an escape.
            const bool backslashes = c == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e')
                && (i < 2 || !isIdentifierByte(sql[i - 2]));
            qsizetype j = i + 1;
            while (j < size) {
                if (backslashes && sql[j] == '\\') {
                    j += 2;
                    continue;
                }
                if (sql[j] == c) {
                    if (j + 1 < size && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            copyUntil(std::min(size, j + 1));
        } else if (c == '-' && i + 1 < size && sql[i + 1] == '-') {
            const qsizetype end = sql.indexOf('\n', i);
            copyUntil(end < 0 ? size : end);
        } else if (c == '/' && i + 1 < size && sql[i + 1] == '*') {
            const qsizetype end = sql.indexOf("*/", i + 2);
            copyUntil(end < 0 ? size : end + 2);
        } else if (c == '$' && (i == 0 || !isIdentifierByte(sql[i - 1]))) {
            // A dollar-quoted text: $tag$ … $tag$.
            qsizetype j = i + 1;
            while (j < size && isIdentifierByte(sql[j]) && sql[j] != '$')
                ++j;
            if (j < size && sql[j] == '$' && !(j > i + 1 && sql[i + 1] >= '0' && sql[i + 1] <= '9')) {
                const QByteArray tag = sql.mid(i, j - i + 1);
                const qsizetype end = sql.indexOf(tag, j + 1);
                copyUntil(end < 0 ? size : end + tag.size());
            } else {
                copyUntil(i + 1);
            }
        } else if (c == '?') {
            out.append('$').append(QByteArray::number(++n));
            ++i;
        } else {
            copyUntil(i + 1);
        }
    }
    if (count)
        *count = n;
    return out;
}

// How the statement spells a name the server gave back in lower case: the
// first name written in the statement outside quotes that is the same but
// for the case of Latin letters ("类别ID" for 类别id). Empty when none.
QByteArray spellingInStatement(const QByteArray& sql, const QByteArray& lowered)
{
    const qsizetype size = sql.size();
    qsizetype i = 0;
    while (i < size) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            qsizetype j = i + 1;
            while (j < size && !(sql[j] == c && !(j + 1 < size && sql[j + 1] == c)))
                j += sql[j] == c ? 2 : 1;
            i = j + 1;
            continue;
        }
        if (isIdentifierByte(c) && c != '$' && !(c >= '0' && c <= '9')) {
            qsizetype j = i + 1;
            while (j < size && isIdentifierByte(sql[j]))
                ++j;
            if (j - i == lowered.size()) {
                const QByteArray word = sql.mid(i, j - i);
                if (word != lowered && asciiLower(word) == lowered)
                    return word;
            }
            i = j;
            continue;
        }
        ++i;
    }
    return {};
}

namespace {

// Names with capital Latin letters seen in the definitions of tables run in
// this process (a schema, a test's tables): the server keeps them in lower
// case only, so a "select *" could not give them back as written otherwise.
struct LearnedSpellings
{
    std::mutex mutex;
    QHash<QByteArray, QByteArray> byLowered;
};

LearnedSpellings& learnedSpellings()
{
    static LearnedSpellings spellings;
    return spellings;
}

void learnSpellings(const QByteArray& definition)
{
    LearnedSpellings& learned = learnedSpellings();
    const std::lock_guard lock(learned.mutex);
    const qsizetype size = definition.size();
    for (qsizetype i = 0; i < size;) {
        if (!isIdentifierByte(definition[i]) || (definition[i] >= '0' && definition[i] <= '9')) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < size && isIdentifierByte(definition[j]))
            ++j;
        const QByteArray word = definition.mid(i, j - i);
        const QByteArray lowered = asciiLower(word);
        if (lowered != word && !learned.byLowered.contains(lowered))
            learned.byLowered.insert(lowered, word);
        i = j;
    }
}

// A name the server gave in lower case, as the programs spell it: as the
// statement writes it, else as a table definition run here wrote it, else
// by the database's own convention that keys and references end in
// capital ID (id, 类别id, 药方主表id).
QString schemaSpelling(const QByteArray& sql, const QByteArray& given)
{
    QByteArray written = spellingInStatement(sql, given);
    if (written.isEmpty()) {
        LearnedSpellings& learned = learnedSpellings();
        const std::lock_guard lock(learned.mutex);
        written = learned.byLowered.value(given);
    }
    if (written.isEmpty() && given.endsWith("id")) {
        bool otherLatin = false;
        for (qsizetype k = 0; k + 2 < given.size(); ++k)
            otherLatin = otherLatin || (given[k] >= 'a' && given[k] <= 'z');
        if (!otherLatin)
            written = given.left(given.size() - 2) + "ID";
    }
    return QString::fromUtf8(written.isEmpty() ? given : written);
}

struct ResultDeleter
{
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The names of the tables and their columns as the schema spells them.
struct CatalogTable
{
    QString name;
    QHash<int, QString> columns;   // by column number
    QHash<QString, bool> caseless; // column name -> is citext
};

int codeForState(const QByteArray& state)
{
    if (state == "55P03" || state == "40P01" || state == "40001")
        return SQLITE_BUSY;
    if (state.startsWith("23"))
        return SQLITE_CONSTRAINT;
    if (state == "57014")
        return SQLITE_INTERRUPT;
    if (state == "25006")
        return SQLITE_READONLY;
    if (state == "53100")
        return SQLITE_FULL;
    if (state == "53200")
        return SQLITE_NOMEM;
    if (state == "42501")
        return SQLITE_PERM;
    if (state == "25P02")
        return kTransactionAbortedCode;
    if (state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03")
        return kServerUnreachableCode;
    return SQLITE_ERROR;
}

QString trimmed(const char* text)
{
    return QString::fromUtf8(text ? text : "").trimmed();
}

QString serverName(PGconn* conn)
{
    const char* host = conn ? PQhost(conn) : nullptr;
    const char* port = conn ? PQport(conn) : nullptr;
    QString name = QString::fromUtf8(host && *host ? host : "localhost");
    if (port && *port)
        name += QLatin1Char(':') + QString::fromUtf8(port);
    return name;
}

// A connection the server or the network ended while in use (a restart of
// the server, a session ended by an administrator, a network break). The
// library's own text is left out: it is English, and says nothing more.
DatabaseError disconnected(PGconn* conn)
{
    return DatabaseError(QStringLiteral("与数据库服务器 %1 的连接已断开（服务器重新启动、网络中断或连接被结束），"
                                        "这次操作没有完成。程序会重新连接，请再做一次。")
                             .arg(serverName(conn)),
        kServerUnreachableCode);
}

// The reply to a COMMIT never came: the server may have made the save before
// the connection broke, or not. Neither "saved" nor "not saved" is true.
DatabaseError commitOutcomeUnknown(PGconn* conn)
{
    return DatabaseError(QStringLiteral("保存的最后一步（提交）发出后，与数据库服务器 %1 的连接断开了，"
                                        "无法知道这次保存是否已经完成：它可能已经保存，也可能没有。\n"
                                        "请刷新（重新打开窗口或重新查询），看一看数据是否已经在里面，再决定是否重新保存。")
                             .arg(serverName(conn)),
        kCommitOutcomeUnknownCode);
}

// SQLSTATEs that end the session: the connection is gone after them.
bool endsSession(const QByteArray& state)
{
    return state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03";
}

bool isStatement(const QString& sql, QLatin1String word)
{
    const QString text = sql.trimmed();
    return text.startsWith(word, Qt::CaseInsensitive)
        && (text.size() == word.size() || !text.at(word.size()).isLetterOrNumber());
}

// The password of this process's server connections (see
// Database::setServerPassword), in memory only.
struct ProcessPassword
{
    std::mutex mutex;
    QByteArray utf8;
};

ProcessPassword& processPassword()
{
    static ProcessPassword password;
    return password;
}

const QString kWrongPasswordReason = QStringLiteral("用户名或密码不对");
const QString kNoPasswordReason = QStringLiteral("服务器要求密码，但没有找到密码（~/.pgpass）也没有输入");

// A connection that could not be made: the host, the reason in Chinese when
// it is a common one, and the library's own text as the detail. A missing or
// wrong password has a code of its own, so that the program can ask for one.
DatabaseError connectionFailed(PGconn* conn)
{
    // The library indents its hints with a tab, which a message box shows
    // as a wide gap: each line is trimmed.
    QStringList lines = trimmed(PQerrorMessage(conn)).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    const QString text = lines.join(QLatin1Char('\n'));
    QString reason = serverConnectionFailureReason(text);
    const bool needsPassword = PQconnectionNeedsPassword(conn) != 0;
    if (needsPassword && reason.isEmpty())
        reason = kNoPasswordReason;
    const bool aboutPassword = needsPassword || reason == kWrongPasswordReason;
    return DatabaseError(
        QStringLiteral("无法连接数据库服务器 %1：%2").arg(serverName(conn), reason.isEmpty() ? text : reason),
        aboutPassword ? kServerPasswordCode : kServerUnreachableCode, text);
}

class PostgresConnection;

class PostgresStatement : public StatementEngine
{
public:
    PostgresStatement(PostgresConnection& connection, const QString& sql);
    ~PostgresStatement() override;

    void bind(const QList<QVariant>& params) override;
    bool step() override;
    void reset() override;
    int columnCount() override;
    QString columnName(int i) override;
    QString originTable(int i) override;
    QString originColumn(int i) override;
    void rawRow(RawValue* values) override;
    int changes() override { return m_changes; }
    bool isNumberColumn(int i) override;

private:
    enum class Kind : quint8 { Integer, Real, Numeric, Bool, Bytea, Text };
    void start();
    // Takes the next result: true for a row, false at the end. Throws on an error.
    bool fetch();
    void finish(); // reads whatever the server still sends for this statement
    void describe();

    PostgresConnection& m_connection;
    QByteArray m_sql;
    int m_parameterCount = 0;
    std::vector<QByteArray> m_values;
    std::vector<char> m_isNull;
    std::vector<char> m_isBinary;
    bool m_started = false;
    bool m_done = false;
    bool m_rowPending = false; // the first row was fetched to learn the columns
    Result m_result;           // the current row, or the end of the results
    int m_changes = 0;
    bool m_described = false;
    std::vector<Kind> m_kinds;
    QStringList m_names;
    std::vector<QByteArray> m_unescaped; // bytea values of the current row
};

class PostgresConnection : public ConnectionEngine
{
public:
    PostgresConnection(PGconn* conn, bool readOnly, int busyTimeoutMs)
        : m_conn(conn)
        , m_readOnly(readOnly)
        , m_busyTimeoutMs(busyTimeoutMs)
    {
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
    }
    ~PostgresConnection() override { PQfinish(m_conn); }

    Database::Engine engine() const override { return Database::Engine::PostgreSQL; }
    std::unique_ptr<StatementEngine> prepare(const QString& sql) override
    {
        return std::make_unique<PostgresStatement>(*this, sql);
    }

    void execScript(const QString& sql) override
    {
        if (lost() && sql.trimmed().compare(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) == 0) {
            // The server ended the transaction with the connection.
            m_wasInTransaction = false;
            return;
        }
        ready();
        noteSchemaChange(sql.toUtf8());
        const bool idle = PQtransactionStatus(m_conn) == PQTRANS_IDLE;
        Result r(PQexec(m_conn, sql.toUtf8().constData()));
        if (!succeeded(r.get())) {
            DatabaseError error = errorOf(r.get());
            if (m_mustReconnect && isStatement(sql, QLatin1String("COMMIT")))
                throw commitOutcomeUnknown(m_conn);
            // A transaction's beginning found the connection lost: nothing
            // was done, so it begins again on a new connection.
            if (m_mustReconnect && idle && isStatement(sql, QLatin1String("BEGIN"))) {
                ready();
                r.reset(PQexec(m_conn, sql.toUtf8().constData()));
                if (!succeeded(r.get()))
                    throw errorOf(r.get());
            } else {
                throw error;
            }
        }
        // A script of several statements leaves further results behind.
        while (PGresult* more = PQgetResult(m_conn))
            PQclear(more);
        m_wasInTransaction = PQtransactionStatus(m_conn) != PQTRANS_IDLE;
    }

    bool inTransaction() const override
    {
        if (lost())
            return m_wasInTransaction;
        const PGTransactionStatusType status = PQtransactionStatus(m_conn);
        return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
    }

    void setBusyTimeout(int milliseconds) override
    {
        m_busyTimeoutMs = milliseconds;
        if (PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) == PQTRANS_IDLE)
            applySession();
    }

    void setCancelFlag(const std::atomic<bool>* flag) override { m_cancelFlag = flag; }
    void setRepeatable(bool repeatable) override { m_repeatable = repeatable; }
    bool repeatable() const { return m_repeatable; }
    // The connection is known to be gone: the library says so, or the server
    // said it ends the session.
    bool lost() const { return m_mustReconnect || PQstatus(m_conn) == CONNECTION_BAD; }

    QString sameValueCondition(const QString& column) const override
    {
        // IS NOT DISTINCT FROM compares null with null. A case-insensitive
        // column is compared as plain text, so a change of case counts.
        QString name = column;
        if (name.startsWith(u'"') && name.endsWith(u'"') && name.size() >= 2)
            name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        bool caseless = false;
        for (const CatalogTable& table : m_catalog)
            caseless = caseless || table.caseless.value(name, false);
        return caseless ? column + QStringLiteral("::text IS NOT DISTINCT FROM ?")
                        : column + QStringLiteral(" IS NOT DISTINCT FROM ?");
    }

    QStringList tableColumns(Database& db, const QString& table) override
    {
        QStringList names;
        const RowSet rows
            = db.query(QStringLiteral("select column_name from information_schema.columns "
                                      "where table_schema = current_schema() and table_name = "
                                      "(select table_name from information_schema.tables "
                                      " where table_schema = current_schema() and table_name in (?, lower(?)) "
                                      " order by table_name = ? desc limit 1) "
                                      "order by ordinal_position"),
                {table, table, table});
        for (const Row& row : rows.rows)
            names << row.text(QStringLiteral("column_name"));
        return names;
    }

    // Before a statement is sent: a connection the server dropped is opened
    // again, unless a transaction was open on it (that transaction is gone,
    // and only its rollback may follow); the catalog is read when stale.
    void ready()
    {
        if (lost()) {
            if (m_wasInTransaction)
                throw DatabaseError(transactionAbortedMessage(), kTransactionAbortedCode);
            m_mustReconnect = true;
            PQreset(m_conn);
            if (PQstatus(m_conn) != CONNECTION_OK)
                throw connectionFailed(m_conn);
            applySession();
            m_mustReconnect = false;
        } else {
            ensureStandardStrings();
        }
        if (m_catalogStale && PQtransactionStatus(m_conn) != PQTRANS_ACTIVE
            && PQtransactionStatus(m_conn) != PQTRANS_INERROR)
            loadCatalog();
    }

    static bool succeeded(const PGresult* r)
    {
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE
            || status == PGRES_EMPTY_QUERY;
    }

    // Throws DatabaseError for a failed result (or none).
    void check(const PGresult* r)
    {
        if (!succeeded(r))
            throw errorOf(r);
    }

    // The error of a failed result (or of none: the statement could not be
    // sent). A lost connection is told as such, never as an SQL error, and
    // marks the connection to be made again before the next statement.
    DatabaseError errorOf(const PGresult* r)
    {
        const QByteArray state = r ? QByteArray(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QByteArray();
        QString text = r ? trimmed(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) : QString();
        if (text.isEmpty())
            text = trimmed(PQerrorMessage(m_conn));
        if (PQstatus(m_conn) == CONNECTION_BAD || (state.isEmpty() && !r) || endsSession(state)
            || (state.isEmpty() && libraryLostConnection(text))) {
            m_mustReconnect = true;
            return disconnected(m_conn);
        }
        const int code = codeForState(state);
        if (code == kServerUnreachableCode) {
            m_mustReconnect = true;
            return disconnected(m_conn);
        }
        if (code == kTransactionAbortedCode)
            return DatabaseError(transactionAbortedMessage(), code, text);
        if (code == SQLITE_CONSTRAINT) {
            const QString detail = r ? trimmed(PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL)) : QString();
            if (!detail.isEmpty())
                text += QLatin1Char(' ') + detail;
        }
        return DatabaseError(databaseErrorMessage(code, text), code, text);
    }

    // An error of the client library itself (no SQLSTATE) that means the
    // connection is gone; the library does not always mark the connection
    // as bad at once after a server's restart.
    bool libraryLostConnection(const QString& text)
    {
        if (PQsocket(m_conn) < 0 || !PQconsumeInput(m_conn) || PQstatus(m_conn) == CONNECTION_BAD)
            return true;
        static const QRegularExpression lost(
            QStringLiteral("server closed the connection|no connection to the server|could not (send|receive) data|"
                           "SSL SYSCALL error|connection not open|服务器意外地关闭了联接|没有到服务器的联接"),
            QRegularExpression::CaseInsensitiveOption);
        return lost.match(text).hasMatch();
    }

    void noteSchemaChange(const QByteArray& sql)
    {
        const QByteArray lower = asciiLower(sql.left(4096));
        if (lower.contains("create ") || lower.contains("alter ") || lower.contains("drop ")) {
            m_catalogStale = true;
            learnSpellings(sql);
        }
    }

    const CatalogTable* table(Oid oid)
    {
        auto it = m_catalog.constFind(oid);
        if (it == m_catalog.cend()) {
            m_catalogStale = true; // made since it was read: read again before the next statement
            return nullptr;
        }
        return &*it;
    }

    PGconn* conn() const { return m_conn; }
    void setWasInTransaction(bool value) { m_wasInTransaction = value; }
    const std::atomic<bool>* cancelFlag() const { return m_cancelFlag; }

    void applySession()
    {
        // A wait for a lock ends with "busy" after the timeout, as on a file;
        // 0 would mean "wait for ever" on the server.
        QByteArray sql = "set lock_timeout = " + QByteArray::number(std::max(1, m_busyTimeoutMs));
        if (m_readOnly)
            sql += "; set default_transaction_read_only = on";
        // Texts spliced into statements are escaped by doubling quotes only,
        // which holds only while the server reads '\' as an ordinary
        // character: a database or role set otherwise would let a search
        // text end its literal.
        sql += "; set standard_conforming_strings = on";
        Result r(PQexec(m_conn, sql.constData()));
        check(r.get());
        m_wasInTransaction = false;
        m_catalogStale = true;
        requireStandardStrings();
    }

    // Before every statement: the session still reads strings in the
    // standard way (a statement of the user's own, in a query window, may
    // have set it otherwise); it is set again, or nothing runs.
    void ensureStandardStrings()
    {
        const char* value = PQparameterStatus(m_conn, "standard_conforming_strings");
        if (value && std::strcmp(value, "on") == 0)
            return;
        if (PQtransactionStatus(m_conn) == PQTRANS_IDLE || PQtransactionStatus(m_conn) == PQTRANS_INTRANS) {
            Result r(PQexec(m_conn, "set standard_conforming_strings = on"));
            check(r.get());
        }
        requireStandardStrings();
    }

    void requireStandardStrings()
    {
        const char* value = PQparameterStatus(m_conn, "standard_conforming_strings");
        if (!value || std::strcmp(value, "on") != 0)
            throw DatabaseError(QStringLiteral("数据库服务器 %1 没有按标准读取文字（standard_conforming_strings "
                                               "不是 on），为安全起见不执行任何语句。请在服务器上设置 "
                                               "standard_conforming_strings = on。")
                                    .arg(serverName(m_conn)));
    }

private:
    void loadCatalog()
    {
        m_catalogStale = false;
        m_catalog.clear();
        Result r(PQexec(m_conn,
            "select c.oid, c.relname, a.attnum, a.attname, t.typname = 'citext' "
            "from pg_catalog.pg_class c "
            "join pg_catalog.pg_attribute a on a.attrelid = c.oid "
            "join pg_catalog.pg_type t on t.oid = a.atttypid "
            "where c.relnamespace = (select oid from pg_catalog.pg_namespace where nspname = current_schema()) "
            "and c.relkind in ('r', 'v', 'm', 'p') and a.attnum > 0 and not a.attisdropped"));
        check(r.get());
        for (int row = 0; row < PQntuples(r.get()); ++row) {
            CatalogTable& table = m_catalog[Oid(std::strtoul(PQgetvalue(r.get(), row, 0), nullptr, 10))];
            table.name = QString::fromUtf8(PQgetvalue(r.get(), row, 1));
            const QString column = QString::fromUtf8(PQgetvalue(r.get(), row, 3));
            table.columns.insert(std::atoi(PQgetvalue(r.get(), row, 2)), column);
            if (PQgetvalue(r.get(), row, 4)[0] == 't')
                table.caseless.insert(column, true);
        }
    }

    PGconn* m_conn;
    bool m_readOnly;
    int m_busyTimeoutMs;
    bool m_wasInTransaction = false;
    bool m_mustReconnect = false;
    bool m_repeatable = false;
    bool m_catalogStale = true;
    QHash<Oid, CatalogTable> m_catalog;
    const std::atomic<bool>* m_cancelFlag = nullptr;
};

PostgresStatement::PostgresStatement(PostgresConnection& connection, const QString& sql)
    : m_connection(connection)
{
    m_sql = numberedParameters(sql.toUtf8(), &m_parameterCount);
    if (sql.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("空的SQL语句"));
}

PostgresStatement::~PostgresStatement()
{
    finish();
}

void PostgresStatement::bind(const QList<QVariant>& params)
{
    if (params.size() != m_parameterCount)
        throw DatabaseError(
            QStringLiteral("参数个数不对：语句要 %1 个，给了 %2 个").arg(m_parameterCount).arg(params.size()),
            SQLITE_RANGE);
    m_values.assign(size_t(params.size()), QByteArray());
    m_isNull.assign(size_t(params.size()), 0);
    m_isBinary.assign(size_t(params.size()), 0);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        QByteArray& value = m_values[size_t(i)];
        if (v.isNull()) {
            m_isNull[size_t(i)] = 1;
            continue;
        }
        // Every value goes as text of no stated type, so the server reads it
        // as the type its place in the statement needs (a number compared
        // with an ID column, a text with a citext column).
        switch (v.typeId()) {
        case QMetaType::Bool:
            value = v.toBool() ? "1" : "0";
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            value = QByteArray::number(v.toLongLong());
            break;
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            value = QByteArray::number(v.toULongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            value = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
            break;
        case QMetaType::QByteArray:
            value = v.toByteArray();
            m_isBinary[size_t(i)] = 1;
            break;
        default:
            if (v.userType() == qMetaTypeId<Decimal4>())
                value = v.value<Decimal4>().toString().toUtf8();
            else
                value = v.toString().toUtf8();
            // The server stops reading a text at a NUL character.
            value.replace('\0', QByteArray());
        }
    }
}

void PostgresStatement::start()
{
    if (m_started)
        return;
    if (int(m_values.size()) != m_parameterCount) {
        if (m_parameterCount > 0)
            throw DatabaseError(
                QStringLiteral("参数个数不对：语句要 %1 个，给了 %2 个").arg(m_parameterCount).arg(m_values.size()),
                SQLITE_RANGE);
    }
    m_connection.ready();
    m_connection.noteSchemaChange(m_sql);
    PGconn* conn = m_connection.conn();
    m_connection.setWasInTransaction(PQtransactionStatus(conn) != PQTRANS_IDLE);
    const int n = int(m_values.size());
    std::vector<const char*> values(static_cast<size_t>(n));
    std::vector<int> lengths(static_cast<size_t>(n));
    std::vector<int> formats(static_cast<size_t>(n));
    std::vector<Oid> types(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        values[size_t(i)] = m_isNull[size_t(i)] ? nullptr : m_values[size_t(i)].constData();
        lengths[size_t(i)] = int(m_values[size_t(i)].size());
        formats[size_t(i)] = m_isBinary[size_t(i)];
        if (m_isBinary[size_t(i)])
            types[size_t(i)] = kByteaOid;
    }
    if (const std::atomic<bool>* flag = m_connection.cancelFlag(); flag && flag->load()) {
        const QString text = QStringLiteral("canceled before it began");
        throw DatabaseError(databaseErrorMessage(SQLITE_INTERRUPT, text), SQLITE_INTERRUPT, text);
    }
    const bool idle = PQtransactionStatus(conn) == PQTRANS_IDLE;
    for (int attempt = 0;; ++attempt) {
        m_started = true;
        m_done = false;
        try {
            if (!PQsendQueryParams(
                    conn, m_sql.constData(), n, types.data(), values.data(), lengths.data(), formats.data(), 0)) {
                m_done = true;
                throw m_connection.errorOf(nullptr);
            }
            PQsetSingleRowMode(conn);
            m_rowPending = fetch();
            return;
        } catch (const DatabaseError&) {
            // A statement safe to repeat, outside a transaction, that found
            // the connection lost (a restarted server) goes once more on a
            // new connection; anything else fails as it is.
            if (attempt > 0 || !idle || !m_connection.repeatable() || !m_connection.lost())
                throw;
            m_result.reset();
            m_connection.ready();
            m_connection.setWasInTransaction(false);
        }
    }
}

bool PostgresStatement::fetch()
{
    PGconn* conn = m_connection.conn();
    const std::atomic<bool>* flag = m_connection.cancelFlag();
    if (flag) {
        // Waits for the server in short slices, so that a cancel asked for
        // on another thread reaches the server within a few milliseconds.
        // A cancel that arrives before the server has begun the statement
        // is lost, so it is sent again while the statement goes on.
        QElapsedTimer sinceCancel;
        while (PQisBusy(conn)) {
            if (flag->load(std::memory_order_relaxed) && (!sinceCancel.isValid() || sinceCancel.elapsed() > 200)) {
                if (PGcancel* cancel = PQgetCancel(conn)) {
                    char error[256];
                    PQcancel(cancel, error, sizeof error);
                    PQfreeCancel(cancel);
                }
                sinceCancel.start();
            }
            pollfd fd{PQsocket(conn), POLLIN, 0};
            ::poll(&fd, 1, 10);
            if (!PQconsumeInput(conn))
                break;
        }
    }
    m_result.reset(PQgetResult(conn));
    const ExecStatusType status = m_result ? PQresultStatus(m_result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_SINGLE_TUPLE)
        return true;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY) {
        const char* changed = PQcmdTuples(m_result.get());
        m_changes = changed && *changed ? std::atoi(changed) : 0;
        finish();
        return false;
    }
    DatabaseError error = m_connection.errorOf(m_result.get());
    finish();
    throw error;
}

void PostgresStatement::finish()
{
    if (!m_started || m_done)
        return;
    m_done = true;
    // The rest of the results (rows not read, the final status) must be
    // taken before the connection can run another statement.
    PGconn* conn = m_connection.conn();
    while (PGresult* r = PQgetResult(conn)) {
        if (PQresultStatus(r) == PGRES_SINGLE_TUPLE || PQresultStatus(r) == PGRES_TUPLES_OK
            || PQresultStatus(r) == PGRES_COMMAND_OK) {
            PQclear(r);
            continue;
        }
        PQclear(r);
    }
}

bool PostgresStatement::step()
{
    start();
    if (m_rowPending) {
        m_rowPending = false;
        return true;
    }
    if (m_done)
        return false;
    return fetch();
}

void PostgresStatement::reset()
{
    finish();
    m_started = false;
    m_done = false;
    m_rowPending = false;
    m_result.reset();
    m_values.clear();
    m_isNull.clear();
    m_isBinary.clear();
}

int PostgresStatement::columnCount()
{
    start();
    return m_result ? PQnfields(m_result.get()) : 0;
}

void PostgresStatement::describe()
{
    if (m_described)
        return;
    start();
    m_described = true;
    const int n = m_result ? PQnfields(m_result.get()) : 0;
    m_kinds.resize(static_cast<size_t>(n));
    m_names.clear();
    for (int i = 0; i < n; ++i) {
        switch (PQftype(m_result.get(), i)) {
        case kInt2Oid:
        case kInt4Oid:
        case kInt8Oid:
        case kOidOid:
            m_kinds[size_t(i)] = Kind::Integer;
            break;
        case kFloat4Oid:
        case kFloat8Oid:
            m_kinds[size_t(i)] = Kind::Real;
            break;
        case kNumericOid:
            m_kinds[size_t(i)] = Kind::Numeric;
            break;
        case kBoolOid:
            m_kinds[size_t(i)] = Kind::Bool;
            break;
        case kByteaOid:
            m_kinds[size_t(i)] = Kind::Bytea;
            break;
        default:
            m_kinds[size_t(i)] = Kind::Text;
        }
        // The server gives unquoted Latin names in lower case ("id" for
        // ID); the name is given back as the statement or, failing that,
        // the table spells it.
        const QByteArray given = PQfname(m_result.get(), i);
        bool hasLower = false;
        for (char c : given)
            hasLower = hasLower || (c >= 'a' && c <= 'z');
        m_names << (hasLower ? schemaSpelling(m_sql, given) : QString::fromUtf8(given));
    }
}

bool PostgresStatement::isNumberColumn(int i)
{
    describe();
    return i >= 0 && i < int(m_kinds.size()) && m_kinds[size_t(i)] != Kind::Text && m_kinds[size_t(i)] != Kind::Bytea;
}

QString PostgresStatement::columnName(int i)
{
    describe();
    return m_names.value(i);
}

QString PostgresStatement::originTable(int i)
{
    describe();
    const CatalogTable* table = m_result ? m_connection.table(PQftable(m_result.get(), i)) : nullptr;
    return table ? table->name : QString();
}

QString PostgresStatement::originColumn(int i)
{
    describe();
    const CatalogTable* table = m_result ? m_connection.table(PQftable(m_result.get(), i)) : nullptr;
    return table ? table->columns.value(PQftablecol(m_result.get(), i)) : QString();
}

void PostgresStatement::rawRow(RawValue* values)
{
    describe();
    const PGresult* r = m_result.get();
    const int n = int(m_kinds.size());
    m_unescaped.clear();
    for (int i = 0; i < n; ++i) {
        RawValue& v = values[i];
        if (PQgetisnull(r, 0, i)) {
            v.type = RawValue::Type::Null;
            continue;
        }
        const char* text = PQgetvalue(r, 0, i);
        const int length = PQgetlength(r, 0, i);
        switch (m_kinds[size_t(i)]) {
        case Kind::Integer:
            v.type = RawValue::Type::Integer;
            std::from_chars(text, text + length, v.integer);
            break;
        case Kind::Bool:
            v.type = RawValue::Type::Integer;
            v.integer = text[0] == 't' ? 1 : 0;
            break;
        case Kind::Numeric:
            // A whole number (a sum of integers) stays an integer, as on a
            // file; amounts with decimals are reals.
            if (!std::memchr(text, '.', size_t(length))) {
                const auto [end, error] = std::from_chars(text, text + length, v.integer);
                if (error == std::errc() && end == text + length) {
                    v.type = RawValue::Type::Integer;
                    break;
                }
            }
            [[fallthrough]];
        case Kind::Real: {
            v.type = RawValue::Type::Real;
            const auto [end, error] = std::from_chars(text, text + length, v.real);
            if (error != std::errc() || end != text + length)
                v.real = std::strtod(text, nullptr); // NaN, Infinity
            break;
        }
        case Kind::Bytea: {
            size_t size = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
            m_unescaped.emplace_back(reinterpret_cast<const char*>(bytes), qsizetype(size));
            PQfreemem(bytes);
            v.type = RawValue::Type::Blob;
            v.data = m_unescaped.back().constData();
            v.size = quint32(size);
            break;
        }
        case Kind::Text:
            v.type = RawValue::Type::Text;
            v.data = text;
            v.size = quint32(length);
            break;
        }
    }
}

} // namespace

QString serverConnectionFailureReason(const QString& libraryText)
{
    // The client library's texts (and the system's, which it quotes) in
    // English and in their Simplified Chinese translations; the server's
    // texts likewise, in the language the server is set to. The more
    // particular reasons come first: a refused password is not a refused
    // connection.
    struct Reason
    {
        QRegularExpression pattern;
        QString text;
    };
    const auto opts = QRegularExpression::CaseInsensitiveOption;
    static const Reason reasons[] = {
        {QRegularExpression(
             QStringLiteral("password authentication failed|Password 认证失败|口令认证失败|密码认证失败"), opts),
            kWrongPasswordReason},
        {QRegularExpression(QStringLiteral("no password supplied|没有提供口令|没有提供密码|未提供密码"), opts),
            kNoPasswordReason},
        {QRegularExpression(QStringLiteral("server does not support SSL|服务器不支持SSL"), opts),
            QStringLiteral("服务器没有开启加密连接（ssl = off），而本程序要求加密。请在服务器的 postgresql.conf 中"
                           "设置 ssl = on 并配好证书（ssl_cert_file、ssl_key_file），重新加载服务器设置；"
                           "只有在不出本机的连接上，才可以在数据库地址里写 sslmode=disable")},
        {QRegularExpression(QStringLiteral("certificate verify failed|does not match host name|"
                                           "root certificate file .* does not exist|根证书文件.*不存在"),
             opts),
            QStringLiteral("服务器的证书无法验证：请确认本机的 sslrootcert 是诊所自己的证书，"
                           "并且证书里写着这台服务器的名字或地址")},
        {QRegularExpression(QStringLiteral("pg_hba\\.conf"), opts),
            QStringLiteral("服务器不允许本机连接（pg_hba.conf）")},
        {QRegularExpression(QStringLiteral("database \".*\" does not exist|数据库 ?\".*\" ?不存在"), opts),
            QStringLiteral("服务器上没有这个数据库")},
        {QRegularExpression(QStringLiteral("role \".*\" does not exist|角色 ?\".*\" ?不存在"), opts),
            QStringLiteral("服务器上没有这个用户（角色）")},
        {QRegularExpression(QStringLiteral("Connection refused|拒绝连接"), opts),
            QStringLiteral("服务器拒绝连接（服务器没有运行，或者地址、端口不对）")},
        {QRegularExpression(QStringLiteral("could not translate host name|Name or service not known|"
                                           "Temporary failure in name resolution|无法解释主机名|未知的名称或服务|"
                                           "域名解析暂时失败"),
             opts),
            QStringLiteral("找不到这个主机名")},
        {QRegularExpression(QStringLiteral("timeout expired|Connection timed out|超时满|连接超时"), opts),
            QStringLiteral("连接超时")},
        {QRegularExpression(
             QStringLiteral("No route to host|Network is unreachable|没有到主机的路由|网络不可达"), opts),
            QStringLiteral("网络不通，到不了这台服务器")},
        {QRegularExpression(QStringLiteral("on socket .*(No such file or directory|没有那个文件或目录)|"
                                           "套接字.*(No such file or directory|没有那个文件或目录)"),
             opts | QRegularExpression::DotMatchesEverythingOption),
            QStringLiteral("服务器没有运行，或者地址、端口不对")},
    };
    for (const Reason& reason : reasons)
        if (reason.pattern.match(libraryText).hasMatch())
            return reason.text;
    return {};
}

void Database::setServerPassword(const QString& password)
{
    ProcessPassword& stored = processPassword();
    const std::lock_guard lock(stored.mutex);
    stored.utf8.fill('\0'); // the old one does not linger in freed memory
    stored.utf8 = password.toUtf8();
}

bool Database::hasServerPassword()
{
    ProcessPassword& stored = processPassword();
    const std::lock_guard lock(stored.mutex);
    return !stored.utf8.isEmpty();
}

QString Database::serverApplicationName()
{
    // The server keeps 63 bytes and turns anything but printable ASCII
    // into '?': each part is percent-encoded and cut to its share.
    auto part = [](const QString& text, int bytes) {
        // Whole characters only: a cut inside one would not decode.
        QByteArray encoded;
        for (const uint c : (text.isEmpty() ? QStringLiteral("-") : text).toUcs4()) {
            const QByteArray one = QUrl::toPercentEncoding(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
            if (encoded.size() + one.size() > bytes)
                break;
            encoded += one;
        }
        return QString::fromLatin1(encoded);
    };
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    const QString program
        = QCoreApplication::instance() ? QCoreApplication::applicationName() : QStringLiteral("mazurel");
    const QString pid = QString::number(::getpid());
    // 10 + 15 + 27 + 7 and three slashes: 62 bytes.
    return part(program, 10) + u'/' + part(QSysInfo::machineHostName(), 15) + u'/' + part(user, 27) + u'/'
        + pid.left(7);
}

std::unique_ptr<ConnectionEngine> openPostgres(
    const QString& location, bool readOnly, int busyTimeoutMs, const QString* password)
{
    const QByteArray uri = location.toUtf8();
    QByteArray secret;
    if (password) {
        secret = password->toUtf8();
    } else {
        ProcessPassword& stored = processPassword();
        const std::lock_guard lock(stored.mutex);
        secret = stored.utf8;
        secret.detach();
    }
    // The password goes as a keyword of its own after the location, so that
    // it is never part of a location's text; without one the library reads
    // its password file itself. Encryption and the program's name come
    // before the location, so that a location's own sslmode or
    // application_name wins over them: prescriptions
    // and records never cross the network in clear unless the location
    // says so (over a Unix socket the library uses no encryption anyway).
    const QByteArray application = Database::serverApplicationName().toLatin1();
    const char* keywords[]
        = {"sslmode", "application_name", "dbname", "client_encoding", "connect_timeout", "password", nullptr};
    const char* values[]
        = {"require", application.constData(), uri.constData(), "UTF8", "10", secret.constData(), nullptr};
    if (secret.isEmpty())
        keywords[5] = values[5] = nullptr;
    PGconn* conn = PQconnectdbParams(keywords, values, 1);
    secret.fill('\0');
    if (!conn)
        throw DatabaseError(QStringLiteral("内存不足。"), SQLITE_NOMEM);
    if (PQstatus(conn) != CONNECTION_OK) {
        const DatabaseError error = connectionFailed(conn);
        PQfinish(conn);
        throw error;
    }
    auto connection = std::make_unique<PostgresConnection>(conn, readOnly, busyTimeoutMs);
    connection->applySession();
    return connection;
}
