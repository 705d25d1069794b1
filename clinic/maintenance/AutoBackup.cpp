#include "clinic/maintenance/AutoBackup.h"

#include "clinic/maintenance/BackupOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace clinic {

namespace {

QRegularExpression backupNamePattern(const QString& databasePath)
{
    return QRegularExpression(QStringLiteral("^%1-(\\d{8})-(\\d{6})\\.db$")
                                  .arg(QRegularExpression::escape(QFileInfo(databasePath).completeBaseName())));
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

AutomaticBackupResult RunDailyBackup(
    const QString& databasePath, const QDateTime& now, int keep, const CopyProgress& progress)
{
    AutomaticBackupResult result;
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
    const QString file = QDir(folder).filePath(automaticBackupName(databasePath, now));
    const QString error = BackupDatabase(databasePath, file, progress);
    if (!error.isEmpty()) {
        result.message = error;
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
