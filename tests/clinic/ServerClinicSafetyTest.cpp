// A server clinic's guards that the server itself can take away: the use
// lock (dropped with its session, by a restart or an administrator), the
// restore stamp, the connections' names, and encryption on the network.
#include "clinic/admin/AdminCommands.h"
#include "clinic/common/DatabaseLocation.h"
#include "clinic/maintenance/BackupOps.h"
#include "clinic/maintenance/DatabaseUseLock.h"
#include "clinic/prescription/SaveOps.h"
#include "clinic/stock/ReceivingOps.h"
#include "clinic/stock/StocktakeOps.h"
#include "clinic/users/AccountOps.h"
#include "clinic/transfer/ClinicTransfer.h"
#include "tests/support/ClinicTestDatabases.h"
#include "tests/support/OwnServer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace clinic;

namespace {

const QDateTime kNow(QDate(2026, 12, 1), QTime(18, 30, 5));

// The same database under another program's name: a workstation elsewhere.
QString asWorkstation(const QString& location, const QString& name)
{
    return location + (location.contains(u'?') ? u'&' : u'?') + QStringLiteral("application_name=")
        + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

void saveACategory(Database& db, const QString& name)
{
    Transaction save(db);
    db.execute("insert into 类别表 (类别名称) values (?)", {name});
    save.commit();
}

qint64 lockHolder(Database& db)
{
    return db
        .scalar(QStringLiteral("select pid from pg_locks where locktype = 'advisory' and objid = %1 and granted")
                    .arg(DatabaseUseLock::kServerUseLockKey))
        .toLongLong();
}

void endSession(Database& db, qint64 pid)
{
    db.execute("select pg_terminate_backend(?)", {pid});
    QElapsedTimer waited;
    waited.start();
    while (db.scalar("select count(*) from pg_stat_activity where pid = ?", {pid}).toInt() > 0
        && waited.elapsed() < 5000)
        QThread::msleep(20);
}

// A workstation whose lock the server dropped stops a restore; its next save
// takes the lock again; a save during a restore stops, and a save after a
// restore made since the workstation logged in stops and asks for a new login.
TEST(ServerUseLock, ALostLockIsTakenAgainAndARestoreCannotSlipPastIt)
{
    REQUIRE_ENGINE(TestEngine::PostgreSQL);
    FreshClinicDatabase fresh(TestEngine::PostgreSQL);
    QTemporaryDir dir;
    const QString backup = dir.filePath("备份.db");
    ASSERT_EQ(BackupDatabase(fresh.location(), backup, {}, kNow), QString());
    const QString workstation = asWorkstation(fresh.location(), QStringLiteral("Mazurel/pc-a/li/77"));
    Database observer = fresh.open();

    DatabaseUseLock lock(workstation);
    ASSERT_TRUE(lock.lockShared()) << lock.errorText().toStdString();
    DatabaseUseLock::setHeldByProgram(&lock);
    std::optional<Database> main(Database::open(workstation));
    saveACategory(*main, "甲");

    // The server ends the lock's session: the workstation still works, and a
    // restore must not go ahead under it.
    endSession(observer, lockHolder(observer));
    EXPECT_EQ(lockHolder(observer), 0);
    DatabaseUseLock restorer(fresh.location());
    EXPECT_FALSE(restorer.lockExclusive());
    EXPECT_TRUE(restorer.errorText().isEmpty()) << restorer.errorText().toStdString();
    EXPECT_TRUE(restorer.otherUsers().contains("本机 Mazurel/pc-a/li/77"))
        << restorer.otherUsers().join(",").toStdString();
    EXPECT_TRUE(databaseInUseText(fresh.location(), restorer.otherUsers()).contains("Mazurel/pc-a/li/77"));

    // The next save confirms the lock and takes it again.
    saveACategory(*main, "乙");
    EXPECT_NE(lockHolder(observer), 0);
    EXPECT_FALSE(restorer.lockExclusive());

    // The workstation is gone from the server altogether: the restore goes.
    endSession(observer, lockHolder(observer));
    main.reset();
    ASSERT_TRUE(restorer.lockExclusive());
    main.emplace(Database::open(workstation));
    try {
        saveACategory(*main, "丙");
        ADD_FAILURE() << "saved during a restore";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("正在从备份恢复")) << e.message().toStdString();
    }
    const RestoreResult restored = RestoreDatabase(backup, fresh.location(), kNow);
    ASSERT_EQ(restored.error, QString());
    restorer.unlock();
    try {
        saveACategory(*main, "丁");
        ADD_FAILURE() << "saved over a restore made after the login";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("从备份恢复过")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("重新登录")) << e.message().toStdString();
    }
    EXPECT_EQ(observer.scalar("select count(*) from 类别表 where 类别名称 in ('丙', '丁')").toInt(), 0);

