// Backup, restore and the daily automatic backup of the clinic database:
// consistent copies while another connection writes, restore round trips,
// refusal of bad files, the rotation of the automatic copies, the use lock
// and the two mazurel-admin commands.
#include "clinic/admin/AdminCommands.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/maintenance/AutoBackup.h"
#include "clinic/maintenance/BackupOps.h"
#include "clinic/maintenance/DatabaseUseLock.h"
#include "platform/db/OnlineBackup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace clinic;

namespace {

const QDateTime kNow(QDate(2026, 3, 1), QTime(9, 30, 0));

// One saved prescription with `lines` lines in one transaction; its 剂数
// holds the number of lines, so a copy can tell a half-saved one.
void savePrescription(Database& db, int number, int lines, const QString& padding = QString())
{
    Transaction transaction(db);
    db.execute("insert into 药方主表 (单据号, 姓名, 日期, 剂数) values (?, ?, ?, ?)",
        {QStringLiteral("C%1").arg(number, 14, 10, QLatin1Char('0')), QStringLiteral("病人%1").arg(number),
            QStringLiteral("2025-%1-%2 10:00")
                .arg(1 + number % 12, 2, 10, QLatin1Char('0'))
                .arg(1 + number % 28, 2, 10, QLatin1Char('0')),
            lines});
    const QString id = QString::number(db.lastInsertId());
    for (int i = 0; i < lines; ++i)
        db.execute("insert into 药方从表 (药方主表ID, 药品名, 数量, 备注) values (?, ?, ?, ?)",
            {id, QStringLiteral("药%1").arg(i), i + 1, padding});
    transaction.commit();
}

// Prescriptions whose lines do not match their 剂数, and lines without a prescription.
int inconsistencies(Database& db)
{
    return db.scalar("select count(*) from 药方主表 a where a.剂数 <> "
                     "(select count(*) from 药方从表 b where b.药方主表ID = CStr(a.ID))")
               .toInt()
        + db.scalar("select count(*) from 药方从表 b where not exists "
                    "(select 1 from 药方主表 a where CStr(a.ID) = b.药方主表ID)")
              .toInt();
}

// Every table's rows, in ID order, as texts.
QMap<QString, QStringList> contents(const QString& path)
{
    Database db = Database::open(path);
    QMap<QString, QStringList> tables;
    const RowSet names = db.query("select name from sqlite_master where type='table' order by name");
    for (const Row& name : names.rows) {
        const QString table = name.at(0).toString();
        const RowSet rows = db.query(QStringLiteral("select * from \"%1\" order by 1").arg(table));
        QStringList texts;
        for (const Row& row : rows.rows) {
            QStringList values;
            for (const QVariant& value : row.values())
                values << value.toString();
            texts << values.join(QLatin1Char('|'));
        }
        tables[table] = texts;
    }
    return tables;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList keptCopies(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("OK.db.恢复前-*")}, QDir::Files);
}

// A clinic database with a little of everything.
QString makeClinicDatabase(const QTemporaryDir& dir, const QString& name = QStringLiteral("OK.db"))
{
    const QString path = dir.filePath(name);
    Database db = createClinicDatabase(path);
    db.execScript("PRAGMA synchronous=OFF"); // this connection only: quick set-up
    db.execute("insert into 类别表 (类别名称, 一级科目名) values ('中药', '解表药')");
    for (int i = 0; i < 40; ++i)
        db.execute("insert into 药品表 (类别ID, 药品名, 库存量, 卖出单价) values ('1', ?, ?, ?)",
            {QStringLiteral("药品%1").arg(i), i * 10, 1.25 * i});
    for (int i = 0; i < 30; ++i)
        savePrescription(db, i, 1 + i % 4, QString(100, QChar(u'注')));
    db.execute("insert into 药方主表 (类别ID, 药方名) values ('2', '桂枝汤')");
    db.execute(
        "insert into 病历表 (病历编号, 姓名, 首诊日期) values ('T20250101090000', '张三', '2025-01-01 09:00:00')");
    return path;
}

// Overwrites the root page of 药方从表 with junk, as a failing disk would;
// the file still opens but its integrity check fails. No connection to the
// file may be open.
void damageLinesTable(const QString& path)
{
    qint64 page = 0, pageSize = 0;
    {
        Database db = Database::open(path);
        page = db.scalar("select rootpage from sqlite_master where name = '药方从表'").toLongLong();
        pageSize = db.scalar("PRAGMA page_size").toLongLong();
    }
    ASSERT_FALSE(QFile::exists(path + "-wal")) << "the log was not folded into the file";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((page - 1) * pageSize));
    file.write(QByteArray(int(pageSize), '\x5a'));
}

} // namespace

