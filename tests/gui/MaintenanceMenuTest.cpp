// The menu 数据维护 in the main window: backup through the file dialog,
// restore with the comparison, the closing of all windows and a new login,
// the refusal while another copy uses the file, the check, and the report
// of a failed automatic backup; on a server clinic, the daily backup on the
// named workstation only, the reminder elsewhere, and the restore refused
// while another workstation is connected.
#include "GuiTestSupport.h"
#include "clinic/app/Login.h"
#include "clinic/app/NoteMdiArea.h"
#include "clinic/app/TfrmMain.h"
#include "clinic/common/MdiWindows.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/TDM.h"
#include "clinic/maintenance/AutoBackup.h"
#include "clinic/maintenance/BackupOps.h"
#include "clinic/maintenance/DatabaseUseLock.h"
#include "clinic/maintenance/MaintenanceCommands.h"
#include "platform/widgets/Messages.h"
#include "tests/support/ClinicTestDatabases.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QtTest>

using namespace clinic;

namespace {
qint64 recordCount()
{
    return Database::open(kClinicDatabaseFile).scalar("select count(*) from 病历表").toLongLong();
}

// Overwrites the root page of 药方从表 with junk, as a failing disk would.
// The data module's connection is closed first: no other descriptor of the
// file may be open beside a connection.
QByteArray damageLinesTable(TDM& dm)
{
    qint64 page = dm.ADOmain().scalar("select rootpage from sqlite_master where name = '药方从表'").toLongLong();
    qint64 pageSize = dm.ADOmain().scalar("PRAGMA page_size").toLongLong();
    dm.closeConnection();
    QFile file(kClinicDatabaseFile);
    if (!file.open(QIODevice::ReadWrite) || !file.seek((page - 1) * pageSize))
        return QByteArray();
    file.write(QByteArray(int(pageSize), '\x5a'));
    file.seek(0);
    return file.readAll();
}

void logInAs(QWidget* w, const QString& name, const QString& password)
{
    auto* dialog = qobject_cast<LoginDialog*>(w);
    QVERIFY(dialog);
    dialog->setLoginName(name);
    dialog->setPassword(password);
    acceptDialog(dialog);
}
} // namespace

class TestMaintenanceMenu : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempClinicFolder> m_folder;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TfrmMain> m_main;

    QAction* item(const char* caption) { return m_main->menuAction(QString::fromUtf8(caption)); }

    // A server clinic: the main window on the server's database instead of
    // the folder's OK.db; the working folder still takes the backups.
    std::unique_ptr<FreshClinicDatabase> onServer()
    {
        m_main.reset();
        m_dm.reset();
        auto server = std::make_unique<FreshClinicDatabase>(TestEngine::PostgreSQL);
        m_dm = std::make_unique<TDM>(server->location());
        m_main = std::make_unique<TfrmMain>();
        m_main->show();
        return server;
    }

