// Rows saved under a parent that another window or program deleted while
// they were typed: a drug under its category, a template line under its
// template. The save checks the parent inside its own transaction, is
// refused with the parent named, and writes nothing; the typed row stays.
// The admin tool's check lists what older versions left behind.
#include "clinic/admin/AdminCommands.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/ParentRows.h"
#include "tests/support/ClinicTestDatabases.h"
#include "platform/data/DataSet.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks, on each engine under test, that rows saved under a parent deleted by another connection
// meanwhile are refused, and that check-db counts the children earlier deletions left behind.
// SetUp makes a fresh clinic database with categories 1 and 3 and template 5 under category 3; the
// first test removes the file and calls SetUp again for each case so every case starts with those
// three parents. Two connections to one file play the editing window and the other program: the
// window's DataSet carries a write check that looks up the parent as each row is posted.
class ParentRows : public ::testing::TestWithParam<TestEngine>
{
protected:
    void SetUp() override
    {
        REQUIRE_ENGINE(GetParam());
        // Emplacing replaces any earlier database, so a repeated SetUp call in a test starts from
        // a new one.
        fresh.emplace(GetParam());
        Database db = fresh->open();
        db.execScript(
            "insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '中药', '补虚药'), (3, '药方库', '补益剂');"
            "insert into 药方主表 (ID, 类别ID, 药方名) values (5, '3', '当归补血汤');");
        // The rows above are inserted with explicit IDs, so the ID counters are brought in line
        // with them before any test appends rows.
        syncIdCounters(db);
    }

    QString path() const { return fresh->location(); }

    std::optional<FreshClinicDatabase> fresh;
};

TEST_P(ParentRows, AChildUnderAParentDeletedMeanwhileIsRefused)
{
    struct Case
    {
        const char* name;
        const char* table;
        const char* parentKey;
        const char* parentId;
        const char* deleteParent;
        // A factory rather than a check, so each case gets a new check from requireCategory or
        // requireTemplate.
        DataSet::WriteCheck (*check)();
        const char* named;
    };
    const Case cases[] = {
        {"drug under its category", "药品表", "类别ID", "1", "delete from 类别表 where ID=1", requireCategory,
            "类别（ID 1）"},
        {"template under its category", "药方主表", "类别ID", "3", "delete from 类别表 where ID=3", requireCategory,
            "类别（ID 3）"},
        {"line under its template", "药方从表", "药方主表ID", "5", "delete from 药方主表 where ID=5", requireTemplate,
            "药方（ID 5）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* suffix : {"", "-wal", "-shm"}) // a fresh file per case
            QFile::remove(path() + QString::fromUtf8(suffix));
        SetUp();
        Database window = Database::open(path());
        Database other = Database::open(path());
        DataSet rows;
        rows.openForEditing(window, QStringLiteral("select * from %1 where 1=2").arg(QString::fromUtf8(c.table)),
            QString::fromUtf8(c.table));
        // Without this check the second post would write its row under the deleted parent.
        rows.setWriteCheck(c.check());

        const QString nameColumn = QString::fromUtf8(c.table) == QStringLiteral("药方主表") ? "药方名" : "药品名";
        rows.append();
        rows.setValue(c.parentKey, c.parentId);
        rows.setValue(nameColumn, "黄芪");
        // The first post succeeds because the parent still exists, which shows that the refusal
        // below comes only from the deletion.
        rows.post(); // the parent is there
        rows.append();
        rows.setValue(c.parentKey, c.parentId);
        rows.setValue(nameColumn, "当归");
        // The delete goes through the second connection, after 当归 was typed and before it is
        // posted.
        other.execute(QString::fromUtf8(c.deleteParent));
        try {
            rows.post();
            ADD_FAILURE() << "saved under a deleted parent";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.named))) << e.message().toStdString();
        }
        // A refused post leaves the row in Insert with its typed name, so the user can still move
        // it to another parent.
        EXPECT_EQ(rows.state(), DataSet::State::Insert);
        EXPECT_EQ(rows.text(nameColumn), QStringLiteral("当归"));
        // Read through the other connection, this confirms that the failed post left nothing
        // behind in the file.
        EXPECT_EQ(other
                      .scalar(QStringLiteral("select count(*) from %1 where %2='当归'")
                                  .arg(QString::fromUtf8(c.table), nameColumn))
                      .toInt(),
            0);
    }
}

TEST_P(ParentRows, CheckDbListsWhatEarlierDeletionsLeftBehind)
{
    // Runs check-db on the test file with empty input and returns stdout and stderr together,
    // storing the exit status through the pointer.
    auto checkDb = [&](int* status) {
        QString inText, outText, errText;
        QTextStream in(&inText), out(&outText), err(&errText);
        *status = runAdminCommand({"check-db", path()}, in, out, err);
        out.flush();
        return outText + errText;
    };
    int status = -1;
    // On the fixture's data no parent is missing, so no line says 不存在 and the status is 0.
    EXPECT_FALSE(checkDb(&status).contains(QStringLiteral("不存在")));
    EXPECT_EQ(status, 0);

    Database::open(path()).execScript(
        "insert into 药品表 (类别ID, 药品名) values ('1', '黄芪'), ('42', '孤儿'), ('', '未分类');"
        "insert into 药方从表 (药方主表ID, 药品名) values ('5', '当归'), ('77', '黄芪'), ('77', '甘草');"
        "insert into 药方主表 (类别ID, 药方名, 病历ID) values ('3', '旧方', 404);");
    const QString report = checkDb(&status);
    EXPECT_EQ(status, 1);
    // Of the three drugs, only category '42' is missing; '1' exists and the empty ID is not
    // counted as missing, so the count is 1.
    EXPECT_TRUE(report.contains(QStringLiteral("药品的类别已不存在：1 条"))) << report.toStdString();
    // Both lines under template 77 count, and the line under 5 does not: 2.
    EXPECT_TRUE(report.contains(QStringLiteral("药方项所属的药方已不存在：2 条"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("药方关联的病历已不存在：1 条"))) << report.toStdString();
    // 旧方 sits under category 3, which exists, so only its record 404 is reported.
    EXPECT_FALSE(report.contains(QStringLiteral("药方的类别已不存在"))) << report.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ParentRows, ::testing::ValuesIn(enginesUnderTest()), engineName);

} // namespace
