#include "clinic/admin/AdminCommands.h"
#include "clinic/admin/DemoDatabase.h"
#include "clinic/common/InputCode.h"
#include "clinic/db/ClinicSchema.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A digest of every row of the content tables, to compare two builds.
QByteArray contentDigest(Database& db)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const char* table : {"类别表", "药品表", "药方主表", "药方从表", "病历表"}) {
        const RowSet rows = db.query(QStringLiteral("select * from %1 order by ID").arg(QString::fromUtf8(table)));
        for (const Row& row : rows.rows)
            for (const QVariant& value : row.values())
                hash.addData(value.toString().toUtf8() + '\x1f');
    }
    return hash.result();
}

DemoScale tinyScale()
{
    return DemoScale{900, 130, 200, 600, 2};
}

TEST(DemoDatabase, SmallScaleHoldsConsistentBelievableContent)
{
    QTemporaryDir dir;
    Database db = createClinicDatabase(dir.filePath("OK.db"));
    const DemoSummary s = FillDemoDatabase(db, tinyScale(), 7);
    EXPECT_EQ(s.drugs, 900);
    EXPECT_EQ(s.templates, 130);
    EXPECT_EQ(s.records, 200);
    EXPECT_EQ(s.prescriptions, 600);
    EXPECT_EQ(db.scalar("select count(*) from 药品表").toInt(), 900);
    EXPECT_EQ(db.scalar("select count(*) from 药方主表 where 单据号 is null").toInt(), 130);
    EXPECT_EQ(db.scalar("select count(*) from 药方主表 where 单据号 is not null").toInt(), 600);
    EXPECT_EQ(db.scalar("select count(*) from 药方从表").toLongLong(),
        s.lines
            + db.scalar(
                    "select count(*) from 药方从表 b join 药方主表 a on b.药方主表ID=Cstr(a.ID) where a.单据号 is null")
                  .toLongLong());
    EXPECT_TRUE(checkClinicDatabase(db).isEmpty());

    // Both classes of drugs and the library, each under its categories.
    for (const char* cls : {"中药", "西药", "药方库"})
        EXPECT_GT(db.scalar("select count(*) from 类别表 where 类别名称=?", {QString::fromUtf8(cls)}).toInt(), 5)
            << cls;
    EXPECT_EQ(db.scalar("select count(*) from 类别表 where 类别名称='药方库'").toInt(), 7);
    EXPECT_EQ(db.scalar("select count(*) from 药品表 a where not exists "
                        "(select 1 from 类别表 b where a.类别ID=Cstr(b.ID) and b.类别名称 in ('中药','西药'))")
                  .toInt(),
        0);
    // Input codes are those the program computes.
    const RowSet drugs = db.query("select 药品名, 输入码 from 药品表 where ID % 37 = 1");
    for (const Row& d : drugs.rows)
        EXPECT_EQ(d.text("输入码"), InputCodeOf(d.text("药品名"))) << d.text("药品名").toStdString();
    // Some templates carry lines, others only their line text.
    EXPECT_GT(db.scalar("select count(*) from 药方主表 a where 单据号 is null and 说明2 is not null and 说明2 <> ''"
                        " and not exists (select 1 from 药方从表 b where b.药方主表ID=Cstr(a.ID))")
                  .toInt(),
        10);
    EXPECT_GT(db.scalar("select count(*) from 药方主表 a where 单据号 is null"
                        " and exists (select 1 from 药方从表 b where b.药方主表ID=Cstr(a.ID))")
                  .toInt(),
        50);

    // Written prescriptions: money adds up, numbers and dates have their forms,
    // linked records exist and were opened before the prescription.
    EXPECT_EQ(
        db.scalar(
              "select count(*) from 药方主表 where 单据号 is not null and abs(处方总金额 - (挂号费 + 其它费 + 处方金额*剂数)) > 0.0001")
            .toInt(),
        0);
    EXPECT_EQ(db.scalar("select count(*) from 药方主表 a where 单据号 is not null and abs(处方金额 - "
                        "(select sum(小计) from 药方从表 b where b.药方主表ID=Cstr(a.ID))) > 0.0001")
                  .toInt(),
        0);
    EXPECT_EQ(
        db.scalar("select count(*) from 药方主表 where 单据号 is not null and (length(单据号)<>15 or length(日期)<>16"
                  " or substr(单据号,2,8) <> replace(substr(日期,1,10),'-',''))")
            .toInt(),
        0);
    EXPECT_EQ(db.scalar("select count(distinct 单据号) from 药方主表 where 单据号 is not null").toInt(), 600);
    EXPECT_GT(db.scalar("select count(*) from 药方主表 where 病历ID is not null").toInt(), 200);
    EXPECT_EQ(
        db.scalar("select count(*) from 药方主表 a join 病历表 b on b.ID=a.病历ID where b.首诊日期 > a.日期 || ':59'"
                  " or b.姓名 <> a.姓名")
            .toInt(),
        0);
    EXPECT_EQ(
        db.scalar(
              "select count(*) from 药方主表 a where 病历ID is not null and not exists (select 1 from 病历表 b where b.ID=a.病历ID)")
            .toInt(),
        0);
    EXPECT_EQ(
        db.scalar(
              "select count(*) from 病历表 where length(首诊日期)<>19 or length(病历编号)<>15 or 年龄 not like '__岁'")
            .toInt(),
        0);
    // Nearly every written line names a drug of the catalogue by name, 规格 and unit.
    EXPECT_EQ(
        db.scalar(
              "select count(*) from 药方从表 b join 药方主表 a on b.药方主表ID=Cstr(a.ID) where a.单据号 is not null"
              " and not exists (select 1 from 药品表 d where d.药品名=b.药品名 and d.规格=b.规格 and d.单位=b.单位)")
            .toInt(),
        0);
}

