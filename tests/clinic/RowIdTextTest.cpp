// IDs that reach a lookup as text (类别ID and 药方主表ID hold them so; windows
// pass them on): digits with blanks around them name a row, any other text
// names none and is never sent to the engine as a key, so the lookup finds
// nothing instead of failing on an engine that refuses a non-number key.
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/ParentRows.h"
#include "clinic/db/RowIds.h"
#include "clinic/library/LineText.h"
#include "clinic/lines/DrugLookup.h"
#include "clinic/prescription/RecordLink.h"
#include "clinic/prescription/SaveOps.h"
#include "clinic/prescription/SavedPrescription.h"
#include "clinic/users/AccountOps.h"

#include <gtest/gtest.h>

namespace {

TEST(RowIds, OnlyDecimalDigitsNameARow)
{
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"5", 5}, {" 5\t", 5}, {"007", 7}, {"123456789012345678", 123456789012345678}, {"", std::nullopt},
        {"  ", std::nullopt}, {"5a", std::nullopt}, {"1.0", std::nullopt}, {"-5", std::nullopt}, {"+5", std::nullopt},
        {"5 6", std::nullopt}, {"１２", std::nullopt}, // full-width digits
        {"1234567890123456789", std::nullopt},         // could pass the 64-bit range
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(rowIdOfText(QString::fromUtf8(text)), expected) << text;
}

class RowIdText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        createClinicSchema(db);
        db.execScript("insert into 类别表 (ID, 类别名称, 一级科目名) values (5, '中药', '补虚药');"
                      "insert into 药品表 (ID, 类别ID, 药品名, 单位) values (5, '5', '黄芪', '克');"
                      "insert into 病历表 (ID, 病历编号, 姓名) values (5, 'T1', '张三');"
                      "insert into 药方主表 (ID, 单据号, 姓名, 说明2) values (5, 'C1', '张三', '黄芪9克');"
                      "insert into 用户表 (ID, 用户名, 登陆名, 密码) values (1, 'ADMIN', '管理员', '123');");
    }

    Database db = Database::openInMemory();
};

TEST_F(RowIdText, LookupsFindTheRowOfADigitKeyAndNothingForAnyOther)
{
    const std::pair<const char*, bool> keys[]
        = {{"5", true}, {" 5 ", true}, {"5a", false}, {"5.0", false}, {"五", false}, {"5;", false}};
    for (const auto& [text, found] : keys) {
        const QString key = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        EXPECT_EQ(loadSavedPrescription(db, key).has_value(), found);
        EXPECT_EQ(loadRecordPatient(db, key).has_value(), found);
        EXPECT_EQ(inputCodeChoice(db, key).has_value(), found);
        EXPECT_EQ(categoryExists(db, key), found);
        EXPECT_EQ(templateExists(db, key), found);
        EXPECT_EQ(linkedRecordExists(db, QVariant(key)), found);
    }
    // A line text is read only for a template named by its ID.
    EXPECT_EQ(EnsureTemplateLines(db, "5x"), 0);
    EXPECT_EQ(db.scalar("select count(*) from 药方从表").toInt(), 0);
    EXPECT_EQ(EnsureTemplateLines(db, "5"), 1);
}

TEST_F(RowIdText, WritesByAKeyThatIsNoNumberChangeNothing)
{
    // Saving back over a prescription whose key is no number: refused as a
    // row changed or deleted meanwhile, and nothing is written. The same
    // edit under its key with blanks around it is saved.
    const RowSet rows = db.query("select * from 药方主表 where ID=5");
    ASSERT_EQ(rows.size(), 1);
    StoredHeader asRead = storedHeaderFromRow(rows[0], prescriptionHeaderFromRow(rows[0]));
    PrescriptionHeader typed = asRead.header;
    typed.patientName = QStringLiteral("李四");
    EXPECT_FALSE(SaveBackToHistory(db, typed, QStringLiteral("5x"), asRead).ok);
    EXPECT_EQ(db.scalar("select 姓名 from 药方主表 where ID=5").toString(), QStringLiteral("张三"));
    const SaveResult saved = SaveBackToHistory(db, typed, QStringLiteral(" 5 "), asRead);
    EXPECT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_EQ(saved.id, 5);
    EXPECT_EQ(db.scalar("select 姓名 from 药方主表 where ID=5").toString(), QStringLiteral("李四"));
    // A user row whose key is no number is a new user: its name must differ
    // from every user's.
    EXPECT_FALSE(clinic::CheckSaveUser(db, QStringLiteral("1"), QStringLiteral("x"), kInitialLoginName).isEmpty());
}

} // namespace
