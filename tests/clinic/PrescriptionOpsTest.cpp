/*
 * Tests the prescription operations: evaluating a line against the drug table, validating and
 * pricing lines, deducting and adjusting stock, saving to the history and the library, and looking
 * drugs up by input code. The `PrescriptionDatabase` fixture is run once per engine from
 * `enginesUnderTest()`. Each run seeds one fresh database that its tests then call the operations
 * on and read back with plain SQL. The race test instead forks two processes that deduct from one
 * shared database file. A few tests need no database and use plain `TEST`.
 */
#include "clinic/common/SharedValues.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/prescription/LineOps.h"
#include "clinic/lines/DrugLookup.h"
#include "clinic/prescription/SaveOps.h"
#include "platform/data/DataSet.h"
#include "tests/support/ClinicTestDatabases.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Dereferences the parsed optional without a check, so only literals that parse as a `Decimal4`
// may be passed.
Decimal4 dec(const char* text)
{
    return *Decimal4::parse(QString::fromLatin1(text));
}

// The `spec` argument goes into the line's `grade` field. A price of "0" is the default and stands
// for "no typed price", which `EvaluateLine` replaces with the catalogue price. `subtotal` is left
// at its default.
PrescriptionLine line(const QString& name, const QString& spec, const QString& unit, const char* quantity,
    const char* price = "0", const QString& remark = QString())
{
    PrescriptionLine l;
    l.name = name;
    l.grade = spec;
    l.unit = unit;
    l.quantity = dec(quantity);
    l.price = dec(price);
    l.remark = remark;
    return l;
}

// A clinic database with a few drugs in stock, on each engine.
class PrescriptionDatabase : public ::testing::TestWithParam<TestEngine>
{
protected:
    // Seeds two categories both called 药方库 with 一级科目名 经方 (IDs 7 and 8), for the library save test.
    // Drug 黄芪 has an empty 规格 and 当归 a null one. The two 甘草 rows differ only by 规格, and 人参 is kept
    // in `g` rather than 克. Records 12 and 99 are there for record links.
    void SetUp() override
    {
        REQUIRE_ENGINE(GetParam());
        fresh.emplace(GetParam());
        db = fresh->open();
        db.execScript(
            "insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '中药', '补益药'), (7, '药方库', '经方'),"
            " (8, '药方库', '经方');"
            "insert into 药品表 (ID, 类别ID, 药品名, 规格, 单位, 卖出单价, 库存量, 输入码, 说明) values"
            " (1, '1', '黄芪', '', '克', 0.36, 25, 'HQ', '补气升阳'),"
            " (2, '1', '当归', null, '克', 0.5, 30, 'DG', '补血'),"
            " (3, '1', '甘草', '片', '克', 0.2, 100, 'GC', ''),"
            " (4, '1', '甘草', '粉', '克', 0.25, 100, 'GC', ''),"
            " (5, '1', '干姜', '', '克', 0.3, 100, 'GJ', ''),"
            " (6, '1', '人参', '', 'g', 12, 3, 'RS', '');"
            "insert into 病历表 (ID, 病历编号, 姓名) values (12, 'T12', '张三'), (99, 'T99', '张三');");
        // Runs after rows were inserted with explicit IDs, before any test inserts rows whose IDs
        // the database generates.
        syncIdCounters(db);
    }

    // Returns the stock as a double, so tests can compare it with plain integer literals.
    double stockOf(int id)
    {
        return db.scalar(QStringLiteral("select 库存量 from 药品表 where ID=?"), {id}).toDouble();
    }

    // Held in an optional because it can only be built in `SetUp`, where `GetParam()` gives the
    // engine. `db` starts as an in-memory database and is replaced by the fresh one's connection.
    std::optional<FreshClinicDatabase> fresh;
    Database db = Database::openInMemory();
};

// ---- stock match and evaluation ----

TEST(StockMatchQuery, EmptyValuesMatchNullOrEmptyAndQuotesAreEscaped)
{
    // An empty name, 规格 or 单位 becomes an "is null or empty" clause instead of an equality. A
    // single quote in a value is doubled inside the literal, so `a'b` becomes `'a''b'`.
    EXPECT_EQ(BuildStockMatchQuery(line("黄芪", "", "克", "1")),
        QStringLiteral(
            "select * from 药品表  where 1=1  and 药品名='黄芪' and  (规格 is null or 规格='')  and 单位='克' order by ID"));
    EXPECT_EQ(BuildStockMatchQuery(line("", "a'b", "", "1")),
        QStringLiteral("select * from 药品表  where 1=1  and  (药品名 is null or 药品名='')  and 规格='a''b' and  "
                       "(单位 is null or 单位='')  order by ID"));
}

TEST_P(PrescriptionDatabase, StockMarksFollowStockAndDoses)
{
    // One case per stock level, dose count and incoming remark. The expected remark shows which
    // mark is added, kept or removed.
    struct Case
    {
        const char* stock;
        int doses;
        const char* remark;
        QString expectedRemark;
    };
    // Each line asks 10克 per dose of 黄芪. For example, 25 in stock and 3 doses needs 10 × 3 = 30,
    // which adds 【库存不足】.
    const Case cases[] = {
        {"25", 3, "", QStringLiteral("【库存不足】")},             // 10 × 3 = 30 > 25
        {"25", 2, "【库存不足】", QStringLiteral("")},             // the 剂数 change removes the mark
        {"30", 3, "", QStringLiteral("")},                         // exactly enough
        {"25", 3, "【库存不足】", QStringLiteral("【库存不足】")}, // not added twice
        {"30", 3, "饭后服【缺货】", QStringLiteral("饭后服")},     // available again
        {"25", 3, "饭后服【缺货】", QStringLiteral("饭后服【库存不足】")},
    };
    for (const Case& c : cases) {
        // Only drug 1 (黄芪) is changed, before each case, so cases do not depend on one another.
        db.execute(QStringLiteral("update 药品表 set 库存量=? where ID=1"), {QString::fromLatin1(c.stock)});
        const PrescriptionLine result
            = EvaluateLine(db, line("黄芪", "", "克", "10", "0", QString::fromUtf8(c.remark)), c.doses);
        EXPECT_EQ(result.remark, c.expectedRemark) << c.stock << " x" << c.doses << " " << c.remark;
        EXPECT_EQ(result.price, dec("0.36"));
        // The subtotal is 10 × 0.36 = 3.6 for every case, because it is priced for one dose.
        EXPECT_EQ(result.subtotal, dec("3.6")); // one dose, whatever 剂数
    }
}

