// The five query windows over the one query-window pattern: their queries,
// reset, sort, number and date checks, each action with and without a
// current row, the record query's selection mode and its delete check.
#include "CatalogTestHelpers.h"
#include "GuiTestSupport.h"
#include "clinic/common/MdiWindows.h"
#include "clinic/common/Openers.h"
#include "clinic/lines/OpenPrescription.h"
#include "clinic/queries/QueryController.h"
#include "clinic/common/SharedValues.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/TDM.h"
#include "clinic/queries/U_Query001.h"
#include "clinic/queries/U_goodsQuery.h"
#include "clinic/queries/U_illQuery.h"
#include "clinic/queries/U_paperOld.h"
#include "clinic/queries/U_paperQuery.h"
#include "platform/data/DataSet.h"
#include "platform/widgets/CriteriaTable.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/TitleClickSort.h"

#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>

// A stand-in for the prescription-writing window; the lookup compares the
// class name without regard to case.
class TFRMOPENPAPER : public QWidget, public PrescriptionLineTarget
{
    Q_OBJECT
public:
    // Opens an in-memory dataset with the four prescription-line columns; the add actions append
    // rows to it, and the tests read its row count and values afterwards.
    TFRMOPENPAPER() { lines.openInMemory({"药品名", "规格", "单位", "数量"}); }
    // Returns the member dataset, so lines added by a query window end up where the test can
    // inspect them.
    DataSet& prescriptionLines() override { return lines; }
    DataSet lines;
};

// Each test gets a fresh temporary clinic folder with seeded rows, a TDM on kClinicDatabaseFile
// and an MDI area registered with setMdiArea, so openers and window lookups act on that area;
// cleanup tears them down again.
class TestQueryWindows : public QObject
{
    Q_OBJECT

private:
    // Reset last in cleanup, after the TDM that uses the database inside it.
    std::unique_ptr<TempClinicFolder> m_folder;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QMdiArea> m_area;

    // Qt's findChild returns null when no child has that name, and every helper dereferences the
    // result, so each window under test must own a dataset named ADOQuery3.
    static DataSet* result(QWidget* w) { return w->findChild<DataSet*>("ADOQuery3"); }
    static CriteriaTable* criteria(QWidget* w) { return child<CriteriaTable>(w, "ValueListEditor1"); }

    // Reads the rows in the dataset's current order, so after a title-click sort the list comes
    // back in the new order.
    static QStringList column(QWidget* w, const char* field)
    {
        QStringList values;
        for (int row = 0; row < result(w)->rowCount(); ++row)
            values << valueText(result(w)->valueAt(row, QString::fromUtf8(field)));
        return values;
    }

    // The run button only starts the query, and the results arrive later; QTRY_VERIFY keeps
    // processing events until the controller stops, up to QtTest's timeout, so results can be read
    // right after this returns.
    static void runQuery(QWidget* w)
    {
        click(w, "bsSkinButton1");
        QTRY_VERIFY(!w->findChild<QueryController*>()->isRunning());
    }

