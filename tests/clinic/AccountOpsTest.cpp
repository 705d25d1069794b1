// User accounts: passwords stored as hashes that compare as the login always
// did, the upgrade of plain-text rows, hash-passwords and set-password of
// mazurel-admin, the administrator's rights, and files of patients' data
// readable by their owner only.
#include "clinic/admin/AdminCommands.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/maintenance/AutoBackup.h"
#include "clinic/maintenance/BackupOps.h"
#include "clinic/maintenance/PlainPasswordCopies.h"
#include "clinic/users/AccountOps.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

#include <sys/stat.h>
#include <unistd.h>
#include <time.h>

using namespace clinic;

namespace {

QString storedPassword(Database& db, int id)
{
    return db.scalar("select 密码 from 用户表 where ID = ?", {id}).toString();
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::tuple<int, QString, QString> runAdmin(const QStringList& args, QString input = QString())
{
    QString outText, errText;
    QTextStream in(&input), out(&outText), err(&errText);
    const int status = runAdminCommand(args, in, out, err);
    out.flush();
    err.flush();
    return {status, outText, errText};
}

int modeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Sets the process's umask for one test, so that modes do not depend on
// the shell the tests run from.
class Umask
{
public:
    explicit Umask(mode_t mask)
        : m_before(::umask(mask))
    { }
    ~Umask() { ::umask(m_before); }

private:
    mode_t m_before;
};

// The processor time of this thread since construction, for the login's
// half-second limit.
class LoginClock
{
public:
    LoginClock()
        : m_start(cpuMs())
    {
        m_wall.start();
    }
    void report(const char* what) const
    {
        const double used = cpuMs() - m_start;
        std::cout << "login, " << what << ": " << used << " ms processor time, " << m_wall.elapsed()
                  << " ms wall time\n";
        EXPECT_LT(used, 500) << what;
    }

private:
    static double cpuMs()
    {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
    }
    double m_start;
    QElapsedTimer m_wall;
};

} // namespace

// A hash accepts exactly what the plain text accepted: Latin letters a-z in
// any case, everything else exactly, no trimming. Each hash has its own salt.
TEST(Passwords, AHashAcceptsWhatThePlainTextAccepted)
{
    struct Case
    {
        const char* stored;
        const char* typed;
        bool matches;
    };
    const Case cases[] = {
        {"pwd", "PWD", true},
        {"PWD", "pwd", true},
        {"Pw1", "pW1", true},
        {"pwd", "pwd ", false},
        {" pwd", "pwd", false},
        {"密码1", "密码1", true},
        {"ä", "Ä", false},
        {"ａ", "Ａ", false},
        {"pwd", "pwe", false},
        {"", "", true},
        {"", " ", false},
        {"%1 %2 %L1", "%1 %2 %l1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.typed);
        const QString stored = QString::fromUtf8(c.stored);
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(PasswordMatches(stored, typed), c.matches);
        const QString hash = HashPassword(stored);
        EXPECT_TRUE(isPasswordHash(hash)) << hash.toStdString();
        EXPECT_TRUE(hash.startsWith("$argon2id$"));
        EXPECT_EQ(PasswordMatches(hash, typed), c.matches);
    }
    EXPECT_NE(HashPassword("123"), HashPassword("123"));
    EXPECT_FALSE(HashPassword("secret").contains("SECRET"));
}

// A plain-text row is accepted once and replaced by its hash in the same
// step, with the database's default password emptied; a row changed
// meanwhile is left alone. The login's work stays well under half a second.
TEST(Passwords, APlainTextRowIsUpgradedAtLogin)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    Database db = createClinicDatabase(path);
    ASSERT_EQ(storedPassword(db, 1), QString("123"));
    ASSERT_EQ(db.scalar("select 默认密码 from 设置表").toString(), QString("123"));

    // A login costs one run of the hash: the upgrade's, or the verification's.
    // Measured in the thread's processor time, so that other programs on the
    // machine do not count; the wall time is printed beside it.
    LoginClock upgradeClock;
    ASSERT_TRUE(PasswordMatches(storedPassword(db, 1), "123"));
    UpgradePlainPassword(db, "1", "123", "123");
    upgradeClock.report("plain-text row with its upgrade");
    const QString hash = storedPassword(db, 1);
    LoginClock hashedClock;
    ASSERT_TRUE(PasswordMatches(hash, "123"));
    hashedClock.report("hashed row");

    EXPECT_TRUE(isPasswordHash(hash));
    EXPECT_FALSE(PasswordMatches(hash, "124"));
    EXPECT_EQ(db.scalar("select 默认密码 from 设置表").toString(), QString());

    // Another copy changed the password meanwhile: its value stays.
    db.execute("insert into 用户表 (用户名, 登陆名, 密码) values ('doc', '张医生', 'new')");
    UpgradePlainPassword(db, "2", "old", "old");
    EXPECT_EQ(storedPassword(db, 2), QString("new"));
    // A password never set (null) logs in empty and is then a hash too.
    db.execute("insert into 用户表 (用户名, 登陆名, 密码) values ('nurse', '护士', null)");
    UpgradePlainPassword(db, "3", "", "");
    EXPECT_TRUE(PasswordMatches(storedPassword(db, 3), ""));
    EXPECT_TRUE(isPasswordHash(storedPassword(db, 3)));
}

// hash-passwords: every password a hash, the default password gone, and
// after a clean close none of the old texts is found in the file.
TEST(Passwords, HashPasswordsLeavesNoPasswordAsTextInTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    const QStringList secrets = {"Geheim-Passwort-7731", "zhang-san-mima-42", "Default-Secret-99"};
    {
        Database db = createClinicDatabase(path);
        db.execute("insert into 用户表 (用户名, 登陆名, 密码) values ('doc', '张医生', ?), ('nurse', '护士', ?)",
            {secrets[0], secrets[1]});
        db.execute("update 设置表 set 默认密码 = ?", {secrets[2]});
        for (int i = 0; i < 200; ++i)
            db.execute("insert into 药品表 (药品名, 说明) values (?, ?)", {QString("药%1").arg(i), QString(80, 'x')});
    }
    const QByteArray before = bytesOf(path);
    for (const QString& secret : secrets)
        ASSERT_TRUE(before.contains(secret.toUtf8())) << "the test's file does not hold " << secret.toStdString();

    auto [status, out, err] = runAdmin({"hash-passwords", path});
    ASSERT_EQ(status, 0) << err.toStdString();
    EXPECT_TRUE(out.contains("3")) << out.toStdString(); // ADMIN, doc, nurse
    EXPECT_FALSE(QFile::exists(path + "-wal"));

    const QByteArray after = bytesOf(path);
    for (const QString& secret : secrets + QStringList{"Geheim", "mima-42"}) {
        EXPECT_FALSE(after.contains(secret.toUtf8())) << secret.toStdString();
        EXPECT_FALSE(after.contains(secret.toUpper().toUtf8())) << secret.toStdString();
    }
    Database db = Database::open(path);
    EXPECT_TRUE(PasswordMatches(storedPassword(db, 2), secrets[0].toLower()));
    EXPECT_TRUE(PasswordMatches(storedPassword(db, 1), "123"));
    EXPECT_EQ(db.scalar("select 默认密码 from 设置表").toString(), QString());
    // Run again, nothing is left to hash.
    std::tie(status, out, err) = runAdmin({"hash-passwords", path});
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(out.contains(" 0 ")) << out.toStdString();
}

// hash-passwords names the backups and the copies kept by restores that
// still hold plain passwords; told to, it rewrites them so that none of the
// old texts is left in them (secure delete and vacuum). Not told to, they
// stay as they were.
TEST(Passwords, HashPasswordsOffersToRewriteOlderCopies)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    const QString secret = "Alte-Kopie-Passwort-5150";
    const QString defaultSecret = "Alte-Vorgabe-8086";
    {
        Database db = createClinicDatabase(path);
        db.execute("update 用户表 set 密码 = ?", {secret});
        db.execute("update 设置表 set 默认密码 = ?", {defaultSecret});
    }
    const QDateTime when(QDate(2026, 3, 1), QTime(9, 0));
    QDir().mkpath(automaticBackupFolder(path));
    const QStringList copies{QDir(automaticBackupFolder(path)).filePath(automaticBackupName(path, when)),
        QDir(automaticBackupFolder(path)).filePath(manualBackupName(path, when.addDays(1))),
        keptCopyPath(path, when.addDays(2))};
    for (const QString& copy : copies)
        ASSERT_EQ(BackupDatabase(path, copy), QString());
    const auto holdsSecrets = [&](const QString& file) {
        const QByteArray bytes = bytesOf(file);
        return bytes.contains(secret.toUtf8()) || bytes.contains(defaultSecret.toUtf8());
    };
    for (const QString& copy : copies)
        ASSERT_TRUE(holdsSecrets(copy)) << copy.toStdString();