private slots:
    void init()
    {
        Messages::reset();
        Messages::setTestMode(true);
        clearModalHandlers();
        programValues() = ProgramValues();
        programValues().CurrentUserName = "管理员";
        programValues().CurrentUserID = "1"; // ADMIN: restoring is the administrator's
        m_folder = std::make_unique<TempClinicFolder>();
        m_dm = std::make_unique<TDM>(kClinicDatabaseFile);
        m_main = std::make_unique<TfrmMain>();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        QCOMPARE(pendingModalHandlers(), 0);
        m_main.reset();
        m_dm.reset();
        m_folder.reset();
    }

    void backupGoesWhereTheDialogSays()
    {
        const QString target = QDir(m_folder->path()).filePath("我的备份.db");
        Messages::setNextFileName(target);
        item("备份数据库…")->trigger();
        QCOMPARE(CheckDatabaseFile(target), QStringList());
        const auto shown = Messages::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].kind, Messages::Kind::SaveFile);
        // The dialog proposes a dated name in the folder "backup".
        QVERIFY2(shown[0].text.contains("/backup/OK-"), qPrintable(shown[0].text));
        // Under a name the rotation of the automatic copies leaves alone.
        QVERIFY2(shown[0].text.contains("/backup/OK-手动-"), qPrintable(shown[0].text));
        QVERIFY(shown[1].text.contains("我的备份.db"));

        // Cancelling the dialog does nothing.
        Messages::reset();
        item("备份数据库…")->trigger();
        QCOMPARE(Messages::shown().size(), 1);
    }

    // The backup is set beside the current file, the windows close, the
    // database is replaced, and the user logs in again.
    void restoreReplacesTheDatabaseAndAsksForANewLogin()
    {
        const QString backup = QDir(m_folder->path()).filePath("b.db");
        QCOMPARE(BackupDatabase(kClinicDatabaseFile, backup), QString());
        m_dm->ADOmain().execute("insert into 病历表 (姓名) values ('备份之后')");
        QCOMPARE(recordCount(), 1);
        auto* child = new QWidget;
        QPointer<QMdiSubWindow> tab = showMdiChild(child);

        Messages::setNextFileName(backup);
        Messages::setNextAnswer(QMessageBox::Yes);
        whenModalShown([](QWidget* w) { logInAs(w, "admin", "123"); });
        item("恢复数据库…")->trigger();

        QCOMPARE(recordCount(), 0);
        QTRY_VERIFY(tab.isNull());
        QVERIFY(m_main->isVisible());
        QCOMPARE(programValues().CurrentUserName, QString("管理员"));
        const auto shown = Messages::shown();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[1].kind, Messages::Kind::Question);
        QVERIFY2(
            shown[1].text.contains("病历数") && shown[1].text.contains("备份：0") && shown[1].text.contains("当前：1"),
            qPrintable(shown[1].text));
        QVERIFY(shown[2].text.contains("请重新登录"));
        QCOMPARE(QDir(m_folder->path()).entryList({"OK.db.恢复前-*"}).size(), 1);
        // The data module works on the restored file.
        QCOMPARE(m_dm->ADOmain().scalar("select count(*) from 病历表").toInt(), 0);
    }

    void restoreNotConfirmedChangesNothing()
    {
        const QString backup = QDir(m_folder->path()).filePath("b.db");
        QCOMPARE(BackupDatabase(kClinicDatabaseFile, backup), QString());
        m_dm->ADOmain().execute("insert into 病历表 (姓名) values ('留下')");
        Messages::setNextFileName(backup);
        Messages::setNextAnswer(QMessageBox::No);
        item("恢复数据库…")->trigger();
        QCOMPARE(recordCount(), 1);
        QVERIFY(QDir(m_folder->path()).entryList({"OK.db.恢复前-*"}).isEmpty());
    }

    void restoreIsRefusedWhileAnotherCopyUsesTheFile()
    {
        const QString backup = QDir(m_folder->path()).filePath("b.db");
        QCOMPARE(BackupDatabase(kClinicDatabaseFile, backup), QString());
        m_dm->ADOmain().execute("insert into 病历表 (姓名) values ('另一台')");
        DatabaseUseLock otherCopy(kClinicDatabaseFile);
        QVERIFY(otherCopy.lockShared());
        Messages::setNextFileName(backup);
        item("恢复数据库…")->trigger();
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Error);
        QVERIFY2(Messages::lastShown()->text.contains("另一个 Mazurel"), qPrintable(Messages::lastShown()->text));
        QCOMPARE(recordCount(), 1);
        QVERIFY(m_main->isVisible());
    }

    // Another user is told that restoring is the administrator's, before
    // any file dialog; a damaged database is reported to him without the offer.
    void onlyTheAdministratorRestores()
    {
        m_dm->ADOmain().execute("insert into 用户表 (用户名, 登陆名, 密码) values ('doc', '张医生', 'x')");
        programValues().CurrentUserID = "2";
        item("恢复数据库…")->trigger();
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::lastShown()->text, QString("只有管理员（ADMIN）才能恢复数据库。"));

        const QString path = QFileInfo(kClinicDatabaseFile).absoluteFilePath();
        const QDateTime day(QDate(2026, 5, 4), QTime(8, 0));
        QCOMPARE(RunDailyBackup(path, day).outcome, AutomaticBackupResult::Outcome::Made);
        const QByteArray damaged = damageLinesTable(*m_dm);
        Messages::clearShown();
        QVERIFY(!RunAutomaticBackup(m_main.get(), day.addDays(1)));
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Error);
        QVERIFY2(Messages::lastShown()->text.contains("已损坏") && Messages::lastShown()->text.contains("请管理员"),
            qPrintable(Messages::lastShown()->text));
        QVERIFY(QDir(m_folder->path()).entryList({"OK.db.恢复前-*"}).isEmpty());
    }

    void aBadFileIsRefusedBeforeAnyQuestion()
    {
        const QString junk = QDir(m_folder->path()).filePath("junk.db");
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a database");
        file.close();
        Messages::setNextFileName(junk);
        item("恢复数据库…")->trigger();
        const auto shown = Messages::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].kind, Messages::Kind::Error);
        QVERIFY(QDir(m_folder->path()).entryList({"OK.db.恢复前-*"}).isEmpty());
    }

    void checkReportsAHealthyDatabaseAndItsContent()
    {
        item("检查数据库")->trigger();
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Message);
        QVERIFY2(
            Messages::lastShown()->text.contains("数据库正常") && Messages::lastShown()->text.contains("病历 0 份"),
            qPrintable(Messages::lastShown()->text));
        m_dm->ADOmain().execute("drop table 病历表");
        item("检查数据库")->trigger();
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Error);
        QVERIFY(Messages::lastShown()->text.contains("缺少表：病历表"));
    }

    // The daily backup finds the database damaged: the box says so, offers
    // the newest backup that passes its check and says what is lost; the
    // damaged file is kept as it was and the user logs in again.
    void aDamagedDatabaseOffersTheNewestGoodBackup()
    {
        const QString path = QFileInfo(kClinicDatabaseFile).absoluteFilePath();
        const QDateTime day(QDate(2026, 5, 4), QTime(8, 0));
        QCOMPARE(RunDailyBackup(path, day).outcome, AutomaticBackupResult::Outcome::Made);
        m_dm->ADOmain().execute("insert into 病历表 (姓名) values ('备份之后')");
        const QByteArray damaged = damageLinesTable(*m_dm);
        QVERIFY(!damaged.isEmpty());

        Messages::setNextAnswer(QMessageBox::Yes);
        whenModalShown([](QWidget* w) { logInAs(w, "admin", "123"); });
        m_main->runAutomaticBackup();

        const auto shown = Messages::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].kind, Messages::Kind::Question);
        const QString question = shown[0].text;
        QVERIFY2(question.contains("OK.db 已损坏"), qPrintable(question));
        QVERIFY2(question.contains(QFileInfo(automaticBackups(path).first()).fileName()), qPrintable(question));
        QVERIFY2(question.contains("这个备份之后保存的") && question.contains("丢失"), qPrintable(question));
        QVERIFY2(question.contains("损坏的文件将保留为 OK.db.恢复前-"), qPrintable(question));
        QVERIFY(shown[1].text.contains("请重新登录"));
        const QStringList kept = QDir(m_folder->path()).entryList({"OK.db.恢复前-*"});
        QCOMPARE(kept.size(), 1);
        QFile keptFile(QDir(m_folder->path()).filePath(kept.first()));
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), damaged);
        QCOMPARE(m_dm->ADOmain().scalar("select count(*) from 病历表").toInt(), 0);
        QCOMPARE(CheckDatabaseFile(path), QStringList());
        QVERIFY(m_main->isVisible());
    }

    void aDamagedDatabaseIsNotReplacedWhileAnotherCopyRuns()
    {
        const QString path = QFileInfo(kClinicDatabaseFile).absoluteFilePath();
        const QDateTime day(QDate(2026, 5, 4), QTime(8, 0));
        QCOMPARE(RunDailyBackup(path, day).outcome, AutomaticBackupResult::Outcome::Made);
        const QByteArray damaged = damageLinesTable(*m_dm);
        DatabaseUseLock otherCopy(kClinicDatabaseFile);
        QVERIFY(otherCopy.lockShared());

        QVERIFY(!RunAutomaticBackup(m_main.get(), day.addDays(1)));
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Error);
        QVERIFY2(Messages::lastShown()->text.contains("另一个 Mazurel"), qPrintable(Messages::lastShown()->text));
        QVERIFY(QDir(m_folder->path()).entryList({"OK.db.恢复前-*"}).isEmpty());
        m_dm->closeConnection(); // no second descriptor beside a connection
        QFile file(kClinicDatabaseFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), damaged);
    }

    // Nobody named: no copy anywhere and a reminder that says so. The named
    // workstation takes the day's copy into its own folder and records it;
    // three days later another workstation is reminded and told whose it is.
    void aServerClinicIsBackedUpOnTheNamedWorkstationOnly()
    {
        if (qEnvironmentVariableIsEmpty("MAZUREL_TEST_PG"))
            QSKIP("needs the test server (MAZUREL_TEST_PG)");
        const auto server = onServer();
        const QString location = server->location();
        const QDateTime now(QDate(2026, 5, 4), QTime(8, 0));

        QVERIFY(!RunAutomaticBackup(m_main.get(), now, "room-2"));
        QVERIFY(!QFileInfo::exists(automaticBackupFolder(location)));
        QCOMPARE(Messages::shown().size(), 1);
        QVERIFY2(
            Messages::lastShown()->text.contains("还没有备份") && Messages::lastShown()->text.contains("还没有指定"),
            qPrintable(Messages::lastShown()->text));

        Messages::reset();
        Messages::setNextAnswer(QMessageBox::Yes);
        TakeDailyBackupHereCommand(m_main.get(), "front-desk");
        QCOMPARE(dailyBackupWorkstation(m_dm->ADOmain()), QString("front-desk"));
        Messages::reset();
        QVERIFY(!RunAutomaticBackup(m_main.get(), now, "Front-Desk"));
        QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastShown()->text));
        const QStringList copies = automaticBackups(location);
        QCOMPARE(copies.size(), 1);
        QVERIFY2(copies.first().endsWith("/backup/" + Database::serverDatabaseName(location) + "-20260504-080000.db"),
            qPrintable(copies.first()));
        QCOMPARE(CheckDatabaseFile(copies.first()), QStringList());
        QCOMPARE(newestRecordedBackup(m_dm->ADOmain()), now);

        QVERIFY(!RunAutomaticBackup(m_main.get(), now.addDays(3), "room-2"));
        QCOMPARE(automaticBackups(location).size(), 1);
        QVERIFY2(
            Messages::lastShown()->text.contains("3 天") && Messages::lastShown()->text.contains("工作站 front-desk"),
            qPrintable(Messages::lastShown()->text));
    }

    // Another workstation holds the clinic: the restore is refused before
    // any question and the server's data stays.
    void aServerRestoreIsRefusedWhileAnotherWorkstationIsConnected()
    {
        if (qEnvironmentVariableIsEmpty("MAZUREL_TEST_PG"))
            QSKIP("needs the test server (MAZUREL_TEST_PG)");
        const auto server = onServer();
        const QString backup = QDir(m_folder->path()).filePath("b.db");
        QCOMPARE(BackupDatabase(server->location(), backup), QString());
        m_dm->ADOmain().execute("insert into 病历表 (姓名) values ('备份之后')");
        DatabaseUseLock otherWorkstation(server->location());
        QVERIFY(otherWorkstation.lockShared());

        Messages::reset();
        Messages::setNextFileName(backup);
        item("恢复数据库…")->trigger();
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Error);
        QVERIFY2(Messages::lastShown()->text.contains("另有 1 个 Mazurel"), qPrintable(Messages::lastShown()->text));
        QCOMPARE(m_dm->ADOmain().scalar("select count(*) from 病历表").toInt(), 1);
        QVERIFY(QDir(m_folder->path()).entryList({"*.恢复前-*"}).isEmpty());
    }

    // From the menu as on a file: the server's data is first kept beside the
    // chosen backup, then replaced, and the user logs in again.
    void aServerClinicIsRestoredFromTheMenu()
    {
        if (qEnvironmentVariableIsEmpty("MAZUREL_TEST_PG"))
            QSKIP("needs the test server (MAZUREL_TEST_PG)");
        const auto server = onServer();
        // 用户名 is the name typed at the login, 登陆名 the one shown.
        m_dm->ADOmain().execute("insert into 用户表 (用户名, 登陆名, 密码) values ('ADMIN', '管理员', '123')");
        const QString backup = QDir(m_folder->path()).filePath("b.db");
        QCOMPARE(BackupDatabase(server->location(), backup), QString());
        m_dm->ADOmain().execute("insert into 病历表 (姓名) values ('备份之后')");

        Messages::reset();
        Messages::setNextFileName(backup);
        Messages::setNextAnswer(QMessageBox::Yes);
        whenModalShown([](QWidget* w) { logInAs(w, "admin", "123"); });
        item("恢复数据库…")->trigger();

        QCOMPARE(m_dm->ADOmain().scalar("select count(*) from 病历表").toInt(), 0);
        const auto shown = Messages::shown();
        QCOMPARE(shown.size(), 3);
        const QString keptName = Database::serverDatabaseName(server->location()) + ".恢复前-";
        QVERIFY2(shown[1].text.contains("备份：0") && shown[1].text.contains("当前：1")
                && shown[1].text.contains("服务器上现在的数据将先备份为") && shown[1].text.contains(keptName),
            qPrintable(shown[1].text));
        QVERIFY(shown[2].text.contains("请重新登录"));
        const QStringList kept = QDir(m_folder->path()).entryList({keptName + "*"});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(
            Database::open(QDir(m_folder->path()).filePath(kept.first())).scalar("select count(*) from 病历表").toInt(),
            1);
        QVERIFY(m_main->isVisible());
    }

    // A failed automatic backup says so once; the next login tries again.
    void aFailedAutomaticBackupIsReportedOnce()
    {
        const QDateTime now(QDate(2026, 5, 4), QTime(8, 0));
        QFile blocker(automaticBackupFolder(QFileInfo(kClinicDatabaseFile).absoluteFilePath()));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        RunAutomaticBackup(m_main.get(), now);
        QCOMPARE(Messages::shown().size(), 1);
        QVERIFY(Messages::lastShown()->text.contains("自动备份"));
        QVERIFY(m_main->isVisible());

        QVERIFY(blocker.remove());
        Messages::reset();
        RunAutomaticBackup(m_main.get(), now.addSecs(60));
        RunAutomaticBackup(m_main.get(), now.addSecs(120));
        QVERIFY(Messages::shown().isEmpty());
        QCOMPARE(automaticBackups(QFileInfo(kClinicDatabaseFile).absoluteFilePath()).size(), 1);
    }
};

QTEST_MAIN(TestMaintenanceMenu)
#include "MaintenanceMenuTest.moc"
