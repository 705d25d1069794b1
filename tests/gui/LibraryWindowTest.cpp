// The prescription library window: templates of a category and their lines,
// the refusals of the page "药方项", the line text converted once, deleting a
// template with its lines, the description menu, positioning, and adding a
// template to the open prescription.
#include "CatalogTestHelpers.h"
#include "GuiTestSupport.h"
#include "clinic/common/MdiWindows.h"
#include "clinic/lines/LinePanel.h"
#include "clinic/lines/OpenPrescription.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/TDM.h"
#include "clinic/library/U_paper.h"
#include "clinic/prescription/U_openpaper.h"
#include "platform/data/DataSet.h"

#include <QMdiArea>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

namespace {
// The template-page buttons; enabledButtons reports which of them are enabled in a given state.
const QStringList kTemplateButtons = {"bsSkinButton2", "bsSkinButton3", "bsSkinButton4", "bsSkinButton5",
    "bsSkinButton6", "bsSkinButton7", "bsSkinButton14"};
// The same list for the buttons on the line page 药方项.
const QStringList kLineButtons
    = {"bsSkinButton8", "bsSkinButton9", "bsSkinButton10", "bsSkinButton11", "bsSkinButton12", "bsSkinButton13"};
} // namespace

// Each test builds Tfrmpaper over a seeded folder and finds its datasets by name: ADOQuery1 holds
// the categories, ADOQuery3 the templates of the current category, and ADOQueryD the lines of the
// current template.
class TestLibraryWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempClinicFolder> m_folder;
    std::unique_ptr<TDM> m_dm;

    static DataSet* templates(QWidget* w) { return w->findChild<DataSet*>("ADOQuery3"); }
    static DataSet* lines(QWidget* w) { return w->findChild<DataSet*>("ADOQueryD"); }
    static DataSet* categories(QWidget* w) { return w->findChild<DataSet*>("ADOQuery1"); }
    static QTabWidget* pages(QWidget* w) { return child<QTabWidget>(w, "PageControl2"); }

    // Reads one field of every row as text, in row order, so a whole column can be compared in one
    // QCOMPARE.
    static QStringList column(DataSet* set, const QString& field)
    {
        QStringList values;
        for (int row = 0; row < set->rowCount(); ++row)
            values << valueText(set->valueAt(row, field));
        return values;
    }

    // Counts the stored lines of a template straight from 药方从表, with the ID bound as a parameter.
    int storedLineCount(const QString& templateId)
    {
        return m_folder->open().scalar("select count(*) from 药方从表 where 药方主表ID=?", {templateId}).toInt();
    }