    // The window's criterion set as a user types it.
    static void setCriterion(QWidget* w, const char* label, const QString& text)
    {
        // A failing QVERIFY here returns only from this helper, so the calling test carries on and
        // may report further failures.
        QVERIFY(criteria(w)->setValueText(QString::fromUtf8(label), text));
    }

private slots:
    // Clears the message log, queued answers and shared values left by earlier tests, so each test
    // starts without them.
    void init()
    {
        Messages::reset();
        Messages::setTestMode(true);
        clearModalHandlers();
        SharedValues::instance().clear();
        m_folder = std::make_unique<TempClinicFolder>();
        // Seed rules the tests rely on: drug 5 has category 9, which is not in 类别表; 药方主表 rows 1
        // and 2 are library templates and rows 10 to 12 are prescriptions; 11 has no record; 王五
        // (record 3) has no prescription.
        m_folder->open().execScript(
            "insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '中药', '补虚药'), (2, '西药', '抗感染药'),"
            " (3, '药方库', '补益剂');"
            "insert into 药品表 (ID, 类别ID, 药品名, 品种, 规格, 单位, 买入单价, 卖出单价, 库存量, 输入码, 说明) values"
            " (1, '1', '黄芪', '饮片', '饮片', 'g', 0.04, 0.06, 1000, 'HQ', '补气'),"
            " (2, '1', '炙黄芪', '饮片', '饮片', 'g', 0.05, 0.07, 500, 'ZHQ', ''),"
            " (3, '1', '当归', '饮片', '饮片', 'g', 0.1, 0.15, 800, 'DG', 'O''Neil 50%'),"
            " (4, '2', '阿莫西林胶囊', '胶囊剂', '0.25g*24粒', '盒', 8, 12.5, 20, 'AMXLJN', ''),"
            " (5, '9', '无类别药', '', '', '', 1, 1, 1, 'WLBY', '');"
            "insert into 药方主表 (ID, 类别ID, 药方名, 说明, 说明2) values"
            " (1, '3', '当归补血汤', '经典方', null), (2, '3', '玉屏风散', '经典方', '黄芪18g|白术12g|防风6g');"
            "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量, 备注) values"
            " ('1', '黄芪', '饮片', 'g', 30, ''), ('1', '当归', '饮片', 'g', 6, '');"
            "insert into 病历表 (ID, 病历编号, 姓名, 性别, 年龄, 首诊日期, 主诉, 诊断) values"
            " (1, 'T20240105090000', '张三', '男', '40岁', '2024-01-05 09:00:00', '乏力', '虚劳'),"
            " (2, 'T20240106100000', '李四', '女', '30岁', '2024-01-06 23:59:59', '咳嗽', '感冒'),"
            " (3, 'T20240107100000', '王五', '男', '50岁', '2024-01-07 00:00:00', '头痛', '头痛');"
            "insert into 药方主表 (ID, 单据号, 病历ID, 姓名, 性别, 日期, 剂数, 扣减库存次数, 挂号费, 其它费, 处方金额, 处方总金额) values"
            " (10, 'C20240105091000', 1, '张三', '男', '2024-01-05 09:10', 3, 1, 5, 0, 2.7, 13.1),"
            " (11, 'C20240106101000', null, '赵六', '女', '2024-01-06 10:10', 5, 0, 0, 0, 1.8, 9),"
            " (12, 'C20240106235900', 2, '李四', '女', '2024-01-06 23:59', 7, 1, 10, 0, 0.9, 16.3);"
            "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量, 备注, 单价, 小计) values"
            " ('10', '黄芪', '饮片', 'g', 30, '', 0.06, 1.8), ('10', '当归', '饮片', 'g', 6, '', 0.15, 0.9),"
            " ('11', '黄芪', '饮片', 'g', 30, '后下', 0.06, 1.8),"
            " ('12', '当归', '饮片', 'g', 6, '', 0.15, 0.9);");
        // Opened after the seeding, so the data module sees the rows just written.
        m_dm = std::make_unique<TDM>(kClinicDatabaseFile);
        m_area = std::make_unique<QMdiArea>();
        // The openers and the prescription-window lookup add to and search this area.
        setMdiArea(m_area.get());
    }

    void cleanup()
    {
        // Every queued modal handler must have been used by the test.
        QCOMPARE(pendingModalHandlers(), 0);
        // Unregistered before the area is destroyed, so no code keeps a pointer to a deleted area.
        setMdiArea(nullptr);
        m_area.reset();
        m_dm.reset();
        m_folder.reset();
    }

    void eachWindowShowsItsCriteriaAndAClosedList()
    {
        const std::pair<std::function<QWidget*()>, const char*> windows[]
            = {{[] { return new TfrmgoodsQuery; }, "药品库查询"}, {[] { return new TfrmpaperQuery; }, "药方库查询"},
                {[] { return new TfrmpaperOld; }, "历史药方查询"}, {[] { return new TfrmQuery001; }, "用药统计"},
                {[] { return new TfrmillQuery; }, "病历查询"}};
        // Expected criterion rows, matched by index to the windows above.
        const int rows[] = {14, 7, 16, 12, 15};
        int i = 0;
        for (const auto& [make, title] : windows) {
            std::unique_ptr<QWidget> w(make());
            QCOMPARE(w->windowTitle(), QString::fromUtf8(title));
            QCOMPARE(criteria(w.get())->rowCount(), rows[i++]);
            QCOMPARE(child<QAbstractButton>(w.get(), "bsSkinButton1")->text(), QString("执行查询"));
            QCOMPARE(child<QAbstractButton>(w.get(), "bsSkinButton15")->text(), QString("重置"));
            // The result list stays closed until a query runs.
            QVERIFY(!result(w.get())->isOpen());
            QVERIFY(child<QTableView>(w.get(), "DBGridEh3")->editTriggers() == QAbstractItemView::NoEditTriggers);
        }
    }

