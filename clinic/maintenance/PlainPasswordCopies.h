#pragma once

#include <QString>
#include <QStringList>

// Hashing the passwords of a database leaves the older copies of it as they
// were: its backups (automatic and made by hand, in the backup folder) and
// the copies kept by restores ("<database>.恢复前-…" beside a file) may
// still hold plain passwords and 设置表.默认密码.
namespace clinic {

// Those copies of the database at `location` (a file or a server location)
// that hold a plain password or a default password. Only read.
QStringList copiesWithPlainPasswords(const QString& location);

struct RewrittenCopies
{
    QStringList rewritten;
    QStringList readOnly; // named, left as they are
    QStringList failed;   // "path：why"
};
// Rewrites each copy: its plain passwords hashed and the default password
// emptied, with the engine's secure delete on, then the file vacuumed, so
// that no old text stays in its free pages. A copy that cannot be written
// (read-only media, a read-only file) is named, not failed on.
RewrittenCopies rewriteCopiesWithPlainPasswords(const QStringList& paths);

} // namespace clinic
