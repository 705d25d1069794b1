/*
 * Reads and writes the rows of 设置项表, one row per 名称.
 */
#include "clinic/db/ClinicSettings.h"

QString clinicSetting(Database& db, const QString& name)
{
    return db.scalar(QStringLiteral("select 值 from 设置项表 where 名称=?"), {name}).toString().trimmed();
}

void setClinicSetting(Database& db, const QString& name, const QString& value)
{
    // The on conflict target needs a unique constraint on 名称. An existing row keeps its name and
    // takes the new value.
    db.execute(QStringLiteral("insert into 设置项表 (名称, 值) values (?, ?)"
                              " on conflict (名称) do update set 值 = excluded.值"),
        {name, value});
}
