#include "clinic/admin/AdminCommands.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/maintenance/BackupOps.h"
#include "clinic/prescription/SaveOps.h"
#include "clinic/stock/ReceivingOps.h"
#include "clinic/stock/StocktakeOps.h"
#include "platform/data/DataSet.h"
#include "platform/text/TextCodec.h"
#include "tests/support/ClinicTestDatabases.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

namespace {

Decimal4 dec(const char* text)
{
    return *Decimal4::parse(QString::fromLatin1(text));
}

const StockActor kActor{QStringLiteral("王药师"), QDateTime(QDate(2026, 12, 1), QTime(9, 30))};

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
    db.execute(
        QStringLiteral(
            "insert into 药品表 (ID, 类别ID, 药品名, 规格, 单位, 买入单价, 库存量) values (?, '1', ?, ?, ?, 0.1, ?)"),
        {id, name, grade, unit, dec(stock).toDouble()});
    recordStockChange(db, id, StockChangeKind::Opening, dec(stock), dec(stock), QString(), kActor);
}

ReceiptLine receiptLine(qint64 drugId, const char* quantity, std::optional<Decimal4> price = std::nullopt,
    const QString& expiry = QString())
{
    ReceiptLine l;
    l.drugId = drugId;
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
        db = fresh->open();
        db.execScript("insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '中药', '补益药')");
        addDrug(db, 1, "黄芪", "", "克", "25");
        addDrug(db, 2, "当归", "", "克", "30");
        addDrug(db, 3, "甘草", "片", "克", "100");
        addDrug(db, 4, "甘草", "粉", "克", "100");
        syncIdCounters(db);
    }

    Decimal4 stockOf(int id)
    {
        return valueDecimal(db.scalar(QStringLiteral("select 库存量 from 药品表 where ID=?"), {id}));
    }
    int ledgerRows(const QString& kind = QString())
    {
        return db
            .scalar(kind.isEmpty() ? QStringLiteral("select count(*) from 库存流水")
                                   : QStringLiteral("select count(*) from 库存流水 where 类型=?"),
                kind.isEmpty() ? QList<QVariant>{} : QList<QVariant>{kind})
            .toInt();
    }
    Receipt receipt(QList<ReceiptLine> lines)
    {
        return {QStringLiteral("康美药业"), QStringLiteral("2026-12-01"), QStringLiteral("NO-7"), std::move(lines)};
    }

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
                drugs.setAfterWrite([](Database& d, const DataSet& rows, const Row* before) {
                    recordDrugRowStock(d, rows, before, kActor);
                });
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
                drugs.append();
                drugs.setValue(QStringLiteral("药品名"), QStringLiteral("干姜"));
                drugs.setValue(QStringLiteral("库存量"), 12);
                drugs.post();
            },
            1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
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
    EXPECT_EQ(deducted.text(QStringLiteral("时间")), QStringLiteral("2026-12-01 09:30:00"));
}

TEST_P(StockDatabase, CheckFindsAStockChangedBehindTheLedgerExactly)
{
    EXPECT_TRUE(findStockMismatches(db).isEmpty());
    // 0.1 + 0.2 in reals is not 0.3; in the ledger's fixed point it is.
    ASSERT_TRUE(PostReceipt(db, receipt({receiptLine(1, "0.1"), receiptLine(1, "0.2")}), kActor).ok);
    EXPECT_TRUE(findStockMismatches(db).isEmpty());
    db.execute(QStringLiteral("update 药品表 set 库存量 = 库存量 + 0.0001 where ID = 2"));
    const QList<StockMismatch> found = findStockMismatches(db);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].drugId, 2);
    EXPECT_EQ(found[0].stock, dec("30.0001"));
    EXPECT_EQ(found[0].ledgerSum, dec("30"));
}

TEST_P(StockDatabase, ReceiptSetsLatestPriceAndBadReceiptsPostNothing)
{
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
    for (const Receipt& bad : {zero, badDate, badExpiry, deletedDrug, receipt({})})
        EXPECT_FALSE(PostReceipt(db, bad, kActor).ok);
    EXPECT_EQ(ledgerRows(), rows);
    EXPECT_EQ(stockOf(2), dec("30")); // the deleted drug's line undid the whole delivery
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 进货单")).toInt(), 1);
}

