/*
 * Tests PrescriptionLineSet against an in-memory clinic database: lines appended straight to its
 * rows, as another window would, are priced and marked against 药品表 using the current 剂数; setDoses
 * re-evaluates every line; turning evaluation off or losing the stock table leaves the lines as
 * they are. The rest covers the record link, where a five-letter key waits in SharedValues for a
 * chooser's answer and lives only as long as its window, and reading a prescription saved by
 * SaveToHistory back with its record number and lines.
 */
#include "clinic/lines/LineFields.h"
#include "clinic/common/SharedValues.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/prescription/PrescriptionLineSet.h"
#include "clinic/prescription/RecordLink.h"
#include "clinic/prescription/SavedPrescription.h"
#include "clinic/prescription/SaveOps.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

Decimal4 dec(const char* text)
{
    // The text must parse, since the optional is dereferenced without a check.
    return *Decimal4::parse(QString::fromLatin1(text));
}

// Two drugs with prices of 0.36 and 0.5 and stocks of 25 and 30, and one record, 12, give the
// tests their numbers.
class LineSetDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        createClinicSchema(db);
        db.execScript(
            "insert into 药品表 (ID, 药品名, 规格, 单位, 卖出单价, 库存量, 输入码) values"
            " (1, '黄芪', '', '克', 0.36, 25, 'HQ'), (2, '当归', '', '克', 0.5, 30, 'DG');"
            "insert into 病历表 (ID, 病历编号, 姓名, 性别, 年龄) values (12, 'T20261212090000', '王五', '女', '07岁');");
    }

    void addLine(const QString& name, const QString& quantity)
    {
        // Goes through the set's rows, not the set itself, the way another window adds a line,
        // with an empty grade and 克 as the unit.
        appendPrescriptionLines(set.rows(), {{name, QString(), quantity, QStringLiteral("克")}});
    }

    Database db = Database::openInMemory();
    // Declared after db so that db is already built when the set takes it.
    PrescriptionLineSet set{db};
};

TEST_F(LineSetDatabase, LinesAddedByOtherWindowsAreEvaluatedAsTheyAreSet)
{
    addLine(QStringLiteral("黄芪"), QStringLiteral("10"));
    addLine(QStringLiteral("无此药"), QStringLiteral("2"));
    const QList<PrescriptionLine> lines = set.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].price, dec("0.36"));
    // The subtotal is the price times the quantity: 0.36 × 10 = 3.6.
    EXPECT_EQ(lines[0].subtotal, dec("3.6"));
    EXPECT_EQ(lines[0].remark, QString());
    // 无此药 matches no drug, so it gets no price and is marked 【缺货】.
    EXPECT_EQ(lines[1].remark, QStringLiteral("【缺货】"));
}

TEST_F(LineSetDatabase, DosesChangeReevaluatesEveryLine)
{
    addLine(QStringLiteral("黄芪"), QStringLiteral("10"));
    addLine(QStringLiteral("当归"), QStringLiteral("10"));
    set.setDoses(3);
    EXPECT_EQ(set.lines()[0].remark, QStringLiteral("【库存不足】")); // 30 > 25
    EXPECT_EQ(set.lines()[1].remark, QString());                      // 30 = 30
    set.setDoses(2);
    EXPECT_EQ(set.lines()[0].remark, QString());
    EXPECT_EQ(set.lines()[0].subtotal, dec("3.6")); // per dose, whatever 剂数
}

TEST_F(LineSetDatabase, EditedFieldsAreEvaluatedAndTypedPriceKept)
{
    DataSet& rows = set.rows();
    rows.append();
    rows.setValue("药品名", "黄");
    // A partial name matches no drug, so it is marked at once.
    EXPECT_EQ(rows.text("备注"), QStringLiteral("【缺货】"));
    rows.setValue("药品名", "黄芪");
    rows.setValue("单位", "克");
    rows.setValue("数量", QVariant::fromValue(dec("2")));
    EXPECT_EQ(rows.text("备注"), QString());
    EXPECT_EQ(rows.decimal("单价"), dec("0.36"));
    rows.setValue("单价", QVariant::fromValue(dec("0.5")));
    EXPECT_EQ(rows.decimal("单价"), dec("0.5"));
    // The typed price stays in place of the stock price: 0.5 × 2 = 1.
    EXPECT_EQ(rows.decimal("小计"), dec("1"));

    // A pass posts the line and re-reads it against the stock of now.
    db.execute("update 药品表 set 库存量=1 where ID=1");
    const QList<PrescriptionLine> lines = set.linesForPass();
    // linesForPass ends the edit before reading, so the line still being typed is included.
    EXPECT_FALSE(rows.isEditing());
    EXPECT_EQ(lines[0].remark, QStringLiteral("【库存不足】"));
    EXPECT_EQ(lines[0].price, dec("0.5"));
}

TEST_F(LineSetDatabase, NothingIsEvaluatedWhileEvaluationIsOff)
{
    set.setEvaluationOn(false);
    addLine(QStringLiteral("黄芪"), QStringLiteral("100"));
    set.setDoses(5);
    // With evaluation off, a line of 100 is neither priced nor marked, even at 5 doses.
    EXPECT_EQ(set.linesForPass()[0].price, Decimal4());
    EXPECT_EQ(set.lines()[0].remark, QString());
}

