#pragma once

#include <QString>

class Database;

// User accounts: password hashes and the administrator's rights. No widgets.
//
// Passwords are stored as Argon2id hashes (libsodium's crypto_pwhash_str,
// interactive limits: about 0.1 s and 64 MiB) of the password with its Latin
// letters upper-cased, so the login keeps comparing passwords without regard
// to the case of a-z. A row of an older file may still hold its password as
// plain text: it is accepted once at login and replaced by its hash then.
//
// The administrator is the user whose 用户名 is ADMIN in any case (the lowest
// ID when several are); in a file without any ADMIN row, the first user by
// ID (who may then take the name ADMIN). Only the administrator adds and
// deletes users, changes a 用户名, changes the administrator's row, sets
// another user's password, restores a backup and changes the settings.
// Nobody deletes the administrator or the user logged in, nor changes the
// 用户名 of an administrator named ADMIN.
namespace clinic {

inline const QString kAdministratorLogin = QStringLiteral("ADMIN");

// Upper-cases only the Latin letters a-z; every other character stays.
QString upperLatin(const QString& text);

// True for a stored value made by HashPassword (not plain text).
bool isPasswordHash(const QString& stored);
// The hash stored for a typed password. Throws std::runtime_error when the
// library cannot work (out of memory).
QString HashPassword(const QString& typed);
// Whether a typed password matches a stored value: a hash is verified by the
// library, plain text is compared after upper-casing a-z (no trimming).
bool PasswordMatches(const QString& stored, const QString& typed);

// Replaces one user's plain-text password by the hash of what was typed at
// login, in one transaction with the engine's secure delete on, and empties
// 设置表.默认密码 with it. Nothing happens when the row changed meanwhile.
void UpgradePlainPassword(Database& db, const QString& userId, const QString& storedPlain, const QString& typed);

// Hashes every plain-text password of 用户表 and empties 设置表.默认密码,
// in one transaction with secure delete on (the old texts do not stay in
// free space). Returns the number of passwords hashed.
int HashPlainPasswords(Database& db);

// Sets the password of the user whose 用户名 is userName (ignoring case).
// Returns the empty text, or why not (no such user, more than one).
QString SetPasswordOfLogin(Database& db, const QString& userName, const QString& password);
// The message when the two typings of a new password differ.
QString passwordsDifferText();

// The ID of the administrator as text: the first user named ADMIN, else the
// first user by ID; empty when there are no users.
QString AdministratorID(Database& db);
// Whether the user may do what only the administrator does.
bool HasAdministratorRights(Database& db, const QString& userId);
// "只有管理员（ADMIN）才能<action>。"
QString administratorOnlyText(const QString& action);

// The checks of the accounts window; each returns the empty text or the
// message that refuses the action. currentUserId is the logged-in user.
QString CheckAddUser(Database& db, const QString& currentUserId);
// rowId is empty for a new row; newName is the 用户名 about to be saved
// (compared with the one stored).
QString CheckSaveUser(Database& db, const QString& currentUserId, const QString& rowId, const QString& newName);
QString CheckDeleteUser(Database& db, const QString& currentUserId, const QString& rowId);
QString CheckSetPassword(Database& db, const QString& currentUserId, const QString& rowId);

} // namespace clinic
