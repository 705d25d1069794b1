/*
 * Exercises DataSet, a cursor over rows, opened in four ways: read-only with open, write-through
 * to one named table with openForEditing, detached with openInMemory, or adopting ready rows with
 * assign. Edits follow a state cycle: edit or append leaves Browse for Edit or Insert, and post or
 * cancel returns to Browse; setValue is refused in Browse. Each test gets a fresh fixture whose
 * in-memory database SetUp fills with two categories and four drugs, IDs 1 to 4. Signal spies
 * check that state, current-row, field and row insertion or removal changes are reported
 * separately.
 */
#include "platform/data/DataSet.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class DataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 类别ID is text, so joins to the integer 类别表.ID go through CStr. The five-character check
        // on 说明 gives a post that fails on demand.
        db.execScript(
            "create table 类别表 (ID integer primary key autoincrement, 类别名称 text collate nocase,"
            "  一级科目名 text collate nocase, 说明 text collate nocase);"
            "create table 药品表 (ID integer primary key autoincrement, 类别ID text, 药品名 text collate nocase,"
            "  卖出单价 numeric, 库存量 numeric default 0,"
            "  说明 text check (length(说明) <= 5));"
            "insert into 类别表 (类别名称, 一级科目名) values ('中药', '解表药'), ('中药', '补益药');"
            "insert into 药品表 (类别ID, 药品名, 卖出单价) values"
            "  ('1', '麻黄', 0.5), ('1', '桂枝', 0.3), ('2', '人参', 12), ('1', '薄荷', 0.3);");
    }

    // Returns the first column of the first row of sql as an int.
    int count(const char* sql) { return db.scalar(QString::fromUtf8(sql)).toInt(); }

    Database db = Database::openInMemory();
};

TEST_F(DataSetTest, EditPostWritesOnlyChangedColumnsThrough)
{
    DataSet set;
    // The select joins in 一级科目名 from 类别表, but only 药品表 is named as the table to write.
    set.openForEditing(
        db, "select a.*, b.一级科目名 from 药品表 a left join 类别表 b on CStr(b.ID)=a.类别ID", "药品表");
    EXPECT_EQ(set.writeTable(), QStringLiteral("药品表"));
    EXPECT_EQ(set.writeMode(), DataSet::WriteMode::WriteThrough);
    ASSERT_EQ(set.rowCount(), 4);
    set.edit();
    EXPECT_EQ(set.state(), DataSet::State::Edit);
    set.setValue("卖出单价", QVariant::fromValue(Decimal4::parse("0.55").value()));
    set.setValue("一级科目名", "不写回"); // from the joined table: never written
    // Someone else changes the stock meanwhile; our post must not undo it.
    db.execute("update 药品表 set 库存量=99 where ID=1");
    // Posting writes only the columns changed on 药品表, here 卖出单价. The concurrent 库存量=99 survives,
    // and the joined column never reaches 类别表.
    set.post();
    EXPECT_EQ(set.state(), DataSet::State::Browse);
    EXPECT_EQ(db.scalar("select 卖出单价 from 药品表 where ID=1").toDouble(), 0.55);
    EXPECT_EQ(count("select 库存量 from 药品表 where ID=1"), 99);
    EXPECT_EQ(db.scalar("select 一级科目名 from 类别表 where ID=1").toString(), QStringLiteral("解表药"));
}

TEST_F(DataSetTest, AppendPostLearnsTheNewIdAndDefaults)
{
    DataSet set;
    // The defaults callback fills a new row on append, before any value set by the caller, so 类别ID
    // already reads "2".
    set.setNewRowDefaults([](DataSet& s) { s.setValue("类别ID", "2"); });
    set.openForEditing(db, "select * from 药品表 where 类别ID='2'", "药品表");
    set.append();
    EXPECT_EQ(set.state(), DataSet::State::Insert);
    EXPECT_EQ(set.text("类别ID"), QStringLiteral("2"));
    set.setValue("药品名", "党参");
    set.post();
    // The new row gets ID 5 after the four seeded rows, and the set reads it back after the
    // insert.
    EXPECT_EQ(set.integer("ID"), 5);
    EXPECT_EQ(set.integer("库存量"), 0); // the table's default, re-read after insert
    EXPECT_EQ(count("select count(*) from 药品表 where 药品名='党参' and 类别ID='2'"), 1);
}

