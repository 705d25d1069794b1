#pragma once

#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The read-only connection a query runner keeps between its queries, so that
// a small query does not pay each time for opening the file and reading its
// schema. It is opened on first use, and opened again when the path names a
// different file from the one open: another path, or a new file put in place
// of the old one (a restore that could not copy into the existing file). A
// restore that copies into the existing file goes through the engine, which
// every connection then reads anew. One query at a time: the owner serialises
// its use.
class QueryConnection
{
public:
    // The connection to the file, opened when needed. Throws DatabaseError
    // (a missing file, not a database, ...); the connection is then closed.
    Database& to(const QString& databaseFile);
    void close();
    bool isOpen() const { return m_db.has_value(); }

private:
    std::optional<Database> m_db;
    QString m_file;
    QByteArray m_identity; // which file is open: see fileIdentity()
};
