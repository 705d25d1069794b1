// Texts typed into the searches' text rows that look like something else: a
// text row holding the characters of a blank date mask is a text like any
// other (only a date row reads as blank with them), and a number row so
// typed is refused, not ignored; a number row accepts only the blanks the
// engine reads as blanks around its number, which is spliced as typed. Found
// by the query-builder fuzz target.
#include "clinic/db/ClinicSchema.h"
#include "clinic/queries/QueryBuilders.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

TEST(QueryTextCriteria, BlankDateMaskInATextRowIsAText)
{
    const QString drugs = BuildDrugQuery({{QStringLiteral("药品名"), kBlankDate}});
    EXPECT_TRUE(drugs.contains(QStringLiteral(" and a.药品名 like '%    -  -  %'"))) << drugs.toStdString();
    const QString records = BuildRecordQuery({{QStringLiteral("主诉"), kBlankDate}});
    EXPECT_TRUE(records.contains(QStringLiteral(" and 主诉 like '%    -  -  %'"))) << records.toStdString();
    // A date row still reads as blank.
    EXPECT_FALSE(BuildRecordQuery({{QStringLiteral("首诊日期起"), kBlankDate}}).contains(QStringLiteral("首诊日期")));
    EXPECT_FALSE(CheckQueryCriteria(HistoryQueryKind(), {{QStringLiteral("剂数"), kBlankDate}}).isEmpty());
}

TEST(QueryTextCriteria, NumbersAcceptedAreNumbersToTheEngine)
{
    Database db = Database::openInMemory();
    createClinicSchema(db);
    for (const char* accepted : {" 7 ", "\t7\n", "+1.", ".5", "\f3\r", "-0.25"}) {
        const QueryCriteria c{{QStringLiteral("剂数"), QString::fromUtf8(accepted)}};
        const PreparedQuery query = PrepareQuery(HistoryQueryKind(), c);
        ASSERT_TRUE(query.message.isEmpty()) << accepted;
        EXPECT_NO_THROW(db.query(query.sql)) << query.sql.toStdString();
    }
    for (const char* refused : {"\v7", "7\v", "\u30007", "\uff17", "7\u00a0"}) {
        const QueryCriteria c{{QStringLiteral("剂数"), QString::fromUtf8(refused)}};
        EXPECT_FALSE(PrepareQuery(HistoryQueryKind(), c).message.isEmpty()) << refused;
    }
}
