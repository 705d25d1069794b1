// Another program holds the file's write lock longer than a save waits: each
// of the real saves fails with the one clear message and leaves nothing
// half-done; once the lock is gone the same save goes through whole.
#include "clinic/db/ClinicSchema.h"
#include "clinic/library/LineText.h"
#include "clinic/prescription/LineOps.h"
#include "clinic/prescription/SaveOps.h"
#include "clinic/records/RecordOps.h"
#include "platform/data/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The phrase every save that fails under the other program's lock must contain.
const QString kLocked = QStringLiteral("数据库文件正被另一个程序使用");

class LockHeld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = QDir(dir.path()).filePath(QStringLiteral("OK.db"));
        Database created = createClinicDatabase(path);
        // Two drugs at stock 100, template 5 with its line text and record 7: snapshot and the
        // final expected string are computed from these rows.
        created.execScript(
            "insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '中药', '补虚药'), (3, '药方库', '补益剂');"
            "insert into 药品表 (ID, 类别ID, 药品名, 规格, 单位, 卖出单价, 库存量, 说明) values"
            " (1, '1', '黄芪', '', '克', 0.5, 100, ''), (2, '1', '当归', '', '克', 0.4, 100, '');"
            "insert into 药方主表 (ID, 类别ID, 药方名, 说明2) values (5, '3', '当归补血汤', '黄芪30克|当归6克');"
            "insert into 病历表 (ID, 病历编号, 姓名, 主诉) values (7, 'T1', '张三', '乏力');");
    }

    // What the other program sees is what this test compares.
    QString snapshot()
    {
        // A fresh connection, so it sees only committed data and none of this test's failed
        // writes.
        Database db = Database::open(path);
        QStringList parts;
        for (const char* sql : {"select count(*) from 药方主表", "select count(*) from 药方从表",
                 "select group_concat(库存量 || 说明, ',') from 药品表", "select 主诉 from 病历表"})
            parts << db.scalar(QString::fromUtf8(sql)).toString();
        // For the seeded file this gives "1|0|100,100|乏力": one prescription, no lines, both stocks
        // at 100 with empty notes, and the complaint.
        return parts.join(QLatin1Char('|'));
    }

    static QList<PrescriptionLine> lines()
    {
        QList<PrescriptionLine> result;
        for (const char* name : {"黄芪", "当归"}) {
            PrescriptionLine line;
            line.name = QString::fromUtf8(name);
            line.unit = QStringLiteral("克");
            line.quantity = Decimal4::fromInteger(10);
            line.price = Decimal4::fromRaw(5000);
            line.subtotal = line.quantity * line.price;
            result << line;
        }
        return result;
    }

    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(LockHeld, EverySaveFailsWithTheLockedMessageAndWritesNothing)
{
    Database other = Database::open(path);
    // BEGIN IMMEDIATE takes the write lock and keeps it until the ROLLBACK below; reading still
    // works, so snapshot can run meanwhile.
    other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    const QString before = snapshot();

    Database db = Database::open(path, 200); // waits 0.2 s for the lock
    PrescriptionHeader header;
    header.patientName = QStringLiteral("张三");
    header.documentNumber = QStringLiteral("C1");
    header.date = QStringLiteral("2026-12-01 09:00");
    header.doses = 3;

    const SaveResult saved = SaveToHistory(db, header, lines());
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(saved.message.contains(kLocked)) << saved.message.toStdString();
    const SaveResult deducted = DeductStock(db, lines(), 3);
    EXPECT_FALSE(deducted.ok);
    EXPECT_TRUE(deducted.message.contains(kLocked)) << deducted.message.toStdString();

    // A template's line text, a drug and a record, saved as their windows save them.
    auto expectLocked = [&](const char* what, const std::function<void()>& save) {
        try {
            save();
            ADD_FAILURE() << what << ": saved under another program's lock";
        } catch (const DatabaseError& error) {
            EXPECT_TRUE(error.message().contains(kLocked)) << what << ": " << error.message().toStdString();
        }
        // Every failed save must leave no transaction open on the connection.
        EXPECT_FALSE(db.inTransaction()) << what;
    };
    expectLocked(
        "template", [&] { ConvertTemplateLineText(db, QStringLiteral("5"), QStringLiteral("黄芪30克|当归6克")); });
    DataSet drug;
    drug.openForEditing(db, QStringLiteral("select * from 药品表 where ID = 1"), QStringLiteral("药品表"));
    drug.edit();
    drug.setValue(QStringLiteral("说明"), QStringLiteral("改"));
    expectLocked("drug", [&] { drug.post(); });
    EXPECT_TRUE(drug.isEditing()); // the typed values stay for another try
    DataSet record;
    record.openForEditing(db, recordSql(QStringLiteral("7")), QStringLiteral("病历表"));
    record.edit();
    record.setValue(QStringLiteral("主诉"), QStringLiteral("头痛"));
    expectLocked("record", [&] { record.post(); });

    // Releasing the lock; everything tried up to now must have left the file exactly as it was.
    other.execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(snapshot(), before);

    // The lock gone, the same saves go through whole.
    EXPECT_TRUE(SaveToHistory(db, header, lines()).ok);
    EXPECT_TRUE(DeductStock(db, lines(), 3).ok);
    EXPECT_EQ(ConvertTemplateLineText(db, QStringLiteral("5"), QStringLiteral("黄芪30克|当归6克")), 2);
    drug.post();
    record.post();
    // Reads as 2 prescriptions, 4 lines, each drug's stock down from 100 to 70 (quantity 10 times
    // 3 doses), drug 1's note now 改, and the record's new complaint.
    EXPECT_EQ(snapshot(), QStringLiteral("2|4|70改,70|头痛"));
}
