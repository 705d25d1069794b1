// Moving a clinic between a file and a server (copy-db), and the backups and
// restores of a server clinic built on it: what arrives is what left (nulls,
// empty texts, four-decimal amounts, the ID counters), a copy that fails
// leaves nothing, a non-empty target is refused untouched, and a restore
// replaces the server's data only when nobody else uses it. Each test runs
// with a file and with a server database as the other side.
#include "clinic/admin/AdminCommands.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/maintenance/BackupOps.h"
#include "clinic/maintenance/DatabaseUseLock.h"
#include "clinic/transfer/ClinicTransfer.h"
#include "tests/support/ClinicTestDatabases.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace clinic;

namespace {

const QDateTime kNow(QDate(2026, 12, 1), QTime(18, 30, 5));

// A clinic file holding the values a copy can get wrong.
void writeAwkwardClinic(const QString& path)
{
    Database db = createClinicDatabase(path);
    db.execScript("insert into 类别表 (ID, 类别名称, 说明) values (3, '补益药', ''), (7, '解表药', null)");
    // 买入单价: four decimals, a small amount, none; 说明: '' against null;
    // 库存量 0.1 + 0.2 as a real, which is 0.3 up to the float's noise.
    db.execScript("insert into 药品表 (ID, 类别ID, 药品名, 规格, 买入单价, 卖出单价, 库存量, 说明) values"
                  " (1, '3', '黄芪', '饮片', 12.3456, 0.078, 0.1 + 0.2, ''),"
                  " (2, '3', '当归', null, null, 3 * 0.07, 5, null),"
                  " (5, '7', 'Mahuang 麻黄', '', 0.0001, 100, -2.5, '第一行\n第二行'),"
                  " (9, '7', '最后', '', 1, 1, 1, 'deleted')");
    db.execScript("delete from 药品表 where ID = 9"); // the counter stays at 9
    db.execScript("insert into 药方主表 (ID, 单据号, 姓名, 剂数, 处方金额) values (4, 'C1', '张三', 7, 88.5)");
    db.execScript("insert into 药方从表 (药方主表ID, 药品名, 数量, 单价, 小计) values ('4', '黄芪', 10, 0.078, 0.78)");
    db.execScript("insert into 设置项表 (名称, 值) values ('首选规格', '饮片'), ('b', ''), ('A', null)");
    db.execScript("insert into 药方项转换表 (药方主表ID, 项数) values ('12', 3), ('4', 1)");
    db.execScript("insert into 药品库存下限 (药品ID, 最低库存) values (1, 2.5)");
}

// An empty place for a copy on each engine: a file not made yet, or an
// empty server database.
class EmptyTarget
{
public:
    explicit EmptyTarget(TestEngine engine, const QString& name = QStringLiteral("target.db"))
    {
        if (engine == TestEngine::PostgreSQL) {
            m_server.emplace(TestEngine::PostgreSQL);
            m_location = m_server->location();
        } else {
            m_location = m_dir.filePath(name);
        }
    }
    QString location() const { return m_location; }

private:
    QTemporaryDir m_dir;
    std::optional<FreshDatabase> m_server;
    QString m_location;
};

// The values of a table in key order, with null shown as ∅ so that it
// differs from ''.
QStringList tableValues(Database& db, const QString& sql)
{
    QStringList rows;
    for (const Row& row : db.query(sql).rows) {
        QStringList values;
        for (const QVariant& value : row.values())
            values << (value.isNull() ? QStringLiteral("∅") : valueText(value));
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList clinicTablesOn(const QString& location)
{
    Database db = Database::openReadOnly(location);
    QStringList present;
    for (const SchemaTable& table : clinicSchemaTables(Database::Engine::PostgreSQL))
        if (!db.tableColumns(table.name).isEmpty())
            present << table.name;
    return present;
}

bool leftNothing(const QString& location)
{
    if (Database::isServerLocation(location))
        return clinicTablesOn(location).isEmpty();
    return !QFile::exists(location) && !QFile::exists(location + QStringLiteral(".part"));
}

class ClinicTransferTest : public testing::TestWithParam<TestEngine>
{
protected:
    void SetUp() override { REQUIRE_ENGINE(GetParam()); }
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }
};

// File → the engine → a second file: every table compares equal both
// times, and the values read back are the source's, nulls and '' apart,
// amounts exact to four places and the float noise gone.
TEST_P(ClinicTransferTest, RoundTripKeepsEveryValueAndTheIdCounters)
{
    const QString source = file("source.db");
    writeAwkwardClinic(source);
    EmptyTarget middle(GetParam());
    const TransferResult there = CopyClinic(source, middle.location());
    ASSERT_TRUE(there.ok()) << there.error.toStdString();
    const QString back = file("back.db");
    const TransferResult again = CopyClinic(middle.location(), back);
    ASSERT_TRUE(again.ok()) << again.error.toStdString();

    ASSERT_EQ(there.tables.size(), again.tables.size());
    for (qsizetype i = 0; i < there.tables.size(); ++i) {
        EXPECT_EQ(there.tables[i].table, again.tables[i].table);
        EXPECT_EQ(there.tables[i].rows, again.tables[i].rows) << there.tables[i].table.toStdString();
        EXPECT_EQ(there.tables[i].checksum, again.tables[i].checksum) << there.tables[i].table.toStdString();
    }
    EXPECT_TRUE(CheckDatabaseFile(back).isEmpty());

    for (const QString& location : {middle.location(), back}) {
        SCOPED_TRACE(location.toStdString());
        Database db = Database::open(location);
        EXPECT_EQ(tableValues(db, "select ID, 药品名, 规格, 买入单价, 卖出单价, 库存量, 说明 from 药品表 order by ID"),
            (QStringList{"1|黄芪|饮片|12.3456|0.078|0.3|", "2|当归|∅|∅|0.21|5|∅",
                "5|Mahuang 麻黄||0.0001|100|-2.5|第一行\n第二行"}));
        EXPECT_EQ(tableValues(db, "select 名称, 值 from 设置项表 order by 名称"),
            (QStringList{"A|∅", "b|", "首选规格|饮片"}));
        EXPECT_EQ(
            tableValues(db, "select 类别名称, 说明 from 类别表 order by ID"), (QStringList{"补益药|", "解表药|∅"}));
        // The counters go on after the copied IDs, and after the deleted 9.
        EXPECT_EQ(db.insertReturningId("insert into 类别表 (类别名称) values ('新')"), 8);
        EXPECT_EQ(db.insertReturningId("insert into 药品表 (药品名) values ('新')"), 10);
        EXPECT_EQ(db.insertReturningId("insert into 病历表 (姓名) values ('新')"), 1);
    }
}

// A file target that exists, or a server database with clinic tables, is
// refused and left as it was.
TEST_P(ClinicTransferTest, RefusesATargetThatIsNotEmptyAndTouchesNothing)
{
    const QString source = file("source.db");
    writeAwkwardClinic(source);
    std::optional<FreshClinicDatabase> server;
    QString target = file("existing.db");
    if (GetParam() == TestEngine::PostgreSQL) {
        server.emplace(TestEngine::PostgreSQL);
        target = server->location();
    } else {
        createClinicDatabase(target);
    }
    {
        Database db = Database::open(target);
        db.execute("insert into 病历表 (姓名) values ('原有的病人')");
    }
    const TransferResult result = CopyClinic(source, target);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(GetParam() == TestEngine::PostgreSQL ? "已有诊所数据表" : "已存在"))
        << result.error.toStdString();
    Database db = Database::open(target);
    EXPECT_EQ(tableValues(db, "select 姓名 from 病历表"), QStringList{"原有的病人"});
    EXPECT_EQ(db.scalar("select count(*) from 药品表").toInt(), 0);
    EXPECT_FALSE(QFile::exists(target + ".part"));

    // The command says the same and ends with status 1.
    QString in, out, err;
    QTextStream inStream(&in), outStream(&out), errStream(&err);
    EXPECT_EQ(runAdminCommand({"copy-db", source, target}, inStream, outStream, errStream), 1);
    EXPECT_TRUE(err.contains("不会覆盖")) << err.toStdString();
}

// A value with more than four decimals late in a long table stops the copy,
// naming the table, the row and the column, and nothing is left behind,
// neither file nor tables.
TEST_P(ClinicTransferTest, AValueWithTooManyDecimalsStopsTheCopyAndLeavesNothing)
{
    const QString source = file("source.db");
    {
        Database db = createClinicDatabase(source);
        Transaction transaction(db);
        for (int i = 1; i <= 3000; ++i)
            db.execute("insert into 药方从表 (ID, 药方主表ID, 药品名, 数量, 小计) values (?, '1', '黄芪', 10, ?)",
                {i, i == 2999 ? QVariant(12.34565) : QVariant(0.1 * i)});
        transaction.commit();
    }
    EmptyTarget target(GetParam());
    const TransferResult result = CopyClinic(source, target.location());
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains("药方从表")) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains("ID 为 2999")) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains("小计")) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains("12.34565")) << result.error.toStdString();
    EXPECT_TRUE(result.tables.isEmpty());
    EXPECT_TRUE(leftNothing(target.location()));
}