    // Not confirmed: named, left alone.
    QMap<QString, QByteArray> before;
    for (const QString& copy : copies)
        before.insert(copy, bytesOf(copy));
    auto [status, out, err] = runAdmin({"hash-passwords", path}, "n\n");
    ASSERT_EQ(status, 0) << err.toStdString();
    for (const QString& copy : copies) {
        EXPECT_TRUE(out.contains(copy)) << out.toStdString();
        EXPECT_EQ(bytesOf(copy), before.value(copy)) << copy.toStdString();
    }
    EXPECT_FALSE(holdsSecrets(path));
    EXPECT_EQ(copiesWithPlainPasswords(path).size(), copies.size());

    // Confirmed: rewritten, nothing of the old texts left, still usable backups.
    std::tie(status, out, err) = runAdmin({"hash-passwords", path}, "y\n");
    ASSERT_EQ(status, 0) << err.toStdString();
    for (const QString& copy : copies) {
        EXPECT_TRUE(out.contains("已重写：" + copy)) << out.toStdString();
        EXPECT_FALSE(holdsSecrets(copy)) << copy.toStdString();
        EXPECT_EQ(CheckDatabaseFile(copy), QStringList()) << copy.toStdString();
        Database db = Database::openReadOnly(copy);
        EXPECT_TRUE(PasswordMatches(storedPassword(db, 1), secret.toLower()));
    }
    EXPECT_EQ(copiesWithPlainPasswords(path), QStringList());
    // Nothing left to offer.
    std::tie(status, out, err) = runAdmin({"hash-passwords", path});
    EXPECT_FALSE(out.contains("明文密码：")) << out.toStdString();
}

