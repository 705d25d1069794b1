#pragma once

#include "platform/db/Database.h"

#include <QString>

// The clinic's settings by name (设置项表), beside 设置表 whose columns older
// files fix: 首选规格, 每日备份工作站, 最近备份时间 …

// The value of a setting, trimmed; empty when it is not set.
QString clinicSetting(Database& db, const QString& name);
// Sets a setting, adding it or replacing its value, in one statement.
void setClinicSetting(Database& db, const QString& name, const QString& value);
