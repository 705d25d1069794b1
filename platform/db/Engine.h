#pragma once

// What each engine (an SQLite file, a PostgreSQL server) does behind
// Database and Statement. Only platform/db sees this header.

#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <atomic>
#include <memory>

// One value of the current row as the engine holds it; texts and blobs point
// into the engine's buffer, valid until the next step.
struct RawValue
{
    enum class Type : quint8 { Null, Integer, Real, Text, Blob };
    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    const char* data = nullptr;
    quint32 size = 0;
};

class StatementEngine
{
public:
    virtual ~StatementEngine() = default;
    virtual void bind(const QList<QVariant>& params) = 0;
    virtual bool step() = 0;
    virtual void reset() = 0;
    virtual int columnCount() = 0;
    virtual QString columnName(int i) = 0;
    virtual QString originTable(int i) = 0;
    virtual QString originColumn(int i) = 0;
    virtual void rawRow(RawValue* values) = 0; // columnCount() values
    virtual bool isNumberColumn(int i) = 0;
    virtual int changes() = 0; // rows changed by the last run
};

class ConnectionEngine
{
public:
    virtual ~ConnectionEngine() = default;
    virtual Database::Engine engine() const = 0;
    virtual std::unique_ptr<StatementEngine> prepare(const QString& sql) = 0;
    virtual void execScript(const QString& sql) = 0;
    virtual bool inTransaction() const = 0;
    // After a commit: throws DatabaseError when the commit cannot be trusted
    // to be in the data on disk (a file whose locks were lost meanwhile).
    virtual void afterCommit() { }
    virtual void setBusyTimeout(int milliseconds) = 0;
    // Makes the statements run from now on stop with an interrupted error as
    // soon as *flag becomes true; nullptr removes it.
    virtual void setCancelFlag(const std::atomic<bool>* flag) = 0;
    // Statements run outside a transaction may be sent once more when the
    // connection was lost under them (a server restart): only for
    // connections whose statements are safe to repeat.
    virtual void setRepeatable(bool) { }
    virtual QString sameValueCondition(const QString& column) const = 0;
    virtual QStringList tableColumns(Database& db, const QString& table) = 0;
    // The raw SQLite connection; nullptr for a server.
    virtual struct sqlite3* sqliteHandle() const { return nullptr; }
};

QVariant rawToVariant(const RawValue& value);

std::unique_ptr<ConnectionEngine> openSqlite(const QString& path, int flags, int busyTimeoutMs);
// location: a postgresql:// or postgres:// URI. password: the password of
// this connection; nullptr for the process's own (Database::setServerPassword).
std::unique_ptr<ConnectionEngine> openPostgres(
    const QString& location, bool readOnly, int busyTimeoutMs, const QString* password = nullptr);
// A missing file is never created by open(); an empty one would quietly
// become a new, empty database in the engine's hands. Throws DatabaseError.
void refuseMissingOrEmptyDatabaseFile(const QString& path);