TEST_F(DataSetTest, CancelRestoresOrDropsTheRow)
{
    DataSet set;
    set.openForEditing(db, "select * from 药品表", "药品表");
    set.edit();
    set.setValue("药品名", "改名");
    // Cancelling an edit restores 麻黄, the value the first row held before setValue.
    set.cancel();
    EXPECT_EQ(set.text("药品名"), QStringLiteral("麻黄"));
    set.append();
    EXPECT_EQ(set.rowCount(), 5);
    // Cancelling an append removes the unsaved row (5 back to 4) and writes nothing to the table.
    set.cancel();
    EXPECT_EQ(set.rowCount(), 4);
    EXPECT_EQ(set.state(), DataSet::State::Browse);
    EXPECT_EQ(count("select count(*) from 药品表"), 4);
}

TEST_F(DataSetTest, RemoveDeletesByIdAndKeepsAValidCurrentRow)
{
    DataSet set;
    set.openForEditing(db, "select * from 药品表 order by ID", "药品表");
    set.last();
    // Removing the last row (ID 4) deletes it by ID and moves the cursor to the new last row,
    // index 2 of the three left.
    set.remove();
    EXPECT_EQ(set.currentRow(), 2);
    EXPECT_EQ(count("select count(*) from 药品表 where ID=4"), 0);
    EXPECT_EQ(count("select count(*) from 药品表"), 3);
}

TEST_F(DataSetTest, FailedPostStaysEditingWithTheTypedValues)
{
    DataSet set;
    set.openForEditing(db, "select * from 药品表", "药品表");
    set.edit();
    // Seven characters break the five-character check. post throws DatabaseError, and the set
    // stays in Edit with the typed value so it can be corrected and posted again.
    set.setValue("说明", "这段说明太长了");
    EXPECT_THROW(set.post(), DatabaseError);
    EXPECT_EQ(set.state(), DataSet::State::Edit);
    EXPECT_EQ(set.text("说明"), QStringLiteral("这段说明太长了"));
    EXPECT_EQ(count("select count(*) from 药品表 where 说明 is not null"), 0);
    set.setValue("说明", "短");
    set.post();
    EXPECT_EQ(count("select count(*) from 药品表 where 说明='短'"), 1);
}

TEST_F(DataSetTest, EditOnAnEmptySetStartsANewRow)
{
    DataSet set;
    set.openForEditing(db, "select * from 类别表 where 1=2", "类别表");
    // On an empty result there is no row to edit, so edit starts an insert instead.
    set.edit();
    EXPECT_EQ(set.state(), DataSet::State::Insert);
    set.setValue("一级科目名", "新类别");
    set.post();
    // Two seeded categories plus the new one make 3.
    EXPECT_EQ(count("select count(*) from 类别表"), 3);
}

TEST_F(DataSetTest, SettingAFieldNeedsEditing)
{
    DataSet set;
    // Opened read-only and left in Browse. setValue, an unknown field name and row 4 of rows 0 to
    // 3 all throw ProgrammingError.
    set.open(db, "select * from 药品表");
    EXPECT_THROW(set.setValue("药品名", "x"), ProgrammingError);
    EXPECT_THROW(set.value("没有这个字段"), ProgrammingError);
    EXPECT_THROW(set.valueAt(4, "药品名"), ProgrammingError);
    EXPECT_THROW(set.setValueAt(0, "没有这个字段", 1), ProgrammingError);
}

TEST_F(DataSetTest, LocateAndStableSort)
{
    DataSet set;
    set.open(db, "select * from 药品表 order by ID");
    EXPECT_TRUE(set.locate("药品名", "人参"));
    EXPECT_EQ(set.integer("ID"), 3);
    // The text "2" matches the integer ID 2.
    EXPECT_TRUE(set.locate("ID", "2")); // text against number
    EXPECT_EQ(set.text("药品名"), QStringLiteral("桂枝"));
    EXPECT_FALSE(set.locate("药品名", "没有"));

    set.sortBy("卖出单价", true); // 0.3 桂枝, 0.3 薄荷 keep their order; 12 after 0.5 as numbers
    QStringList names;
    for (int i = 0; i < set.rowCount(); ++i)
        names << set.valueAt(i, "药品名").toString();
    EXPECT_EQ(names, (QStringList{"桂枝", "薄荷", "麻黄", "人参"}));
    // The record current before the sort, 桂枝 from the locate above, stays current at its new row
    // 0.
    EXPECT_EQ(set.text("药品名"), QStringLiteral("桂枝")); // current record followed the sort
    set.sortBy("卖出单价", false);
    // Descending gives 人参 12, 麻黄 0.5, then the two 0.3 rows in their earlier order, 桂枝 before 薄荷.
    EXPECT_EQ(set.valueAt(0, "药品名").toString(), QStringLiteral("人参"));
    EXPECT_EQ(set.valueAt(2, "药品名").toString(), QStringLiteral("桂枝")); // stable among equals
    EXPECT_EQ(set.valueAt(3, "药品名").toString(), QStringLiteral("薄荷"));
}

