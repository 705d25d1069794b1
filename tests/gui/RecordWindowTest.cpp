// The medical record window: a new record stamped at opening, saving and
// saving again, the prescription list and its buttons, a record deleted
// meanwhile, a refused write, and texts kept as typed.
#include "CatalogTestHelpers.h"
#include "GuiTestSupport.h"
#include "clinic/common/MdiWindows.h"
#include "clinic/lines/OpenPrescription.h"
#include "clinic/common/Openers.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/TDM.h"
#include "clinic/records/U_ill.h"
#include "platform/data/DataSet.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableView>

// Each test runs between init and cleanup, so every case starts on a fresh clinic folder, its own
// data module and an empty MDI area.
class TestRecordWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempClinicFolder> m_folder;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QMdiArea> m_area;
    // A fixed opening time that init hands to Tfrmill::setClock; the stamps checked below,
    // 2026-12-12 09:08:07 and T20261212090807, both come from it.
    const QDateTime m_openedAt{QDate(2026, 12, 12), QTime(9, 8, 7)};

    // Returns null if the opener reports failure or the MDI area did not gain exactly one
    // subwindow; otherwise it casts the newest subwindow's widget, and that cast also yields null
    // for any other window class. An empty id asks for a new record.
    Tfrmill* openRecord(const QString& id = QString())
    {
        const int before = m_area->subWindowList().size();
        if (!OpenMedicalRecord(id) || m_area->subWindowList().size() != before + 1)
            return nullptr;
        return qobject_cast<Tfrmill*>(m_area->subWindowList().last()->widget());
    }

    // Each call opens a new connection to the folder's database and counts the rows of 病历表, so it
    // sees only what the window has written to the file.
    int storedRecords() { return int(m_folder->open().scalar("select count(*) from 病历表").toLongLong()); }

    static DataSet* prescriptions(QWidget* w) { return w->findChild<DataSet*>("ADOQuery2"); }
    static void showPage(QWidget* w, int page) { child<QTabWidget>(w, "PageControl1")->setCurrentIndex(page); }
    // After setting the index, it emits activated by hand, because Qt emits that signal only on
    // user interaction and the window may react to it rather than to the index change.
    static void choose(QWidget* w, const char* box, const QString& item)
    {
        auto* combo = child<QComboBox>(w, box);
        const int index = combo->findText(item);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

private slots:
    // The order matters: the database folder must exist before TDM opens kClinicDatabaseFile, and
    // the area must be registered before any opener places a window in it.
    void init()
    {
        m_folder = startClinicTest();
        m_dm = std::make_unique<TDM>(kClinicDatabaseFile);
        m_area = std::make_unique<QMdiArea>();
        setMdiArea(m_area.get());
        Tfrmill::setClock([this] { return m_openedAt; });
    }

    // Fails the test if a queued modal answer was never consumed, then undoes init in reverse,
    // unregistering the area before destroying it and dropping the data module before the folder.
    void cleanup()
    {
        QCOMPARE(pendingModalHandlers(), 0);
        Tfrmill::setClock(nullptr);
        setMdiArea(nullptr);
        m_area.reset();
        m_dm.reset();
        m_folder.reset();
    }

    void newRecordIsStampedAtOpeningAndSavedOnce()
    {
        Tfrmill* window = openRecord();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString("病历管理"));
        QCOMPARE(lineText(window, "bsSkinDBEdit3"), QString("2026-12-12 09:08:07"));
        QCOMPARE(lineText(window, "bsSkinDBEdit4"), QString("T20261212090807"));
        QVERIFY(isReadOnly(window, "bsSkinDBEdit3") && isReadOnly(window, "bsSkinDBEdit4"));
        auto* ages = child<QComboBox>(window, "bsSkinDBComboBox2");
        // The age list holds exactly 99 entries, from 01岁 to 99岁.
        QCOMPARE(ages->count(), 99);
        QCOMPARE(ages->itemText(0), QString("01岁"));
        QCOMPARE(ages->itemText(98), QString("99岁"));
        QCOMPARE(child<QComboBox>(window, "bsSkinDBComboBox1")->count(), 2);
        QVERIFY(!child<QComboBox>(window, "bsSkinDBComboBox1")->isEditable());

        // Saving later keeps the stamps of the opening.
        Tfrmill::setClock([] { return QDateTime(QDate(2030, 1, 1), QTime(0, 0)); });
        // With the record not yet saved, the prescription button refuses and opens nothing.
        click(window, "bsSkinButton3");
        QCOMPARE(lastMessage(), QString("你还没有保存病历，不能开药方"));
        typeInto(window, "bsSkinDBEdit1", "张三");
        choose(window, "bsSkinDBComboBox1", "女");
        choose(window, "bsSkinDBComboBox2", "07岁");
        child<QPlainTextEdit>(window, "DBMemo2")->setPlainText("头痛三天");
        click(window, "bsSkinButton1");
        QCOMPARE(lastMessage(), QString("保存成功"));
        // One row after the first save proves that saving inserts.
        QCOMPARE(storedRecords(), 1);
        const Row saved = m_folder->open().query("select * from 病历表").firstOrEmpty();
        QCOMPARE(saved.text("姓名"), QString("张三"));
        QCOMPARE(saved.text("性别"), QString("女"));
        QCOMPARE(saved.text("年龄"), QString("07岁"));
        QCOMPARE(saved.text("主诉"), QString("头痛三天"));
        // Both stamps match the opening clock, not the 2030 clock set just before saving.
        QCOMPARE(saved.text("首诊日期"), QString("2026-12-12 09:08:07"));
        QCOMPARE(saved.text("病历编号"), QString("T20261212090807"));
        QCOMPARE(window->recordId(), saved.text("ID"));
        QCOMPARE(lineText(window, "bsSkinDBEdit6"), saved.text("ID"));

        // Saving again updates the same record.
        typeInto(window, "bsSkinDBEdit2", "13800000000");
        click(window, "bsSkinButton1");
        QCOMPARE(lastMessage(), QString("保存成功"));
        // Still one row: the second save updated the record it had inserted instead of adding a
        // new one.
        QCOMPARE(storedRecords(), 1);
        QCOMPARE(m_folder->open().scalar("select 联系方式 from 病历表").toString(), QString("13800000000"));
        QCOMPARE(m_folder->open().scalar("select 姓名 from 病历表").toString(), QString("张三"));
    }

    void prescriptionListFollowsTheRecord()
    {
        Tfrmill* window = openRecord();
        QVERIFY(window);
        showPage(window, 1);
        // The prescription button stays disabled until the record has been saved.
        QVERIFY(!child<QAbstractButton>(window, "bsSkinButton2")->isEnabled());
        auto* grid = child<QTableView>(window, "DBGridEh1");
        QCOMPARE(grid->model()->columnCount(), 3);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("单据号"));
        QCOMPARE(grid->columnWidth(0), 143);
        QVERIFY(grid->editTriggers() == QAbstractItemView::NoEditTriggers);

        typeInto(window, "bsSkinDBEdit1", "李四");
        click(window, "bsSkinButton1");
        QVERIFY(child<QAbstractButton>(window, "bsSkinButton2")->isEnabled());
        click(window, "bsSkinButton2");
        // With no prescriptions for the record, the history button only reports this message.
        QCOMPARE(lastMessage(), QString("没有相关记录"));

        // A prescription saved to the history for this record is listed once
        // the prescription window says so.
        m_folder->open().execute("insert into 药方主表 (单据号, 病历ID, 日期, 医师) values ('C20261212100000', ?, "
                                 "'2026-12-12 10:00', '管理员')",
            {window->recordId().toLongLong()});
        // A row written straight to the database is not listed until the window is told through
        // its PrescriptionSavedListener side, which makes it read the list again.
        QCOMPARE(prescriptions(window)->rowCount(), 0);
        static_cast<PrescriptionSavedListener*>(window)->prescriptionSaved();
        QCOMPARE(prescriptions(window)->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QString("C20261212100000"));
        // Reopened on the record, the page lists it too.
        Tfrmill* again = openRecord(window->recordId());
        QVERIFY(again);
        QCOMPARE(lineText(again, "bsSkinDBEdit1"), QString("李四"));
        showPage(again, 1);
        QCOMPARE(prescriptions(again)->rowCount(), 1);
    }

    void prescriptionWrittenFromTheRecordIsListedAfterItsSave()
    {
        // A category and a drug in stock are seeded so that the prescription window can add a line
        // of 黄芪.
        m_folder->open().execScript("insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '中药', '补益药');"
                                    "insert into 药品表 (类别ID, 药品名, 规格, 单位, 卖出单价, 库存量, 输入码)"
                                    " values ('1', '黄芪', '', 'g', 0.5, 1000, 'HQ');");
        Tfrmill* window = openRecord();
        QVERIFY(window);
        typeInto(window, "bsSkinDBEdit1", "张三");
        click(window, "bsSkinButton1");
        QCOMPARE(lastMessage(), QString("保存成功"));
        showPage(window, 1);
        QCOMPARE(prescriptions(window)->rowCount(), 0);

        const int windows = m_area->subWindowList().size();
        click(window, "bsSkinButton3");
        // Clicking opens a new subwindow only where the prescription window is present; without
        // one, the rest of the case cannot run.
        if (m_area->subWindowList().size() == windows)
            QSKIP("the prescription-writing window is not in this build");
        QWidget* paper = m_area->subWindowList().last()->widget();
        QCOMPARE(QString(paper->metaObject()->className()), kPrescriptionWindowClass);
        QCOMPARE(lineText(paper, "bsSkinEdit1"), QString("张三"));
        QCOMPARE(AddLinesToOpenPrescription(paper, {LineFields{"黄芪", "", "30", "g"}}), QString("成功添加到[开药方]"));
        child<QAbstractButton>(paper, "bsSkinButton14")->click(); // 保存到旧药方
        // Saved; the deduction it offers is declined.
        QVERIFY(lastMessage().startsWith(QString("保存到历史药方完成\n")));
        // No listener call is made here: saving in the prescription window alone refreshes the
        // record's list.
        QCOMPARE(prescriptions(window)->rowCount(), 1);
        QCOMPARE(child<QTableView>(window, "DBGridEh1")->model()->index(0, 0).data().toString().left(1), QString("C"));
        // The saved prescription head is linked to this record's id.
        QCOMPARE(m_folder->open().scalar("select 病历ID from 药方主表").toString(), window->recordId());
    }

    void aRecordDeletedMeanwhileOpensNothing()
    {
        m_folder->open().execute("insert into 病历表 (ID, 姓名) values (5, '王五')");
        // The first open succeeds while the record still exists.
        QVERIFY(openRecord("5"));
        m_folder->open().execute("delete from 病历表 where ID=5");
        Messages::clearShown();
        // After the row is deleted, opening the same id fails, the message names the id, only the
        // first window remains, and no row is recreated.
        QVERIFY(!OpenMedicalRecord("5"));
        QVERIFY(lastMessage().contains("5"));
        QCOMPARE(m_area->subWindowList().size(), 1);
        QCOMPARE(storedRecords(), 0);
    }

    void refusedWritesKeepTheTypedValues()
    {
        Tfrmill* window = openRecord();
        QVERIFY(window);
        // Too long: said before anything is written.
        typeInto(window, "bsSkinDBEdit1", QString("长").repeated(51));
        click(window, "bsSkinButton1");
        QVERIFY2(lastMessage().contains("姓名"), qPrintable(lastMessage()));
        QCOMPARE(storedRecords(), 0);
        QVERIFY(window->findChild<DataSet*>("ADOQuery1")->isEditing());

        // Refused by the database: the error is shown and the record stays
        // in editing with what was typed.
        m_folder->open().execScript("create trigger refuse before insert on 病历表 "
                                    "begin select raise(abort, '病历表暂时不能写入'); end;");
        // The trigger aborts every insert, so the save reaches the database and fails there.
        retype(window, "bsSkinDBEdit1", "赵六");
        Messages::clearShown();
        click(window, "bsSkinButton1");
        QVERIFY2(lastMessage().contains("病历表暂时不能写入"), qPrintable(lastMessage()));
        QCOMPARE(lineText(window, "bsSkinDBEdit1"), QString("赵六"));
        QVERIFY(window->findChild<DataSet*>("ADOQuery1")->isEditing());
        // No ID is shown, because no row was inserted.
        QVERIFY(lineText(window, "bsSkinDBEdit6").isEmpty());

        // With the trigger dropped, the same pending edits save normally.
        m_folder->open().execScript("drop trigger refuse;");
        click(window, "bsSkinButton1");
        QCOMPARE(lastMessage(), QString("保存成功"));
        QCOMPARE(storedRecords(), 1);
    }

    void quotesAndBackslashesAreKeptAsTyped()
    {
        Tfrmill* window = openRecord();
        QVERIFY(window);
        // Quotes, backslashes, % and _ are special in SQL literals and LIKE patterns; the raw
        // string carries them, and they must come back unchanged from the database and the
        // widgets.
        const QString typed = R"(O'Brien \"x\" 100% _\n)";
        typeInto(window, "bsSkinDBEdit1", typed);
        child<QPlainTextEdit>(window, "DBMemo5")->setPlainText(typed + "\n第二行");
        click(window, "bsSkinButton1");
        QCOMPARE(lastMessage(), QString("保存成功"));
        const Row saved = m_folder->open().query("select * from 病历表").firstOrEmpty();
        QCOMPARE(saved.text("姓名"), typed);
        QCOMPARE(saved.text("诊断"), typed + "\n第二行");
        QCOMPARE(lineText(window, "bsSkinDBEdit1"), typed);
        QCOMPARE(child<QPlainTextEdit>(window, "DBMemo5")->toPlainText(), typed + "\n第二行");
    }
};

// Generates main, which creates the application and runs each private slot as a test.
QTEST_MAIN(TestRecordWindow)
#include "RecordWindowTest.moc"