TEST_P(PrescriptionDatabase, UnknownDrugIsMarkedOutOfStockAndKeepsItsPrice)
{
    // The unit `g` does not match 黄芪's 克, so no row is found. The incoming 【库存不足】 is replaced by
    // 【缺货】 and the zero price stays zero.
    PrescriptionLine result = EvaluateLine(db, line("黄芪", "", "g", "10", "0", "【库存不足】"), 1); // g is not 克
    EXPECT_EQ(result.remark, QStringLiteral("【缺货】"));
    EXPECT_TRUE(result.price.isZero());
    EXPECT_TRUE(result.subtotal.isZero());
    // Feeding the result back in leaves the remark with a single 【缺货】.
    result = EvaluateLine(db, result, 1);
    EXPECT_EQ(result.remark, QStringLiteral("【缺货】")); // once only

    // With no catalogue row, a typed price is kept and multiplied: 2 × 1.5 = 3.
    result = EvaluateLine(db, line("无此药", "", "克", "2", "1.5"), 1);
    EXPECT_EQ(result.price, dec("1.5"));
    EXPECT_EQ(result.subtotal, dec("3"));
}

TEST_P(PrescriptionDatabase, TypedPriceIsKeptAndZeroPriceTakesCataloguePrice)
{
    // A nonzero typed price wins over the catalogue's 0.36, and the subtotal uses it: 10 × 0.5 =
    // 5.
    EXPECT_EQ(EvaluateLine(db, line("黄芪", "", "克", "10", "0.5"), 1).price, dec("0.5"));
    EXPECT_EQ(EvaluateLine(db, line("黄芪", "", "克", "10", "0.5"), 1).subtotal, dec("5"));
    // A zero price is replaced by the catalogue price of the matched row.
    EXPECT_EQ(EvaluateLine(db, line("黄芪", "", "克", "10", "0"), 1).price, dec("0.36"));
    // An empty 规格 matches a null one, and a line with a 规格 only its own.
    EXPECT_EQ(EvaluateLine(db, line("当归", "", "克", "1"), 1).price, dec("0.5"));
    // 粉 picks drug 4 at 0.25, not drug 3 (片) at 0.2.
    EXPECT_EQ(EvaluateLine(db, line("甘草", "粉", "克", "1"), 1).price, dec("0.25"));
    // Products keep four places, ties to even.
    EXPECT_EQ(EvaluateLine(db, line("无此药", "", "克", "0.0005", "0.5"), 1).subtotal, dec("0.0002"));
}

TEST_P(PrescriptionDatabase, LineWithoutNameOrUnreadableStockIsLeftAsItIs)
{
    // A line without a name is not looked up at all and comes back equal to the input.
    const PrescriptionLine noName = line("", "", "克", "10");
    EXPECT_EQ(EvaluateLine(db, noName, 1), noName);
    // With 药品表 gone the stock query fails, and the line is still returned unchanged rather than an
    // error being raised.
    db.execScript("drop table 药品表");
    const PrescriptionLine typed = line("黄芪", "", "克", "10");
    EXPECT_EQ(EvaluateLine(db, typed, 1), typed);
}

// Stored before the boxes had bounds: 数量 1 000 000 000 000 × 单价 1000 is
// beyond what an amount holds. The evaluation is abandoned (the line stays
// as it was) instead of the range error reaching the window.
TEST_P(PrescriptionDatabase, EvaluationBeyondTheAmountRangeIsAbandoned)
{
    // 10^12 × 1000 = 10^15 overflows the amount when the subtotal is computed.
    const PrescriptionLine huge = line("黄芪", "", "克", "1000000000000", "1000");
    EXPECT_EQ(EvaluateLine(db, huge, 1), huge);
    // The price comes from the catalogue here. It is the 10^14 × 9999 doses in the stock check
    // that goes past the range.
    const PrescriptionLine manyDoses = line("黄芪", "", "克", "100000000000000", "0");
    EXPECT_EQ(EvaluateLine(db, manyDoses, 9999), manyDoses);
}

// ---- validation and pricing ----

