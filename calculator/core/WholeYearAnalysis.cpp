/*
 * Builds a WholeYearAnalysis for one loaded year through a chain of database lookups. First come
 * the 甲子表 row for the year's stem and branch and the 干德符 test, which pairs the year stem with the
 * stem of the year's start day. Then come the 五运胜复 and 司天在泉 rows, keyed by the movement and qi in
 * the year summary. The balance verdict from the first two lookups picks the key of the
 * three-kinds text, so those two lookups must run before that 五运胜复 query.
 */
#include "calculator/core/WholeYearAnalysis.h"

#include "calculator/core/LoadedYear.h"
#include "calculator/core/StemBranch.h"
#include "calculator/core/YearQueries.h"
#include "platform/db/Database.h"

namespace {

Row firstRow(Database& db, const QString& sql)
{
    // A query that matches several rows yields only its first; a query that matches none yields
    // the empty row from firstOrEmpty.
    return db.query(sql).firstOrEmpty();
}

QString ganDeFuSentence(const QString& dayStem, const QString& yearStem, bool forms, const QString& judgement)
{
    // With forms true, stems 甲 and 己 and a judgement J give "交运日日干是甲,年干是己,J,形成干德符,是平气之年."; with
    // forms false the judgement is not used.
    const QString start = QStringLiteral("交运日日干是") + dayStem + QStringLiteral(",年干是") + yearStem;
    if (forms)
        return start + QStringLiteral(",") + judgement + QStringLiteral(",形成干德符,是平气之年.");
    return start + QStringLiteral(",没有形成干德符.");
}

} // namespace

QString BalancedMovementKey(const QString& yearMovement, bool countsAsBalanced)
{
    QString key = yearMovement;
    // With countsAsBalanced true, "太X" and "少X" both give "平X"; with it false the key is the
    // movement unchanged, so unbalanced years read their own row.
    if (countsAsBalanced) {
        key.replace(QStringLiteral("太"), QStringLiteral("平"));
        key.replace(QStringLiteral("少"), QStringLiteral("平"));
    }
    return key;
}

WholeYearAnalysis AnalyseWholeYear(Database& db, const LoadedYear& year, const YearSummary& summary)
{
    WholeYearAnalysis a;

    // Stem and branch are spliced into the SQL as quoted literals, so both go through escapeSql
    // first.
    const Row cycle = firstRow(db,
        QStringLiteral("select * from 甲子表 where 天干='") + escapeSql(year.YearStem) + QStringLiteral("' and 地支='")
            + escapeSql(year.YearBranch) + QStringLiteral("'"));
    a.kindLabel = cycle.text(QStringLiteral("运气同化或异化字样")) + QStringLiteral(":");
    a.kindName = cycle.text(QStringLiteral("运气同化或异化名称"));
    a.kindJudgement = cycle.text(QStringLiteral("运气同化或异化判断"));
    a.balanceJudgement = cycle.text(QStringLiteral("平气判断"));
    a.jointTreatment = cycle.text(QStringLiteral("运气同治"));
    a.combinedTreatment = cycle.text(QStringLiteral("运气合治"));
    a.tableSaysBalanced = cycle.boolean(QStringLiteral("是否平气"));

    // YearStart serves as the 交运日, and its stem comes from the signed ten-day cycle in DayStem.
    a.dayStem = DayStem(year.YearStart);
    const RowSet pair = db.query(QStringLiteral("select * from 天干合 where 年干='") + escapeSql(year.YearStem)
        + QStringLiteral("' and 日干='") + escapeSql(a.dayStem) + QStringLiteral("'"));
    // Any matching 天干合 row means the pair forms; the judgement is read from the first row and is
    // ignored when no row matched.
    a.formsGanDeFu = !pair.isEmpty();
    a.ganDeFuSentence
        = ganDeFuSentence(a.dayStem, year.YearStem, a.formsGanDeFu, pair.firstOrEmpty().text(QStringLiteral("判断")));

    // Either source is enough: the table can mark a year balanced without 干德符, and 干德符 makes it
    // balanced even when the table does not.
    a.countsAsBalanced = a.formsGanDeFu || a.tableSaysBalanced;
    a.threeKindsKey = BalancedMovementKey(summary.YearMovement, a.countsAsBalanced);

    // Only this lookup uses the balanced key; the next one uses the unchanged movement, so 胜, 复
    // and 郁发 never depend on the balance verdict.
    a.threeKinds = firstRow(
        db, QStringLiteral("select * from 五运胜复 where 五运='") + escapeSql(a.threeKindsKey) + QStringLiteral("'"))
                       .text(QStringLiteral("三气之纪"));

    const Row movement = firstRow(db,
        QStringLiteral("select * from 五运胜复 where 五运='") + escapeSql(summary.YearMovement) + QStringLiteral("'"));
    a.victory = movement.text(QStringLiteral("胜"));
    a.revenge = movement.text(QStringLiteral("复"));
    a.outburst = movement.text(QStringLiteral("郁发"));

    // The 司天 and 在泉 rows come from one table and differ only in the 司天在泉 column, each matched
    // against the qi that LoadSitianZaiquan read.
    const Row sitian = firstRow(db,
        QStringLiteral("select * from 司天在泉 where 司天在泉='司天' and 三阴三阳='") + escapeSql(summary.SitianQi)
            + QStringLiteral("'"));
    a.sitianExcess = sitian.text(QStringLiteral("淫胜"));
    a.sitianRule = sitian.text(QStringLiteral("治则"));

    const Row zaiquan = firstRow(db,
        QStringLiteral("select * from 司天在泉 where 司天在泉='在泉' and 三阴三阳='") + escapeSql(summary.ZaiquanQi)
            + QStringLiteral("'"));
    a.zaiquanExcess = zaiquan.text(QStringLiteral("淫胜"));
    a.zaiquanRule = zaiquan.text(QStringLiteral("治则"));

    return a;
}
