// The five searches on a large clinic database (a program, not a test):
//
//   query_bench DB [--plans] [--repeat N] [--only KIND]
//
// DB is a file or a server's database (postgresql://…); on a server the
// bare loop is libpq's single-row mode reading every value.
//
// Runs each kind with no criteria and with two or three typical criteria,
// through the windows' path (PrepareQuery, the statement read by
// QueryRunner::execute on the read-only connection a window's runner keeps
// open between queries, the rows adopted by the result set) and through a
// bare sqlite3_step loop over the same SQL that reads every column, in the
// same run, and prints both times (the best of N runs), their ratio and the
// row count. --plans prints each statement's EXPLAIN QUERY PLAN as well;
// --only runs one kind (drugs, templates, history, usage, records).

#include "clinic/db/ClinicSchema.h"
#include "clinic/queries/QueryBuilders.h"
#include "platform/data/DataSet.h"
#include "platform/data/QueryConnection.h"
#include "platform/data/QueryRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

struct Case
{
    const QueryKind& kind;
    const char* title;
    QueryCriteria criteria;
};

volatile qint64 g_sink = 0;

// Reads every column of every row, as the least any reader must do.
qint64 bareRows(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return -1;
    }
    qint64 rows = 0;
    const int columns = sqlite3_column_count(st);
    qint64 sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                sink += sqlite3_column_int64(st, c);
                break;
            case SQLITE_FLOAT:
                sink += qint64(sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT:
                sink += sqlite3_column_bytes(st, c);
                sink += qint64(sqlite3_column_text(st, c)[0]);
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(st);
    g_sink = sink; // keeps the reads from being optimised away
    return rows;
}

// The same on a server: one row at a time, every value's bytes touched.
qint64 bareServerRows(PGconn* conn, const QByteArray& sql)
{
    if (!PQsendQuery(conn, sql.constData()) || !PQsetSingleRowMode(conn)) {
        std::fprintf(stderr, "%s\n", PQerrorMessage(conn));
        return -1;
    }
    qint64 rows = 0;
    qint64 sink = 0;
    while (PGresult* r = PQgetResult(conn)) {
        if (PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
            const int columns = PQnfields(r);
            for (int c = 0; c < columns; ++c) {
                sink += PQgetlength(r, 0, c);
                sink += qint64(PQgetvalue(r, 0, c)[0]);
            }
            ++rows;
        } else if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
        }
        PQclear(r);
    }
    g_sink = sink;
    return rows;
}

void printPlan(Database& db, const QString& sql)
{
    if (db.isServer()) {
        for (const Row& row : db.query(QStringLiteral("EXPLAIN ") + sql).rows)
            std::printf("      %s\n", qPrintable(row.text(QStringLiteral("QUERY PLAN"))));
        return;
    }
    const RowSet plan = db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    for (const Row& row : plan.rows)
        std::printf("      %s\n", qPrintable(row.text(QStringLiteral("detail"))));
}

} // namespace

