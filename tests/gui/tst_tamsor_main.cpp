// Tamsor's main window: start-up on an injected date, the year list and the
// date picker, the "(现在)" marks, element colours, the clicked-cell state
// and the analysis windows it opens, the reference texts and the about box.

#include "tst_tamsor_fixture.h"

#include "calculator/core/CellAnalysis.h"
#include "calculator/ui/ElementCellDelegate.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Injected "now" for most tests: 15 January 2014 10:00 falls five days before 2014's 大寒 (20
// January), so the window starts on 2013 and only the last period of each grid carries the mark.
const QDateTime k2014_01_15 = QDateTime(QDate(2014, 1, 15), QTime(10, 0));

QStringList summaryLines(const TamsorWindows& w)
{
    return w.find<QPlainTextEdit>("memyear")->toPlainText().split(QLatin1Char('\n'));
}

// Picks a year from the list as the user does: a click into the list (which
// takes the focus from a grid), then the item.
void pickListYear(const TamsorWindows& w, int year)
{
    // The click on the edit field comes first because it is what takes the focus from a grid;
    // clickedCellIsForgottenWhenTheGridIsLeft shows that this clears the clicked cell.
    auto* combo = w.find<QComboBox>("ComboBox1");
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
    // List items carry the "年" suffix, so the search text must include it: 2020 is looked up as
    // "2020年".
    const int index = combo->findText(QString::number(year) + QStringLiteral("年"));
    // QVERIFY in a void helper only returns from the helper. The test is marked failed, but the
    // caller goes on running.
    QVERIFY(index >= 0);
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, and typedYearLoadsNothingUntilChosenInTheList shows
    // that only a choice from the list loads a year, so the signal a real choice sends is emitted
    // by hand.
    emit combo->activated(index);
}

// Sets the picker and closes its drop-down calendar, as a date choice does.
void chooseDate(const TamsorWindows& w, const QDateTime& when)
{
    auto* picker = w.find<QDateTimeEdit>("DateTimePicker1");
    picker->setDateTime(when);
    // The drop-down calendar is a separate top-level window. Showing and hiding it reproduces its
    // closing after a pick, so whatever the window does when the calendar closes runs here.
    QWidget* popup = picker->calendarWidget()->window();
    popup->show();
    popup->hide();
}

QStringList titlesWithMark(QTableView* grid)
{
    // The result holds only the marked titles. An unmarked grid gives an empty list, and comparing
    // with a one-entry list checks that exactly one column is marked.
    return columnTitles(grid).filter(QStringLiteral("(现在)"));
}

QColor pixelInCell(QTableView* grid, const QModelIndex& index)
{
    // Only the viewport is grabbed, so the image shares its coordinates with visualRect, which
    // also works in viewport coordinates.
    const QImage image = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(index);
    // Just inside the top-left corner: background, never a glyph.
    return image.pixelColor(cell.topLeft() + QPoint(2, 2));
}

QString firstText(Database& db, const QString& sql, const QString& column)
{
    // Reads one column of the first row the query returns; the tests compare it with window text
    // rather than hard-coding the database's wording.
    return db.query(sql).firstOrEmpty().text(column);
}

} // namespace