    void drugQueryFindsSortsResetsAndChecksNumbers()
    {
        TfrmgoodsQuery w;
        runQuery(&w);
        // Drugs without a category are never found.
        QCOMPARE(result(&w)->rowCount(), 4);
        setCriterion(&w, "药品名", "黄芪");
        runQuery(&w);
        // A substring match: 炙黄芪 contains 黄芪.
        QCOMPARE(column(&w, "药品名"), QStringList({"黄芪", "炙黄芪"}));
        setCriterion(&w, "药品名", "");
        setCriterion(&w, "输入码", "HQ"); // a prefix: not ZHQ
        runQuery(&w);
        QCOMPARE(column(&w, "药品名"), QStringList({"黄芪"}));
        setCriterion(&w, "输入码", "");
        setCriterion(&w, "说明", "O'Neil"); // a quote is matched, not spliced
        runQuery(&w);
        QCOMPARE(column(&w, "药品名"), QStringList({"当归"}));
        setCriterion(&w, "说明", "");
        // Both bounds are 0.15 and 当归, priced at exactly 0.15, is returned, so both price bounds
        // include the value.
        setCriterion(&w, "卖出单价大于", "0.15");
        setCriterion(&w, "卖出单价小于", "0.15");
        runQuery(&w);
        QCOMPARE(column(&w, "药品名"), QStringList({"当归"}));

        // Title clicks sort the rows already fetched.
        retype(&w, "bsSkinEdit5", "");
        retype(&w, "bsSkinEdit13", "");
        runQuery(&w);
        auto* grid = child<QTableView>(&w, "DBGridEh3");
        // 卖出单价 sits at index 5 in the grid's column order, the same as in the exported header.
        const int priceColumn = 5;
        // First click sorts ascending: prices 0.06, 0.07, 0.15 and 12.5 put 黄芪 first; the second
        // click reverses the order and 阿莫西林胶囊 comes first.
        SortByTitleClick(grid, priceColumn);
        QCOMPARE(column(&w, "药品名").first(), QString("黄芪"));
        SortByTitleClick(grid, priceColumn);
        QCOMPARE(column(&w, "药品名").first(), QString("阿莫西林胶囊"));
        QVERIFY(grid->model()->headerData(priceColumn, Qt::Horizontal).toString().contains("↑"));

        // Reset empties the criteria and leaves the list.
        setCriterion(&w, "品种", "饮片");
        click(&w, "bsSkinButton15");
        // Reset blanks the criteria but does not rerun the query, so the four-row list remains.
        QCOMPARE(criteria(&w)->valueText("品种"), QString());
        QCOMPARE(result(&w)->rowCount(), 4);

        // A number criterion that is not a number: one message, a closed list.
        Messages::clearShown();
        // Not a number, so the query is refused with a single message naming the criterion, and
        // the four-row list from before is closed.
        setCriterion(&w, "库存量大于", "1 or 1=1");
        runQuery(&w);
        QCOMPARE(Messages::shown().size(), 1);
        QVERIFY(lastMessage().contains("库存量大于"));
        QVERIFY(!result(&w)->isOpen());
    }

