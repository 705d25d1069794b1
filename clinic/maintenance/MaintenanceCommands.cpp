/*
 * Carries out the clinic's maintenance commands: manual backup, restore, check, the automatic
 * daily backup and choosing which workstation makes it. Each command starts from databasePath(),
 * then calls the BackupOps and AutoBackup functions while a CopyProgressBar shows progress. A
 * restore, whether chosen by the administrator or offered after the daily backup finds damage,
 * always goes through replaceDatabase. That function takes the exclusive use lock, asks the user,
 * closes every window and then the data module's connection, and only then calls RestoreDatabase.
 * Of these commands, only the restore paths can return true, meaning the user must log in again.
 */
#include "clinic/maintenance/MaintenanceCommands.h"

#include "clinic/common/MdiWindows.h"
#include "clinic/common/PrivateFiles.h"
#include "clinic/db/TDM.h"
#include "clinic/maintenance/AutoBackup.h"
#include "clinic/maintenance/BackupOps.h"
#include "clinic/maintenance/DatabaseUseLock.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/users/AccountOps.h"
#include "clinic/users/AdministratorRights.h"
#include "platform/widgets/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <memory>

using namespace clinic;

namespace {

// Filter for the open and save dialogs: database files first, all files second.
const QString kFilter = QStringLiteral("数据库文件 (*.db);;所有文件 (*)");

// The clinic's data: the file's full path, or the server location as it is.
QString databasePath()
{
    // A file location is made absolute, so the lock file, the kept copy and the backup folder
    // built from it name the same place whatever the working directory; a server location is left
    // as given.
    const QString location = TDM::instance().databaseFile();
    if (Database::isServerLocation(location))
        return location;
    return QFileInfo(location).absoluteFilePath();
}

// A progress bar that shows itself when a copy takes more than a moment.
class CopyProgressBar
{
public:
    CopyProgressBar(QWidget* parent, const QString& label, bool cancellable)
        : m_dialog(label, cancellable ? QStringLiteral("取消") : QString(), 0, 100, parent)
    {
        m_dialog.setObjectName(QStringLiteral("CopyProgress"));
        m_dialog.setWindowTitle(QStringLiteral("数据维护"));
        m_dialog.setWindowModality(Qt::WindowModal);
        // The dialog appears only when the copy is still running after 400 ms, so quick copies
        // show nothing.
        m_dialog.setMinimumDuration(400);
        m_dialog.setAutoClose(true);
        m_dialog.setValue(0);
    }
    CopyProgress callback()
    {
        // The callback captures this, so each caller keeps the bar in a block that ends right
        // after the copy; the dialog is closed before any message box opens.
        return [this](qint64 copied, qint64 total) {
            // Percent done, for example 250 of 1000 pages gives 25; a total of 0 shows as complete
            // instead of dividing by zero.
            m_dialog.setValue(total > 0 ? int(copied * 100 / total) : 100);
            // Returning false asks the copy to stop; BackupDatabase then returns
            // backupCancelledText().
            return !m_dialog.wasCanceled();
        };
    }

private:
    QProgressDialog m_dialog;
};

// The running program's own lock, or one for this restore only (tests).
class ExclusiveUse
{
public:
    // Reuses the program's own lock when there is one, so the restore converts it instead of
    // adding a second lock, which would count as another user.
    explicit ExclusiveUse(const QString& path)
    {
        m_lock = DatabaseUseLock::heldByProgram();
        if (!m_lock) {
            m_own = std::make_unique<DatabaseUseLock>(path);
            m_lock = m_own.get();
        }
    }
    ~ExclusiveUse()
    {
        // Only the program's lock is handed back as shared; a lock owned here is released by its
        // own destructor.
        if (!m_own)
            m_lock->downgradeToShared();
    }
    bool take() { return m_lock->lockExclusive(); }
    QString error() const { return m_lock->errorText(); }
    QStringList others() { return m_lock->otherUsers(); }

private:
    DatabaseUseLock* m_lock = nullptr;
    std::unique_ptr<DatabaseUseLock> m_own;
};

} // namespace