TEST(ValidateLines, FirstProblemInItsOrder)
{
    // Passes every check; the cases add it to put the problem line at a known row.
    const PrescriptionLine ok = line("黄芪", "", "克", "10");
    struct Case
    {
        const char* title;
        QList<PrescriptionLine> lines;
        QString message;
        int row;
    };
    // Each line is checked in turn for its name, unit and quantity, and only then are duplicates
    // looked for. That is why "name before duplicates" reports the blank name at row 2 even though
    // rows 0 and 1 repeat. A duplicate is keyed by the trimmed name with its 规格 and 单位, and is
    // reported at the row of its first occurrence with the number of times it occurs. No lines
    // gives row -1.
    const Case cases[] = {
        {"no lines", {}, QStringLiteral("没有记录"), -1},
        {"all good", {ok, line("当归", "", "克", "-2")}, QString(), 1}, // a negative quantity passes
        {"blank name", {ok, line("  ", "", "克", "1")}, QStringLiteral("药品名不能为空"), 1},
        {"empty unit", {line("当归", "", " ", "1")}, QStringLiteral("当归的单位不能为空"), 0},
        {"zero quantity", {ok, line("当归", "", "克", "0")}, QStringLiteral("当归的数量不能为0"), 1},
        {"name before duplicates", {ok, ok, line("", "", "克", "1")}, QStringLiteral("药品名不能为空"), 2},
        {"duplicate", {line("甘草", "", "克", "1"), ok, line("甘草", "", "克", "3")},
            QStringLiteral("【甘草,,克】重复了2次，请先合并才能继续！"), 0},
        {"blanks around the name", {ok, line(" 黄芪 ", "", "克", "1")},
            QStringLiteral("【黄芪,,克】重复了2次，请先合并才能继续！"), 0},
        {"three", {ok, ok, ok}, QStringLiteral("【黄芪,,克】重复了3次，请先合并才能继续！"), 0},
        {"other spec", {ok, line("黄芪", "片", "克", "1")}, QString(), 1},
        // The texts are put in with the count in one step: a "%1" or "%2" a
        // user typed stays as typed and the count is still the count.
        {"markers in the texts", {line("葡萄糖", "%1", "%2", "1"), line("葡萄糖", "%1", "%2", "2")},
            QStringLiteral("【葡萄糖,%1,%2】重复了2次，请先合并才能继续！"), 0},
        {"markers in the name", {line("%1 %2 %L1", "", "盒", "1"), line("%1 %2 %L1", "", "盒", "1")},
            QStringLiteral("【%1 %2 %L1,,盒】重复了2次，请先合并才能继续！"), 0},
    };
    for (const Case& c : cases) {
        // Returns the first problem's message and row. An empty message means the lines passed.
        const LineCheck check = ValidateLines(c.lines);
        EXPECT_EQ(check.message, c.message) << c.title;
        EXPECT_EQ(check.row, c.row) << c.title;
    }
}

TEST(PricePrescription, SumIsExactAndTotalHasTwoDecimals)
{
    PrescriptionLine a = line("a", "", "克", "1");
    a.subtotal = dec("3.60");
    PrescriptionLine b = line("b", "", "克", "1");
    b.subtotal = dec("1.25");
    // The amount is the sum of the subtotals: 3.60 + 1.25 = 4.85. The total is amount × doses plus
    // the third and fourth arguments: 4.85 × 7 + 5.00 = 38.95.
    PrescriptionPrice price = PricePrescription({a, b}, 7, dec("5.00"), Decimal4());
    EXPECT_EQ(price.amount, dec("4.85"));
    EXPECT_EQ(price.totalAmount, dec("38.95"));

    // The sum keeps four places; the total is worked out from the exact sum.
    a.subtotal = dec("0.0049");
    b.subtotal = dec("0.0001");
    // 0.0049 + 0.0001 = 0.005, kept unrounded. 0.005 × 3 + 1 = 1.015, which rounds half away from
    // zero to 1.02. Rounding the sum to 0.00 first would have given 1.00.
    price = PricePrescription({a, b}, 3, Decimal4(), dec("1"));
    EXPECT_EQ(price.amount, dec("0.005"));
    EXPECT_EQ(price.totalAmount, dec("1.02"));
    // With no lines the total is just the two fees: 5 + 2 = 7.
    EXPECT_EQ(PricePrescription({}, 3, dec("5"), dec("2")).totalAmount, dec("7"));
}

TEST(RoundToCents, HalvesAwayFromZero)
{
    // 2.345 is exactly half a cent, so it rounds up to 2.35, and its negative rounds to -2.35.
    EXPECT_EQ(roundToCents(dec("2.345")), dec("2.35"));
    EXPECT_EQ(roundToCents(dec("-2.345")), dec("-2.35"));
    // Rounding is done once, from four places, so 2.3449 goes to 2.34 and not through 2.345 to
    // 2.35.
    EXPECT_EQ(roundToCents(dec("2.3449")), dec("2.34"));
}

// ---- deduction ----

TEST_P(PrescriptionDatabase, DeductionTakesWholeLinesFromTheFirstMatchingDrug)
{
    // With 3 doses, 黄芪 needs 30 of 25 and is skipped, and 当归 needs exactly its 30. 无此药 is not in
    // the table. 干姜's -5 × 3 = -15 is subtracted, which adds 15 to its stock.
    db.execute("update 药品表 set 库存量=25 where ID=1");
    SaveResult result = DeductStock(db,
        {line("黄芪", "", "克", "10"), line("当归", "", "克", "10"), line("无此药", "", "克", "1"),
            line("干姜", "", "克", "-5")},
        3);
    // Skipped lines do not make the deduction fail; they are only listed in the message.
    EXPECT_TRUE(result.ok);
    // The skipped lines are named, each with its reason.
    EXPECT_EQ(result.message,
        QStringLiteral("完成扣减库存，以下药品没有扣减：\n"
                       "黄芪 30克：库存不足，现有25克\n"
                       "无此药 3克：药品表中没有这个药品（名称、规格、单位相同）"));
    EXPECT_EQ(stockOf(1), 25);  // 30 wanted: skipped
    EXPECT_EQ(stockOf(2), 0);   // 30 of 30
    EXPECT_EQ(stockOf(5), 115); // a negative quantity raises the stock

    // A second deduction deducts again.
    EXPECT_TRUE(DeductStock(db, {line("甘草", "粉", "克", "2.5")}, 2).ok);
    EXPECT_TRUE(DeductStock(db, {line("甘草", "粉", "克", "2.5")}, 2).ok);
    EXPECT_EQ(stockOf(4), 90);
    EXPECT_EQ(stockOf(3), 100);
}

TEST_P(PrescriptionDatabase, DeductionWithNothingSkippedSaysSo)
{
    // The short message without a list appears only when no line was skipped.
    EXPECT_EQ(DeductStock(db, {line("当归", "", "克", "1")}, 2).message, QStringLiteral("完成扣减库存。"));
}