    // A new login starts from the new stamp.
    DatabaseUseLock::setHeldByProgram(nullptr);
    DatabaseUseLock again(workstation);
    ASSERT_TRUE(again.lockShared());
    EXPECT_FALSE(again.restoreStamp().isEmpty());
    DatabaseUseLock::setHeldByProgram(&again);
    saveACategory(*main, "戊");
    DatabaseUseLock::setHeldByProgram(nullptr);
}

// Every connection names the program, the computer and the user in ASCII
// within the server's 63 bytes, whatever the user's name.
TEST(ServerUseLock, ConnectionsCarryAnAsciiNameOfTheProgramComputerAndUser)
{
    REQUIRE_ENGINE(TestEngine::PostgreSQL);
    const QByteArray user = qgetenv("USER");
    qputenv("USER", QStringLiteral("李医生的很长很长的名字").toUtf8());
    const QString name = Database::serverApplicationName();
    qputenv("USER", user);
    EXPECT_LE(name.toUtf8().size(), 63);
    for (QChar c : name)
        EXPECT_TRUE(c.unicode() > 32 && c.unicode() < 127) << name.toStdString();
    EXPECT_TRUE(QUrl::fromPercentEncoding(name.toLatin1()).contains("李医生")) << name.toStdString();

    FreshClinicDatabase fresh(TestEngine::PostgreSQL);
    Database db = fresh.open();
    EXPECT_EQ(db.scalar("select application_name from pg_stat_activity where pid = pg_backend_pid()").toString(),
        Database::serverApplicationName());
}

// On a server that takes only encrypted connections from the network, every
// connection the programs open at the default location (no sslmode written)
// works and is encrypted: the main one, the use lock's, a query window's,
// the backup's and mazurel-admin's; the connection test says so.
TEST(ServerTls, EveryConnectionOfTheDefaultLocationIsEncrypted)
{
    OwnServer server(OwnServer::Options{true, true,
        {QStringLiteral("hostssl all all 127.0.0.1/32 trust"), QStringLiteral("hostnossl all all 127.0.0.1/32 reject")}});
    REQUIRE_OWN_SERVER(server);
    {
        Database admin = Database::open(server.socketUri());
        admin.execScript("create database clinic template template0 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'");
        Database clinicDb = Database::open(server.socketUri("clinic"));
        clinicDb.execScript("create extension citext");
    }
    QTemporaryDir dir;
    const QString source = dir.filePath("source.db");
    createClinicDatabase(source);
    const QString location = server.tcpUri("clinic");
    const TransferResult copied = CopyClinic(source, location);
    ASSERT_TRUE(copied.ok()) << copied.error.toStdString();

    Database observer = Database::open(server.socketUri("clinic"));
    auto plainSessions = [&] {
        return observer
            .scalar("select count(*) from pg_stat_ssl s join pg_stat_activity a on a.pid = s.pid"
                    " where a.client_addr is not null and not s.ssl")
            .toInt();
    };
    auto tcpSessions = [&] {
        return observer.scalar("select count(*) from pg_stat_activity where client_addr is not null").toInt();
    };
    Database main = Database::open(location);
    DatabaseUseLock lock(location);
    ASSERT_TRUE(lock.lockShared()) << lock.errorText().toStdString();
    Database query = Database::openReadOnly(location);
    EXPECT_GE(tcpSessions(), 3);
    EXPECT_EQ(plainSessions(), 0);
    // These close their connections when done; the server refuses any that
    // is not encrypted (hostnossl … reject), so their success is the proof.
    EXPECT_EQ(BackupDatabase(location, dir.filePath("备份.db"), {}, kNow), QString());
    QString in, out, err;
    QTextStream inStream(&in), outStream(&out), errStream(&err);
    EXPECT_EQ(runAdminCommand({"check-db", location}, inStream, outStream, errStream), 0) << err.toStdString();
    const ConnectionTestResult tested = TestDatabaseConnection(location, QString());
    EXPECT_TRUE(tested.connected) << tested.text.toStdString();
    EXPECT_TRUE(tested.text.contains("连接已加密")) << tested.text.toStdString();
    EXPECT_TRUE(tested.text.contains("没有验证服务器的证书")) << tested.text.toStdString();
    const ConnectionTestResult verified
        = TestDatabaseConnection(location + "?sslmode=verify-full&sslrootcert=" + server.certificate(), QString());
    EXPECT_TRUE(verified.text.contains("服务器证书已验证")) << verified.text.toStdString();
    // A location that asks for no encryption is refused by this server.
    EXPECT_FALSE(TestDatabaseConnection(location + "?sslmode=disable", QString()).connected);
}

