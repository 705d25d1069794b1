/*
 * Exercises the stock ledger end to end. Every way stock changes (a deduction for a prescription,
 * a receipt, a reversal, a stocktake, a typed edit, a new drug's opening stock) must write one
 * 库存流水 row per changed drug, so that findStockMismatches finds each stored 库存量 equal to its ledger
 * sum. The StockDatabase fixture runs each of its tests once per engine from enginesUnderTest,
 * after seeding four drugs with opening rows. The StockCommands tests drive runAdminCommand's
 * receive and check-stock on a database file. The upgrade tests drop the ledger tables from a new
 * file or a backup and check that the tables come back with one 期初 row per drug; two tests fork a
 * second process that works on the same file at the same time.
 */
#include "clinic/admin/AdminCommands.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/maintenance/BackupOps.h"
#include "clinic/prescription/SaveOps.h"
#include "clinic/queries/QueryBuilders.h"
#include "clinic/stock/ReceivingOps.h"
#include "clinic/stock/StocktakeOps.h"
#include "platform/data/DataSet.h"
#include "platform/text/TextCodec.h"
#include "tests/support/ClinicTestDatabases.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The optional is dereferenced directly, so callers pass only literals that parse as Decimal4.
Decimal4 dec(const char* text)
{
    return *Decimal4::parse(QString::fromLatin1(text));
}

// Every change in these tests is made by this user at this time; the first ledger test reads the
// time back from a ledger row.
const StockActor kActor{QStringLiteral("王药师"), QDateTime(QDate(2026, 12, 1), QTime(9, 30))};

// Builds a prescription line matched to a drug by name, grade and unit; DeductStock multiplies the
// quantity by the number of doses it is given.
PrescriptionLine line(const QString& name, const QString& grade, const QString& unit, const char* quantity)
{
    PrescriptionLine l;
    l.name = name;
    l.grade = grade;
    l.unit = unit;
    l.quantity = dec(quantity);
    return l;
}

// A drug with its stock and the 期初 row a drug gets when it is added.
void addDrug(Database& db, int id, const QString& name, const QString& grade, const QString& unit, const char* stock)
{
    // 买入单价 starts at 0.1, so later receipts can be seen to change it.
    db.execute(
        QStringLiteral(
            "insert into 药品表 (ID, 类别ID, 药品名, 规格, 单位, 买入单价, 库存量) values (?, '1', ?, ?, ?, 0.1, ?)"),
        {id, name, grade, unit, dec(stock).toDouble()});
    // The opening row's change and its stock-after both equal the starting stock, so the ledger
    // sum matches 库存量 from the start.
    recordStockChange(db, id, StockChangeKind::Opening, dec(stock), dec(stock), QString(), kActor);
}

ReceiptLine receiptLine(qint64 drugId, const char* quantity, std::optional<Decimal4> price = std::nullopt,
    const QString& expiry = QString())
{
    ReceiptLine l;
    l.drugId = drugId;
    // The line is found by drugId; the name is only a label of the form 药<id>.
    l.name = QStringLiteral("药%1").arg(drugId);
    l.quantity = dec(quantity);
    l.price = price;
    l.batch = QStringLiteral("B1");
    l.expiry = expiry;
    return l;
}

class StockDatabase : public ::testing::TestWithParam<TestEngine>
{
protected:
    void SetUp() override
    {
        REQUIRE_ENGINE(GetParam());
        fresh.emplace(GetParam());
        // The per-engine database replaces the in-memory one that db is initialised with.
        db = fresh->open();
        db.execScript("insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '中药', '补益药')");
        addDrug(db, 1, "黄芪", "", "克", "25");
        addDrug(db, 2, "当归", "", "克", "30");
        // 甘草 appears twice, told apart only by 规格 (片 and 粉), for the lookups that need a grade.
        addDrug(db, 3, "甘草", "片", "克", "100");
        addDrug(db, 4, "甘草", "粉", "克", "100");
        // Runs after the inserts with explicit IDs and before any test adds rows without an ID.
        syncIdCounters(db);
    }

    Decimal4 stockOf(int id)
    {
        return valueDecimal(db.scalar(QStringLiteral("select 库存量 from 药品表 where ID=?"), {id}));
    }
    int ledgerRows(const QString& kind = QString())
    {
        // With no kind, counts every ledger row; otherwise counts only the rows whose 类型 equals
        // the kind.
        return db
            .scalar(kind.isEmpty() ? QStringLiteral("select count(*) from 库存流水")
                                   : QStringLiteral("select count(*) from 库存流水 where 类型=?"),
                kind.isEmpty() ? QList<QVariant>{} : QList<QVariant>{kind})
            .toInt();
    }
    // Each with a 送货单号 of its own: a repeated one asks first.
    Receipt receipt(QList<ReceiptLine> lines, const QString& date = QStringLiteral("2026-12-01"))
    {
        // The counter gives each receipt its own note number, NO-1, NO-2 and so on, so no receipt
        // repeats an earlier one.
        return {QStringLiteral("康美药业"), date, QStringLiteral("NO-%1").arg(++notes), std::move(lines)};
    }
    int notes = 0;

    std::optional<FreshClinicDatabase> fresh;
    Database db = Database::openInMemory();
};

