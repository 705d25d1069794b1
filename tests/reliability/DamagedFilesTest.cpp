// Damaged database files: OK.db and Tamsor.db missing, empty, cut short,
// read-only, held by another program or not SQLite at all, and a disk that
// fills up during a save. Each gives one clear Chinese message naming the
// file, the file is left exactly as it was, and nothing already stored is
// lost.
#include "FaultyVfs.h"

#include "calculator/core/TamsorDatabase.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/maintenance/BackupOps.h"
#include "platform/db/Database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Six ways a file is spoiled before the open; the suite below pairs each one with both programs,
// giving 12 cases.
enum class Damage { Missing, Empty, Truncated, ReadOnly, Locked, NotSqlite };

// Gives the text used both in failure messages and in the generated test names; the trailing "?"
// only covers a value outside the listed cases.
const char* nameOf(Damage d)
{
    switch (d) {
    case Damage::Missing:
        return "Missing";
    case Damage::Empty:
        return "Empty";
    case Damage::Truncated:
        return "Truncated";
    case Damage::ReadOnly:
        return "ReadOnly";
    case Damage::Locked:
        return "Locked";
    case Damage::NotSqlite:
        return "NotSqlite";
    }
    return "?";
}

// Pairs a file name with how to build a healthy copy and how the program opens it; the name is
// also the text the error message must contain exactly once.
struct Program
{
    const char* file;
    std::function<void(const QString&)> make; // a healthy file with some rows
    std::function<Database(const QString&)> open;
};

void makeClinicFile(const QString& path)
{
    Database db = createClinicDatabase(path);
    for (int i = 0; i < 400; ++i) // enough pages that cutting the file loses some
        db.execute(QStringLiteral("insert into 药品表 (药品名, 库存量, 说明) values (?, ?, ?)"),
            {QStringLiteral("药%1").arg(i), i, QString(200, QChar(0x53c2))});
}

void makeTamsorFile(const QString& path)
{
    Database db = Database::create(path);
    // ASSERT_TRUE inside a void function returns from it on failure, so a missing schema file
    // leaves an empty database rather than stopping the test run.
    QFile schema(QStringLiteral(TAMSOR_SCHEMA_SQL));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    db.execScript(QString::fromUtf8(schema.readAll()));
    // The file is switched to write-ahead logging, which is why the test checks that no -wal file
    // was left once the maker returned.
    db.execScript(QStringLiteral("PRAGMA journal_mode=WAL; create table 备注 (x)"));
    for (int i = 0; i < 400; ++i)
        db.execute(QStringLiteral("insert into 备注 values (?)"), {QString(200, QChar(0x6c14))});
}

const Program kClinic{"OK.db", makeClinicFile, [](const QString& p) { return openClinicDatabase(p); }};
const Program kTamsor{"Tamsor.db", makeTamsorFile, [](const QString& p) { return OpenTamsorDatabase(p); }};

// Hashes the whole file with SHA-256; a missing or unreadable file gives an empty array, so for
// Missing the before and after digests are both empty and compare equal.
QByteArray digestOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// True when any character has the Unicode Han script property; the expression is static, so it is
// compiled once for all cases.
bool hasChinese(const QString& text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

class DamagedFile : public ::testing::TestWithParam<std::tuple<const Program*, Damage>>
{
protected:
    // install does nothing after the first call, reset clears faults left by an earlier test, and
    // the filter limits faults to this test's temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        FaultyVfs::install();
        FaultyVfs::reset();
        FaultyVfs::setPathFilter(dir.path());
    }
    void TearDown() override
    {
        // The locking connection is closed here too, so an assertion that ends the test early does
        // not leave the lock held for the next case.
        holder.reset();
        FaultyVfs::reset();
    }

    QTemporaryDir dir;
    // Set only for Locked: a second connection that holds the file while the program tries to open
    // it.
    std::optional<Database> holder;
};