TEST(DemoDatabase, TheSameSeedGivesTheSameRows)
{
    QTemporaryDir dir;
    Database a = createClinicDatabase(dir.filePath("a.db"));
    Database b = createClinicDatabase(dir.filePath("b.db"));
    Database c = createClinicDatabase(dir.filePath("c.db"));
    FillDemoDatabase(a, tinyScale(), 3);
    FillDemoDatabase(b, tinyScale(), 3);
    FillDemoDatabase(c, tinyScale(), 4);
    EXPECT_EQ(contentDigest(a), contentDigest(b));
    EXPECT_NE(contentDigest(a), contentDigest(c));
}

TEST(DemoDatabase, CommandRefusesAnExistingFileAndUnknownScales)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    QString in, out, err;
    QTextStream inStream(&in), outStream(&out), errStream(&err);
    EXPECT_EQ(runAdminCommand({"demo-db", path}, inStream, outStream, errStream), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));
    EXPECT_EQ(runAdminCommand({"demo-db", dir.filePath("x.db"), "--scale", "huge"}, inStream, outStream, errStream), 2);
    EXPECT_EQ(runAdminCommand({"demo-db", dir.filePath("x.db"), "--seed", "abc"}, inStream, outStream, errStream), 2);
    EXPECT_FALSE(QFile::exists(dir.filePath("x.db")));
    EXPECT_EQ(runAdminCommand({"demo-db", dir.filePath("y.db"), "--seed", "5"}, inStream, outStream, errStream), 0);
    Database db = Database::open(dir.filePath("y.db"));
    EXPECT_EQ(db.scalar("select count(*) from 药方主表 where 单据号 is not null").toInt(), 2000);
}

TEST(ClinicSchemaUpgrade, OlderFilesGetTheQueryIndexes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    {
        Database db = createClinicDatabase(path);
        // As an older file: without the newer indexes, with one since replaced.
        db.execScript("drop index 药方主表_日期; drop index 药方从表_药品名_药方主表ID;"
                      "create index 药方从表_药品名 on 药方从表(药品名)");
    }
    Database db = Database::open(path);
    upgradeClinicSchema(db);
    upgradeClinicSchema(db); // a second run changes nothing
    auto count = [&](const char* index) {
        return db.scalar("select count(*) from sqlite_master where type='index' and name=?", {QString::fromUtf8(index)})
            .toInt();
    };
    for (const char* index : {"药方主表_日期", "药方从表_药品名_药方主表ID", "病历表_首诊日期"})
        EXPECT_EQ(count(index), 1) << index;
    EXPECT_EQ(count("药方从表_药品名"), 0);
    // The search for a drug name reads the two-column index alone.
    const RowSet plan = db.query("explain query plan select 1 from 药方主表 where exists (select 1 from 药方从表 "
                                 "where 药方主表ID=Cstr(药方主表.ID) and 药品名='黄芪')");
    QStringList details;
    for (const Row& row : plan.rows)
        details << row.text("detail");
    EXPECT_TRUE(details.join('\n').contains("COVERING INDEX 药方从表_药品名_药方主表ID"))
        << qPrintable(details.join('\n'));
}

} // namespace
