/*
 * Manages the daily and manual backup copies of a clinic database in one backup folder. Each
 * copy's name holds the base name and the time, and regular expressions recognise automatic and
 * manual copies. RunDailyBackup removes stale .part files, returns early when today's copy exists,
 * copies through BackupDatabase and then removes the oldest automatic copies. For a server
 * location the folder lies in the working folder, and the newest backup time is read from a
 * database setting instead of from file names. Other helpers decide which workstation takes the
 * backup and write the login reminder.
 */
#include "clinic/maintenance/AutoBackup.h"

#include "clinic/maintenance/BackupOps.h"

#include "clinic/common/PrivateFiles.h"
#include "clinic/db/ClinicSettings.h"
#include "clinic/db/ClinicSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <algorithm>

namespace clinic {

namespace {

// What the copies of a database are named after: the file's name without
// its extension, or the server's database name.
QString backupBaseName(const QString& location)
{
    // For a file, completeBaseName drops only the last extension: "a.b.db" gives "a.b".
    if (Database::isServerLocation(location))
        return Database::serverDatabaseName(location);
    return QFileInfo(location).completeBaseName();
}

QRegularExpression backupNamePattern(const QString& databasePath)
{
    // The base name is escaped so that its dots match literally; capture 1 is yyyyMMdd and capture
    // 2 is HHmmss. Manual copies never match, because 手动 is not digits.
    return QRegularExpression(
        QStringLiteral("^%1-(\\d{8})-(\\d{6})\\.db$").arg(QRegularExpression::escape(backupBaseName(databasePath))));
}

const QString kManualMark = QStringLiteral("手动");

QRegularExpression manualNamePattern(const QString& databasePath)
{
    return QRegularExpression(QStringLiteral("^%1-%2-(\\d{8})-(\\d{6})\\.db$")
                                  .arg(QRegularExpression::escape(backupBaseName(databasePath)), kManualMark));
}

// Removes what a killed copy left in the folder: "<name>.part" and the
// engine's files beside it, when they are clearly older than this run.
void removeStaleParts(const QString& folder, const QDateTime& now)
{
    // Matches "x.part" and also "x.part-wal", "x.part-shm" and "x.part-journal".
    static const QRegularExpression part(QStringLiteral("\\.part(-wal|-shm|-journal)?$"));
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files)) {
        // secsTo gives now minus the modification time, so a file stamped in the future is
        // negative and kept.
        if (part.match(info.fileName()).hasMatch() && info.lastModified().secsTo(now) > kStalePartSeconds)
            QFile::remove(info.absoluteFilePath());
    }
}

// The backup folder, the copies in it and the copies kept by restores
// beside the database are their owner's only (also those made before).
void keepBackupsPrivate(const QString& databasePath)
{
    makeFolderOwnerOnly(automaticBackupFolder(databasePath));
    // backupsNewestFirst covers manual copies as well as automatic ones.
    for (const QString& path : backupsNewestFirst(databasePath))
        makeOwnerOnly(path);
    if (Database::isServerLocation(databasePath))
        return;
    const QFileInfo database(databasePath);
    const QDir beside = database.absoluteDir();
    for (const QString& name :
        beside.entryList({database.fileName() + QStringLiteral(".恢复前-*")}, QDir::Files | QDir::Hidden))
        makeOwnerOnly(beside.filePath(name));
}

// What is wrong with the database itself, read through a read-only
// connection; empty when it is sound or could not be read for another
// reason than damage (busy, no rights).
QStringList damageOf(const QString& databasePath)
{
    try {
        Database db = Database::openReadOnly(databasePath);
        return checkClinicDatabase(db, IntegrityCheck::Quick);
    } catch (const DatabaseError& e) {
        // Only a damage error counts; any other failure to open reports nothing, so a busy file is
        // not called damaged.
        if (isDamageError(e))
            return {e.message()};
        return {};
    }
}

} // namespace

QString automaticBackupFolder(const QString& databasePath)
{
    // The working folder is read at each call, so a changed current folder moves the server's
    // backups.
    if (Database::isServerLocation(databasePath))
        return QDir::current().absoluteFilePath(QStringLiteral("backup"));
    return QFileInfo(databasePath).absoluteDir().filePath(QStringLiteral("backup"));
}