    // bsSkinButton3 adds the current drug to the prescription window and bsSkinButton2 locates it;
    // without a current row, whether before any query or after an empty one, both answer 没有相关记录.
    void drugActionsNeedARowAndOnePrescriptionWindow()
    {
        TfrmgoodsQuery w;
        click(&w, "bsSkinButton3");
        QCOMPARE(lastMessage(), QString("没有相关记录"));
        click(&w, "bsSkinButton2");
        QCOMPARE(lastMessage(), QString("没有相关记录"));
        // The choose button is enabled only in selection mode.
        QVERIFY(!child<QAbstractButton>(&w, "bsSkinButton14")->isEnabled());
        setCriterion(&w, "药品名", "没有这种药");
        runQuery(&w);
        click(&w, "bsSkinButton3");
        QCOMPARE(lastMessage(), QString("没有相关记录"));

        setCriterion(&w, "药品名", "当归");
        runQuery(&w);
        click(&w, "bsSkinButton3");
        QCOMPARE(lastMessage(), QString("你还没有打开[开药方]窗体！"));
        auto* paper = new TFRMOPENPAPER;
        m_area->addSubWindow(paper);
        click(&w, "bsSkinButton3");
        QCOMPARE(lastMessage(), QString("成功添加到[开药方]"));
        QCOMPARE(paper->lines.rowCount(), 1);
        QCOMPARE(valueText(paper->lines.valueAt(0, "药品名")), QString("当归"));
        QCOMPARE(valueText(paper->lines.valueAt(0, "单位")), QString("g"));
        // A drug added alone goes in with a quantity of 1.
        QCOMPARE(valueDecimal(paper->lines.valueAt(0, "数量")), Decimal4::fromInteger(1));
        // With two prescription windows open the add is refused, and the first window keeps its
        // single line.
        m_area->addSubWindow(new TFRMOPENPAPER);
        click(&w, "bsSkinButton3");
        QCOMPARE(lastMessage(), QString("不能打开两个以上的[开药方]窗体！"));
        QCOMPARE(paper->lines.rowCount(), 1);

        // Locating opens the inventory.
        click(&w, "bsSkinButton2");
        // Locating opens one inventory window in the MDI area.
        QCOMPARE(mdiChildrenOfClass("TfrmGoods").size(), 1);
    }

    void libraryQueryFindsByDrugAndAddsTheLines()
    {
        TfrmpaperQuery w;
        setCriterion(&w, "含药品名1", "黄芪");
        runQuery(&w);
        // A line named exactly 黄芪, or the line text mentioning it.
        QCOMPARE(column(&w, "药方名"), QStringList({"当归补血汤", "玉屏风散"}));
        setCriterion(&w, "含药品名2", "当归");
        runQuery(&w);
        // The second drug criterion narrows the result: a recipe must match both, and only 当归补血汤
        // has 当归.
        QCOMPARE(column(&w, "药方名"), QStringList({"当归补血汤"}));

        click(&w, "bsSkinButton3");
        QCOMPARE(lastMessage(), QString("你还没有打开[开药方]窗体！"));
        auto* paper = new TFRMOPENPAPER;
        m_area->addSubWindow(paper);
        click(&w, "bsSkinButton3");
        QCOMPARE(lastMessage(), QString("成功添加到[开药方]"));
        // Adding a recipe copies all its lines, here 黄芪 30 and 当归 6.
        QCOMPARE(paper->lines.rowCount(), 2);
        QCOMPARE(valueText(paper->lines.valueAt(1, "药品名")), QString("当归"));
        QCOMPARE(valueDecimal(paper->lines.valueAt(1, "数量")), Decimal4::fromInteger(6));

        // Narrows the previous criteria to a name that no recipe has, so there is no current row.
        setCriterion(&w, "药方名", "没有");
        runQuery(&w);
        click(&w, "bsSkinButton3");
        QCOMPARE(lastMessage(), QString("没有相关记录"));
        click(&w, "bsSkinButton2");
        QCOMPARE(lastMessage(), QString("没有相关记录"));
    }

