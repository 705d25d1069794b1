// Locations that are no clinic database file (a folder, a device, a FIFO, a
// link to one or to nothing, an empty, text or foreign file) given to every
// mazurel-admin command that takes one, as a source or a target: each is
// refused with one message naming it, and nothing is changed (modes, names,
// contents). Only what a command may write is changed: an empty file, or
// one that no longer opens as a database (a damaged OK.db), restored onto. The modes are set on regular files only, never through a link.
#include "clinic/admin/AdminCommands.h"
#include "clinic/common/PrivateFiles.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/maintenance/BackupOps.h"
#include "tests/support/OddLocations.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <tuple>

namespace {

struct AdminRun
{
    int status = 0;
    QString out;
    QString err;
};

AdminRun runAdmin(const QStringList& args)
{
    QString input = QStringLiteral("y\n"), outText, errText;
    QTextStream in(&input), out(&outText), err(&errText);
    AdminRun run;
    run.status = runAdminCommand(args, in, out, err);
    out.flush();
    err.flush();
    run.out = outText;
    run.err = errText;
    return run;
}

} // namespace

TEST(OddLocations, EveryCommandRefusesThemAndChangesNothing)
{
    QTemporaryDir sources;
    QTemporaryDir places;
    ASSERT_TRUE(sources.isValid() && places.isValid());
    const QString good = sources.filePath(QStringLiteral("OK.db"));
    {
        Database db = createClinicDatabase(good);
        db.execute(QStringLiteral("insert into 药品表 (药品名, 库存量) values ('黄芪', 10)"));
    }
    const QString backup = sources.filePath(QStringLiteral("备份.db"));
    ASSERT_EQ(clinic::BackupDatabase(good, backup), QString());
    const QString csv = sources.filePath(QStringLiteral("送货.csv"));
    writeBytesTo(csv, QStringLiteral("药品名,规格,单位,数量,进价,批号,有效期\n黄芪,,克,100,0.45,A1,2027-06-30\n").toUtf8());
    const QString fresh = sources.filePath(QStringLiteral("新的.db"));

    const QList<OddLocation> locations = makeOddLocations(places.path());
    QString before = locationsState(places.path(), locations);

    // The arguments, "@" where the location goes; the kinds a command takes
    // and may write (an empty file is what a restore may replace).
    struct Command
    {
        QStringList args;
        QStringList written;
    };
    const QList<Command> commands{
        {{"init-db", "@"}, {}},
        {{"demo-db", "@"}, {}},
        {{"check-db", "@"}, {}},
        {{"copy-db", "@", fresh}, {}},
        {{"copy-db", good, "@"}, {}},
        {{"backup", "@", fresh}, {}},
        {{"backup", good, "@"}, {}},
        {{"restore", "@", good, "--yes"}, {}},
        {{"restore", backup, "@", "--yes"}, {"空文件", "文本文件"}},
        {{"query", "drugs", "@"}, {}},
        {{"query", "records", "@"}, {}},
        {{"check-templates", "@"}, {}},
        {{"check-doses", "@"}, {}},
        {{"hash-passwords", "@"}, {}},
        {{"set-password", "@", "ADMIN"}, {}},
        {{"check-stock", "@"}, {}},
        {{"receive", "@", csv}, {}},
        {{"receive", good, "@"}, {}},
    };
    for (const Command& command : commands) {
        for (const OddLocation& location : locations) {
            QStringList args = command.args;
            args.replaceInStrings(QStringLiteral("@"), location.path);
            SCOPED_TRACE((args.join(QLatin1Char(' ')) + QStringLiteral(" （") + location.kind + QStringLiteral("）"))
                             .toStdString());
            const AdminRun run = runAdmin(args);
            if (command.written.contains(location.kind)) {
                EXPECT_EQ(run.status, 0) << run.err.toStdString();
                // Put back as it was, for the next command.
                QDir(places.path()).removeRecursively();
                QDir().mkpath(places.path());
                const QList<OddLocation> again = makeOddLocations(places.path());
                ASSERT_EQ(again.size(), locations.size());
                before = locationsState(places.path(), locations);
                continue;
            }
            EXPECT_EQ(run.status, 1) << run.out.toStdString() << run.err.toStdString();
            // One message, naming the location.
            EXPECT_TRUE(run.err.contains(QDir::toNativeSeparators(location.path))) << run.err.toStdString();
            EXPECT_FALSE(QFileInfo::exists(fresh));
            EXPECT_EQ(locationsState(places.path(), locations), before);
        }
    }
    // The sources themselves: the backup and the CSV were only read.
    EXPECT_EQ(clinic::CheckDatabaseFile(backup), QStringList());
}

