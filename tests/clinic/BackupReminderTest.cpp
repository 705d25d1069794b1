// Who takes the daily backup of a clinic and when every workstation is
// reminded of an old newest backup: a file's own PC always, a server's only
// the workstation named in the database; the reminder after two days.
#include "clinic/maintenance/AutoBackup.h"
#include "tests/support/ClinicTestDatabases.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace clinic;

namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(8, 30, 0));

TEST(BackupReminder, OnlyAnOldOrMissingBackupIsReminded)
{
    struct Case
    {
        const char* what;
        std::optional<QDateTime> newest;
        bool server;
        QString workstation;
        bool reminded;
        const char* mentions;
    };
    const Case cases[] = {
        {"this morning", kNow.addSecs(-3600), false, {}, false, ""},
        {"exactly two days", kNow.addDays(-2), true, "前台", false, ""},
        {"two days and a minute", kNow.addDays(-2).addSecs(-60), false, {}, true, "2026-03-08 08:29"},
        {"a file never backed up", std::nullopt, false, {}, true, "还没有备份"},
        {"a server, nobody named", kNow.addDays(-5), true, {}, true, "还没有指定"},
        {"a server, a named workstation", kNow.addDays(-5), true, "前台", true, "工作站 前台"},
        // A clock set back on the workstation must not hide a missing backup.
        {"a backup from the future", kNow.addDays(3), false, {}, false, ""},
    };
    for (const Case& c : cases) {
        const QString text = backupReminderText(c.newest, kNow, c.server, c.workstation);
        EXPECT_EQ(!text.isEmpty(), c.reminded) << c.what << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.mentions))) << c.what << ": " << text.toStdString();
    }
    EXPECT_TRUE(backupReminderText(kNow.addDays(-5), kNow, false, {}).contains("5 天")) << "the days are counted";
}

// A file's newest copy is read from the names in its backup folder, copies
// made by hand included; other files there do not count.
TEST(BackupReminder, AFilesNewestBackupIsTheNewestNameInItsFolder)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("OK.db");
    Database db = createClinicDatabase(path);
    EXPECT_FALSE(newestBackupTime(path, db).has_value());
    QDir().mkpath(automaticBackupFolder(path));
    for (const char* name : {"OK-20260301-080000.db", "OK-手动-20260305-171500.db", "other-20260309-080000.db"}) {
        QFile file(QDir(automaticBackupFolder(path)).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const std::optional<QDateTime> newest = newestBackupTime(path, db);
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(*newest, QDateTime(QDate(2026, 3, 5), QTime(17, 15, 0)));
}

// A server clinic's copies go into the working folder's "backup", named
// after the server's database.
TEST(BackupReminder, AServersCopiesAreNamedAfterItsDatabase)
{
    const QString location = "postgresql://clinic@server.lan:5432/诊所?sslmode=prefer";
    ASSERT_EQ(Database::serverDatabaseName(location), "诊所");
    EXPECT_EQ(automaticBackupFolder(location), QDir::current().absoluteFilePath("backup"));
    EXPECT_EQ(automaticBackupName(location, kNow), "诊所-20260310-083000.db");
    EXPECT_EQ(manualBackupName(location, kNow), "诊所-手动-20260310-083000.db");
}

class DailyBackupWorkstation : public testing::TestWithParam<TestEngine>
{
protected:
    void SetUp() override
    {
        REQUIRE_ENGINE(GetParam());
        fresh.emplace(GetParam());
        db = fresh->open();
    }
    std::optional<FreshClinicDatabase> fresh;
    Database db = Database::openInMemory();
};

// A file is backed up wherever it is opened; a server only on the named
// workstation (the host name compared without case), and nowhere until one
// is named. Naming another replaces the first.
TEST_P(DailyBackupWorkstation, AServerIsBackedUpOnlyOnTheNamedWorkstation)
{
    const QString location = fresh->location();
    const bool server = db.isServer();
    EXPECT_EQ(takesDailyBackupHere(location, db, "front-desk"), !server);
    setDailyBackupWorkstation(db, "Front-Desk");
    EXPECT_EQ(dailyBackupWorkstation(db), "Front-Desk");
    EXPECT_TRUE(takesDailyBackupHere(location, db, "front-desk"));
    EXPECT_EQ(takesDailyBackupHere(location, db, "room-2"), !server);
    setDailyBackupWorkstation(db, "room-2");
    EXPECT_EQ(takesDailyBackupHere(location, db, "front-desk"), !server);
    EXPECT_EQ(db.scalar("select count(*) from 设置项表 where 名称=?", {kDailyBackupWorkstationSetting}).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, DailyBackupWorkstation, ::testing::ValuesIn(enginesUnderTest()), engineName);

} // namespace