    void historyQueryCriteriaPagesAndActions()
    {
        TfrmpaperOld w;
        auto* pages = child<QTabWidget>(&w, "PageControl1");
        QCOMPARE(pages->tabText(0), QString("药方名"));
        QCOMPARE(pages->tabText(1), QString("药方项"));
        // The lines page before any query.
        pages->setCurrentIndex(1);
        QCOMPARE(lastMessage(), QString("请先增加一个药方名，才能打开药方项。"));
        pages->setCurrentIndex(0);
        for (const char* button : {"bsSkinButton14", "bsSkinButton2", "bsSkinButton3"}) {
            Messages::clearShown();
            click(&w, button);
            QCOMPARE(lastMessage(), QString("没有相关记录"));
        }

        // A date criterion starts as the table's blank-date text, which adds no date condition.
        QCOMPARE(criteria(&w)->valueText("开方日期起"), CriteriaTable::blankDateText());
        runQuery(&w);
        // Rows 10 to 12 are prescriptions; templates 1 and 2 are never listed.
        QCOMPARE(result(&w)->rowCount(), 3); // templates never
        setCriterion(&w, "开方日期起", "2024-01-06");
        setCriterion(&w, "开方日期止", "2024-01-06");
        runQuery(&w);
        // Start and end on the same day include 11 at 10:10 and 12 at 23:59, so the end date
        // covers the whole day.
        QCOMPARE(column(&w, "单据号"), QStringList({"C20240106101000", "C20240106235900"}));
        setCriterion(&w, "含药品名1", "当归");
        runQuery(&w);
        // Of the two, only 12 has a 当归 line; 11 has only 黄芪.
        QCOMPARE(column(&w, "单据号"), QStringList({"C20240106235900"}));
        // The linked record's number is joined in from 病历表 (record 2).
        QCOMPARE(column(&w, "病历编号"), QStringList({"T20240106100000"}));
        click(&w, "bsSkinButton15");
        QCOMPARE(criteria(&w)->valueText("开方日期止"), CriteriaTable::blankDateText());
        // Reset also clears the combo box, leaving no entry chosen.
        QCOMPARE(child<QComboBox>(&w, "bsSkinComboBox1")->currentIndex(), -1);
        setCriterion(&w, "性别", "女");
        setCriterion(&w, "药品备注", "后下");
        runQuery(&w);
        // 女 and the line remark 后下 together match only prescription 11.
        QCOMPARE(column(&w, "姓名"), QStringList({"赵六"}));
        // No linked record.
        click(&w, "bsSkinButton2");
        // Prescription 11 has a null 病历ID.
        QCOMPARE(lastMessage(), QString("此药方没有关联病历"));
        // The lines page shows the chosen prescription's lines.
        pages->setCurrentIndex(1);
        // The lines page lists the current prescription's lines: 11 has one.
        QCOMPARE(w.findChild<DataSet*>("ADOQueryD")->rowCount(), 1);
        pages->setCurrentIndex(0);

        // A half-typed date is reported, the list closed.
        Messages::clearShown();
        // Year and month without a day is not a full date, so the query is refused and the
        // previous list closed.
        setCriterion(&w, "开方日期起", "2024-01");
        runQuery(&w);
        QCOMPARE(Messages::shown().size(), 1);
        QVERIFY(lastMessage().contains("开方日期起"));
        QVERIFY(!result(&w)->isOpen());

        click(&w, "bsSkinButton15");
        // 病历编号 is a prefix match: T2024010510 starts no record number, while T20240105 starts 张三's
        // T20240105090000.
        setCriterion(&w, "病历编号", "T2024010510");
        runQuery(&w);
        QCOMPARE(column(&w, "姓名"), QStringList());
        setCriterion(&w, "病历编号", "T20240105");
        runQuery(&w);
        QCOMPARE(column(&w, "姓名"), QStringList({"张三"}));
        auto* paper = new TFRMOPENPAPER;
        m_area->addSubWindow(paper);
        // Adds every line of prescription 10, 黄芪 30 g first, then 当归 6 g.
        click(&w, "bsSkinButton14");
        QCOMPARE(lastMessage(), QString("成功添加到[开药方]"));
        QCOMPARE(paper->lines.rowCount(), 2);
        QCOMPARE(valueDecimal(paper->lines.valueAt(0, "数量")), Decimal4::fromInteger(30));
        // Opening the record and the old prescription go to their openers.
        Messages::clearShown();
        // Both buttons now have a current row with a linked record, so neither may report a
        // missing row or a missing record.
        click(&w, "bsSkinButton2");
        click(&w, "bsSkinButton3");
        for (const Messages::Shown& shown : Messages::shown())
            QVERIFY2(shown.text != "没有相关记录" && shown.text != "此药方没有关联病历", qPrintable(shown.text));
    }

