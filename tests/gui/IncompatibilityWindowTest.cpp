// The window 配伍禁忌: the built-in rules listed, a rule of the clinic's own
// added, switched off and deleted, a built-in rule refused deletion; on its
// second page the clinic's own dose range set beside the built-in one and
// removed again; on its third page a writing of the clinic mapped to a drug,
// marked as no drug of the rules, refused when built in, and deleted.
#include "CatalogTestHelpers.h"
#include "GuiTestSupport.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/TDM.h"
#include "clinic/safety/DoseLimits.h"
#include "clinic/safety/IncompatibilityRules.h"
#include "clinic/safety/U_incompatibility.h"
#include "platform/data/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

// Each test builds its own window over a fresh folder. The window shows rules through ADOQuery1,
// dose ranges through ADOQuery2 and local writings through ADOQuery3. Tests compare what those
// datasets show with what the 配伍禁忌, 本院用量 and 本院药名 tables hold.
class TestIncompatibilityWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempClinicFolder> m_folder;
    std::unique_ptr<TDM> m_dm;

    // btnToggle and btnDelete act on the current row of this dataset.
    static DataSet* rules(QWidget* window) { return window->findChild<DataSet*>("ADOQuery1"); }
    // The condition is pasted into the SQL text, so callers pass literal conditions only.
    int stored(const QString& where)
    {
        return m_folder->open().scalar("select count(*) from 配伍禁忌 where " + where).toInt();
    }