// Which stored reals count as four-decimal amounts: the float noise of sums
// and products does, a fifth decimal does not; a text in a number column
// stops the copy too.
TEST(ClinicTransferValues, FloatNoiseIsAcceptedAndAFifthDecimalIsNot)
{
    struct Case
    {
        const char* expression;
        const char* stored; // the amount arriving, or nullptr when refused
    };
    const Case cases[] = {
        {"0.1 + 0.2", "0.3"},
        {"3 * 0.07", "0.21"},
        {"1.1 * 1.1", "1.21"},
        {"123456789.1234", "123456789.1234"},
        {"-0.0001", "-0.0001"},
        {"12.34565", nullptr},
        {"0.00005", nullptr},
        {"1.00001", nullptr},
        {"'十二'", nullptr},
        {"''", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        QTemporaryDir dir;
        const QString source = dir.filePath("source.db");
        {
            Database db = createClinicDatabase(source);
            db.execute(QStringLiteral("insert into 药品表 (ID, 药品名, 卖出单价) values (3, '甘草', %1)")
                           .arg(QString::fromUtf8(c.expression)));
        }
        const QString target = dir.filePath("target.db");
        const TransferResult result = CopyClinic(source, target);
        if (!c.stored) {
            EXPECT_FALSE(result.ok());
            EXPECT_TRUE(result.error.contains("药品表 中 ID 为 3 的行：字段 卖出单价")) << result.error.toStdString();
            EXPECT_TRUE(leftNothing(target));
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        Database db = Database::open(target);
        EXPECT_EQ(valueText(db.scalar("select 卖出单价 from 药品表")), QString::fromUtf8(c.stored));
    }
}

// The comparison reads the target back: a target that changes a value on
// the way (here a trigger) is caught and the transaction rolled back.
TEST_P(ClinicTransferTest, TheComparisonCatchesATargetThatChangedARow)
{
    const QString source = file("source.db");
    writeAwkwardClinic(source);
    FreshClinicDatabase fresh(GetParam());
    Database target = fresh.open();
    if (target.isServer())
        target.execScript("create function 改名() returns trigger language plpgsql as"
                          " $$ begin new.药品名 := new.药品名 || '?'; return new; end $$;"
                          " create trigger 改名 before insert on 药品表 for each row execute function 改名()");
    else
        target.execScript("create trigger 改名 after insert on 药品表 begin"
                          " update 药品表 set 药品名 = 药品名 || '?' where ID = new.ID; end");
    Database from = Database::openReadOnly(source);
    {
        Transaction transaction(target);
        try {
            copyClinicTables(from, target);
            FAIL() << "the changed row went unnoticed";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains("表 药品表 复制后与来源不同")) << e.message().toStdString();
        }
    }
    EXPECT_EQ(target.scalar("select count(*) from 类别表").toInt(), 0); // 类别表 went before 药品表
}

// An older file without the stock ledger comes over with the ledger begun,
// as opening it in Mazurel would have begun it; the file itself is not changed.
TEST_P(ClinicTransferTest, AnOlderFileIsBroughtUpToTheSchemaOnTheWay)
{
    const QString source = file("old.db");
    {
        Database db = createClinicDatabase(source);
        for (const char* table : {"库存流水", "进货单", "进货明细", "盘点单", "盘点明细", "药品库存下限", "设置项表"})
            db.execScript(QStringLiteral("drop table %1").arg(QString::fromUtf8(table)));
        db.execScript("insert into 药品表 (ID, 药品名, 库存量) values (1, '黄芪', 7), (2, '当归', 9.5)");
    }
    EmptyTarget target(GetParam());
    const TransferResult result = CopyClinic(source, target.location());
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    Database db = Database::open(target.location());
    EXPECT_EQ(tableValues(db, "select 药品ID, 类型, 变动量, 变动后库存 from 库存流水 order by 药品ID"),
        (QStringList{"1|期初|7|7", "2|期初|9.5|9.5"}));
    Database old = Database::openReadOnly(source);
    EXPECT_TRUE(old.tableColumns("库存流水").isEmpty());
}

// The command prints each table's comparison and ends with status 0.
TEST_P(ClinicTransferTest, TheCommandPrintsWhatItCompared)
{
    const QString source = file("source.db");
    writeAwkwardClinic(source);
    EmptyTarget target(GetParam());
    QString in, out, err;
    QTextStream inStream(&in), outStream(&out), errStream(&err);
    ASSERT_EQ(runAdminCommand({"copy-db", source, target.location()}, inStream, outStream, errStream), 0)
        << err.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("药品表　3 行　校验值 [0-9a-f]{16}…　相同"))) << out.toStdString();
    EXPECT_TRUE(out.contains("设置项表　3 行")) << out.toStdString();
}