// Each test builds its own folder and windows at its start. Tests that change the folder's
// database do so before constructing TamsorWindows, so the window loads the changed data.
class TestTamsorMain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Messages::setTestMode(true); }
    // init runs before every test function. Messages::reset also empties the shown list (see the
    // empty check after the reset in the out-of-range test), and test mode is set again after it
    // so each test starts the same way.
    void init()
    {
        Messages::reset();
        Messages::setTestMode(true);
    }

    void startsOnInjectedDateInTheYearBeforeItsDahan()
    {
        TamsorFolder folder;
        TamsorWindows w(k2014_01_15);
        QVERIFY(w.show());

        auto* combo = w.find<QComboBox>("ComboBox1");
        // 1900 to 2100 inclusive is 201 entries, with 1900 at index 0 and 2100 at index 200.
        QCOMPARE(combo->count(), 201);
        QCOMPARE(combo->itemText(0), QStringLiteral("1900年"));
        QCOMPARE(combo->itemText(200), QStringLiteral("2100年"));
        // The list shows the year before the injected Gregorian year, because 15 January lies
        // before 2014's 大寒.
        QCOMPARE(combo->currentText(), QStringLiteral("2013年"));
        QCOMPARE(w.frmMain->loadedYear().Year, 2013);
        QCOMPARE(w.frmMain->pos(), QPoint(0, 0));

        // The database is opened after the window has loaded, so the expected 岁运 comes from the
        // same data the window used.
        Database db = folder.open();
        const QStringList lines = summaryLines(w);
        QCOMPARE(lines.value(0), QStringLiteral("2013癸巳年"));
        // For 癸 years the summary's 岁运 line is the 客运 value stored for stem 癸 in the yun table.
        QCOMPARE(lines.value(1),
            QStringLiteral("岁运:")
                + firstText(db, QStringLiteral("select 岁运 from yun where 属性='客运' and 年干='癸'"),
                    QStringLiteral("岁运")));
        QCOMPARE(lines.value(2), QStringLiteral("司天:厥阴风木"));
        QCOMPARE(lines.value(3), QStringLiteral("在泉:少阳相火"));

        QTableView* movements = w.grid("DBGrid1");
        QTableView* qi = w.grid("DBGrid2");
        // Only 终运 and 终气 are marked, since 15 January 2014 lies in the final period of the 2013
        // year.
        QCOMPARE(columnTitles(movements),
            QStringList({"属性", "年干", "岁运", "初运", "二运", "三运", "四运", "终运(现在)"}));
        QCOMPARE(columnTitles(qi),
            QStringList({"属性", "年支", "岁气", "初气", "气二", "气三", "气四", "气五", "终气(现在)"}));

        // The year's rows: 公历, 交司, 主运, 客运, 客运2, 分析 of 癸, with the dates just written.
        QStringList kinds;
        // rowKind identifies each row independently of its position, which is also how cellOf
        // finds cells.
        for (int row = 0; row < movements->model()->rowCount(); ++row)
            kinds << gridModel(movements)->rowKind(row);
        QCOMPARE(kinds, QStringList({"公历", "交司", "主运", "客运", "客运2", "分析"}));
        // The 公历 row holds start dates: 2013's 初运 starts on its 大寒, 2013-1-20, and 终运 runs to the
        // next 大寒, 2014-1-20.
        QCOMPARE(cellText(movements, cellOf(movements, "公历", "初运")), QStringLiteral("2013-1-20"));
        QVERIFY(cellText(movements, cellOf(movements, "公历", "终运")).endsWith(QStringLiteral("到2014-1-20")));
        // In 2013 (癸巳) both the 客气 and the 分析 rows show the year branch 巳 in the 年支 column.
        QCOMPARE(cellText(qi, cellOf(qi, "客气", "年支")), QStringLiteral("巳"));
        QCOMPARE(cellText(qi, cellOf(qi, "分析", "年支")), QStringLiteral("巳"));
        QVERIFY(Messages::shown().isEmpty());
    }

    void dateChoiceLoadsItsYearAndMarksItsPeriods_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("movement");
        QTest::addColumn<QString>("qi");
        // 大寒 of 2014 is 20 January: the evening before still belongs to 2013.
        QTest::newRow("day before 大寒, 23:59") << QDateTime(QDate(2014, 1, 19), QTime(23, 59)) << 2013 << "终运(现在)"
                                                << "终气(现在)";
        QTest::newRow("大寒 day, 00:00") << QDateTime(QDate(2014, 1, 20), QTime(0, 0)) << 2014 << "初运(现在)"
                                         << "初气(现在)";
        // 2013: 二运 from 4-2, 三运 from 6-15; 气三 from 5-21 (小满).
        QTest::newRow("first day of 二运") << QDateTime(QDate(2013, 4, 2), QTime(0, 0)) << 2013 << "二运(现在)"
                                           << "气二(现在)";
        // 1 June is after 小满 (5-21), so it falls in 气三, but before 6-15, so it is still in 二运. The
        // two grids therefore mark periods of different rank.
        QTest::newRow("early June 2013") << QDateTime(QDate(2013, 6, 1), QTime(12, 0)) << 2013 << "二运(现在)"
                                         << "气三(现在)";
    }

    void dateChoiceLoadsItsYearAndMarksItsPeriods()
    {
        QFETCH(QDateTime, when);
        QFETCH(int, year);
        QFETCH(QString, movement);
        QFETCH(QString, qi);
        TamsorFolder folder;
        // The window starts on 2020, a year none of the rows expects, so the year check after
        // chooseDate proves that a load happened.
        TamsorWindows w(QDateTime(QDate(2020, 7, 1), QTime(9, 0)));
        QVERIFY(w.show());
        QCOMPARE(w.frmMain->loadedYear().Year, 2020);

        chooseDate(w, when);
        QCOMPARE(w.frmMain->loadedYear().Year, year);
        QCOMPARE(w.find<QComboBox>("ComboBox1")->currentText(), QString::number(year) + QStringLiteral("年"));
        // One marked title per grid, which also checks that the marks from 2020 were removed.
        QCOMPARE(titlesWithMark(w.grid("DBGrid1")), QStringList{movement});
        QCOMPARE(titlesWithMark(w.grid("DBGrid2")), QStringList{qi});
    }

    void listYearWithoutTheDateMarksNothingUntilTheDateIsChosenAgain()
    {
        TamsorFolder folder;
        TamsorWindows w(k2014_01_15);
        QVERIFY(w.show());

        // The list year 2020 differs from the year of the picker's date (2013), so no column may
        // carry the mark.
        pickListYear(w, 2020);
        QCOMPARE(w.frmMain->loadedYear().Year, 2020);
        QCOMPARE(summaryLines(w).value(0), QStringLiteral("2020庚子年"));
        QCOMPARE(w.frmMain->currentInstant(), k2014_01_15); // the picker's value stays
        QVERIFY(titlesWithMark(w.grid("DBGrid1")).isEmpty());
        QVERIFY(titlesWithMark(w.grid("DBGrid2")).isEmpty());
        // 2020 is 庚子, so the 客气 row's 年支 is 子.
        QCOMPARE(cellText(w.grid("DBGrid2"), cellOf(w.grid("DBGrid2"), "客气", "年支")), QStringLiteral("子"));

        // The picker already holds this value, so setDateTime emits no change. The reload to 2013
        // can only come from the calendar closing inside chooseDate.
        chooseDate(w, k2014_01_15);
        QCOMPARE(w.frmMain->loadedYear().Year, 2013);
        QCOMPARE(titlesWithMark(w.grid("DBGrid1")), QStringList{"终运(现在)"});
        QCOMPARE(titlesWithMark(w.grid("DBGrid2")), QStringList{"终气(现在)"});
    }

    // A year typed in full into the list's edit field, confirmed with Enter
    // or by leaving the field, loads nothing; the same year chosen in the
    // opened list then loads.
    void typedYearLoadsNothingUntilChosenInTheList()
    {
        TamsorFolder folder;
        TamsorWindows w(k2014_01_15);
        QVERIFY(w.show());
        auto* combo = w.find<QComboBox>("ComboBox1");
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        // Selecting all first makes the typed text replace the current "2013年" instead of being
        // added to it.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("2020"));
        // "年" is inserted directly, not typed, so the field holds exactly the list item's text
        // "2020年".
        combo->lineEdit()->insert(QStringLiteral("年"));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCOMPARE(w.frmMain->loadedYear().Year, 2013);
        // Moving the focus to a grid is the "leaving the field" case; the year must still be 2013
        // afterwards.
        w.grid("DBGrid1")->setFocus();
        QCOMPARE(w.frmMain->loadedYear().Year, 2013);
        QCOMPARE(summaryLines(w).value(0), QStringLiteral("2013癸巳年"));

        combo->showPopup();
        QAbstractItemView* list = combo->view();
        // The popup appears asynchronously, so QTRY_VERIFY polls until the view is visible or the
        // timeout expires.
        QTRY_VERIFY(list->isVisible());
        list->setCurrentIndex(list->model()->index(combo->findText(QStringLiteral("2020年")), 0));
        // Return on the current item of an open list is a real choice; it emits activated and
        // loads 2020.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(w.frmMain->loadedYear().Year, 2020);
        QCOMPARE(summaryLines(w).value(0), QStringLiteral("2020庚子年"));
    }

    void firstAndLastListYearsLoadTheLastWithTheNextJanuary()
    {
        TamsorFolder folder;
        TamsorWindows w(k2014_01_15);
        QVERIFY(w.show());
        // 2100 is the last list year. Its 终气 ends on 2101-1-20, a date that comes from the
        // following January's calendar data.
        pickListYear(w, 2100);
        QCOMPARE(summaryLines(w).value(0), QStringLiteral("2100庚申年"));
        QCOMPARE(cellText(w.grid("DBGrid2"), cellOf(w.grid("DBGrid2"), "公历", "终气")),
            QStringLiteral("2100-11-22到2101-1-20"));
        pickListYear(w, 1900);
        QCOMPARE(summaryLines(w).value(0), QStringLiteral("1900庚子年"));
        // 1900 is the first list year; its 初运 starts on that year's 大寒, 1900-1-20.
        QCOMPARE(cellText(w.grid("DBGrid1"), cellOf(w.grid("DBGrid1"), "公历", "初运")), QStringLiteral("1900-1-20"));
        QVERIFY(Messages::shown().isEmpty());
    }

    // The picker offers the Gregorian years of the list. Its first days
    // before 大寒 1900 belong to 1899: choosing one says so and loads nothing;
    // the last day of 2100 and the first 大寒 load their years.
    void dateOutsideTheOfferedYearsGivesAMessageAndLoadsNothing()
    {
        TamsorFolder folder;
        TamsorWindows w(k2014_01_15);
        QVERIFY(w.show());
        auto* picker = w.find<QDateTimeEdit>("DateTimePicker1");
        // The picker's range is the Gregorian span of the list years, which is wider than the
        // 大寒-to-大寒 years.
        QCOMPARE(picker->minimumDate(), QDate(1900, 1, 1));
        QCOMPARE(picker->maximumDate(), QDate(2100, 12, 31));

        // 19 January 1900 comes before 1900's 大寒 (the 20th), so it belongs to 1899, which is
        // outside the list, and the error names both the date and the allowed range.
        chooseDate(w, QDateTime(QDate(1900, 1, 19), QTime(12, 0)));
        const auto shown = Messages::lastShown();
        QVERIFY(shown.has_value());
        QCOMPARE(shown->kind, Messages::Kind::Error);
        QVERIFY2(
            shown->text.contains(QStringLiteral("1900-1-19")) && shown->text.contains(QStringLiteral("1900年至2100年")),
            qPrintable(shown->text));
        // After the rejected date, the loaded year, the list and the summary all still show 2013.
        QCOMPARE(w.frmMain->loadedYear().Year, 2013);
        QCOMPARE(w.find<QComboBox>("ComboBox1")->currentText(), QStringLiteral("2013年"));
        QCOMPARE(summaryLines(w).value(0), QStringLiteral("2013癸巳年"));

        // The error is cleared so the empty check at the end covers only the two valid choices.
        Messages::reset();
        chooseDate(w, QDateTime(QDate(1900, 1, 20), QTime(0, 0)));
        QCOMPARE(w.frmMain->loadedYear().Year, 1900);
        QCOMPARE(titlesWithMark(w.grid("DBGrid1")), QStringList{"初运(现在)"});
        // 31 December 2100 is after 2100's 大寒 and before 2101's, so it loads 2100 and falls in 终气,
        // which per the earlier test runs from 11-22.
        chooseDate(w, QDateTime(QDate(2100, 12, 31), QTime(23, 59)));
        QCOMPARE(w.frmMain->loadedYear().Year, 2100);
        QCOMPARE(w.find<QComboBox>("ComboBox1")->currentText(), QStringLiteral("2100年"));
        QCOMPARE(titlesWithMark(w.grid("DBGrid2")), QStringList{"终气(现在)"});
        QVERIFY(Messages::shown().isEmpty());
    }

    void missingCalendarRowStopsTheLoadAndKeepsTheGrids()
    {
        TamsorFolder folder;
        // The row is deleted before the window is created; as
        // firstAndLastListYearsLoadTheLastWithTheNextJanuary shows, 2100's end dates need the 2101
        // row.
        folder.open().execute(QStringLiteral("delete from calendar where nian=2101"));
        TamsorWindows w(k2014_01_15);
        QVERIFY(w.show());
        QTableView* movements = w.grid("DBGrid1");
        // The 2013 end date is kept to show later that the failed load overwrote nothing.
        const QString before = cellText(movements, cellOf(movements, "公历", "终运"));

        pickListYear(w, 2100);
        const auto shown = Messages::lastShown();
        QVERIFY(shown.has_value());
        QCOMPARE(shown->kind, Messages::Kind::Error);
        QVERIFY2(shown->text.contains(QStringLiteral("2101-1-0")), qPrintable(shown->text));
        // After the failure the summary holds only its header, already set to 2100, while the
        // grids, the marks and the loaded year stay on 2013.
        QCOMPARE(summaryLines(w), QStringList{"2100庚申年"});
        QCOMPARE(cellText(movements, cellOf(movements, "公历", "终运")), before);
        QCOMPARE(titlesWithMark(movements), QStringList{"终运(现在)"});
        QCOMPARE(w.frmMain->loadedYear().Year, 2013);
        // Nothing of the failed load reached the file.
        Database db = folder.open();
        // The yun table in the file still holds the 2013 end date.
        QCOMPARE(
            firstText(db, QStringLiteral("select 终运 from yun where 属性='公历'"), QStringLiteral("终运")), before);
    }

    void elementCellsAreColouredOnlyInTheirRows()
    {
        TamsorFolder folder;
        // The same 土 text in the movement 分析 row, which is never coloured.
        folder.open().execute(QStringLiteral("update yun set 初运='太宫土' where 属性='分析'"));
        TamsorWindows w(k2014_01_15); // 2013, 癸: 主运 三运 is 太宫土
        QVERIFY(w.show());
        QTableView* grid = w.grid("DBGrid1");
        const QModelIndex earth = cellOf(grid, "主运", "三运");
        QCOMPARE(cellText(grid, earth), QStringLiteral("太宫土"));
        const QModelIndex sameInAnalysis = cellOf(grid, "分析", "初运");
        QCOMPARE(cellText(grid, sameInAnalysis), QStringLiteral("太宫土"));
        const QModelIndex date = cellOf(grid, "公历", "初运");

        // 土 is drawn in pure yellow (255, 255, 0); the date and 分析 cells keep the palette's Base
        // colour.
        QCOMPARE(pixelInCell(grid, earth), QColor(255, 255, 0));
        const QColor base = grid->palette().color(QPalette::Base);
        QCOMPARE(pixelInCell(grid, sameInAnalysis), base);
        QCOMPARE(pixelInCell(grid, date), base);
        // readableTextColor picks black text on yellow and white text on black, the colour of the
        // focused current cell.
        QCOMPARE(ElementCellDelegate::readableTextColor(QColor(255, 255, 0)), QColor(Qt::black));
        QCOMPARE(ElementCellDelegate::readableTextColor(QColor(Qt::black)), QColor(Qt::white));

        // The grid's current cell, while the grid has the focus, is black.
        clickCell(grid, earth);
        QVERIFY(grid->hasFocus());
        QCOMPARE(pixelInCell(grid, earth), QColor(Qt::black));
        // A qi cell: 主气 初气 厥阴风木 is wood, lime green.
        QTableView* qi = w.grid("DBGrid2");
        // Wood is drawn in (0, 255, 0).
        QCOMPARE(pixelInCell(qi, cellOf(qi, "主气", "初气")), QColor(0, 255, 0));
        // The movement grid lost the focus: its cell shows its element again.
        clickCell(qi, cellOf(qi, "公历", "初气"));
        QCOMPARE(pixelInCell(grid, earth), QColor(255, 255, 0));
    }

    void clickedCellIsForgottenWhenTheGridIsLeft()
    {
        TamsorFolder folder;
        TamsorWindows w(k2014_01_15);
        QVERIFY(w.show());
        QTableView* grid = w.grid("DBGrid1");
        clickCell(grid, cellOf(grid, "主运", "初运"));
        // The clicked-cell state holds the row kind, the column title and the cell text; 2013's 主运
        // 初运 is 太角木.
        QCOMPARE(w.frmMain->clickedCell().ClickedRowKind, QStringLiteral("主运"));
        QCOMPARE(w.frmMain->clickedCell().ClickedColumn, QStringLiteral("初运"));
        QCOMPARE(w.frmMain->clickedCell().ClickedText, QStringLiteral("太角木"));

        // A click into the year list's edit field clears all three parts of the clicked-cell
        // state.
        QTest::mouseClick(w.find<QComboBox>("ComboBox1")->lineEdit(), Qt::LeftButton);
        QVERIFY(w.frmMain->clickedCell().ClickedRowKind.isEmpty());
        QVERIFY(w.frmMain->clickedCell().ClickedColumn.isEmpty());
        QVERIFY(w.frmMain->clickedCell().ClickedText.isEmpty());

        // With no clicked cell, SpeedButton2 shows a Message-kind note (not an Error) and opens no
        // window.
        QTest::mouseClick(w.find<QToolButton>("SpeedButton2"), Qt::LeftButton);
        const auto shown = Messages::lastShown();
        QVERIFY(shown.has_value());
        QCOMPARE(shown->kind, Messages::Kind::Message);
        QCOMPARE(shown->text, NoColouredCellMessage());
        QVERIFY(!w.find<QWidget>("frmcellYun")->isVisible());
    }

    void uncolouredCellGivesTheMessage_data()
    {
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<QString>("rowKind");
        QTest::addColumn<QString>("field");
        // Each row is a cell the element colouring leaves out: 公历 dates, the 岁运 column, the
        // movement 分析 row, the qi 交司 row and the qi 年支 column.
        QTest::newRow("公历 row") << "DBGrid1"
                                  << "公历"
                                  << "初运";
        QTest::newRow("岁运 column") << "DBGrid1"
                                     << "客运"
                                     << "岁运";
        QTest::newRow("movement 分析 row") << "DBGrid1"
                                           << "分析"
                                           << "初运";
        QTest::newRow("qi 交司 row") << "DBGrid2"
                                     << "交司"
                                     << "初气";
        QTest::newRow("qi 年支 column") << "DBGrid2"
                                        << "客气"
                                        << "年支";
    }

    void uncolouredCellGivesTheMessage()
    {
        QFETCH(QString, gridName);
        QFETCH(QString, rowKind);
        QFETCH(QString, field);
        TamsorFolder folder;
        TamsorWindows w(k2014_01_15);
        QVERIFY(w.show());
        QTableView* grid = w.grid(qPrintable(gridName));
        const QModelIndex cell = cellOf(grid, rowKind, field);
        QVERIFY(cell.isValid());
        clickCell(grid, cell);
        QCOMPARE(w.frmMain->clickedCell().ClickedRowKind, rowKind);

        QTest::mouseClick(w.find<QToolButton>("SpeedButton2"), Qt::LeftButton);
        // Exactly one message and none of the three analysis windows: an uncoloured cell opens
        // nothing.
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::lastShown()->text, NoColouredCellMessage());
        for (const char* name : {"frmcellYun", "frmcellQi", "frmQiAnalyz"})
            QVERIFY2(!w.find<QWidget>(name)->isVisible(), name);
    }

    void doubleClickOnAGuestMovementOpensTheMovementWindow()
    {
        TamsorFolder folder;
        TamsorWindows w(k2014_01_15);
        QVERIFY(w.show());
        QTableView* grid = w.grid("DBGrid1");
        const QModelIndex cell = cellOf(grid, "客运", "二运");
        const QString text = cellText(grid, cell);
        QCOMPARE(text, QStringLiteral("太宫土"));

        // A double click opens the window directly, without SpeedButton2.
        doubleClickCell(grid, cell);
        auto* window = w.find<QWidget>("frmcellYun");
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("五运当前单元格的分析"));
        QCOMPARE(window->findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("客运的二运:太宫土"));
        Database db = folder.open();
        // The expected texts come from the 五运胜复 row keyed by the cell's text.
        const Row expected = db.query(QStringLiteral("select * from 五运胜复 where 五运='太宫土'")).firstOrEmpty();
        // Without this check, an empty row would let every comparison below pass as empty equals
        // empty.
        QVERIFY(!expected.text(QStringLiteral("三气之纪")).isEmpty());
        QCOMPARE(window->findChild<QPlainTextEdit*>("Memo1")->toPlainText(), expected.text(QStringLiteral("三气之纪")));
        QCOMPARE(window->findChild<QPlainTextEdit*>("Memo2")->toPlainText(), expected.text(QStringLiteral("胜")));
        QCOMPARE(window->findChild<QPlainTextEdit*>("Memo3")->toPlainText(), expected.text(QStringLiteral("复")));
        QCOMPARE(window->findChild<QPlainTextEdit*>("Memo4")->toPlainText(), expected.text(QStringLiteral("郁发")));
        QVERIFY(Messages::shown().isEmpty());
    }

    void hostQiCellOpensTheQiWindowThroughTheSpeedButton()
    {
        TamsorFolder folder;
        TamsorWindows w(k2014_01_15);
        QVERIFY(w.show());
        QTableView* grid = w.grid("DBGrid2");
        clickCell(grid, cellOf(grid, "主气", "初气"));
        // The speed button takes no focus, so the clicked cell survives.
        QTest::mouseClick(w.find<QToolButton>("SpeedButton2"), Qt::LeftButton);
        auto* window = w.find<QWidget>("frmcellQi");
        QVERIFY(window->isVisible());
        QCOMPARE(window->findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("主气的初气:厥阴风木"));
        Database db = folder.open();
        const Row expected = db.query(QStringLiteral("select * from 六气胜复 where 六气='厥阴风木'")).firstOrEmpty();
        // The memos Memo1 to Memo4 show these four columns in this order.
        const QStringList columns{"淫胜", "淫胜治则", "复气", "复气治则"};
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(window->findChild<QPlainTextEdit*>(QStringLiteral("Memo%1").arg(i + 1))->toPlainText(),
                expected.text(columns[i]));
    }

    void analysisCellUsesTheBranchOfTheYearOnShow()
    {
        TamsorFolder folder;
        TamsorWindows w(k2014_01_15);
        QVERIFY(w.show());
        Database db = folder.open();
        auto qiRowText = [&db](const QString& kind, const QString& branch, const QString& column) {
            // An empty branch leaves out the 年支 condition. The 主气治则 row is read that way, and
            // after the year changes it must still match.
            QString sql = QStringLiteral("select * from QI where 属性='") + kind + QStringLiteral("'");
            if (!branch.isEmpty())
                sql += QStringLiteral(" and 年支='") + branch + QStringLiteral("'");
            return db.query(sql).firstOrEmpty().text(column);
        };
        auto* window = w.find<QWidget>("frmQiAnalyz");
        auto memo = [window](int n) {
            return window->findChild<QPlainTextEdit*>(QStringLiteral("Memo%1").arg(n))->toPlainText();
        };

        QTableView* grid = w.grid("DBGrid2");
        QModelIndex cell = cellOf(grid, "分析", "初气");
        const QString text2013 = cellText(grid, cell);
        doubleClickCell(grid, cell);
        QVERIFY(window->isVisible());
        QCOMPARE(window->findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("初气的分析:") + text2013);
        // For 2013 (癸巳) the 初气 texts come from the QI rows whose 年支 is 巳.
        QCOMPARE(memo(1), qiRowText("司天客主分析", "巳", "初气"));
        QCOMPARE(memo(2), qiRowText("在泉客主分析", "巳", "初气"));
        QCOMPARE(memo(4), qiRowText("客气治则", "巳", "初气"));
        QCOMPARE(memo(5), qiRowText("运气合治", "巳", "初气"));
        // The host-qi rule is kept so it can be compared after the year changes.
        const QString hostRule = memo(3);
        QCOMPARE(hostRule, qiRowText("主气治则", "", "初气"));
        QVERIFY(!memo(1).isEmpty());

        pickListYear(w, 2014); // 甲午
        cell = cellOf(grid, "分析", "初气");
        // This time the window is opened with a click and SpeedButton2, so both ways of opening it
        // are covered.
        clickCell(grid, cell);
        QTest::mouseClick(w.find<QToolButton>("SpeedButton2"), Qt::LeftButton);
        QCOMPARE(window->findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("初气的分析:") + cellText(grid, cell));
        QCOMPARE(memo(1), qiRowText("司天客主分析", "午", "初气"));
        // This guard shows that the 巳 and 午 rows really differ, so the previous compare proves the
        // window was refilled for the new branch.
        QVERIFY(memo(1) != qiRowText("司天客主分析", "巳", "初气"));
        QCOMPARE(memo(3), hostRule);
    }

    void referenceButtonsShowTheirTextFiles()
    {
        TamsorFolder folder;
        // about.txt is written with CRLF line ends; the memo is expected to show them as plain LF.
        folder.writeFile(QStringLiteral("about.txt"), QStringLiteral("五运六气\r\n第二行"), true);
        folder.writeFile(QStringLiteral("运气学七篇.txt"), QStringLiteral("天元纪大论（UTF-8）"), false);
        TamsorWindows w(k2014_01_15);
        QVERIFY(w.show());
        auto* window = w.find<QWidget>("frmMSG");
        auto* memo = window->findChild<QPlainTextEdit*>("Memo1");

        QTest::mouseClick(w.find<QPushButton>("Button1"), Qt::LeftButton);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("显示文本窗口"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("五运六气\n第二行"));

        QTest::mouseClick(w.find<QPushButton>("Button5"), Qt::LeftButton);
        // The same window is refilled with the second file's text; a UTF-8 file is displayed
        // unchanged.
        QCOMPARE(memo->toPlainText(), QStringLiteral("天元纪大论（UTF-8）"));

        // This is the text window's own Button1, not the main window's Button1 with the same name.
        QTest::mouseClick(window->findChild<QPushButton*>("Button1"), Qt::LeftButton); // 关闭
        QVERIFY(!window->isVisible());

        // No 一些问题.txt in the folder: an error naming it, and no window.
        QTest::mouseClick(w.find<QPushButton>("Button7"), Qt::LeftButton);
        const auto shown = Messages::lastShown();
        QVERIFY(shown.has_value());
        QCOMPARE(shown->kind, Messages::Kind::Error);
        QVERIFY2(shown->text.contains(QStringLiteral("一些问题.txt")), qPrintable(shown->text));
        QVERIFY(!window->isVisible());
    }

    void missingDatabaseIsReportedAndTheWindowStaysOpen()
    {
        TamsorFolder folder;
        // Tamsor.db is removed from the current directory before the windows are created, so the
        // first load finds no database.
        QVERIFY(QFile::remove(QStringLiteral("Tamsor.db")));
        TamsorWindows w(k2014_01_15);
        // frmMain->show() is called directly, unlike w.show(), whose result the other tests
        // require to be true.
        w.frmMain->show();
        // The error is polled for because it may be shown after show() has returned.
        QTRY_VERIFY(Messages::lastShown().has_value());
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Error);
        QVERIFY2(
            Messages::lastShown()->text.contains(QStringLiteral("Tamsor.db")), qPrintable(Messages::lastShown()->text));
        QVERIFY(w.frmMain->isVisible());
        QVERIFY(!QFile::exists(QStringLiteral("Tamsor.db"))); // never created empty
        // The buttons report the missing file instead of failing silently.
        Messages::clearShown();
        QTest::mouseClick(w.find<QToolButton>("SpeedButton1"), Qt::LeftButton);
        QCOMPARE(Messages::shown().size(), 1);
        QVERIFY(!w.find<QWidget>("frmYear")->isVisible());
    }

    void aboutBoxShowsAndCloses()
    {
        TamsorFolder folder;
        TamsorWindows w(k2014_01_15);
        QVERIFY(w.show());
        QTest::mouseClick(w.find<QPushButton>("Button6"), Qt::LeftButton);
        auto* box = w.find<QWidget>("AboutBox");
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowTitle(), QStringLiteral("About"));
        // The about box opens at 550×413 and is not modal; its OKButton hides it.
        QCOMPARE(box->size(), QSize(550, 413));
        QVERIFY(!box->isModal());
        QTest::mouseClick(box->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QVERIFY(!box->isVisible());
    }
};

QTEST_MAIN(TestTamsorMain)
#include "tst_tamsor_main.moc"