TEST_P(DamagedFile, OneClearMessageAndTheFileUntouched)
{
    const Program& program = *std::get<0>(GetParam());
    const Damage damage = std::get<1>(GetParam());
    const QString path = dir.filePath(QString::fromLatin1(program.file));
    program.make(path);
    // Every damage below acts on the main file only, so a leftover log would hold rows that the
    // damage never touches.
    ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal"))) << "the maker left a log behind";

    switch (damage) {
    case Damage::Missing:
        QFile::remove(path);
        break;
    case Damage::Empty:
        QFile::resize(path, 0);
        break;
    case Damage::Truncated:
        // Integer halving: a 900000-byte file becomes 450000 bytes, cutting off the later pages.
        QFile::resize(path, QFileInfo(path).size() / 2);
        break;
    case Damage::ReadOnly:
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        FaultyVfs::setReadOnly(true); // permissions do not stop root
        break;
    case Damage::Locked:
        holder.emplace(Database::open(path));
        // The write inside the uncommitted exclusive transaction makes sure the holder really owns
        // the lock before the program's open is tried.
        holder->execScript(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"));
        holder->execScript(QStringLiteral("create table 锁 (x)"));
        break;
    case Damage::NotSqlite: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Plain UTF-8 text with no SQLite header, repeated 300 times so the file has a real size.
        f.write(QStringLiteral("这不是数据库，是一份处方的文本。\n").toUtf8().repeated(300));
        break;
    }
    }
    // Taken after the damage, so the comparison at the end shows that the failed open left the
    // damaged file as it found it.
    const QByteArray before = digestOf(path);

    try {
        Database db = program.open(path);
        FAIL() << "opened a damaged " << program.file << " (" << nameOf(damage) << ")";
    } catch (const DatabaseError& e) {
        const QString message = e.message();
        EXPECT_TRUE(hasChinese(message)) << e.what();
        EXPECT_TRUE(message.contains(QString::fromLatin1(program.file))) << e.what();
        // One message: the file is named once, the failure said once.
        EXPECT_EQ(message.count(QString::fromLatin1(program.file)), 1) << e.what();
        // Only these three damages require a phrase; for Empty, Truncated and NotSqlite just the
        // Chinese-text and file-name checks carry weight.
        const char* expected = damage == Damage::Locked ? "正被另一个程序使用"
            : damage == Damage::ReadOnly                ? "只读"
            : damage == Damage::Missing                 ? "不存在"
                                                        : "";
        EXPECT_TRUE(message.contains(QString::fromUtf8(expected))) << e.what();
    }
    // Released before hashing so the file is read after the other connection let go; for every
    // other damage holder is empty and this does nothing.
    holder.reset();
    EXPECT_EQ(digestOf(path), before) << "the damaged file was changed";
    // A missing file must stay missing: the open must not create a new one.
    EXPECT_EQ(QFile::exists(path), damage != Damage::Missing);
    // Passes when the log is absent too, since QFileInfo gives size 0 for a file that does not
    // exist.
    EXPECT_FALSE(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile,
    ::testing::Combine(::testing::Values(&kClinic, &kTamsor),
        ::testing::Values(
            Damage::Missing, Damage::Empty, Damage::Truncated, Damage::ReadOnly, Damage::Locked, Damage::NotSqlite)),
    [](const auto& info) {
        // Names such as OK_db_Truncated; test names may hold only letters, digits and underscores,
        // hence no dots.
        return std::string(std::get<0>(info.param) == &kClinic ? "OK_db_" : "Tamsor_db_")
            + nameOf(std::get<1>(info.param));
    });

// The disk fills up in the middle of a save: the save fails with the
// disk-full message, the connection stays usable, and every row saved
// before (and the file itself) is intact once space is back.
TEST(FullDisk, ASaveThatDoesNotFitChangesNothing)
{
    QTemporaryDir dir;
    FaultyVfs::install();
    FaultyVfs::reset();
    FaultyVfs::setPathFilter(dir.path());
    const QString path = dir.filePath(QStringLiteral("OK.db"));
    makeClinicFile(path);

    // A budget of 4096 lets one 4096-byte write through and fails the next; 0 fails the very first
    // write, so both the early and the late failure paths are covered.
    for (const std::int64_t space : {0LL, 100LL, 4096LL, 20000LL, 60000LL}) {
        SCOPED_TRACE(space);
        // Reopened each round, which also shows the file still opens after the previous failed
        // save.
        Database db = openClinicDatabase(path);
        const qint64 rowsBefore = db.scalar(QStringLiteral("select count(*) from 药品表")).toLongLong();
        const double stockBefore = db.scalar(QStringLiteral("select sum(库存量) from 药品表")).toDouble();
        // Counts writes to every filtered file, database and journal or log alike, from here on.
        FaultyVfs::setDiskSpace(space);
        try {
            Transaction save(db);
            db.execute(QStringLiteral("update 药品表 set 库存量 = 库存量 - 1"));
            for (int i = 0; i < 300; ++i)
                db.execute(QStringLiteral("insert into 药方从表 (药方主表ID, 药品名, 数量) values ('1', ?, 3)"),
                    {QString(40, QChar(0x9ec4))});
            save.commit();
            FAIL() << "a save of 300 lines fitted in " << space << " bytes";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("磁盘已满"))) << e.what();
        }
        FaultyVfs::setDiskSpace(-1);
        // A failed save must leave no transaction open, or the next statement would run inside the
        // half-done one.
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 药品表")).toLongLong(), rowsBefore);
        EXPECT_EQ(db.scalar(QStringLiteral("select sum(库存量) from 药品表")).toDouble(), stockBefore);
        // The fresh file has no rows in this table, so any count above zero means part of the save
        // stuck.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 药方从表")).toLongLong(), 0);
        // With space back, the same connection saves again.
        db.execute(QStringLiteral("update 设置表 set ID = ID"));
    }
    // With faults cleared, a plain open checks the schema and finds all 400 rows made at the
    // start.
    FaultyVfs::reset();
    Database db = Database::open(path);
    EXPECT_TRUE(checkClinicDatabase(db).isEmpty()) << checkClinicDatabase(db).join('\n').toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 药品表")).toLongLong(), 400);
}

