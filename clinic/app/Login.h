#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The login dialog: a login-name box and a masked password box, each with
// a note of the login a new database accepts, and which clinic data it logs
// into.
//   LoginNameEdit  the login name (用户表.用户名)
//   PasswordEdit   the password
//   DatabaseLabel  "数据：OK.db" (the folder in its tooltip) or
//                  "数据：服务器 host:port 数据库 name"
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LoginDialog(QWidget* parent = nullptr);

    QString loginName() const;
    QString password() const;
    void setLoginName(const QString& name);
    void setPassword(const QString& password);
    // Which data: the location of the clinic database (a path or a URI).
    void setDatabaseLocation(const QString& location);
    QString databaseText() const;

private:
    QLineEdit* m_loginName;
    QLineEdit* m_password;
    QLabel* m_database;
};

// Runs the login against 用户表 until a user matches (true) or the dialog is
// cancelled (false). Sets CurrentUserID, CurrentPassword and CurrentUserName
// on success, and replaces the user's password by its hash when the row still
// held it as plain text. Reads DefaultLoginName from 设置表 and
// DefaultPassword from this computer's li.ini either way. Database errors (a
// missing OK.db) propagate to the caller.
bool Login();
