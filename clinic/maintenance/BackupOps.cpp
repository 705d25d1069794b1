#include "clinic/maintenance/BackupOps.h"

#include "clinic/common/PrivateFiles.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/ClinicSettings.h"
#include "clinic/transfer/ClinicTransfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace clinic {

namespace {

qint64 count(Database& db, const QString& sql)
{
    return db.scalar(sql).toLongLong();
}

// Writes a new single-file database at path (which must not exist) holding
// the source's pages. False when progress stopped it; the file is then gone.
bool writeDatabaseFile(Database& source, const QString& path, const CopyProgress& progress)
{
    try {
        Database copy = Database::create(path);
        makeOwnerOnly(path); // a copy of patients' data, like the database
        if (!copyDatabaseOnline(source, copy, progress)) {
            copy = Database::openInMemory();
            removeDatabaseFile(path);
            return false;
        }
        // The copy inherits the source's journal mode; a backup is one file.
        copy.scalar(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (...) {
        removeDatabaseFile(path);
        throw;
    }
    return true;
}

// True when the engine's quick check finds damage in the file's pages.
bool isDamaged(Database& db)
{
    try {
        const RowSet rows = db.query(QStringLiteral("PRAGMA quick_check"));
        return rows.rows.size() != 1 || rows.rows.front().at(0).toString() != QLatin1String("ok");
    } catch (const DatabaseError& e) {
        return isDamageError(e);
    }
}

QString joinProblems(const QStringList& problems)
{
    const int shown = 10;
    QStringList lines = problems.mid(0, shown);
    if (problems.size() > shown)
        lines << QStringLiteral("……另有 %1 个问题").arg(problems.size() - shown);
    return lines.join(QLatin1Char('\n'));
}

// A copy's progress in rows, as the page-copy progress a window follows.
TransferProgress rowProgress(const CopyProgress& progress)
{
    if (!progress)
        return {};
    return [progress](const TransferStep& step) { return progress(step.rows, step.total); };
}

const QString kBackupTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A server clinic written as a new clinic file at destinationPath (an
// existing file there is replaced only by a good copy).
QString backupServerClinic(const QString& location, const QString& destinationPath, const CopyProgress& progress)
{
    const TransferResult copied = writeClinicFile(location, destinationPath, rowProgress(progress), true);
    if (!copied.ok())
        return copied.error == transferCancelledText() ? backupCancelledText()
                                                       : QStringLiteral("备份失败：%1").arg(copied.error);
    return QString();
}

} // namespace

QDateTime newestRecordedBackup(Database& db)
{
    if (db.tableColumns(QStringLiteral("设置项表")).isEmpty())
        return QDateTime();
    return QDateTime::fromString(clinicSetting(db, kNewestBackupSetting), kBackupTimeFormat);
}

void recordBackupTime(Database& db, const QDateTime& when)
{
    setClinicSetting(db, kNewestBackupSetting, when.toString(kBackupTimeFormat));
}

DatabaseSummary SummarizeDatabase(Database& db)
{
    DatabaseSummary s;
    s.drugs = count(db, QStringLiteral("select count(*) from 药品表"));
    s.prescriptions = count(db, QStringLiteral("select count(*) from 药方主表 where 单据号 is not null"));
    s.templates = count(db, QStringLiteral("select count(*) from 药方主表 where 单据号 is null"));
    s.records = count(db, QStringLiteral("select count(*) from 病历表"));
    s.newestPrescription
        = db.scalar(QStringLiteral("select max(日期) from 药方主表 where 单据号 is not null")).toString();
    return s;
}

QStringList CheckDatabaseFile(const QString& path, IntegrityCheck depth)
{
    // A folder, a FIFO, a text or another program's database: one sentence.
    // A clinic file lacking tables is listed below, table by table.
    const QString notClinic = notAClinicFileText(path, true);
    if (!notClinic.isEmpty())
        return {notClinic};
    try {
        // Read-only, so that a backup on write-protected media can be checked.
        Database db = Database::openReadOnly(path);
        return checkClinicDatabase(db, depth);
    } catch (const DatabaseError& e) {
        return {e.message()};
    }
}

QString backupCancelledText()
{
    return QStringLiteral("备份已取消。");
}

QString BackupDatabase(
    const QString& databasePath, const QString& destinationPath, const CopyProgress& progress, const QDateTime& now)
{
    if (Database::isServerLocation(databasePath)) {
        const QString error = backupServerClinic(databasePath, destinationPath, progress);
        if (error.isEmpty()) {
            // The backup stands; a time that cannot be recorded only leaves
            // the reminder of an old backup showing.
            try {
                Database db = Database::open(databasePath);
                recordBackupTime(db, now.isValid() ? now : QDateTime::currentDateTime());
            } catch (const DatabaseError&) { }
        }
        return error;
    }
    if (QFileInfo(destinationPath).absoluteFilePath() == QFileInfo(databasePath).absoluteFilePath())
        return QStringLiteral("备份文件不能是数据库文件本身。");
    const QString notClinic = notAClinicFileText(databasePath);
    if (!notClinic.isEmpty())
        return QStringLiteral("备份失败：%1").arg(notClinic);
    const QString notAFile = notAFileText(destinationPath, QStringLiteral("可以写入的文件"));
    if (!notAFile.isEmpty())
        return QStringLiteral("备份失败：%1").arg(notAFile);
    const QString temporary = destinationPath + QStringLiteral(".part");
    removeDatabaseFile(temporary);
    try {
        Database source = Database::open(databasePath);
        if (!writeDatabaseFile(source, temporary, progress))
            return backupCancelledText();
    } catch (const DatabaseError& e) {
        return QStringLiteral("备份失败：%1").arg(e.message());
    }
    const QStringList problems = CheckDatabaseFile(temporary, IntegrityCheck::Quick);
    if (!problems.isEmpty()) {
        removeDatabaseFile(temporary);
        return QStringLiteral("备份失败，复制出的文件未通过检查：\n%1").arg(joinProblems(problems));
    }
    const QString moveError = replaceInPlace(temporary, destinationPath);
    if (!moveError.isEmpty()) {
        removeDatabaseFile(temporary);
        return QStringLiteral("备份失败：%1").arg(moveError);
    }
    return QString();
}

RestorePreview InspectRestore(const QString& backupPath, const QString& databasePath)
{
    RestorePreview preview;
    // What is restored onto is replaced by name: only a clinic file (a
    // missing, empty or damaged one included, even one that no longer opens
    // at all, which is kept aside byte for byte) may be; not a folder, a
    // device, a FIFO, a link to one, nor another program's database.
    switch (const ClinicFileCheck target = inspectClinicFile(databasePath); target.kind) {
    case ClinicFileKind::NotAFile:
    case ClinicFileKind::Foreign:
        preview.targetProblem = target.problem;
        return preview;
    default:
        break;
    }
    if (!Database::isServerLocation(databasePath)
        && QFileInfo(backupPath).canonicalFilePath() == QFileInfo(databasePath).canonicalFilePath()
        && QFileInfo::exists(backupPath)) {
        preview.problems << QStringLiteral("所选文件就是当前数据库。");
        return preview;
    }
    preview.problems = CheckDatabaseFile(backupPath);
    if (preview.problems.isEmpty()) {
        try {
            Database backup = Database::openReadOnly(backupPath);
            preview.backup = SummarizeDatabase(backup);
        } catch (const DatabaseError& e) {
            preview.problems << e.message();
        }
    }
    try {
        Database current = Database::open(databasePath);
        preview.current = SummarizeDatabase(current);
    } catch (const DatabaseError& e) {
        preview.currentProblem = e.message();
    }
    return preview;
}

QString comparisonText(const RestorePreview& preview)
{
    const auto figure = [](qint64 n) { return QString::number(n); };
    const auto date = [](const QString& d) { return d.isEmpty() ? QStringLiteral("（无）") : d; };
    const bool current = preview.currentProblem.isEmpty();
    const auto row = [&](const QString& label, const QString& backup, const QString& now) {
        return QStringLiteral("%1　备份：%2　　当前：%3\n").arg(label, backup, current ? now : QStringLiteral("—"));
    };
    QString text;
    text += row(QStringLiteral("药品数　　　"), figure(preview.backup.drugs), figure(preview.current.drugs));
    text += row(
        QStringLiteral("处方数　　　"), figure(preview.backup.prescriptions), figure(preview.current.prescriptions));
    text += row(QStringLiteral("药方库药方数"), figure(preview.backup.templates), figure(preview.current.templates));
    text += row(QStringLiteral("病历数　　　"), figure(preview.backup.records), figure(preview.current.records));
    text += row(QStringLiteral("最新处方日期"), date(preview.backup.newestPrescription),
        date(preview.current.newestPrescription));
    if (!current)
        text += QStringLiteral("当前数据库无法读取：%1\n").arg(preview.currentProblem);
    return text;
}

QString keptCopyPath(const QString& databasePath, const QDateTime& now)
{
    const QString base = databasePath + QStringLiteral(".恢复前-") + now.toString(QStringLiteral("yyyyMMddHHmmss"));
    QString path = base;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral("-%1").arg(n);
    return path;
}

QString keptServerCopyPath(const QString& backupPath, const QString& location, const QDateTime& now)
{
    const QString base = QFileInfo(backupPath)
                             .absoluteDir()
                             .filePath(Database::serverDatabaseName(location) + QStringLiteral(".恢复前-")
                                 + now.toString(QStringLiteral("yyyyMMddHHmmss")));
    QString path = base + QStringLiteral(".db");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral("-%1.db").arg(n);
    return path;
}

QString databaseInUseText(const QString& databasePath, const QStringList& others)
{
    if (Database::isServerLocation(databasePath)) {
        const QString who
            = others.isEmpty() ? QString() : QStringLiteral("（%1）").arg(others.join(QStringLiteral("、")));
        return QStringLiteral("另有 %1 个 Mazurel 正在使用服务器上的诊所数据库 %2%3。\n"
                              "请先关闭其他电脑上的 Mazurel，再恢复数据库。")
            .arg(std::max<qsizetype>(1, others.size()))
            .arg(Database::serverDatabaseName(databasePath), who);
    }
    return QStringLiteral("另一个 Mazurel 正在使用数据库文件 %1。\n请先关闭其他电脑或窗口中的 Mazurel，再恢复数据库。")
        .arg(QDir::toNativeSeparators(QFileInfo(databasePath).absoluteFilePath()));
}

namespace {

// A restore onto a server clinic, after the backup passed its checks.
RestoreResult restoreServerClinic(
    const QString& backupPath, const QString& location, const QDateTime& now, const CopyProgress& progress)
{
    RestoreResult result;
    // 1. Keep the server's current data as a clinic file beside the backup.
    const QString kept = keptServerCopyPath(backupPath, location, now);
    const TransferResult keptCopy = writeClinicFile(location, kept);
    if (!keptCopy.ok()) {
        result.error = QStringLiteral("无法保留当前数据，没有恢复：%1").arg(keptCopy.error);
        return result;
    }
    result.keptAs = kept;
    // 2. The backup's rows replace the server's in one transaction.
    const TransferResult replaced = replaceServerClinic(backupPath, location, rowProgress(progress));
    if (!replaced.ok()) {
        result.error = replaced.error == transferCancelledText()
            ? QStringLiteral("恢复已取消，数据库保持原样。")
            : QStringLiteral("恢复失败，数据库保持原样：%1").arg(replaced.error);
        return result;
    }
    // 3. Check what is now there.
    try {
        Database restored = Database::open(location);
        const QStringList problems = checkClinicDatabase(restored);
        if (!problems.isEmpty())
            result.error = QStringLiteral("恢复后的数据库未通过检查：\n%1\n原数据保存在 %2")
                               .arg(joinProblems(problems), QDir::toNativeSeparators(kept));
    } catch (const DatabaseError& e) {
        result.error = QStringLiteral("恢复后的数据库无法检查：%1\n原数据保存在 %2")
                           .arg(e.message(), QDir::toNativeSeparators(kept));
    }
    return result;
}

} // namespace

RestoreResult RestoreDatabase(
    const QString& backupPath, const QString& databasePath, const QDateTime& now, const CopyProgress& progress)
{
    RestoreResult result;
    const RestorePreview preview = InspectRestore(backupPath, databasePath);
    if (!preview.targetProblem.isEmpty()) {
        result.error = QStringLiteral("%1\n没有恢复，什么都没有改动。").arg(preview.targetProblem);
        return result;
    }
    if (!preview.problems.isEmpty()) {
        result.error = QStringLiteral("备份文件不可用，当前数据库没有改动：\n%1").arg(joinProblems(preview.problems));
        return result;
    }
    if (Database::isServerLocation(databasePath))
        return restoreServerClinic(backupPath, databasePath, now, progress);
    // The backup is only read: it may lie on write-protected media.
    Database backup = Database::openReadOnly(backupPath);

    // 1. Keep the current database.
    std::optional<Database> current;
    if (QFileInfo::exists(databasePath)) {
        try {
            current.emplace(Database::open(databasePath));
            // A damaged file is kept byte for byte, not copied page by page
            // (a copy may fail on the damage or lose what could be saved).
            if (isDamaged(*current))
                current.reset();
        } catch (const DatabaseError&) {
            // Not a database any more: the file itself is kept, as it is.
        }
        const QString kept = keptCopyPath(databasePath, now);
        if (current) {
            try {
                writeDatabaseFile(*current, kept, {});
            } catch (const DatabaseError& e) {
                result.error = QStringLiteral("无法保留当前数据库，没有恢复：%1").arg(e.message());
                return result;
            }
        } else {
            QString error = replaceInPlace(databasePath, kept);
            // A log left beside an unreadable file belongs to it, not to the new one.
            for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-journal")})
                if (error.isEmpty() && QFileInfo::exists(databasePath + suffix))
                    error = replaceInPlace(databasePath + suffix, kept + suffix);
            QFile::remove(databasePath + QStringLiteral("-shm"));
            if (!error.isEmpty()) {
                result.error = QStringLiteral("无法保留当前数据库，没有恢复：%1").arg(error);
                return result;
            }
            makeDatabaseOwnerOnly(kept);
        }
        result.keptAs = kept;
    }

    // 2. Write the backup's content.
    try {
        if (current) {
            // With the classic journal the copy may change the page size and
            // the file stays one file; the program returns it to write-ahead
            // logging when it next opens it. Another connection (not a copy
            // of Mazurel) may refuse the switch; the copy then goes through the log.
            try {
                current->scalar(QStringLiteral("PRAGMA journal_mode=DELETE"));
            } catch (const DatabaseError&) { }
            if (!copyDatabaseOnline(backup, *current, progress)) {
                result.error = QStringLiteral("恢复已取消，数据库保持原样。");
                return result;
            }
            current.reset();
        } else {
            const QString temporary = databasePath + QStringLiteral(".part");
            removeDatabaseFile(temporary);
            QString error = writeDatabaseFile(backup, temporary, progress) ? QString() : QStringLiteral("已取消");
            if (error.isEmpty())
                error = replaceInPlace(temporary, databasePath);
            if (!error.isEmpty()) {
                removeDatabaseFile(temporary);
                result.error = QStringLiteral("恢复失败：%1\n原文件保存在 %2").arg(error, result.keptAs);
                return result;
            }
        }
    } catch (const DatabaseError& e) {
        result.error = current || result.keptAs.isEmpty()
            ? QStringLiteral("恢复失败，数据库保持原样：%1").arg(e.message())
            : QStringLiteral("恢复失败：%1\n原文件保存在 %2").arg(e.message(), result.keptAs);
        return result;
    }

    // 3. Check what is now there.
    const QStringList problems = CheckDatabaseFile(databasePath, IntegrityCheck::Quick);
    if (!problems.isEmpty()) {
        result.error = QStringLiteral("恢复后的数据库未通过检查：\n%1\n原数据库保存在 %2")
                           .arg(joinProblems(problems), QDir::toNativeSeparators(result.keptAs));
        return result;
    }
    // 4. A backup made before the current schema gets what the schema added
    // (the stock ledger with its opening rows), as opening it would give.
    try {
        Database restored = Database::open(databasePath);
        upgradeClinicSchema(restored);
    } catch (const DatabaseError& e) {
        result.error = QStringLiteral("恢复后的数据库升级失败：%1\n原数据库保存在 %2")
                           .arg(e.message(), QDir::toNativeSeparators(result.keptAs));
    }
    return result;
}

} // namespace clinic
