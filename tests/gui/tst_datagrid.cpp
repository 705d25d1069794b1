// The grid over a DataSet: title-click sorting with its arrow marks, the
// model following the set, edits, current-row sync and footer sums.
#include "GuiTestSupport.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridItemDelegate.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/TitleClickSort.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Shows the option the grid's delegate paints a cell with.
struct DelegateProbe : GridItemDelegate
{
    using GridItemDelegate::initStyleOption;
};

// Reads the field's text row by row in the set's current order, so after a sort the list shows the
// new order and can be compared with an expected sorted list.
QStringList columnTexts(const DataSet& set, const QString& field)
{
    QStringList texts;
    for (int row = 0; row < set.rowCount(); ++row)
        texts << valueText(set.valueAt(row, field));
    return texts;
}
} // namespace

// Each test gets a fresh set and grid from init, built over one in-memory database that
// initTestCase fills once; a test that changes stored rows puts them back before it ends.
class TestDataGrid : public QObject
{
    Q_OBJECT

private:
    Database m_db = Database::openInMemory();
    DataSet* m_set = nullptr;
    DataGrid* m_grid = nullptr;

    // Returns the title as the model holds it, arrow mark included, so the tests can see which
    // column carries the sort mark.
    QString title(int column) const { return m_grid->dataModel()->titleAt(column); }
    void clickTitle(int column)
    {
        QHeaderView* header = m_grid->horizontalHeader();
        // Clicks 5 px inside the section's left edge, measured in viewport coordinates and halfway
        // down the header, so the click lands on that column's title.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }

private slots:
    void initTestCase()
    {
        // In test mode messages are recorded instead of shown, which lets tests count and read
        // them.
        Messages::setTestMode(true);
        // Stock values 30, 5, 120 and 5.5 sort differently as numbers than as text ("120" before
        // "30"), and 5 and 5.5 must keep their order; 白术 has a null note and 人参's note holds a
        // line break for the memo test.
        m_db.execScript("create table 药品表 (ID integer primary key, 药品名 text, 库存量 numeric, 说明 text);"
                        "insert into 药品表 (药品名, 库存量, 说明) values ('黄芪', 30, '补气'), ('白术', 5, null),"
                        " ('甘草', 120, '调和'), ('人参', 5.5, '大补元气\n第二行');");
    }

    void init()
    {
        // Clears messages left by the previous test, since several tests count what was shown.
        Messages::reset();
        m_set = new DataSet;
        m_set->open(m_db, "select * from 药品表");
        m_grid = new DataGrid;
        m_grid->setDataSet(m_set);
        // Read-only with title-click sorting on; the editing tests switch read-only off
        // themselves.
        m_grid->setReadOnly(true);
        m_grid->setTitleClickSort(true);
        m_grid->resize(600, 300);
        m_grid->show();
        // Waits until the grid is on screen, so the header has real geometry for mouse clicks.
        QVERIFY(QTest::qWaitForWindowExposed(m_grid));
    }

    void cleanup()
    {
        // The grid goes first, while the set it shows still exists.
        delete m_grid;
        delete m_set;
    }

    void threeClicksToggleAscendingDescendingAscending()
    {
        // The first click sorts ascending, marked with ↓; the order 5, 5.5, 30, 120 shows a
        // numeric sort, not a text one.
        clickTitle(2);
        QCOMPARE(title(2), QString("库存量↓"));
        QCOMPARE(columnTexts(*m_set, "库存量"), QStringList({"5", "5.5", "30", "120"}));
        clickTitle(2);
        QCOMPARE(title(2), QString("库存量↑"));
        QCOMPARE(columnTexts(*m_set, "库存量"), QStringList({"120", "30", "5.5", "5"}));
        // A third click goes back to ascending: clicks toggle between two orders, with no unsorted
        // state between them.
        clickTitle(2);
        QCOMPARE(title(2), QString("库存量↓"));
        QCOMPARE(columnTexts(*m_set, "库存量"), QStringList({"5", "5.5", "30", "120"}));
        // The grid shows the sorted rows.
        QCOMPARE(m_grid->dataModel()->index(0, 1).data().toString(), QString("白术"));
    }

    // After a sort the list shows its first row, current and scrolled to,
    // whichever row was current before.
    void aSortShowsTheFirstRow()
    {
        // 60 px of height leaves room for about one row, so row 3 and the bottom are off the first
        // screen.
        m_grid->resize(600, 60); // room for about one row: the others scroll
        m_set->setCurrentRow(3);
        m_grid->scrollToBottom();
        clickTitle(2);
        QCOMPARE(m_set->currentRow(), 0);
        QCOMPARE(m_grid->currentIndex().row(), 0);
        QCOMPARE(m_grid->verticalScrollBar()->value(), 0);
    }

    // A column is never narrower than its title.
    void aTitleIsNotCut()
    {
        // The title is wider than a display width of 9 would allow, so the grid has to widen the
        // column.
        GridColumn total;
        total.field = "库存量";
        total.title = "处方总金额";
        total.displayWidth = 9;
        m_grid->setDataSet(m_set, {total});
        QVERIFY(m_grid->columnWidth(0) >= m_grid->horizontalHeader()->sectionSizeHint(0));
        QVERIFY(m_grid->columnWidth(0) >= m_grid->fontMetrics().horizontalAdvance("处方总金额"));
    }

    void anotherColumnTakesTheArrow()
    {
        clickTitle(2);
        clickTitle(2);
        // Column 2 is left descending; clicking column 1 must remove column 2's arrow and sort
        // column 1 ascending.
        clickTitle(1);
        QCOMPARE(title(2), QString("库存量"));
        QCOMPARE(title(1), QString("药品名↓"));
        // Chinese dictionary order: 白术 (bai) 甘草 (gan) 黄芪 (huang) 人参 (ren).
        QCOMPARE(columnTexts(*m_set, "药品名"), QStringList({"白术", "甘草", "黄芪", "人参"}));
        // A successful sort shows no message.
        QVERIFY(Messages::shown().isEmpty());
    }

    // Only visible columns lose their arrow; a hidden column keeps its title.
    void hiddenColumnsKeepTheirTitle()
    {
        // Puts an arrow into the hidden column's title by hand, to check that a sort elsewhere
        // leaves it there.
        m_grid->dataModel()->setHeaderData(3, Qt::Horizontal, "说明↑");
        m_grid->setColumnHidden(3, true);
        clickTitle(1);
        QCOMPARE(title(3), QString("说明↑"));
        QCOMPARE(title(1), QString("药品名↓"));
    }

    void aDesignedArrowCountsAsAMark()
    {
        // A ↓ set in the title counts as the current ascending mark, so the first click turns it
        // into a descending sort: IDs 4, 3, 2, 1.
        m_grid->dataModel()->setHeaderData(0, Qt::Horizontal, "编号↓");
        clickTitle(0);
        QCOMPARE(title(0), QString("编号↑"));
        QCOMPARE(columnTexts(*m_set, "ID"), QStringList({"4", "3", "2", "1"}));
    }

    void aColumnWithoutFieldShowsTheErrorAndChangesNothing()
    {
        GridColumn empty;
        empty.title = "备用";
        GridColumn name;
        name.field = "药品名";
        name.title = "名称↓";
        m_grid->setDataSet(m_set, {name, empty});
        // Sorts through the function directly on column 1, which has a title but no field.
        SortByTitleClick(m_grid, 1);
        QCOMPARE(Messages::shown().size(), 1);
        QVERIFY(Messages::lastShown()->text.contains("没有对应的字段"));
        QCOMPARE(title(0), QString("名称↓"));
        // Both the other column's designed arrow and the row order are left as they were.
        QCOMPARE(columnTexts(*m_set, "ID"), QStringList({"1", "2", "3", "4"}));
    }

    void memoTextAndCurrentRowFollowTheSet()
    {
        QCOMPARE(m_grid->dataModel()->index(3, 3).data().toString(), QString("大补元气\n第二行"));
        m_set->setCurrentRow(2);
        QCOMPARE(m_grid->currentIndex().row(), 2);
        m_grid->setCurrentIndex(m_grid->dataModel()->index(1, 1));
        QCOMPARE(m_set->currentRow(), 1);
        // Closing the set empties the model.
        m_set->close();
        QCOMPARE(m_grid->dataModel()->rowCount(), 0);
    }

    // Lines added by another window arrive as row insertions at the end: the
    // grid is never reset and keeps its current cell and open cell editor.
    void addedRowsKeepTheGridsEditorAndCurrentCell()
    {
        DataSet lines;
        lines.openInMemory({"药品名", "数量"});
        lines.appendRow({{"药品名", "甘草"}});
        lines.appendRow({{"药品名", "黄芪"}});
        GridColumn name;
        name.field = "药品名";
        name.editable = true;
        GridColumn amount;
        amount.field = "数量";
        m_grid->setDataSet(&lines, {name, amount});
        m_grid->setReadOnly(false);
        m_grid->setFooterSums({"数量"});
        // Counts model resets, to show that appended rows arrive without one.
        QSignalSpy resets(m_grid->dataModel(), &QAbstractItemModel::modelReset);
        const QModelIndex second = m_grid->dataModel()->index(1, 0);
        m_grid->setCurrentIndex(second);
        m_grid->edit(second);
        // QPointer turns null if the editor is destroyed, so the later check catches an editor
        // closed by a reset.
        QPointer<QLineEdit> editor = m_grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);

        // Three amounts of 0.1 summed as binary doubles would not give exactly 0.3; summed as
        // Decimal4 the footer reads "0.3".
        for (const char* amount : {"0.1", "0.1", "0.1"}) // another window adds three lines
            lines.appendRow({{"药品名", "大枣"}, {"数量", QVariant::fromValue(Decimal4::parse(amount).value())}});
        QCOMPARE(resets.size(), 0);
        QCOMPARE(m_grid->dataModel()->rowCount(), 5);
        QCOMPARE(m_grid->dataModel()->index(4, 0).data().toString(), QString("大枣"));
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(m_grid->currentIndex().row(), 1);
        QCOMPARE(lines.currentRow(), 1);
        QCOMPARE(m_grid->footerText("数量"), QString("0.3")); // summed as Decimal4: exactly 0.3
        // Points the grid back at m_set before the local set is destroyed at the end of the test.
        m_grid->setDataSet(m_set);
    }