// Each way of changing a stock writes exactly one ledger row per changed
// drug, of its kind, with the stock after, and the ledger still adds up.
TEST_P(StockDatabase, EachKindOfChangeWritesOneRowAndTheLedgerAddsUp)
{
    struct Case
    {
        const char* kind;
        std::function<void()> change;
        int rows; // new ledger rows of that kind
    };
    // Set by the 入库 case and read by the 作废 case, so the cases must run in list order.
    qint64 receiptId = 0;
    const QList<Case> cases{
        {"扣减",
            [&] {
                // 黄芪 2×3 deducted; 当归 10×3 > 30? no: 30 ≥ 30, deducted; 人参 unknown: nothing.
                ASSERT_TRUE(DeductStock(db,
                    {line("黄芪", "", "克", "2"), line("当归", "", "克", "10"), line("人参", "", "克", "1")}, 3,
                    QStringLiteral("C001"), kActor)
                                .ok);
            },
            2},
        {"扣减", [&] { ASSERT_TRUE(DeductStock(db, {line("当归", "", "克", "1")}, 1, QString(), kActor).ok); },
            0}, // 当归 has 0 left: skipped, no row
        {"入库",
            [&] {
                const StockResult r
                    = PostReceipt(db, receipt({receiptLine(1, "500", dec("0.12")), receiptLine(3, "0.5")}), kActor);
                ASSERT_TRUE(r.ok) << r.message.toStdString();
                receiptId = r.id;
            },
            2},
        {"作废", [&] { ASSERT_TRUE(ReverseReceipt(db, receiptId, kActor).ok); }, 2},
        {"盘点",
            [&] {
                // The sheet lists class 1's drugs with their book stock.
                QList<StocktakeLine> sheet = loadStocktakeSheet(db, QStringLiteral("1"));
                for (StocktakeLine& l : sheet)
                    l.counted = l.drugId == 4 ? dec("97.5") : l.book(); // one difference
                ASSERT_TRUE(PostStocktake(db, QStringLiteral("1"), sheet, kActor).ok);
            },
            1},
        {"调整",
            [&] {
                DataSet drugs;
                drugs.openForEditing(db, QStringLiteral("select * from 药品表 order by ID"), QStringLiteral("药品表"));
                // recordDrugRowStock runs after each write and is given the row as it was read, so
                // it can compare the old 库存量 with the new one.
                drugs.setAfterWrite([](Database& d, const DataSet& rows, const Row* before) {
                    recordDrugRowStock(d, rows, before, kActor);
                });
                // The data set is on its first row, ID 1, 黄芪. Setting 40.25 over the 19 that was
                // read gives one 调整 row of +21.25.
                drugs.edit();
                drugs.setValue(QStringLiteral("库存量"), 40.25);
                drugs.post();
                drugs.edit();
                drugs.setValue(QStringLiteral("说明"), QStringLiteral("只改说明")); // stock unchanged: no row
                drugs.post();
            },
            1},
        {"期初",
            [&] {
                DataSet drugs;
                drugs.openForEditing(db, QStringLiteral("select * from 药品表 order by ID"), QStringLiteral("药品表"));
                drugs.setAfterWrite([](Database& d, const DataSet& rows, const Row* before) {
                    recordDrugRowStock(d, rows, before, kActor);
                });
                // A new drug row with stock gets an opening row, not an adjustment.
                drugs.append();
                drugs.setValue(QStringLiteral("药品名"), QStringLiteral("干姜"));
                drugs.setValue(QStringLiteral("库存量"), 12);
                drugs.post();
            },
            1},
    };
    // The ledger must add up after each case, not only at the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The baseline is counted per kind, so rows written by earlier cases of the same kind are
        // not counted again.
        const int before = ledgerRows(QString::fromUtf8(c.kind));
        c.change();
        EXPECT_EQ(ledgerRows(QString::fromUtf8(c.kind)) - before, c.rows);
        EXPECT_TRUE(findStockMismatches(db).isEmpty());
    }
    EXPECT_EQ(stockOf(1), dec("40.25")); // 25 − 6 + 500 − 500, then typed
    EXPECT_EQ(stockOf(2), dec("0"));     // 30 − 30
    EXPECT_EQ(stockOf(4), dec("97.5"));
    // The deduction's rows name the prescription and the user, with the stock after.
    const Row deducted
        = db.query(QStringLiteral("select * from 库存流水 where 类型='扣减' and 药品ID=1")).firstOrEmpty();
    EXPECT_EQ(deducted.text(QStringLiteral("单据号")), QStringLiteral("C001"));
    EXPECT_EQ(deducted.text(QStringLiteral("操作员")), QStringLiteral("王药师"));
    EXPECT_EQ(valueDecimal(deducted.value(QStringLiteral("变动量"))), dec("-6"));
    EXPECT_EQ(valueDecimal(deducted.value(QStringLiteral("变动后库存"))), dec("19"));
    const Row typed = db.query(QStringLiteral("select * from 库存流水 where 类型='调整'")).firstOrEmpty();
    EXPECT_EQ(valueDecimal(typed.value(QStringLiteral("变动量"))), dec("21.25")); // over the 19 as read
    // The time comes from kActor and is written to the second.
    EXPECT_EQ(deducted.text(QStringLiteral("时间")), QStringLiteral("2026-12-01 09:30:00"));
}

