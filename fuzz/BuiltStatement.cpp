/*
 * Checks that a statement built from user texts prepares as one SQLite statement and keeps those
 * texts inside string literals. walk scans quoted literals, and literalsOf and shapeOf are two
 * views of what it finds. checkBuilder builds once with the real texts and once with standIn
 * copies, prepares the real build against a shared in-memory clinic schema and compares the two
 * shapes; each failure aborts through FUZZ_CHECK.
 */
#include "fuzz/BuiltStatement.h"

#include "clinic/db/ClinicSchema.h"
#include "fuzz/FuzzTarget.h"
#include "platform/db/Database.h"

#include <sqlite3.h>

namespace fuzz {

namespace {

// Walks the statement: calls `literal` with each literal's text and `other`
// with everything outside literals, in order. Double-quoted names are not
// literals of values, so they count as "other".
void walk(
    const QString& sql, const std::function<void(const QString&)>& literal, const std::function<void(QChar)>& other)
{
    qsizetype i = 0;
    while (i < sql.size()) {
        if (sql[i] != QLatin1Char('\'')) {
            other(sql[i++]);
            continue;
        }
        QString text;
        ++i;
        while (i < sql.size()) {
            if (sql[i] == QLatin1Char('\'')) {
                // A doubled quote inside a literal is one quote, so 'it''s' gives the text it's.
                if (i + 1 < sql.size() && sql[i + 1] == QLatin1Char('\'')) {
                    text += QLatin1Char('\'');
                    i += 2;
                    continue;
                }
                break;
            }
            text += sql[i++];
        }
        ++i; // the closing quote (or the end: an open literal shows in the shape)
        literal(text);
    }
}

Database& clinicSchema()
{
    // Built on first use and shared by every later input, so the schema is created once per
    // process.
    static Database db = [] {
        Database d = Database::openInMemory();
        createClinicSchema(d);
        return d;
    }();
    return db;
}

} // namespace

QStringList literalsOf(const QString& sql)
{
    QStringList literals;
    walk(
        sql, [&](const QString& t) { literals << t; }, [](QChar) {});
    return literals;
}

QString shapeOf(const QString& sql)
{
    QString shape;
    walk(
        sql, [&](const QString&) { shape += QStringLiteral("''"); }, [&](QChar c) { shape += c; });
    return shape;
}

QString standIn(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (!c.isSpace() && c != QLatin1Char('\\'))
            c = QLatin1Char('a');
    return result;
}

void checkPreparesAsOneStatement(const QString& sql)
{
    sqlite3* db = clinicSchema().handle();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    // sqlite3_prepare_v2 compiles only the first statement and points tail at the text after it.
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &statement, &tail);
    const QString error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    FUZZ_CHECK(rc == SQLITE_OK, QStringLiteral("%1\n  %2").arg(error, sql));
    // SQLite reports success with no statement when the text is empty or only a comment.
    FUZZ_CHECK(statement != nullptr, QStringLiteral("no statement: ") + sql);
    const QByteArray rest = QByteArray(tail, utf8.constData() + utf8.size() - tail).trimmed();
    for (char c : rest)
        FUZZ_CHECK(c == ';', QStringLiteral("more than one statement: ") + sql);
}

void checkBuilder(const QStringList& texts, const std::function<QString(const QStringList&)>& build)
{
    const QString sql = build(texts);
    checkPreparesAsOneStatement(sql);
    QStringList standIns;
    for (const QString& t : texts)
        standIns << standIn(t);
    const QString expected = shapeOf(build(standIns));
    FUZZ_CHECK(shapeOf(sql) == expected,
        QStringLiteral("the texts changed the statement\n  built:    %1\n  expected: %2").arg(sql, expected));
}

} // namespace fuzz
