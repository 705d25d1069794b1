// The window 配伍禁忌: the built-in rules listed, a rule of the clinic's own
// added, switched off and deleted, a built-in rule refused deletion; on its
// second page the clinic's own dose range set beside the built-in one and
// removed again.
#include "CatalogTestHelpers.h"
#include "GuiTestSupport.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/TDM.h"
#include "clinic/safety/DoseLimits.h"
#include "clinic/safety/IncompatibilityRules.h"
#include "clinic/safety/U_incompatibility.h"
#include "platform/data/DataSet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

class TestIncompatibilityWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempClinicFolder> m_folder;
    std::unique_ptr<TDM> m_dm;

    static DataSet* rules(QWidget* window) { return window->findChild<DataSet*>("ADOQuery1"); }
    int stored(const QString& where)
    {
        return m_folder->open().scalar("select count(*) from 配伍禁忌 where " + where).toInt();
    }

private slots:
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
        QCOMPARE(rules(&window)->rowCount(), int(clinic::builtInIncompatibilityRules().size()));
        QCOMPARE(rules(&window)->text("内置"), QString("是"));
    }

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

        click(&window, "btnToggle");
        QCOMPARE(stored("规则名='本院：甲乙' and 启用=0"), 1);
        QCOMPARE(rules(&window)->text("启用"), QString("否"));

        Messages::setNextAnswer(QMessageBox::Ok);
        click(&window, "btnDelete");
        QCOMPARE(stored("规则名='本院：甲乙'"), 0);
    }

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

        rules(&window)->first();
        Messages::setNextAnswer(QMessageBox::Ok);
        click(&window, "btnDelete");
        QCOMPARE(Messages::lastShown()->text, QString("内置规则不能删除，只能停用。"));
        QCOMPARE(stored("内置=1"), int(clinic::builtInIncompatibilityRules().size()));
    }

    void theSecondPageSetsTheClinicsOwnDoseApartFromThePharmacopoeias()
    {
        TfrmIncompatibility window;
        window.show(); // the pages of a tab widget are laid out when shown
        auto* pages = child<QTabWidget>(&window, "PageControl1");
        QCOMPARE(pages->count(), 2);
        QCOMPARE(pages->tabText(1), QString("有毒药用量"));
        auto* doses = window.findChild<DataSet*>("ADOQuery2");
        QCOMPARE(doses->rowCount(), int(clinic::builtInDoseLimits().size()));

        QVERIFY(doses->locate("药名", "附子"));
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
        QVERIFY(doses->locate("药名", "附子"));
        QCOMPARE(doses->text("本院最高"), QString());
        QCOMPARE(m_folder->open().scalar("select count(*) from 本院用量").toInt(), 0);
    }
};

QTEST_MAIN(TestIncompatibilityWindow)
#include "IncompatibilityWindowTest.moc"
