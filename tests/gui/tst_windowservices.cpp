// The window services every clinic window uses: the MDI and modal opener
// conventions, the lookup of open windows by class, and the memo handler.
#include "GuiTestSupport.h"
#include "platform/widgets/Messages.h"
#include "clinic/common/MdiWindows.h"
#include "clinic/common/TmpClass.h"
#include "platform/widgets/DataGrid.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>
#include <stdexcept>

namespace {
// Counts the live sample windows: each constructor adds one and each destructor takes one away, so
// a zero shows that every opened window was freed.
int g_alive = 0;

class TfrmSample : public QWidget
{
    Q_OBJECT
public:
    TfrmSample() { ++g_alive; }
    ~TfrmSample() override { --g_alive; }
    // The fail flag imitates a preparation that throws before the window is set up; otherwise only
    // the title is set.
    void prepare(bool fail)
    {
        if (fail)
            throw std::runtime_error("no such table: 病历表");
        setWindowTitle("病历");
    }
};

// A dialog counterpart of TfrmSample for openModalWindow, counted in g_alive the same way.
class TfrmSampleDialog : public QDialog
{
    Q_OBJECT
public:
    TfrmSampleDialog() { ++g_alive; }
    ~TfrmSampleDialog() override { --g_alive; }
};
} // namespace

class TestWindowServices : public QObject
{
    Q_OBJECT

private:
    // Owns the MDI area of the current test; cleanup destroys it by resetting the pointer.
    std::unique_ptr<QMdiArea> m_area;

private slots:
    void initTestCase() { Messages::setTestMode(true); }

    // Runs before each test: it clears recorded messages, zeroes the counter and registers a fresh
    // tabbed area through setMdiArea.
    void init()
    {
        Messages::reset();
        g_alive = 0;
        m_area = std::make_unique<QMdiArea>();
        m_area->setViewMode(QMdiArea::TabbedView);
        setMdiArea(m_area.get());
        m_area->show();
    }

    void cleanup()
    {
        m_area.reset();
        QCOMPARE(mdiArea(), nullptr); // the registration follows the area's life
    }

    void anMdiWindowOpensAsATabAndFreesItselfWhenClosed()
    {
        // Each successful open returns true. The second call opens another window instead of
        // reusing the first.
        QVERIFY(openMdiWindow<TfrmSample>([](TfrmSample& w) { w.prepare(false); }));
        QVERIFY(openMdiWindow<TfrmSample>([](TfrmSample& w) { w.prepare(false); }));
        QCOMPARE(m_area->subWindowList().size(), 2); // a new one for each command
        QCOMPARE(g_alive, 2);
        QCOMPARE(mdiChildrenOfClass("tfrmsample").size(), 2);
        QVERIFY(!m_area->subWindowList().first()->widget()->styleSheet().isEmpty()); // wears the skin
        m_area->closeAllSubWindows();
        // QTRY polls, so a window destroyed later in the event loop still brings the count to
        // zero.
        QTRY_COMPARE(g_alive, 0);
        QVERIFY(mdiChildrenOfClass("TfrmSample").isEmpty());
    }

    void aFailedPreparationLeavesNothingBehind()
    {
        // The preparer throws, so the open returns false, adds no subwindow and destroys the
        // widget it built.
        QVERIFY(!openMdiWindow<TfrmSample>([](TfrmSample& w) { w.prepare(true); }));
        QCOMPARE(m_area->subWindowList().size(), 0);
        QCOMPARE(g_alive, 0);
        // The user reads why the window did not open.
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Error);
        // The error text is a fixed prefix followed by the exception's what() text.
        QCOMPARE(Messages::lastShown()->text, QString("无法打开窗口：no such table: 病历表"));
    }

    void aModalWindowRunsAndIsFreed()
    {
        bool seen = false;
        // The handler checks that the modal is the sample dialog and already styled, then rejects
        // it.
        whenModalShown([&](QWidget* w) {
            seen = qobject_cast<TfrmSampleDialog*>(w) != nullptr;
            QVERIFY(!w->styleSheet().isEmpty());
            qobject_cast<QDialog*>(w)->reject();
        });
        // The call returns true even though the dialog was rejected, so the result reports that
        // the window opened, not that it was accepted.
        QVERIFY(openModalWindow<TfrmSampleDialog>());
        QVERIFY(seen);
        QCOMPARE(g_alive, 0);
        // A preparer that throws gives false, frees the dialog and reports the exception text
        // after the same prefix.
        QVERIFY(!openModalWindow<TfrmSampleDialog>([](TfrmSampleDialog&) { throw std::runtime_error("x"); }));
        QCOMPARE(g_alive, 0);
        QCOMPARE(Messages::lastShown()->text, QString("无法打开窗口：x"));
    }

    void memoAsTextShowsTheWholeValueWithItsWidth()
    {
        Database db = Database::openInMemory();
        // One memo holds a line break and the other is null, to cover both a multi-line value and
        // an empty one.
        db.execScript("create table 药品表 (ID integer primary key, 药品名 text, 说明 text);"
                      "insert into 药品表 (药品名, 说明) values ('黄芪', '补气固表\n利尿托毒'), ('白术', null);");
        DataSet set;
        set.open(db, "select * from 药品表");
        DataGrid grid;
        grid.setDataSet(&set);
        // 说明 is column 2 of select *. Its memo is shown as text with a display width of 30
        // characters.
        tmpclass::attachMemoAsText(&grid, "说明", 30);
        QCOMPARE(grid.dataModel()->displayText(0, 2), QString("补气固表\n利尿托毒"));
        QCOMPARE(grid.dataModel()->displayText(1, 2), QString());
        QCOMPARE(grid.dataModel()->column(2).displayWidth, 30);
        // Thirty characters of width must become at least 30 average character widths in pixels.
        QVERIFY(grid.columnWidth(2) >= 30 * grid.fontMetrics().averageCharWidth());
        // A value that is not text is turned into its plain text form.
        QCOMPARE(tmpclass::MemoAsText(QVariant(12.5)), QString("12.5"));
    }
};

QTEST_MAIN(TestWindowServices)
#include "tst_windowservices.moc"
