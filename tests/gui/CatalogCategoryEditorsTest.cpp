// The two category editors: buttons per state, the checks before saving,
// add, edit, cancel, delete, and what a failed post leaves behind.
#include "CatalogTestHelpers.h"
#include "GuiTestSupport.h"
#include "clinic/db/TDM.h"
#include "clinic/catalog/U_goodsclass.h"
#include "clinic/catalog/U_paperclass.h"
#include "clinic/db/ClinicSchema.h"
#include "platform/data/DataSet.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableView>

namespace {
// All six editor buttons in the order used for the expected lists. The inline comments elsewhere
// tie 1 to 新增, 3 to 修改 and 5 to 取消. The tests show 4 saves, 2 deletes and 6 refreshes.
const QStringList kButtons
    = {"bsSkinButton1", "bsSkinButton2", "bsSkinButton3", "bsSkinButton4", "bsSkinButton5", "bsSkinButton6"};
// Enabled while browsing: add, delete, modify and refresh.
const QStringList kBrowseButtons = {"bsSkinButton1", "bsSkinButton2", "bsSkinButton3", "bsSkinButton6"};
// Enabled while inserting or editing: save and cancel.
const QStringList kEditButtons = {"bsSkinButton4", "bsSkinButton5"};
} // namespace

class TestCategoryEditors : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempClinicFolder> m_folder;
    std::unique_ptr<TDM> m_dm;

    // Each editor's row set is the DataSet child named ADOQuery1, and its state and rowCount are
    // what the tests check.
    DataSet* rows(QWidget* window) { return window->findChild<DataSet*>("ADOQuery1"); }

    // Counts 类别表 rows that match a raw SQL condition. It reads through a fresh open of the
    // folder's database, so it sees only what the editor actually wrote. The condition is pasted
    // into the query as is.
    int count(const QString& where)
    {
        return m_folder->open().scalar("select count(*) from 类别表 where " + where).toInt();
    }

