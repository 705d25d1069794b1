#pragma once

#include "clinic/common/DatabaseLocation.h"
#include "platform/data/DataSet.h"
#include "platform/db/Database.h"

#include <QObject>
#include <QString>
#include <optional>

// The clinic's data module: the one connection to the clinic database and
// the three scratch queries every clinic window uses for ad-hoc SQL.
//
//   ADOmain  the connection to the clinic data (OK.db in the working folder,
//            or the location configured); it is opened on first use, so
//            nothing touches the database before the login
//   adotmp, adotmp2, ADOtmp3
//            scratch row sets. Every use opens them anew
//            (dm.adotmp->open(dm.ADOmain(), sql)); nobody may rely on an
//            earlier result still being there.
//
// One instance exists while the program runs; windows reach it through
// TDM::instance().
class TDM : public QObject
{
    Q_OBJECT

public:
    // The location is a file path, resolved against the working folder when
    // opened, or a server's URI.
    explicit TDM(const QString& databaseFile, QObject* parent = nullptr);
    // The location as resolved at start, with where it came from.
    explicit TDM(const clinic::ResolvedLocation& resolved, QObject* parent = nullptr);
    ~TDM() override;

    static TDM& instance();
    static bool exists();

    // The connection; opens the file on first use. Throws DatabaseError when
    // the file is missing or is not a database.
    Database& ADOmain();
    QString databaseFile() const { return m_resolved.location; }
    // Where the location came from (the default OK.db unless the program
    // was given a resolved location).
    const clinic::ResolvedLocation& resolvedLocation() const { return m_resolved; }
    // Empties the scratch sets and closes the connection; the next use opens
    // the file again (after a restore has replaced its content).
    void closeConnection();

    DataSet* const adotmp;
    DataSet* const adotmp2;
    DataSet* const ADOtmp3;

private:
    clinic::ResolvedLocation m_resolved; // the location and where it came from
    std::optional<Database> m_connection;
};