TEST_P(StockDatabase, CheckFindsAStockChangedBehindTheLedgerExactly)
{
    EXPECT_TRUE(findStockMismatches(db).isEmpty());
    // 0.1 + 0.2 in reals is not 0.3; in the ledger's fixed point it is.
    ASSERT_TRUE(PostReceipt(db, receipt({receiptLine(1, "0.1"), receiptLine(1, "0.2")}), kActor).ok);
    EXPECT_TRUE(findStockMismatches(db).isEmpty());
    // Changes stock directly, with no ledger row, by the smallest step Decimal4 holds.
    db.execute(QStringLiteral("update 药品表 set 库存量 = 库存量 + 0.0001 where ID = 2"));
    const QList<StockMismatch> found = findStockMismatches(db);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].drugId, 2);
    EXPECT_EQ(found[0].stock, dec("30.0001"));
    // The mismatch gives the drifted stock and the ledger sum side by side, exact to four
    // decimals.
    EXPECT_EQ(found[0].ledgerSum, dec("30"));
}

TEST_P(StockDatabase, ReceiptSetsLatestPriceAndBadReceiptsPostNothing)
{
    // Two lines for the same drug at different prices. The later line's 0.25 becomes 买入单价, and
    // both quantities add: 25 + 10 + 5 = 40.
    ASSERT_TRUE(
        PostReceipt(db, receipt({receiptLine(1, "10", dec("0.2")), receiptLine(1, "5", dec("0.25"))}), kActor).ok);
    EXPECT_EQ(valueDecimal(db.scalar(QStringLiteral("select 买入单价 from 药品表 where ID=1"))), dec("0.25"));
    EXPECT_EQ(stockOf(1), dec("40"));

    const int rows = ledgerRows();
    Receipt zero = receipt({receiptLine(2, "0")});
    Receipt badDate = receipt({receiptLine(2, "1")});
    badDate.date = QStringLiteral("2026-02-30");
    Receipt badExpiry = receipt({receiptLine(2, "1", std::nullopt, QStringLiteral("2027/06/30"))});
    Receipt deletedDrug = receipt({receiptLine(2, "1"), receiptLine(99, "1")});
    // Refused in turn: a zero quantity, an impossible calendar date, an expiry written with
    // slashes, a line naming a drug ID that doesn't exist, and a receipt with no lines.
    for (const Receipt& bad : {zero, badDate, badExpiry, deletedDrug, receipt({})})
        EXPECT_FALSE(PostReceipt(db, bad, kActor).ok);
    EXPECT_EQ(ledgerRows(), rows);
    EXPECT_EQ(stockOf(2), dec("30")); // the deleted drug's line undid the whole delivery
    // Only the first, good receipt is in 进货单.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 进货单")).toInt(), 1);
}

TEST_P(StockDatabase, ReversalBelowZeroIsRefusedNamingTheDrugsAndOnlyOnceOtherwise)
{
    const StockResult posted
        = PostReceipt(db, receipt({receiptLine(1, "10", dec("0.2")), receiptLine(3, "10")}), kActor);
    ASSERT_TRUE(posted.ok);
    ASSERT_TRUE(DeductStock(db, {line("甘草", "片", "克", "105")}, 1, QString(), kActor).ok); // 110 → 5
    // Taking back 10 of 甘草 片 would leave −5, so the whole reversal is refused.
    const StockResult refused = ReverseReceipt(db, posted.id, kActor);
    EXPECT_FALSE(refused.ok);
    // The refusal names only the drugs that would go below zero, with the grade in full-width
    // brackets after the name.
    EXPECT_TRUE(refused.message.contains(QStringLiteral("甘草（片）"))) << refused.message.toStdString();
    EXPECT_FALSE(refused.message.contains(QStringLiteral("黄芪")));
    EXPECT_EQ(stockOf(1), dec("35")); // nothing taken back
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 进货单")).toInt(), 1);

    // Five more 甘草 片 bring it to 10, which is enough to take back 10.
    ASSERT_TRUE(PostReceipt(db, receipt({receiptLine(3, "5")}), kActor).ok);
    const StockResult reversed = ReverseReceipt(db, posted.id, kActor);
    ASSERT_TRUE(reversed.ok) << reversed.message.toStdString();
    // The reversal does not bring back 黄芪's earlier 0.1; the price stays at 0.2.
    EXPECT_EQ(valueDecimal(db.scalar(QStringLiteral("select 买入单价 from 药品表 where ID=1"))), dec("0.2"));
    EXPECT_FALSE(ReverseReceipt(db, posted.id, kActor).ok);   // already reversed
    EXPECT_FALSE(ReverseReceipt(db, reversed.id, kActor).ok); // a reversal itself
    EXPECT_TRUE(findStockMismatches(db).isEmpty());
}