private slots:
    // Runs before every test. It sets messages to test mode and seeds a new folder with four
    // categories (中药 twice, 西药 once, 药方库 once) plus drug 麻黄 in category 1. The data module is
    // opened on that file only after seeding.
    void init()
    {
        Messages::reset();
        Messages::setTestMode(true);
        m_folder = std::make_unique<TempClinicFolder>();
        m_folder->open().execScript(
            "insert into 类别表 (类别名称, 一级科目名, 说明) values ('中药', '解表药', '发散表邪'),"
            " ('西药', '抗生素', ''), ('药方库', '经方', '伤寒论方'), ('中药', '补益药', '');"
            "insert into 药品表 (类别ID, 药品名) values ('1', '麻黄');");
        m_dm = std::make_unique<TDM>(kClinicDatabaseFile);
    }

    // The data module is released before the folder whose database file it uses.
    void cleanup()
    {
        m_dm.reset();
        m_folder.reset();
    }

    // The drug editor lists the three non-library categories and offers only 中药 and 西药, in a
    // fixed, non-editable list. It opens on the first row, 解表药. The paper editor shows just the
    // one 药方库 row, with its class box read-only.
    void eachEditorShowsItsOwnClassesAndLayout()
    {
        TfrmGoodsClass goods;
        QCOMPARE(goods.windowTitle(), QString("药品类别表"));
        QCOMPARE(rows(&goods)->rowCount(), 3);
        auto* classes = child<QComboBox>(&goods, "bsSkinDBComboBox1");
        QCOMPARE(classes->count(), 2);
        QCOMPARE(classes->itemText(0), QString("中药"));
        QCOMPARE(classes->itemText(1), QString("西药"));
        QVERIFY(!classes->isEditable());
        QCOMPARE(classes->currentText(), QString("中药"));
        QCOMPARE(lineText(&goods, "bsSkinDBEdit1"), QString("解表药"));
        QCOMPARE(child<QPlainTextEdit>(&goods, "DBMemo1")->toPlainText(), QString("发散表邪"));
        QCOMPARE(child<QGroupBox>(&goods, "bsSkinGroupBox1")->title(), QString("物品列表"));
        auto* grid = child<QTableView>(&goods, "DBGridEh1");
        QStringList titles;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({"类别名称", "一级科目名", "说明"}));
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);

        TfrmPaperClass paper;
        QCOMPARE(paper.windowTitle(), QString("药方类别表"));
        QCOMPARE(rows(&paper)->rowCount(), 1);
        QVERIFY(isReadOnly(&paper, "bsSkinDBEdit2"));
        QCOMPARE(lineText(&paper, "bsSkinDBEdit2"), QString("药方库"));
    }

    void buttonsAndNameBoxFollowTheState()
    {
        TfrmGoodsClass window;
        QCOMPARE(enabledButtons(&window, kButtons), kBrowseButtons);
        QVERIFY(isReadOnly(&window, "bsSkinDBEdit1"));
        QVERIFY(!isReadOnly(&window, "DBMemo1"));

        // Insert clears both the name box and the class box (index -1) and unlocks the name.
        click(&window, "bsSkinButton1"); // 新增
        QCOMPARE(rows(&window)->state(), DataSet::State::Insert);
        QCOMPARE(enabledButtons(&window, kButtons), kEditButtons);
        QVERIFY(!isReadOnly(&window, "bsSkinDBEdit1"));
        QCOMPARE(lineText(&window, "bsSkinDBEdit1"), QString());
        QCOMPARE(child<QComboBox>(&window, "bsSkinDBComboBox1")->currentIndex(), -1);

        // Cancel drops the unsaved row, so the count goes back to 3 and the first row is shown
        // again.
        click(&window, "bsSkinButton5"); // 取消
        QCOMPARE(rows(&window)->state(), DataSet::State::Browse);
        QCOMPARE(rows(&window)->rowCount(), 3);
        QCOMPARE(enabledButtons(&window, kButtons), kBrowseButtons);
        QVERIFY(isReadOnly(&window, "bsSkinDBEdit1"));
        QCOMPARE(lineText(&window, "bsSkinDBEdit1"), QString("解表药"));
    }

    // Typing in the description moves the row into Edit, but the name box stays read-only, because
    // only 修改 or 新增 unlock it. Saving appends the typed 。 to 发散表邪.
    void typingADescriptionStartsAnEditButKeepsTheNameLocked()
    {
        TfrmGoodsClass window;
        typeInto(&window, "DBMemo1", "。");
        QCOMPARE(rows(&window)->state(), DataSet::State::Edit);
        QCOMPARE(enabledButtons(&window, kButtons), kEditButtons);
        QVERIFY(isReadOnly(&window, "bsSkinDBEdit1"));
        click(&window, "bsSkinButton4");
        QCOMPARE(lastMessage(), QString("保存完成"));
        QCOMPARE(count("说明='发散表邪。'"), 1);
    }

    void choosingAClassWhileBrowsingStartsAnEdit()
    {
        TfrmGoodsClass window;
        auto* classes = child<QComboBox>(&window, "bsSkinDBComboBox1");
        classes->setFocus();
        // Down moves the class from 中药 to 西药, and that change alone puts the row into Edit.
        QTest::keyClick(classes, Qt::Key_Down);
        QCOMPARE(classes->currentText(), QString("西药"));
        QCOMPARE(rows(&window)->state(), DataSet::State::Edit);
        click(&window, "bsSkinButton4");
        // The category and its drugs now belong to the Western page.
        QCOMPARE(count("ID=1 and 类别名称='西药'"), 1);
    }

    // The class is checked before the name. Each failed check leaves the row in Insert with the
    // name still editable, and nothing is written.
    void savingANewDrugCategoryChecksClassThenName()
    {
        TfrmGoodsClass window;
        click(&window, "bsSkinButton1");
        typeInto(&window, "bsSkinDBEdit1", "理气药");
        click(&window, "bsSkinButton4");
        QCOMPARE(lastMessage(), QString("请选择中药还是西药"));
        QCOMPARE(rows(&window)->state(), DataSet::State::Insert);
        QVERIFY(!isReadOnly(&window, "bsSkinDBEdit1"));

        auto* classes = child<QComboBox>(&window, "bsSkinDBComboBox1");
        classes->setFocus();
        // From the cleared index -1, one Down selects the first class, 中药.
        QTest::keyClick(classes, Qt::Key_Down);
        QCOMPARE(classes->currentText(), QString("中药"));
        // The name is emptied so that the second check, 请输入一级科目名, is reached.
        retype(&window, "bsSkinDBEdit1", "");
        click(&window, "bsSkinButton4");
        QCOMPARE(lastMessage(), QString("请输入一级科目名"));
        QCOMPARE(rows(&window)->state(), DataSet::State::Insert);
        QCOMPARE(count("一级科目名='理气药'"), 0);

        typeInto(&window, "bsSkinDBEdit1", "理气药");
        click(&window, "bsSkinButton4");
        QCOMPARE(lastMessage(), QString("保存完成"));
        QCOMPARE(rows(&window)->state(), DataSet::State::Browse);
        QVERIFY(isReadOnly(&window, "bsSkinDBEdit1"));
        QCOMPARE(count("一级科目名='理气药' and 类别名称='中药'"), 1);
        // The new row was read back with its ID.
        QVERIFY(rows(&window)->integer("ID") > 4);
        QCOMPARE(rows(&window)->text("一级科目名"), QString("理气药"));
    }

    // On insert the paper editor fills in 药方库 by itself, so only the name needs typing. Saving 经方
    // beside the seeded 经方 gives two rows.
    void libraryCategoriesAlwaysGetTheLibraryClass()
    {
        TfrmPaperClass window;
        click(&window, "bsSkinButton1");
        QCOMPARE(lineText(&window, "bsSkinDBEdit2"), QString("药方库"));
        typeInto(&window, "bsSkinDBEdit1", "经方");
        click(&window, "bsSkinButton4");
        QCOMPARE(lastMessage(), QString("保存完成"));
        // Two categories of the same name are allowed.
        QCOMPARE(count("一级科目名='经方' and 类别名称='药方库'"), 2);
    }

    // With no rows, 修改 starts an Insert instead, and saving then writes a new 药方库 row.
    void modifyOnAnEmptyListStartsANewRowThatSavingFiles()
    {
        m_folder->open().execute("delete from 类别表 where 类别名称='药方库'");
        TfrmPaperClass window;
        QCOMPARE(rows(&window)->rowCount(), 0);
        click(&window, "bsSkinButton3"); // 修改
        QCOMPARE(rows(&window)->state(), DataSet::State::Insert);
        QVERIFY(!isReadOnly(&window, "bsSkinDBEdit1"));
        typeInto(&window, "bsSkinDBEdit1", "时方");
        click(&window, "bsSkinButton4");
        QCOMPARE(lastMessage(), QString("保存完成"));
        QCOMPARE(count("一级科目名='时方' and 类别名称='药方库'"), 1);
    }

    // Cancelling after an edit puts back the stored name and leaves the database untouched.
    void editThenCancelRestoresTheStoredValues()
    {
        TfrmGoodsClass window;
        click(&window, "bsSkinButton3"); // 修改
        QVERIFY(!isReadOnly(&window, "bsSkinDBEdit1"));
        retype(&window, "bsSkinDBEdit1", "改名");
        click(&window, "bsSkinButton5");
        QCOMPARE(lineText(&window, "bsSkinDBEdit1"), QString("解表药"));
        QCOMPARE(count("一级科目名='解表药'"), 1);
        QCOMPARE(count("一级科目名='改名'"), 0);
    }

    // The confirmation dialog is answered Cancel first: all four rows stay. Answering Ok deletes
    // row ID 1, and the drug view drops from 3 rows to 2.
    void deleteAsksAndRemovesOnlyOnOk()
    {
        TfrmGoodsClass window;
        Messages::setNextAnswer(QMessageBox::Cancel);
        click(&window, "bsSkinButton2");
        QCOMPARE(Messages::lastShown()->title, QString("删除确认"));
        QCOMPARE(Messages::lastShown()->text, QString("是否删除当前记录？"));
        QCOMPARE(count("1=1"), 4);

        Messages::setNextAnswer(QMessageBox::Ok);
        click(&window, "bsSkinButton2");
        QCOMPARE(lastMessage(), QString("删除完成"));
        QCOMPARE(count("ID=1"), 0);
        QCOMPARE(rows(&window)->rowCount(), 2);
        // The category's drugs stay, still naming the deleted category.
        QCOMPARE(m_folder->open().scalar("select 类别ID from 药品表 where 药品名='麻黄'").toString(), QString("1"));
    }

    // Deleting from an empty list shows an error message and leaves the set browsing, even though
    // the answer queued is Ok.
    void deleteOnAnEmptyListSaysSoClearly()
    {
        m_folder->open().execute("delete from 类别表 where 类别名称='药方库'");
        TfrmPaperClass window;
        Messages::setNextAnswer(QMessageBox::Ok);
        click(&window, "bsSkinButton2");
        const auto shown = Messages::lastShown();
        QCOMPARE(shown->kind, Messages::Kind::Error);
        QVERIFY(!shown->text.isEmpty());
        QCOMPARE(rows(&window)->state(), DataSet::State::Browse);
    }

    // The cursor is moved to the last row and a row is added behind the editor's back. Refresh
    // then shows 4 rows with the cursor on row 0, displaying 解表药.
    void refreshReadsTheRowsAgainFromTheFirst()
    {
        TfrmGoodsClass window;
        rows(&window)->last();
        m_folder->open().execute("insert into 类别表 (类别名称, 一级科目名) values ('西药', '维生素')");
        click(&window, "bsSkinButton6");
        QCOMPARE(rows(&window)->rowCount(), 4);
        QCOMPARE(rows(&window)->currentRow(), 0);
        QCOMPARE(lineText(&window, "bsSkinDBEdit1"), QString("解表药"));
    }

    void aFailedPostKeepsTheRowInEditingWithWhatWasTyped()
    {
        // This trigger aborts every update of 类别表 with its own message. The save therefore fails,
        // and that text must reach the error shown.
        m_folder->open().execScript(
            "create trigger refuse before update on 类别表 begin select raise(abort, '磁盘已满'); end;");
        TfrmGoodsClass window;
        click(&window, "bsSkinButton3");
        retype(&window, "bsSkinDBEdit1", "新名字");
        click(&window, "bsSkinButton4");
        const auto shown = Messages::lastShown();
        QCOMPARE(shown->kind, Messages::Kind::Error);
        QVERIFY(shown->text.contains("磁盘已满"));
        QCOMPARE(rows(&window)->state(), DataSet::State::Edit);
        QCOMPARE(lineText(&window, "bsSkinDBEdit1"), QString("新名字"));
        QVERIFY(!isReadOnly(&window, "bsSkinDBEdit1"));
        QCOMPARE(enabledButtons(&window, kButtons), kEditButtons);
    }

    // While a row is being inserted the grid is disabled, so another row cannot be selected until
    // cancel or save.
    void theListCannotBeLeftWhileARowIsEdited()
    {
        TfrmGoodsClass window;
        click(&window, "bsSkinButton1");
        QVERIFY(!child(&window, "DBGridEh1")->isEnabled());
        click(&window, "bsSkinButton5");
        QVERIFY(child(&window, "DBGridEh1")->isEnabled());
    }
};

QTEST_MAIN(TestCategoryEditors)
#include "CatalogCategoryEditorsTest.moc"
