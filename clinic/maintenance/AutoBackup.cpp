#include "clinic/maintenance/AutoBackup.h"

#include "clinic/maintenance/BackupOps.h"

#include "clinic/common/PrivateFiles.h"
#include "clinic/db/ClinicSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace clinic {

namespace {

QRegularExpression backupNamePattern(const QString& databasePath)
{
    return QRegularExpression(QStringLiteral("^%1-(\\d{8})-(\\d{6})\\.db$")
                                  .arg(QRegularExpression::escape(QFileInfo(databasePath).completeBaseName())));
}

const QString kManualMark = QStringLiteral("手动");

QRegularExpression manualNamePattern(const QString& databasePath)
{
    return QRegularExpression(
        QStringLiteral("^%1-%2-(\\d{8})-(\\d{6})\\.db$")
            .arg(QRegularExpression::escape(QFileInfo(databasePath).completeBaseName()), kManualMark));
}

// Removes what a killed copy left in the folder: "<name>.part" and the
// engine's files beside it, when they are clearly older than this run.
void removeStaleParts(const QString& folder, const QDateTime& now)
{
    static const QRegularExpression part(QStringLiteral("\\.part(-wal|-shm|-journal)?$"));
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files)) {
        if (part.match(info.fileName()).hasMatch() && info.lastModified().secsTo(now) > kStalePartSeconds)
            QFile::remove(info.absoluteFilePath());
    }
}

// The backup folder, the copies in it and the copies kept by restores
// beside the database are their owner's only (also those made before).
void keepBackupsPrivate(const QString& databasePath)
{
    makeFolderOwnerOnly(automaticBackupFolder(databasePath));
    for (const QString& path : backupsNewestFirst(databasePath))
        makeOwnerOnly(path);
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
        if (isDamageError(e))
            return {e.message()};
        return {};
    }
}

} // namespace

QString automaticBackupFolder(const QString& databasePath)
{
    return QFileInfo(databasePath).absoluteDir().filePath(QStringLiteral("backup"));
}

QString automaticBackupName(const QString& databasePath, const QDateTime& when)
{
    return QStringLiteral("%1-%2.db")
        .arg(QFileInfo(databasePath).completeBaseName(), when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString manualBackupName(const QString& databasePath, const QDateTime& when)
{
    return QStringLiteral("%1-%2-%3.db")
        .arg(QFileInfo(databasePath).completeBaseName(), kManualMark, when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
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

QStringList backupsNewestFirst(const QString& databasePath)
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
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
    QStringList paths;
    for (const auto& [when, path] : found)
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
        if (pattern.match(QFileInfo(path).fileName()).captured(1) == today) {
            result.outcome = AutomaticBackupResult::Outcome::AlreadyToday;
            result.file = path;
            return result;
        }
    }

    const QString folder = automaticBackupFolder(databasePath);
    if (!QDir().mkpath(folder)) {
        result.message = QStringLiteral("无法建立备份文件夹 %1").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    keepBackupsPrivate(databasePath);
    const QString file = QDir(folder).filePath(automaticBackupName(databasePath, now));
    const QString error = BackupDatabase(databasePath, file, progress);
    if (!error.isEmpty()) {
        result.message = error;
        result.damage = damageOf(databasePath);
        return result;
    }
    result.outcome = AutomaticBackupResult::Outcome::Made;
    result.file = file;

    const QStringList all = automaticBackups(databasePath);
    for (qsizetype i = 0; i + keep < all.size(); ++i) {
        // Never the copy just made, whatever the names of older ones say.
        if (all[i] == file)
            continue;
        if (QFile::remove(all[i]))
            result.removed << all[i];
    }
    return result;
}

} // namespace clinic