void BackupDatabaseCommand(QWidget* parent)
{
    const QString source = databasePath();
    // A name of its own, so that the rotation of the automatic copies never removes it.
    const QString suggested
        = QDir(automaticBackupFolder(source)).filePath(manualBackupName(source, QDateTime::currentDateTime()));
    // The folder is created and made owner-only before the dialog opens in it.
    QDir().mkpath(automaticBackupFolder(source));
    makeFolderOwnerOnly(automaticBackupFolder(source));
    const QString destination = Messages::saveFileName(parent, QStringLiteral("备份数据库"), suggested, kFilter);
    if (destination.isEmpty())
        return;
    QString error;
    {
        CopyProgressBar progress(parent, QStringLiteral("正在备份数据库…"), true);
        error = BackupDatabase(source, destination, progress.callback());
    }
    // A cancelled backup is not reported as an error.
    if (error == backupCancelledText())
        return;
    if (!error.isEmpty()) {
        Messages::showError(parent, error);
        return;
    }
    Messages::show(parent, QStringLiteral("数据库已备份到：\n%1").arg(QDir::toNativeSeparators(destination)),
        QStringLiteral("备份数据库"));
}

namespace {

// Replaces the database with the backup once the user agrees: refused while
// another copy uses the file; every window and the data module's connection
// are closed first. True when the database was replaced: the user must
// then log in again.
bool replaceDatabase(QWidget* parent, const QString& backup, const QString& target, const QDateTime& now,
    const QString& title, const QString& question)
{
    // The lock is taken before the question, so the user is not asked about a restore that would
    // be refused. An empty errorText means another user holds the lock, and those users are then
    // named.
    ExclusiveUse use(target);
    if (!use.take()) {
        Messages::showError(parent, use.error().isEmpty() ? databaseInUseText(target, use.others()) : use.error());
        return false;
    }
    // "否" is the default: Enter never replaces the database.
    if (Messages::ask(parent, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return false;
    // Windows are closed before the connection, since open windows may still use it; if one
    // refuses, nothing is restored and the lock goes back to shared.
    if (!closeAllMdiChildren()) {
        Messages::show(parent, QStringLiteral("有窗口未能关闭，没有恢复。请先关闭所有窗口再恢复数据库。"));
        return false;
    }
    // RestoreDatabase expects that this process has no connection of its own open on the database.
    TDM::instance().closeConnection();

    RestoreResult result;
    {
        CopyProgressBar progress(parent, QStringLiteral("正在恢复数据库…"), false);
        result = RestoreDatabase(backup, target, now, progress.callback());
    }
    if (!result.error.isEmpty()) {
        Messages::showError(parent, result.error);
        return false;
    }
    Messages::show(parent,
        QStringLiteral("数据库已恢复。原数据库保存为：\n%1\n\n请重新登录。")
            .arg(QDir::toNativeSeparators(result.keptAs)),
        QStringLiteral("恢复数据库"));
    return true;
}

QString problemLines(const QStringList& problems)
{
    // At most ten lines: 13 problems, for example, give ten lines plus "……另有 3 个问题".
    QStringList lines = problems.mid(0, 10);
    if (problems.size() > 10)
        lines << QStringLiteral("……另有 %1 个问题").arg(problems.size() - 10);
    return lines.join(QLatin1Char('\n'));
}

// The daily backup found the database itself damaged: say so and offer the
// newest backup that passes its check.
bool offerRestoreOfDamagedDatabase(
    QWidget* parent, const QString& target, const QStringList& damage, const QDateTime& now)
{
    const QString damageText = QStringLiteral("数据库文件 %1 已损坏，今天的自动备份没有做。\n检查发现：\n%2")
                                   .arg(QDir::toNativeSeparators(target), problemLines(damage));
    bool administrator = false;
    // A damaged file may fail to yield the users; the user is then treated as not an
    // administrator.
    try {
        administrator = HasAdministratorRights(TDM::instance().ADOmain(), programValues().CurrentUserID);
    } catch (const DatabaseError&) {
        // The users cannot be read from the damaged file: the restore is left to the administrator.
    }
    if (!administrator) {
        Messages::showError(parent,
            QStringLiteral("%1\n\n请不要再往这个数据库里保存，并请管理员（%2）登录后用“恢复数据库…”从备份恢复。")
                .arg(damageText, kAdministratorLogin));
        return false;
    }
    // Looks in the automatic backup folder for the newest backup that passes its check; empty when
    // there is none.
    const QString backup = NewestUsableBackup(target);
    if (backup.isEmpty()) {
        Messages::showError(parent,
            QStringLiteral("%1\n\n备份文件夹 %2 中没有可用的备份。请不要再往这个数据库里保存，"
                           "用“恢复数据库…”从其他地方的备份恢复，或请人修复这个文件。")
                .arg(damageText, QDir::toNativeSeparators(automaticBackupFolder(target))));
        return false;
    }
    // Used here only for the side-by-side figures; RestoreDatabase checks the backup again before
    // touching anything.
    const RestorePreview preview = InspectRestore(backup, target);
    const QString question
        = QStringLiteral("%1\n\n可以用最新的可用备份恢复：\n%2\n\n%3\n"
                         "这个备份之后保存的处方、病历和其他修改都会丢失。\n"
                         "损坏的文件将保留为 %4。\n所有窗口将关闭，恢复后需重新登录。\n\n是否现在恢复？")
              .arg(damageText, QDir::toNativeSeparators(backup), comparisonText(preview),
                  QFileInfo(keptCopyPath(target, now)).fileName());
    // True only when the damaged database was replaced.
    return replaceDatabase(parent, backup, target, now, QStringLiteral("数据库已损坏"), question);
}

} // namespace

bool RestoreDatabaseCommand(QWidget* parent, const QDateTime& now)
{
    if (!requireAdministrator(parent, QStringLiteral("恢复数据库")))
        return false;
    const QString target = databasePath();
    const QString backup = Messages::openFileName(
        parent, QStringLiteral("恢复数据库：选择备份文件"), automaticBackupFolder(target), kFilter);
    if (backup.isEmpty())
        return false;

    // A location that cannot be restored onto at all is refused before any lock is taken or
    // question asked.
    const RestorePreview preview = InspectRestore(backup, target);
    if (!preview.targetProblem.isEmpty()) {
        Messages::showError(parent, QStringLiteral("%1\n没有恢复，什么都没有改动。").arg(preview.targetProblem));
        return false;
    }
    if (!preview.problems.isEmpty()) {
        Messages::showError(parent,
            QStringLiteral("这个文件不能用来恢复，当前数据库没有改动：\n%1")
                .arg(preview.problems.mid(0, 10).join(QLatin1Char('\n'))));
        return false;
    }
    // A file is kept beside itself; a server's data is first backed up
    // into a file beside the chosen backup.
    const QString kept = Database::isServerLocation(target)
        ? QStringLiteral("恢复前，服务器上现在的数据将先备份为 %1")
              .arg(QDir::toNativeSeparators(keptServerCopyPath(backup, target, now)))
        : QStringLiteral("恢复后当前数据库将保存为 %1").arg(QFileInfo(keptCopyPath(target, now)).fileName());
    const QString question
        = QStringLiteral("备份文件：%1\n\n%2\n%3。\n所有窗口将关闭，恢复后需重新登录。\n\n是否继续？")
              .arg(QDir::toNativeSeparators(backup), comparisonText(preview), kept);
    return replaceDatabase(parent, backup, target, now, QStringLiteral("用备份替换当前数据库？"), question);
}

void CheckDatabaseCommand(QWidget* parent)
{
    const QString path = databasePath();
    // Runs the full integrity check (the default depth), so it can take a while on a large file.
    const QStringList problems = CheckDatabaseFile(path);
    if (!problems.isEmpty()) {
        // Up to twenty problems are shown here, with a count of the rest.
        QStringList lines = problems.mid(0, 20);
        if (problems.size() > 20)
            lines << QStringLiteral("……另有 %1 个问题").arg(problems.size() - 20);
        Messages::showError(parent,
            QStringLiteral("数据库检查发现问题（%1）：\n%2\n\n请用“恢复数据库…”从备份恢复。")
                .arg(QDir::toNativeSeparators(path), lines.join(QLatin1Char('\n'))));
        return;
    }
    // The file is opened for the figures only after the check has passed.
    Database db = Database::open(path);
    const DatabaseSummary s = SummarizeDatabase(db);
    Messages::show(parent,
        QStringLiteral(
            "数据库正常：%1\n完整性检查通过，表和字段齐全。\n\n药品 %2 种，处方 %3 张，药方库药方 %4 个，病历 %5 份。\n最新处方日期：%6")
            .arg(QDir::toNativeSeparators(path))
            .arg(s.drugs)
            .arg(s.prescriptions)
            .arg(s.templates)
            .arg(s.records)
            .arg(s.newestPrescription.isEmpty() ? QStringLiteral("（无）") : s.newestPrescription),
        QStringLiteral("检查数据库"));
}

namespace {

// The reminder of an old newest backup, or the empty text; nothing when the
// database cannot be read (the work that follows reports that).
QString reminderOfOldBackup(const QString& location, const QDateTime& now)
{
    try {
        Database& db = TDM::instance().ADOmain();
        const bool server = Database::isServerLocation(location);
        // On a server the reminder also names the workstation that makes the daily backup.
        return backupReminderText(
            newestBackupTime(location, db), now, server, server ? dailyBackupWorkstation(db) : QString());
    } catch (const DatabaseError&) {
        return QString();
    }
}

} // namespace

bool RunAutomaticBackup(QWidget* parent, const QDateTime& now, const QString& workstation)
{
    const QString location = databasePath();
    bool here = true;
    try {
        // The stored setting and this workstation's name decide whether the daily backup is made
        // here.
        here = takesDailyBackupHere(location, TDM::instance().ADOmain(), workstation);
    } catch (const DatabaseError&) {
        // The setting cannot be read: a file is backed up all the same (its
        // copy finds out what is wrong), a server by its own workstation.
        here = !Database::isServerLocation(location);
    }
    AutomaticBackupResult result;
    if (here) {
        CopyProgressBar progress(parent, QStringLiteral("正在自动备份数据库…"), false);
        result = RunDailyBackup(location, now, kKeptAutomaticBackups, progress.callback());
    }
    // When the backup was not taken here, or did not fail, only the reminder of an old newest
    // backup may follow, and the result is always false.
    if (!here || result.outcome != AutomaticBackupResult::Outcome::Failed) {
        const QString reminder = reminderOfOldBackup(location, now);
        if (!reminder.isEmpty())
            Messages::show(parent, reminder, QStringLiteral("备份提醒"));
        return false;
    }
    // Damage means the database itself failed its check, not the copy; only this path can lead to
    // a restore and return true.
    if (!result.damage.isEmpty())
        return offerRestoreOfDamagedDatabase(parent, location, result.damage, now);
    QString text
        = QStringLiteral("今天的自动备份没有完成，原有的备份都保留着。\n%1\n\n可以继续工作；下次登录时会再试。")
              .arg(result.message);
    // A failed backup's message also carries the reminder, so the user sees in one message how old
    // the newest good backup is.
    const QString reminder = reminderOfOldBackup(location, now);
    if (!reminder.isEmpty())
        text += QStringLiteral("\n\n") + reminder;
    Messages::show(parent, text, QStringLiteral("自动备份"));
    return false;
}

void TakeDailyBackupHereCommand(QWidget* parent, const QString& workstation)
{
    const QString title = QStringLiteral("由本机每日备份");
    if (!requireAdministrator(parent, title))
        return;
    const QString location = databasePath();
    // A file clinic is always backed up on the machine that opens it, so there is nothing to
    // choose.
    if (!Database::isServerLocation(location)) {
        Messages::show(parent,
            QStringLiteral("本诊所的数据在本机的文件 %1 中，每日自动备份总在本机做，不用指定。")
                .arg(QDir::toNativeSeparators(location)),
            title);
        return;
    }
    Database& db = TDM::instance().ADOmain();
    const QString named = dailyBackupWorkstation(db);
    // Workstation names are compared without regard to case.
    if (named.compare(workstation, Qt::CaseInsensitive) == 0) {
        Messages::show(parent,
            QStringLiteral("每日自动备份已经由本机（%1）做，备份保存在 %2。")
                .arg(workstation, QDir::toNativeSeparators(automaticBackupFolder(location))),
            title);
        return;
    }
    const QString question = named.isEmpty()
        ? QStringLiteral("由本机（%1）做本诊所的每日自动备份？\n备份将保存在本机的 %2。")
              .arg(workstation, QDir::toNativeSeparators(automaticBackupFolder(location)))
        : QStringLiteral("每日自动备份现在由工作站 %1 做。改由本机（%2）做？\n备份将保存在本机的 %3。")
              .arg(named, workstation, QDir::toNativeSeparators(automaticBackupFolder(location)));
    // "否" is the default, so Enter does not move the daily backup.
    if (Messages::ask(parent, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // Written to the server's settings, so from then on every workstation's takesDailyBackupHere
    // check sees this workstation.
    setDailyBackupWorkstation(db, workstation);
    Messages::show(
        parent, QStringLiteral("已指定：每日自动备份由本机（%1）在每天第一次登录时做。").arg(workstation), title);
}