// Roles of a test's own on the shared server, dropped when it ends.
class TestRoles
{
public:
    TestRoles(Database& admin, QStringList names)
        : m_admin(admin)
        , m_names(std::move(names))
    { }
    ~TestRoles()
    {
        for (const QString& name : m_names) {
            try {
                m_admin.execScript(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                                  "where usename = '%1'; drop owned by %1 cascade")
                                       .arg(name));
            } catch (const DatabaseError&) { }
        }
        for (const QString& name : m_names) {
            try {
                m_admin.execScript(QStringLiteral("drop role if exists %1").arg(name));
            } catch (const DatabaseError&) { }
        }
    }

private:
    Database& m_admin;
    QStringList m_names;
};

// A workstation's role, in the group the README grants: it does the
// clinic's daily work (save, deduct, receive, stocktake, password change,
// backup, the use lock), and cannot drop a table, empty one, restore, or
// end another workstation's session. It can still change any row of
// 用户表, as the program itself can.
TEST(ServerRoles, AWorkstationRoleDoesTheDailyWorkAndNothingMore)
{
    REQUIRE_ENGINE(TestEngine::PostgreSQL);
    FreshClinicDatabase fresh(TestEngine::PostgreSQL);
    Database owner = fresh.open();
    const QString suffix = QStringLiteral("%1_%2").arg(::getpid()).arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    const QString group = QStringLiteral("staff_") + suffix;
    const QString wsA = QStringLiteral("ws_a_") + suffix;
    const QString wsB = QStringLiteral("ws_b_") + suffix;
    TestRoles roles(owner, {wsA, wsB, group});
    const QString database = quotedIdentifier(Database::serverDatabaseName(fresh.location()));
    const QString ownerName = owner.scalar("select current_user").toString();
    owner.execScript(QStringLiteral("create role %1 nologin; create role %2 login in role %1;"
                                    "create role %3 login in role %1;"
                                    "revoke all on database %4 from public;"
                                    "grant connect, temporary on database %4 to %1;"
                                    "revoke create on schema public from public;"
                                    "grant usage on schema public to %1;"
                                    "grant select, insert, update, delete on all tables in schema public to %1;"
                                    "grant usage, select on all sequences in schema public to %1;"
                                    "alter default privileges for role %5 in schema public"
                                    " grant select, insert, update, delete on tables to %1;"
                                    "alter default privileges for role %5 in schema public"
                                    " grant usage, select on sequences to %1")
                         .arg(group, wsA, wsB, database, ownerName));
    owner.execScript("insert into 类别表 (ID, 类别名称) values (1, '补益药');"
                     "insert into 药品表 (ID, 类别ID, 药品名, 规格, 单位, 买入单价, 卖出单价, 库存量) values"
                     " (1, '1', '当归', '', '克', 0.1, 0.5, 100), (2, '1', '黄芪', '', '克', 0.1, 0.3, 50)");
    owner.execScript("delete from 用户表; insert into 用户表 (用户名, 登陆名, 密码) values ('ADMIN', '管理员', '123')");
    syncIdCounters(owner);
    const auto as = [&](const QString& role) {
        return QString(fresh.location()).replace(QStringLiteral("user=") + ownerName, QStringLiteral("user=") + role);
    };
    const QString location = as(wsA);
    const StockActor actor{QStringLiteral("王药师"), kNow};
    {
        Database ws = Database::open(location);
        ASSERT_EQ(ws.scalar("select current_user").toString(), wsA);

        PrescriptionLine line;
        line.name = QStringLiteral("当归");
        line.unit = QStringLiteral("克");
        line.quantity = *Decimal4::parse(QStringLiteral("10"));
        line.price = *Decimal4::parse(QStringLiteral("0.5"));
        const SaveResult deducted = DeductStock(ws, {line}, 2, QStringLiteral("C1"), actor);
        EXPECT_TRUE(deducted.ok) << deducted.message.toStdString();
        PrescriptionHeader header;
        header.patientName = QStringLiteral("张三");
        header.date = QStringLiteral("2026-12-01 18:30");
        header.documentNumber = QStringLiteral("C20261201183000");
        header.doses = 2;
        const SaveResult saved = SaveToHistory(ws, header, {line});
        EXPECT_TRUE(saved.ok) << saved.message.toStdString();

        ReceiptLine received;
        received.drugId = 2;
        received.name = QStringLiteral("黄芪");
        received.quantity = *Decimal4::parse(QStringLiteral("20"));
        Receipt receipt;
        receipt.supplier = QStringLiteral("药材公司");
        receipt.date = QStringLiteral("2026-12-01");
        receipt.lines = {received};
        const StockResult posted = PostReceipt(ws, receipt, actor);
        EXPECT_TRUE(posted.ok) << posted.message.toStdString();
        QList<StocktakeLine> sheet = loadStocktakeSheet(ws, QStringLiteral("1"));
        for (StocktakeLine& l : sheet)
            l.counted = l.book();
        sheet.front().counted = *Decimal4::parse(QStringLiteral("60"));
        const StockResult counted = PostStocktake(ws, QStringLiteral("1"), sheet, actor);
        EXPECT_TRUE(counted.ok) << counted.message.toStdString();
        EXPECT_EQ(SetPasswordOfLogin(ws, kAdministratorLogin, QStringLiteral("新密码")), QString());

        DatabaseUseLock lock(location);
        EXPECT_TRUE(lock.lockShared()) << lock.errorText().toStdString();

        // What it cannot do.
        for (const char* statement :
            {"drop table 药品表", "truncate 药方主表", "alter table 用户表 rename to x", "create table x (a int)",
                "select setval(pg_get_serial_sequence('药方主表', 'id'), 1)"}) {
            SCOPED_TRACE(statement);
            EXPECT_THROW(ws.execScript(QString::fromUtf8(statement)), DatabaseError);
        }
        Database other = Database::open(as(wsB));
        const qint64 otherPid = other.scalar("select pg_backend_pid()").toLongLong();
        try {
            ws.scalar("select pg_terminate_backend(?)", {otherPid});
            ADD_FAILURE() << "ended another workstation's session";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.detail().contains("permission denied") || e.detail().contains("must be a member"))
                << e.displayText().toStdString();
        }
        EXPECT_EQ(other.scalar("select 1").toInt(), 1);
        // What it still can: any row the program may write, 用户表's included.
        EXPECT_EQ(ws.execute("update 用户表 set 登陆名 = 登陆名 where 用户名 = 'ADMIN'"), 1);
    }
    // The backup records its time in the clinic; a restore needs the owner.
    QTemporaryDir dir;
    const QString backup = dir.filePath("备份.db");
    EXPECT_EQ(BackupDatabase(location, backup, {}, kNow), QString());
    const TransferResult refused = replaceServerClinic(backup, location);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error.contains("只有这些表的所有者")) << refused.error.toStdString();
    EXPECT_TRUE(refused.error.contains("mazurel-admin restore")) << refused.error.toStdString();
    EXPECT_EQ(owner.scalar("select count(*) from 药方主表").toInt(), 1);
    const TransferResult restored = replaceServerClinic(backup, fresh.location());
    EXPECT_TRUE(restored.ok()) << restored.error.toStdString();
}

} // namespace