    void editableColumnsWriteIntoTheSetAndSumsFollow()
    {
        GridColumn name;
        name.field = "药品名";
        GridColumn stock;
        stock.field = "库存量";
        stock.editable = true;
        // Reopened with a table name so that post writes the change back to 药品表.
        m_set->openForEditing(m_db, "select * from 药品表", "药品表");
        m_grid->setDataSet(m_set, {name, stock});
        m_grid->setFooterSums({"库存量"});
        // 30 + 5 + 120 + 5.5 = 160.5.
        QCOMPARE(m_grid->footerText("库存量"), QString("160.5"));

        m_grid->setReadOnly(false);
        // Row 1 is 白术 in the unsorted order; writing through the model starts an edit on the set
        // and makes that row current.
        QVERIFY(m_grid->dataModel()->setData(m_grid->dataModel()->index(1, 1), 15));
        QVERIFY(m_set->isEditing());
        QCOMPARE(m_set->currentRow(), 1);
        m_set->post();
        QCOMPARE(m_db.scalar("select 库存量 from 药品表 where 药品名='白术'").toInt(), 15);
        // 160.5 − 5 + 15 = 170.5.
        QCOMPARE(m_grid->footerText("库存量"), QString("170.5"));

        m_grid->setReadOnly(true);
        QVERIFY(!(m_grid->dataModel()->flags(m_grid->dataModel()->index(1, 1)) & Qt::ItemIsEditable));
        // Puts 白术 back at 5 in the shared database for the tests that follow.
        m_db.execute("update 药品表 set 库存量=5 where 药品名='白术'");
    }