// The use lock on either engine: a restore's exclusive lock is refused while
// another Mazurel holds its shared one, and given once it lets go.
TEST_P(ClinicTransferTest, TheUseLockRefusesARestoreWhileAnotherUserIsConnected)
{
    FreshClinicDatabase fresh(GetParam());
    const QString location = fresh.location();
    DatabaseUseLock other(location);
    ASSERT_TRUE(other.lockShared()) << other.errorText().toStdString();
    // The restoring program holds its own shared lock, as every Mazurel does.
    DatabaseUseLock restore(location);
    ASSERT_TRUE(restore.lockShared());
    EXPECT_FALSE(restore.lockExclusive());
    EXPECT_TRUE(restore.errorText().isEmpty()) << restore.errorText().toStdString();
    EXPECT_TRUE(restore.isLocked()); // still a user of the database
    if (GetParam() == TestEngine::PostgreSQL) {
        EXPECT_EQ(restore.otherUsers().size(), 1);
        EXPECT_TRUE(databaseInUseText(location, restore.otherUsers()).contains("另有 1 个 Mazurel"));
    }

    // The command is refused the same way and changes nothing.
    const QString backup = file("backup.db");
    ASSERT_EQ(BackupDatabase(location, backup), QString());
    QString in, out, err;
    QTextStream inStream(&in), outStream(&out), errStream(&err);
    EXPECT_EQ(runAdminCommand({"restore", backup, location, "--yes"}, inStream, outStream, errStream), 1);
    EXPECT_TRUE(err.contains("正在使用")) << err.toStdString();

    other.unlock();
    EXPECT_TRUE(restore.lockExclusive());
    EXPECT_TRUE(restore.isExclusive());
    DatabaseUseLock late(location);
    EXPECT_FALSE(late.lockShared(0)); // no Mazurel starts during the restore
    EXPECT_TRUE(restore.downgradeToShared());
    EXPECT_TRUE(late.lockShared(0));
}

