/*
 * Implements the account rules: Argon2id hashing and checking of passwords through libsodium's
 * string format, the move from plain-text passwords to hashes, and the administrator checks that
 * the accounts window runs before each action. Every hashing call first passes through
 * requireLibrary, which initialises libsodium once for the process. Each password write runs
 * inside withSecureDelete and a Transaction, so on a file database the text it replaces is zeroed
 * and, where the function also empties 设置表.默认密码, both changes commit together. The Check functions
 * return an empty text to allow an action or the message that refuses it, and they read
 * AdministratorID again on each call.
 */
#include "clinic/users/AccountOps.h"

#include "clinic/db/RowIds.h"
#include "platform/db/Database.h"

#include <sodium.h>

#include <stdexcept>

namespace clinic {

namespace {

// A stored text counts as a hash exactly when it begins with this prefix, which crypto_pwhash_str
// writes at the start of every Argon2id string.
const QLatin1String kHashPrefix("$argon2id$");

void requireLibrary()
{
    // As a function-local static, sodium_init runs only on the first call. A failure is kept, so
    // every later call throws as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// Runs work with the engine's secure delete on, so that text a write
// replaces or deletes is overwritten with zeros instead of staying in the
// file's free space; the connection's former setting comes back after. A
// server keeps its own files: there the work just runs.
template <typename Work> void withSecureDelete(Database& db, Work work)
{
    if (db.isServer()) {
        work();
        return;
    }
    // The former value is kept as a number and written back with toInt, so whatever integer the
    // connection had is restored.
    const QVariant before = db.scalar(QStringLiteral("PRAGMA secure_delete"));
    db.scalar(QStringLiteral("PRAGMA secure_delete=ON"));
    try {
        work();
    } catch (...) {
        // The setting is also restored on the exception path before rethrowing, so the connection
        // keeps its old behaviour and the caller still sees the original error.
        db.scalar(QStringLiteral("PRAGMA secure_delete=%1").arg(before.toInt()));
        throw;
    }
    db.scalar(QStringLiteral("PRAGMA secure_delete=%1").arg(before.toInt()));
}

void emptyDefaultPassword(Database& db)
{
    // Only rows with a non-empty value are rewritten. A null stays null, and an already empty
    // value is not written again.
    db.execute(QStringLiteral("update 设置表 set 默认密码 = '' where 默认密码 is not null and 默认密码 <> ''"));
}

} // namespace

QString upperLatin(const QString& text)
{
    QString result = text;
    // Characters are compared by code point, so only ASCII a-z change. For example "abcé" becomes
    // "ABCé", whereas QString::toUpper would also change é.
    for (QChar& c : result)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return result;
}

bool isPasswordHash(const QString& stored)
{
    return stored.startsWith(kHashPrefix);
}

QString HashPassword(const QString& typed)
{
    requireLibrary();
    // The text is upper-cased before hashing, so "secret" and "SECRET" produce a hash that
    // verifies either one. PasswordMatches must upper-case the typed text the same way.
    const QByteArray password = upperLatin(typed).toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.constData(), quint64(password.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(hash);
}

bool PasswordMatches(const QString& stored, const QString& typed)
{
    // Plain-text values are compared with both sides upper-cased. An empty stored value matches
    // only an empty typed password.
    if (!isPasswordHash(stored))
        return upperLatin(stored) == upperLatin(typed);
    requireLibrary();
    const QByteArray hash = stored.toLatin1();
    const QByteArray password = upperLatin(typed).toUtf8();
    // crypto_pwhash_str_verify returns 0 only on a match. Any other result, including one caused
    // by a malformed hash, gives false.
    return crypto_pwhash_str_verify(hash.constData(), password.constData(), quint64(password.size())) == 0;
}

void UpgradePlainPassword(Database& db, const QString& userId, const QString& storedPlain, const QString& typed)
{
    // The slow Argon2 step runs before the transaction opens, so the transaction covers only the
    // two updates.
    const QString hash = HashPassword(typed);
    withSecureDelete(db, [&] {
        Transaction transaction(db);
        // "is not distinct from" also matches a null, which the login reads
        // as "". A user ID that is no number names no user.
        db.execute(QStringLiteral("update 用户表 set 密码 = ? where ID = ?"
                                  " and (密码 is not distinct from ? or (? = '' and 密码 is null))"),
            {hash, rowIdOfText(userId).value_or(0), storedPlain, storedPlain});
        emptyDefaultPassword(db);
        transaction.commit();
    });
}

int HashPlainPasswords(Database& db)
{
    int hashed = 0;
    withSecureDelete(db, [&] {
        Transaction transaction(db);
        // All rows are read inside the transaction before any update. Each stored value that is
        // not a hash is replaced by the hash of that same value, so every user keeps the password
        // they had. An exception from HashPassword leaves the loop before commit.
        const RowSet users = db.query(QStringLiteral("select ID, 密码 from 用户表"));
        for (const Row& user : users.rows) {
            const QString stored = user.text(QStringLiteral("密码"));
            if (isPasswordHash(stored))
                continue;
            db.execute(QStringLiteral("update 用户表 set 密码 = ? where ID = ?"),
                {HashPassword(stored), user.value(QStringLiteral("ID"))});
            // Only rows rewritten here are counted. Rows that already hold a hash are skipped, so
            // a second run returns 0.
            ++hashed;
        }
        emptyDefaultPassword(db);
        transaction.commit();
    });
    return hashed;
}

QString SetPasswordOfLogin(Database& db, const QString& userName, const QString& password)
{
    const RowSet users = db.query(QStringLiteral("select ID from 用户表 where 用户名 = ?"), {userName});
    if (users.rows.empty())
        return QStringLiteral("没有登陆名为“%1”的用户。").arg(userName);
    // A name shared by several rows is refused, so the password is never set on more than one
    // account.
    if (users.rows.size() > 1)
        return QStringLiteral("有 %1 个用户的登陆名都是“%2”，请先在用户列表中改名。")
            .arg(users.rows.size())
            .arg(userName);
    const QString hash = HashPassword(password);
    withSecureDelete(db, [&] {
        Transaction transaction(db);
        // at(0) is the only selected column, the ID.
        db.execute(QStringLiteral("update 用户表 set 密码 = ? where ID = ?"), {hash, users.rows.front().at(0)});
        transaction.commit();
    });
    return QString();
}

QString passwordsDifferText()
{
    return QStringLiteral("两次输入的密码不一样，密码没有改动。");
}

QString AdministratorID(Database& db)
{
    // 用户名 compares without regard to Latin case.
    QVariant id = db.scalar(QStringLiteral("select min(ID) from 用户表 where 用户名 = ?"), {kAdministratorLogin});
    if (id.isNull())
        id = db.scalar(QStringLiteral("select min(ID) from 用户表"));
    return id.isNull() ? QString() : id.toString();
}

bool HasAdministratorRights(Database& db, const QString& userId)
{
    const QString administrator = AdministratorID(db);
    // An empty administrator ID means there are no users, and then every caller has the rights.
    return administrator.isEmpty() || administrator == userId;
}

QString administratorOnlyText(const QString& action)
{
    return QStringLiteral("只有管理员（%1）才能%2。").arg(kAdministratorLogin, action);
}

QString CheckAddUser(Database& db, const QString& currentUserId)
{
    return HasAdministratorRights(db, currentUserId) ? QString() : administratorOnlyText(QStringLiteral("新增用户"));
}

QString CheckSaveUser(Database& db, const QString& currentUserId, const QString& rowId, const QString& newName)
{
    // oldName stays empty for a new row. An ID that is no number looks up ID 0.
    const QString oldName = rowId.isEmpty()
        ? QString()
        : db.scalar(QStringLiteral("select 用户名 from 用户表 where ID = ?"), {rowIdOfText(rowId).value_or(0)})
              .toString();
    const bool administratorRow = !rowId.isEmpty() && rowId == AdministratorID(db);
    // The order of these branches matters. A new row needs the right to add. The administrator's
    // row needs the rights for any change. An unchanged name passes without the duplicate check. A
    // new name needs the rights. An administrator named ADMIN may change only the Latin case of
    // that name, so "admin" to "Admin" passes while "boss" is refused.
    if (rowId.isEmpty()) {
        const QString refused = CheckAddUser(db, currentUserId);
        if (!refused.isEmpty())
            return refused;
    } else if (administratorRow && !HasAdministratorRights(db, currentUserId)) {
        return administratorOnlyText(QStringLiteral("修改管理员的资料"));
    } else if (newName == oldName) {
        return QString();
    } else if (!HasAdministratorRights(db, currentUserId)) {
        return administratorOnlyText(QStringLiteral("修改登陆名"));
    } else if (administratorRow && upperLatin(oldName) == kAdministratorLogin
        && upperLatin(newName) != upperLatin(oldName)) {
        return QStringLiteral("不能修改管理员的登陆名（%1）。").arg(kAdministratorLogin);
    }
    // Another user: any but the row being saved (every user for a new row,
    // whose key is blank or no number).
    const std::optional<qint64> savedId = rowIdOfText(rowId);
    // For a new row savedId is empty, so null is passed, "ID is distinct from null" holds for
    // every row, and all users with that name are counted. Saving row 5 counts a match in row 7
    // but not row 5 itself.
    const qint64 others
        = db.scalar(QStringLiteral("select count(*) from 用户表 where 用户名 = ? and ID is distinct from ?"),
                {newName, savedId ? QVariant(*savedId) : QVariant()})
              .toLongLong();
    if (others > 0)
        return QStringLiteral("登陆名“%1”已有其他用户使用（不分大小写），请换一个。").arg(newName);
    return QString();
}

QString CheckDeleteUser(Database& db, const QString& currentUserId, const QString& rowId)
{
    // The rights are checked first, so a non-administrator always gets that message. An empty
    // rowId passes both row checks.
    if (!HasAdministratorRights(db, currentUserId))
        return administratorOnlyText(QStringLiteral("删除用户"));
    if (!rowId.isEmpty() && rowId == AdministratorID(db))
        return QStringLiteral("不能删除管理员（%1）。").arg(kAdministratorLogin);
    if (!rowId.isEmpty() && rowId == currentUserId)
        return QStringLiteral("不能删除正在使用本程序的用户。");
    return QString();
}

QString CheckSetPassword(Database& db, const QString& currentUserId, const QString& rowId)
{
    // A user may always set their own password, and the administrator may set anyone's.
    if (rowId == currentUserId || HasAdministratorRights(db, currentUserId))
        return QString();
    return administratorOnlyText(QStringLiteral("设置其他用户的密码"));
}

} // namespace clinic
