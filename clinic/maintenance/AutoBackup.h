#pragma once

#include "platform/db/OnlineBackup.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace clinic {

// The daily automatic backup: at the first login of a day a copy of the
// database goes into the folder "backup" beside it, named by date and time
// ("OK-20261212-083015.db"); the newest copies are kept, older ones are
// removed, but only after the new copy has been written and checked.

inline constexpr int kKeptAutomaticBackups = 30;

// "<folder of the database>/backup"
QString automaticBackupFolder(const QString& databasePath);
// The file name of a copy taken at `when`: "<base name>-yyyyMMdd-HHmmss.db".
QString automaticBackupName(const QString& databasePath, const QDateTime& when);
// The automatic copies of this database in the folder, oldest first (by
// the time in their names); other files are never listed.
QStringList automaticBackups(const QString& databasePath);

struct AutomaticBackupResult
{
    enum class Outcome { Made, AlreadyToday, Failed };
    Outcome outcome = Outcome::Failed;
    QString file;        // the new copy (Made)
    QStringList removed; // older copies removed after it (Made)
    QString message;     // why it failed (Failed)
};

// Takes today's copy unless one of `now`'s day exists, then keeps the
// newest `keep` copies. A failure removes nothing.
AutomaticBackupResult RunDailyBackup(const QString& databasePath, const QDateTime& now,
    int keep = kKeptAutomaticBackups, const CopyProgress& progress = {});

} // namespace clinic