INSTANTIATE_TEST_SUITE_P(Engines, ClinicTransferTest, testing::ValuesIn(enginesUnderTest()), engineName);

// The server's own backups and restores.
class ServerBackupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_ENGINE(TestEngine::PostgreSQL);
        const QString source = dir.filePath("source.db");
        writeAwkwardClinic(source);
        server.emplace(TestEngine::PostgreSQL);
        const TransferResult copied = CopyClinic(source, server->location());
        ASSERT_TRUE(copied.ok()) << copied.error.toStdString();
    }
    QTemporaryDir dir;
    std::optional<EmptyTarget> server;
};

// A backup of a server clinic is an ordinary clinic file that passes the
// file checks, holds the server's rows, and its time is recorded in the clinic.
TEST_F(ServerBackupTest, ABackupIsACheckedClinicFileAndItsTimeIsRecorded)
{
    Database db = Database::open(server->location());
    EXPECT_FALSE(newestRecordedBackup(db).isValid());
    const QString backup = dir.filePath("备份.db");
    ASSERT_EQ(BackupDatabase(server->location(), backup, {}, kNow), QString());
    EXPECT_TRUE(CheckDatabaseFile(backup).isEmpty());
    EXPECT_FALSE(QFile::exists(backup + ".part"));
    EXPECT_EQ(newestRecordedBackup(db), kNow);
    EXPECT_EQ(db.scalar("select 值 from 设置项表 where 名称 = '最近备份时间'").toString(), "2026-12-01 18:30:05");
    {
        Database file = Database::openReadOnly(backup);
        EXPECT_EQ(file.journalMode(), "delete");
        EXPECT_EQ(tableValues(file, "select 买入单价, 卖出单价, 库存量 from 药品表 order by ID"),
            tableValues(db, "select 买入单价, 卖出单价, 库存量 from 药品表 order by ID"));
    }
    // A second backup moves the recorded time on and replaces the file.
    ASSERT_EQ(BackupDatabase(server->location(), backup, {}, kNow.addDays(1)), QString());
    EXPECT_EQ(newestRecordedBackup(db), kNow.addDays(1));
}

