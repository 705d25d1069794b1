// The 配伍禁忌 and dose checks in the prescription windows: lines in a
// conflict or over their dose turn red as soon as they are added, with the
// reason as their tooltip, and pricing, saving and deduction ask whether to
// go on (是 goes on, 否 stops, Enter answers 否); pregnancy cautions for a woman.
#include "CatalogTestHelpers.h"
#include "GuiTestSupport.h"
#include "clinic/common/MdiWindows.h"
#include "clinic/lines/OpenPrescription.h"
#include "clinic/common/Openers.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/TDM.h"
#include "clinic/prescription/PrescriptionLineSet.h"
#include "clinic/prescription/U_openpaper.h"
#include "platform/data/DataSet.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/MoneyBox.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QMdiArea>
#include <QMdiSubWindow>

// Each test opens the prescription window in a shared MDI area over a freshly seeded folder, then
// reads the result from the grid DBGridEhD (line colours and tooltips) and from the last message
// Messages recorded in test mode.
class TestIncompatibilityWarning : public QObject
{
    Q_OBJECT

private:
    // Reset last in cleanup, after the data module and the area that use its database.
    std::unique_ptr<TempClinicFolder> m_folder;
    // Built in init only after the seed script has run, so it opens the seeded database.
    std::unique_ptr<TDM> m_dm;
    // The area is passed to setMdiArea so the prescription window opens inside it, and cleanup
    // unregisters it before destroying it.
    std::unique_ptr<QMdiArea> m_area;

    // Opens the window, takes the last subwindow of the area to be that window, and adds the given
    // lines to it. A failed open stops the whole run through qFatal rather than failing a single
    // test.
    TfrmOpenPaper* openWithLines(const QList<LineFields>& lines)
    {
        if (!OpenPrescriptionWriting())
            qFatal("the prescription window did not open");
        auto* window = qobject_cast<TfrmOpenPaper*>(m_area->subWindowList().last()->widget());
        AddLinesToOpenPrescription(window, lines);
        return window;
    }

    // Reads the foreground role of column 0 of a row. An invalid QColor means no colour was set,
    // which the tests read as an unmarked line.
    static QColor textColour(QWidget* window, int row)
    {
        QAbstractItemModel* model = child<DataGrid>(window, "DBGridEhD")->model();
        return model->data(model->index(row, 0), Qt::ForegroundRole).value<QColor>();
    }

    // Column 0 by default. An empty string means the line carries no reason.
    static QString toolTip(QWidget* window, int row, int column = 0)
    {
        QAbstractItemModel* model = child<DataGrid>(window, "DBGridEhD")->model();
        return model->data(model->index(row, column), Qt::ToolTipRole).toString();
    }

    // Counts 药方主表 rows straight from the database, so only what saving actually wrote is seen.
    int storedPrescriptions() { return m_folder->open().scalar("select count(*) from 药方主表").toInt(); }

private slots:
    // Before every test the recorded messages are cleared and questions are answered by preset
    // answers rather than real boxes. The folder is seeded with one category and eight drug rows,
    // two of them 附子: one sold in 克 and one in 袋.
    void init()
    {
        Messages::reset();
        Messages::setTestMode(true);
        m_folder = std::make_unique<TempClinicFolder>();
        m_folder->open().execScript(
            "insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '中药', '补益药');"
            "insert into 药品表 (类别ID, 药品名, 规格, 单位, 卖出单价, 库存量, 输入码) values"
            " ('1', '甘草', '', '克', 0.2, 100, 'GC'), ('1', '甘遂', '', '克', 1.5, 100, 'GS'),"
            " ('1', '当归', '', '克', 0.5, 100, 'DG'), ('1', '桃仁', '', '克', 0.8, 100, 'TR'),"
            " ('1', '炙草', '', '克', 0.2, 100, 'ZC'), ('1', '附子', '', '克', 0.3, 100, 'FZ'),"
            " ('1', '附子', '', '袋', 2, 100, 'FZ'), ('1', '黑顺片', '', '克', 0.3, 100, 'HSP');");
        m_dm = std::make_unique<TDM>(kClinicDatabaseFile);
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(1100, 800);
        m_area->show();
        setMdiArea(m_area.get());
    }

    // Tears down in reverse order of init: the area is unregistered before it is destroyed, and
    // the data module goes before its folder.
    void cleanup()
    {
        setMdiArea(nullptr);
        m_area.reset();
        m_dm.reset();
        m_folder.reset();
    }

    // 甘草 and 甘遂 conflict, and 当归 conflicts with neither. Adding 甘遂 later must recolour the 甘草 line
    // already at row 0, not only the new row 2.
    void conflictingLinesAreRedAsSoonAsTheyAreAdded()
    {
        TfrmOpenPaper* w = openWithLines({{"甘草", "", "6", "克"}, {"当归", "", "10", "克"}});
        QVERIFY(!textColour(w, 0).isValid());
        AddLinesToOpenPrescription(w, {{"甘遂", "", "1", "克"}});
        QCOMPARE(textColour(w, 0), QColor(Qt::red));
        QVERIFY(!textColour(w, 1).isValid());
        QCOMPARE(textColour(w, 2), QColor(Qt::red));
    }

