// The dispensary's stock windows: a delivery typed at the keyboard and
// posted, a stocktake refused over a stock changed meanwhile (the counts
// stay), and the reminder's two lists.
#include "CatalogTestHelpers.h"
#include "GuiTestSupport.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/TDM.h"
#include "clinic/prescription/SaveOps.h"
#include "clinic/stock/ReceivingWindow.h"
#include "clinic/stock/StockReminderWindow.h"
#include "clinic/stock/StocktakeWindow.h"
#include "platform/widgets/Messages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

class TestStockWindows : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempClinicFolder> m_folder;
    std::unique_ptr<TDM> m_dm;

    QString ledgerOf(const QString& name)
    {
        QStringList rows;
        const RowSet found = m_folder->open().query(
            "select a.类型, a.变动量, a.变动后库存 from 库存流水 a join 药品表 b on b.ID=a.药品ID where b.药品名=? order by a.ID",
            {name});
        for (const Row& row : found.rows)
            rows << QStringLiteral("%1 %2 %3")
                        .arg(row.text("类型"), valueDecimal(row.value("变动量")).toString(),
                            valueDecimal(row.value("变动后库存")).toString());
        return rows.join(u';');
    }

private slots:
    void init()
    {
        m_folder = startClinicTest();
        Database db = m_folder->open();
        db.execScript(
            "insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '中药', '补益药'), (2, '中药', '解表药');"
            "insert into 药品表 (ID, 类别ID, 药品名, 规格, 单位, 买入单价, 库存量, 输入码) values"
            " (1, '1', '黄芪', '', '克', 0.1, 25, 'HQ'), (2, '1', '当归', '', '克', 0.2, 30, 'DG'),"
            " (3, '2', '麻黄', '', '克', 0.3, 10, 'MH');"
            "insert into 库存流水 (药品ID, 时间, 类型, 变动量, 变动后库存) values"
            " (1, '2026-01-01 08:00:00', '期初', 25, 25), (2, '2026-01-01 08:00:00', '期初', 30, 30),"
            " (3, '2026-01-01 08:00:00', '期初', 10, 10);");
        m_dm = std::make_unique<TDM>(kClinicDatabaseFile);
    }

    void cleanup()
    {
        QCOMPARE(pendingModalHandlers(), 0);
        m_dm.reset();
        m_folder.reset();
    }

    // A line is the code, Enter, the quantity, Enter, the price, Enter, the
    // batch, Enter, the expiry, Enter; 入库 posts the delivery whole.
    void aDeliveryIsTypedAtTheKeyboardAndPosted()
    {
        ReceivingWindow window;
        window.setToday(QDate(2026, 12, 1));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        child<QLineEdit>(&window, "edtSupplier")->setText("康美药业");
        auto* drug = child<QLineEdit>(&window, "edtDrug");
        drug->setFocus();
        QTest::keyClicks(drug, "hq");
        QTest::keyClick(drug, Qt::Key_Return);
        auto* quantity = child<QLineEdit>(&window, "edtQuantity");
        QVERIFY(quantity->hasFocus());
        QCOMPARE(child<QLineEdit>(&window, "edtPrice")->text(), QString("0.1")); // the drug's 买入单价
        QTest::keyClicks(quantity, "500");
        QTest::keyClick(quantity, Qt::Key_Return);
        auto* price = child<QLineEdit>(&window, "edtPrice");
        price->selectAll();
        QTest::keyClicks(price, "0.12");
        QTest::keyClick(price, Qt::Key_Return);
        QTest::keyClicks(child<QLineEdit>(&window, "edtBatch"), "B2026");
        QTest::keyClick(child<QLineEdit>(&window, "edtBatch"), Qt::Key_Return);
        QTest::keyClicks(child<QLineEdit>(&window, "edtExpiry"), "2028-06-30");
        QTest::keyClick(child<QLineEdit>(&window, "edtExpiry"), Qt::Key_Return);
        QCOMPARE(window.lines().size(), 1);
        QVERIFY(drug->hasFocus());
        QVERIFY(drug->text().isEmpty());
        QCOMPARE(Messages::shown().size(), 0);

        // A second line with a quantity that is no number is refused and not added.
        QTest::keyClicks(drug, "dg");
        QTest::keyClick(drug, Qt::Key_Return);
        QTest::keyClicks(quantity, "1,5");
        QTest::keyClick(quantity, Qt::Key_Return);
        QTest::keyClick(price, Qt::Key_Return);
        QTest::keyClick(child<QLineEdit>(&window, "edtBatch"), Qt::Key_Return);
        QTest::keyClick(child<QLineEdit>(&window, "edtExpiry"), Qt::Key_Return);
        QCOMPARE(window.lines().size(), 1);
        QVERIFY(Messages::lastShown().has_value());
        QVERIFY(quantity->hasFocus());

        click(&window, "btnPost");
        QCOMPARE(ledgerOf("黄芪"), QString("期初 25 25;入库 500 525"));
        const Row head = m_folder->open().query("select 供应商, 日期 from 进货单").firstOrEmpty();
        QCOMPARE(head.text("供应商"), QString("康美药业"));
        QCOMPARE(head.text("日期"), QString("2026-12-01"));
        QCOMPARE(valueDecimal(m_folder->open().scalar("select 买入单价 from 药品表 where ID=1")).toString(),
            QString("0.12"));
        QVERIFY(window.lines().isEmpty());
    }

    void aStocktakeOverAStockChangedMeanwhileIsRefusedAndTheCountsStay()
    {
        StocktakeWindow window;
        auto* category = child<QComboBox>(&window, "cmbCategory");
        category->setCurrentIndex(category->findData(QString("1")));
        click(&window, "btnLoad");
        QTableWidget* sheet = window.sheet();
        QCOMPARE(sheet->rowCount(), 2); // 当归, 黄芪
        QCOMPARE(sheet->item(0, 0)->text(), QString("当归"));
        sheet->item(0, 4)->setText("28");
        QCOMPARE(sheet->item(0, 5)->text(), QString("-2"));
        sheet->item(1, 4)->setText("25");
        {
            Database db = m_folder->open(); // a deduction in another window
            PrescriptionLine line;
            line.name = "当归";
            line.unit = "克";
            line.quantity = Decimal4::fromInteger(3);
            QVERIFY(DeductStock(db, {line}, 1).ok);
        }
        click(&window, "btnPost");
        QVERIFY(Messages::lastShown()->text.contains(staleRowMessage()));
        QCOMPARE(sheet->item(0, 4)->text(), QString("28"));
        QCOMPARE(ledgerOf("当归"), QString("期初 30 30;扣减 -3 27"));

        click(&window, "btnLoad"); // read again, count again
        sheet->item(0, 4)->setText("26.5");
        click(&window, "btnPost");
        QCOMPARE(ledgerOf("当归"), QString("期初 30 30;扣减 -3 27;盘点 -0.5 26.5"));
        QCOMPARE(ledgerOf("黄芪"), QString("期初 25 25")); // not counted this time
    }

    void theReminderListsShortDrugsAndBatchesNearTheirEnd()
    {
        Database db = m_folder->open();
        db.execScript("insert into 药品库存下限 (药品ID, 最低库存) values (1, 30), (2, 5);"
                      "insert into 进货单 (ID, 日期, 时间) values (1, '2026-01-01', '2026-01-01 08:00:00');"
                      "insert into 进货明细 (进货单ID, 药品ID, 药品名, 数量, 批号, 有效期) values"
                      " (1, 2, '当归', 10, 'A1', '2027-01-20'), (1, 3, '麻黄', 10, 'A2', '2027-06-01');");
        StockReminderWindow window;
        QVERIFY(window.load(QDate(2026, 12, 1)));
        auto* low = child<QTableWidget>(&window, "tblLowStock");
        QCOMPARE(low->rowCount(), 1);
        QCOMPARE(low->item(0, 0)->text(), QString("黄芪"));
        auto* expiring = child<QTableWidget>(&window, "tblExpiring");
        QCOMPARE(expiring->rowCount(), 1);
        QCOMPARE(expiring->item(0, 2)->text(), QString("A1"));
        db.execute("update 药品表 set 库存量 = 0 where ID = 2"); // nothing left of that batch's drug
        db.execute("delete from 药品库存下限");
        QVERIFY(!window.load(QDate(2026, 12, 1)));
    }
};

QTEST_MAIN(TestStockWindows)
#include "StockWindowsTest.moc"