// Copies taken while another connection saves prescriptions in a loop open
// clean and hold every saved prescription with all its lines.
TEST(DatabaseBackup, CopiesWhileAnotherConnectionWritesAreConsistent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    {
        Database db = createClinicDatabase(path);
        db.execScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF");
        for (int i = 0; i < 600; ++i)
            savePrescription(db, i, 1 + i % 5, QString(200, QChar(u'备')));
    }

    std::atomic<bool> stop = false;
    std::atomic<int> saved = 0;
    std::thread writer([&] {
        Database db = Database::open(path);
        for (int i = 1000; !stop; ++i) {
            savePrescription(db, i, 1 + i % 5, QString(50, QChar(u'写')));
            ++saved;
        }
    });
    // Waits until the writer has committed again: writes land between slices.
    const auto waitForAWrite = [&] {
        const int before = saved;
        QElapsedTimer timer;
        timer.start();
        while (saved == before && timer.elapsed() < 2000)
            QThread::msleep(1);
    };

    const QString sliced = dir.filePath("sliced.db");
    int steps = 0;
    const int savedBefore = saved;
    {
        Database source = Database::open(path);
        Database copy = Database::create(sliced);
        const bool done = copyDatabaseOnline(
            source, copy,
            [&](qint64, qint64) {
                if (++steps % 10 == 0)
                    waitForAWrite();
                return true;
            },
            16);
        EXPECT_TRUE(done);
    }
    const int savedDuringSlicedCopy = saved - savedBefore;
    const QString whole = dir.filePath("backup.db");
    const QString error = BackupDatabase(path, whole);
    waitForAWrite();
    stop = true;
    writer.join();

    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_GT(steps, 20);
    EXPECT_GT(savedDuringSlicedCopy, 0) << "the writer never wrote during the copy";
    for (const QString& copy : {sliced, whole}) {
        SCOPED_TRACE(copy.toStdString());
        EXPECT_EQ(CheckDatabaseFile(copy), QStringList());
        Database db = Database::open(copy);
        EXPECT_GE(db.scalar("select count(*) from 药方主表").toInt(), 600);
        EXPECT_EQ(inconsistencies(db), 0);
    }
    // The backup is one self-contained file.
    Database backup = Database::open(whole);
    EXPECT_EQ(backup.scalar("PRAGMA journal_mode").toString().toLower(), QString("delete"));
    EXPECT_FALSE(QFile::exists(whole + "-wal"));
    EXPECT_FALSE(QFile::exists(whole + ".part"));
}

TEST(DatabaseBackup, ReplacesAnExistingFileOnlyWithAGoodCopy)
{
    QTemporaryDir dir;
    const QString path = makeClinicDatabase(dir);
    const QString target = dir.filePath("copy.db");
    writeBytes(target, "older copy");

    EXPECT_EQ(BackupDatabase(path, target), QString());
    EXPECT_EQ(contents(target), contents(path));

    // A broken source gives no copy and leaves the older file alone.
    writeBytes(target, "older copy");
    {
        Database db = Database::open(path);
        db.execute("drop table 病历表");
    }
    const QString error = BackupDatabase(path, target);
    EXPECT_TRUE(error.contains("病历表")) << error.toStdString();
    EXPECT_EQ(bytesOf(target), QByteArray("older copy"));
    EXPECT_FALSE(QFile::exists(target + ".part"));
    EXPECT_FALSE(BackupDatabase(path, path).isEmpty());
    EXPECT_FALSE(BackupDatabase(dir.filePath("missing.db"), dir.filePath("x.db")).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("x.db")));
}

TEST(DatabaseBackup, ACopyCanBeCancelled)
{
    QTemporaryDir dir;
    const QString path = makeClinicDatabase(dir);
    // BackupDatabase's own slices are large, so a small database is one step:
    // the callback still runs once and may stop it.
    EXPECT_EQ(BackupDatabase(path, dir.filePath("c.db"), [](qint64, qint64) { return false; }), backupCancelledText());
    EXPECT_FALSE(QFile::exists(dir.filePath("c.db")));
    EXPECT_FALSE(QFile::exists(dir.filePath("c.db.part")));
}

