// Texts typed into the searches' text rows that look like something else: a
// text row holding the characters of a blank date mask is a text like any
// other (only a date row reads as blank with them), and a number row so
// typed is refused, not ignored. Found by the query-builder fuzz target.
#include "clinic/queries/QueryBuilders.h"

#include <gtest/gtest.h>

TEST(QueryTextCriteria, BlankDateMaskInATextRowIsAText)
{
    const QString drugs = BuildDrugQuery({{QStringLiteral("药品名"), kBlankDate}});
    EXPECT_TRUE(drugs.endsWith(QStringLiteral(" and a.药品名 like '%    -  -  %'"))) << drugs.toStdString();
    const QString records = BuildRecordQuery({{QStringLiteral("主诉"), kBlankDate}});
    EXPECT_TRUE(records.contains(QStringLiteral(" and 主诉 like '%    -  -  %'"))) << records.toStdString();
    // A date row still reads as blank.
    EXPECT_FALSE(BuildRecordQuery({{QStringLiteral("首诊日期起"), kBlankDate}}).contains(QStringLiteral("首诊日期")));
    EXPECT_FALSE(CheckQueryCriteria(HistoryQueryKind(), {{QStringLiteral("剂数"), kBlankDate}}).isEmpty());
}