// A copy that cannot be written is named, not failed on.
TEST(Passwords, AReadOnlyCopyIsNamedNotFailedOn)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "a read-only file is writable for root";
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    createClinicDatabase(path);
    const QString kept = keptCopyPath(path, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    ASSERT_EQ(BackupDatabase(path, kept), QString());
    ::chmod(QFile::encodeName(kept).constData(), 0400);
    auto [status, out, err] = runAdmin({"hash-passwords", path, "--yes"});
    EXPECT_EQ(status, 0) << err.toStdString();
    EXPECT_TRUE(out.contains("只读，没有改写（其中仍有明文密码）：" + kept)) << out.toStdString();
}

// init-db and demo-db write hashes; set-password takes the new password
// twice from the input, never from the command line.
TEST(Passwords, AdminToolWritesHashesAndSetsAPassword)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    ASSERT_EQ(std::get<0>(runAdmin({"init-db", path})), 0);
    {
        Database db = Database::open(path);
        EXPECT_TRUE(isPasswordHash(storedPassword(db, 1)));
        EXPECT_TRUE(PasswordMatches(storedPassword(db, 1), "123"));
        EXPECT_EQ(db.scalar("select 默认密码 from 设置表").toString(), QString());
        db.execute("insert into 用户表 (用户名, 登陆名, 密码) values ('doc', '张医生', 'old')");
    }
    const QString demo = dir.filePath("demo.db");
    ASSERT_EQ(std::get<0>(runAdmin({"demo-db", demo})), 0);
    {
        Database db = Database::open(demo);
        EXPECT_EQ(db.scalar("select count(*) from 用户表 where 密码 not like '$argon2id$%'").toInt(), 0);
    }

    auto [status, out, err] = runAdmin({"set-password", path, "DOC"}, "Neu-7\nneu-8\n");
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(err.contains("两次输入的密码不一样")) << err.toStdString();
    {
        Database db = Database::open(path);
        EXPECT_EQ(storedPassword(db, 2), QString("old"));
    }
    std::tie(status, out, err) = runAdmin({"set-password", path, "DOC"}, "Neu-7\nNeu-7\n");
    EXPECT_EQ(status, 0) << err.toStdString();
    {
        Database db = Database::open(path);
        EXPECT_TRUE(PasswordMatches(storedPassword(db, 2), "NEU-7"));
        EXPECT_FALSE(PasswordMatches(storedPassword(db, 2), "old"));
    }
    std::tie(status, out, err) = runAdmin({"set-password", path, "nobody"}, "a\na\n");
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(err.contains("nobody"));
    EXPECT_EQ(std::get<0>(runAdmin({"set-password", path}, "a\na\n")), 2);
    EXPECT_EQ(std::get<0>(runAdmin({"set-password", path, "doc", "Neu-7"})), 2); // never on the command line
}