    // 附子 in 袋 cannot be weighed against a range, so its line gets the colour (0xC0, 0x60, 0x00)
    // instead of red, and its tooltip gives the unit as the reason. With no other finding,
    // bsSkinButton5 raises no question.
    void aDoseThatCannotBeCheckedMarksItsLineAndAsksNothing()
    {
        TfrmOpenPaper* w = openWithLines({{"附子", "", "2", "袋"}, {"当归", "", "10", "克"}});
        QCOMPARE(textColour(w, 0), QColor(0xC0, 0x60, 0x00));
        QVERIFY(!textColour(w, 1).isValid());
        QCOMPARE(toolTip(w, 0), QString("剂量无法核对：【附子】2袋，单位“袋”不是重量"));
        click(w, "bsSkinButton5");
        // Passes either when nothing was shown or when what was shown is not a question.
        QVERIFY(!Messages::lastShown() || Messages::lastShown()->kind != Messages::Kind::Question);
    }

    // Adds a 附子 row in 克 with 规格 生用. The line is matched to that row by its 规格, so the tooltip
    // flags 附子 as a toxic drug that must be processed before internal use.
    void theGradeOfALineTellsTheDrugsForm()
    {
        m_folder->open().execScript("insert into 药品表 (类别ID, 药品名, 规格, 单位, 卖出单价, 库存量, 输入码) values"
                                    " ('1', '附子', '生用', '克', 0.3, 100, 'FZ');");
        TfrmOpenPaper* w = openWithLines({{"附子", "生用", "9", "克"}});
        QCOMPARE(textColour(w, 0), QColor(Qt::red));
        QVERIFY2(toolTip(w, 0).contains("毒性中药品种，内服须经炮制"), qPrintable(toolTip(w, 0)));
    }

    // 甘草 6克 at 0.2 plus 甘遂 1克 at 1.5 gives 1.2 + 1.5 = 2.70. The question names the pair and the
    // group 十八反, then asks whether to go on.
    void pricingAsksAndStopsOnNoAndGoesOnOnYes()
    {
        TfrmOpenPaper* w = openWithLines({{"甘草", "", "6", "克"}, {"甘遂", "", "1", "克"}});
        // The preset answer is consumed by the next question, here the one raised by the click
        // that follows.
        Messages::setNextAnswer(QMessageBox::No);
        click(w, "bsSkinButton5");
        const Messages::Shown asked = *Messages::lastShown();
        QCOMPARE(asked.kind, Messages::Kind::Question);
        QVERIFY2(asked.text.startsWith("【甘草】与【甘遂】：十八反（"), qPrintable(asked.text));
        QVERIFY(asked.text.endsWith("是否继续"));
        // The total is priced as the lines change, before any F9: 否 stops
        // F9's own checks, not a stale total.
        QCOMPARE(child<MoneyBox>(w, "bsSkinCurrencyEdit4")->value(), *Decimal4::parse("2.70"));

        // With 是 the click goes through, and the total stays 2.70.
        Messages::setNextAnswer(QMessageBox::Yes);
        click(w, "bsSkinButton5");
        QCOMPARE(child<MoneyBox>(w, "bsSkinCurrencyEdit4")->value(), *Decimal4::parse("2.70"));
    }

    // bsSkinButton15 answered 否 leaves the stock of 甘遂 at 100, so nothing was deducted.
    // bsSkinButton14 answered 否 stores no prescription, and answered 是 it stores exactly one.
    void savingAndDeductionAskToo()
    {
        TfrmOpenPaper* w = openWithLines({{"甘草", "", "6", "克"}, {"甘遂", "", "1", "克"}});
        Messages::setNextAnswer(QMessageBox::No);
        click(w, "bsSkinButton15");
        QCOMPARE(m_folder->open().scalar("select 库存量 from 药品表 where 药品名='甘遂'").toDouble(), 100.0);
        Messages::setNextAnswer(QMessageBox::No);
        click(w, "bsSkinButton14");
        QCOMPARE(storedPrescriptions(), 0);
        Messages::setNextAnswer(QMessageBox::Yes);
        click(w, "bsSkinButton14");
        QCOMPARE(storedPrescriptions(), 1);
    }