TEST_P(StockDatabase, ReversalBelowZeroIsRefusedNamingTheDrugsAndOnlyOnceOtherwise)
{
    const StockResult posted
        = PostReceipt(db, receipt({receiptLine(1, "10", dec("0.2")), receiptLine(3, "10")}), kActor);
    ASSERT_TRUE(posted.ok);
    ASSERT_TRUE(DeductStock(db, {line("甘草", "片", "克", "105")}, 1, QString(), kActor).ok); // 110 → 5
    const StockResult refused = ReverseReceipt(db, posted.id, kActor);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("甘草（片）"))) << refused.message.toStdString();
    EXPECT_FALSE(refused.message.contains(QStringLiteral("黄芪")));
    EXPECT_EQ(stockOf(1), dec("35")); // nothing taken back
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 进货单")).toInt(), 1);

    ASSERT_TRUE(PostReceipt(db, receipt({receiptLine(3, "5")}), kActor).ok);
    const StockResult reversed = ReverseReceipt(db, posted.id, kActor);
    ASSERT_TRUE(reversed.ok) << reversed.message.toStdString();
    EXPECT_EQ(valueDecimal(db.scalar(QStringLiteral("select 买入单价 from 药品表 where ID=1"))), dec("0.2"));
    EXPECT_FALSE(ReverseReceipt(db, posted.id, kActor).ok);   // already reversed
    EXPECT_FALSE(ReverseReceipt(db, reversed.id, kActor).ok); // a reversal itself
    EXPECT_TRUE(findStockMismatches(db).isEmpty());
}

TEST_P(StockDatabase, StocktakeOverAStockChangedMeanwhileIsRefused)
{
    QList<StocktakeLine> sheet = loadStocktakeSheet(db, QStringLiteral("1"));
    for (StocktakeLine& l : sheet)
        l.counted = dec("20");
    ASSERT_TRUE(DeductStock(db, {line("当归", "", "克", "3")}, 1, QString(), kActor).ok); // after the sheet was read
    const int rows = ledgerRows();
    const StockResult result = PostStocktake(db, QStringLiteral("1"), sheet, kActor);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QStringLiteral("当归"))) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(staleRowMessage()));
    EXPECT_EQ(ledgerRows(), rows);
    EXPECT_EQ(stockOf(1), dec("25"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 盘点单")).toInt(), 0);
}

TEST_P(StockDatabase, CsvImportMatchesEachRowToOneDrugOrPostsNothing)
{
    db.execute(QStringLiteral("insert into 药品表 (ID, 药品名, 规格, 单位, 库存量) values (5, '黄芪', '', '克', 0)"));
    recordStockChange(db, 5, StockChangeKind::Opening, Decimal4(), Decimal4(), QString(), kActor);
    const QString header = QStringLiteral("药品名,规格,单位,数量,进价,批号,有效期\n");
    struct Case
    {
        const char* what;
        QString rows;
        QString error; // empty: reads
    };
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
        if (c.error.isEmpty()) {
            EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
            ASSERT_EQ(read.lines.size(), 2);
            EXPECT_EQ(read.lines[1].drugId, 4);
            EXPECT_EQ(read.lines[1].quantity, dec("1.5"));
            EXPECT_FALSE(read.lines[1].price.has_value());
        } else {
            EXPECT_TRUE(read.error.contains(c.error)) << read.error.toStdString();
            EXPECT_TRUE(read.lines.isEmpty());
        }
    }
    // A GBK file from a Chinese spreadsheet reads the same.
    const ReceiptImport gbk
        = readReceiptCsv(db, encodeGbk(header + QStringLiteral("当归,,克,100,0.45,A1,2027-06-30\r\n")));
    EXPECT_TRUE(gbk.error.isEmpty()) << gbk.error.toStdString();
    EXPECT_EQ(gbk.lines.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, StockDatabase, ::testing::ValuesIn(enginesUnderTest()), engineName);

TEST(StockCommands, ReceiveWithAnUnknownDrugPostsNothingAndCheckStockReports)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OK.db"));
    {
        Database db = createClinicDatabase(path);
        addDrug(db, 1, "当归", "", "克", "30");
    }
    const QString csv = dir.filePath(QStringLiteral("送货单.csv"));
    auto writeCsv = [&](const QString& rows) {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((QStringLiteral("药品名,规格,单位,数量,进价,批号,有效期\n") + rows).toUtf8());
    };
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
    EXPECT_EQ(run({"receive", path, csv, "--date", "2026-12-02", "--note", "S-1"}, &output), 0) << output.toStdString();
    {
        Database db = Database::open(path);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 进货单")).toInt(), 1);
        EXPECT_EQ(db.scalar(QStringLiteral("select 日期 || 送货单号 from 进货单")).toString(),
            QStringLiteral("2026-12-02S-1"));
        EXPECT_EQ(db.scalar(QStringLiteral("select 库存量 from 药品表")).toDouble(), 40);
    }
    EXPECT_EQ(run({"check-stock", path}, &output), 0) << output.toStdString();
    {
        Database db = Database::open(path);
        db.execute(QStringLiteral("update 药品表 set 库存量 = 7"));
    }
    EXPECT_EQ(run({"check-stock", path}, &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("当归"))) << output.toStdString();
}

