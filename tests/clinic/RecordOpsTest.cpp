// Medical records: the window's SQL, a new record's stamps, whether a record
// still exists, and the length check before writing.
#include "clinic/db/ClinicSchema.h"
#include "clinic/records/RecordOps.h"
#include "platform/data/DataSet.h"
#include "tests/support/ClinicTestDatabases.h"

#include <gtest/gtest.h>

TEST(RecordOps, SqlAndStamps)
{
    // The ID is spliced into the statement exactly as given, and the double blank after "from" is
    // part of the expected text.
    EXPECT_EQ(recordSql(QStringLiteral("12")), QStringLiteral("select * from  病历表 where ID=12"));
    EXPECT_EQ(recordPrescriptionsSql(QStringLiteral("12")),
        QStringLiteral("select * from 药方主表  where 病历ID=12 order by ID"));
    // An empty record ID gives a where-clause that no row can satisfy, so the prescriptions query
    // still runs and returns nothing.
    EXPECT_EQ(recordPrescriptionsSql(QString()), QStringLiteral("select * from 药方主表  where 1=2"));
    // One fixed moment, 2026-03-04 05:06:07, traced through both stamps: the first-visit text
    // keeps the separators, and the record number is "T" followed by the fourteen digits.
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(firstVisitText(at), QStringLiteral("2026-03-04 05:06:07"));
    EXPECT_EQ(recordNumberText(at), QStringLiteral("T20260304050607"));
    EXPECT_EQ(recordSectionColumns().size(), 7);
}

class RecordDatabase : public ::testing::TestWithParam<TestEngine>
{ };

TEST_P(RecordDatabase, ExistsOnlyForTheIdOfAStoredRecord)
{
    REQUIRE_ENGINE(GetParam());
    const FreshClinicDatabase fresh(GetParam());
    Database db = fresh.open();
    db.execute(QStringLiteral("insert into 病历表 (ID, 姓名) values (3, '张三')"));
    EXPECT_TRUE(recordExists(db, QStringLiteral("3")));
    // An absent, empty, injected, negative or non-numeric ID must all report no record; spliced
    // into SQL, "3 or 1=1" would match row 3.
    for (const char* id : {"4", "", "3 or 1=1", "-3", "abc"})
        EXPECT_FALSE(recordExists(db, QString::fromUtf8(id))) << id;
    EXPECT_TRUE(missingRecordText(QStringLiteral("4")).contains(QStringLiteral("4")));
}

TEST_P(RecordDatabase, TooLongTextIsNamedBeforeWriting)
{
    REQUIRE_ENGINE(GetParam());
    const FreshClinicDatabase fresh(GetParam());
    Database db = fresh.open();
    DataSet record;
    record.openForEditing(db, kNewRecordSql, QStringLiteral("病历表"));
    record.append();
    // The quote and backslash must not make the check fail, so it passes for this name.
    record.setValue(QStringLiteral("姓名"), QStringLiteral("张'三\\"));
    // The complaint is 10000 characters long and still passes, so this column is not held to a
    // width.
    record.setValue(QStringLiteral("主诉"), QStringLiteral("头痛").repeated(5000));
    EXPECT_EQ(checkRecordTexts(record), QString());
    // One character past the width that recordColumnWidth reports must be named in the message.
    record.setValue(
        QStringLiteral("联系方式"), QStringLiteral("1").repeated(recordColumnWidth(QStringLiteral("联系方式")) + 1));
    const QString message = checkRecordTexts(record);
    EXPECT_TRUE(message.contains(QStringLiteral("联系方式"))) << message.toStdString();
    // Cleared first, so that the next message can only come from 诊断.
    record.setValue(QStringLiteral("联系方式"), QString());
    record.setValue(
        QStringLiteral("诊断"), QStringLiteral("x").repeated(recordColumnWidth(QStringLiteral("诊断")) + 1));
    EXPECT_TRUE(checkRecordTexts(record).contains(QStringLiteral("诊断")));
}

// Runs each TEST_P of the suite once for every engine under test, naming each run with engineName.
INSTANTIATE_TEST_SUITE_P(Engines, RecordDatabase, ::testing::ValuesIn(enginesUnderTest()), engineName);