TEST_F(DataSetTest, NotifiesStateRowAndFieldChanges)
{
    DataSet set;
    QSignalSpy states(&set, &DataSet::stateChanged);
    QSignalSpy rows(&set, &DataSet::currentRowChanged);
    QSignalSpy fields(&set, &DataSet::fieldChanged);
    set.open(db, "select * from 药品表");
    set.next();
    set.edit();
    set.setValue("卖出单价", 1);
    set.setValue("卖出单价", 1); // unchanged: no second notification
    set.post();
    EXPECT_EQ(states.size(), 3); // browse, edit, browse
    // At least the open and the next move report a row change.
    EXPECT_GE(rows.size(), 2);
    // The second, identical setValue adds no field notification, so only one is recorded.
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields[0][0].toString(), QStringLiteral("卖出单价"));
}

TEST_F(DataSetTest, InMemorySetNeverTouchesTheDatabase)
{
    DataSet lines;
    // The set has only the two named columns and no database behind it.
    lines.openInMemory({"药品名", "数量"});
    lines.append();
    lines.setValue("药品名", "甘草");
    lines.post();
    lines.append();
    lines.setValue("药品名", "大枣");
    lines.post();
    EXPECT_EQ(lines.rowCount(), 2);
    lines.first();
    // Removing the first row makes the next one, 大枣, current.
    lines.remove();
    EXPECT_EQ(lines.text("药品名"), QStringLiteral("大枣"));
    lines.close();
    EXPECT_FALSE(lines.isOpen());
    EXPECT_TRUE(lines.isEmpty());
}

// open() reads: a SELECT that reads `ID` (as the prescription line set's
// "select  *   from  药方从表  where  1=2" does) keeps its edits in memory.
TEST_F(DataSetTest, OpenNeverWritesEvenWhenTheIdIsSelected)
{
    DataSet set;
    // Even with ID among the selected columns, a set opened with open posts its three appended
    // rows only in memory; the table keeps 4.
    set.open(db, "select  *   from  药品表  where  1=2");
    EXPECT_EQ(set.writeMode(), DataSet::WriteMode::None);
    EXPECT_TRUE(set.writeTable().isEmpty());
    for (const char* name : {"甘草", "大枣", "生姜"}) {
        set.append();
        set.setValue("药品名", name);
        set.post();
    }
    EXPECT_EQ(set.rowCount(), 3);
    EXPECT_EQ(count("select count(*) from 药品表"), 4);

    // Editing, posting and removing on a real table stay in memory as well: 麻黄 and all four rows
    // remain.
    set.open(db, "select * from 药品表 order by ID");
    set.edit();
    set.setValue("药品名", "改");
    set.post();
    set.remove();
    EXPECT_EQ(count("select count(*) from 药品表 where 药品名='麻黄'"), 1);
    EXPECT_EQ(count("select count(*) from 药品表"), 4);
}

// refresh() re-runs the SELECT in the mode the set was opened with.
TEST_F(DataSetTest, RefreshKeepsTheWriteMode)
{
    DataSet reader;
    reader.open(db, "select * from 药品表 order by ID");
    // Refreshing a set opened with open keeps WriteMode::None, so the remove below still leaves
    // the table alone.
    reader.refresh();
    EXPECT_EQ(reader.writeMode(), DataSet::WriteMode::None);
    reader.remove();
    EXPECT_EQ(count("select count(*) from 药品表"), 4);

    DataSet editor;
    editor.openForEditing(db, "select * from 药品表 order by ID", "药品表");
    // Under order by ID, row 2 is ID 3, and refresh keeps that record current.
    editor.setCurrentRow(2);
    editor.refresh();
    EXPECT_EQ(editor.integer("ID"), 3); // still on the same record
    EXPECT_EQ(editor.writeTable(), QStringLiteral("药品表"));
    editor.edit();
    editor.setValue("药品名", "红参");
    editor.post();
    EXPECT_EQ(count("select count(*) from 药品表 where 药品名='红参' and ID=3"), 1);
}

TEST_F(DataSetTest, OpenForEditingNeedsTheTablesId)
{
    DataSet set;
    // A grouped select has no 药品表 ID, so opening for editing throws and leaves the set closed.
    EXPECT_THROW(
        set.openForEditing(db, "select 药品名, count(*) as n from 药品表 group by 药品名", "药品表"), ProgrammingError);
    EXPECT_FALSE(set.isOpen());
    // The ID of another table of a join does not count.
    EXPECT_THROW(
        set.openForEditing(db, "select b.ID, a.药品名 from 药品表 a join 类别表 b on CStr(b.ID)=a.类别ID", "药品表"),
        ProgrammingError);
    // An empty write table name is refused as well.
    EXPECT_THROW(set.openForEditing(db, "select * from 药品表", ""), ProgrammingError);
}