    // 炙草 falls under the rule 甘草反甘遂. The tooltip therefore starts with the rule's name and then
    // names the line's own drug 炙草 together with 甘遂.
    void aRedLineShowsTheRuleThatMadeItRedAsItsTooltip()
    {
        TfrmOpenPaper* w = openWithLines({{"炙草", "", "6", "克"}, {"当归", "", "10", "克"}, {"甘遂", "", "1", "克"}});
        QCOMPARE(textColour(w, 0), QColor(Qt::red));
        QCOMPARE(textColour(w, 2), QColor(Qt::red));
        QVERIFY2(toolTip(w, 0).startsWith("十八反·甘草反甘遂：【炙草】与【甘遂】（"), qPrintable(toolTip(w, 0)));
        // Row 2 is the 甘遂 line, so both partners of the conflict carry the same text.
        QCOMPARE(toolTip(w, 2, 3), toolTip(w, 0)); // every cell of the line
        QVERIFY(toolTip(w, 1).isEmpty());
        QVERIFY(!textColour(w, 1).isValid());
    }

    // Test mode is switched off so that a real QMessageBox appears. The handler records whether 否
    // is its default button and then presses Return; what was recorded must still be a question.
    void enterNeverGoesOnThroughAWarning()
    {
        TfrmOpenPaper* w = openWithLines({{"甘草", "", "6", "克"}, {"甘遂", "", "1", "克"}});
        Messages::setTestMode(false); // the real box, answered by the keyboard
        bool defaultIsNo = false;
        // Runs when the box opens inside the click below, before that click returns.
        whenModalShown([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
            QTest::keyClick(box, Qt::Key_Return);
        });
        click(w, "bsSkinButton5");
        // Restored right after the click, so later checks read recorded messages again.
        Messages::setTestMode(true);
        // No handler left pending shows that the box did open and the handler ran.
        QCOMPARE(pendingModalHandlers(), 0);
        QVERIFY(defaultIsNo);
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Question);
    }

    void aToxicDrugOverItsDoseIsRedAndWarnedInTheSameBox()
    {
        // 附子 30克 and 黑顺片 15克 are counted as one drug: 30 + 15 = 45克 against the range 3～15克. The
        // question raised by bsSkinButton15 and answered 否 gives that line under its own title and
        // leaves the stock untouched.
        TfrmOpenPaper* w
            = openWithLines({{"附子", "", "30", "克"}, {"当归", "", "10", "克"}, {"黑顺片", "", "15", "克"}});
        // 黑顺片 is 附子 too: the two lines are summed, and both are red.
        QCOMPARE(textColour(w, 0), QColor(Qt::red));
        QCOMPARE(toolTip(w, 0), QString("【附子、黑顺片】合计45克，药典用量3～15克（有毒）"));
        QVERIFY(!textColour(w, 1).isValid());
        QCOMPARE(textColour(w, 2), QColor(Qt::red));

        Messages::setNextAnswer(QMessageBox::No);
        click(w, "bsSkinButton15");
        const Messages::Shown asked = *Messages::lastShown();
        QCOMPARE(asked.kind, Messages::Kind::Question);
        QCOMPARE(asked.title, QString("处方中有药超过药典用量，是否继续？"));
        QCOMPARE(asked.text, QString("超过药典用量：\n【附子、黑顺片】合计45克，药典用量3～15克（有毒）\n\n是否继续"));
        // Restricted to 单位='克', the row the 克 lines draw from, rather than the 袋 row.
        QCOMPARE(
            m_folder->open().scalar("select 库存量 from 药品表 where 药品名='附子' and 单位='克'").toDouble(), 100.0);

        // A line in 袋 is not checked; a box shown for another finding lists it.
        AddLinesToOpenPrescription(w, {{"附子", "", "2", "袋"}, {"甘草", "", "6", "克"}, {"甘遂", "", "1", "克"}});
        // The 十八反 pair added in the second round makes a question appear, and the unchecked 袋 line
        // is listed inside it.
        Messages::setNextAnswer(QMessageBox::No);
        click(w, "bsSkinButton5");
        QVERIFY2(Messages::lastShown()->text.contains("剂量无法核对：【附子】2袋，单位“袋”不是重量"),
            qPrintable(Messages::lastShown()->text));
    }

    // For the default patient, 桃仁 raises no question. Once bsSkinComboBox1 is set to 女, the line
    // turns red with no click in between, and the question includes the pregnancy caution for 桃仁.
    void aWomanPatientIsWarnedOfPregnancyCautions()
    {
        TfrmOpenPaper* w = openWithLines({{"桃仁", "", "9", "克"}, {"当归", "", "10", "克"}});
        click(w, "bsSkinButton5");
        QVERIFY(Messages::lastShown()->kind != Messages::Kind::Question);
        child<QComboBox>(w, "bsSkinComboBox1")->setCurrentText("女");
        QCOMPARE(textColour(w, 0), QColor(Qt::red));
        Messages::setNextAnswer(QMessageBox::Yes);
        click(w, "bsSkinButton5");
        QVERIFY(Messages::lastShown()->text.contains("孕妇用药注意：\n【桃仁】：妊娠慎用"));
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test, with init before and
// cleanup after each one.
QTEST_MAIN(TestIncompatibilityWarning)
#include "IncompatibilityWarningTest.moc"