// Data changed after a backup returns to the backup's state; the changed
// data is kept as a file beside the backup; the counters go on from the
// restored IDs.
TEST_F(ServerBackupTest, ARestoreBringsBackTheBackupAndKeepsTheChangedData)
{
    const QString backup = dir.filePath("备份.db");
    ASSERT_EQ(BackupDatabase(server->location(), backup, {}, kNow), QString());
    {
        Database db = Database::open(server->location());
        db.execute("update 药品表 set 药品名 = '改过的黄芪' where ID = 1");
        db.execute("delete from 药方从表");
        db.execute("insert into 病历表 (ID, 姓名) values (40, '后来的病人')");
    }
    const RestorePreview preview = InspectRestore(backup, server->location());
    EXPECT_TRUE(preview.problems.isEmpty());
    EXPECT_EQ(preview.backup.drugs, 3);
    EXPECT_EQ(preview.current.drugs, 3);
    EXPECT_EQ(preview.backup.records, 0);
    EXPECT_EQ(preview.current.records, 1);

    const RestoreResult result = RestoreDatabase(backup, server->location(), kNow.addSecs(60));
    ASSERT_EQ(result.error, QString());
    EXPECT_EQ(
        result.keptAs, dir.filePath(Database::serverDatabaseName(server->location()) + ".恢复前-20261201183105.db"));
    Database db = Database::open(server->location());
    EXPECT_EQ(db.scalar("select 药品名 from 药品表 where ID = 1").toString(), "黄芪");
    EXPECT_EQ(db.scalar("select count(*) from 药方从表").toInt(), 1);
    EXPECT_EQ(db.scalar("select count(*) from 病历表").toInt(), 0);
    EXPECT_EQ(db.insertReturningId("insert into 药品表 (药品名) values ('新')"), 10);

    Database kept = Database::openReadOnly(result.keptAs);
    EXPECT_TRUE(CheckDatabaseFile(result.keptAs).isEmpty());
    EXPECT_EQ(kept.scalar("select 药品名 from 药品表 where ID = 1").toString(), "改过的黄芪");
    EXPECT_EQ(kept.scalar("select 姓名 from 病历表 where ID = 40").toString(), "后来的病人");
}

// A restore that fails on the way (the server refuses a row) leaves the
// server's data as it was.
TEST_F(ServerBackupTest, ARestoreThatFailsOnTheWayLeavesTheServerAsItWas)
{
    const QString backup = dir.filePath("备份.db");
    ASSERT_EQ(BackupDatabase(server->location(), backup, {}, kNow), QString());
    Database db = Database::open(server->location());
    db.execute("update 药品表 set 药品名 = '改过的黄芪' where ID = 1");
    addRefusingTrigger(db, "拒绝", "before insert", "药方从表", QString(), "不许写入");
    const RestoreResult result = RestoreDatabase(backup, server->location(), kNow);
    EXPECT_TRUE(result.error.contains("恢复失败，数据库保持原样")) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains("不许写入")) << result.error.toStdString();
    EXPECT_EQ(db.scalar("select 药品名 from 药品表 where ID = 1").toString(), "改过的黄芪");
    EXPECT_EQ(db.scalar("select count(*) from 药方从表").toInt(), 1);
    EXPECT_EQ(db.scalar("select count(*) from 类别表").toInt(), 2);
}

