/*
 * Builds and runs the SQL that loads one year: the year movement from yun, the 司天 and 在泉 qi from
 * Qi, and the title and summary lines shown for the year. It also loads the full and per-year grid
 * rows of the movement and qi tables. LoadYearSummary combines the two single-value queries into
 * one YearSummary. The grid queries union the rows that every year shares with the rows for the
 * given stem or branch, then sort by the order column, so rows keep a fixed sequence whatever the
 * year.
 */
#include "calculator/core/YearQueries.h"

#include "calculator/core/LoadedYear.h"
#include "platform/db/Database.h"

// The statements below keep their original spacing (no blank before
// "union" and "as"); only the column order is quoted, as SQLite reserves the
// word, and every spliced text goes through escapeSql.

QString LoadYearMovement(Database& db, const QString& yearStem)
{
    // Only the first 客运 row for the stem is read.
    const RowSet rows = db.query(QStringLiteral("select 岁运 from yun where 属性='客运' and 年干='")
        + escapeSql(yearStem) + QStringLiteral("'"));
    return rows.firstOrEmpty().text(QStringLiteral("岁运"));
}

YearSummary LoadSitianZaiquan(Database& db, const QString& yearBranch)
{
    // The 司天 qi is the 气三 column and the 在泉 qi the 终气 column of the branch's 客气 row.
    const RowSet rows = db.query(QStringLiteral("select 气三,终气 from Qi where 属性='客气' and 年支='")
        + escapeSql(yearBranch) + QStringLiteral("'"));
    const Row row = rows.firstOrEmpty();
    YearSummary summary;
    summary.SitianQi = row.text(QStringLiteral("气三"));
    summary.ZaiquanQi = row.text(QStringLiteral("终气"));
    return summary;
}

YearSummary LoadYearSummary(Database& db, const QString& yearStem, const QString& yearBranch)
{
    const QString movement = LoadYearMovement(db, yearStem);
    // LoadSitianZaiquan leaves YearMovement at its default, so the movement loaded above is
    // written in afterwards.
    YearSummary summary = LoadSitianZaiquan(db, yearBranch);
    summary.YearMovement = movement;
    return summary;
}

QString YearTitleLine(int year, const QString& yearStem, const QString& yearBranch)
{
    // For example, 1984 with 甲 and 子 gives "1984甲子年".
    return QString::number(year) + yearStem + yearBranch + QStringLiteral("年");
}

QStringList YearSummaryLines(const LoadedYear& year, const YearSummary& summary)
{
    // The four lines always keep this order: title, 岁运, 司天, 在泉.
    return {YearTitleLine(year.Year, year.YearStem, year.YearBranch), QStringLiteral("岁运:") + summary.YearMovement,
        QStringLiteral("司天:") + summary.SitianQi, QStringLiteral("在泉:") + summary.ZaiquanQi};
}

RowSet LoadAllMovementRows(Database& db)
{
    return db.query(QStringLiteral("select * from  YUN"));
}

RowSet LoadAllQiRows(Database& db)
{
    return db.query(QStringLiteral("select * from   QI"));
}

RowSet LoadMovementRows(Database& db, const QString& yearStem)
{
    // The stem filter takes rows of any 属性 for that stem, and UNION drops duplicates, so a row
    // matched by both stem and 属性 appears once.
    return db.query(QStringLiteral("select * from (select * from yun where 属性='公历'union select * from yun "
                                   "where 属性='交司'union select * from yun where 年干='")
        + escapeSql(yearStem) + QStringLiteral("'")
        + QStringLiteral("union select * from yun where 属性='分析')as www order by www.\"order\""));
}

RowSet LoadQiRows(Database& db, const QString& yearBranch)
{
    // Unlike the movement query, the branch filter applies only to 客气 and 分析 rows; the parentheses
    // around the OR make the branch test bind to both kinds.
    return db.query(QStringLiteral("select * from (select * from qi where 属性='公历'union select * from qi "
                                   "where 属性='交司'union select * from qi where 属性='司天在泉'union select * "
                                   "from qi where 属性='主气'union select * from qi where (属性='客气' or "
                                   "属性='分析') and (年支='")
        + escapeSql(yearBranch) + QStringLiteral("')") + QStringLiteral(")as www order by www.\"order\""));
}