// Opening a location as the clinic database (as Mazurel and the writing
// commands do) refuses what is no clinic file before any mode, journal mode
// or file changes; the modes are set on regular files only, never through
// a link, and never on a folder, a device or a FIFO.
TEST(OddLocations, OpeningRefusesThemAndModesTouchRegularFilesOnly)
{
    QTemporaryDir places;
    const QList<OddLocation> locations = makeOddLocations(places.path());
    const QString before = locationsState(places.path(), locations);
    for (const OddLocation& location : locations) {
        SCOPED_TRACE(location.kind.toStdString());
        try {
            openClinicDatabase(location.path);
            ADD_FAILURE() << "opened";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(location.path))) << e.message().toStdString();
        }
        EXPECT_EQ(locationsState(places.path(), locations), before);
        // What is not a regular file keeps its mode (a folder its own, for
        // a file's mode).
        struct stat own;
        ASSERT_EQ(::lstat(QFile::encodeName(location.path).constData(), &own), 0);
        if (S_ISREG(own.st_mode))
            continue;
        makeDatabaseOwnerOnly(location.path);
        if (!S_ISDIR(own.st_mode))
            makeFolderOwnerOnly(location.path);
        EXPECT_EQ(locationsState(places.path(), locations), before);
    }
    // A folder given where a folder belongs, and a regular file, do change.
    const QString file = places.filePath(QStringLiteral("文本.db"));
    const QString link = places.filePath(QStringLiteral("到文本的链接"));
    ASSERT_EQ(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    makeOwnerOnly(link);
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::ReadOther | QFile::ReadGroup);
    makeOwnerOnly(file);
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    makeFolderOwnerOnly(places.filePath(QStringLiteral("到文件夹的链接")));
    EXPECT_TRUE(QFileInfo(places.filePath(QStringLiteral("文件夹"))).permissions() & QFile::ReadOther);
    makeFolderOwnerOnly(places.filePath(QStringLiteral("文件夹")));
    EXPECT_FALSE(QFileInfo(places.filePath(QStringLiteral("文件夹"))).permissions() & QFile::ReadOther);
}

// A clinic file is recognised by the tables of the original schema: one
// from before the tables that opening adds opens and is brought up to date;
// one that lacks an original table is named with what it lacks.
TEST(OddLocations, AnOlderClinicFileIsRecognisedAndUpgraded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OK.db"));
    {
        Database db = createClinicDatabase(path);
        for (const SchemaTable& table : clinicSchemaTables(Database::Engine::SQLite))
            if (table.madeOnOpen)
                db.execScript(QStringLiteral("drop table if exists %1").arg(table.name));
        db.execScript(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    EXPECT_EQ(inspectClinicFile(path).kind, ClinicFileKind::Clinic);
    {
        Database db = openClinicDatabase(path);
        EXPECT_FALSE(db.tableColumns(QStringLiteral("库存流水")).isEmpty());
        EXPECT_EQ(db.journalMode(), QStringLiteral("wal"));
    }
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    {
        Database db = Database::open(path);
        db.execScript(QStringLiteral("drop table 病历表"));
    }
    const ClinicFileCheck incomplete = inspectClinicFile(path);
    EXPECT_EQ(incomplete.kind, ClinicFileKind::Incomplete);
    EXPECT_TRUE(incomplete.problem.contains(QStringLiteral("病历表"))) << incomplete.problem.toStdString();
    EXPECT_THROW(openClinicDatabase(path), DatabaseError);
}