    // The footer row stands under the rows, inside the grid, and stays there
    // when the grid is resized or the set is reopened.
    void theFooterIsShownUnderTheRows()
    {
        m_grid->setFooterLabel("药品名", "合计：");
        m_grid->setFooterSums({"库存量"});
        auto* footer = m_grid->findChild<QWidget*>("gridFooter");
        QVERIFY(footer);
        for (const QSize size : {QSize(600, 300), QSize(420, 180)}) {
            m_grid->resize(size);
            // Reopens the set at each size, to check that the footer survives a reopen as well as
            // a resize.
            m_set->refresh();
            // Lets the pending layout run before any geometry is read.
            QApplication::processEvents();
            QVERIFY(footer->isVisible());
            const QRect rows = m_grid->viewport()->geometry();
            QVERIFY2(footer->geometry().top() > rows.bottom(), "the footer must not cover the rows");
            QVERIFY(m_grid->contentsRect().contains(footer->geometry()));
            // The footer is one line of the grid's font plus 8 px.
            QCOMPARE(footer->height(), m_grid->fontMetrics().height() + 8);
        }
        QCOMPARE(m_grid->footerText("药品名"), QString("合计："));
    }

    // A coloured row (a line in conflict is red) keeps its colour while it is
    // the selected row; an uncoloured row takes the skin's selection colour.
    void aColouredRowKeepsItsColourWhenSelected()
    {
        QVERIFY(dynamic_cast<GridItemDelegate*>(m_grid->itemDelegate()));
        // Only row 1 is coloured; every other row returns an invalid colour, meaning none.
        m_grid->dataModel()->setRowColour([](int row) { return row == 1 ? QColor(Qt::red) : QColor(); });
        const QColor skinText(0x1d, 0x1d, 0x1d);
        QPalette palette = m_grid->palette();
        // A selection text colour of its own, so the skin's colour can be told apart from the
        // row's colour.
        palette.setColor(QPalette::HighlightedText, skinText);
        m_grid->setPalette(palette);

        DelegateProbe probe;
        for (int row : {0, 1}) {
            QStyleOptionViewItem option;
            option.initFrom(m_grid);
            // The selected state is set before the delegate fills the option, as it is when a
            // selected cell is painted.
            option.state |= QStyle::State_Selected;
            probe.initStyleOption(&option, m_grid->dataModel()->index(row, 0));
            QCOMPARE(option.palette.color(QPalette::HighlightedText), row == 1 ? QColor(Qt::red) : skinText);
        }
    }
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
