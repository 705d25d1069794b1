// The prescription windows: writing one by input code, pricing, checks,
// deduction (frozen lines), saving to the history and the library, the
// description menu, the record link; and the old-prescription window's
// differences.
#include "CatalogTestHelpers.h"
#include "GuiTestSupport.h"
#include "clinic/common/MdiWindows.h"
#include "clinic/lines/OpenPrescription.h"
#include "clinic/common/Openers.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/common/SharedValues.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/TDM.h"
#include "clinic/lines/LinePanel.h"
#include "clinic/prescription/PrescriptionLineSet.h"
#include "clinic/prescription/SaveOps.h"
#include "clinic/prescription/U_onepaper.h"
#include "clinic/prescription/U_openpaper.h"
#include "platform/data/DataSet.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/MoneyBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabWidget>

// Presses a button as a user does (whether or not its tab is in front);
// a disabled button does nothing.
void press(QWidget* window, const char* button)
{
    child<QAbstractButton>(window, button)->click();
}

// A record window stand-in that counts the saves it is told of.
class RecordListStandIn : public QWidget, public PrescriptionSavedListener
{
public:
    void prescriptionSaved() override { ++saves; }
    int saves = 0;
};

class TestPrescriptionWindows : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempClinicFolder> m_folder;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QMdiArea> m_area;

    template <class W> W* openedWindow()
    {
        const QList<QMdiSubWindow*> subs = m_area->subWindowList();
        return subs.isEmpty() ? nullptr : qobject_cast<W*>(subs.last()->widget());
    }

    TfrmOpenPaper* openBlank()
    {
        if (!OpenPrescriptionWriting())
            qFatal("the prescription window did not open");
        return openedWindow<TfrmOpenPaper>();
    }

    static DataSet& lines(PrescriptionForm* w) { return w->lineSet().rows(); }
    static QString cell(PrescriptionForm* w, int row, const char* field)
    {
        return valueText(lines(w).valueAt(row, QString::fromUtf8(field)));
    }
    static QString lastMessage() { return Messages::lastShown() ? Messages::lastShown()->text : QString(); }

    double stockOf(const QString& name)
    {
        return m_folder->open().scalar("select 库存量 from 药品表 where 药品名=?", {name}).toDouble();
    }

    // 新增, an input code and Enter, then 保存.
    void addByInputCode(PrescriptionForm* w, const QString& code)
    {
        press(w, "bsSkinButton8");
        typeInto(w, "bsSkinDBEdit2", code);
        QTest::keyClick(child(w, "bsSkinDBEdit2"), Qt::Key_Return);
    }

    // Keys go to the focus widget, which only an active window has.
    void activate()
    {
        m_area->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_area.get()));
    }

    void typeMoney(PrescriptionForm* w, const char* box, const QString& amount)
    {
        auto* money = child<MoneyBox>(w, box);
        money->setFocus();
        money->selectAll();
        typeText(money, amount);
    }