    void usageTotalsAndFooter()
    {
        TfrmQuery001 w;
        runQuery(&w);
        // Usage counts prescriptions only, including 11, whose 扣减库存次数 is 0; the templates' lines
        // are left out.
        QCOMPARE(column(&w, "药品名"), QStringList({"当归", "黄芪"}));
        // 黄芪: 30 g x 3 doses + 30 g x 5 doses; money 1.8 x 3 + 1.8 x 5.
        QCOMPARE(valueDecimal(result(&w)->valueAt(1, "总数量")), Decimal4::fromInteger(240));
        QCOMPARE(valueDecimal(result(&w)->valueAt(1, "总金额")).toString(), QString("14.4"));
        auto* grid = child<DataGrid>(&w, "DBGridEh3");
        QCOMPARE(grid->footerText("药品名"), QString("合计："));
        // 当归 is 6 g × 3 + 6 g × 7 = 60, and with 黄芪's 240 that makes 300; money is 14.4 + (0.9 × 3
        // + 0.9 × 7 = 9.0) = 23.40, shown with two decimals.
        QCOMPARE(grid->footerText("总数量"), QString("300"));
        QCOMPARE(grid->footerText("总金额"), QString("23.40"));
        setCriterion(&w, "开方日期止", "2024-01-05");
        runQuery(&w);
        // Up to 2024-01-05 only prescription 10 counts: 30 × 3 + 6 × 3 = 108.
        QCOMPARE(grid->footerText("总数量"), QString("108"));
        setCriterion(&w, "药品名1", "当归");
        runQuery(&w);
        QCOMPARE(column(&w, "药品名"), QStringList({"当归"}));
    }

    void recordQueryFindsAndDeletesOnlyUnreferencedRecords()
    {
        TfrmillQuery w;
        // Outside selection mode the choose button is disabled.
        QVERIFY(!child<QAbstractButton>(&w, "bsSkinButton14")->isEnabled());
        for (const char* button : {"bsSkinButton2", "bsSkinButton4"}) {
            Messages::clearShown();
            click(&w, button);
            QCOMPARE(lastMessage(), QString("没有相关记录"));
        }
        setCriterion(&w, "首诊日期起", "2024-01-06");
        setCriterion(&w, "首诊日期止", "2024-01-06");
        runQuery(&w);
        // 李四's first visit at 23:59:59 on the 6th falls inside a one-day range.
        QCOMPARE(column(&w, "姓名"), QStringList({"李四"}));
        // 李四 has a prescription: refused, nothing deleted.
        Messages::setNextAnswer(QMessageBox::Yes);
        click(&w, "bsSkinButton4");
        // Prescription 12 refers to record 2, so the delete is refused before anything is removed.
        QCOMPARE(lastMessage(), QString("此病历有关联药方存在，不可以删除！"));
        QCOMPARE(m_folder->open().scalar("select count(*) from 病历表").toInt(), 3);
        // 王五 has none: deleted, the list re-run with its criteria.
        click(&w, "bsSkinButton15");
        setCriterion(&w, "性别", "男");
        runQuery(&w);
        QCOMPARE(column(&w, "姓名"), QStringList({"张三", "王五"}));
        // Makes 王五 the current row, the one the delete acts on.
        QVERIFY(result(&w)->locate("姓名", "王五"));
        // Answering No to the confirmation leaves all three records.
        Messages::setNextAnswer(QMessageBox::No);
        click(&w, "bsSkinButton4");
        QCOMPARE(m_folder->open().scalar("select count(*) from 病历表").toInt(), 3);
        Messages::setNextAnswer(QMessageBox::Yes);
        click(&w, "bsSkinButton4");
        // After deleting, the list is rerun with the same criteria; QTRY waits for that query to
        // finish.
        QTRY_COMPARE(column(&w, "姓名"), QStringList({"张三"}));
        QCOMPARE(lastMessage(), QString("完成删除病历！"));
        QCOMPARE(m_folder->open().scalar("select count(*) from 病历表").toInt(), 2);
    }