TEST_F(LineSetDatabase, UnreadableStockLeavesTheLinesAsTheyAre)
{
    addLine(QStringLiteral("黄芪"), QStringLiteral("10"));
    db.execScript("drop table 药品表");
    set.setDoses(9);
    addLine(QStringLiteral("当归"), QStringLiteral("1"));
    // Once the table is gone, the first line keeps its price and the new line gets neither a price
    // nor a mark.
    EXPECT_EQ(set.lines()[0].price, dec("0.36"));
    EXPECT_EQ(set.lines()[1].price, Decimal4());
    EXPECT_EQ(set.lines()[1].remark, QString());
}

// ---- the record link ----

TEST_F(LineSetDatabase, RecordLinkContinuesWhenTheChooserAnswers)
{
    QObject window;
    QStringList linked;
    QString handedKey;
    // A stand-in for the record query: remembers the key it was opened with.
    const QString key = LinkMedicalRecord(
        &window, [&](const QString& k) { handedKey = k; }, [&](const QString& id) { linked << id; });
    ASSERT_EQ(key.size(), 5);
    EXPECT_EQ(key, key.toUpper());
    EXPECT_EQ(handedKey, key);
    // A value under another name does not answer this link.
    SharedValues::instance().setValue(QStringLiteral("OTHER"), QStringLiteral("3"));
    EXPECT_TRUE(linked.isEmpty());
    SharedValues::instance().setValue(key.toLower(), QStringLiteral("12")); // names ignore case
    EXPECT_EQ(linked, QStringList{QStringLiteral("12")});
    SharedValues::instance().setValue(key, QStringLiteral("13")); // the wait is over
    EXPECT_EQ(linked.size(), 1);

    const std::optional<RecordPatient> patient = loadRecordPatient(db, linked.first());
    ASSERT_TRUE(patient);
    EXPECT_EQ(patient->name, QStringLiteral("王五"));
    EXPECT_EQ(patient->age, QStringLiteral("07岁"));
    EXPECT_EQ(patient->number, QStringLiteral("T20261212090000"));
    // An id that is not a plain number finds no patient.
    EXPECT_FALSE(loadRecordPatient(db, QStringLiteral("1 or 1=1")));
}

TEST(RecordLink, NothingChosenAndClosedWindowsLinkNothing)
{
    QStringList linked;
    auto window = std::make_unique<QObject>();
    const QString first = LinkMedicalRecord(
        window.get(), [](const QString&) {}, [&](const QString& id) { linked << id; });
    const QString second = LinkMedicalRecord(
        window.get(), [](const QString&) {}, [&](const QString& id) { linked << id; });
    // Each link gets its own key, so both can wait in the same window.
    EXPECT_NE(first, second);
    endRecordLinkWait(first); // "-1": given up
    EXPECT_EQ(SharedValues::instance().value(first), QStringLiteral("-1"));
    EXPECT_TRUE(linked.isEmpty());
    // Destroying the owner ends its waits, so the answer written below links nothing.
    window.reset(); // the window closed: its wait dies with it
    SharedValues::instance().setValue(second, QStringLiteral("5"));
    EXPECT_TRUE(linked.isEmpty());
    endRecordLinkWait(QString()); // no key, nothing written
}

// ---- an old prescription ----

TEST_F(LineSetDatabase, SavedPrescriptionLoadsHeaderRecordNumberAndLines)
{
    PrescriptionHeader header;
    header.patientName = QStringLiteral("王五");
    header.date = QStringLiteral("2026-12-12 09:30");
    header.documentNumber = QStringLiteral("C20261212093000");
    header.doses = 2;
    header.totalAmount = dec("12.5");
    header.recordId = QStringLiteral("12");
    PrescriptionLine line;
    line.name = QStringLiteral("黄芪");
    line.unit = QStringLiteral("克");
    line.quantity = dec("10");
    line.remark = QStringLiteral("【库存不足】");
    // The same line is saved twice, and the load below must return both.
    const SaveResult saved = SaveToHistory(db, header, {line, line});
    ASSERT_TRUE(saved.ok);

    const std::optional<SavedPrescription> loaded = loadSavedPrescription(db, QString::number(saved.id));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->header.patientName, QStringLiteral("王五"));
    // The header stores only recordId 12; the number is read back from that row in 病历表.
    EXPECT_EQ(loaded->header.recordNumber, QStringLiteral("T20261212090000"));
    EXPECT_EQ(loaded->header.doses, 2);
    EXPECT_EQ(loaded->header.totalAmount, dec("12.5"));
    ASSERT_EQ(loaded->lines.size(), 2);
    EXPECT_EQ(loaded->lines[0].text("备注"), QStringLiteral("【库存不足】"));
    // An id with no saved prescription gives an empty optional.
    EXPECT_FALSE(loadSavedPrescription(db, QStringLiteral("999")));
}

} // namespace