TEST_P(StockDatabase, StocktakeOverAStockChangedMeanwhileIsRefused)
{
    // The sheet is read before the deduction, so its book stock for 当归 is 30 while the table holds
    // 27 when the sheet is posted.
    QList<StocktakeLine> sheet = loadStocktakeSheet(db, QStringLiteral("1"));
    for (StocktakeLine& l : sheet)
        l.counted = dec("20");
    ASSERT_TRUE(DeductStock(db, {line("当归", "", "克", "3")}, 1, QString(), kActor).ok); // after the sheet was read
    const int rows = ledgerRows();
    const StockResult result = PostStocktake(db, QStringLiteral("1"), sheet, kActor);
    // One stale line refuses the whole sheet: there are no ledger rows, 黄芪 keeps 25, and no 盘点单
    // row is written.
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("当归"))) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(staleRowMessage()));
    EXPECT_EQ(ledgerRows(), rows);
    EXPECT_EQ(stockOf(1), dec("25"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 盘点单")).toInt(), 0);
}

TEST_P(StockDatabase, CsvImportMatchesEachRowToOneDrugOrPostsNothing)
{
    // A second 黄芪 with the same empty 规格 and the same unit makes a 黄芪 line ambiguous. Its opening
    // row keeps the ledger adding up.
    db.execute(QStringLiteral("insert into 药品表 (ID, 药品名, 规格, 单位, 库存量) values (5, '黄芪', '', '克', 0)"));
    recordStockChange(db, 5, StockChangeKind::Opening, Decimal4(), Decimal4(), QString(), kActor);
    const QString header = QStringLiteral("药品名,规格,单位,数量,进价,批号,有效期\n");
    struct Case
    {
        const char* what;
        QString rows;
        QString error; // empty: reads
    };
    // In the good case the second row finds 甘草 by its 规格 粉, takes the quoted 1.5, and leaves an
    // empty 进价 unset. Each failing case has one bad row.
    const QList<Case> cases{
        {"good", QStringLiteral("当归,,克,100,0.45,A1,2027-06-30\n甘草,粉,克,\"1.5\",,A2,\n"), {}},
        {"unknown", QStringLiteral("当归,,克,100,0.45,A1,2027-06-30\n川芎,,克,5,,,\n"), QStringLiteral("第 3 行")},
        {"ambiguous", QStringLiteral("黄芪,,克,5,,,\n"), QStringLiteral("多个")},
        {"grade needed", QStringLiteral("甘草,,克,5,,,\n"), QStringLiteral("没有")},
        {"zero", QStringLiteral("当归,,克,0,,,\n"), QStringLiteral("第 2 行")},
        {"negative", QStringLiteral("当归,,克,-5,,,\n"), QStringLiteral("数量")},
        {"thousands", QStringLiteral("当归,,克,\"1,000\",,,\n"), QStringLiteral("数量")},
        {"date", QStringLiteral("当归,,克,5,,,2027-13-01\n"), QStringLiteral("有效期")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReceiptImport read = readReceiptCsv(db, (header + c.rows).toUtf8());
        // An empty expected error means the rows must read.
        if (c.error.isEmpty()) {
            EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
            ASSERT_EQ(read.lines.size(), 2);
            EXPECT_EQ(read.lines[1].drugId, 4);
            EXPECT_EQ(read.lines[1].quantity, dec("1.5"));
            EXPECT_FALSE(read.lines[1].price.has_value());
        } else {
            EXPECT_TRUE(read.error.contains(c.error)) << read.error.toStdString();
            // Any error leaves no lines at all, not even the good rows before the bad one.
            EXPECT_TRUE(read.lines.isEmpty());
        }
    }
    // A GBK file from a Chinese spreadsheet reads the same.
    const ReceiptImport gbk
        = readReceiptCsv(db, encodeGbk(header + QStringLiteral("当归,,克,100,0.45,A1,2027-06-30\r\n")));
    EXPECT_TRUE(gbk.error.isEmpty()) << gbk.error.toStdString();
    EXPECT_EQ(gbk.lines.size(), 1);
}

// The reminder tells which batches are still on the shelf first in, first
// out: the newest deliveries make up the stock, the last one in part; stock
// beyond every delivery (期初, a stocktake's increase) is no batch, and a
// reversed delivery is none either.
TEST_P(StockDatabase, ReminderListsOnlyTheBatchesStillOnTheShelf)
{
    // Posts a one-line receipt with its own delivery date, expiry and batch, and returns the
    // receipt's id.
    auto post = [&](qint64 drug, const char* quantity, const char* date, const char* expiry, const char* batch) {
        ReceiptLine l = receiptLine(drug, quantity, std::nullopt, QString::fromLatin1(expiry));
        l.batch = QString::fromLatin1(batch);
        const StockResult r = PostReceipt(db, receipt({l}, QString::fromLatin1(date)), kActor);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    };
    const QDate today(2026, 12, 1);
    // Joins each reminder row as its name, its batch and the quantity still on the shelf.
    auto listed = [&] {
        QStringList rows;
        for (const Row& row : loadStockReminder(db, today).expiring.rows)
            rows << QStringLiteral("%1 %2 %3")
                        .arg(row.text(QStringLiteral("药品名")), row.text(QStringLiteral("批号")),
                            valueDecimal(row.value(QStringLiteral("在库数量"))).toString());
        return rows.join(u';');
    };
    // 当归: 期初 30, then three deliveries (posted out of date order).
    post(2, "50", "2026-06-01", "2027-01-15", "R2");  // near its end
    // R1 is posted second but has the earliest delivery date, so its place in first-in order comes
    // from the date, not from the posting order.
    post(2, "100", "2025-01-10", "2026-01-01", "R1"); // expired
    post(2, "40", "2026-11-01", "2028-01-01", "R3");  // far from it
    // 甘草 片: 期初 100, a delivery near its end, then a stocktake's increase.
    post(3, "10", "2026-10-01", "2026-12-20", "G1");
    // 黄芪: a delivery near its end, reversed.
    const qint64 reversed = post(1, "10", "2026-11-15", "2026-12-10", "H1");
    ASSERT_TRUE(ReverseReceipt(db, reversed, kActor).ok);
    // 当归's 220 is 30 opening plus all three deliveries. R3 is absent because its expiry is far
    // off, and H1 is absent because it was reversed. The rows come in order of expiry.
    EXPECT_EQ(listed(), QStringLiteral("当归 R1 100;甘草 G1 10;当归 R2 50")); // all on the shelf: 220 of 当归

    ASSERT_TRUE(DeductStock(db, {line("当归", "", "克", "150")}, 1, QString(), kActor).ok); // 70 left: R3 40, R2 30
    QList<StocktakeLine> sheet = loadStocktakeSheet(db, QStringLiteral("1"));
    for (StocktakeLine& l : sheet)
        if (l.drugId == 3)
            l.counted = dec("130"); // +20 over 110
    // The stocktake adds 20 to 甘草 片 without a batch, so G1 still counts only its 10.
    ASSERT_TRUE(PostStocktake(db, QStringLiteral("1"), sheet, kActor).ok);
    // The opening 30 and R1 were the oldest stock, so they were used up first.
    EXPECT_EQ(listed(), QStringLiteral("甘草 G1 10;当归 R2 30"));

    ASSERT_TRUE(DeductStock(db, {line("当归", "", "克", "60"), line("甘草", "片", "克", "125")}, 1, QString(), kActor).ok);
    EXPECT_EQ(listed(), QStringLiteral("甘草 G1 5")); // 当归 10 left, all of R3; 甘草 5 left, of G1
    ASSERT_TRUE(DeductStock(db, {line("甘草", "片", "克", "5")}, 1, QString(), kActor).ok);
    // Once 甘草 片 reaches 0, no batch is listed.
    EXPECT_EQ(listed(), QString());
}

// A delivery list posted a second time (same 送货单号 and 供应商) is refused
// unless asked for again; one reversed meanwhile no longer counts.
TEST_P(StockDatabase, RepeatedDeliveryIsRefusedUnlessAskedForAgain)
{
    // Three lines, two of them 黄芪, so the summary counts 3 lines and 2 drugs.
    Receipt first = receipt({receiptLine(1, "10"), receiptLine(1, "5"), receiptLine(2, "1")});
    const StockResult posted = PostReceipt(db, first, kActor);
    ASSERT_TRUE(posted.ok);
    EXPECT_TRUE(posted.message.contains(QStringLiteral("3 行，2 种药品"))) << posted.message.toStdString();
    // A match needs both the same supplier and a non-empty note number.
    EXPECT_TRUE(earlierReceiptText(db, QStringLiteral("其他供应商"), first.noteNumber).isEmpty());
    EXPECT_TRUE(earlierReceiptText(db, first.supplier, QString()).isEmpty());
    // The supplier is compared after trimming spaces. The text names the earlier receipt's note
    // number and date.
    const QString earlier = earlierReceiptText(db, QStringLiteral(" 康美药业 "), first.noteNumber);
    EXPECT_TRUE(earlier.contains(first.noteNumber) && earlier.contains(QStringLiteral("2026-12-01")))
        << earlier.toStdString();

    const StockResult refused = PostReceipt(db, first, kActor);
    EXPECT_FALSE(refused.ok);
    // The refusal contains that same text, and no stock moves.
    EXPECT_TRUE(refused.message.contains(earlier)) << refused.message.toStdString();
    EXPECT_EQ(stockOf(1), dec("40"));
    // With again set, the same list posts a second time: 40 + 15 = 55.
    first.again = true;
    ASSERT_TRUE(PostReceipt(db, first, kActor).ok);
    EXPECT_EQ(stockOf(1), dec("55"));

    Receipt other = receipt({receiptLine(2, "1")});
    ASSERT_TRUE(PostReceipt(db, other, kActor).ok);
    const qint64 otherId = db.scalar(QStringLiteral("select max(ID) from 进货单")).toLongLong();
    ASSERT_TRUE(ReverseReceipt(db, otherId, kActor).ok);
    // A reversed receipt no longer counts as earlier, so the same list posts again without asking.
    EXPECT_TRUE(earlierReceiptText(db, other.supplier, other.noteNumber).isEmpty());
    EXPECT_TRUE(PostReceipt(db, other, kActor).ok);
    EXPECT_TRUE(findStockMismatches(db).isEmpty());
}

// 进货's drug box: letters are an input code ranked by the clinic's use, as
// in every line editor; anything else is a name, the exact name first.
TEST_P(StockDatabase, ReceivingLookupRanksByUseAndFindsNames)
{
    // 玉竹 and 远志 share the code YZ; 生姜 appears with two 规格 and shares SJ with 松节; 炙黄芪 contains 黄芪
    // in its name.
    db.execScript(QStringLiteral(
        "insert into 药品表 (ID, 类别ID, 药品名, 规格, 单位, 库存量, 输入码) values"
        " (10, '1', '玉竹', '', '克', 0, 'YZ'), (11, '1', '远志', '', '克', 0, 'YZ'),"
        " (12, '1', '炙黄芪', '', '克', 0, 'ZHQ'), (13, '1', '生姜', '饮片', '克', 0, 'SJ'),"
        " (14, '1', '生姜', '鲜', '克', 0, 'SJ'), (15, '1', '松节', '', '克', 0, 'SJ')"));
    DrugUseCounts uses;
    // Use counts rank drugs within a code: 远志 has 40 uses and 生姜 饮片 has 90.
    uses.add(QStringLiteral("远志"), QString(), QStringLiteral("克"), 40);
    uses.add(QStringLiteral("生姜"), QStringLiteral("饮片"), QStringLiteral("克"), 90);
    auto captions = [&](const QString& typed) {
        QStringList found;
        for (const InputCodeMatch& m : lookUpReceivingDrug(db, typed, uses))
            found << m.caption();
        return found.join(u'|');
    };
    // 远志's uses put it before the unused 玉竹.
    EXPECT_EQ(captions(QStringLiteral("yz")), QStringLiteral("远志|玉竹"));
    // A name held by more than one drug is captioned with its 规格 and unit; a name held by one drug
    // shows alone.
    EXPECT_EQ(captions(QStringLiteral("sj")), QStringLiteral("生姜,饮片,克|生姜,鲜,克|松节"));
    EXPECT_EQ(captions(QStringLiteral("远志")), QStringLiteral("远志"));
    // Text that is not letters searches names. The exact 黄芪 comes before 炙黄芪, which contains it.
    EXPECT_EQ(captions(QStringLiteral("黄芪")), QStringLiteral("黄芪|炙黄芪"));
    // Part of a name finds both 生姜 rows, but not 松节, whose name lacks it.
    EXPECT_EQ(captions(QStringLiteral("生")), QStringLiteral("生姜,饮片,克|生姜,鲜,克"));
    EXPECT_EQ(captions(QStringLiteral("50%")), QString());
}

// The ledger search for a drug lists that drug, not the drugs whose names
// contain its name; a part of a name still finds them all.
TEST_P(StockDatabase, LedgerSearchMatchesTheDrugNamed)
{
    // 炙黄芪 contains 黄芪 in its name, and the search must not confuse the two.
    addDrug(db, 12, "炙黄芪", "", "克", "8");
    auto drugsFound = [&](const QString& name) {
        QSet<QString> names;
        // Names are collected into a set, since each drug has several ledger rows.
        for (const Row& row : db.query(BuildStockLedgerQuery({{QStringLiteral("药品名"), name}})).rows)
            names.insert(row.text(QStringLiteral("药品名")));
        QStringList sorted(names.cbegin(), names.cend());
        sorted.sort();
        return sorted.join(u'|');
    };
    // An exact name lists only that drug.
    EXPECT_EQ(drugsFound(QStringLiteral("黄芪")), QStringLiteral("黄芪"));
    EXPECT_EQ(drugsFound(QStringLiteral("炙黄芪")), QStringLiteral("炙黄芪"));
    // Text that names no drug exactly matches every name containing it.
    EXPECT_EQ(drugsFound(QStringLiteral("芪")), QStringLiteral("炙黄芪|黄芪"));
    EXPECT_EQ(drugsFound(QStringLiteral("甘草")), QStringLiteral("甘草")); // both of its 规格
}

// Each StockDatabase test runs once for each engine that enginesUnderTest returns, named by
// engineName.
INSTANTIATE_TEST_SUITE_P(Engines, StockDatabase, ::testing::ValuesIn(enginesUnderTest()), engineName);

TEST(StockCommands, ReceiveWithAnUnknownDrugPostsNothingAndCheckStockReports)
{
    // Each command test works on its own file in a temporary directory, which is removed along
    // with dir.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OK.db"));
    {
        // The inner scope closes this connection before the command opens the file.
        Database db = createClinicDatabase(path);
        addDrug(db, 1, "当归", "", "克", "30");
    }
    const QString csv = dir.filePath(QStringLiteral("送货单.csv"));
    auto writeCsv = [&](const QString& rows) {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((QStringLiteral("药品名,规格,单位,数量,进价,批号,有效期\n") + rows).toUtf8());
    };
    // Input is an empty stream. The lambda returns the command's exit status and joins its
    // standard output and error.
    auto run = [](const QStringList& args, QString* output) {
        QString out, err, none;
        QTextStream in(&none), o(&out), e(&err);
        const int status = runAdminCommand(args, in, o, e);
        *output = out + err;
        return status;
    };
    QString output;
    writeCsv(QStringLiteral("当归,,克,10,0.5,A,2027-01-01\n川芎,,克,5,,,\n"));
    EXPECT_EQ(run({"receive", path, csv, "--supplier", "康美"}, &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("第 3 行"))) << output.toStdString();
    writeCsv(QStringLiteral("当归,,克,10,0.5,A,2027-01-01\n"));
    // --date and --note set the receipt's 日期 and 送货单号, which are read back below joined together.
    EXPECT_EQ(run({"receive", path, csv, "--date", "2026-12-02", "--note", "S-1"}, &output), 0) << output.toStdString();
    {
        Database db = Database::open(path);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 进货单")).toInt(), 1);
        EXPECT_EQ(db.scalar(QStringLiteral("select 日期 || 送货单号 from 进货单")).toString(),
            QStringLiteral("2026-12-02S-1"));
        // 30 opening plus the 10 received.
        EXPECT_EQ(db.scalar(QStringLiteral("select 库存量 from 药品表")).toDouble(), 40);
    }
    EXPECT_EQ(run({"check-stock", path}, &output), 0) << output.toStdString();
    {
        Database db = Database::open(path);
        // Changes the stock behind the ledger, so check-stock now names 当归 and exits 1.
        db.execute(QStringLiteral("update 药品表 set 库存量 = 7"));
    }
    EXPECT_EQ(run({"check-stock", path}, &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("当归"))) << output.toStdString();
}

// Hostile delivery lists: each is refused by `receive`, naming the line
// (and the byte, for a bad encoding), and posts nothing at all.
TEST(StockCommands, HostileDeliveryFilesPostNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OK.db"));
    {
        Database db = createClinicDatabase(path);
        addDrug(db, 1, "当归", "", "克", "30");
        addDrug(db, 2, "黄芪", "", "克", "25");
    }
    const QByteArray header = QStringLiteral("药品名,规格,单位,数量,进价,批号,有效期\n").toUtf8();
    const QByteArray good = QStringLiteral("当归,,克,10,0.5,A1,2027-01-01\n").toUtf8();
    QByteArray badByte = header + good + QStringLiteral("黄芪,,克,5,,B2,\n").toUtf8();
    badByte.insert(badByte.lastIndexOf(",B2") + 1, '\xFF'); // line 3, after "黄芪,,克,5,," (15 bytes)
    // The raw bytes begin a line whose first five fields are filled and whose sixth field, 批号,
    // then runs on for 10 MiB.
    QByteArray huge = header + "\xE5\xBD\x93\xE5\xBD\x92,,\xE5\x85\x8B,10,,";
    huge += QByteArray(10 * 1024 * 1024, 'X');
    huge += ",\n";
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString said; // part of the refusal
    };
    const QList<Case> cases{
        {"an unterminated quote", header + good + QStringLiteral("黄芪,,克,5,,\"B2,2027-01-01\n当归,,克,1,,,\n").toUtf8(),
            QStringLiteral("第 3 行")},
        {"text after a closing quote", header + QStringLiteral("当归,,克,10,,\"A\"1,\n").toUtf8(),
            QStringLiteral("第 2 行")},
        {"a comma outside quotes", header + good + QStringLiteral("黄芪,,克,1,000,,B2,\n").toUtf8(),
            QStringLiteral("第 3 行：有 8 个字段")},
        {"a quoted line break", header + QStringLiteral("当归,,克,10,,\"A\n1\",\n").toUtf8(), QStringLiteral("换行")},
        {"five decimals in 数量", header + QStringLiteral("当归,,克,1.23456,,,\n").toUtf8(),
            QStringLiteral("最多有4位小数")},
        {"five decimals in 进价", header + good + QStringLiteral("黄芪,,克,1,0.12345,,\n").toUtf8(),
            QStringLiteral("第 3 行：“进价”最多有4位小数")},
        {"a 10 MB 批号", huge, QStringLiteral("批号最多 50 个字")},
        {"a 51-character 批号", header + QStringLiteral("当归,,克,1,,%1,\n").arg(QString(51, u'B')).toUtf8(),
            QStringLiteral("批号最多 50 个字")},
        {"a UTF-8 file with one bad byte", badByte, QStringLiteral("第 3 行第 16 个字节（0xFF）")},
        {"bytes that are no text", header + QByteArray("\x80\x80\x80\n"), QStringLiteral("第 2 行第 1 个字节")},
        {"the wrong header", QStringLiteral("名称,数量\n当归,1\n").toUtf8(), QStringLiteral("第一行必须是")},
        {"an empty file", QByteArray(), QStringLiteral("文件是空的")},
        {"only the header", header, QStringLiteral("没有药品")},
        {"a quantity of zero", header + QStringLiteral("当归,,克,0,,,\n").toUtf8(), QStringLiteral("大于 0")},
        {"a negative price", header + QStringLiteral("当归,,克,1,-0.5,,\n").toUtf8(), QStringLiteral("进价不能小于 0")},
    };
    const QString csv = dir.filePath(QStringLiteral("送货单.csv"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile file(csv);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.bytes);
        }
        QString out, err, none;
        QTextStream in(&none), o(&out), e(&err);
        // Each file is refused with status 1.
        EXPECT_EQ(runAdminCommand({"receive", path, csv, "--note", "S-1"}, in, o, e), 1);
        e.flush();
        EXPECT_TRUE(err.contains(c.said)) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("没有入库任何药品"))) << err.toStdString();
        Database db = Database::open(path);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 进货单")).toInt(), 0);
        // Only the two opening rows from addDrug remain, and the stock stays at 30 + 25.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 库存流水")).toInt(), 2);
        EXPECT_EQ(db.scalar(QStringLiteral("select sum(库存量) from 药品表")).toDouble(), 55);
    }
}

