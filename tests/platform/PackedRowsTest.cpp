#include "platform/data/DataSet.h"
#include "platform/db/PackedRows.h"

#include <gtest/gtest.h>

namespace {

// Every value read back packed is the value Database::query gives for it, of
// the same type, across the chunk and block boundaries of a large result:
// empty texts, texts of a block of their own between short ones, blobs,
// reals, integers and nulls.
TEST(PackedRowsTest, ValuesMatchTheEngineAcrossChunksAndBlocks)
{
    Database db = Database::openInMemory();
    db.execScript("create table t (ID integer primary key, 文本 text, 数 numeric, 块 blob, 空 text)");
    {
        Transaction transaction(db);
        for (int i = 0; i < 3000; ++i) {
            QString text;
            if (i % 400 == 7)
                text = QString(70 * 1024 + i, QChar(u'药')); // longer than any shared block takes
            else if (i % 3 != 0)
                text = QStringLiteral("病人%1").arg(i).repeated(i % 50);
            db.execute("insert into t (文本, 数, 块, 空) values (?, ?, ?, ?)",
                {text, i % 5 ? QVariant(i) : QVariant(i + 0.25),
                    i % 7 ? QVariant() : QVariant(QByteArray::number(i).repeated(i % 13)),
                    i % 11 ? QVariant() : QVariant(QString(""))});
        }
        transaction.commit();
    }
    const QString sql = QStringLiteral("select * from t order by ID");
    const RowSet expected = db.query(sql);
    Statement statement(db, sql);
    const PackedRows packed = PackedRows::read(statement);
    ASSERT_EQ(packed.columns()->names(), expected.columns->names());
    ASSERT_EQ(packed.rowCount(), expected.size());
    ASSERT_EQ(packed.columnCount(), 5);
    int mismatches = 0;
    for (int r = 0; r < expected.size() && mismatches < 5; ++r)
        for (int c = 0; c < packed.columnCount(); ++c) {
            const QVariant a = packed.value(r, c);
            const QVariant& b = expected[r].at(c);
            if (a.typeId() != b.typeId() || a != b || a.isNull() != b.isNull()) {
                ADD_FAILURE() << "row " << r << " column " << c;
                ++mismatches;
            }
        }
    EXPECT_EQ(packed.type(7, 1), PackedRows::Type::Text);
    EXPECT_EQ(packed.bytes(7, 1).size(), size_t(3 * (70 * 1024 + 7)));
    EXPECT_EQ(packed.type(0, 3), PackedRows::Type::Blob);
    EXPECT_EQ(packed.type(1, 3), PackedRows::Type::Null);
    EXPECT_TRUE(packed.bytes(1, 2).empty()); // a number has no bytes

    // Copies share the rows; a row comes out whole.
    const PackedRows copy = packed;
    EXPECT_EQ(copy.row(2999).values(), expected[2999].values());
    EXPECT_EQ(copy.rowCount(), 3000);
}

TEST(PackedRowsTest, AnEmptyResultKeepsItsColumns)
{
    Database db = Database::openInMemory();
    db.execScript("create table t (ID integer primary key, 名 text)");
    Statement statement(db, "select * from t");
    const PackedRows packed = PackedRows::read(statement);
    EXPECT_TRUE(packed.isEmpty());
    EXPECT_EQ(packed.columns()->names(), (QStringList{"ID", "名"}));
    EXPECT_TRUE(PackedRows().columns()->names().isEmpty());
}

// A packed set is sorted and pruned by its order alone; the first change of a
// value unpacks it in the order the user sees, on the row the user is on.
TEST(PackedRowsTest, ADataSetUnpacksInItsShownOrder)
{
    Database db = Database::openInMemory();
    db.execScript("create table t (ID integer primary key, 名 text, 价 numeric);"
                  "insert into t (名, 价) values ('麻黄', 0.5), ('桂枝', 0.3), ('人参', 12), ('薄荷', 0.3);");
    Statement statement(db, "select * from t order by ID");
    DataSet set;
    set.assign(PackedRows::read(statement));
    set.sortBy("价", false); // 人参 麻黄 桂枝 薄荷
    ASSERT_TRUE(set.setCurrentRow(1));
    set.remove(); // 麻黄 goes; 桂枝 is current
    EXPECT_EQ(set.text("名"), QStringLiteral("桂枝"));
    EXPECT_EQ(set.rowAt(2).text("名"), QStringLiteral("薄荷"));

    set.setValueAt(2, "价", 0.4);
    QStringList names;
    for (int i = 0; i < set.rowCount(); ++i)
        names << set.valueAt(i, "名").toString() + set.valueAt(i, "价").toString();
    EXPECT_EQ(names, (QStringList{"人参12", "桂枝0.3", "薄荷0.4"}));
    EXPECT_EQ(set.currentRow(), 1);
    set.edit();
    set.setValue("名", "桂枝尖");
    set.post();
    EXPECT_EQ(set.valueAt(1, "名").toString(), QStringLiteral("桂枝尖"));
    EXPECT_EQ(db.scalar("select count(*) from t").toInt(), 4); // never written
}

} // namespace