// Backup, changes, restore: every table equals the backup again, and the
// changed database is kept beside it under its own name.
TEST(DatabaseRestore, RoundTripGivesBackTheBackupTableByTable)
{
    QTemporaryDir dir;
    const QString path = makeClinicDatabase(dir);
    const QString backup = dir.filePath("backup/OK-20260301-090000.db");
    QDir().mkpath(dir.filePath("backup"));
    ASSERT_EQ(BackupDatabase(path, backup), QString());
    const auto original = contents(path);
    {
        Database db = Database::open(path);
        db.execScript("PRAGMA journal_mode=WAL");
        db.execute("delete from 药品表 where ID > 10");
        savePrescription(db, 99, 3);
        db.execute("update 设置表 set 诊所名称='改过的诊所'");
    }
    const auto changed = contents(path);
    ASSERT_NE(changed, original);

    const RestorePreview preview = InspectRestore(backup, path);
    EXPECT_TRUE(preview.problems.isEmpty());
    EXPECT_EQ(preview.backup.drugs, 40);
    EXPECT_EQ(preview.current.drugs, 10);
    EXPECT_EQ(preview.backup.prescriptions, 30);
    EXPECT_EQ(preview.current.prescriptions, 31);
    EXPECT_EQ(preview.backup.templates, 1);
    EXPECT_EQ(preview.backup.records, 1);
    EXPECT_EQ(preview.backup.newestPrescription, QString("2025-12-24 10:00"));
    const QString comparison = comparisonText(preview);
    EXPECT_TRUE(comparison.contains("备份：40") && comparison.contains("当前：10")) << comparison.toStdString();

    const RestoreResult result = RestoreDatabase(backup, path, kNow);
    ASSERT_EQ(result.error, QString());
    EXPECT_EQ(result.keptAs, path + QStringLiteral(".恢复前-20260301093000"));
    const auto restored = contents(path);
    EXPECT_EQ(restored, original);
    for (auto it = original.begin(); it != original.end(); ++it)
        EXPECT_EQ(restored.value(it.key()).size(), it.value().size()) << it.key().toStdString();
    EXPECT_EQ(contents(result.keptAs), changed);
    EXPECT_EQ(CheckDatabaseFile(path), QStringList());
    EXPECT_EQ(contents(backup), original); // the backup itself is untouched

    // A second restore in the same second keeps the file under another name.
    const RestoreResult again = RestoreDatabase(backup, path, kNow);
    ASSERT_EQ(again.error, QString());
    EXPECT_EQ(again.keptAs, path + QStringLiteral(".恢复前-20260301093000-2"));
}