// A restore that stops before its commit, however it stops, leaves the ID
// counters where the server's own data had them: a setval inside the
// restore's transaction would outlive its rollback, and every later save
// of a prescription would then fail on a key already given out.
TEST_F(ServerBackupTest, ARestoreStoppedBeforeItsCommitLeavesTheIdCountersAsTheyWere)
{
    const QString backup = dir.filePath("备份.db");
    ASSERT_EQ(BackupDatabase(server->location(), backup, {}, kNow), QString());
    const QString location = server->location();
    struct Case
    {
        const char* name;
        std::function<void(const QString&)> prepareBackup;
        std::function<TransferProgress(Database&)> progress;
    };
    // The last table is copied last: stopping after it finds every
    // counter already set by the copy.
    const auto atTheEnd = [](std::function<bool()> stop) {
        return [stop](const TransferStep& step) { return !(step.rows == step.total && step.tableRows == step.tableTotal
                                                     && step.table == "药品库存下限" && !stop()); };
    };
    const Case cases[] = {
        {"a fifth decimal in the last table",
            [](const QString& path) {
                Database file = Database::open(path);
                file.execute("update 药品库存下限 set 最低库存 = 2.50001");
            },
            {}},
        {"cancelled after the last table", {},
            [&](Database&) -> TransferProgress { return atTheEnd([] { return false; }); }},
        {"its connection killed after the last table", {},
            [&](Database& killer) -> TransferProgress {
                return atTheEnd([&killer] {
                    killer.execute("select pg_terminate_backend(pid) from pg_stat_activity"
                                   " where datname = current_database() and pid <> pg_backend_pid()");
                    return true;
                });
            }},
    };
    Database db = Database::open(location);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's data has gone on since the backup.
        const qint64 before = db.insertReturningId("insert into 药方主表 (单据号, 姓名) values ('新', '李四')");
        const qint64 drugsBefore = db.insertReturningId("insert into 药品表 (药品名) values ('新药')");
        const QString copy = dir.filePath(QStringLiteral("备份-%1.db").arg(c.name));
        ASSERT_TRUE(QFile::copy(backup, copy));
        if (c.prepareBackup)
            c.prepareBackup(copy);
        Database killer = Database::open(location);
        const TransferResult result
            = replaceServerClinic(copy, location, c.progress ? c.progress(killer) : TransferProgress());
        EXPECT_FALSE(result.ok());
        Database after = Database::open(location);
        EXPECT_EQ(after.insertReturningId("insert into 药方主表 (单据号, 姓名) values ('再新', '王五')"), before + 1);
        EXPECT_EQ(after.insertReturningId("insert into 药品表 (药品名) values ('再新药')"), drugsBefore + 1);
        db = Database::open(location);
    }
    // A restore that commits brings the backup's counters back with its rows.
    const TransferResult restored = replaceServerClinic(backup, location);
    ASSERT_TRUE(restored.ok()) << restored.error.toStdString();
    db = Database::open(location);
    EXPECT_EQ(db.insertReturningId("insert into 药方主表 (单据号, 姓名) values ('后', '赵六')"), 5);
    EXPECT_EQ(db.insertReturningId("insert into 药品表 (药品名) values ('后药')"), 10);
}

// A backup from before the stock ledger restores onto a server with the
// ledger begun from each drug's stock.
TEST_F(ServerBackupTest, AnOlderBackupGainsTheLedgerOnTheServer)
{
    const QString old = dir.filePath("旧备份.db");
    {
        Database db = createClinicDatabase(old);
        for (const char* table : {"库存流水", "进货单", "进货明细", "盘点单", "盘点明细", "药品库存下限"})
            db.execScript(QStringLiteral("drop table %1").arg(QString::fromUtf8(table)));
        db.execScript("insert into 药品表 (ID, 药品名, 库存量) values (1, '黄芪', 7), (2, '当归', 9)");
        db.execScript("PRAGMA journal_mode=DELETE");
    }
    const RestoreResult result = RestoreDatabase(old, server->location(), kNow);
    ASSERT_EQ(result.error, QString());
    Database db = Database::open(server->location());
    EXPECT_EQ(tableValues(db, "select 药品ID, 类型, 变动后库存 from 库存流水 order by 药品ID"),
        (QStringList{"1|期初|7", "2|期初|9"}));
}

} // namespace