int main(int argc, char* argv[])
{
    PrepareMemoryForQueryResults();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: query_bench DB [--plans] [--repeat N] [--only KIND]\n");
        return 2;
    }
    const bool plans = args.contains(QStringLiteral("--plans"));
    const qsizetype repeatAt = args.indexOf(QStringLiteral("--repeat"));
    const int repeat = repeatAt > 0 ? std::max(1, args.value(repeatAt + 1).toInt()) : 3;
    const qsizetype onlyAt = args.indexOf(QStringLiteral("--only"));
    const QString only = onlyAt > 0 ? args.value(onlyAt + 1) : QString();
    Database db = openClinicDatabase(args[1]);
    PGconn* server = nullptr;
    if (db.isServer()) {
        server = PQconnectdb(args[1].toUtf8().constData());
        if (PQstatus(server) != CONNECTION_OK) {
            std::fprintf(stderr, "%s\n", PQerrorMessage(server));
            return 1;
        }
    }
    // As a window's runner: opened by its first query, kept for the next ones.
    QueryConnection connection;

    const QList<Case> cases = {
        {DrugQueryKind(), "无条件", {}},
        {DrugQueryKind(), "药品名=黄芪", {{"药品名", "黄芪"}}},
        {DrugQueryKind(), "卖出单价大于=1 类别名称=中药", {{"卖出单价大于", "1"}, {"类别名称", "中药"}}},
        {LibraryQueryKind(), "无条件", {}},
        {LibraryQueryKind(), "含药品名1=黄芪", {{"含药品名1", "黄芪"}}},
        {LibraryQueryKind(), "一级科目名=补益 药方名=汤", {{"一级科目名", "补益"}, {"药方名", "汤"}}},
        {HistoryQueryKind(), "无条件", {}},
        {HistoryQueryKind(), "含药品名1=黄芪", {{"含药品名1", "黄芪"}}},
        {HistoryQueryKind(), "开方日期 2026-11-01..30", {{"开方日期起", "2026-11-01"}, {"开方日期止", "2026-11-30"}}},
        {HistoryQueryKind(), "病人姓名=张 开方日期起=2026-01-01 含药品名1=当归",
            {{"病人姓名", "张"}, {"开方日期起", "2026-01-01"}, {"含药品名1", "当归"}}},
        {UsageQueryKind(), "无条件", {}},
        {UsageQueryKind(), "一个月 2026-11-01..30", {{"开方日期起", "2026-11-01"}, {"开方日期止", "2026-11-30"}}},
        {UsageQueryKind(), "药品名1=黄芪 开方日期起=2026-01-01", {{"药品名1", "黄芪"}, {"开方日期起", "2026-01-01"}}},
        {RecordQueryKind(), "无条件", {}},
        {RecordQueryKind(), "病人姓名=王", {{"病人姓名", "王"}}},
        {RecordQueryKind(), "首诊日期起=2026-11-01 诊断=感冒", {{"首诊日期起", "2026-11-01"}, {"诊断", "感冒"}}},
    };

    std::printf("%-10s %-46s %9s %10s %10s %7s\n", "kind", "criteria", "rows", "ours ms", "bare ms", "ratio");
    for (const Case& c : cases) {
        if (!only.isEmpty() && c.kind.name != only)
            continue;
        const PreparedQuery prepared = PrepareQuery(c.kind, c.criteria);
        if (!prepared.message.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(prepared.message));
            return 1;
        }
        const QByteArray sqlUtf8 = prepared.sql.toUtf8();
        double ours = 1e18;
        double bare = 1e18;
        int rows = 0;
        for (int i = 0; i < repeat; ++i) {
            // Alternate the order so that neither side always gets the warmer cache.
            for (int side = 0; side < 2; ++side) {
                const bool oursFirst = (i % 2 == 0);
                QElapsedTimer timer;
                if ((side == 0) == oursFirst) {
                    timer.start();
                    const PreparedQuery p = PrepareQuery(c.kind, c.criteria);
                    QueryRunner::Result r = QueryRunner::execute(connection, args[1], p.sql, {}, nullptr);
                    DataSet result;
                    result.assign(std::move(r.rows), p.sql);
                    ours = std::min(ours, timer.nsecsElapsed() / 1e6);
                    rows = result.rowCount();
                } else {
                    timer.start();
                    if (server)
                        bareServerRows(server, sqlUtf8);
                    else
                        bareRows(db.handle(), sqlUtf8);
                    bare = std::min(bare, timer.nsecsElapsed() / 1e6);
                }
            }
        }
        std::printf("%-10s %-46s %9d %10.1f %10.1f %7.2f\n", qPrintable(c.kind.name), c.title, rows, ours, bare,
            bare > 0 ? ours / bare : 0.0);
        if (plans)
            printPlan(db, prepared.sql);
        std::fflush(stdout);
    }
    PQfinish(server);
    return 0;
}