QString automaticBackupName(const QString& databasePath, const QDateTime& when)
{
    return QStringLiteral("%1-%2.db")
        .arg(backupBaseName(databasePath), when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString manualBackupName(const QString& databasePath, const QDateTime& when)
{
    return QStringLiteral("%1-%2-%3.db")
        .arg(backupBaseName(databasePath), kManualMark, when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QStringList automaticBackups(const QString& databasePath)
{
    const QRegularExpression pattern = backupNamePattern(databasePath);
    const QDir folder(automaticBackupFolder(databasePath));
    QStringList names;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        if (pattern.match(name).hasMatch())
            names << name;
    // The names differ only in their date and time, so their order is the time's.
    names.sort();
    QStringList paths;
    for (const QString& name : names)
        paths << folder.filePath(name);
    return paths;
}

namespace {

// The automatic copies and those made by hand, newest first, each with the
// time in its name ("yyyyMMddHHmmss").
QList<std::pair<QString, QString>> datedBackupsNewestFirst(const QString& databasePath)
{
    const QRegularExpression automatic = backupNamePattern(databasePath);
    const QRegularExpression manual = manualNamePattern(databasePath);
    const QDir folder(automaticBackupFolder(databasePath));
    QList<std::pair<QString, QString>> found; // (date and time, path)
    for (const QString& name : folder.entryList(QDir::Files)) {
        QRegularExpressionMatch match = automatic.match(name);
        if (!match.hasMatch())
            match = manual.match(name);
        if (match.hasMatch())
            found.append({match.captured(1) + match.captured(2), folder.filePath(name)});
    }
    // The pairs sort by time, descending; copies of the same second are then ordered by path.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
    return found;
}

} // namespace

QStringList backupsNewestFirst(const QString& databasePath)
{
    QStringList paths;
    for (const auto& [when, path] : datedBackupsNewestFirst(databasePath))
        paths << path;
    return paths;
}

QString NewestUsableBackup(const QString& databasePath)
{
    for (const QString& path : backupsNewestFirst(databasePath))
        if (CheckDatabaseFile(path).isEmpty())
            return path;
    return QString();
}

AutomaticBackupResult RunDailyBackup(
    const QString& databasePath, const QDateTime& now, int keep, const CopyProgress& progress)
{
    AutomaticBackupResult result;
    if (QFileInfo(automaticBackupFolder(databasePath)).isDir())
        removeStaleParts(automaticBackupFolder(databasePath), now);
    const QRegularExpression pattern = backupNamePattern(databasePath);
    const QString today = now.toString(QStringLiteral("yyyyMMdd"));
    const QStringList existing = automaticBackups(databasePath);
    for (const QString& path : existing) {
        // Any automatic copy dated today counts, even one another run made; manual copies do not.
        if (pattern.match(QFileInfo(path).fileName()).captured(1) == today) {
            result.outcome = AutomaticBackupResult::Outcome::AlreadyToday;
            result.file = path;
            return result;
        }
    }

    const QString folder = automaticBackupFolder(databasePath);
    // mkpath also returns true when the folder already exists.
    if (!QDir().mkpath(folder)) {
        result.message = QStringLiteral("无法建立备份文件夹 %1").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    // Tightens the folder and existing copies before the new copy is written.
    keepBackupsPrivate(databasePath);
    const QString file = QDir(folder).filePath(automaticBackupName(databasePath, now));
    // The same `now` is passed on, so a server backup records the time its name carries.
    const QString error = BackupDatabase(databasePath, file, progress, now);
    if (!error.isEmpty()) {
        result.message = error;
        // The database is checked only when the copy failed, to tell damage from other causes.
        result.damage = damageOf(databasePath);
        return result;
    }
    result.outcome = AutomaticBackupResult::Outcome::Made;
    result.file = file;

    const QStringList all = automaticBackups(databasePath);
    // `all` is oldest first, so the first size−keep entries go: with keep 30 and 32 copies,
    // entries 0 and 1.
    for (qsizetype i = 0; i + keep < all.size(); ++i) {
        // Never the copy just made, whatever the names of older ones say.
        if (all[i] == file)
            continue;
        // A copy that cannot be removed is kept silently and not listed in `removed`.
        if (QFile::remove(all[i]))
            result.removed << all[i];
    }
    return result;
}

QString dailyBackupWorkstation(Database& db)
{
    return clinicSetting(db, kDailyBackupWorkstationSetting);
}

void setDailyBackupWorkstation(Database& db, const QString& hostName)
{
    setClinicSetting(db, kDailyBackupWorkstationSetting, hostName);
}

QString thisWorkstationName()
{
    return QSysInfo::machineHostName();
}

bool takesDailyBackupHere(const QString& location, Database& db, const QString& workstation)
{
    if (!Database::isServerLocation(location))
        return true;
    const QString named = dailyBackupWorkstation(db);
    // An empty setting means no workstation takes it; host names compare without regard to case.
    return !named.isEmpty() && named.compare(workstation, Qt::CaseInsensitive) == 0;
}

std::optional<QDateTime> newestBackupTime(const QString& location, Database& db)
{
    if (Database::isServerLocation(location)) {
        const QDateTime recorded = newestRecordedBackup(db);
        if (!recorded.isValid())
            return std::nullopt;
        return recorded;
    }
    const QList<std::pair<QString, QString>> copies = datedBackupsNewestFirst(location);
    if (copies.isEmpty())
        return std::nullopt;
    // Parses the concatenated name key; digits that form no real date or time, such as month 13,
    // yield nothing.
    const QDateTime when = QDateTime::fromString(copies.first().first, QStringLiteral("yyyyMMddHHmmss"));
    if (!when.isValid())
        return std::nullopt;
    return when;
}

QString backupReminderText(
    const std::optional<QDateTime>& newest, const QDateTime& now, bool server, const QString& dailyWorkstation)
{
    // A newest time in the future gives a negative secsTo and therefore no reminder.
    if (newest && newest->secsTo(now) <= kBackupReminderSeconds)
        return QString();
    // daysTo counts calendar days: a copy at 08:00 on day D seen at 09:00 on day D+2 reads 2 days.
    QString text = newest ? QStringLiteral("本诊所数据最新的备份是 %1 做的，已经 %2 天没有备份了。")
                                .arg(newest->toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                                .arg(newest->daysTo(now))
                          : QStringLiteral("本诊所的数据还没有备份。");
    // The advice depends on the kind of location and, for a server, on whether a workstation is
    // named.
    if (!server)
        text += QStringLiteral("\n每天第一次登录时会自动备份；请检查备份文件夹是否可写、磁盘是否已满，"
                               "或用“数据维护→备份数据库…”备份一次。");
    else if (dailyWorkstation.isEmpty())
        text += QStringLiteral("\n还没有指定做每日自动备份的工作站。请管理员在要保存备份的电脑上登录，"
                               "用“数据维护→由本机每日备份”指定，或用“数据维护→备份数据库…”备份一次。");
    else
        text += QStringLiteral("\n每日自动备份由工作站 %1 在每天第一次登录时做；请在那台电脑上登录一次，"
                               "或用“数据维护→备份数据库…”备份一次。")
                    .arg(dailyWorkstation);
    return text;
}

} // namespace clinic