private slots:
    // Each template covers one case. Template 10 has three stored lines, 11 has only the line text
    // in 说明2, 12 has a line text that cannot be read, and 20 sits in category 2. Category 3 is a
    // drug category and category 4 is a library category with no templates. The SQL quoting yields
    // the name 川芎'引号 with the code CX'\.
    void init()
    {
        m_folder = startClinicTest();
        m_folder->open().execScript(
            "insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '药方库', '经方'), (2, '药方库', '时方'),"
            " (3, '中药', '解表药'), (4, '药方库', '空类别');"
            "insert into 药方主表 (ID, 类别ID, 药方名, 说明, 说明2) values"
            " (10, '1', '桂枝汤', '调和营卫', ''),"
            " (11, '1', '黄芪汤', '旧方', '黄芪30克|附子(制)10g'),"
            " (12, '1', '坏方', '', '甘草1.2.3克'),"
            " (20, '2', '二陈汤', '燥湿化痰', '');"
            "insert into 药方从表 (药方主表ID, 药品名, 规格, 单位, 数量, 备注) values"
            " ('10', '桂枝', '', '克', 9, ''), ('10', '芍药', '', '克', 9, ''), ('10', '甘草', '炙', '克', 6, '');"
            "insert into 药品表 (类别ID, 药品名, 规格, 单位, 说明, 输入码) values"
            " ('3', '桂枝', '', '克', '发汗解肌，温通经脉。\n助阳化气。', 'GZ'),"
            " ('3', '桂枝', '10g', '克', '', 'GZ'), ('3', '麻黄', '10g', '克', '', 'MH'),"
            " ('3', '川芎''引号', '', '克', '', 'CX''\\');");
        // Built after the seed script, so it opens the seeded database.
        m_dm = std::make_unique<TDM>(kClinicDatabaseFile);
    }

    // Any modal handler a test registered but never used fails that test here.
    void cleanup()
    {
        QCOMPARE(pendingModalHandlers(), 0);
        setMdiArea(nullptr);
        m_dm.reset();
        m_folder.reset();
    }

    // Only the 药方库 categories are listed, so 解表药 is missing. The first category is current, with
    // its three templates. While browsing, bsSkinButton5 and bsSkinButton6 are disabled and both
    // edits are read-only.
    void opensOnTheFirstCategoryWithItsTemplates()
    {
        Tfrmpaper window;
        window.show(); // buttons on a page answer clicks only when shown
        QCOMPARE(window.windowTitle(), QString("药方库管理"));
        QCOMPARE(column(categories(&window), "一级科目名"), QStringList({"经方", "时方", "空类别"}));
        QCOMPARE(window.currentCategoryId(), QString("1"));
        QCOMPARE(column(templates(&window), "药方名"), QStringList({"桂枝汤", "黄芪汤", "坏方"}));
        QCOMPARE(pages(&window)->tabText(0), QString("药方名"));
        QCOMPARE(pages(&window)->tabText(1), QString("药方项"));
        QCOMPARE(lineText(&window, "bsSkinDBEdit1"), QString("桂枝汤"));
        QCOMPARE(enabledButtons(&window, kTemplateButtons),
            QStringList({"bsSkinButton2", "bsSkinButton3", "bsSkinButton4", "bsSkinButton7", "bsSkinButton14"}));
        QVERIFY(isReadOnly(&window, "bsSkinDBEdit1"));
        QVERIFY(isReadOnly(&window, "DBMemo1"));

        // Moving the category row reloads the templates for category 2.
        categories(&window)->setCurrentRow(1);
        QCOMPARE(window.currentCategoryId(), QString("2"));
        QCOMPARE(column(templates(&window), "药方名"), QStringList({"二陈汤"}));
    }

    // positionOn takes a category ID and then a template ID within that category.
    void positionedOnACategoryAndATemplate()
    {
        Tfrmpaper window;
        window.show(); // buttons on a page answer clicks only when shown
        window.positionOn("2", "20");
        QCOMPARE(window.currentCategoryId(), QString("2"));
        QCOMPARE(templates(&window)->text("药方名"), QString("二陈汤"));
        window.positionOn("1", "999"); // an unknown template: the first one
        QCOMPARE(templates(&window)->text("药方名"), QString("桂枝汤"));
    }

    // 新增 leaves only bsSkinButton5 and bsSkinButton6 enabled. The saved template takes ID 1 from
    // the current category and has a null 单据号; its ID is then used to follow its lines.
    void addEditAndDeleteATemplateWithItsLines()
    {
        Tfrmpaper window;
        window.show();                   // buttons on a page answer clicks only when shown
        click(&window, "bsSkinButton2"); // 新增
        QCOMPARE(enabledButtons(&window, kTemplateButtons), QStringList({"bsSkinButton5", "bsSkinButton6"}));
        typeInto(&window, "bsSkinDBEdit1", "小柴胡汤");
        typeInto(&window, "DBMemo1", "和解少阳");
        click(&window, "bsSkinButton5"); // 保存
        QCOMPARE(lastMessage(), QString("保存完成"));
        const RowSet saved = m_folder->open().query("select * from 药方主表 where 药方名='小柴胡汤'");
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved[0].text("类别ID"), QString("1"));
        QVERIFY(saved[0].value("单据号").isNull());
        const QString id = saved[0].text("ID");

        // Its lines.
        QVERIFY(templates(&window)->locate("ID", id));
        // Opening the line page loads the lines of the template just located.
        pages(&window)->setCurrentIndex(1);
        QVERIFY(child(&window, "TabSheet3")->isEnabled());
        QCOMPARE(lines(&window)->rowCount(), 0);
        click(&window, "bsSkinButton8"); // 新增 line
        QCOMPARE(enabledButtons(&window, kLineButtons), QStringList({"bsSkinButton11", "bsSkinButton12"}));
        typeInto(&window, "bsSkinDBEdit2", "柴胡");
        typeInto(&window, "bsSkinDBEdit4", "克");
        retype(&window, "bsSkinDBNumericEdit1", "24");
        click(&window, "bsSkinButton11");
        QCOMPARE(lastMessage(), QString("保存完成"));
        QCOMPARE(storedLineCount(id), 1);
        QCOMPARE(column(lines(&window), "药品名"), QStringList({"柴胡"}));

        click(&window, "bsSkinButton10"); // 修改
        retype(&window, "bsSkinDBNumericEdit1", "12.5");
        click(&window, "bsSkinButton11");
        // A quantity with a fraction is stored as 12.5, not rounded.
        QCOMPARE(m_folder->open().scalar("select 数量 from 药方从表 where 药方主表ID=?", {id}).toDouble(), 12.5);

        // Deleting the template takes its lines.
        pages(&window)->setCurrentIndex(0);
        Messages::setNextAnswer(QMessageBox::Ok);
        click(&window, "bsSkinButton3");
        QCOMPARE(lastMessage(), QString("删除完成"));
        QCOMPARE(m_folder->open().scalar("select count(*) from 药方主表 where ID=?", {id}).toInt(), 0);
        QCOMPARE(storedLineCount(id), 0);

        // Cancelling the question deletes nothing.
        click(&window, "bsSkinButton3");
        // The click above had no preset answer, and template 10 still has its three lines.
        QCOMPARE(storedLineCount("10"), 3);
    }

    // With no 药方库 category there is no current category ID. Saving a new template is then refused
    // with the refresh message, and the set stays in Insert.
    void savingWithoutALoadedCategoryAsksForARefresh()
    {
        m_folder->open().execScript("delete from 类别表 where 类别名称='药方库'");
        Tfrmpaper window;
        window.show(); // buttons on a page answer clicks only when shown
        QCOMPARE(window.currentCategoryId(), QString());
        click(&window, "bsSkinButton2");
        typeInto(&window, "bsSkinDBEdit1", "无类别方");
        click(&window, "bsSkinButton5");
        QCOMPARE(lastMessage(), QString("数据已变化，请先刷新。"));
        QCOMPARE(templates(&window)->state(), DataSet::State::Insert);
    }

    // While a new template is unsaved, opening 药方项 is refused, the page is disabled and the lines
    // set stays closed. After bsSkinButton6 the page opens for 桂枝汤. A category without templates
    // is refused with its own message.
    void theLinePageRefusesWhileEditingOrWithoutTemplate()
    {
        Tfrmpaper window;
        window.show(); // buttons on a page answer clicks only when shown
        click(&window, "bsSkinButton2");
        pages(&window)->setCurrentIndex(1);
        QCOMPARE(lastMessage(), QString("请先保存药方名或取消药方名，才能打开药方项。"));
        QVERIFY(!child(&window, "TabSheet3")->isEnabled());
        QVERIFY(!lines(&window)->isOpen());
        pages(&window)->setCurrentIndex(0);
        click(&window, "bsSkinButton6");

        pages(&window)->setCurrentIndex(1); // enabled again the next time
        QVERIFY(child(&window, "TabSheet3")->isEnabled());
        QCOMPARE(column(lines(&window), "药品名"), QStringList({"桂枝", "芍药", "甘草"}));

        pages(&window)->setCurrentIndex(0);
        categories(&window)->setCurrentRow(2); // 空类别
        // Clears the earlier messages, so lastMessage reads only this refusal.
        Messages::clearShown();
        pages(&window)->setCurrentIndex(1);
        QCOMPARE(lastMessage(), QString("请先增加一个药方名，才能打开药方项。"));
        QVERIFY(!child(&window, "TabSheet3")->isEnabled());
    }

    // The text 黄芪30克|附子(制)10g is split at each |, and the part in brackets becomes 规格 制. Two lines
    // are stored on the first view, and a second view stores no more. 坏方's 甘草1.2.3克 is quoted in
    // the message, and nothing is written.
    void aTextOnlyTemplateIsConvertedOnceOnFirstView()
    {
        Tfrmpaper window;
        window.show(); // buttons on a page answer clicks only when shown
        QVERIFY(templates(&window)->locate("ID", 11));
        pages(&window)->setCurrentIndex(1);
        QCOMPARE(column(lines(&window), "药品名"), QStringList({"黄芪", "附子"}));
        QCOMPARE(column(lines(&window), "规格"), QStringList({"", "制"}));
        QCOMPARE(column(lines(&window), "数量"), QStringList({"30", "10"}));
        QCOMPARE(storedLineCount("11"), 2);
        pages(&window)->setCurrentIndex(0);
        pages(&window)->setCurrentIndex(1);
        QCOMPARE(storedLineCount("11"), 2);
        QCOMPARE(lines(&window)->rowCount(), 2);

        // A text that cannot be read says which item, and writes nothing.
        pages(&window)->setCurrentIndex(0);
        QVERIFY(templates(&window)->locate("ID", 12));
        pages(&window)->setCurrentIndex(1);
        QVERIFY(lastMessage().contains("甘草1.2.3克"));
        QCOMPARE(storedLineCount("12"), 0);
        QCOMPARE(lines(&window)->rowCount(), 0);
    }

    // While browsing, Return does nothing. While adding, mh finds the code MH and fills 规格, unit
    // and a quantity of 1 with no price. GZ matches two rows, captioned as 药品名,规格,单位.
    void enterInTheDrugNameLooksTheInputCodeUp()
    {
        Tfrmpaper window;
        window.show();
        pages(&window)->setCurrentIndex(1);
        auto* name = child<QLineEdit>(&window, "bsSkinDBEdit2");
        // Browsing: Enter does nothing.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(lines(&window)->state(), DataSet::State::Browse);

        click(&window, "bsSkinButton8");
        typeInto(&window, "bsSkinDBEdit2", "mh");
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(lineText(&window, "bsSkinDBEdit2"), QString("麻黄"));
        QCOMPARE(lineText(&window, "bsSkinDBEdit3"), QString("10g"));
        QCOMPARE(lineText(&window, "bsSkinDBEdit4"), QString("克"));
        QCOMPARE(lines(&window)->decimal("数量"), Decimal4::fromInteger(1));
        QVERIFY(lines(&window)->value("单价").isNull());

        // Two drugs of one name: the choice list names them with 规格 and
        // unit; Down and Enter take the second.
        retype(&window, "bsSkinDBEdit2", "GZ");
        QCOMPARE(window.linePanel()->choiceCaptions(), QStringList({"桂枝,,克", "桂枝,10g,克"}));
        QTest::keyClick(name, Qt::Key_Down);
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(!window.linePanel()->choiceListOpen());
        QCOMPARE(lineText(&window, "bsSkinDBEdit2"), QString("桂枝"));
        QCOMPARE(lineText(&window, "bsSkinDBEdit3"), QString("10g"));

        // A quote and a backslash are looked up as typed.
        retype(&window, "bsSkinDBEdit2", "cx'\\");
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(lineText(&window, "bsSkinDBEdit2"), QString("川芎'引号"));
        retype(&window, "bsSkinDBEdit2", "ZZ'");
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(lineText(&window, "bsSkinDBEdit2"), QString("ZZ'"));
        click(&window, "bsSkinButton12");
    }

    // The menu is filled from the current line's drug 桂枝: first its name, then its 说明 split at the
    // line break into two items. The 桂枝 row with empty 规格 is the one that has the description.
    void theDescriptionMenuShowsTheDrugsDescription()
    {
        Tfrmpaper window;
        window.show(); // buttons on a page answer clicks only when shown
        pages(&window)->setCurrentIndex(1);
        window.show();
        // Called directly with a point, rather than through a right click.
        window.PopupMenu1Popup(QPoint(5, 5));
        auto* menu = window.findChild<QMenu*>("PopupMenu1");
        QStringList items;
        for (QAction* action : menu->actions())
            items << action->text();
        QCOMPARE(items, QStringList({"桂枝", "发汗解肌，温通经脉。", "助阳化气。"}));
        menu->close();
    }

    // Without a prescription window open, bsSkinButton14 refuses. With one open, template 10's
    // three lines are added with their 规格 and quantities. Template 11 adds its two converted
    // lines, making 5 in all, and with two prescription windows open the click is refused and adds
    // nothing.
    void addingATemplateToThePrescription()
    {
        QMdiArea area;
        setMdiArea(&area);
        Tfrmpaper window;
        window.show(); // buttons on a page answer clicks only when shown
        click(&window, "bsSkinButton14");
        QCOMPARE(lastMessage(), QString("你还没有打开[开药方]窗体！"));

        // Created with new because the area takes it over in addSubWindow.
        auto* paper = new TfrmOpenPaper;
        area.addSubWindow(paper);
        click(&window, "bsSkinButton14");
        QCOMPARE(lastMessage(), QString("成功添加到[开药方]"));
        QCOMPARE(column(&paper->prescriptionLines(), "药品名"), QStringList({"桂枝", "芍药", "甘草"}));
        QCOMPARE(column(&paper->prescriptionLines(), "规格"), QStringList({"", "", "炙"}));
        QCOMPARE(valueDecimal(paper->prescriptionLines().valueAt(2, "数量")), Decimal4::fromInteger(6));

        // A text-only template is converted on the way.
        QVERIFY(templates(&window)->locate("ID", 11));
        click(&window, "bsSkinButton14");
        QCOMPARE(paper->prescriptionLines().rowCount(), 5);
        // Adding converts the text only once: the template still has 2 stored lines.
        QCOMPARE(storedLineCount("11"), 2);

        area.addSubWindow(new TfrmOpenPaper);
        click(&window, "bsSkinButton14");
        QCOMPARE(lastMessage(), QString("不能打开两个以上的[开药方]窗体！"));
        QCOMPARE(paper->prescriptionLines().rowCount(), 5);
    }

    // A template kept as line text names its drugs without 规格; the
    // catalogue has 黄芪 only as 饮片 and 颗粒. The form is asked for once,
    // and the lines come priced instead of marked 【缺货】.
    void templateLinesWithoutGradeComePriced()
    {
        // 黄芪 is written twice with no 规格, while the catalogue has it as 饮片 in 克 and as 颗粒 in g. 当归
        // has a single row and needs no choice.
        m_folder->open().execScript(
            "insert into 药方主表 (ID, 类别ID, 药方名, 说明2) values (21, '1', '当归补血汤', '黄芪30克|当归6克|黄芪15克');"
            "insert into 药品表 (类别ID, 药品名, 规格, 单位, 卖出单价, 库存量, 输入码) values"
            " ('3', '黄芪', '饮片', '克', 0.36, 500, 'HQ'), ('3', '黄芪', '颗粒', 'g', 0.5, 500, 'HQ'),"
            " ('3', '当归', '', '克', 0.4, 500, 'DG');");
        QMdiArea area;
        setMdiArea(&area);
        auto* paper = new TfrmOpenPaper;
        area.addSubWindow(paper);
        Tfrmpaper window;
        window.show();
        QVERIFY(templates(&window)->locate("ID", 21));
        int asked = 0;
        // The GradeChoice dialog lists two forms, with 颗粒 in row 1. Selecting that row and
        // accepting answers for both 黄芪 lines.
        whenModalShown([&](QWidget* dialog) {
            ++asked;
            QCOMPARE(dialog->objectName(), QString("GradeChoice"));
            auto* forms = child<QTableWidget>(dialog, "gradeList");
            QCOMPARE(forms->rowCount(), 2);
            QCOMPARE(forms->item(1, 1)->text(), QString("颗粒"));
            forms->selectRow(1);
            acceptDialog(dialog);
        });
        click(&window, "bsSkinButton14");
        QCOMPARE(asked, 1);
        QCOMPARE(lastMessage(), QString("成功添加到[开药方]"));
        DataSet& added = paper->prescriptionLines();
        // Both 黄芪 lines take 颗粒's unit g and price 0.5, while the written quantities 30 and 15 are
        // kept.
        QCOMPARE(column(&added, "规格"), QStringList({"颗粒", "", "颗粒"}));
        QCOMPARE(column(&added, "单位"), QStringList({"g", "克", "g"}));
        QCOMPARE(column(&added, "数量"), QStringList({"30", "6", "15"}));
        QCOMPARE(column(&added, "单价"), QStringList({"0.5", "0.4", "0.5"}));
        QCOMPARE(column(&added, "备注"), QStringList({"", "", ""}));
        // The template keeps its lines as written.
        QCOMPARE(
            m_folder->open().scalar("select count(*) from 药方从表 where 药方主表ID='21' and 规格 <> ''").toInt(), 0);
    }

    // The handler inserts the category 验方 while the editor is open and then rejects the editor.
    // The categories still reload to four, and the current row returns to the first, ID 1, even
    // though row 1 was current before.
    void theCategoryEditorReloadsTheCategories()
    {
        Tfrmpaper window;
        window.show(); // buttons on a page answer clicks only when shown
        categories(&window)->setCurrentRow(1);
        whenModalShown([this](QWidget* editor) {
            m_folder->open().execute("insert into 类别表 (类别名称, 一级科目名) values ('药方库', '验方')");
            rejectDialog(editor);
        });
        click(&window, "bsSkinButton1");
        QCOMPARE(categories(&window)->rowCount(), 4);
        QCOMPARE(categories(&window)->currentRow(), 0);
        QCOMPARE(window.currentCategoryId(), QString("1"));
    }
};

// QTEST_MAIN runs each private slot as a test, with init before and cleanup after each one.
QTEST_MAIN(TestLibraryWindow)
#include "LibraryWindowTest.moc"