// A backup on write-protected media (a locked USB stick) is checked, set
// beside the database and restored: it is only read.
TEST(ReadOnlyMedia, ABackupOnAWriteProtectedStickRestores)
{
    QTemporaryDir dir;
    FaultyVfs::install();
    FaultyVfs::reset();
    const QString path = dir.filePath(QStringLiteral("OK.db"));
    makeClinicFile(path);
    // Only this folder is put under the filter, so the backup is read-only while OK.db beside it
    // stays writable.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("stick")));
    const QString backup = dir.filePath(QStringLiteral("stick/OK-备份.db"));
    ASSERT_EQ(clinic::BackupDatabase(path, backup), QString());
    {
        Database db = Database::open(path);
        // Emptying the table makes the restore's effect visible: the count goes from 0 back to
        // 400.
        db.execute(QStringLiteral("delete from 药品表"));
    }
    // Read before any fault is set, to prove that checking and restoring never write to the
    // backup.
    const QByteArray backupBytes = [&] {
        QFile file(backup);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    FaultyVfs::setPathFilter(dir.filePath(QStringLiteral("stick")));
    // From here every read-write open of a file in the folder turns read-only, and any write there
    // returns SQLITE_READONLY.
    FaultyVfs::setReadOnly(true);
    const clinic::RestorePreview preview = clinic::InspectRestore(backup, path);
    EXPECT_EQ(preview.problems, QStringList());
    EXPECT_EQ(preview.backup.drugs, 400);
    const clinic::RestoreResult result
        = clinic::RestoreDatabase(backup, path, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    EXPECT_EQ(result.error, QString());
    FaultyVfs::reset();

    Database db = Database::open(path);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 药品表")).toLongLong(), 400);
    QFile file(backup);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), backupBytes);
}

} // namespace