// A prescription deducted before (by its 单据号, in the ledger or on its
// saved row) is deducted again only over the count the caller agreed to;
// the count is what the database holds, whoever deducted.
TEST_P(PrescriptionDatabase, ASecondDeductionNeedsTheCountAgreedTo)
{
    const QString number = QStringLiteral("C20261213080000");
    const QList<PrescriptionLine> lines{line("当归", "", "克", "2"), line("黄芪", "", "克", "1")};
    // The first deduction under a number needs no agreement. It records one deduction and takes 2
    // × 3 = 6 of 当归, leaving 24.
    SaveResult first = DeductStock(db, lines, 3, number);
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.deductedBefore, 0);
    EXPECT_EQ(deductionsOf(db, number), 1);
    EXPECT_EQ(stockOf(2), 24);

    // Asked without agreeing: nothing deducted, the count comes back.
    const SaveResult asked = DeductStock(db, lines, 3, number);
    EXPECT_FALSE(asked.ok);
    EXPECT_TRUE(asked.needsConfirmation);
    EXPECT_EQ(asked.deductedBefore, 1);
    EXPECT_EQ(stockOf(2), 24);
    EXPECT_FALSE(db.inTransaction());

    // Agreed to one: deducted again. Another window deducting meanwhile
    // makes the count 3, over the 2 agreed to, and asks again.
    ASSERT_TRUE(DeductStock(db, lines, 3, number, {}, {1, 0}).ok);
    EXPECT_EQ(deductionsOf(db, number), 2);
    // A deduction with an agreed count of 2 and one dose takes 当归 by 2 and raises the count to 3.
    ASSERT_TRUE(DeductStock(db, lines, 1, number, {}, {2, 0}).ok); // the other window
    // The agreed 2 no longer matches the count of 3, so the call asks again without deducting. 当归
    // ends at 30 − 6 − 6 − 2 = 16.
    const SaveResult stale = DeductStock(db, lines, 3, number, {}, {2, 0});
    EXPECT_TRUE(stale.needsConfirmation);
    EXPECT_EQ(stale.deductedBefore, 3);
    EXPECT_EQ(stockOf(2), 30 - 6 - 6 - 2);

    // A line skipped every time still leaves the count of the others; a
    // saved prescription's 扣减库存次数 counts when the ledger has less.
    EXPECT_EQ(deductionsOf(db, QStringLiteral("C1")), 0);
    db.execute("insert into 药方主表 (单据号, 扣减库存次数) values ('C1', 2)");
    EXPECT_EQ(deductionsOf(db, QStringLiteral("C1")), 2);
    // An empty number also counts 0.
    EXPECT_EQ(deductionsOf(db, QString()), 0);
}

// The deduction offered with a save raises the saved row's 扣减库存次数 in
// its own transaction; a row deleted meanwhile fails it and deducts nothing.
TEST_P(PrescriptionDatabase, DeductionRaisesTheSavedRowsCount)
{
    PrescriptionHeader header;
    header.documentNumber = QStringLiteral("C20261213090000");
    // Saves a history row first, so its ID can be handed to the deduction.
    const SaveResult saved = SaveToHistory(db, header, {line("当归", "", "克", "1")});
    ASSERT_TRUE(saved.ok);
    // Passing the saved row's ID makes the deduction raise that row's 扣减库存次数 from 0 to 1, while 当归
    // drops 30 → 29.
    ASSERT_TRUE(DeductStock(db, {line("当归", "", "克", "1")}, 1, header.documentNumber, {}, {0, saved.id}).ok);
    EXPECT_EQ(db.scalar("select 扣减库存次数 from 药方主表 where ID=?", {saved.id}).toInt(), 1);
    EXPECT_EQ(stockOf(2), 29);

    // Once the row is deleted, a deduction naming its ID fails, and 当归 stays at 29.
    db.execute("delete from 药方主表 where ID=?", {saved.id});
    const SaveResult gone = DeductStock(db, {line("当归", "", "克", "1")}, 1, QStringLiteral("C2"), {}, {0, saved.id});
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(stockOf(2), 29);
}

// 剂数 changed after a deduction: what the ledger took under the
// prescription's number is brought to the new 剂数 with 调整 rows; more 剂
// skip what is short (made up later), fewer give back; lines never deducted
// are named and left alone.
TEST_P(PrescriptionDatabase, ChangedDosesAdjustTheDeductedStock)
{
    const QString number = QStringLiteral("C20261213100000");
    // 黄芪 is given 12, so that raising the doses later runs short.
    db.execute("update 药品表 set 库存量=12 where ID=1");
    const QList<PrescriptionLine> lines{
        line("当归", "", "克", "2"), line("黄芪", "", "克", "5"), line("人参", "", "g", "1")};
    // Two doses take 当归 2 × 2 = 4, 黄芪 5 × 2 = 10 and 人参 1 × 2 = 2.
    ASSERT_TRUE(DeductStock(db, lines, 2, number).ok); // 当归 30→26, 黄芪 12→2, 人参 3→1

    struct Case
    {
        int doses;
        double danggui, huangqi, renshen;
        const char* message;
    };
    // From 2 to 3 doses: 当归 takes 2 more (26 → 24), 人参 takes 1 more (1 → 0), and 黄芪 needs 5 but
    // has 2, so it is skipped. From 3 back to 1: 当归 gets 4 back (→ 28), 人参 gets 2 back (→ 2), and
    // 黄芪, still at 2 doses, gets 5 back (→ 7).
    const Case cases[] = {
        {3, 24, 2, 0, "完成调整库存，以下药品没有扣减：\n黄芪 5克：库存不足，现有2克"},
        // 黄芪 kept the 2 剂 it had: 1 剂 gives back one.
        {1, 28, 7, 2, "完成调整库存。"},
    };
    for (const Case& c : cases) {
        const SaveResult result = AdjustDeductedDoses(db, lines, c.doses, number);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.message, QString::fromUtf8(c.message));
        EXPECT_EQ(stockOf(2), c.danggui) << c.doses;
        EXPECT_EQ(stockOf(1), c.huangqi) << c.doses;
        EXPECT_EQ(stockOf(6), c.renshen) << c.doses;
    }
    // The two adjustments write 2 + 3 = 5 rows of type 调整: 当归 and 人参 the first time, all three
    // lines the second.
    EXPECT_EQ(db.scalar("select count(*) from 库存流水 where 单据号=? and 类型='调整'", {number}).toInt(), 5);
    EXPECT_EQ(deductionsOf(db, number), 1); // adjustments are no deductions
    // 干姜 has no ledger rows under this number, so it is named "没有扣减过" and its stock stays at 100.
    const SaveResult never = AdjustDeductedDoses(db, {line("干姜", "", "克", "1")}, 2, number);
    EXPECT_EQ(never.message, QStringLiteral("完成调整库存，以下药品没有扣减：\n干姜 1克：没有扣减过"));
    EXPECT_EQ(stockOf(5), 100);
}

