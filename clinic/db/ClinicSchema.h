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
// save fail with "database is locked". Throws DatabaseError.
Database openClinicDatabase(const QString& path);

// Creates the tables and indexes of the clinic database in an empty database.
void createClinicSchema(Database& db);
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
// the initial content (one settings row, one user). Refuses to overwrite an existing file.
Database createClinicDatabase(const QString& path);
// Problems of an existing database: the engine's integrity check and any
// missing table or column (a table that opening the file adds, such as
// 药方项转换表, is not counted missing). Only reads. Empty when all is well. The quick check reads
// every page and record but does not compare indexes with their tables:
// enough for a fresh page-for-page copy, and several times faster.
enum class IntegrityCheck { Full, Quick };
QStringList checkClinicDatabase(Database& db, IntegrityCheck depth = IntegrityCheck::Full);