private slots:
    // No seed script runs here: the built-in rules and dose ranges must come from the fresh
    // database itself.
    void init()
    {
        Messages::reset();
        Messages::setTestMode(true);
        m_folder = std::make_unique<TempClinicFolder>();
        m_dm = std::make_unique<TDM>(kClinicDatabaseFile);
    }

    void cleanup()
    {
        m_dm.reset();
        m_folder.reset();
    }

    void theBuiltInRulesAreListedOnAFreshDatabase()
    {
        TfrmIncompatibility window;
        window.show(); // the pages of a tab widget are laid out when shown
        QCOMPARE(window.windowTitle(), QString("配伍禁忌"));
        // On a fresh database the list holds exactly the built-in rules, and the current row is
        // marked built in.
        QCOMPARE(rules(&window)->rowCount(), int(clinic::builtInIncompatibilityRules().size()));
        QCOMPARE(rules(&window)->text("内置"), QString("是"));
    }

    // The side typed as 甲药、 丙药 is stored as 甲药、丙药, so the space after the separator is dropped.
    // The rule is stored enabled and not built in, and it becomes the current row.
    void aRuleOfTheClinicIsAddedSwitchedOffAndDeleted()
    {
        TfrmIncompatibility window;
        window.show(); // the pages of a tab widget are laid out when shown
        child<QComboBox>(&window, "cbGroup")->setCurrentText("十九畏");
        child<QLineEdit>(&window, "edName")->setText("本院：甲乙");
        child<QLineEdit>(&window, "edSideA")->setText("甲药、 丙药");
        child<QLineEdit>(&window, "edSideB")->setText("乙药");
        click(&window, "btnAdd");
        QVERIFY(Messages::shown().isEmpty());
        QCOMPARE(stored("规则名='本院：甲乙' and 甲方='甲药、丙药' and 启用=1 and 内置=0"), 1);
        QCOMPARE(rules(&window)->text("规则名"), QString("本院：甲乙"));

        // Acts on the current row, which is the rule just added.
        click(&window, "btnToggle");
        QCOMPARE(stored("规则名='本院：甲乙' and 启用=0"), 1);
        QCOMPARE(rules(&window)->text("启用"), QString("否"));

        // Deletion asks first; Ok is preset so the deletion goes through.
        Messages::setNextAnswer(QMessageBox::Ok);
        click(&window, "btnDelete");
        QCOMPARE(stored("规则名='本院：甲乙'"), 0);
    }

    // A 十八反 rule with no side B is refused with a message and nothing is stored. A built-in row
    // refuses deletion even with Ok preset, so the built-in count is unchanged.
    void aRuleWithoutItsOtherSideOrABuiltInDeletionIsRefused()
    {
        TfrmIncompatibility window;
        window.show(); // the pages of a tab widget are laid out when shown
        child<QComboBox>(&window, "cbGroup")->setCurrentText("十八反");
        child<QLineEdit>(&window, "edName")->setText("缺乙方");
        child<QLineEdit>(&window, "edSideA")->setText("甲药");
        click(&window, "btnAdd");
        QCOMPARE(Messages::lastShown()->text, QString("十八反、十九畏的规则须填写乙方药名。"));
        QCOMPARE(stored("规则名='缺乙方'"), 0);

        // On a fresh database every row is built in, so the first row is one.
        rules(&window)->first();
        Messages::setNextAnswer(QMessageBox::Ok);
        click(&window, "btnDelete");
        QCOMPARE(Messages::lastShown()->text, QString("内置规则不能删除，只能停用。"));
        QCOMPARE(stored("内置=1"), int(clinic::builtInIncompatibilityRules().size()));
    }

    // The built-in highest dose for 附子 is 15. Setting 30 stores it in 本院用量 and shows it as 本院最高
    // beside the unchanged 药典最高 of 15. A drug missing from the table, such as 甘草, is refused, and
    // resetting empties 本院最高 and deletes the stored row.
    void theSecondPageSetsTheClinicsOwnDoseApartFromThePharmacopoeias()
    {
        TfrmIncompatibility window;
        window.show(); // the pages of a tab widget are laid out when shown
        auto* pages = child<QTabWidget>(&window, "PageControl1");
        QCOMPARE(pages->count(), 3);
        QCOMPARE(pages->tabText(1), QString("有毒药用量"));
        auto* doses = window.findChild<DataSet*>("ADOQuery2");
        QCOMPARE(doses->rowCount(), int(clinic::builtInDoseLimits().size()));

        QVERIFY(doses->locate("药名", "附子"));
        // Called directly, the way a click on the grid row would be, to copy the current row into
        // the edit fields.
        window.DBGridEh2CellClick();
        QCOMPARE(child<QLineEdit>(&window, "edDoseName")->text(), QString("附子"));
        QCOMPARE(child<QLineEdit>(&window, "edDoseHighest")->text(), QString("15"));
        child<QLineEdit>(&window, "edDoseHighest")->setText("30");
        click(&window, "btnSetDose");
        QVERIFY(Messages::shown().isEmpty());
        QCOMPARE(doses->text("药名"), QString("附子"));
        QCOMPARE(doses->text("药典最高"), QString("15"));
        QCOMPARE(doses->text("本院最高"), QString("30"));
        QCOMPARE(m_folder->open().scalar("select 最高 from 本院用量 where 药名='附子'").toDouble(), 30.0);

        child<QLineEdit>(&window, "edDoseName")->setText("甘草");
        click(&window, "btnSetDose");
        QCOMPARE(Messages::lastShown()->text, QString("药典用量表中没有“甘草”：只核对药典标明有毒的药。"));

        child<QLineEdit>(&window, "edDoseName")->setText("附子");
        click(&window, "btnResetDose");
        // The 附子 row is located again, so the check below reads that row.
        QVERIFY(doses->locate("药名", "附子"));
        QCOMPARE(doses->text("本院最高"), QString());
        QCOMPARE(m_folder->open().scalar("select count(*) from 本院用量").toInt(), 0);
    }

    // The page starts empty. A writing with neither a drug name nor the box ticked is refused. 熟川附
    // is mapped to 附子, 香附子 is stored as no drug of the rules, and the built-in writing 白附子 is
    // refused.
    void theThirdPageMapsTheClinicsOwnWritings()
    {
        TfrmIncompatibility window;
        window.show(); // the pages of a tab widget are laid out when shown
        auto* pages = child<QTabWidget>(&window, "PageControl1");
        QCOMPARE(pages->tabText(2), QString("本院药名"));
        auto* names = window.findChild<DataSet*>("ADOQuery3");
        QCOMPARE(names->rowCount(), 0);

        child<QLineEdit>(&window, "edLocalWriting")->setText("熟川附");
        click(&window, "btnSetName");
        QCOMPARE(Messages::lastShown()->text, QString("请填写它指的药名，或勾选“不是规则中的药”。"));
        child<QLineEdit>(&window, "edLocalName")->setText("附子");
        click(&window, "btnSetName");
        QCOMPARE(m_folder->open().scalar("select 药名 from 本院药名 where 写法='熟川附'").toString(), QString("附子"));
        QCOMPARE(names->text("药名"), QString("附子"));

        child<QLineEdit>(&window, "edLocalWriting")->setText("香附子");
        child<QCheckBox>(&window, "chkNotRuleDrug")->setChecked(true);
        click(&window, "btnSetName");
        QCOMPARE(names->text("写法"), QString("香附子"));
        QCOMPARE(names->text("药名"), QString("不是规则中的药"));

        child<QCheckBox>(&window, "chkNotRuleDrug")->setChecked(false);
        child<QLineEdit>(&window, "edLocalWriting")->setText("白附子");
        child<QLineEdit>(&window, "edLocalName")->setText("附子");
        click(&window, "btnSetName");
        QCOMPARE(Messages::lastShown()->text, QString("“白附子”已是内置的写法（指白附子），不能改动。"));

        QVERIFY(names->locate("写法", "熟川附"));
        window.DBGridEh3CellClick();
        QCOMPARE(child<QLineEdit>(&window, "edLocalName")->text(), QString("附子"));
        Messages::setNextAnswer(QMessageBox::Ok);
        click(&window, "btnDeleteName");
        // One row is left, 香附子, because 白附子 was refused and never stored.
        QCOMPARE(m_folder->open().scalar("select count(*) from 本院药名").toInt(), 1);
        QCOMPARE(names->rowCount(), 1);
    }
};

QTEST_MAIN(TestIncompatibilityWindow)
#include "IncompatibilityWindowTest.moc"
