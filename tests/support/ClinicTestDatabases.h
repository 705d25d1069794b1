#pragma once

// A fresh clinic database (the schema and its initial rows) on each engine
// under test; see TestDatabases.h.
//
//   class X : public testing::TestWithParam<TestEngine> {
//       void SetUp() override { REQUIRE_ENGINE(GetParam()); fresh.emplace(GetParam()); db = fresh->open(); }
//       std::optional<FreshClinicDatabase> fresh;
//       Database db = Database::openInMemory();
//   };

#include "clinic/db/ClinicSchema.h"
#include "tests/support/TestDatabases.h"

#include <QFile>

// The server's template is named after the schema's text, so a changed
// schema makes a new one on a server that outlived the last run.
inline QString clinicTemplateName()
{
    static const QString name = [] {
        QFile schema(QStringLiteral(SOURCE_DIR "/data/clinic/schema_postgresql.sql"));
        schema.open(QIODevice::ReadOnly);
        QFile file(QStringLiteral(SOURCE_DIR "/data/clinic/schema.sql"));
        file.open(QIODevice::ReadOnly);
        return templateNameFor(QStringLiteral("clinic"), schema.readAll() + file.readAll());
    }();
    return name;
}

class FreshClinicDatabase : public FreshDatabase
{
public:
    explicit FreshClinicDatabase(TestEngine engine)
        : FreshDatabase(engine, clinicTemplateName(), [](Database& db) { createClinicSchema(db); })
    { }
};

// After rows were written with IDs of their own: a server's ID counters
// continue after the highest ID, as a file's do by themselves.
inline void syncIdCounters(Database& db)
{
    if (!db.isServer())
        return;
    db.execScript(QStringLiteral(R"sql(
do $$
declare r record;
begin
  for r in select table_name, column_name from information_schema.columns
           where table_schema = current_schema() and is_identity = 'YES' loop
    execute format('select setval(pg_get_serial_sequence(%L, %L), coalesce((select max(%I) from %I), 0) + 1, false)',
                   r.table_name, r.column_name, r.column_name, r.table_name);
  end loop;
end $$)sql"));
}

// A trigger that makes a write fail with `message`, on either engine:
// event "before insert" / "before update" / "before delete", condition on
// new./old. columns (empty: every row).
inline void addRefusingTrigger(Database& db, const QString& name, const QString& event, const QString& table,
    const QString& condition, const QString& message)
{
    if (db.isServer()) {
        db.execScript(QStringLiteral("create function %1() returns trigger language plpgsql as"
                                     " $$ begin raise exception %2; end $$")
                          .arg(name, quoted(message)));
        db.execScript(
            QStringLiteral("create trigger %1 %2 on %3 for each row %4 execute function %1()")
                .arg(name, event, table, condition.isEmpty() ? QString() : QStringLiteral("when (%1)").arg(condition)));
        return;
    }
    db.execScript(QStringLiteral("create trigger %1 %2 on %3 %4 begin select raise(abort, %5); end")
                      .arg(name, event, table,
                          condition.isEmpty() ? QString() : QStringLiteral("when %1").arg(condition), quoted(message)));
}
