// A running program keeps its hold on OK.db whatever else it does with the
// file. Every path that opens another connection in the same process (a
// second open, a query window's reader, a backup, the checks, a restore's
// preview) must leave the first connection's lock in place: once another
// program opened and closed the file, it would otherwise take itself for the
// last user, checkpoint and delete the write-ahead log under us, and later
// saves would go into a deleted log that nobody else sees.
#include "clinic/db/ClinicSchema.h"
#include "clinic/maintenance/BackupOps.h"
#include "platform/data/QueryConnection.h"
#include "platform/db/Database.h"
#include "tests/support/OtherProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileLock, ConnectionsOpenedBesideTheFirstKeepItsHoldOnTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("OK.db"));
    createClinicDatabase(path).execute(
        QStringLiteral("insert into 药品表 (ID, 药品名, 库存量) values (1, '黄芪', 10)"));

    // The program's own connection: write-ahead log, nothing written yet.
    Database first = openClinicDatabase(path);
    first.scalar(QStringLiteral("select count(*) from 药品表"));
    ASSERT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), 0);

    // Everything that opens the same file again in this process.
    {
        Database second = Database::open(path);
    }
    {
        Database reader = Database::openReadOnly(path);
    }
    {
        QueryConnection queryWindow;
        queryWindow.to(path).scalar(QStringLiteral("select count(*) from 药品表"));
    }
    const QString backupPath = QDir(dir.path()).filePath(QStringLiteral("copy.db"));
    ASSERT_TRUE(clinic::BackupDatabase(path, backupPath).isEmpty());
    EXPECT_TRUE(clinic::CheckDatabaseFile(path, IntegrityCheck::Quick).isEmpty());
    clinic::InspectRestore(backupPath, path);

    // Another program opens and closes the file.
    ASSERT_EQ(runOtherProgram(path, QStringLiteral("select count(*) from 药品表;")), QStringLiteral("1"));

    // The program saves: the log is still there, and another program reads the row.
    first.execute(QStringLiteral("insert into 药品表 (ID, 药品名, 库存量) values (2, '当归', 5)"));
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal")));
    EXPECT_EQ(runOtherProgram(
                  path, QStringLiteral("select group_concat(药品名) from (select 药品名 from 药品表 order by ID);")),
        QStringLiteral("黄芪,当归"));
}
