#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

// The login a new clinic database accepts; the login dialog notes it.
inline const QString kInitialLoginName = QStringLiteral("ADMIN");
inline const QString kInitialPassword = QStringLiteral("123");

// The name of the clinic database in the working folder.
inline const QString kClinicDatabaseFile = QStringLiteral("OK.db");

// What stands at a location given as a clinic database file. Found by name
// (lstat/stat) and then through a read-only connection of the engine, with
// the journal mode untouched: nothing is written, no mode is changed, and no
// descriptor of the file is opened outside the engine (closing one would
// drop the engine's locks in a process that holds a connection to it). A
// clinic file is recognised by the tables of the original schema, so that a
// file from before the tables that opening adds is still one.
enum class ClinicFileKind {
    Missing,      // nothing has the name
    NotAFile,     // a folder, a device, a FIFO, a socket, a link to one or to nothing
    Empty,        // a file of no bytes
    NotADatabase, // a file the engine does not take for a database (a text …)
    Unreadable,   // a database whose tables cannot be read: damaged, locked, not permitted
    Foreign,      // a database with none of the clinic's tables
    Incomplete,   // a database with some of them only
    Clinic,       // every table of the original schema is there (also any server location)
};
struct ClinicFileCheck
{
    ClinicFileKind kind = ClinicFileKind::Clinic;
    QString problem; // one sentence naming the location; empty for Clinic
    int code = 0;    // the engine's code: SQLITE_NOTADB for Empty and NotADatabase, as open() gives
};
ClinicFileCheck inspectClinicFile(const QString& location);
// The sentence why a location is surely no clinic database to work on:
// NotAFile, Empty, NotADatabase, Foreign, Incomplete (unless allowIncomplete:
// a check that lists what is missing). Empty otherwise: for a clinic file, a
// server location, a missing or unreadable file (the engine says why when
// it is opened).
QString notAClinicFileText(const QString& location, bool allowIncomplete = false);

// Opens the clinic database file (never creates it) with write-ahead
// logging, so that a window reading on its own connection never makes a
// save fail with "database is locked". A server database (a location naming
// one) is opened as it is, with the schema's missing tables and indexes
// added. A location that is no clinic file (inspectClinicFile) is refused
// before anything is changed; the modes are made owner-only once the file is
// recognised. Throws DatabaseError.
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
// existing file, and a name that a folder, a device or a symbolic link
// (even a dangling one) has. On a server: the tables and the initial content go into the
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