    // OpenRecordQuery with a key opens the record query in selection mode, and the answer is
    // written to SharedValues under that key.
    void selectionModeAnswersExactlyOnce()
    {
        // Chosen: the record's ID, and closing does not overwrite it.
        {
            QVERIFY(OpenRecordQuery("ABCDE"));
            auto* w = qobject_cast<TfrmillQuery*>(m_area->subWindowList().last()->widget());
            QVERIFY(child<QAbstractButton>(w, "bsSkinButton14")->isEnabled());
            setCriterion(w, "病人姓名", "张");
            runQuery(w);
            // Blanked first, so the "1" checked next can only come from the choose click.
            SharedValues::instance().setValue("ABCDE", QString());
            click(w, "bsSkinButton14");
            QCOMPARE(SharedValues::instance().value("ABCDE"), QString("1"));
            QTRY_COMPARE(m_area->subWindowList().size(), 0);
            // Closing after a choice leaves the chosen ID, where a plain close would write "-1".
            QCOMPARE(SharedValues::instance().value("ABCDE"), QString("1"));
        }
        // Declined: an empty list, "no" to searching again gives "-1"; "yes" keeps the window.
        {
            QVERIFY(OpenRecordQuery("FGHIJ"));
            auto* w = qobject_cast<TfrmillQuery*>(m_area->subWindowList().last()->widget());
            // No query has run, so choose finds no row and asks whether to keep searching; Yes
            // keeps the window open and writes nothing.
            Messages::setNextAnswer(QMessageBox::Yes);
            click(w, "bsSkinButton14");
            QCOMPARE(Messages::lastShown()->title, QString("没有相关记录，是否继续查找相关记录？"));
            QCOMPARE(SharedValues::instance().value("FGHIJ"), QString());
            QCOMPARE(m_area->subWindowList().size(), 1);
            Messages::setNextAnswer(QMessageBox::No);
            click(w, "bsSkinButton14");
            // No gives up: "-1" is written and the window closes.
            QCOMPARE(SharedValues::instance().value("FGHIJ"), QString("-1"));
            QTRY_COMPARE(m_area->subWindowList().size(), 0);
        }
        // Closed: "-1".
        {
            QVERIFY(OpenRecordQuery("KLMNO"));
            m_area->subWindowList().last()->close();
            QTRY_COMPARE(m_area->subWindowList().size(), 0);
            QCOMPARE(SharedValues::instance().value("KLMNO"), QString("-1"));
        }
        // Opened from the menu: no key, nothing written.
        QVERIFY(OpenRecordQuery());
        m_area->subWindowList().last()->close();
        // Opened without a key, the window writes nothing, not even under the empty key.
        QCOMPARE(SharedValues::instance().value(""), QString());
    }