// An older file without the ledger gains it when opened: one 期初 row per
// drug with its stock, even when two programs open it at once.
TEST(StockLedgerUpgrade, OldFileGetsOneOpeningRowPerDrugEvenOpenedTwiceAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OK.db"));
    {
        Database db = createClinicDatabase(path);
        for (const char* table : {"库存流水", "进货单", "进货明细", "盘点单", "盘点明细", "药品库存下限"})
            db.execScript(QStringLiteral("drop table %1").arg(QString::fromUtf8(table)));
        db.execScript(
            "insert into 药品表 (ID, 药品名, 库存量) values (1, '黄芪', 25.5), (2, '当归', null), (3, '甘草', 0.0001)");
        EXPECT_TRUE(checkClinicDatabase(db).isEmpty()); // the previous schema is upgradable, not damaged
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            openClinicDatabase(path);
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    Database db = openClinicDatabase(path);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    upgradeClinicSchema(db);
    for (const char* table : {"库存流水", "进货单", "进货明细", "盘点单", "盘点明细", "药品库存下限"})
        EXPECT_FALSE(db.tableColumns(QString::fromUtf8(table)).isEmpty()) << table;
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
        old.execScript("PRAGMA journal_mode=DELETE");
    }
    const clinic::RestorePreview preview = clinic::InspectRestore(backup, path);
    EXPECT_TRUE(preview.problems.isEmpty()) << preview.problems.join(u'\n').toStdString();
    const clinic::RestoreResult result
        = clinic::RestoreDatabase(backup, path, QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    ASSERT_EQ(result.error, QString());
    Database db = Database::open(path);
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
    const auto work = [&](bool receives) {
        Database db = Database::open(path);
        int ok = 0;
        for (int i = 0; i < 60; ++i) {
            if (receives && i % 3 == 0) {
                ReceiptLine l;
                l.drugId = 1;
                l.quantity = dec("2.5");
                ok += PostReceipt(db, {QString(), QStringLiteral("2026-12-01"), QString(), {l}}, kActor).ok ? 1 : 0;
            } else {
                ok += DeductStock(db, {line("黄芪", "", "克", "1.25")}, 1, QString(), kActor).ok ? 1 : 0;
            }
        }
        return ok;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(work(true) == 60 ? 0 : 1);
    EXPECT_EQ(work(false), 60);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Database db = Database::open(path);
    EXPECT_TRUE(findStockMismatches(db).isEmpty());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 库存流水 where 类型='入库'")).toInt(), 20);
}

INSTANTIATE_TEST_SUITE_P(Engines, StockLedgerRace, ::testing::ValuesIn(enginesUnderTest()), engineName);

} // namespace
