// The drug inventory: category pages and the drug list they load, the edit
// panel and its states, the input code, bad numbers, filing under the shown
// category, positioning, the category editor, and adding to a prescription.
#include "CatalogTestHelpers.h"
#include "GuiTestSupport.h"
#include "clinic/db/TDM.h"
#include "clinic/catalog/U_goods.h"
#include "clinic/catalog/U_goodsclass.h"
#include "clinic/common/InputCode.h"
#include "clinic/common/MdiWindows.h"
#include "clinic/common/Openers.h"
#include "clinic/lines/OpenPrescription.h"
#include "clinic/prescription/U_openpaper.h"
#include "clinic/db/ClinicSchema.h"
#include "platform/data/DataSet.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableView>

namespace {
// All seven window buttons, in the order enabledButtons reports them.
const QStringList kButtons = {"bsSkinButton2", "bsSkinButton3", "bsSkinButton4", "bsSkinButton5", "bsSkinButton6",
    "bsSkinButton7", "bsSkinButton8"};
// These are the buttons enabled while the drug list is browsed. Per the test comments, 2 is 新增, 3
// is delete, 4 is 修改, and 7 and 8 are the rest.
const QStringList kBrowseButtons
    = {"bsSkinButton2", "bsSkinButton3", "bsSkinButton4", "bsSkinButton7", "bsSkinButton8"};
// Only save (5) and cancel (6) stay enabled while a drug is being edited or inserted.
const QStringList kEditButtons = {"bsSkinButton5", "bsSkinButton6"};
// These boxes are read-only while browsing and writable while editing. The stock box
// bsSkinDBNumericEdit1 is left out because it stays writable in both states.
const char* const kStateEdits[] = {"bsSkinDBEdit1", "bsSkinDBEdit2", "bsSkinDBEdit3", "bsSkinDBEdit4", "bsSkinDBEdit5",
    "bsSkinDBCurrencyEdit1", "bsSkinDBCurrencyEdit2", "DBMemo1"};
} // namespace

// The prescription-writing window under another case of its class name:
// what the lookup counts is the class name, whatever its case.
class tfrmopenpaper : public TfrmOpenPaper
{
    Q_OBJECT
};

// Each slot runs on a fresh clinic folder seeded in init. Windows are built directly or opened
// inside an MDI area.
class TestGoods : public QObject
{
    Q_OBJECT

private:
    // The folder owns the temporary database, and m_dm is the data module opened on it. cleanup
    // drops them in reverse order: module first, then folder.
    std::unique_ptr<TempClinicFolder> m_folder;
    std::unique_ptr<TDM> m_dm;

    // These data sets are looked up by object name: ADOQuery3 is the drug list, and ADOQuery1 and
    // ADOQuery2 are the category lists of the 中药 and 西药 pages.
    static DataSet* drugs(QWidget* w) { return w->findChild<DataSet*>("ADOQuery3"); }
    static DataSet* chinese(QWidget* w) { return w->findChild<DataSet*>("ADOQuery1"); }
    static DataSet* western(QWidget* w) { return w->findChild<DataSet*>("ADOQuery2"); }
    static QTabWidget* pages(QWidget* w) { return child<QTabWidget>(w, "PageControl1"); }

    // Reads through a new connection, so the result shows what was really written, not the
    // window's loaded rows.
    RowSet stored(const QString& name) { return m_folder->open().query("select * from 药品表 where 药品名=?", {name}); }

    // Lists every loaded drug in row order, including rows the filter box hides.
    static QStringList drugNames(QWidget* w)
    {
        QStringList names;
        for (int row = 0; row < drugs(w)->rowCount(); ++row)
            names << valueText(drugs(w)->valueAt(row, "药品名"));
        return names;
    }

private slots:
    // Seeds five categories: IDs 1 and 2 under 中药, 3 and 4 under 西药, 5 under 药方库. It adds five
    // drugs under categories 1, 1, 2, 3 and 3, so category 4 has none. 头孢拉定 has prices above a
    // thousand to test the separators.
    void init()
    {
        m_folder = startClinicTest();
        m_folder->open().execScript(
            "insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '中药', '解表药'), (2, '中药', '补益药'),"
            " (3, '西药', '抗生素'), (4, '西药', '维生素'), (5, '药方库', '经方');"
            "insert into 药品表 (类别ID, 药品名, 品种, 规格, 单位, 买入单价, 卖出单价, 库存量, 输入码, 说明) values"
            " ('1', '麻黄', '草质茎', '10g', '克', 0.2, 0.5, 100, 'MH', '发汗解表'),"
            " ('1', '桂枝', '嫩枝', '10g', '克', 0.1, 0.3, 50, 'GZ', ''),"
            " ('2', '人参', '根', '5g', '克', 8, 12, 3, 'RS', ''),"
            " ('3', '阿莫西林', '胶囊', '0.25g', '盒', 10, 18.5, 20, 'AMXL', ''),"
            " ('3', '头孢拉定', '胶囊', '0.25g', '盒', 1234.5, 2345.67, 5, 'TBLD', '');");
        // The data module is opened only after the seed rows are written.
        m_dm = std::make_unique<TDM>(kClinicDatabaseFile);
    }