TEST_P(PrescriptionDatabase, FailedDeductionLeavesStockAsItWas)
{
    // The trigger refuses the update of drug 3 (甘草 片). That update comes after 当归 was already
    // deducted, so the check on 当归 shows the earlier change was rolled back too.
    addRefusingTrigger(db, "refuse", "before update", "药品表", "new.ID = 3", "refused");
    const SaveResult result = DeductStock(db, {line("当归", "", "克", "1"), line("甘草", "片", "克", "1")}, 1);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("扣减库存出错！")));
    EXPECT_EQ(stockOf(2), 30);
    EXPECT_FALSE(db.inTransaction());
}

TEST_P(PrescriptionDatabase, DeductionBeyondTheAmountRangeFailsAndDeductsNothing)
{
    // The first line is deducted before the second overflows: rolled back.
    const SaveResult result
        = DeductStock(db, {line("当归", "", "克", "1"), line("黄芪", "", "克", "100000000000000")}, 9999);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, QStringLiteral("扣减库存出错！"));
    EXPECT_EQ(stockOf(2), 30);
    EXPECT_FALSE(db.inTransaction());
}

class DeductStockRace : public ::testing::TestWithParam<TestEngine>
{ };

TEST_P(DeductStockRace, TwoProcessesNeverOverdrawNorLoseADeduction)
{
    REQUIRE_ENGINE(GetParam());
    const FreshClinicDatabase fresh(GetParam());
    const QString path = fresh.location();
    {
        Database db = fresh.open();
        db.execScript("insert into 药品表 (ID, 药品名, 规格, 单位, 库存量) values (1, '黄芪', '', '克', 150),"
                      " (2, '当归', '', '克', 1000);");
    }
    const QList<PrescriptionLine> lines = {line("黄芪", "", "克", "1"), line("当归", "", "克", "1")};
    constexpr int kRuns = 100;
    const auto deduct = [&] {
        // Each process opens its own connection by path instead of sharing one across the fork.
        Database db = Database::open(path);
        int ok = 0;
        for (int i = 0; i < kRuns; ++i)
            ok += DeductStock(db, lines, 1).ok ? 1 : 0;
        return ok;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports its result only through its exit status. `_exit` ends it without running
    // exit handlers or flushing inherited streams.
    if (child == 0)
        _exit(deduct() == kRuns ? 0 : 1);
    EXPECT_EQ(deduct(), kRuns);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    Database db = Database::open(path);
    // 黄芪 ends at exactly 0: the 150 that fit are all taken, and no deduction pushes it below zero.
    EXPECT_EQ(db.scalar("select 库存量 from 药品表 where ID=1").toDouble(), 0);   // 200 wanted, 150 there
    // 1000 − 200 = 800, so no deduction from either process is lost.
    EXPECT_EQ(db.scalar("select 库存量 from 药品表 where ID=2").toDouble(), 800); // every deduction counted
}

// Registers the race test once per engine under test, named by `engineName`.
INSTANTIATE_TEST_SUITE_P(Engines, DeductStockRace, ::testing::ValuesIn(enginesUnderTest()), engineName);

// ---- saves ----

PrescriptionHeader sampleHeader()
{
    // `recordId` "12" points at a seeded 病历表 row. The amount and total match the pricing example
    // above: 4.85 × 7 doses + 5 fee = 38.95.
    PrescriptionHeader h;
    h.patientName = QStringLiteral("张三");
    h.sex = QStringLiteral("男");
    h.age = QStringLiteral("42岁");
    h.date = QStringLiteral("2026-12-12 09:30");
    h.doctor = QStringLiteral("李医师");
    h.advice = QStringLiteral("忌生冷");
    h.usage = QStringLiteral("水煎服");
    h.documentNumber = QStringLiteral("C20261212093000");
    h.doses = 7;
    h.deductionCount = 1;
    h.registrationFee = dec("5");
    h.amount = dec("4.85");
    h.totalAmount = dec("38.95");
    h.recordId = QStringLiteral("12");
    return h;
}

TEST_P(PrescriptionDatabase, SaveToHistoryWritesMasterAndTrimmedLines)
{
    // Every text field carries blanks, and the 规格 is only a blank, to show what the save trims.
    PrescriptionLine a = line(" 黄芪 ", " ", "克 ", "10", "0.36", " 先煎 ");
    a.subtotal = dec("3.6");
    // The second line has no subtotal set; its quantity is read back as 2.5.
    const SaveResult result = SaveToHistory(db, sampleHeader(), {a, line("当归", "", "克", "2.5", "0.5")});
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.message, QStringLiteral("保存到历史药方完成"));

    const Row master = db.query("select * from 药方主表 where ID=?", {result.id}).firstOrEmpty();
    EXPECT_EQ(master.text("姓名"), QStringLiteral("张三"));
    EXPECT_EQ(master.text("单据号"), QStringLiteral("C20261212093000"));
    EXPECT_EQ(master.text("日期"), QStringLiteral("2026-12-12 09:30"));
    // The text `recordId` "12" is stored as the integer 12.
    EXPECT_EQ(master.integer("病历ID"), 12);
    EXPECT_EQ(master.integer("剂数"), 7);
    EXPECT_EQ(master.integer("扣减库存次数"), 1);
    EXPECT_EQ(master.decimal("处方总金额"), dec("38.95"));
    // History saves leave 类别ID null, which is how they differ from library rows.
    EXPECT_TRUE(master.value("类别ID").isNull());

    const RowSet lines
        = db.query("select * from 药方从表 where 药方主表ID=? order by ID", {QString::number(result.id)});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].text("药品名"), QStringLiteral("黄芪"));
    EXPECT_EQ(lines[0].text("规格"), QString());
    EXPECT_EQ(lines[0].text("单位"), QStringLiteral("克"));
    EXPECT_EQ(lines[0].text("备注"), QStringLiteral("先煎"));
    EXPECT_EQ(lines[0].decimal("小计"), dec("3.6"));
    EXPECT_EQ(lines[1].decimal("数量"), dec("2.5"));
}