// Only the administrator (ADMIN in any case, the lowest ID) adds and deletes
// users, changes a login name and sets another user's password; nobody
// deletes the administrator or the user logged in, nor renames the
// administrator; a login name is unique without regard to Latin case.
TEST(Accounts, TheAdministratorsRights)
{
    Database db = Database::openInMemory();
    createClinicSchema(db);
    db.execute("insert into 用户表 (ID, 用户名, 登陆名) values (3, 'doc', '张医生'), (5, 'Admin', '管理员'), "
               "(7, 'nurse', '护士'), (9, 'ADMIN', '第二个')");
    EXPECT_EQ(AdministratorID(db), QString("5"));
    EXPECT_TRUE(HasAdministratorRights(db, "5"));
    EXPECT_FALSE(HasAdministratorRights(db, "9"));
    EXPECT_FALSE(HasAdministratorRights(db, "3"));
    EXPECT_FALSE(HasAdministratorRights(db, ""));

    const QString onlyAdmin = "只有管理员（ADMIN）才能";
    const auto check = [&](const QString& user) {
        return QStringList{
            CheckAddUser(db, user),
            CheckSaveUser(db, user, "", "new"),
            CheckSaveUser(db, user, "7", "nurse2"),
            CheckSaveUser(db, user, "7", "nurse"),
            CheckDeleteUser(db, user, "7"),
            CheckSetPassword(db, user, "7"),
            CheckSetPassword(db, user, user),
        };
    };
    const QStringList administrator = check("5");
    for (const QString& answer : administrator)
        EXPECT_EQ(answer, QString());
    const QStringList doctor = check("3");
    EXPECT_TRUE(doctor[0].startsWith(onlyAdmin + "新增用户")) << doctor[0].toStdString();
    EXPECT_TRUE(doctor[1].startsWith(onlyAdmin + "新增用户"));
    EXPECT_TRUE(doctor[2].startsWith(onlyAdmin + "修改登陆名"));
    EXPECT_EQ(doctor[3], QString()); // the display name or the same login name
    EXPECT_TRUE(doctor[4].startsWith(onlyAdmin + "删除用户"));
    EXPECT_TRUE(doctor[5].startsWith(onlyAdmin + "设置其他用户的密码"));
    EXPECT_EQ(doctor[6], QString()); // one's own password

    // Nobody deletes the administrator or the user logged in.
    EXPECT_TRUE(CheckDeleteUser(db, "5", "5").contains("不能删除管理员"));
    EXPECT_TRUE(CheckDeleteUser(db, "5", "9").isEmpty()); // a second ADMIN is no administrator
    db.execute("update 用户表 set 用户名 = 'admin0' where ID = 9");
    EXPECT_TRUE(CheckDeleteUser(db, "3", "3").startsWith(onlyAdmin));
    // Nor renames the administrator; another case of ADMIN is the same name.
    EXPECT_TRUE(CheckSaveUser(db, "5", "5", "boss").contains("不能修改管理员的登陆名"));
    EXPECT_EQ(CheckSaveUser(db, "5", "5", "ADMIN"), QString());
    // Unique without regard to Latin case.
    EXPECT_TRUE(CheckSaveUser(db, "5", "7", "DOC").contains("已有其他用户使用"));
    EXPECT_TRUE(CheckSaveUser(db, "5", "", "Nurse").contains("已有其他用户使用"));
    EXPECT_EQ(CheckSaveUser(db, "5", "", "护士长"), QString());

    // Nor changes the administrator's row (its display name) unless he is it.
    EXPECT_TRUE(CheckSaveUser(db, "3", "5", "Admin").startsWith(onlyAdmin + "修改管理员的资料"));
    EXPECT_EQ(CheckSaveUser(db, "5", "5", "Admin"), QString());

    // A file without any ADMIN gives the rights to the first user by ID
    // only, who may take the name ADMIN; the others may not.
    db.execute("update 用户表 set 用户名 = 'chief' where ID = 5");
    EXPECT_EQ(AdministratorID(db), QString("3"));
    EXPECT_TRUE(HasAdministratorRights(db, "3"));
    EXPECT_FALSE(HasAdministratorRights(db, "5"));
    EXPECT_FALSE(HasAdministratorRights(db, "7"));
    EXPECT_TRUE(CheckSaveUser(db, "7", "3", "ADMIN").startsWith(onlyAdmin));
    EXPECT_EQ(CheckSaveUser(db, "3", "3", "ADMIN"), QString());
    db.execute("delete from 用户表");
    EXPECT_EQ(AdministratorID(db), QString());
}