// A file that cannot serve is refused before anything is touched.
TEST(DatabaseRestore, RefusesBadFilesWithoutTouchingTheDatabase)
{
    QTemporaryDir dir;
    const QString path = makeClinicDatabase(dir);
    const QString good = dir.filePath("good.db");
    {
        Database db = Database::open(path);
        db.execScript("PRAGMA synchronous=OFF");
        for (int i = 0; i < 200; ++i)
            savePrescription(db, 100 + i, 4, QString(200, QChar(u'页')));
    }
    ASSERT_EQ(BackupDatabase(path, good), QString());
    const QByteArray goodBytes = bytesOf(good);
    ASSERT_GT(goodBytes.size(), 20 * 4096);

    struct Case
    {
        const char* name;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"text file", [](const QString& f) { writeBytes(f, "这不是数据库\n"); }},
        {"empty file", [](const QString& f) { writeBytes(f, QByteArray()); }},
        {"truncated copy", [&](const QString& f) { writeBytes(f, goodBytes.left(goodBytes.size() / 2)); }},
        {"damaged pages",
            [&](const QString& f) {
                QByteArray bytes = goodBytes;
                for (qsizetype i = 4096 * 3; i < 4096 * 12; ++i)
                    bytes[i] = char(0xA5);
                writeBytes(f, bytes);
            }},
        {"another program's database",
            [](const QString& f) {
                Database db = Database::create(f);
                db.execute("create table YUN (ID integer primary key, 名称 text)");
            }},
        {"a missing column",
            [](const QString& f) {
                Database db = createClinicDatabase(f);
                db.execute("alter table 病历表 drop column 复诊记录");
            }},
        {"no such file", [](const QString&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = dir.filePath(QStringLiteral("bad-%1.db").arg(QString::fromUtf8(c.name)));
        c.make(bad);
        const QByteArray before = bytesOf(path);
        EXPECT_FALSE(InspectRestore(bad, path).problems.isEmpty());
        const RestoreResult result = RestoreDatabase(bad, path, kNow);
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_TRUE(result.keptAs.isEmpty());
        EXPECT_EQ(bytesOf(path), before);
        EXPECT_TRUE(keptCopies(dir.path()).isEmpty());
    }
    // Nor is the database restored from itself.
    EXPECT_FALSE(RestoreDatabase(path, path, kNow).error.isEmpty());
    EXPECT_TRUE(keptCopies(dir.path()).isEmpty());
}

// A database that no longer opens is moved aside as it is and replaced.
TEST(DatabaseRestore, ReplacesADatabaseThatNoLongerOpens)
{
    QTemporaryDir dir;
    const QString path = makeClinicDatabase(dir);
    const QString backup = dir.filePath("b.db");
    ASSERT_EQ(BackupDatabase(path, backup), QString());
    writeBytes(path, "overwritten by accident");

    const RestorePreview preview = InspectRestore(backup, path);
    EXPECT_TRUE(preview.problems.isEmpty());
    EXPECT_FALSE(preview.currentProblem.isEmpty());

    const RestoreResult result = RestoreDatabase(backup, path, kNow);
    ASSERT_EQ(result.error, QString());
    EXPECT_EQ(bytesOf(result.keptAs), QByteArray("overwritten by accident"));
    EXPECT_EQ(contents(path), contents(backup));
}

// One automatic copy a day, the newest thirty kept; a failed copy removes
// nothing; other files in the folder are never touched.
TEST(AutomaticBackup, OneCopyADayKeepingThirty)
{
    QTemporaryDir dir;
    const QString path = makeClinicDatabase(dir);
    const QString folder = automaticBackupFolder(path);
    EXPECT_EQ(folder, QDir(dir.path()).filePath("backup"));
    QDir().mkpath(folder);
    writeBytes(QDir(folder).filePath("说明.txt"), "keep me");
    writeBytes(QDir(folder).filePath("OK-手工.db"), "keep me too");

    const QDateTime start(QDate(2026, 1, 1), QTime(8, 15, 0));
    for (int day = 0; day < 33; ++day) {
        const AutomaticBackupResult made = RunDailyBackup(path, start.addDays(day).addSecs(day * 61));
        ASSERT_EQ(made.outcome, AutomaticBackupResult::Outcome::Made) << made.message.toStdString();
        EXPECT_EQ(made.removed.size(), day < 30 ? 0 : 1);
        // A later login of the same day takes no second copy.
        const AutomaticBackupResult again = RunDailyBackup(path, start.addDays(day).addSecs(3600 * 10));
        EXPECT_EQ(again.outcome, AutomaticBackupResult::Outcome::AlreadyToday);
        EXPECT_EQ(again.file, made.file);
    }
    QStringList kept = automaticBackups(path);
    ASSERT_EQ(kept.size(), 30);
    EXPECT_EQ(QFileInfo(kept.first()).fileName(), QString("OK-20260104-081803.db"));
    EXPECT_EQ(QFileInfo(kept.last()).fileName(), automaticBackupName(path, start.addDays(32).addSecs(32 * 61)));
    EXPECT_EQ(CheckDatabaseFile(kept.last()), QStringList());

    // The database breaks: the next day's copy fails its check and nothing goes.
    {
        Database db = Database::open(path);
        db.execute("drop table 药方从表");
    }
    const AutomaticBackupResult failed = RunDailyBackup(path, start.addDays(40));
    EXPECT_EQ(failed.outcome, AutomaticBackupResult::Outcome::Failed);
    EXPECT_FALSE(failed.message.isEmpty());
    EXPECT_EQ(automaticBackups(path), kept);
    EXPECT_EQ(QDir(folder).entryList({"*.part"}, QDir::Files), QStringList());
    EXPECT_EQ(bytesOf(QDir(folder).filePath("说明.txt")), QByteArray("keep me"));
    EXPECT_EQ(bytesOf(QDir(folder).filePath("OK-手工.db")), QByteArray("keep me too"));
}

// A copy made by hand has a name of its own and outlives the rotation of
// the automatic ones; a ".part" left by a killed copy goes at the next
// daily backup, one another copy may still be writing stays.
TEST(AutomaticBackup, RotationLeavesHandMadeCopiesAndStaleCopiesGo)
{
    QTemporaryDir dir;
    const QString path = makeClinicDatabase(dir);
    const QString folder = automaticBackupFolder(path);
    QDir().mkpath(folder);
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 15, 0));

    const QString byHand = QDir(folder).filePath(manualBackupName(path, start));
    EXPECT_EQ(QFileInfo(byHand).fileName(), QString("OK-手动-20260101-081500.db"));
    ASSERT_EQ(BackupDatabase(path, byHand), QString());

    const QString killed = QDir(folder).filePath("OK-20251230-080000.db.part");
    const QString writing = QDir(folder).filePath("OK-20260101-081400.db.part");
    for (const QString& part : {killed, killed + "-journal", writing}) {
        writeBytes(part, "half a copy");
        QFile file(part);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(
            part == writing ? start.addSecs(-60) : start.addDays(-2), QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(RunDailyBackup(path, start).outcome, AutomaticBackupResult::Outcome::Made);
    EXPECT_FALSE(QFile::exists(killed));
    EXPECT_FALSE(QFile::exists(killed + "-journal"));
    EXPECT_TRUE(QFile::exists(writing));

    for (int day = 1; day < 35; ++day)
        ASSERT_EQ(RunDailyBackup(path, start.addDays(day)).outcome, AutomaticBackupResult::Outcome::Made);
    EXPECT_EQ(automaticBackups(path).size(), kKeptAutomaticBackups);
    EXPECT_FALSE(automaticBackups(path).contains(byHand));
    EXPECT_EQ(CheckDatabaseFile(byHand), QStringList());
    // Both kinds, newest first.
    const QStringList all = backupsNewestFirst(path);
    ASSERT_EQ(all.size(), kKeptAutomaticBackups + 1);
    EXPECT_EQ(all.first(), automaticBackups(path).last());
    EXPECT_EQ(all.last(), byHand);
}

// When the day's copy fails because the database itself is damaged, the
// result says what is damaged; the newest backup that passes its check is
// found (a newer broken one is passed over) and restores over the damaged
// file, which is kept as it was.
TEST(AutomaticBackup, ADamagedDatabaseIsToldAndTheNewestGoodBackupRestores)
{
    QTemporaryDir dir;
    const QString path = makeClinicDatabase(dir);
    const QString folder = automaticBackupFolder(path);
    const QDateTime start(QDate(2026, 2, 1), QTime(8, 0, 0));
    ASSERT_EQ(RunDailyBackup(path, start).outcome, AutomaticBackupResult::Outcome::Made);
    {
        Database db = Database::open(path);
        db.execute("insert into 病历表 (姓名) values ('手动备份之前')");
    }
    const QString byHand = QDir(folder).filePath(manualBackupName(path, start.addDays(1)));
    ASSERT_EQ(BackupDatabase(path, byHand), QString());
    // The newest automatic copy is itself broken.
    writeBytes(QDir(folder).filePath(automaticBackupName(path, start.addDays(2))), "junk");

    EXPECT_EQ(NewestUsableBackup(path), byHand);
    damageLinesTable(path);
    const QByteArray damaged = bytesOf(path);

    const AutomaticBackupResult result = RunDailyBackup(path, start.addDays(3));
    EXPECT_EQ(result.outcome, AutomaticBackupResult::Outcome::Failed);
    ASSERT_FALSE(result.damage.isEmpty());
    EXPECT_TRUE(result.damage.first().contains("完整性检查") || result.damage.first().contains("已损坏"))
        << result.damage.first().toStdString();
    EXPECT_EQ(NewestUsableBackup(path), byHand);

    const RestoreResult restored = RestoreDatabase(byHand, path, start.addDays(3));
    ASSERT_EQ(restored.error, QString());
    EXPECT_EQ(bytesOf(restored.keptAs), damaged);
    EXPECT_EQ(contents(path), contents(byHand));
    EXPECT_EQ(CheckDatabaseFile(path), QStringList());
}

// A copy that fails on a sound database (here it cannot be put in place)
// is a plain failure, no damage.
TEST(AutomaticBackup, AFailureOfASoundDatabaseIsNoDamage)
{
    QTemporaryDir dir;
    const QString path = makeClinicDatabase(dir);
    const QString blocked = QDir(automaticBackupFolder(path)).filePath(automaticBackupName(path, kNow));
    ASSERT_TRUE(QDir().mkpath(QDir(blocked).filePath("x")));
    const AutomaticBackupResult result = RunDailyBackup(path, kNow);
    EXPECT_EQ(result.outcome, AutomaticBackupResult::Outcome::Failed);
    EXPECT_TRUE(result.damage.isEmpty());
    EXPECT_EQ(NewestUsableBackup(path), QString());
}

TEST(AutomaticBackup, AFolderThatCannotBeMadeIsAFailure)
{
    QTemporaryDir dir;
    const QString path = makeClinicDatabase(dir);
    writeBytes(automaticBackupFolder(path), "a file where the folder should be");
    const AutomaticBackupResult result = RunDailyBackup(path, kNow);
    EXPECT_EQ(result.outcome, AutomaticBackupResult::Outcome::Failed);
    EXPECT_FALSE(result.message.isEmpty());
}

// Each running program holds the shared lock; a restore needs the file alone.
// Separate lock objects count as separate users, as separate programs do.
TEST(DatabaseUseLock, ExclusiveOnlyWhenNobodyElseUsesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    DatabaseUseLock first(path), second(path), restorer(path);
    ASSERT_TRUE(first.lockShared());
    ASSERT_TRUE(second.lockShared());
    EXPECT_FALSE(restorer.lockExclusive());
    EXPECT_TRUE(restorer.errorText().isEmpty()); // refused, not broken
    EXPECT_FALSE(first.lockExclusive());
    EXPECT_TRUE(first.isLocked() && !first.isExclusive()); // still shared after the refusal
    second.unlock();
    ASSERT_TRUE(first.lockExclusive());
    EXPECT_FALSE(second.lockShared(100)); // waits a little, then gives up
    ASSERT_TRUE(first.downgradeToShared());
    EXPECT_TRUE(second.lockShared());
    EXPECT_TRUE(QFile::exists(DatabaseUseLock::lockFilePath(path)));
}

TEST(AdminBackupRestore, BackupAndRestoreFromTheCommandLine)
{
    QTemporaryDir dir;
    const QString path = makeClinicDatabase(dir);
    const QString backup = dir.filePath("b.db");
    const auto run = [](QStringList args, QString input = QString()) {
        QString outText, errText;
        QTextStream in(&input), out(&outText), err(&errText);
        const int status = runAdminCommand(args, in, out, err);
        out.flush();
        err.flush();
        return std::tuple{status, outText, errText};
    };

    auto [status, out, err] = run({"backup", path, backup});
    EXPECT_EQ(status, 0) << err.toStdString();
    EXPECT_EQ(CheckDatabaseFile(backup), QStringList());
    std::tie(status, out, err) = run({"backup", path, backup});
    EXPECT_EQ(status, 1); // an existing file is not overwritten
    EXPECT_EQ(std::get<0>(run({"backup", path})), 2);

    {
        Database db = Database::open(path);
        db.execute("delete from 病历表");
    }
    const QByteArray changed = bytesOf(path);
    // Without --yes the comparison is shown and the answer asked for.
    std::tie(status, out, err) = run({"restore", backup, path}, "n\n");
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(out.contains("病历数") && out.contains("备份：1") && out.contains("当前：0")) << out.toStdString();
    EXPECT_EQ(bytesOf(path), changed);

    // Refused while another copy of the program uses the file.
    {
        DatabaseUseLock running(path);
        ASSERT_TRUE(running.lockShared());
        std::tie(status, out, err) = run({"restore", backup, path, "--yes"});
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(err.contains("另一个 Mazurel")) << err.toStdString();
        EXPECT_EQ(bytesOf(path), changed);
    }
    // A bad backup is refused before anything is asked.
    writeBytes(dir.filePath("bad.db"), "junk");
    std::tie(status, out, err) = run({"restore", dir.filePath("bad.db"), path, "--yes"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(bytesOf(path), changed);

    std::tie(status, out, err) = run({"restore", backup, path}, "y\n");
    EXPECT_EQ(status, 0) << err.toStdString();
    EXPECT_EQ(contents(path), contents(backup));
    EXPECT_EQ(keptCopies(dir.path()).size(), 1);
    std::tie(status, out, err) = run({"restore", "--yes", backup, path});
    EXPECT_EQ(status, 0) << err.toStdString();
    EXPECT_EQ(keptCopies(dir.path()).size(), 2);
}