TEST_F(DataSetTest, AssignAdoptsRowsAndNeverWrites)
{
    DataSet set;
    QSignalSpy resets(&set, &DataSet::rowsReset);
    // The rows come in descending ID order, so row 0 is 薄荷 (ID 4). The sql text is kept for sql()
    // but only reported.
    set.assign(db.query("select * from 药品表 order by ID desc"), "select * from 药品表 order by ID desc");
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(set.rowCount(), 4);
    EXPECT_EQ(set.currentRow(), 0);
    EXPECT_EQ(set.text("药品名"), QStringLiteral("薄荷"));
    EXPECT_EQ(set.state(), DataSet::State::Browse);
    EXPECT_EQ(set.sql(), QStringLiteral("select * from 药品表 order by ID desc"));
    set.remove();
    set.refresh(); // nothing to re-run: the rows came from elsewhere
    // The remove stays in memory, and refresh does not reload, so 3 rows remain while the table
    // keeps 4.
    EXPECT_EQ(set.rowCount(), 3);
    EXPECT_EQ(count("select count(*) from 药品表"), 4);
}

// Re-evaluating every line writes into each row without walking the cursor.
TEST_F(DataSetTest, SetValueAtChangesAnyRowWithoutMovingTheCursor)
{
    DataSet lines;
    lines.openInMemory({"药品名", "数量"});
    for (const char* name : {"甘草", "大枣", "生姜"}) {
        lines.append();
        lines.setValue("药品名", name);
        lines.post();
    }
    lines.first();
    QSignalSpy moves(&lines, &DataSet::currentRowChanged);
    QSignalSpy changed(&lines, &DataSet::rowChanged);
    QSignalSpy fields(&lines, &DataSet::fieldChanged);
    for (int row = 0; row < lines.rowCount(); ++row)
        lines.setValueAt(row, "数量", QVariant::fromValue(Decimal4::fromInteger(row + 1)));
    EXPECT_EQ(moves.size(), 0);
    EXPECT_EQ(lines.currentRow(), 0);
    EXPECT_EQ(lines.state(), DataSet::State::Browse);
    EXPECT_EQ(changed.size(), 3);
    EXPECT_EQ(fields.size(), 1); // only the current row's change is a field change
    EXPECT_EQ(lines.valueAt(2, "数量").toDouble(), 3.0);

    // A write-through set takes such writes only on the row being edited.
    DataSet drugs;
    drugs.openForEditing(db, "select * from 药品表 order by ID", "药品表");
    // A write-through set refuses setValueAt outside editing. After edit, row 0 is the edited
    // current row, so the write is accepted and posted.
    EXPECT_THROW(drugs.setValueAt(1, "药品名", "x"), ProgrammingError);
    drugs.edit();
    drugs.setValueAt(0, "药品名", "生麻黄");
    drugs.post();
    EXPECT_EQ(count("select count(*) from 药品表 where 药品名='生麻黄'"), 1);
}

// Adding and removing rows are insertions and removals, not resets, so grids
// keep their selection, scroll position and open editor.
TEST_F(DataSetTest, AppendAndRemoveAreRowInsertionsAndRemovals)
{
    DataSet lines;
    lines.openInMemory({"药品名"});
    QSignalSpy resets(&lines, &DataSet::rowsReset);
    QSignalSpy before(&lines, &DataSet::rowsAboutToBeInserted);
    QSignalSpy inserted(&lines, &DataSet::rowsInserted);
    QSignalSpy removed(&lines, &DataSet::rowsRemoved);
    // The three appends insert rows 0, 1 and 2. The fourth append inserts row 3, and the cancel
    // removes it again.
    for (int i = 0; i < 3; ++i) {
        lines.append();
        lines.setValue("药品名", QString::number(i));
        lines.post();
    }
    lines.append();
    lines.cancel();
    lines.first();
    lines.remove();
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(inserted.size(), 4);
    EXPECT_EQ(before.size(), 4);
    // Each insertion signal carries its first and last row, both 2 for the third append.
    EXPECT_EQ(inserted[2][0].toInt(), 2);
    EXPECT_EQ(inserted[2][1].toInt(), 2);
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed[0][0].toInt(), 3); // the cancelled new row
    // The second removal is row 0, removed by the remove after first().
    EXPECT_EQ(removed[1][0].toInt(), 0);
}

} // namespace