// The same delivery list posted twice is refused the second time unless
// --again; the summary counts lines and drugs.
TEST(StockCommands, RepeatedDeliveryNeedsAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OK.db"));
    {
        Database db = createClinicDatabase(path);
        addDrug(db, 1, "当归", "", "克", "30");
    }
    const QString csv = dir.filePath(QStringLiteral("送货单.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A GBK file with CRLF line ends: two lines of the same drug, 当归.
        file.write(encodeGbk(QStringLiteral("药品名,规格,单位,数量,进价,批号,有效期\r\n当归,,克,10,,A,\r\n当归,,克,5,,B,\r\n")));
    }
    auto run = [&](const QStringList& extra, QString* output) {
        QString out, err, none;
        QTextStream in(&none), o(&out), e(&err);
        // Every run uses the same supplier and note S-9, so the second run repeats the first.
        const int status = runAdminCommand(QStringList{"receive", path, csv, "--supplier", "康美", "--note", "S-9"} + extra, in, o, e);
        o.flush();
        e.flush();
        *output = out + err;
        return status;
    };
    QString output;
    ASSERT_EQ(run({}, &output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("入库完成：2 行，1 种药品"))) << output.toStdString();
    // Refused with status 1, naming the earlier note number and --again as the way to post the
    // list anyway.
    EXPECT_EQ(run({}, &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("S-9")) && output.contains(QStringLiteral("--again"))) << output.toStdString();
    EXPECT_EQ(run({"--again"}, &output), 0) << output.toStdString();
    // --date given last with no value is a usage error with status 2, and it posts nothing.
    EXPECT_EQ(run({"--again", "--date"}, &output), 2); // an option without its value
    Database db = Database::open(path);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 进货单")).toInt(), 2);
    // 30 plus 15 from each of the two runs that posted.
    EXPECT_EQ(db.scalar(QStringLiteral("select 库存量 from 药品表")).toDouble(), 60);
}

// An older file without the ledger gains it when opened: one 期初 row per
// drug with its stock, even when two programs open it at once.
TEST(StockLedgerUpgrade, OldFileGetsOneOpeningRowPerDrugEvenOpenedTwiceAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OK.db"));
    {
        Database db = createClinicDatabase(path);
        // Dropping these tables leaves the file without the ledger.
        for (const char* table : {"库存流水", "进货单", "进货明细", "盘点单", "盘点明细", "药品库存下限"})
            db.execScript(QStringLiteral("drop table %1").arg(QString::fromUtf8(table)));
        db.execScript(
            "insert into 药品表 (ID, 药品名, 库存量) values (1, '黄芪', 25.5), (2, '当归', null), (3, '甘草', 0.0001)");
        EXPECT_TRUE(checkClinicDatabase(db).isEmpty()); // the previous schema is upgradable, not damaged
    }
    // The child opens the file, and so upgrades it, at the same time as the parent. It exits with
    // 1 if opening throws.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            openClinicDatabase(path);
        } catch (...) {
            _exit(1);
        }
        // _exit ends the child without running the test framework's teardown a second time.
        _exit(0);
    }
    Database db = openClinicDatabase(path);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Upgrading again must not add more opening rows.
    upgradeClinicSchema(db);
    for (const char* table : {"库存流水", "进货单", "进货明细", "盘点单", "盘点明细", "药品库存下限"})
        EXPECT_FALSE(db.tableColumns(QString::fromUtf8(table)).isEmpty()) << table;
    // Three rows, one per drug, even though two processes opened the file and the upgrade ran once
    // more.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 库存流水 where 类型='期初'")).toInt(), 3);
    EXPECT_TRUE(findStockMismatches(db).isEmpty());
}

