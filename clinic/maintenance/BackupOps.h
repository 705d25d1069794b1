#pragma once

#include "clinic/db/ClinicSchema.h"
#include "platform/db/Database.h"
#include "platform/db/OnlineBackup.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace clinic {

// What a clinic database holds, to set a backup beside the current file.
struct DatabaseSummary
{
    qint64 drugs = 0;           // 药品表
    qint64 prescriptions = 0;   // 药方主表 rows with a 单据号 (the history)
    qint64 templates = 0;       // 药方主表 rows without one (the library)
    qint64 records = 0;         // 病历表
    QString newestPrescription; // the latest 日期 of a prescription; empty when none
};
DatabaseSummary SummarizeDatabase(Database& db);

// Why a file cannot serve as a clinic database: it is no file (a folder, a
// device, a FIFO: never read), it does not open or is no database, the engine's integrity check (full or quick) fails, or tables
// or columns are missing. Empty when it is usable.
QStringList CheckDatabaseFile(const QString& path, IntegrityCheck depth = IntegrityCheck::Full);

// Copies the clinic database at `location` into destinationPath while
// Mazurel may be running and writing: a consistent copy of one moment,
// written beside the destination under a temporary name, checked (the quick
// integrity check and the tables) and only then put in place (an existing
// file there is replaced only by a good copy). The copy is a single file (no
// write-ahead log beside it). Returns the empty text on success, otherwise
// what went wrong; nothing is left behind then.
//
// A file is copied page by page. A server clinic is read in one snapshot and
// written as an ordinary clinic file, row by row, compared table by table
// with the server's rows; the backup's time (`now`, the current time when
// not given) is then recorded in the clinic (newestRecordedBackup), so that
// every workstation can tell how old the newest backup is.
QString BackupDatabase(const QString& location, const QString& destinationPath, const CopyProgress& progress = {},
    const QDateTime& now = QDateTime());

// The time of the newest backup recorded in the clinic (设置项表, 名称
// "最近备份时间", local time as "yyyy-MM-dd HH:mm:ss"); invalid when none.
QDateTime newestRecordedBackup(Database& db);
// Records a backup's time there (one statement).
void recordBackupTime(Database& db, const QDateTime& when);
inline const QString kNewestBackupSetting = QStringLiteral("最近备份时间");
// The text BackupDatabase returns when progress stopped it.
QString backupCancelledText();

// A backup file set beside the current database, before a restore.
struct RestorePreview
{
    QStringList problems; // the backup's; a restore is refused unless empty
    DatabaseSummary backup;
    DatabaseSummary current;
    QString currentProblem; // when the current file cannot be read (then current is empty)
    // Why the location cannot be restored onto at all: a folder, a device,
    // a FIFO, a link to one or to nothing, or another program's database. A
    // missing, empty or damaged file (one that no longer opens included) can be. Nothing else is looked
    // at when it is set; a restore is refused.
    QString targetProblem;
};
// The current data is a file's or a server clinic's (location).
RestorePreview InspectRestore(const QString& backupPath, const QString& location);
// The two summaries side by side, one line per figure.
QString comparisonText(const RestorePreview& preview);

// The name the current database is kept under by a restore:
// "<database>.恢复前-yyyymmddhhmmss" (with "-2", "-3" … when taken).
QString keptCopyPath(const QString& databasePath, const QDateTime& now);
// For a server clinic, a file in the backup's folder:
// "<database name>.恢复前-yyyymmddhhmmss.db" (with "-2", "-3" … when taken).
QString keptServerCopyPath(const QString& backupPath, const QString& location, const QDateTime& now);

struct RestoreResult
{
    QString error;  // empty on success
    QString keptAs; // where the former database was kept (also on some failures)
};

// Replaces the content of the database at databasePath with the backup's
// (refused when InspectRestore finds a targetProblem). The caller holds the database for itself alone (DatabaseUseLock
// exclusive) and has closed its own connections. In order:
//   1. the backup is checked (CheckDatabaseFile); a bad one is refused
//      and nothing is touched;
//   2. the current database is kept as keptCopyPath(now): a consistent
//      copy when it opens, otherwise the file itself is moved there;
//   3. the backup's pages are written into the database in one
//      transaction, so a failure leaves the former content;
//   4. the result is checked again (quickly: its pages were checked in full).
//
// On a server clinic (location a server's): 1. the same checks of the backup;
// 2. the server's current data is kept as a clinic file,
// keptServerCopyPath(now); 3. the clinic tables are emptied and filled with
// the backup's rows in one transaction, compared table by table before it
// commits (a backup from before tables the schema adds is brought up to the
// schema first, on a private copy); 4. the server's tables are checked.
RestoreResult RestoreDatabase(
    const QString& backupPath, const QString& location, const QDateTime& now, const CopyProgress& progress = {});

// The message of a restore refused because another copy uses the database;
// `others` names them where known (DatabaseUseLock::otherUsers()).
QString databaseInUseText(const QString& location, const QStringList& others = {});

} // namespace clinic
