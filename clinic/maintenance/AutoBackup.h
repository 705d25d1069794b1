#pragma once

#include "platform/db/OnlineBackup.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace clinic {

// The daily automatic backup: at the first login of a day a copy of the
// database goes into the folder "backup" beside it, named by date and time
// ("OK-20261212-083015.db"); the newest copies are kept, older ones are
// removed, but only after the new copy has been written and checked.
// Copies made by hand through 数据维护 go into the same folder under a name
// of their own ("OK-手动-20261212-083015.db") and are never removed.
//
// A clinic on a server has no folder of its own: its copies go into the
// folder "backup" in the working folder of the one workstation the
// administrator named for them (设置项表, 每日备份工作站), named after the
// server's database ("clinic-20261212-083015.db"). Every workstation reads
// the time of the newest copy from the database (the backup records it) and
// reminds the user when it is older than two days.

inline constexpr int kKeptAutomaticBackups = 30;
// A ".part" file this much older than the day's backup was left by a copy
// that was killed; a younger one may belong to another copy still writing.
inline constexpr qint64 kStalePartSeconds = 3600;

// "<folder of the database>/backup"; for a server "<working folder>/backup".
// Every function here takes a file path or a server location.
QString automaticBackupFolder(const QString& databasePath);
// The file name of a copy taken at `when`: "<base name>-yyyyMMdd-HHmmss.db".
QString automaticBackupName(const QString& databasePath, const QDateTime& when);
// The name proposed for a copy made by hand at `when`:
// "<base name>-手动-yyyyMMdd-HHmmss.db".
QString manualBackupName(const QString& databasePath, const QDateTime& when);
// The automatic copies of this database in the folder, oldest first (by
// the time in their names); other files are never listed.
QStringList automaticBackups(const QString& databasePath);
// The automatic copies and those made by hand, newest first (by the time in
// their names).
QStringList backupsNewestFirst(const QString& databasePath);
// The newest of backupsNewestFirst() that passes the full check; empty when
// none does.
QString NewestUsableBackup(const QString& databasePath);

struct AutomaticBackupResult
{
    enum class Outcome { Made, AlreadyToday, Failed };
    Outcome outcome = Outcome::Failed;
    QString file;        // the new copy (Made)
    QStringList removed; // older copies removed after it (Made)
    QString message;     // why it failed (Failed)
    // What the quick check found wrong with the database itself when the
    // copy failed (Failed); empty when the database is sound or the copy
    // failed for another reason (a full disk, no folder).
    QStringList damage;
};

// Takes today's copy unless one of `now`'s day exists, then keeps the
// newest `keep` automatic copies. A failure removes nothing. ".part" files
// in the folder older than kStalePartSeconds before `now` are removed.
AutomaticBackupResult RunDailyBackup(const QString& databasePath, const QDateTime& now,
    int keep = kKeptAutomaticBackups, const CopyProgress& progress = {});

// The workstation that takes a server clinic's daily backup, by its host
// name; empty when none is named. A file's own PC always takes its backup.
inline const QString kDailyBackupWorkstationSetting = QStringLiteral("每日备份工作站");
QString dailyBackupWorkstation(Database& db);
void setDailyBackupWorkstation(Database& db, const QString& hostName);
// This computer's name as the setting holds it.
QString thisWorkstationName();
// Whether the daily backup of the clinic at `location` is taken here.
bool takesDailyBackupHere(const QString& location, Database& db, const QString& workstation);

// When the newest backup of the clinic was taken: for a file the newest copy
// in its backup folder, for a server the time the last backup recorded in
// the database. Nothing when there is none.
std::optional<QDateTime> newestBackupTime(const QString& location, Database& db);

// Older than this, every login is reminded of it.
inline constexpr qint64 kBackupReminderSeconds = 2 * 24 * 3600;
// The reminder shown after the login, or the empty text when the newest
// backup is recent enough. dailyWorkstation: who takes a server clinic's
// daily backup (empty when nobody is named); unused for a file.
QString backupReminderText(
    const std::optional<QDateTime>& newest, const QDateTime& now, bool server, const QString& dailyWorkstation);

} // namespace clinic