TEST_P(PrescriptionDatabase, SaveWithoutRecordStoresNull)
{
    PrescriptionHeader header = sampleHeader();
    // An empty `recordId` stores null in 病历ID rather than 0 or an empty text.
    header.recordId.clear();
    const SaveResult result = SaveToHistory(db, header, {line("当归", "", "克", "1")});
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(db.scalar("select 病历ID from 药方主表 where ID=?", {result.id}).isNull());
}

TEST_P(PrescriptionDatabase, FailedSavesWriteNothing)
{
    // 51 characters is one over the 50 allowed for a name. The message numbers rows from 1, so it
    // names 第2行.
    const QString longName(51, QChar(u'药'));
    SaveResult result = SaveToHistory(db, sampleHeader(), {line("当归", "", "克", "1"), line(longName, "", "克", "1")});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, QStringLiteral("保存到历史药方失败\n第2行的药品名超过50个字符"));
    // A 256-character remark is one over the 255 allowed.
    result = SaveToHistory(db, sampleHeader(), {line("当归", "", "克", "1", "0", QString(256, QChar(u'x')))});
    EXPECT_EQ(result.message, QStringLiteral("保存到历史药方失败\n第1行的备注超过255个字符"));
    // Blanks that trimming removes do not count.
    EXPECT_TRUE(lineWidthProblem({line(QString(50, QChar(u'x')) + "  ", "", "克", "1")}, true).isEmpty());
    EXPECT_FALSE(lineWidthProblem({line(QString(50, QChar(u'x')) + "  ", "", "克", "1")}, false).isEmpty());

    // A failure after the master row was written takes it back too.
    addRefusingTrigger(db, "refuse", "before insert", "药方从表", "new.药品名 = '坏'", "refused");
    result = SaveToHistory(db, sampleHeader(), {line("当归", "", "克", "1"), line("坏", "", "克", "1")});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("保存到历史药方失败\n")));
    // A library save hits the same trigger. Only the first line of the message is compared,
    // because the details after it come from the database.
    result = SaveToLibrary(db, {line("坏", "", "克", "1")}, {"经方", "x", ""}, writingWindowLibraryStyle());
    EXPECT_EQ(result.message.section('\n', 0, 0), QStringLiteral("保存到药方库失败！"));
    EXPECT_EQ(db.scalar("select count(*) from 药方主表").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from 药方从表").toInt(), 0);
}

StoredHeader readBack(Database& db, qint64 id, const PrescriptionHeader& shown)
{
    // Reads the stored row into a `StoredHeader` together with the header as the window shows it.
    // Save-back uses this to tell which fields changed and whether the row changed underneath.
    return storedHeaderFromRow(db.query("select * from 药方主表 where ID=?", {id}).firstOrEmpty(), shown);
}

TEST_P(PrescriptionDatabase, SaveBackRewritesTheHeaderOnly)
{
    const SaveResult saved = SaveToHistory(db, sampleHeader(), {line("当归", "", "克", "1")});
    ASSERT_TRUE(saved.ok);
    // The header as read is taken before any change and is then passed to both save-backs.
    StoredHeader asRead = readBack(db, saved.id, sampleHeader());
    PrescriptionHeader header = sampleHeader();
    header.recordId = QStringLiteral("99");
    header.age.clear();
    header.deductionCount = 2;
    header.doses = 3;
    // Changes the record link, age, deduction count and doses, but not 单据号. The one detail line is
    // left as it is.
    const SaveResult result = SaveBackToHistory(db, header, QString::number(saved.id), asRead);
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.message, QStringLiteral("保存回原来的历史药方完成"));
    const Row master = db.query("select * from 药方主表 where ID=?", {saved.id}).firstOrEmpty();
    EXPECT_EQ(master.integer("病历ID"), 99);
    EXPECT_EQ(master.text("年龄"), QString());
    EXPECT_EQ(master.integer("扣减库存次数"), 2);
    EXPECT_EQ(master.text("单据号"), QStringLiteral("C20261212093000"));
    EXPECT_EQ(db.scalar("select count(*) from 药方从表").toInt(), 1);

    // The window never reads the row again: a second change saves over the first.
    header.doses = 4;
    EXPECT_TRUE(SaveBackToHistory(db, header, QString::number(saved.id), asRead).ok);
    EXPECT_EQ(db.scalar("select 剂数 from 药方主表 where ID=?", {saved.id}).toInt(), 4);

    StoredHeader noRow = asRead;
    // No row has ID 12345, so the save-back fails with the stale-row message.
    const SaveResult gone = SaveBackToHistory(db, header, QStringLiteral("12345"), noRow);
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(gone.message, QStringLiteral("保存回原来的历史药方失败\n") + staleRowMessage());
}

