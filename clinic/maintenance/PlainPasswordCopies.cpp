#include "clinic/maintenance/PlainPasswordCopies.h"

#include "clinic/common/PrivateFiles.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/maintenance/AutoBackup.h"
#include "clinic/users/AccountOps.h"

#include <QDir>
#include <QFileInfo>

namespace clinic {

namespace {

// The copies a restore kept beside a database file: "<name>.恢复前-…",
// without the engine's files beside them.
QStringList keptCopies(const QString& databasePath)
{
    if (Database::isServerLocation(databasePath))
        return {};
    const QFileInfo database(databasePath);
    const QDir folder = database.absoluteDir();
    QStringList found;
    for (const QString& name :
        folder.entryList({database.fileName() + QStringLiteral(".恢复前-*")}, QDir::Files, QDir::Name))
        if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm"))
            && !name.endsWith(QLatin1String("-journal")))
            found << folder.filePath(name);
    return found;
}

bool holdsPlainPasswords(Database& db)
{
    for (const Row& user : db.query(QStringLiteral("select 密码 from 用户表")).rows)
        if (!isPasswordHash(user.text(QStringLiteral("密码"))))
            return true;
    return db.scalar(QStringLiteral("select count(*) from 设置表 where coalesce(默认密码, '') <> ''")).toLongLong()
        > 0;
}

} // namespace

QStringList copiesWithPlainPasswords(const QString& location)
{
    QStringList found;
    for (const QString& path : backupsNewestFirst(location) + keptCopies(location)) {
        // Only regular clinic files (never through a link); each is only read.
        if (!notAFileText(path, QString()).isEmpty() || QFileInfo(path).isSymLink()
            || inspectClinicFile(path).kind != ClinicFileKind::Clinic)
            continue;
        try {
            Database db = Database::openReadOnly(path);
            if (holdsPlainPasswords(db))
                found << path;
        } catch (const DatabaseError&) {
            // A copy that cannot be read is not listed.
        }
    }
    return found;
}

RewrittenCopies rewriteCopiesWithPlainPasswords(const QStringList& paths)
{
    RewrittenCopies result;
    for (const QString& path : paths) {
        if (!QFileInfo(path).isWritable()) {
            result.readOnly << path;
            continue;
        }
        try {
            Database db = Database::open(path);
            HashPlainPasswords(db); // secure delete on: the old texts are zeroed
            db.execScript(QStringLiteral("VACUUM")); // and no free page keeps them
            result.rewritten << path;
        } catch (const DatabaseError& e) {
            if (e.primaryCode() == 8) // SQLITE_READONLY: write-protected media
                result.readOnly << path;
            else
                result.failed << QStringLiteral("%1：%2").arg(path, e.message());
        } catch (const std::runtime_error& e) {
            result.failed << QStringLiteral("%1：%2").arg(path, QString::fromUtf8(e.what()));
        }
    }
    return result;
}

} // namespace clinic