TEST(Accounts, TheLoggedInUserIsNotDeleted)
{
    Database db = Database::openInMemory();
    createClinicSchema(db);
    db.execute("insert into 用户表 (ID, 用户名) values (1, 'ADMIN'), (2, 'doc')");
    EXPECT_TRUE(CheckDeleteUser(db, "1", "1").contains("不能删除管理员"));
    // An older file without ADMIN: the first user by ID is the administrator,
    // and is not deleted either.
    db.execute("delete from 用户表 where ID = 1");
    EXPECT_TRUE(CheckDeleteUser(db, "2", "2").contains("不能删除管理员"));
}

// The database, its -wal and -shm, backups (also while they are written),
// the folder of backups and the copies kept by a restore are readable by
// their owner only, whatever the umask; an older file of mode 0644 is
// narrowed when it is next opened.
TEST(PrivateFiles, NoFileOfTheWorkingFolderOrBackupIsReadableByOthers)
{
    const Umask umask(022);
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    {
        Database db = createClinicDatabase(path);
        EXPECT_EQ(modeOf(path), 0600);
        EXPECT_EQ(modeOf(path + "-wal"), 0600);
        EXPECT_EQ(modeOf(path + "-shm"), 0600);
    }
    for (const char* suffix : {"", "-wal", "-shm"})
        if (QFile::exists(path + suffix))
            ::chmod(QFile::encodeName(path + suffix).constData(), 0644);
    Database db = openClinicDatabase(path);
    db.execute("insert into 病历表 (姓名) values ('王五')");
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(path + "-wal"), 0600);
    EXPECT_EQ(modeOf(path + "-shm"), 0600);

    const QDateTime now(QDate(2026, 4, 1), QTime(8, 0));
    int partMode = -1;
    const QString folder = automaticBackupFolder(path);
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    const QString byHand = QDir(folder).filePath(manualBackupName(path, now));
    ASSERT_EQ(BackupDatabase(path, byHand,
                  [&](qint64, qint64) {
                      partMode = modeOf(byHand + ".part");
                      return true;
                  }),
        QString());
    EXPECT_EQ(partMode, 0600);
    ::chmod(QFile::encodeName(byHand).constData(), 0644); // made by an older version
    ASSERT_EQ(RunDailyBackup(path, now).outcome, AutomaticBackupResult::Outcome::Made);
    EXPECT_EQ(modeOf(folder), 0700);

    db = Database::openInMemory();
    const RestoreResult restored = RestoreDatabase(automaticBackups(path).first(), path, now);
    ASSERT_EQ(restored.error, QString());
    EXPECT_EQ(modeOf(restored.keptAs), 0600);

    QStringList open;
    QDirIterator all(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString file = all.next();
        if (modeOf(file) & 077)
            open << QString("%1 %2").arg(QDir(dir.path()).relativeFilePath(file)).arg(modeOf(file), 0, 8);
    }
    EXPECT_EQ(open, QStringList());
    EXPECT_GE(QDir(folder).entryList(QDir::Files).size(), 2);
}