// Two old-prescription windows on one prescription: the later save of a
// field the earlier one changed is refused and writes nothing; a field only
// the later one changed is written and leaves the earlier one's change.
TEST_P(PrescriptionDatabase, SaveBackOverAHeaderChangedMeanwhileIsRefused)
{
    const SaveResult saved = SaveToHistory(db, sampleHeader(), {line("当归", "", "克", "1")});
    ASSERT_TRUE(saved.ok);
    const QString id = QString::number(saved.id);
    // Two windows read the same row before either saves.
    StoredHeader firstWindow = readBack(db, saved.id, sampleHeader());
    StoredHeader secondWindow = readBack(db, saved.id, sampleHeader());

    PrescriptionHeader first = sampleHeader();
    first.advice = QStringLiteral("忌辛辣");
    // The first window changes 医嘱 and succeeds against its own snapshot.
    ASSERT_TRUE(SaveBackToHistory(db, first, id, firstWindow).ok);

    PrescriptionHeader second = sampleHeader();
    second.advice = QStringLiteral("饭后服");
    // The second window changes 医嘱 as well, but the stored value no longer matches its snapshot,
    // so the save is refused.
    const SaveResult refused = SaveBackToHistory(db, second, id, secondWindow);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, QStringLiteral("保存回原来的历史药方失败\n") + staleRowMessage());
    EXPECT_EQ(db.scalar("select 医嘱 from 药方主表 where ID=?", {saved.id}).toString(), QStringLiteral("忌辛辣"));

    PrescriptionHeader other = sampleHeader();
    other.doctor = QStringLiteral("王医师");
    // The second window changing only 医师 succeeds. Reading both columns joined with `||` shows the
    // first window's 医嘱 is still there.
    EXPECT_TRUE(SaveBackToHistory(db, other, id, secondWindow).ok);
    EXPECT_EQ(
        db.scalar("select 医师||医嘱 from 药方主表 where ID=?", {saved.id}).toString(), QStringLiteral("王医师忌辛辣"));
}

// A record deleted while the prescription was written: the save is refused
// with the record named, nothing is written, and the same save without the
// link goes through.
TEST_P(PrescriptionDatabase, SavingWithALinkToADeletedRecordIsRefused)
{
    // Record 12 is deleted while the header still links to it.
    db.execute("delete from 病历表 where ID=12");
    PrescriptionHeader header = sampleHeader();
    // The record number is set so the refusal can name the record in its message.
    header.recordNumber = QStringLiteral("T12");
    SaveResult result = SaveToHistory(db, header, {line("当归", "", "克", "1")});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.recordMissing);
    EXPECT_TRUE(result.message.contains(QStringLiteral("病历编号 T12"))) << result.message.toStdString();
    EXPECT_EQ(db.scalar("select count(*) from 药方主表").toInt(), 0);
    EXPECT_EQ(db.scalar("select count(*) from 药方从表").toInt(), 0);

    // With the link cleared, the same save goes through and does not report a missing record.
    header.recordId.clear();
    result = SaveToHistory(db, header, {line("当归", "", "克", "1")});
    ASSERT_TRUE(result.ok);
    EXPECT_FALSE(result.recordMissing);

    // Linking an old prescription to a record that is gone is refused the same way.
    StoredHeader asRead = readBack(db, result.id, header);
    header.recordId = QStringLiteral("12");
    // Linking the saved prescription to the deleted record is refused, and 病历ID keeps its null.
    const SaveResult linked = SaveBackToHistory(db, header, QString::number(result.id), asRead);
    EXPECT_FALSE(linked.ok);
    EXPECT_TRUE(linked.recordMissing);
    EXPECT_TRUE(db.scalar("select 病历ID from 药方主表 where ID=?", {result.id}).isNull());
}

TEST_P(PrescriptionDatabase, SaveToLibraryFilesUnderTheFirstCategoryOfThatName)
{
    const QList<PrescriptionLine> lines = {line(" 黄芪 ", "", "克", "30", "0.36", " 先煎")};
    // Both categories 7 and 8 qualify for 经方 and ID 7 is taken. A library row gets a 药方名 but no
    // 单据号, and its lines store no 单价. This style also trims the name and remark.
    SaveResult result = SaveToLibrary(db, lines, {"经方", "补中益气汤", "说明"}, writingWindowLibraryStyle());
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.message, QStringLiteral("保存到药方库完成！"));
    Row master = db.query("select * from 药方主表 where ID=?", {result.id}).firstOrEmpty();
    EXPECT_EQ(master.text("类别ID"), QStringLiteral("7"));
    EXPECT_EQ(master.text("药方名"), QStringLiteral("补中益气汤"));
    EXPECT_TRUE(master.value("单据号").isNull());
    Row first = db.query("select * from 药方从表 where 药方主表ID=?", {QString::number(result.id)}).firstOrEmpty();
    EXPECT_EQ(first.text("药品名"), QStringLiteral("黄芪"));
    EXPECT_EQ(first.text("备注"), QStringLiteral("先煎"));
    EXPECT_TRUE(first.value("单价").isNull());

    // A category name that matches nothing leaves 类别ID empty. A quote in the prescription name is
    // stored as typed. The history-window style stores the line as given, untrimmed, and its
    // message has no 「！」.
    result = SaveToLibrary(db, lines, {"无此类", "o'k", ""}, historyWindowLibraryStyle());
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.message, QStringLiteral("保存到药方库完成"));
    master = db.query("select * from 药方主表 where ID=?", {result.id}).firstOrEmpty();
    EXPECT_EQ(master.text("类别ID"), QString());
    EXPECT_EQ(master.text("药方名"), QStringLiteral("o'k"));
    first = db.query("select * from 药方从表 where 药方主表ID=?", {QString::number(result.id)}).firstOrEmpty();
    EXPECT_EQ(first.text("药品名"), QStringLiteral(" 黄芪 ")); // as stored
}

