#pragma once

// The engines the tests run on, and a fresh database on each.
//
// Tests that touch data run once per engine:
//
//   class SaveTest : public testing::TestWithParam<TestEngine> { ... };
//   TEST_P(SaveTest, ...) {
//       REQUIRE_ENGINE(GetParam());                 // skips the server's case when none is set
//       FreshDatabase fresh(GetParam());
//       Database db = fresh.open();
//   }
//   INSTANTIATE_TEST_SUITE_P(Engines, SaveTest, testing::ValuesIn(enginesUnderTest()), engineName);
//
// The SQLite database is a file in a temporary folder. The PostgreSQL one is
// a database of its own on the server named by MAZUREL_TEST_PG (./test.sh
// starts a throwaway server and sets it), copied from a template that holds
// the schema, and dropped afterwards. Without the variable the server's
// cases skip; with it they run, so a server that cannot be reached fails them.

#include "platform/db/Database.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

enum class TestEngine { SQLite, PostgreSQL };

inline std::vector<TestEngine> enginesUnderTest()
{
    return {TestEngine::SQLite, TestEngine::PostgreSQL};
}

// The parameter's name in the tests' names ("SQLite", "PostgreSQL").
inline std::string engineName(const testing::TestParamInfo<TestEngine>& info)
{
    return info.param == TestEngine::SQLite ? "SQLite" : "PostgreSQL";
}

// The maintenance database of the test server; empty when none is set.
inline QString testServerUri()
{
    return qEnvironmentVariable("MAZUREL_TEST_PG");
}

// The URI of another database on the same server as `uri`.
inline QString serverDatabaseUri(const QString& uri, const QString& database)
{
    return Database::serverLocationOf(uri, database);
}

// Fills a template database once per server: `fill` runs on the first use
// of `name` in any process, under a lock the other processes wait for.
using TemplateFill = std::function<void(Database&)>;

namespace test_databases_detail {

inline QString uniqueName(const QString& prefix)
{
    static std::atomic<int> counter{0};
    return QStringLiteral("%1_%2_%3").arg(prefix).arg(::getpid()).arg(++counter);
}

inline void ensureTemplate(Database& admin, const QString& name, const TemplateFill& fill)
{
    admin.execute(QStringLiteral("select pg_advisory_lock(hashtext(?))"), {name});
    try {
        if (admin.scalar(QStringLiteral("select count(*) from pg_database where datname = ?"), {name}).toLongLong()
            == 0) {
            const QString building = name + QStringLiteral("_building");
            admin.execScript(QStringLiteral("drop database if exists %1 with (force)").arg(quotedIdentifier(building)));
            admin.execScript(QStringLiteral("create database %1 template template0 encoding 'UTF8' "
                                            "lc_collate 'C' lc_ctype 'C'")
                                 .arg(quotedIdentifier(building)));
            {
                Database db = Database::open(serverDatabaseUri(testServerUri(), building));
                if (fill)
                    fill(db);
            }
            admin.execScript(QStringLiteral("alter database %1 rename to %2")
                                 .arg(quotedIdentifier(building), quotedIdentifier(name)));
        }
    } catch (...) {
        admin.execute(QStringLiteral("select pg_advisory_unlock(hashtext(?))"), {name});
        throw;
    }
    admin.execute(QStringLiteral("select pg_advisory_unlock(hashtext(?))"), {name});
}

} // namespace test_databases_detail

// Skips the running test (from its body or its fixture's SetUp) when it is
// the server's case and no server is set.
#define REQUIRE_ENGINE(engine)                                                                                         \
    if ((engine) == TestEngine::PostgreSQL && testServerUri().isEmpty())                                               \
    GTEST_SKIP() << "no test server (MAZUREL_TEST_PG is not set; ./test.sh sets it)"

// A fresh database on one engine, removed when the object goes. Throws
// DatabaseError when the server cannot make it (none set: see REQUIRE_ENGINE).
//
// templateName/fill: the server's copy starts from a template made once by
// fill (the clinic schema, say); the file starts as what fill makes of it.
// An empty name starts from an empty database.
class FreshDatabase
{
public:
    explicit FreshDatabase(TestEngine engine, const QString& templateName = QString(), const TemplateFill& fill = {})
        : m_engine(engine)
    {
        if (engine == TestEngine::SQLite) {
            m_location = m_dir.filePath(QStringLiteral("test.db"));
            Database db = Database::create(m_location);
            if (fill)
                fill(db);
            return;
        }
        if (testServerUri().isEmpty())
            throw DatabaseError(QStringLiteral("MAZUREL_TEST_PG is not set"));
        Database admin = Database::open(testServerUri());
        QString from = QStringLiteral("template0");
        if (!templateName.isEmpty()) {
            test_databases_detail::ensureTemplate(admin, templateName, fill);
            from = templateName;
        }
        m_name = test_databases_detail::uniqueName(QStringLiteral("test"));
        // Copies from one template wait for each other a moment on a busy server.
        admin.execScript(QStringLiteral("create database %1 template %2 encoding 'UTF8' lc_collate 'C' lc_ctype 'C'")
                             .arg(quotedIdentifier(m_name), quotedIdentifier(from)));
        m_location = serverDatabaseUri(testServerUri(), m_name);
    }
    ~FreshDatabase()
    {
        if (m_name.isEmpty())
            return;
        try {
            Database admin = Database::open(testServerUri());
            admin.execScript(QStringLiteral("drop database if exists %1 with (force)").arg(quotedIdentifier(m_name)));
        } catch (...) { }
    }
    FreshDatabase(const FreshDatabase&) = delete;
    FreshDatabase& operator=(const FreshDatabase&) = delete;

    TestEngine engine() const { return m_engine; }
    QString location() const { return m_location; }
    Database open() const { return Database::open(m_location); }

private:
    TestEngine m_engine;
    QTemporaryDir m_dir;
    QString m_location;
    QString m_name; // the server's database
};

// A key for a template made from a file's text: a changed schema file gives
// a new template on a server that outlived the last run.
inline QString templateNameFor(const QString& prefix, const QByteArray& text)
{
    return prefix + QLatin1Char('_')
        + QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(12));
}