private slots:
    void init()
    {
        m_folder = startClinicTest();
        m_folder->open().execScript(
            "insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '中药', '补益药'), (5, '药方库', '经方');"
            "insert into 药品表 (类别ID, 药品名, 规格, 单位, 卖出单价, 库存量, 输入码, 说明) values"
            " ('1', '黄芪', '', '克', 0.36, 25, 'HQ', '补气升阳，益卫固表。' || char(10) || 'R&D'),"
            " ('1', '甘草', '片', '克', 0.2, 100, 'GC', ''),"
            " ('1', '甘草', '粉', '克', 0.25, 100, 'GC', ''),"
            " ('1', '当归', '', '克', 0.5, 30, 'DG', '');"
            "insert into 病历表 (ID, 病历编号, 姓名, 性别, 年龄) values (12, 'T20261212090000', '王五', '女', '07岁'),"
            " (13, 'T20261212100000', '赵六', '男', '120岁');");
        m_dm = std::make_unique<TDM>(kClinicDatabaseFile);
        programValues().CurrentUserName = QStringLiteral("李医师");
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(1100, 800);
        m_area->show();
        setMdiArea(m_area.get());
    }

    void cleanup()
    {
        QCOMPARE(pendingModalHandlers(), 0);
        setMdiArea(nullptr);
        m_area.reset();
        m_dm.reset();
        m_folder.reset();
    }

    void opensBlankWithItsHeader()
    {
        TfrmOpenPaper* w = openBlank();
        QCOMPARE(w->windowTitle(), QString("开药方"));
        auto* pages = child<QTabWidget>(w, "PageControl1");
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(pages->tabText(0), QString("开处方"));
        QCOMPARE(pages->tabText(1), QString("手工输入药品项"));
        QVERIFY(QRegularExpression("^C\\d{14}$").match(lineText(w, "bsSkinEdit6")).hasMatch());
        QVERIFY(
            QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$").match(lineText(w, "bsSkinEdit2")).hasMatch());
        QCOMPARE(lineText(w, "bsSkinEdit3"), QString("李医师"));
        QCOMPARE(child<QSpinBox>(w, "bsSkinNumericEdit1")->value(), 1);
        QCOMPARE(child<QComboBox>(w, "bsSkinComboBox2")->count(), 99);
        QCOMPARE(child<QComboBox>(w, "bsSkinComboBox2")->currentText(), QString());
        QCOMPARE(lineText(w, "bsSkinCurrencyEdit4"), QString()); // zero shows empty
        QCOMPARE(child<DataGrid>(w, "DBGridEhD")->footerText("药品名"), QString("合计："));
        QVERIFY(child<QAbstractButton>(w, "bsSkinButton16")->isEnabled());
        // The one open prescription window is the one other windows add to.
        QCOMPARE(findOpenPrescription().target, static_cast<PrescriptionLineTarget*>(w));
    }

    void writesPricesDeductsAndSavesAPrescription()
    {
        TfrmOpenPaper* w = openBlank();
        activate();
        addByInputCode(w, "hq");
        QCOMPARE(cell(w, 0, "药品名"), QString("黄芪"));
        QCOMPARE(cell(w, 0, "数量"), QString("1"));
        QCOMPARE(lineText(w, "bsSkinDBEdit2"), QString("黄芪"));
        press(w, "bsSkinButton11");
        QCOMPARE(lastMessage(), QString("保存完成"));

        // Two drugs share the code: the choice list shows both under the box,
        // with 规格, 单价 and 库存量; Down and Enter take the second.
        press(w, "bsSkinButton8");
        typeInto(w, "bsSkinDBEdit2", "gc");
        LinePanel* panel = w->linePanel();
        QVERIFY(panel->choiceListOpen());
        QCOMPARE(panel->choiceCaptions(), QStringList({"甘草,片,克", "甘草,粉,克"}));
        auto* list = child<QTableWidget>(w, "PopupMenu2");
        QCOMPARE(list->item(1, 3)->text(), QString("￥0.25"));
        QCOMPARE(list->item(1, 4)->text(), QString("100"));
        auto* nameBox = child(w, "bsSkinDBEdit2");
        QCOMPARE(list->mapToGlobal(QPoint(0, 0)), nameBox->mapToGlobal(QPoint(0, nameBox->height())));
        QTest::keyClick(nameBox, Qt::Key_Down);
        QTest::keyClick(nameBox, Qt::Key_Return);
        QVERIFY(!panel->choiceListOpen());
        QCOMPARE(cell(w, 1, "规格"), QString("粉"));
        QCOMPARE(QApplication::focusWidget(), child(w, "bsSkinDBNumericEdit1"));
        retype(w, "bsSkinDBNumericEdit1", "10");
        press(w, "bsSkinButton11");
        QCOMPARE(cell(w, 1, "小计"), QString("2.5"));

        // 剂数 3: 黄芪 1 × 3 of 25 is there; 甘草 10 × 3 of 100 too.
        child<QSpinBox>(w, "bsSkinNumericEdit1")->setValue(3);
        QCOMPARE(cell(w, 0, "备注"), QString());
        typeMoney(w, "bsSkinCurrencyEdit2", "5");
        press(w, "bsSkinButton5");
        QCOMPARE(child<MoneyBox>(w, "bsSkinCurrencyEdit1")->value(), *Decimal4::parse("2.86"));
        QCOMPARE(child<MoneyBox>(w, "bsSkinCurrencyEdit4")->value(), *Decimal4::parse("13.58"));
        QCOMPARE(lineText(w, "bsSkinCurrencyEdit4"), QString("￥13.58"));
        QCOMPARE(child<DataGrid>(w, "DBGridEhD")->footerText("小计"), QString("￥2.86"));

        // Deduction: stock lowered, lines frozen, counter 1.
        press(w, "bsSkinButton15");
        QCOMPARE(lastMessage(), QString("完成扣减库存。"));
        QCOMPARE(stockOf("黄芪"), 22.0);
        QCOMPARE(child<QSpinBox>(w, "bsSkinNumericEdit2")->value(), 1);
        QVERIFY(w->linesFrozen());
        QVERIFY(!child<QTabWidget>(w, "PageControl1")->isTabVisible(1));
        for (const char* source : {"bsSkinButton1", "bsSkinButton2", "bsSkinButton3", "bsSkinButton4"})
            QVERIFY(!child<QAbstractButton>(w, source)->isEnabled());
        QVERIFY(child<DataGrid>(w, "DBGridEhD")->isReadOnly());
        QVERIFY(child<QAbstractButton>(w, "bsSkinButton15")->isEnabled());

        // Saving closes the window and writes header and lines.
        typeInto(w, "bsSkinEdit1", "张三");
        QPointer<TfrmOpenPaper> alive = w;
        press(w, "bsSkinButton14");
        QCOMPARE(lastMessage(), QString("保存到历史药方完成"));
        QTRY_VERIFY(alive.isNull());
        // The window's tab goes with it, and closing asked nothing.
        QTRY_VERIFY(m_area->subWindowList().isEmpty());
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Message);
        Database db = m_folder->open();
        const Row master = db.query("select * from 药方主表").firstOrEmpty();
        QCOMPARE(master.text("姓名"), QString("张三"));
        QCOMPARE(master.integer("剂数"), 3);
        QCOMPARE(master.integer("扣减库存次数"), 1);
        QCOMPARE(master.decimal("处方总金额"), *Decimal4::parse("13.58"));
        const RowSet saved = db.query("select * from 药方从表 where 药方主表ID=? order by ID", {master.text("ID")});
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved[1].text("药品名"), QString("甘草"));
        QCOMPARE(saved[1].decimal("数量"), *Decimal4::parse("10"));
    }

    // A whole prescription typed at the keyboard: per herb the letters of its
    // input code, Enter, the digits of its quantity, Enter, and no other key,
    // no mouse and no message box.
    void fifteenHerbsAreTypedWithTheKeyboardAlone()
    {
        m_folder->open().execScript(
            "insert into 药品表 (类别ID, 药品名, 规格, 单位, 卖出单价, 库存量, 输入码) values"
            " ('1', '丁公藤', '', '克', 0.4, 50, 'DGT'), ('1', '白术', '', '克', 0.3, 500, 'BZ'),"
            " ('1', '茯苓', '', '克', 0.2, 500, 'FL'), ('1', '川芎', '', '克', 0.3, 500, 'CX'),"
            " ('1', '白芍', '', '克', 0.3, 500, 'BS'), ('1', '熟地黄', '', '克', 0.4, 500, 'SDH'),"
            " ('1', '人参', '', '克', 5, 500, 'RS'), ('1', '陈皮', '', '克', 0.1, 500, 'CP'),"
            " ('1', '枳壳', '', '克', 0.2, 500, 'ZQ'), ('1', '柴胡', '', '克', 0.5, 500, 'CH'),"
            " ('1', '桂枝', '', '克', 0.2, 500, 'GZ'), ('1', '大枣', '', '克', 0.1, 500, 'DZ'),"
            " ('1', '生姜', '', '克', 0.1, 500, 'SJ');");
        const std::pair<const char*, const char*> herbs[] = {{"hq", "10"}, {"dg", "12"}, {"bz", "9"}, {"fl", "15"},
            {"cx", "6"}, {"bs", "9"}, {"sdh", "20"}, {"rs", "3"}, {"cp", "6"}, {"zq", "9"}, {"ch", "10"}, {"gz", "9"},
            {"dz", "5"}, {"sj", "3"}, {"gc", "6"}};
        const QStringList names{"黄芪", "当归", "白术", "茯苓", "川芎", "白芍", "熟地黄", "人参", "陈皮", "枳壳",
            "柴胡", "桂枝", "大枣", "生姜", "甘草"};

        // Opened as the record window's 开药方 opens it, linked to the record
        // (a man's: no herb here asks about pregnancy).
        RecordListStandIn list;
        QVERIFY(OpenPrescriptionWriting("13", &list));
        TfrmOpenPaper* w = openedWindow<TfrmOpenPaper>();
        activate();
        child(w, "bsSkinEdit4")->setFocus();
        QTRY_VERIFY(child(w, "bsSkinEdit4")->hasFocus());
        Messages::clearShown();
        int keys = 0;
        int expected = 0;
        auto key = [&](Qt::Key k) {
            QTest::keyClick(QApplication::focusWidget(), k);
            ++keys;
        };
        // Ctrl+N from the header: the line tab, a new line, the cursor in 药品名.
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_N));
        ++keys;
        QCOMPARE(QApplication::focusWidget(), child(w, "bsSkinDBEdit2"));
        auto typeKeys = [&](const char* text) {
            for (const char* c = text; *c; ++c) {
                QTest::keyClick(QApplication::focusWidget(), *c);
                ++keys;
            }
        };
        for (const auto& [code, quantity] : herbs) {
            typeKeys(code);
            key(Qt::Key_Return);
            typeKeys(quantity);
            key(Qt::Key_Return);
            expected += int(strlen(code) + strlen(quantity)) + 2;
        }
        QCOMPARE(keys, expected + 1);
        QCOMPARE(keys, 82);
        QVERIFY2(Messages::shown().isEmpty(), qPrintable(lastMessage()));
        QCOMPARE(lines(w).rowCount(), 16); // the 15 lines and the next one, started
        for (int row = 0; row < names.size(); ++row) {
            QCOMPARE(cell(w, row, "药品名"), names[row]);
            QCOMPARE(cell(w, row, "数量"), QString::fromLatin1(herbs[row].second));
        }
        QCOMPARE(cell(w, 14, "规格"), QString("片")); // the first of the two 甘草
        QCOMPARE(cell(w, 1, "单价"), QString("0.5"));
        QCOMPARE(child<QLabel>(w, "lineStatus")->text(), QString("已保存：甘草 6克"));

        // The line started after the last herb, never typed into, goes when
        // the cursor leaves the line editor, and before a check of the lines.
        child(w, "bsSkinEdit4")->setFocus();
        QCOMPARE(lines(w).rowCount(), 15);
        QCOMPARE(lines(w).state(), DataSet::State::Browse);
        press(w, "bsSkinButton8");
        press(w, "bsSkinButton5"); // 处方计价
        QVERIFY2(Messages::shown().isEmpty(), qPrintable(lastMessage()));
        QCOMPARE(lines(w).rowCount(), 15);
        QCOMPARE(child<MoneyBox>(w, "bsSkinCurrencyEdit1")->value(), Decimal4::fromInteger(54));

        // Saved with one more key, Ctrl+S, from the line editor; the
        // deduction it then offers takes one key to answer.
        press(w, "bsSkinButton8");
        QPointer<TfrmOpenPaper> alive = w;
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(list.saves, 1);
        QCOMPARE(m_folder->open().scalar("select count(*) from 药方从表").toInt(), 15);
    }

    // The list of a code: the exact code first, then what this clinic
    // dispensed most in the year before the day, then pinyin order; typing
    // narrows it. (Before, the engine's order put 丁公藤 before 当归.)
    void theChoiceListRanksAndNarrowsAsTyped()
    {
        m_folder->open().execScript(
            "insert into 药品表 (类别ID, 药品名, 规格, 单位, 卖出单价, 库存量, 输入码) values"
            " ('1', '丁公藤', '', '克', 0.4, 50, 'DGT'), ('1', '地骨皮', '', '克', 0.3, 50, 'DGP'),"
            " ('1', '独根', '', '克', 0.3, 50, 'DGA');"
            "update 药品表 set ID = ID + 100 where 药品名 = '当归';" // stored after the others
            "insert into 药方主表 (ID, 单据号, 日期) values (40, 'C40', '2026-03-01 09:00'), (41, 'C41', '2024-03-01 09:00');"
            "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量) values ('40', '地骨皮', '', '克', 9),"
            " ('41', '丁公藤', '', '克', 9), ('41', '丁公藤', '', '克', 9);");
        TfrmOpenPaper* w = openBlank();
        activate();
        LinePanel* panel = w->linePanel();
        panel->setUseCountDay(QDate(2026, 6, 1));
        QTRY_VERIFY(panel->useCountsReady());
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        press(w, "bsSkinButton8");
        auto* name = child(w, "bsSkinDBEdit2");
        QTest::keyClick(name, 'd');
        QCOMPARE(panel->choiceCaptions(), QStringList({"地骨皮", "当归", "独根", "丁公藤"}));
        QTest::keyClick(name, 'g');
        QCOMPARE(panel->choiceCaptions(), QStringList({"当归", "地骨皮", "独根", "丁公藤"}));
        QTest::keyClick(name, 't');
        QCOMPARE(panel->choiceCaptions(), QStringList({"丁公藤"}));
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(cell(w, 0, "药品名"), QString("当归"));
    }

    // An input code typed into the grid's 药品名 cell opens the same list;
    // Enter takes its first drug instead of storing the code as a name.
    void anInputCodeInTheGridsNameCellTakesTheDrug()
    {
        TfrmOpenPaper* w = openBlank();
        activate();
        AddLinesToOpenPrescription(nullptr, {{"黄芪", "", "10", "克"}});
        auto* grid = child<DataGrid>(w, "DBGridEhD");
        const QModelIndex name = grid->model()->index(0, 0);
        grid->setCurrentIndex(name);
        grid->edit(name);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "dg");
        QVERIFY(w->linePanel()->choiceListOpen());
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(cell(w, 0, "药品名"), QString("当归"));
        QCOMPARE(cell(w, 0, "单价"), QString("0.5"));
        QCOMPARE(grid->currentIndex().column(), grid->dataModel()->columnOfField("数量"));
    }

    // 删除 names the drug on a second line of its question and leaves the
    // line that followed the deleted one current.
    void deletingALineKeepsTheFollowingLineCurrent()
    {
        TfrmOpenPaper* w = openBlank();
        AddLinesToOpenPrescription(nullptr,
            {{"黄芪", "", "1", "克"}, {"当归", "", "1", "克"}, {"甘草", "片", "1", "克"}, {"人参", "", "1", "克"}});
        struct Case
        {
            int current;
            const char* asked;
            const char* after;
        };
        const Case cases[] = {{1, "当归", "甘草"}, {2, "人参", "甘草"}, {0, "黄芪", "甘草"}};
        for (const Case& c : cases) {
            lines(w).setCurrentRow(c.current);
            Messages::clearShown();
            Messages::setNextAnswer(QMessageBox::Ok);
            press(w, "bsSkinButton9");
            QCOMPARE(Messages::shown().value(0).title, QString("删除确认"));
            QCOMPARE(Messages::shown().value(0).text, QString("是否删除当前记录？\n") + QString::fromUtf8(c.asked));
            QCOMPARE(cell(w, lines(w).currentRow(), "药品名"), QString::fromUtf8(c.after));
            QCOMPARE(child<DataGrid>(w, "DBGridEhD")->currentIndex().row(), lines(w).currentRow());
        }
    }

    // 单价 shows every decimal it holds; the line keeps its four when it is edited.
    void editingALineKeepsItsFourDecimalPrice()
    {
        TfrmOpenPaper* w = openBlank();
        m_folder->open().execScript("update 药品表 set 卖出单价=0.078 where 药品名='黄芪'");
        AddLinesToOpenPrescription(nullptr, {{"黄芪", "", "10", "克"}});
        QCOMPARE(cell(w, 0, "单价"), QString("0.078"));
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        QCOMPARE(lineText(w, "bsSkinDBNumericEdit2"), QString("￥0.078"));
        press(w, "bsSkinButton10"); // 修改
        retype(w, "bsSkinDBNumericEdit1", "12");
        press(w, "bsSkinButton11"); // 保存
        QCOMPARE(cell(w, 0, "单价"), QString("0.078"));
        QCOMPARE(cell(w, 0, "小计"), QString("0.936"));
    }

    // The footer shows the sum for one dose whole, and beside it how the
    // total is worked out from it.
    void footerSumsStandWholeWithTheDosesTotal()
    {
        TfrmOpenPaper* w = openBlank();
        m_folder->open().execScript("update 药品表 set 卖出单价=11317842.363, 库存量=99999 where 药品名='黄芪'");
        AddLinesToOpenPrescription(nullptr, {{"黄芪", "", "10", "克"}});
        auto* grid = child<DataGrid>(w, "DBGridEhD");
        QCOMPARE(grid->footerText("小计"), QString("￥113,178,423.63"));
        child<QSpinBox>(w, "bsSkinNumericEdit1")->setValue(2);
        QCOMPARE(
            child<QLabel>(w, "dosesTotal")->text(), QString("单剂合计 ￥113,178,423.63 × 2剂 = ￥226,356,847.26"));
        const int column = grid->dataModel()->columnOfField("小计");
        const QString shown = grid->footerText("小计");
        QVERIFY(grid->fontMetrics().horizontalAdvance(shown) < grid->columnWidth(column));
    }

    void everyActionChecksTheLinesFirst()
    {
        TfrmOpenPaper* w = openBlank();
        for (const char* action :
            {"bsSkinButton5", "bsSkinButton6", "bsSkinButton7", "bsSkinButton14", "bsSkinButton15"}) {
            Messages::clearShown();
            press(w, action);
            QVERIFY2(lastMessage() == QString("没有记录"), action);
            QCOMPARE(Messages::shown().size(), 1);
        }
        press(w, "bsSkinButton9");
        QCOMPARE(lastMessage(), QString("没有药品项，无法删除。"));
        QCOMPARE(m_folder->open().scalar("select count(*) from 药方主表").toInt(), 0);

        // The failing line becomes current.
        AddLinesToOpenPrescription(nullptr, {{"当归", "", "1", "克"}, {"黄芪", "", "0", "克"}});
        lines(w).first();
        press(w, "bsSkinButton5");
        QCOMPARE(lastMessage(), QString("黄芪的数量不能为0"));
        QCOMPARE(lines(w).currentRow(), 1);
    }

    // A number is one plain decimal number. "1,5" in 剂数 used to be taken
    // as 15, and a fee that was no number kept its last amount; now the box
    // is named, nothing is priced or saved, and the text stays as typed.
    void numbersThatDoNotReadAreNamedAndNothingIsWritten()
    {
        TfrmOpenPaper* w = openBlank();
        AddLinesToOpenPrescription(nullptr, {{"当归", "", "1", "克"}});
        typeInto(w, "bsSkinEdit1", "张三");
        auto* doses = child<QSpinBox>(w, "bsSkinNumericEdit1");
        auto* dosesText = doses->findChild<QLineEdit*>();
        auto retypeDoses = [&](const QString& text) {
            doses->setFocus();
            dosesText->selectAll();
            typeText(dosesText, text);
            child<QLineEdit>(w, "bsSkinEdit1")->setFocus(); // leaves the box
        };
        struct Case
        {
            const char* doses;
            const char* fee;
            const char* message;
        };
        const Case refused[] = {
            {"1,5", "", "“剂数”必须是一个数字（如 12 或 0.5，不带逗号），现在是“1,5”。"},
            {"2.5", "", "“剂数”必须是整数，现在是“2.5”。"},
            {"10000", "", "“剂数”必须在1到9999之间，现在是“10000”。"},
            {"2", "1,5", "“挂号费”必须是一个数字（如 12 或 0.5，不带逗号），现在是“1,5”。"},
            {"2", "1.5.5", "“挂号费”必须是一个数字（如 12 或 0.5，不带逗号），现在是“1.5.5”。"},
            {"2", "100000000", "“挂号费”必须在0到99999999.99之间，现在是“100000000”。"},
        };
        for (const Case& c : refused) {
            retypeDoses(QString::fromUtf8(c.doses));
            typeMoney(w, "bsSkinCurrencyEdit2", QString::fromUtf8(c.fee));
            child<QLineEdit>(w, "bsSkinEdit1")->setFocus();
            for (const char* action : {"bsSkinButton5", "bsSkinButton6", "bsSkinButton14", "bsSkinButton15"}) {
                Messages::clearShown();
                press(w, action);
                QVERIFY2(lastMessage() == QString::fromUtf8(c.message), qPrintable(action + (": " + lastMessage())));
            }
            QCOMPARE(dosesText->text(), QString::fromUtf8(c.doses)); // as typed, not put back or read loosely
        }
        QCOMPARE(m_folder->open().scalar("select count(*) from 药方主表").toInt(), 0);
        QCOMPARE(stockOf("当归"), 30.0);

        // Full-width digits and point read as their ASCII forms.
        retypeDoses(QStringLiteral("３"));
        QCOMPARE(doses->value(), 3);
        typeMoney(w, "bsSkinCurrencyEdit2", QStringLiteral("１２．５"));
        press(w, "bsSkinButton5");
        QCOMPARE(child<MoneyBox>(w, "bsSkinCurrencyEdit4")->value(), *Decimal4::parse("14")); // 12.5 + 0.5 × 3

        // A line's 数量 and 单价: named, and the line keeps its value.
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        lines(w).first();
        struct LineCase
        {
            const char* box;
            const char* text;
            const char* message;
        };
        const LineCase lineRefused[] = {
            {"bsSkinDBNumericEdit1", "1,500", "“数量”必须是一个数字（如 12 或 0.5，不带逗号），现在是“1,500”。"},
            {"bsSkinDBNumericEdit1", "100000", "“数量”必须在-99999.9999到99999.9999之间，现在是“100000”。"},
            {"bsSkinDBNumericEdit2", "1.5.5", "“单价”必须是一个数字（如 12 或 0.5，不带逗号），现在是“1.5.5”。"},
        };
        for (const LineCase& c : lineRefused) {
            press(w, "bsSkinButton10"); // 修改
            child(w, c.box)->setFocus();
            retype(w, c.box, QString::fromUtf8(c.text));
            press(w, "bsSkinButton11"); // 保存
            QCOMPARE(lastMessage(), QString::fromUtf8(c.message));
            press(w, "bsSkinButton12"); // 取消
            QCOMPARE(cell(w, 0, "数量"), QString("1"));
            QCOMPARE(cell(w, 0, "单价"), QString("0.5"));
        }
        // A negative quantity stays allowed.
        press(w, "bsSkinButton10");
        child(w, "bsSkinDBNumericEdit1")->setFocus();
        retype(w, "bsSkinDBNumericEdit1", QStringLiteral("－2"));
        press(w, "bsSkinButton11");
        QCOMPARE(lastMessage(), QString("保存完成"));
        QCOMPARE(cell(w, 0, "数量"), QString("-2"));
    }

    void linesFromOtherWindowsAreEvaluatedAndMarked()
    {
        TfrmOpenPaper* w = openBlank();
        QCOMPARE(AddLinesToOpenPrescription(nullptr, {{"黄芪", "", "10", "克"}, {"人参", "", "1", "克"}}),
            QString("成功添加到[开药方]"));
        QCOMPARE(cell(w, 0, "单价"), QString("0.36"));
        QCOMPARE(cell(w, 1, "备注"), QString("【缺货】"));
        child<QSpinBox>(w, "bsSkinNumericEdit1")->setValue(3);
        QCOMPARE(cell(w, 0, "备注"), QString("【库存不足】"));
        child<QSpinBox>(w, "bsSkinNumericEdit1")->setValue(2);
        QCOMPARE(cell(w, 0, "备注"), QString());
    }

    void aFailedSaveLeavesTheWindowAsItWas()
    {
        TfrmOpenPaper* w = openBlank();
        AddLinesToOpenPrescription(nullptr, {{QString(51, QChar(u'药')), "", "1", "克"}});
        QPointer<TfrmOpenPaper> alive = w;
        press(w, "bsSkinButton14");
        QCOMPARE(lastMessage(), QString("保存到历史药方失败\n第1行的药品名超过50个字符"));
        QCoreApplication::processEvents();
        QVERIFY(!alive.isNull());
        QCOMPARE(lines(w).rowCount(), 1);
        QCOMPARE(m_folder->open().scalar("select count(*) from 药方主表").toInt(), 0);
    }

    void savesToTheLibraryThroughItsDialog()
    {
        TfrmOpenPaper* w = openBlank();
        AddLinesToOpenPrescription(nullptr, {{" 黄芪 ", "", "30", "克"}});
        whenModalShown([](QWidget* dialog) {
            auto* categories = child<QComboBox>(dialog, "bsSkinComboBox1");
            categories->showPopup();
            QCOMPARE(categories->count(), 1);
            categories->hidePopup();
            categories->setCurrentIndex(0);
            press(dialog, "bsSkinButton1"); // no name yet
            QCOMPARE(lastMessage(), QString("不能没有名称"));
            typeInto(dialog, "bsSkinEdit1", "玉屏风散");
            press(dialog, "bsSkinButton1");
        });
        press(w, "bsSkinButton7");
        QCOMPARE(lastMessage(), QString("保存到药方库完成！"));
        Database db = m_folder->open();
        const Row tpl = db.query("select * from 药方主表").firstOrEmpty();
        QCOMPARE(tpl.text("类别ID"), QString("5"));
        QCOMPARE(tpl.text("药方名"), QString("玉屏风散"));
        QCOMPARE(db.scalar("select 药品名 from 药方从表").toString(), QString("黄芪"));

        whenModalShown([](QWidget* dialog) { press(dialog, "bsSkinButton2"); });
        Messages::clearShown();
        press(w, "bsSkinButton7");
        QVERIFY(Messages::shown().isEmpty());
        QCOMPARE(db.scalar("select count(*) from 药方主表").toInt(), 1);
    }

    void descriptionMenuAndTabSwitches()
    {
        TfrmOpenPaper* w = openBlank();
        AddLinesToOpenPrescription(nullptr, {{"黄芪", "", "1", "克"}, {"当归", "", "1", "克"}});
        lines(w).first();
        w->PopupMenu1Popup();
        QStringList entries;
        for (QAction* action : child<QMenu>(w, "PopupMenu1")->actions())
            entries << action->text();
        QCOMPARE(entries, QStringList({"黄芪", "补气升阳，益卫固表。", "R&&D"})); // "&" shows as "&"

        auto* pages = child<QTabWidget>(w, "PageControl1");
        auto* grid = child<DataGrid>(w, "DBGridEhD");
        for (int i = 0; i < 6; ++i) {
            pages->setCurrentIndex(0);
            emit grid->cellClicked(0, "药品名");
        }
        QCOMPARE(w->tabSwitches(), 4);
        QCOMPARE(pages->currentIndex(), 0);
    }

    void linksARecordAndTellsItsListOfSaves()
    {
        RecordListStandIn list;
        QVERIFY(OpenPrescriptionWriting("12", &list));
        TfrmOpenPaper* w = openedWindow<TfrmOpenPaper>();
        QCOMPARE(lineText(w, "bsSkinEdit1"), QString("王五"));
        QCOMPARE(child<QComboBox>(w, "bsSkinComboBox2")->currentText(), QString("07岁"));
        QCOMPARE(lineText(w, "bsSkinEdit7"), QString("T20261212090000"));
        QVERIFY(!child<QAbstractButton>(w, "bsSkinButton16")->isEnabled());
        AddLinesToOpenPrescription(nullptr, {{"当归", "", "1", "克"}});
        press(w, "bsSkinButton14");
        QCOMPARE(list.saves, 1);
        QCOMPARE(m_folder->open().scalar("select 病历ID from 药方主表").toInt(), 12);
    }

    void recordLinkWaitsWithoutBlockingAndEndsOnClose()
    {
        TfrmOpenPaper* w = openBlank();
        press(w, "bsSkinButton16");
        const QString first = w->linkKey();
        QCOMPARE(first.size(), 5);
        press(w, "bsSkinButton16"); // a second, independent wait
        const QString second = w->linkKey();
        QVERIFY(second != first);
        SharedValues::instance().setValue(first, "-1"); // given up: nothing linked
        QCOMPARE(lineText(w, "bsSkinEdit1"), QString());
        // Another tab in front meanwhile; the chosen record brings this window back.
        TfrmOpenPaper* other = openBlank();
        QCOMPARE(m_area->activeSubWindow()->widget(), static_cast<QWidget*>(other));
        SharedValues::instance().setValue(second, "13");
        QCOMPARE(lineText(w, "bsSkinEdit1"), QString("赵六"));
        QCOMPARE(m_area->activeSubWindow()->widget(), static_cast<QWidget*>(w));
        QCOMPARE(child<QComboBox>(w, "bsSkinComboBox2")->currentText(), QString()); // 120岁 is no entry
        QCOMPARE(lineText(w, "bsSkinEditillID"), QString("13"));

        press(w, "bsSkinButton16");
        const QString pending = w->linkKey();
        m_area->closeAllSubWindows();
        QCOMPARE(SharedValues::instance().value(pending), QString("-1"));
    }

    void oldPrescriptionDiffersAsItShould()
    {
        Database db = m_folder->open();
        db.execScript(
            "insert into 药方主表 (ID, 单据号, 病历ID, 姓名, 性别, 年龄, 日期, 医师, 剂数, 扣减库存次数, 挂号费, 其它费, 处方金额, 处方总金额)"
            " values (40, 'C20250101080000', 12, '王五', '女', '07岁', '2025-01-01 08:00', '李医师', 1, 0, 5, 1, 4.85, 10.85);"
            "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量, 备注, 单价, 小计) values"
            " ('40', '黄芪', '', '克', 10, '【缺货】', 0.36, 3.6), ('40', '当归', '', '克', 2.5, '', 0.5, 1.25);");
        QVERIFY(OpenHistoricalPrescription("40"));
        auto* w = openedWindow<TfrmOnePaper>();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("旧药方"));
        auto* pages = child<QTabWidget>(w, "PageControl1");
        QCOMPARE(pages->tabText(0), QString("旧处方"));
        QVERIFY(!pages->isTabVisible(1));
        QCOMPARE(child<QAbstractButton>(w, "bsSkinButton14")->text(), QString("保存回旧药方"));
        QVERIFY(!child<QAbstractButton>(w, "bsSkinButton1")->isVisible());
        QVERIFY(child<DataGrid>(w, "DBGridEhD")->isReadOnly());
        QCOMPARE(lineText(w, "bsSkinEdit7"), QString("T20261212090000"));
        QCOMPARE(cell(w, 0, "备注"), QString("【缺货】")); // as saved, not evaluated

        // 剂数 1 → 3 and pricing without checks.
        child<QSpinBox>(w, "bsSkinNumericEdit1")->setValue(3);
        QCOMPARE(cell(w, 0, "备注"), QString("【缺货】"));
        press(w, "bsSkinButton5");
        QCOMPARE(child<MoneyBox>(w, "bsSkinCurrencyEdit1")->value(), *Decimal4::parse("4.85"));
        QCOMPARE(child<MoneyBox>(w, "bsSkinCurrencyEdit4")->value(), *Decimal4::parse("20.55"));

        // Deduction without freezing.
        press(w, "bsSkinButton15");
        QCOMPARE(stockOf("黄芪"), 25.0); // 30 wanted
        QCOMPARE(stockOf("当归"), 22.5);
        QCOMPARE(child<QSpinBox>(w, "bsSkinNumericEdit2")->value(), 1);
        QVERIFY(!w->linesFrozen());
        QCOMPARE(db.scalar("select 扣减库存次数 from 药方主表 where ID=40").toInt(), 0);

        // 关联病历, then 保存回旧药方: the prescription moves to the new record.
        QVERIFY(child<QAbstractButton>(w, "bsSkinButton16")->isEnabled());
        press(w, "bsSkinButton16");
        SharedValues::instance().setValue(w->linkKey(), "13");
        // The record query that 关联病历 opened is closed again; the answer stands.
        if (m_area->subWindowList().size() > 1
            && !qobject_cast<TfrmOnePaper*>(m_area->subWindowList().last()->widget()))
            delete m_area->subWindowList().last();
        press(w, "bsSkinButton14");
        QCOMPARE(lastMessage(), QString("保存回原来的历史药方完成"));
        QVERIFY(openedWindow<TfrmOnePaper>() == w); // stays open
        const Row master = db.query("select * from 药方主表 where ID=40").firstOrEmpty();
        QCOMPARE(master.integer("病历ID"), 13);
        QCOMPARE(master.text("年龄"), QString()); // 120岁 is no entry of the list
        QCOMPARE(master.text("日期"), QString("2025-01-01 08:00"));
        QCOMPARE(master.text("单据号"), QString("C20250101080000"));
        QCOMPARE(master.integer("剂数"), 3);
        QCOMPARE(master.integer("扣减库存次数"), 1);
        QCOMPARE(db.scalar("select count(*) from 药方从表 where 药方主表ID='40'").toInt(), 2);

        // A library save writes the texts as stored and says so without "！".
        whenModalShown([](QWidget* dialog) {
            typeInto(dialog, "bsSkinEdit1", "旧方");
            press(dialog, "bsSkinButton1");
        });
        press(w, "bsSkinButton7");
        QCOMPARE(lastMessage(), QString("保存到药方库完成"));
    }

    // Another window saved the same old prescription's 医嘱 meanwhile: this
    // window's save back is refused, writes nothing and keeps what was typed;
    // a field nobody else changed is then saved over the other's change.
    void savingBackOverAHeaderChangedMeanwhileIsRefused()
    {
        Database db = m_folder->open();
        db.execute("insert into 药方主表 (ID, 单据号, 病历ID, 姓名, 日期, 医嘱, 剂数) values"
                   " (40, 'C20250101080000', 12, '王五', '2025-01-01 08:00', '多饮水', 1)");
        QVERIFY(OpenHistoricalPrescription("40"));
        auto* w = openedWindow<TfrmOnePaper>();
        QVERIFY(w);
        db.execute("update 药方主表 set 医嘱='饭后服' where ID=40");
        retype(w, "bsSkinEdit4", "忌生冷");
        press(w, "bsSkinButton14");
        QCOMPARE(lastMessage(), QString("保存回原来的历史药方失败\n") + staleRowMessage());
        QCOMPARE(db.scalar("select 医嘱 from 药方主表 where ID=40").toString(), QString("饭后服"));
        QCOMPARE(lineText(w, "bsSkinEdit4"), QString("忌生冷"));
    }

    // The old prescription's save back reads its fee and amount boxes as the
    // writing window does: a text that is no number is named, nothing written.
    void savingBackRefusesAFeeThatDoesNotRead()
    {
        Database db = m_folder->open();
        db.execute("insert into 药方主表 (ID, 单据号, 姓名, 日期, 剂数, 挂号费, 处方总金额) values"
                   " (41, 'C20250101080000', '王五', '2025-01-01 08:00', 1, 5, 10)");
        QVERIFY(OpenHistoricalPrescription("41"));
        auto* w = openedWindow<TfrmOnePaper>();
        QVERIFY(w);
        for (const char* box : {"bsSkinCurrencyEdit2", "bsSkinCurrencyEdit4"}) {
            typeMoney(w, box, "1,5");
            press(w, "bsSkinButton14");
            QVERIFY2(lastMessage().contains("1,5"), qPrintable(lastMessage()));
            QCOMPARE(db.scalar("select 挂号费||'|'||处方总金额 from 药方主表 where ID=41").toString(), QString("5|10"));
            typeMoney(w, box, box == QByteArray("bsSkinCurrencyEdit2") ? "5" : "10");
        }
    }

    // The linked record was deleted while the prescription was written: the
    // save asks whether to go on without the link; 否 keeps everything in the
    // window and writes nothing, 是 saves without the link.
    void savingWithALinkToADeletedRecordAsks()
    {
        TfrmOpenPaper* w = openBlank();
        activate();
        addByInputCode(w, "hq");
        press(w, "bsSkinButton11");
        typeInto(w, "bsSkinEdit1", "张三");
        child<QLineEdit>(w, "bsSkinEditillID")->setText("13");
        child<QLineEdit>(w, "bsSkinEdit7")->setText("T13");
        Database db = m_folder->open();
        db.execute("delete from 药方主表 where 病历ID=13");
        db.execute("delete from 病历表 where ID=13");
        const int before = db.scalar("select count(*) from 药方主表").toInt();
        Messages::setNextAnswer(QMessageBox::No);
        press(w, "bsSkinButton14");
        QVERIFY2(lastMessage().contains("病历编号 T13"), qPrintable(lastMessage()));
        QCOMPARE(db.scalar("select count(*) from 药方主表").toInt(), before);
        QCOMPARE(lineText(w, "bsSkinEdit7"), QString("T13"));
        QPointer<TfrmOpenPaper> alive = w;
        Messages::setNextAnswer(QMessageBox::Yes);
        press(w, "bsSkinButton14");
        // Saved; the deduction it offers is declined.
        QVERIFY(lastMessage().startsWith(QString("保存到历史药方完成\n此处方还没有扣减库存")));
        QTRY_VERIFY(alive.isNull());
        // The window's tab goes with it, and closing asked nothing more.
        QTRY_VERIFY(m_area->subWindowList().isEmpty());
        QVERIFY(lastMessage().startsWith(QString("保存到历史药方完成")));
        QCOMPARE(db.scalar("select count(*) from 药方主表 where 姓名='张三' and 病历ID is null").toInt(), 1);
    }

    // Closing a window that holds work not saved asks first, "否" being the
    // default and the answer that keeps it open: a new prescription with
    // lines not saved to the history, an old one whose header changed since
    // it was read or saved back. Without such work nothing is asked.
    void closingAsksBeforeUnsavedWorkIsLost()
    {
        Database db = m_folder->open();
        db.execScript(
            "insert into 药方主表 (ID, 单据号, 姓名, 日期, 医师, 剂数, 扣减库存次数, 挂号费, 其它费, 处方金额, 处方总金额)"
            " values (40, 'C20250101080000', '王五', '2025-01-01 08:00', '李医师', 1, 0, 0, 0, 0, 0);");
        auto closeAnswering = [&](QWidget* w, std::optional<QMessageBox::StandardButton> answer) {
            Messages::clearShown();
            if (answer)
                Messages::setNextAnswer(*answer);
            const bool closed = closeMdiChild(w);
            const QList<Messages::Shown> shown = Messages::shown();
            QString question;
            for (const Messages::Shown& box : shown)
                if (box.kind == Messages::Kind::Question) {
                    question = box.text;
                    [&] { QCOMPARE(box.defaultButton, QMessageBox::No); }();
                }
            return std::pair{closed, question};
        };

        // 开药方: blank, then with a line.
        TfrmOpenPaper* blank = openBlank();
        auto [closed, question] = closeAnswering(blank, std::nullopt);
        QVERIFY(closed);
        QCOMPARE(question, QString());
        TfrmOpenPaper* w = openBlank();
        addByInputCode(w, "hq");
        press(w, "bsSkinButton11");
        std::tie(closed, question) = closeAnswering(w, std::nullopt); // test mode answers the default
        QVERIFY(!closed);
        QVERIFY2(question.contains("保存到旧药方"), qPrintable(question));
        QCOMPARE(m_area->subWindowList().size(), 1);
        std::tie(closed, question) = closeAnswering(w, QMessageBox::Yes);
        QVERIFY(closed);
        QTRY_VERIFY(m_area->subWindowList().isEmpty());

        // 旧药方: unchanged, changed, saved back.
        QVERIFY(OpenHistoricalPrescription("40"));
        auto* old = openedWindow<TfrmOnePaper>();
        std::tie(closed, question) = closeAnswering(old, std::nullopt);
        QVERIFY(closed);
        QCOMPARE(question, QString());
        QVERIFY(OpenHistoricalPrescription("40"));
        old = openedWindow<TfrmOnePaper>();
        typeInto(old, "bsSkinEdit4", "忌口");
        std::tie(closed, question) = closeAnswering(old, QMessageBox::No);
        QVERIFY(!closed);
        QVERIFY2(question.contains("保存回旧药方"), qPrintable(question));
        press(old, "bsSkinButton14");
        QCOMPARE(lastMessage(), QString("保存回原来的历史药方完成"));
        std::tie(closed, question) = closeAnswering(old, std::nullopt);
        QVERIFY(closed);
        QCOMPARE(question, QString());
    }

    // Closing every window (as the main window does before it closes) asks
    // for each window holding unsaved work, those first; a "否" keeps that
    // window and every window not yet closed.
    void closingAllWindowsAsksForEachWithUnsavedWork()
    {
        QVERIFY(OpenDrugQuery());
        TfrmOpenPaper* w = openBlank();
        addByInputCode(w, "hq");
        press(w, "bsSkinButton11");
        Messages::clearShown();
        QVERIFY(!closeAllMdiChildren());
        QCOMPARE(m_area->subWindowList().size(), 2);
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Question);
        Messages::setNextAnswer(QMessageBox::Yes);
        QVERIFY(closeAllMdiChildren());
        QTRY_VERIFY(m_area->subWindowList().isEmpty());
    }

    // The header's Tab chain follows its rows and leaves out the read-only
    // boxes; the main buttons have keys, named in their tooltips, that work
    // while the focus is in the window.
    void headerKeyboard()
    {
        TfrmOpenPaper* w = openBlank();
        m_area->activeSubWindow()->activateWindow();
        child(w, "bsSkinEdit1")->setFocus();
        QTRY_VERIFY(child(w, "bsSkinEdit1")->hasFocus());
        QStringList chain{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 9; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            chain << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(chain,
            QStringList({"bsSkinEdit1", "bsSkinComboBox1", "bsSkinComboBox2", "bsSkinNumericEdit1", "bsSkinEdit4",
                "bsSkinEdit5", "bsSkinCurrencyEdit2", "bsSkinCurrencyEdit3", "bsSkinCurrencyEdit1",
                "bsSkinCurrencyEdit4"}));

        struct Key
        {
            const char* button;
            QKeySequence key;
        };
        for (const Key& k :
            {Key{"bsSkinButton5", QKeySequence(Qt::Key_F9)}, Key{"bsSkinButton6", QKeySequence(Qt::CTRL | Qt::Key_P)},
                Key{"bsSkinButton14", QKeySequence(Qt::CTRL | Qt::Key_S)},
                Key{"bsSkinButton16", QKeySequence(Qt::CTRL | Qt::Key_L)}}) {
            auto* button = child<QAbstractButton>(w, k.button);
            QVERIFY2(button->toolTip().contains(k.key.toString(QKeySequence::NativeText)), k.button);
            QVERIFY2(!button->text().contains(k.key.toString()), k.button);
        }
        // Ctrl+S saves (its checks first: no lines yet), Ctrl+PgDn shows the line tab.
        Messages::clearShown();
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(lastMessage(), QString("没有记录"));
        auto* pages = child<QTabWidget>(w, "PageControl1");
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
        QCOMPARE(pages->currentIndex(), 1);
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
        QCOMPARE(pages->currentIndex(), 0);
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_PageUp));
        QCOMPARE(pages->currentIndex(), 1);
    }

    // Every change of the lines, 剂数 or the fees prices again at once; the
    // footer shows how; a typed amount stays until what it depends on
    // changes, and printing or saving with it asks, naming both.
    void totalsAreNeverStale()
    {
        m_folder->open().execScript("update 药品表 set 卖出单价=0.078 where 药品名='黄芪'");
        TfrmOpenPaper* w = openBlank();
        auto* amount = child<MoneyBox>(w, "bsSkinCurrencyEdit1");
        auto* total = child<MoneyBox>(w, "bsSkinCurrencyEdit4");
        AddLinesToOpenPrescription(nullptr, {{"当归", "", "6", "克"}});
        QCOMPARE(total->value(), *Decimal4::parse("3"));
        AddLinesToOpenPrescription(nullptr, {{"黄芪", "", "7", "克"}});
        QCOMPARE(amount->value(), *Decimal4::parse("3.55"));
        QCOMPARE(total->value(), *Decimal4::parse("3.55"));
        child<QSpinBox>(w, "bsSkinNumericEdit1")->setValue(3);
        typeMoney(w, "bsSkinCurrencyEdit2", "5");
        QCOMPARE(total->value(), *Decimal4::parse("15.64"));
        QCOMPARE(child<QLabel>(w, "dosesTotal")->text(), QString("单剂合计 ￥3.546 × 3剂 + 挂号费 ￥5.00 = ￥15.64"));
        // 单价 with every decimal it holds.
        auto* grid = child<DataGrid>(w, "DBGridEhD");
        const int price = grid->dataModel()->columnOfField("单价");
        QCOMPARE(grid->model()->index(1, price).data().toString(), QString("￥0.078"));

        // A typed total stays while nothing changes; saving asks, 取消 saves nothing.
        typeMoney(w, "bsSkinCurrencyEdit4", "12");
        child(w, "bsSkinEdit1")->setFocus();
        QCOMPARE(total->value(), *Decimal4::parse("12"));
        Messages::clearShown();
        Messages::setNextAnswer(QMessageBox::Cancel);
        press(w, "bsSkinButton14");
        const Messages::Shown asked = Messages::shown().value(0);
        QCOMPARE(asked.kind, Messages::Kind::Question);
        QVERIFY2(asked.text.contains("处方总金额：输入的是 ￥12.00，计价是 ￥15.64"), qPrintable(asked.text));
        QCOMPARE(m_folder->open().scalar("select count(*) from 药方主表").toInt(), 0);
        // A change of what it depends on prices it again.
        child<QSpinBox>(w, "bsSkinNumericEdit1")->setValue(2);
        QCOMPARE(total->value(), *Decimal4::parse("12.09"));
        // Typed again, then saved with the priced amount (否).
        typeMoney(w, "bsSkinCurrencyEdit4", "10");
        Messages::clearShown();
        Messages::setNextAnswer(QMessageBox::No); // the priced amount
        Messages::setNextAnswer(QMessageBox::No); // no deduction now
        QPointer<TfrmOpenPaper> alive = w;
        press(w, "bsSkinButton14");
        QTRY_VERIFY(alive.isNull());
        const Row saved = m_folder->open().query("select * from 药方主表").firstOrEmpty();
        QCOMPARE(saved.decimal("处方金额"), *Decimal4::parse("3.55"));
        QCOMPARE(saved.decimal("处方总金额"), *Decimal4::parse("12.09"));
    }

    // A second 扣减库存 asks with the count the database holds (another window
    // or workstation may have deducted too), 否 being the default; the skipped
    // lines are named.
    void aSecondDeductionAsks()
    {
        TfrmOpenPaper* w = openBlank();
        AddLinesToOpenPrescription(nullptr, {{"当归", "", "2", "克"}, {"黄芪", "", "30", "克"}});
        press(w, "bsSkinButton15");
        QCOMPARE(lastMessage(), QString("完成扣减库存，以下药品没有扣减：\n黄芪 30克：库存不足，现有25克"));
        QCOMPARE(stockOf("当归"), 28.0);

        Messages::clearShown();
        press(w, "bsSkinButton15"); // unanswered: 否
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::shown()[0].text, QString("此处方已扣减库存 1 次，是否再次扣减？"));
        QCOMPARE(Messages::shown()[0].defaultButton, QMessageBox::No);
        QCOMPARE(stockOf("当归"), 28.0);
        QCOMPARE(child<QSpinBox>(w, "bsSkinNumericEdit2")->value(), 1);

        // Meanwhile another workstation deducts the same prescription.
        Database other = m_folder->open();
        PrescriptionLine danggui;
        danggui.name = "当归";
        danggui.unit = "克";
        danggui.quantity = Decimal4::fromInteger(2);
        QVERIFY(DeductStock(other, {danggui}, 1, lineText(w, "bsSkinEdit6"), {}, {1, 0}).ok);
        Messages::clearShown();
        Messages::setNextAnswer(QMessageBox::Yes);
        press(w, "bsSkinButton15");
        QCOMPARE(Messages::shown()[0].text, QString("此处方已扣减库存 2 次，是否再次扣减？"));
        QCOMPARE(stockOf("当归"), 24.0);
        QCOMPARE(child<QSpinBox>(w, "bsSkinNumericEdit2")->value(), 2);
    }

    // 剂数 changed after a deduction: the difference is deducted or given
    // back as 调整 rows under the prescription's 单据号.
    void changedDosesAfterADeductionAdjustTheStock()
    {
        TfrmOpenPaper* w = openBlank();
        AddLinesToOpenPrescription(nullptr, {{"当归", "", "2", "克"}});
        press(w, "bsSkinButton15");
        QCOMPARE(stockOf("当归"), 28.0);
        auto* doses = child<QSpinBox>(w, "bsSkinNumericEdit1");
        struct Case
        {
            int doses;
            QMessageBox::StandardButton answer;
            const char* asked;
            double stock;
        };
        const Case cases[] = {
            {3, QMessageBox::No, "是否再扣减多出的2剂的库存？", 28},
            {4, QMessageBox::Yes, "是否再扣减多出的3剂的库存？", 22},
            {2, QMessageBox::Yes, "是否退回少了的2剂的库存？", 26},
        };
        for (const Case& c : cases) {
            Messages::clearShown();
            Messages::setNextAnswer(c.answer);
            doses->setValue(c.doses);
            emit doses->editingFinished();
            QVERIFY2(Messages::shown().value(0).text.endsWith(QString::fromUtf8(c.asked)),
                qPrintable(Messages::shown().value(0).text));
            QCOMPARE(stockOf("当归"), c.stock);
        }
        // A 剂数 the stock already follows is not asked about again.
        Messages::clearShown();
        emit doses->editingFinished();
        QVERIFY(Messages::shown().isEmpty());
        QCOMPARE(m_folder->open()
                     .scalar("select count(*) from 库存流水 where 类型='调整' and 单据号=?", {lineText(w, "bsSkinEdit6")})
                     .toInt(),
            2);
    }

    // Saving a prescription never deducted offers the deduction; it raises
    // the saved row's count with it.
    void savingOffersTheDeduction()
    {
        TfrmOpenPaper* w = openBlank();
        AddLinesToOpenPrescription(nullptr, {{"当归", "", "2", "克"}});
        Messages::clearShown();
        Messages::setNextAnswer(QMessageBox::Yes);
        QPointer<TfrmOpenPaper> alive = w;
        press(w, "bsSkinButton14");
        const QList<Messages::Shown> boxes = Messages::shown();
        QCOMPARE(boxes.size(), 2);
        QVERIFY(boxes[0].text.startsWith("保存到历史药方完成\n此处方还没有扣减库存"));
        QCOMPARE(boxes[0].defaultButton, QMessageBox::No);
        QCOMPARE(boxes[1].text, QString("完成扣减库存。"));
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(m_folder->open().scalar("select 扣减库存次数 from 药方主表").toInt(), 1);
        QCOMPARE(stockOf("当归"), 28.0);
    }

    // Ctrl+N from anywhere starts a line on the line tab; Escape drops it
    // untouched; F9 drops it and prices; after a deduction Ctrl+N says why not.
    void newLineKeysFromAnywhere()
    {
        TfrmOpenPaper* w = openBlank();
        activate();
        auto* pages = child<QTabWidget>(w, "PageControl1");
        child(w, "bsSkinEdit1")->setFocus();
        QTRY_VERIFY(child(w, "bsSkinEdit1")->hasFocus());
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_N));
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(lines(w).state(), DataSet::State::Insert);
        QTRY_COMPARE(QApplication::focusWidget(), child(w, "bsSkinDBEdit2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(lines(w).state(), DataSet::State::Browse);
        QCOMPARE(lines(w).rowCount(), 0);

        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_N));
        QTest::keyClicks(QApplication::focusWidget(), "dg");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "4");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(lines(w).state(), DataSet::State::Insert); // the next line, untouched
        Messages::clearShown();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        QVERIFY2(Messages::shown().isEmpty(), qPrintable(lastMessage()));
        QCOMPARE(lines(w).rowCount(), 1);
        QCOMPARE(child<MoneyBox>(w, "bsSkinCurrencyEdit1")->value(), Decimal4::fromInteger(2));

        press(w, "bsSkinButton15");
        child(w, "bsSkinEdit1")->setFocus();
        QTRY_VERIFY(child(w, "bsSkinEdit1")->hasFocus());
        Messages::clearShown();
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_N));
        QVERIFY2(lastMessage().startsWith("此处方已扣减库存"), qPrintable(lastMessage()));
        QCOMPARE(lines(w).rowCount(), 1);
    }

    void openingAMissingPrescriptionFails()
    {
        QVERIFY(!OpenHistoricalPrescription("999"));
        QVERIFY(m_area->subWindowList().isEmpty());
        const std::optional<Messages::Shown> told = Messages::lastShown();
        QVERIFY(told && told->kind == Messages::Kind::Error);
        QVERIFY2(told->text.contains("没有找到这张历史药方"), qPrintable(told->text));
    }
};

QTEST_MAIN(TestPrescriptionWindows)
#include "PrescriptionWindowTest.moc"