    // A nonzero count means a whenModalShown handler was never used. Clearing the MDI area keeps
    // later slots from reaching a destroyed area.
    void cleanup()
    {
        QCOMPARE(pendingModalHandlers(), 0);
        setMdiArea(nullptr);
        m_dm.reset();
        m_folder.reset();
    }

    void opensOnTheFirstChineseCategory()
    {
        TfrmGoods window;
        QCOMPARE(window.windowTitle(), QString("存货管理"));
        QCOMPARE(pages(&window)->currentIndex(), 0);
        QCOMPARE(pages(&window)->tabText(0), QString("中药"));
        QCOMPARE(pages(&window)->tabText(1), QString("西药"));
        QCOMPARE(chinese(&window)->rowCount(), 2);
        QCOMPARE(western(&window)->rowCount(), 2);
        QCOMPARE(window.currentCategoryId(), QString("1"));
        QCOMPARE(drugNames(&window), QStringList({"麻黄", "桂枝"}));
        auto* grid = child<QTableView>(&window, "DBGridEh3");
        QStringList titles;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles,
            QStringList({"药品名", "库存量", "单位", "规格", "品种", "买入单价", "卖出单价", "输入码", "说明"}));
        // Column 8 is 说明, the only drug of the seed with a note.
        QCOMPARE(grid->model()->index(0, 8).data().toString(), QString("发汗解表"));
        // The edit panel shows the first drug, prices as money.
        QCOMPARE(lineText(&window, "bsSkinDBEdit1"), QString("麻黄"));
        // CurrencyEdit1 is the selling price (0.5) and CurrencyEdit2 the buying price (0.2). The
        // stock box shows two decimals.
        QCOMPARE(lineText(&window, "bsSkinDBCurrencyEdit1"), QString("￥0.50"));
        QCOMPARE(lineText(&window, "bsSkinDBCurrencyEdit2"), QString("￥0.20"));
        QCOMPARE(lineText(&window, "bsSkinDBNumericEdit1"), QString("100.00"));
    }

    // The filter box over the drug list narrows it to the drugs whose name
    // holds the typed text or whose input code starts with it; the edit
    // panel moves to a shown drug. A title click sorts the list.
    void filterNarrowsTheDrugListAndTitlesSortIt()
    {
        TfrmGoods window;
        // The window is made wide enough for the first column title to be clicked later.
        window.resize(1100, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* grid = child<QTableView>(&window, "DBGridEh3");
        // The filter hides grid rows instead of dropping them from the data set, so only rows the
        // grid does not hide count as shown.
        auto shownNames = [&] {
            QStringList names;
            for (int row = 0; row < drugs(&window)->rowCount(); ++row)
                if (!grid->isRowHidden(row))
                    names << valueText(drugs(&window)->valueAt(row, "药品名"));
            return names;
        };
        auto* filter = child<QLineEdit>(&window, "filterEdit");
        struct Case
        {
            const char* typed;
            QStringList shown;
            const char* current; // the drug in the edit panel
        };
        // Trace: "mh" matches the code MH regardless of case. "h" matches nothing, so the edit
        // panel stays on 桂枝, the last drug shown. "" shows both drugs again with 桂枝 still current.
        for (const Case& c : {Case{"桂", {"桂枝"}, "桂枝"}, Case{"mh", {"麻黄"}, "麻黄"}, Case{"GZ", {"桂枝"}, "桂枝"},
                 Case{"h", {}, "桂枝"}, // no code starts with H, no name holds it
                 Case{"", {"麻黄", "桂枝"}, "桂枝"}}) {
            filter->clear();
            typeText(filter, QString::fromUtf8(c.typed));
            QCOMPARE(shownNames(), c.shown);
            QCOMPARE(lineText(&window, "bsSkinDBEdit1"), QString::fromUtf8(c.current));
        }
        // The filter holds for the drugs of another category too.
        typeText(filter, "人");
        QVERIFY(chinese(&window)->locate("一级科目名", "补益药"));
        QCOMPARE(shownNames(), QStringList({"人参"}));
        QVERIFY(chinese(&window)->locate("一级科目名", "解表药"));
        QCOMPARE(shownNames(), QStringList());
        filter->clear();

        // A click on the title 药品名 sorts by it (麻黄 MA before 桂枝 GUI in
        // the engine's text order is not assumed: the two clicks reverse).
        auto* header = grid->horizontalHeader();
        // The click point is 5 pixels into the first section, halfway down the header.
        const QPoint title(header->sectionViewportPosition(0) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        const QStringList ascending = drugNames(&window);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QStringList reversed = drugNames(&window);
        std::reverse(reversed.begin(), reversed.end());
        // Comparing the second order, reversed, with the first avoids depending on how the engine
        // orders Chinese text.
        QCOMPARE(reversed, ascending);
        QVERIFY(header->model()->headerData(0, Qt::Horizontal).toString().contains("↑"));
    }

    // As a tab of the main window: read-only boxes are out of the Tab chain
    // until an edit makes them writable, Tab then goes row by row, and the
    // buttons have keys named in their tooltips.
    void keyboardFollowsTheFormAndTheButtonsHaveKeys()
    {
        QMdiArea area;
        area.resize(1200, 700);
        area.show();
        setMdiArea(&area);
        // The opener adds the window as the newest subwindow, so the last entry in the list is it.
        QVERIFY(OpenDrugInventory());
        auto* w = qobject_cast<TfrmGoods*>(area.subWindowList().last()->widget());
        QVERIFY(w);
        area.activateWindow();
        // While browsing, the read-only boxes lack Tab focus, so Tab skips them.
        for (const char* edit : kStateEdits)
            QVERIFY2(!(child(w, edit)->focusPolicy() & Qt::TabFocus), edit);
        QVERIFY(child(w, "bsSkinDBNumericEdit1")->focusPolicy() & Qt::TabFocus); // never read-only

        child(w, "DBGridEh3")->setFocus();
        QTRY_VERIFY(child(w, "DBGridEh3")->hasFocus());
        // F2 starts an edit, the same as the 修改 button.
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::Key_F2)); // 修改
        QCOMPARE(drugs(w)->state(), DataSet::State::Edit);
        child(w, "bsSkinDBEdit1")->setFocus();
        QTRY_VERIFY(child(w, "bsSkinDBEdit1")->hasFocus());
        QStringList chain{"bsSkinDBEdit1"};
        // Eight Tab presses from the name box give nine names. In this order the buying price
        // (CurrencyEdit2) comes before the selling price.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            chain << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(chain,
            QStringList({"bsSkinDBEdit1", "bsSkinDBEdit2", "bsSkinDBEdit3", "bsSkinDBEdit4", "bsSkinDBCurrencyEdit2",
                "bsSkinDBCurrencyEdit1", "bsSkinDBNumericEdit1", "bsSkinDBEdit5", "DBMemo1"}));
        // Escape cancels and Ctrl+N inserts. The final click on button 6 cancels the insert so no
        // new row is left behind.
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::Key_Escape)); // 取消
        QCOMPARE(drugs(w)->state(), DataSet::State::Browse);
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_N)); // 新增
        QCOMPARE(drugs(w)->state(), DataSet::State::Insert);
        click(w, "bsSkinButton6");

        struct Key
        {
            const char* button;
            QKeySequence key;
        };
        // Each tooltip must contain its shortcut in the platform's native text, so the check holds
        // whatever modifier names the platform uses.
        for (const Key& k : {Key{"bsSkinButton2", QKeySequence(Qt::CTRL | Qt::Key_N)},
                 Key{"bsSkinButton3", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
                 Key{"bsSkinButton4", QKeySequence(Qt::Key_F2)},
                 Key{"bsSkinButton5", QKeySequence(Qt::CTRL | Qt::Key_S)},
                 Key{"bsSkinButton6", QKeySequence(Qt::Key_Escape)}, Key{"bsSkinButton7", QKeySequence(Qt::Key_F5)}}) {
            auto* button = child<QAbstractButton>(w, k.button);
            QVERIFY2(button->toolTip().contains(k.key.toString(QKeySequence::NativeText)), k.button);
        }
        // Ctrl+PgDn shows the 西药 page.
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
        QCOMPARE(pages(w)->currentIndex(), 1);
        setMdiArea(nullptr);
    }

    void moneyIsShownWithTheYuanSignAndSeparators()
    {
        TfrmGoods window;
        // Page 1 loads category 3, whose drugs include 头孢拉定.
        pages(&window)->setCurrentIndex(1);
        QVERIFY(drugs(&window)->locate("药品名", "头孢拉定"));
        // Trace: 1234.5 is shown as ￥1,234.50, with two decimals and comma grouping by thousands.
        QCOMPARE(lineText(&window, "bsSkinDBCurrencyEdit2"), QString("￥1,234.50"));
        QCOMPARE(lineText(&window, "bsSkinDBCurrencyEdit1"), QString("￥2,345.67"));
        auto* grid = child<QTableView>(&window, "DBGridEh3");
        // Row 1 of category 3 is 头孢拉定, and column 6 is 卖出单价.
        QCOMPARE(grid->model()->index(1, 6).data().toString(), QString("￥2,345.67"));
    }

    void controlsFollowTheDrugState()
    {
        TfrmGoods window;
        QCOMPARE(enabledButtons(&window, kButtons), kBrowseButtons);
        for (const char* edit : kStateEdits)
            QVERIFY2(isReadOnly(&window, edit), edit);
        QVERIFY(!isReadOnly(&window, "bsSkinDBNumericEdit1"));

        click(&window, "bsSkinButton4"); // 修改
        QCOMPARE(drugs(&window)->state(), DataSet::State::Edit);
        QCOMPARE(enabledButtons(&window, kButtons), kEditButtons);
        for (const char* edit : kStateEdits)
            QVERIFY2(!isReadOnly(&window, edit), edit);
        // The category pages are disabled while a drug is edited, so the category cannot be
        // switched under an unsaved row.
        QVERIFY(!pages(&window)->isEnabled());

        click(&window, "bsSkinButton6"); // 取消
        QCOMPARE(enabledButtons(&window, kButtons), kBrowseButtons);
        QVERIFY(isReadOnly(&window, "bsSkinDBEdit1"));
        QVERIFY(pages(&window)->isEnabled());
    }

    void typingAStockStartsAnEditAndSavesIt()
    {
        TfrmGoods window;
        auto* stock = child<QLineEdit>(&window, "bsSkinDBNumericEdit1");
        // Typing into the stock box is enough to enter Edit; 修改 is never clicked.
        stock->selectAll();
        typeText(stock, "80.5");
        QCOMPARE(drugs(&window)->state(), DataSet::State::Edit);
        QCOMPARE(enabledButtons(&window, kButtons), kEditButtons);
        click(&window, "bsSkinButton5");
        QCOMPARE(lastMessage(), QString("保存完成"));
        // 80.5 is stored as an exact four-place decimal and shown back as 80.50.
        QCOMPARE(stored("麻黄")[0].decimal("库存量"), Decimal4::fromDouble(80.5));
        QCOMPARE(lineText(&window, "bsSkinDBNumericEdit1"), QString("80.50"));
    }

    // Another copy deducted stock while this window's stock was being typed:
    // the typed stock is refused, nothing is written, and it stays in the box.
    void aStockTypedOverADeductionMadeMeanwhileIsRefused()
    {
        TfrmGoods window;
        auto* stock = child<QLineEdit>(&window, "bsSkinDBNumericEdit1");
        stock->selectAll();
        typeText(stock, "600");
        // Another connection subtracts 30, taking 100 to 70. The save then finds the row changed,
        // refuses, keeps 70, and leaves 600 in the box.
        m_folder->open().execute("update 药品表 set 库存量=库存量-30 where 药品名='麻黄'");
        click(&window, "bsSkinButton5");
        QCOMPARE(lastMessage(), staleRowMessage());
        QCOMPARE(stored("麻黄")[0].decimal("库存量"), Decimal4::fromInteger(70));
        QCOMPARE(drugs(&window)->state(), DataSet::State::Edit);
        QCOMPARE(lineText(&window, "bsSkinDBNumericEdit1"), QString("600"));
    }

    // The same with the click and the refusal as a user meets them: the
    // button takes the focus and the box shows the typed stock as money-style
    // text (a typed number once showed as 0.00 on leaving its box), while
    // the real message box is read and after it.
    void aRefusedStockStaysShownBehindTheRealMessageBox()
    {
        TfrmGoods window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        auto* stock = child<QLineEdit>(&window, "bsSkinDBNumericEdit1");
        stock->setFocus();
        stock->selectAll();
        typeText(stock, "600");
        m_folder->open().execute("update 药品表 set 库存量=库存量-30 where 药品名='麻黄'");
        QString shownDuringTheBox;
        whenModalShown([&](QWidget* box) {
            shownDuringTheBox = lineText(&window, "bsSkinDBNumericEdit1");
            box->close();
        });
        // Test mode is off only for the click, so a real message box opens. The handler reads the
        // box and closes it, and the message is still recorded.
        Messages::setTestMode(false);
        click(&window, "bsSkinButton5");
        Messages::setTestMode(true);
        QCOMPARE(Messages::lastShown()->text, staleRowMessage());
        // The box shows the money-style 600.00 while the data set still holds the typed 600.
        QCOMPARE(shownDuringTheBox, QString("600.00"));
        QCOMPARE(lineText(&window, "bsSkinDBNumericEdit1"), QString("600.00"));
        QCOMPARE(drugs(&window)->value("库存量").toString(), QString("600"));
    }

    // The category shown was deleted by another copy while a drug was typed.
    void aDrugUnderACategoryDeletedMeanwhileIsRefused()
    {
        TfrmGoods window;
        click(&window, "bsSkinButton2");
        typeInto(&window, "bsSkinDBEdit1", "紫苏叶");
        // The category is deleted after the name is typed. The refusal names category ID 1, the
        // row stays in Insert, and nothing is stored.
        m_folder->open().execute("delete from 类别表 where ID=1");
        click(&window, "bsSkinButton5");
        QVERIFY2(lastMessage().contains("类别（ID 1）"), qPrintable(lastMessage()));
        QCOMPARE(drugs(&window)->state(), DataSet::State::Insert);
        QCOMPARE(lineText(&window, "bsSkinDBEdit1"), QString("紫苏叶"));
        QCOMPARE(stored("紫苏叶").size(), 0);
    }

    void aNewDrugGetsTheInputCodeOfItsNameUnlessOneWasTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typedCode");
        QTest::addColumn<QString>("storedCode");
        // With no typed code the stored code is derived from the name. A typed code is kept as
        // typed. A blank name yields an empty code.
        QTest::newRow("no code") << "甘草"
                                 << "" << InputCodeOf("甘草");
        QTest::newRow("typed code") << "甘草"
                                    << "GCX"
                                    << "GCX";
        QTest::newRow("blank name") << "   "
                                    << ""
                                    << "";
    }

    void aNewDrugGetsTheInputCodeOfItsNameUnlessOneWasTyped()
    {
        QFETCH(QString, name);
        QFETCH(QString, typedCode);
        QFETCH(QString, storedCode);
        TfrmGoods window;
        click(&window, "bsSkinButton2"); // 新增
        QCOMPARE(drugs(&window)->state(), DataSet::State::Insert);
        typeInto(&window, "bsSkinDBEdit1", name);
        typeInto(&window, "bsSkinDBEdit5", typedCode);
        // A new row starts both the price and the stock at zero.
        QCOMPARE(lineText(&window, "bsSkinDBCurrencyEdit1"), QString("￥0.00"));
        QCOMPARE(lineText(&window, "bsSkinDBNumericEdit1"), QString("0.00"));
        retype(&window, "bsSkinDBCurrencyEdit1", "1.5");
        retype(&window, "bsSkinDBNumericEdit1", "10");
        click(&window, "bsSkinButton5");
        QCOMPARE(lastMessage(), QString("保存完成"));
        const RowSet rows = stored(name);
        QCOMPARE(rows.size(), 1);
        // The new drug is filed under the category shown, here ID 1.
        QCOMPARE(rows[0].text("类别ID"), QString("1"));
        QCOMPARE(rows[0].text("输入码"), storedCode);
        QCOMPARE(rows[0].decimal("卖出单价"), Decimal4::fromDouble(1.5));
        QCOMPARE(rows[0].decimal("库存量"), Decimal4::fromInteger(10));
        // The buying price was never typed, yet it is stored as 0 rather than left empty.
        QCOMPARE(rows[0].value("买入单价"), QVariant(0)); // zero, not missing
        QCOMPARE(drugs(&window)->text("药品名"), name);   // the saved drug stays current
        QCOMPARE(lineText(&window, "bsSkinDBCurrencyEdit1"), QString("￥1.50"));
    }

    void leavingTheNameBoxFillsTheInputCode()
    {
        TfrmGoods window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        click(&window, "bsSkinButton2");
        auto* name = child<QLineEdit>(&window, "bsSkinDBEdit1");
        name->setFocus();
        typeText(name, "黄芪");
        // Moving the focus away from the name box fills the input code. QTRY waits for this to
        // arrive through the event loop.
        child(&window, "bsSkinDBEdit2")->setFocus();
        QTRY_COMPARE(lineText(&window, "bsSkinDBEdit5"), InputCodeOf("黄芪"));
        click(&window, "bsSkinButton6");
    }

    void aPriceIsTypedAsAPlainNumberAndShownAsMoneyAfterwards()
    {
        TfrmGoods window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        click(&window, "bsSkinButton4");
        auto* price = child<QLineEdit>(&window, "bsSkinDBCurrencyEdit1");
        price->setFocus();
        // Once the price box has focus it shows the plain number 0.5 instead of the money text.
        QTRY_COMPARE(price->text(), QString("0.5"));
        price->selectAll();
        typeText(price, "1234.5");
        // The click saves while the box still has focus, so the typed 1234.5 must be taken before
        // the save.
        click(&window, "bsSkinButton5"); // the box still has the focus
        QCOMPARE(lastMessage(), QString("保存完成"));
        QCOMPARE(price->text(), QString("￥1,234.50"));
        QCOMPARE(stored("麻黄")[0].decimal("卖出单价"), Decimal4::fromDouble(1234.5));
    }

    void lettersInANumberBoxAreRefusedAndIncompleteNumbersReported()
    {
        TfrmGoods window;
        click(&window, "bsSkinButton4");
        auto* price = child<QLineEdit>(&window, "bsSkinDBCurrencyEdit1");
        price->clear();
        // The number box refuses the letter outright. A lone "-" is then an incomplete number: the
        // save is refused with a message naming 卖出单价, and 0.5 stays stored.
        typeText(price, "12a");
        QCOMPARE(price->text(), QString("12")); // the letter never got in
        price->clear();
        typeText(price, "-");
        click(&window, "bsSkinButton5");
        QVERIFY2(lastMessage().contains("卖出单价"), qPrintable(lastMessage()));
        QCOMPARE(drugs(&window)->state(), DataSet::State::Edit);
        QCOMPARE(stored("麻黄")[0].decimal("卖出单价"), Decimal4::fromDouble(0.5));
        // Typing 3 after the kept "-" gives -3, which saves.
        typeText(price, "3");
        click(&window, "bsSkinButton5");
        QCOMPARE(lastMessage(), QString("保存完成"));
        QCOMPARE(stored("麻黄")[0].decimal("卖出单价"), Decimal4::fromDouble(-3));
    }

    void aNumberTooLargeToStoreIsReportedNotWrappedRound()
    {
        TfrmGoods window;
        click(&window, "bsSkinButton4");
        auto* stock = child<QLineEdit>(&window, "bsSkinDBNumericEdit1");
        stock->clear();
        // 1000000000000000 has sixteen digits and is reported against 库存量 instead of being stored.
        // 12345678901234 has fourteen digits and is saved whole.
        typeText(stock, "1000000000000000");
        click(&window, "bsSkinButton5");
        QVERIFY2(lastMessage().contains("库存量"), qPrintable(lastMessage()));
        QCOMPARE(drugs(&window)->state(), DataSet::State::Edit);
        QCOMPARE(stored("麻黄")[0].decimal("库存量"), Decimal4::fromInteger(100));
        stock->clear();
        typeText(stock, "12345678901234"); // fourteen whole digits fit
        click(&window, "bsSkinButton5");
        QCOMPARE(lastMessage(), QString("保存完成"));
        QCOMPARE(stored("麻黄")[0].decimal("库存量"), Decimal4::fromInteger(12345678901234));
    }

    void switchingPagesLoadsTheirDrugsAndFilesNewOnesThere()
    {
        TfrmGoods window;
        // Page 1 selects the first 西药 category, ID 3. Row 1 of that list is ID 4, which has no
        // drugs, so a new drug is filed under 4.
        pages(&window)->setCurrentIndex(1);
        QCOMPARE(window.currentCategoryId(), QString("3"));
        QCOMPARE(drugNames(&window), QStringList({"阿莫西林", "头孢拉定"}));
        western(&window)->setCurrentRow(1); // 维生素
        QCOMPARE(window.currentCategoryId(), QString("4"));
        QVERIFY(drugNames(&window).isEmpty());
        click(&window, "bsSkinButton2");
        typeInto(&window, "bsSkinDBEdit1", "维生素C");
        click(&window, "bsSkinButton5");
        QCOMPARE(stored("维生素C")[0].text("类别ID"), QString("4"));

        pages(&window)->setCurrentIndex(0);
        QCOMPARE(window.currentCategoryId(), QString("1"));
        // Row 1 of the 中药 list is ID 2. Saving an unchanged edit keeps 人参 under 2, the category
        // shown.
        chinese(&window)->setCurrentRow(1);
        QCOMPARE(drugNames(&window), QStringList({"人参"}));
        // An edited drug is filed under the category shown.
        click(&window, "bsSkinButton4");
        click(&window, "bsSkinButton5");
        QCOMPARE(stored("人参")[0].text("类别ID"), QString("2"));
    }

    void savingWithNoCategoryShownAsksForARefresh()
    {
        // With the 西药 categories deleted, page 1 shows no category, so currentCategoryId is empty
        // and the save asks for a refresh.
        m_folder->open().execute("delete from 类别表 where 类别名称='西药'");
        TfrmGoods window;
        pages(&window)->setCurrentIndex(1);
        QCOMPARE(window.currentCategoryId(), QString());
        click(&window, "bsSkinButton2");
        typeInto(&window, "bsSkinDBEdit1", "无处安放");
        click(&window, "bsSkinButton5");
        QCOMPARE(lastMessage(), QString("数据已变化，请先刷新。"));
        QCOMPARE(drugs(&window)->state(), DataSet::State::Insert);
        QCOMPARE(lineText(&window, "bsSkinDBEdit1"), QString("无处安放"));
        QCOMPARE(stored("无处安放").size(), 0);
    }

    void aFailedPostKeepsTheTypedDrugInEditing()
    {
        // The trigger aborts every insert into 药品表 with its own text, which the error message must
        // carry.
        m_folder->open().execScript(
            "create trigger refuse before insert on 药品表 begin select raise(abort, '数据库只读'); end;");
        TfrmGoods window;
        click(&window, "bsSkinButton2");
        typeInto(&window, "bsSkinDBEdit1", "甘草");
        retype(&window, "bsSkinDBCurrencyEdit1", "2.5");
        click(&window, "bsSkinButton5");
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Error);
        QVERIFY(lastMessage().contains("数据库只读"));
        QCOMPARE(drugs(&window)->state(), DataSet::State::Insert);
        QCOMPARE(lineText(&window, "bsSkinDBEdit1"), QString("甘草"));
        // The typed price stays as the plain 2.5 because the row is still in Insert.
        QCOMPARE(lineText(&window, "bsSkinDBCurrencyEdit1"), QString("2.5"));
        QCOMPARE(enabledButtons(&window, kButtons), kEditButtons);
    }

    void deleteAsksFirstAndEmptyListsSayWhy()
    {
        TfrmGoods window;
        // Answering Cancel leaves 麻黄 stored. Answering Ok deletes it and leaves 桂枝 as the only
        // drug.
        Messages::setNextAnswer(QMessageBox::Cancel);
        click(&window, "bsSkinButton3");
        QCOMPARE(Messages::lastShown()->title, QString("删除确认"));
        QCOMPARE(stored("麻黄").size(), 1);
        Messages::setNextAnswer(QMessageBox::Ok);
        click(&window, "bsSkinButton3");
        QCOMPARE(lastMessage(), QString("删除完成"));
        QCOMPARE(stored("麻黄").size(), 0);
        QCOMPARE(drugNames(&window), QStringList({"桂枝"}));

        // Both category lists are moved to row 1 before the page switch, so page 1 opens on 维生素.
        // Deleting with no drugs there gives an error with some text.
        chinese(&window)->setCurrentRow(1);
        western(&window)->setCurrentRow(1);
        pages(&window)->setCurrentIndex(1); // 维生素: no drugs
        Messages::setNextAnswer(QMessageBox::Ok);
        click(&window, "bsSkinButton3");
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Error);
        QVERIFY(!lastMessage().isEmpty());
    }

    void openedPositionedOnAWesternDrug_data()
    {
        // Category 3 is a 西药 category, so with either class passed the window lands on page 1.
        QTest::addColumn<QString>("categoryClass");
        QTest::newRow("西药") << "西药";
        QTest::newRow("any other class") << "";
    }

    void openedPositionedOnAWesternDrug()
    {
        QFETCH(QString, categoryClass);
        const QString drugId = m_folder->open().scalar("select ID from 药品表 where 药品名='头孢拉定'").toString();
        TfrmGoods window;
        window.positionOn("3", drugId, categoryClass);
        QCOMPARE(pages(&window)->currentIndex(), 1);
        QCOMPARE(western(&window)->text("ID"), QString("3"));
        QCOMPARE(window.currentCategoryId(), QString("3"));
        QCOMPARE(drugs(&window)->text("药品名"), QString("头孢拉定"));
        QCOMPARE(lineText(&window, "bsSkinDBEdit1"), QString("头孢拉定"));
    }

    // The grades of one drug have minimums of their own: the question names
    // the drug with its 规格 and 单位.
    void minimumStockQuestionNamesTheGrade()
    {
        const QString drugId = m_folder->open().scalar("select ID from 药品表 where 药品名='头孢拉定'").toString();
        TfrmGoods window;
        window.positionOn("3", drugId, "西药");
        // A nullopt answer cancels the question, so only the question's text is checked.
        Messages::setNextInput(std::nullopt);
        window.btnMinimumStockClick();
        const QString asked = Messages::lastShown()->text;
        QVERIFY2(asked.contains("头孢拉定（0.25g）") && asked.contains("单位：盒"), qPrintable(asked));
    }

    void openedPositionedOnAChineseCategoryWithAnUnknownDrug()
    {
        TfrmGoods window;
        // Drug ID 9999 is unknown, so the window still shows category 2 and its first drug, 人参.
        window.positionOn("2", "9999", "中药");
        QCOMPARE(pages(&window)->currentIndex(), 0);
        QCOMPARE(window.currentCategoryId(), QString("2"));
        QCOMPARE(drugs(&window)->text("药品名"), QString("人参"));
    }

    void editingTheCategoriesReloadsTheLists()
    {
        TfrmGoods window;
        chinese(&window)->setCurrentRow(1);
        // The handler adds a category while the editor is open and then rejects it. Afterwards the
        // 中药 list holds three rows and is back on row 0, ID 1, though row 1 was current before.
        whenModalShown([this](QWidget* modal) {
            QVERIFY(qobject_cast<TfrmGoodsClass*>(modal));
            m_folder->open().execute("insert into 类别表 (类别名称, 一级科目名) values ('中药', '理气药')");
            rejectDialog(modal);
        });
        click(&window, "bsSkinButton1");
        QCOMPARE(pendingModalHandlers(), 0);
        QCOMPARE(chinese(&window)->rowCount(), 3);
        QCOMPARE(chinese(&window)->currentRow(), 0);
        QCOMPARE(window.currentCategoryId(), QString("1"));
        QCOMPARE(drugNames(&window), QStringList({"麻黄", "桂枝"}));
    }

    void addingToAPrescriptionNeedsExactlyOnePrescriptionWindow()
    {
        QMdiArea area;
        setMdiArea(&area);
        TfrmGoods window;
        // With no prescription window in the MDI area, button 8 only reports that none is open.
        click(&window, "bsSkinButton8");
        QCOMPARE(lastMessage(), QString("你还没有打开[开药方]窗体！"));

        // The lower-case subclass is found as a prescription window because the lookup ignores the
        // case of the class name.
        auto* paper = new tfrmopenpaper; // the case of the class name does not matter
        area.addSubWindow(paper);
        click(&window, "bsSkinButton8");
        QCOMPARE(lastMessage(), QString("成功添加到[开药方]"));
        // The two successful clicks each add the current drug 麻黄. Row 1 is the second line, with
        // quantity 1, and the lines are left in Browse.
        click(&window, "bsSkinButton8");
        QCOMPARE(paper->prescriptionLines().rowCount(), 2);
        QCOMPARE(valueText(paper->prescriptionLines().valueAt(1, "药品名")), QString("麻黄"));
        QCOMPARE(valueText(paper->prescriptionLines().valueAt(1, "规格")), QString("10g"));
        QCOMPARE(valueText(paper->prescriptionLines().valueAt(1, "单位")), QString("克"));
        QCOMPARE(valueDecimal(paper->prescriptionLines().valueAt(1, "数量")), Decimal4::fromInteger(1));
        QCOMPARE(paper->prescriptionLines().state(), DataSet::State::Browse);

        // A second prescription window makes the add refuse, and the line count stays at 2.
        area.addSubWindow(new TfrmOpenPaper);
        click(&window, "bsSkinButton8");
        QCOMPARE(lastMessage(), QString("不能打开两个以上的[开药方]窗体！"));
        QCOMPARE(paper->prescriptionLines().rowCount(), 2);
        setMdiArea(nullptr);
    }
};

QTEST_MAIN(TestGoods)
#include "GoodsWindowTest.moc"