// A backup made before the ledger still restores, and comes back with it.
TEST(StockLedgerUpgrade, BackupFromBeforeTheLedgerRestoresAndGainsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OK.db"));
    const QString backup = dir.filePath(QStringLiteral("旧备份.db"));
    {
        Database db = createClinicDatabase(path);
        addDrug(db, 1, "黄芪", "", "克", "25");
        Database old = createClinicDatabase(backup);
        for (const char* table : {"库存流水", "进货单", "进货明细", "盘点单", "盘点明细", "药品库存下限"})
            old.execScript(QStringLiteral("drop table %1").arg(QString::fromUtf8(table)));
        old.execScript("insert into 药品表 (ID, 药品名, 库存量) values (1, '黄芪', 7), (2, '当归', 9)");
        // Leaves the backup as a single file with no write-ahead log beside it.
        old.execScript("PRAGMA journal_mode=DELETE");
    }
    // The preview accepts a backup that lacks the ledger tables.
    const clinic::RestorePreview preview = clinic::InspectRestore(backup, path);
    EXPECT_TRUE(preview.problems.isEmpty()) << preview.problems.join(u'\n').toStdString();
    const clinic::RestoreResult result
        = clinic::RestoreDatabase(backup, path, QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    ASSERT_EQ(result.error, QString());
    Database db = Database::open(path);
    // One opening row for each of the backup's two drugs.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 库存流水 where 类型='期初'")).toInt(), 2);
    EXPECT_TRUE(findStockMismatches(db).isEmpty());
    EXPECT_FALSE(db.tableColumns(QStringLiteral("进货单")).isEmpty());
}

// Two programs deducting and receiving at once: every change is in the
// ledger, and the ledger adds up.
class StockLedgerRace : public ::testing::TestWithParam<TestEngine>
{ };

TEST_P(StockLedgerRace, TwoProcessesKeepTheLedgerAddingUp)
{
    REQUIRE_ENGINE(GetParam());
    const FreshClinicDatabase fresh(GetParam());
    const QString path = fresh.location();
    {
        Database db = fresh.open();
        addDrug(db, 1, "黄芪", "", "克", "150");
        syncIdCounters(db);
    }
    // Each worker makes 60 changes on its own connection and counts the ones that succeed.
    const auto work = [&](bool receives) {
        Database db = Database::open(path);
        int ok = 0;
        for (int i = 0; i < 60; ++i) {
            // The receiving worker posts 2.5 on every third step, 20 receipts in all; its other 40
            // steps deduct.
            if (receives && i % 3 == 0) {
                ReceiptLine l;
                l.drugId = 1;
                l.quantity = dec("2.5");
                // The supplier and note number are empty, so these receipts are not refused as
                // repeats of one another.
                ok += PostReceipt(db, {QString(), QStringLiteral("2026-12-01"), QString(), {l}}, kActor).ok ? 1 : 0;
            } else {
                // The 100 deductions of 1.25 take 125 from 150 in all. So even if every deduction
                // ran before any receipt, stock never falls below zero, and all 120 changes can
                // succeed.
                ok += DeductStock(db, {line("黄芪", "", "克", "1.25")}, 1, QString(), kActor).ok ? 1 : 0;
            }
        }
        return ok;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit status whether all 60 of its changes succeeded.
    if (child == 0)
        _exit(work(true) == 60 ? 0 : 1);
    EXPECT_EQ(work(false), 60);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Database db = Database::open(path);
    EXPECT_TRUE(findStockMismatches(db).isEmpty());
    // One 入库 row for each of the child's 20 receipts.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 库存流水 where 类型='入库'")).toInt(), 20);
}

// Runs the race once per engine.
INSTANTIATE_TEST_SUITE_P(Engines, StockLedgerRace, ::testing::ValuesIn(enginesUnderTest()), engineName);

} // namespace
