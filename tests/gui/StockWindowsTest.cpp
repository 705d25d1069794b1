// The dispensary's stock windows: a delivery typed at the keyboard and
// posted, the drug box's ranked choice list that never takes a grade nobody
// picked, a name typed, Tab over the date, a repeated delivery asked about,
// a hostile delivery file refused; a stocktake typed down its column, asked
// about before it is saved, and refused over a stock changed meanwhile (the
// counts stay); and the reminder's two lists.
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
#include <QDateEdit>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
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
        Messages::setNextAnswer(QMessageBox::Yes);
        click(&window, "btnPost");
        QVERIFY(Messages::lastShown()->text.contains(staleRowMessage()));
        QCOMPARE(sheet->item(0, 4)->text(), QString("28"));
        QCOMPARE(ledgerOf("当归"), QString("期初 30 30;扣减 -3 27"));

        click(&window, "btnLoad"); // read again, count again
        sheet->item(0, 4)->setText("26.5");
        Messages::setNextAnswer(QMessageBox::Yes);
        click(&window, "btnPost");
        QCOMPARE(ledgerOf("当归"), QString("期初 30 30;扣减 -3 27;盘点 -0.5 26.5"));
        QCOMPARE(ledgerOf("黄芪"), QString("期初 25 25")); // not counted this time
    }

    // The choice list ranks as the doctor's does (by the year's use); on a
    // drug with several grades, Enter alone never takes one: it narrows the
    // list to the grades, none chosen, and Down then Enter takes the one picked.
    void theDrugBoxRanksByUseAndNeverTakesAnUnpickedGrade()
    {
        m_folder->open().execScript(
            "insert into 药品表 (ID, 类别ID, 药品名, 规格, 单位, 买入单价, 库存量, 输入码) values"
            " (4, '1', '松节', '', '克', 0.1, 5, 'SJ'), (5, '1', '生姜', '鲜', '克', 0.1, 0, 'SJ'),"
            " (6, '1', '生姜', '饮片', '克', 0.1, 300, 'SJ'), (7, '1', '远志', '', '克', 0.1, 40, 'YZ'),"
            " (8, '1', '玉竹', '', '克', 0.1, 40, 'YZ');"
            "insert into 药方主表 (ID, 单据号, 日期, 剂数) values (1, 'C1', '2026-11-02 10:00', 1);"
            "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量) values ('1', '生姜', '饮片', '克', 9),"
            " ('1', '远志', '', '克', 6), ('1', '生姜', '饮片', '克', 3);");
        ReceivingWindow window;
        window.setToday(QDate(2026, 12, 1));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.useCountsReady());
        auto* drug = child<QLineEdit>(&window, "edtDrug");
        auto* quantity = child<QLineEdit>(&window, "edtQuantity");
        auto* label = child<QLabel>(&window, "lblDrug");
        drug->setFocus();
        QTest::keyClicks(drug, "yz");
        QCOMPARE(window.choiceCaptions().value(0), QString("远志"));
        QTest::keyClick(drug, Qt::Key_Escape);
        drug->clear();

        QTest::keyClicks(drug, "sj");
        // A drug's grades stand together in the list, as in the prescription's.
        QCOMPARE(window.choiceCaptions(), QStringList({"生姜,饮片,克", "生姜,鲜,克", "松节"}));
        QTest::keyClick(drug, Qt::Key_Return);
        QVERIFY(!quantity->hasFocus()); // nothing taken
        QCOMPARE(window.choiceCaptions(), QStringList({"生姜,饮片,克", "生姜,鲜,克"}));
        QCOMPARE(window.chosenChoice(), -1);
        QVERIFY2(label->text().contains("规格"), qPrintable(label->text()));
        QTest::keyClick(drug, Qt::Key_Return); // still nothing
        QVERIFY(!quantity->hasFocus());
        QTest::keyClick(drug, Qt::Key_Down);
        QTest::keyClick(drug, Qt::Key_Down);
        QCOMPARE(window.chosenChoice(), 1);
        QTest::keyClick(drug, Qt::Key_Return);
        QVERIFY(quantity->hasFocus());
        QVERIFY2(label->text().contains("鲜"), qPrintable(label->text()));

        // A drug with one grade is taken by Enter; a name is found as a name.
        drug->setFocus();
        drug->selectAll();
        QInputMethodEvent typedName;
        typedName.setCommitString("远志");
        QApplication::sendEvent(drug, &typedName);
        QCOMPARE(window.choiceCaptions(), QStringList({"远志"}));
        QTest::keyClick(drug, Qt::Key_Return);
        QVERIFY(quantity->hasFocus());
        QVERIFY2(label->text().startsWith("远志"), qPrintable(label->text()));
        QTest::keyClicks(quantity, "100");
        QTest::keyClick(quantity, Qt::Key_Return);
        QTest::keyClick(child<QLineEdit>(&window, "edtPrice"), Qt::Key_Return);
        QTest::keyClick(child<QLineEdit>(&window, "edtBatch"), Qt::Key_Return);
        QTest::keyClick(child<QLineEdit>(&window, "edtExpiry"), Qt::Key_Return);
        QCOMPARE(window.lines().size(), 1);
        QCOMPARE(window.lines()[0].drugId, qint64(7));

        QInputMethodEvent unknown;
        unknown.setCommitString("没有的药");
        QApplication::sendEvent(drug, &unknown);
        QTest::keyClick(drug, Qt::Key_Return);
        QVERIFY(Messages::lastShown()->text.contains("没有找到“没有的药”"));
    }

    // Tab from 供应商 lands on the date and the next Tab leaves it, without
    // walking its year, month and day; the date stays as it was.
    void tabLeavesTheDateInOneStep()
    {
        ReceivingWindow window;
        window.setToday(QDate(2026, 12, 1));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* supplier = child<QLineEdit>(&window, "edtSupplier");
        auto* date = child<QDateEdit>(&window, "dateEdit");
        supplier->setFocus();
        QTest::keyClick(supplier, Qt::Key_Tab);
        QVERIFY(date->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(child<QLineEdit>(&window, "edtNote")->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), "2026");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(date->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(supplier->hasFocus());
        QCOMPARE(date->date(), QDate(2026, 12, 1));
        QCOMPARE(child<QLineEdit>(&window, "edtNote")->text(), QString("2026"));
        QVERIFY(child<QLabel>(&window, "lblDateNote")->text().isEmpty());
        date->setDate(QDate(2026, 2, 2));
        QCOMPARE(child<QLabel>(&window, "lblDateNote")->text(), QString("不是今天"));
    }

    // The same 送货单号 and 供应商 again asks first, 否 by default; a hostile
    // delivery file is refused naming its line and adds no lines.
    void aRepeatedDeliveryAsksAndAHostileFileIsRefused()
    {
        ReceivingWindow window;
        window.setToday(QDate(2026, 12, 1));
        auto post = [&] {
            child<QLineEdit>(&window, "edtSupplier")->setText("康美药业");
            child<QLineEdit>(&window, "edtNote")->setText("KM-7");
            ReceiptLine line;
            line.drugId = 1;
            line.name = "黄芪";
            line.unit = "克";
            line.quantity = Decimal4::fromInteger(10);
            window.addLine(line);
            click(&window, "btnPost");
        };
        auto receipts = [&] { return m_folder->open().scalar("select count(*) from 进货单").toInt(); };
        post();
        QCOMPARE(receipts(), 1);
        QVERIFY(Messages::lastShown()->text.contains("1 行，1 种药品"));
        Messages::clearShown();
        post(); // unanswered: 否
        const Messages::Shown asked = Messages::shown().value(0);
        QCOMPARE(asked.kind, Messages::Kind::Question);
        QCOMPARE(asked.defaultButton, QMessageBox::No);
        QVERIFY2(asked.text.contains("KM-7") && asked.text.contains("2026-12-01"), qPrintable(asked.text));
        QCOMPARE(receipts(), 1);
        QCOMPARE(window.lines().size(), 1); // the delivery stays as typed
        Messages::setNextAnswer(QMessageBox::Yes);
        click(&window, "btnPost");
        QCOMPARE(receipts(), 2);
        QCOMPARE(ledgerOf("黄芪"), QString("期初 25 25;入库 10 35;入库 10 45"));

        const QString file = m_folder->path() + "/送货单.csv";
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write(QString("药品名,规格,单位,数量,进价,批号,有效期\n当归,,克,10,,A1,\n黄芪,,克,1.23456,,B2,\n").toUtf8());
        csv.close();
        Messages::setNextFileName(file);
        click(&window, "btnImport");
        const QString refused = Messages::lastShown()->text;
        QVERIFY2(refused.contains("第 3 行") && refused.contains("没有导入任何药品"), qPrintable(refused));
        QVERIFY(window.lines().isEmpty());
    }

    // Counts typed one after another: Enter goes down the 实盘数 column.
    // 保存盘点 asks first (否 by default), naming how many stocks change and
    // the largest differences per unit.
    void aStocktakeIsTypedDownTheColumnAndAskedAbout()
    {
        StocktakeWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* category = child<QComboBox>(&window, "cmbCategory");
        category->setCurrentIndex(category->findData(QString("1")));
        click(&window, "btnLoad");
        QTableWidget* sheet = window.sheet();
        sheet->setFocus();
        sheet->setCurrentCell(0, 4);
        for (const char* count : {"28", "30"}) {
            for (const char* key = count; *key; ++key)
                QTest::keyClick(QApplication::focusWidget(), *key);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(sheet->item(0, 4)->text(), QString("28")); // 当归
        QCOMPARE(sheet->item(1, 4)->text(), QString("30")); // 黄芪
        QCOMPARE(sheet->item(1, 5)->text(), QString("5"));

        Messages::clearShown();
        click(&window, "btnPost"); // unanswered: 否
        const Messages::Shown asked = Messages::shown().value(0);
        QCOMPARE(asked.kind, Messages::Kind::Question);
        QCOMPARE(asked.defaultButton, QMessageBox::No);
        QVERIFY2(asked.text.contains("盘点 2 种药品，其中 2 种") && asked.text.contains("克：黄芪 +5，当归 -2"),
            qPrintable(asked.text));
        QCOMPARE(ledgerOf("黄芪"), QString("期初 25 25"));
        Messages::setNextAnswer(QMessageBox::Yes);
        click(&window, "btnPost");
        QCOMPARE(ledgerOf("黄芪"), QString("期初 25 25;盘点 5 30"));
        QCOMPARE(ledgerOf("当归"), QString("期初 30 30;盘点 -2 28"));
    }

    // Batches on the shelf first in, first out: 当归's 30 are the newer 10
    // of A1 and 20 of the older A0; nothing of 麻黄's far-off A2.
    void theReminderListsShortDrugsAndBatchesNearTheirEnd()
    {
        Database db = m_folder->open();
        db.execScript("insert into 药品库存下限 (药品ID, 最低库存) values (1, 30), (2, 5);"
                      "insert into 进货单 (ID, 日期, 时间) values (1, '2026-01-01', '2026-01-01 08:00:00'),"
                      " (2, '2026-03-01', '2026-03-01 08:00:00');"
                      "insert into 进货明细 (进货单ID, 药品ID, 药品名, 数量, 批号, 有效期) values"
                      " (1, 2, '当归', 25, 'A0', '2026-12-15'), (2, 2, '当归', 10, 'A1', '2027-01-20'),"
                      " (2, 3, '麻黄', 10, 'A2', '2027-06-01');");
        StockReminderWindow window;
        QVERIFY(window.load(QDate(2026, 12, 1)));
        auto* low = child<QTableWidget>(&window, "tblLowStock");
        QCOMPARE(low->rowCount(), 1);
        QCOMPARE(low->item(0, 0)->text(), QString("黄芪"));
        auto* expiring = child<QTableWidget>(&window, "tblExpiring");
        QCOMPARE(expiring->rowCount(), 2);
        QCOMPARE(expiring->item(0, 3)->text(), QString("A0"));
        QCOMPARE(expiring->item(0, 5)->text(), QString("20"));
        QCOMPARE(expiring->item(1, 3)->text(), QString("A1"));
        QCOMPARE(expiring->item(1, 5)->text(), QString("10"));
        db.execute("update 药品表 set 库存量 = 0 where ID = 2"); // nothing left of that batch's drug
        db.execute("delete from 药品库存下限");
        QVERIFY(!window.load(QDate(2026, 12, 1)));
    }
};

QTEST_MAIN(TestStockWindows)
#include "StockWindowsTest.moc"