TEST(LibraryAnswers, ReadFromTheSharedValues)
{
    // The keys `savelib001`, `savelib002` and `savelib003` give the category, name and
    // description. `SharedValues` is a singleton, so these values stay set for any test that runs
    // later in the process.
    SharedValues::instance().setValue("savelib001", "经方");
    SharedValues::instance().setValue("savelib002", "方");
    SharedValues::instance().setValue("savelib003", "");
    const LibraryAnswers answers = libraryAnswersFromSharedValues();
    EXPECT_EQ(answers.category, QStringLiteral("经方"));
    EXPECT_EQ(answers.name, QStringLiteral("方"));
    EXPECT_EQ(answers.description, QString());
}

// ---- input code ----

TEST_P(PrescriptionDatabase, InputCodeFindsOneSeveralOrNone)
{
    // The code is trimmed and matched regardless of case, so "  hq " finds HQ. A drug whose name
    // no other match shares is captioned by its name alone.
    QList<InputCodeMatch> found = LookupInputCode(db, QStringLiteral("  hq "));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].name, QStringLiteral("黄芪"));
    EXPECT_EQ(found[0].sellingPrice, dec("0.36"));
    EXPECT_EQ(found[0].caption(), QStringLiteral("黄芪"));

    // Both 甘草 rows answer GC, so each caption adds its 规格 and 单位 to tell them apart.
    found = LookupInputCode(db, QStringLiteral("GC"));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].caption(), QStringLiteral("甘草,片,克"));
    EXPECT_EQ(found[1].caption(), QStringLiteral("甘草,粉,克"));

    // "G" matches both GC and GJ as a prefix. Their order is not part of the contract, so both
    // lists are sorted before comparing.
    found = LookupInputCode(db, QStringLiteral("G")); // a name of its own stays bare
    QStringList captions;
    for (const InputCodeMatch& match : found)
        captions << match.caption();
    captions.sort();
    QStringList expected = {QStringLiteral("干姜"), QStringLiteral("甘草,片,克"), QStringLiteral("甘草,粉,克")};
    expected.sort();
    EXPECT_EQ(captions, expected);

    // A quote in the code returns no matches rather than an error.
    EXPECT_TRUE(LookupInputCode(db, QStringLiteral("X'Y")).isEmpty());

    // Reloads a match by its ID; `found[0]` is from the "G" lookup. An unknown ID returns an empty
    // optional.
    const std::optional<InputCodeMatch> chosen = inputCodeChoice(db, found[0].id);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, found[0].name);
    EXPECT_FALSE(inputCodeChoice(db, QStringLiteral("999")));
}

TEST_P(PrescriptionDatabase, MissingInputCodesAreFilledBeforeTheLookup)
{
    // Every seeded drug has an input code.
    EXPECT_FALSE(hasMissingInputCodes(db));
    // These two rows have no ID column, so their IDs come from the counters set in `SetUp`. One
    // code is blank and one is null.
    db.execScript("insert into 药品表 (药品名, 单位, 输入码) values ('茯苓', '克', '  '), ('白术', '克', null);");
    EXPECT_TRUE(hasMissingInputCodes(db));
    // The lookup fills the missing codes before searching, so FL finds 茯苓 and 白术 is given BZ.
    EXPECT_EQ(LookupInputCode(db, QStringLiteral("FL")).size(), 1);
    EXPECT_FALSE(hasMissingInputCodes(db));
    EXPECT_EQ(db.scalar("select 输入码 from 药品表 where 药品名='白术'").toString(), QStringLiteral("BZ"));
    // The probe is answered by the index on 输入码, not by reading every drug.
    if (db.isServer())
        return; // a server plans by its statistics: a few rows are read whole
    // `explain query plan` lists the query's steps, and a step starting with SCAN reads the whole
    // table. The `< '!'` bound limits the blank test to values sorting before '!', which every
    // all-space string does, so the index can answer it as a range.
    const RowSet plan = db.query("explain query plan select 1 from 药品表 where 输入码 is null"
                                 " or (输入码 < '!' and trim(输入码)='') limit 1");
    for (const Row& step : plan.rows)
        EXPECT_FALSE(step.text("detail").startsWith(QStringLiteral("SCAN"))) << step.text("detail").toStdString();
}

TEST_P(PrescriptionDatabase, FoundDrugFillsTheEditedLine)
{
    DataSet lines;
    // An in-memory `DataSet` with the line columns stands in for the edited grid.
    lines.openInMemory(prescriptionLineColumns());
    lines.append();
    // A row must be appended before it is filled and posted before `lineAt` reads it back. If the
    // lookup found nothing, `value(0)` would give a default match.
    fillLineFromDrug(lines, LookupInputCode(db, QStringLiteral("RS")).value(0));
    lines.post();
    const PrescriptionLine filled = lineAt(lines, 0);
    EXPECT_EQ(filled.name, QStringLiteral("人参"));
    EXPECT_EQ(filled.unit, QStringLiteral("g"));
    // Filling from a drug sets the quantity to 1 and takes 人参's own unit and catalogue price.
    EXPECT_EQ(filled.quantity, dec("1"));
    EXPECT_EQ(filled.price, dec("12"));
}

TEST(PrescriptionTexts, DateNumberAndAges)
{
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    // The date text stops at minutes. The number is `C` followed by the date and time to the
    // second.
    EXPECT_EQ(prescriptionDateText(at), QStringLiteral("2026-03-04 05:06"));
    EXPECT_EQ(prescriptionNumberText(at), QStringLiteral("C20260304050607"));
    // The age list has 99 entries, two-digit and zero-padded, each ending in 岁.
    const QStringList ages = ageListEntries();
    ASSERT_EQ(ages.size(), 99);
    EXPECT_EQ(ages.first(), QStringLiteral("01岁"));
    EXPECT_EQ(ages.last(), QStringLiteral("99岁"));
}

// Registers every `PrescriptionDatabase` test once per engine under test, named by `engineName`.
INSTANTIATE_TEST_SUITE_P(Engines, PrescriptionDatabase, ::testing::ValuesIn(enginesUnderTest()), engineName);

} // namespace
