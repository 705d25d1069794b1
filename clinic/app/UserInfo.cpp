/*
 * Reads 用户表 into a list and finds the login user in it. LoadUserList must run first, and
 * findLoginUser returns a pointer into that list, which stays valid only while the list is left
 * unchanged.
 */
#include "clinic/app/UserInfo.h"

#include "clinic/users/AccountOps.h"
#include "platform/data/DataSet.h"

void LoadUserList(QList<TUserInfoObj>& list, DataSet& query, Database& db)
{
    list.clear();
    query.close();
    // Rows are ordered by ID, so findLoginUser's first match is the matching row with the lowest
    // ID.
    query.open(db, QStringLiteral(" Select * from 用户表 order by ID"));
    for (int row = 0; row < query.rowCount(); ++row) {
        const Row& r = query.rowAt(row);
        list.append(TUserInfoObj{r.text(QStringLiteral("ID")), r.text(QStringLiteral("登陆名")),
            r.text(QStringLiteral("用户名")), r.text(QStringLiteral("密码"))});
    }
}

const TUserInfoObj* findLoginUser(const QList<TUserInfoObj>& users, const QString& loginName, const QString& password)
{
    const QString name = clinic::upperLatin(loginName);
    for (const TUserInfoObj& user : users)
        if (clinic::upperLatin(user.UserName) == name && clinic::PasswordMatches(user.Password, password))
            return &user;
    return nullptr;
}
