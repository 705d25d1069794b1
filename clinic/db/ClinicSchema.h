#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

// The login a new clinic database accepts; the login dialog notes it.
inline const QString kInitialLoginName = QStringLiteral("ADMIN");
inline const QString kInitialPassword = QStringLiteral("123");

// The name of the clinic database in the working folder.
inline const QString kClinicDatabaseFile = QStringLiteral("OK.db");

// Opens the clinic database file (never creates it) with write-ahead
// logging, so that a window reading on its own connection never makes a
// save fail with "database is locked". A server database (a location naming
// one) is opened as it is, with the schema's missing tables and indexes
// added. Throws DatabaseError.
Database openClinicDatabase(const QString& path);

// Creates the tables and indexes of the clinic database in an empty database
// (a file's or a server's, in the engine's own types).
void createClinicSchema(Database& db);

// The tables of the schema for an engine as it writes them: each column's
// name and type as declared ("TEXT", "citext", "numeric(19,4)"), and whether
// the table is one that opening a database makes when it is missing
// ("create table if not exists"). The check of a server database compares
// the server's tables with them.
struct SchemaColumn
{
    QString name;
    QString type;
};
struct SchemaTable
{
    QString name;
    QList<SchemaColumn> columns;
    bool madeOnOpen = false;
};
QList<SchemaTable> clinicSchemaTables(Database::Engine engine);
// Brings an existing clinic database up to the current schema, in one
// transaction: creates the tables and indexes a fresh database has and an
// older file may lack, and drops the indexes an older file has and the
// current schema replaced (every "CREATE TABLE IF NOT EXISTS",
// "CREATE INDEX IF NOT EXISTS" and "DROP INDEX IF EXISTS" statement of the
// schema, in order). When it adds 药方项转换表 it records there every
// template that already has lines and a line text. Safe to run on every
// open; cheap when nothing is missing. One place for such upgrades.
void upgradeClinicSchema(Database& db);
// Creates a new database file, in write-ahead-log mode, with the tables and
// the initial content (one settings row, one user). Refuses to overwrite an
// existing file. On a server: the tables and the initial content go into the
// empty database the location names, in one transaction.
Database createClinicDatabase(const QString& path);
// Problems of an existing database: the engine's integrity check (a file's)
// and any missing table or column, or on a server a column of another type
// or a missing cstr function (a table that opening the file adds, such as
// 药方项转换表, is not counted missing). Only reads. Empty when all is well.
// The quick check reads every page and record but does not compare indexes
// with their tables: enough for a fresh page-for-page copy, and several
// times faster.
enum class IntegrityCheck { Full, Quick };
QStringList checkClinicDatabase(Database& db, IntegrityCheck depth = IntegrityCheck::Full);