    // A double click on a result row does the window's main action on it:
    // the drug and library queries add to the one open prescription window
    // (which they then serve) and otherwise locate; the history opens the
    // old prescription; the record query answers in selection mode and
    // otherwise opens the record; the usage statistics do nothing.
    void doubleClickOnARowDoesTheWindowsAction_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("prescriptionOpen");
        QTest::addColumn<QString>("opens");    // class of the window it opens, "" for none
        QTest::addColumn<int>("linesAdded");   // to the prescription window
        QTest::addColumn<QString>("answered"); // under the selection key
        QTest::newRow("drugs: locate") << "drugs" << false << "TfrmGoods" << 0 << "";
        QTest::newRow("drugs: add") << "drugs" << true << "" << 1 << "";
        QTest::newRow("library: locate") << "library" << false << "Tfrmpaper" << 0 << "";
        QTest::newRow("library: add") << "library" << true << "" << 2 << "";
        QTest::newRow("history") << "history" << false << "TfrmOnePaper" << 0 << "";
        QTest::newRow("records") << "records" << false << "Tfrmill" << 0 << "";
        QTest::newRow("records: selection") << "records-select" << false << "" << 0 << "1";
        // The usage statistics add nothing, even with a prescription window open.
        QTest::newRow("usage") << "usage" << true << "" << 0 << "";
    }
    void doubleClickOnARowDoesTheWindowsAction()
    {
        QFETCH(QString, window);
        QFETCH(bool, prescriptionOpen);
        QFETCH(QString, opens);
        QFETCH(int, linesAdded);
        QFETCH(QString, answered);
        // Shown and sized so that the grid lays out its rows and the first cell has a valid
        // rectangle to click.
        m_area->resize(1100, 700);
        m_area->show();
        TFRMOPENPAPER* paper = nullptr;
        if (prescriptionOpen) {
            paper = new TFRMOPENPAPER;
            m_area->addSubWindow(paper)->show();
        }
        // Only the selection-mode case uses a key; the others open the record query from the menu.
        const QString key = window == "records-select" ? QStringLiteral("PQRST") : QString();
        if (window == "drugs")
            QVERIFY(OpenDrugQuery());
        else if (window == "library")
            QVERIFY(OpenRecipeLibraryQuery());
        else if (window == "history")
            QVERIFY(OpenHistoryQuery());
        else if (window == "usage")
            QVERIFY(OpenUsageStatistics());
        else
            QVERIFY(OpenRecordQuery(key));
        QWidget* w = m_area->subWindowList().last()->widget();
        if (window == "drugs")
            setCriterion(w, "药品名", "当归");
        if (window == "library")
            setCriterion(w, "药方名", "当归补血汤");
        if (window == "records" || window == "records-select")
            setCriterion(w, "病人姓名", "张");
        runQuery(w);
        QVERIFY(result(w)->rowCount() >= 1);
        // Counted after the query, so a window opened by the double click raises the count.
        const int windowsBefore = int(m_area->subWindowList().size());
        Messages::clearShown();

        auto* grid = child<DataGrid>(w, "DBGridEh3");
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        QVERIFY(cell.isValid());
        // The single click makes row 0 current before the double click acts on it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());

        // When the action opens a window, exactly one of that class must exist; when it neither
        // opens nor answers, the number of sub-windows must not change.
        if (!opens.isEmpty()) {
            QCOMPARE(mdiChildrenOfClass(opens).size(), 1);
        } else if (answered.isEmpty()) {
            QCOMPARE(int(m_area->subWindowList().size()), windowsBefore);
        }
        if (paper)
            QCOMPARE(paper->lines.rowCount(), linesAdded);
        if (!answered.isEmpty()) {
            QCOMPARE(SharedValues::instance().value(key), answered);
            // In selection mode, answering also closes the query window.
            QTRY_VERIFY(mdiChildrenOfClass("TfrmillQuery").isEmpty());
        }
        if (window == "usage")
            QVERIFY(Messages::shown().isEmpty());
        else if (linesAdded > 0)
            QCOMPARE(lastMessage(), QString("成功添加到[开药方]"));
    }

    void exportWritesTheGridAsCsv()
    {
        TfrmgoodsQuery w;
        setCriterion(&w, "药品名", "当归");
        runQuery(&w);
        const QString path = m_folder->path() + "/drugs.csv";
        // Supplies the path the save dialog would return.
        Messages::setNextFileName(path);
        w.controller()->exportCsv();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Starts with the UTF-8 byte-order mark, which the line parsing below skips.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Rows end with CRLF.
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
        QCOMPARE(
            lines.value(0), QString("药品名,单位,规格,品种,买入单价,卖出单价,说明,库存量,输入码,类别名称,一级科目名"));
        // Prices keep two decimals (0.10), and the quote in 说明 is written as it is.
        QCOMPARE(lines.value(1), QString("当归,g,饮片,饮片,0.10,0.15,O'Neil 50%,800,DG,中药,补虚药"));
    }

    // A query runs off the GUI thread: the window answers while it runs, and
    // a cancelled query leaves the list closed and never fills it later.
    void aCancelledQueryLeavesTheListClosed()
    {
        TfrmgoodsQuery w;
        QueryController* controller = w.controller();
        QSignalSpy finished(controller, &QueryController::queryFinished);
        click(&w, "bsSkinButton1");
        // The click returned with the query still running: the window is not
        // blocked. No events are processed before the cancel, or the result of
        // this small query could already be delivered.
        QVERIFY(controller->isRunning());
        // cancel is synchronous: the controller stops at once and queryFinished fires once,
        // carrying false.
        controller->cancel();
        QVERIFY(!controller->isRunning());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished[0][0].toBool(), false);
        // Processes events for a while, so that a result delivered late would fill the list or
        // emit the signal a second time.
        QTest::qWait(300); // a dropped result must not arrive late
        QVERIFY(!result(&w)->isOpen());
        QCOMPARE(finished.count(), 1);

        // After a cancel, the controller still runs new queries and opens the list.
        runQuery(&w); // and the next query runs as usual
        QVERIFY(result(&w)->isOpen());
    }
};

// QTEST_MAIN creates the application and runs each private slot, with init before it and cleanup
// after it; the moc include builds the Q_OBJECT classes defined in this file.
QTEST_MAIN(TestQueryWindows)
#include "QueryWindowsTest.moc"
