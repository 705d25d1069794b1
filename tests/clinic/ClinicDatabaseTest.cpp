/*
 * Tests two things. First, creating a clinic database seeds one login and one settings row, leaves
 * the data tables empty, refuses an existing path, and rolls back over-long line values whole.
 * Second, the server schema mirrors the file schema column by column. The admin tests drive
 * runAdminCommand through runAdmin, which feeds text streams and returns stdout followed by
 * stderr. They check exit statuses, read-only checks, input codes and the CSV printed by query.
 */
#include "clinic/admin/AdminCommands.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/safety/DoseLimits.h"
#include "clinic/safety/IncompatibilityRules.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ClinicDatabase, NewDatabaseHoldsTheInitialLogin)
{
    QTemporaryDir dir;
    Database db = createClinicDatabase(dir.filePath("OK.db"));
    const RowSet users = db.query(" Select * from 用户表");
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].text("用户名"), kInitialLoginName);
    EXPECT_EQ(users[0].text("密码"), kInitialPassword);
    // The login name's value is not pinned; it only has to be non-empty.
    EXPECT_FALSE(users[0].text("登陆名").isEmpty());
    const RowSet settings = db.query("select * from 设置表");
    ASSERT_EQ(settings.size(), 1);
    EXPECT_EQ(settings[0].text("默认登陆名"), kInitialLoginName);
    EXPECT_EQ(settings[0].text("默认密码"), kInitialPassword);
    // checkClinicDatabase returns a list of problems, so an empty list means the fresh schema
    // passes its own check.
    EXPECT_TRUE(checkClinicDatabase(db).isEmpty());
    // Each data table must start with zero rows.
    for (const char* table : {"类别表", "药品表", "药方主表", "药方从表", "病历表"})
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from %1").arg(QString::fromUtf8(table))).toInt(), 0);
}

TEST(ClinicDatabase, NeverOverwritesAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    {
        // The inner block ends this connection before createClinicDatabase is tried again on the
        // same path.
        Database db = createClinicDatabase(path);
        db.execute("insert into 病历表 (姓名) values ('张三')");
    }
    // The second create must throw rather than replace the file; the count of 1 after reopening
    // shows the row above survived.
    EXPECT_THROW(createClinicDatabase(path), DatabaseError);
    Database db = Database::open(path);
    EXPECT_EQ(db.scalar("select count(*) from 病历表").toInt(), 1);
}

TEST(ClinicDatabase, LineWidthsAreEnforcedWithoutHalfWrites)
{
    Database db = Database::openInMemory();
    createClinicSchema(db);
    const QString fifty(50, QChar(u'药'));
    // Values of exactly the width, 50 and 255 characters, are accepted, so the limits are
    // inclusive; this row is the one expected to remain at the end.
    db.execute("insert into 药方从表 (药方主表ID, 药品名, 备注) values ('1', ?, ?)", {fifty, QString(255, u'x')});
    // A column and its maximum width in characters; each case writes width + 1, e.g. 256
    // characters into 备注.
    struct Case
    {
        const char* column;
        int width;
    };
    for (const Case& c :
        {Case{"药方主表ID", 50}, Case{"药品名", 50}, Case{"规格", 50}, Case{"单位", 50}, Case{"备注", 255}}) {
        const QString column = QString::fromUtf8(c.column);
        try {
            // The valid '2' row and the over-long row share one transaction; the throw skips
            // commit, so the valid row must be rolled back with it.
            Transaction transaction(db);
            db.execute("insert into 药方从表 (药方主表ID, 药品名) values ('2', '甘草')");
            db.execute(
                QStringLiteral("insert into 药方从表 (%1) values (?)").arg(column), {QString(c.width + 1, u'长')});
            transaction.commit();
            ADD_FAILURE() << c.column << " accepted an over-long value";
        } catch (const DatabaseError& e) {
            // The error has to name the column that overflowed.
            EXPECT_TRUE(e.message().contains(column)) << e.what();
        }
    }
    // All five valid '2' rows were rolled back.
    EXPECT_EQ(db.scalar("select count(*) from 药方从表").toInt(), 1); // nothing half-written
}

// A server database must answer every statement as the file does: the same
// tables and columns in the same order, each in the server type that keeps
// the file's behaviour (citext where the file ignores Latin case, text for
// the IDs kept as text, exact amounts, 64-bit IDs). The tables a file gets
// only when first used are in the server's schema from the start.
TEST(ClinicDatabase, TheServerSchemaHoldsTheFilesTablesInTheServersTypes)
{
    const QList<SchemaTable> file = clinicSchemaTables(Database::Engine::SQLite);
    const QList<SchemaTable> server = clinicSchemaTables(Database::Engine::PostgreSQL);
    // Linear search by name that returns nullptr when the server list lacks the table.
    auto serverTable = [&](const QString& name) -> const SchemaTable* {
        for (const SchemaTable& table : server)
            if (table.name == name)
                return &table;
        return nullptr;
    };
    // Expected server type for a file column. INTEGER columns map to bigint when the name ends in
    // "ID" (e.g. ID) and to integer otherwise. NUMERIC maps to numeric(19,4). Text maps to text
    // only for 类别ID and 药方主表ID, and to citext otherwise.
    auto serverType = [](const SchemaColumn& column) {
        // IDs, and the columns holding another row's ID as a number.
        const bool key = column.name.endsWith(QLatin1String("ID"));
        if (column.type == QLatin1String("INTEGER"))
            return key ? QStringLiteral("bigint") : QStringLiteral("integer");
        if (column.type == QLatin1String("NUMERIC"))
            return QStringLiteral("numeric(19,4)");
        const bool idText = column.name == QStringLiteral("类别ID") || column.name == QStringLiteral("药方主表ID");
        return idText ? QStringLiteral("text") : QStringLiteral("citext");
    };
    // Requiring at least eight tables keeps the loop from passing on an empty list.
    ASSERT_GE(file.size(), 8);
    for (const SchemaTable& table : file) {
        SCOPED_TRACE(table.name.toStdString());
        const SchemaTable* other = serverTable(table.name);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->madeOnOpen, table.madeOnOpen);
        // Asserted first so that other->columns[i] stays in range in the loop below.
        ASSERT_EQ(other->columns.size(), table.columns.size());
        for (int i = 0; i < table.columns.size(); ++i) {
            EXPECT_EQ(other->columns[i].name, table.columns[i].name);
            EXPECT_EQ(other->columns[i].type, serverType(table.columns[i])) << table.columns[i].name.toStdString();
        }
    }
    Database db = Database::openInMemory();
    createClinicSchema(db);
    // These three calls make the tables that a file only gets on first use; each setter returns an
    // empty QString on success.
    clinic::ensureIncompatibilityRules(db);
    ASSERT_EQ(clinic::setLocalDoseLimit(db, QStringLiteral("马钱子"), "0.3", "0.5", ""), QString());
    ASSERT_EQ(clinic::setLocalDrugName(db, QStringLiteral("熟川附"), QStringLiteral("附子"), ""), QString());
    const QStringList firstUsed{QStringLiteral("配伍禁忌"), QStringLiteral("本院用量"), QStringLiteral("本院药名")};
    for (const QString& name : firstUsed) {
        SCOPED_TRACE(name.toStdString());
        const SchemaTable* other = serverTable(name);
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(other->madeOnOpen);
        QStringList columns;
        for (const SchemaColumn& column : other->columns)
            columns << column.name;
        // The server's column order must equal the order the file actually created.
        EXPECT_EQ(columns, db.tableColumns(name));
    }
    // The server has exactly the file's tables plus the three first-used ones, no others.
    EXPECT_EQ(server.size(), file.size() + firstUsed.size());
}

TEST(ClinicDatabase, CheckFindsMissingColumnsAndTables)
{
    Database db = Database::openInMemory();
    db.execScript("create table 用户表 (ID integer primary key, 用户名 text)");
    const QStringList problems = checkClinicDatabase(db);
    // The problems are joined so the test does not depend on their order.
    EXPECT_TRUE(problems.join('\n').contains("缺少表：药品表"));
    EXPECT_TRUE(problems.join('\n').contains("表 用户表 缺少字段：密码"));
}

QString runAdmin(const QStringList& args, int* status, const QString& input = QString())
{
    QString inText = input, outText, errText;
    QTextStream in(&inText), out(&outText), err(&errText);
    *status = runAdminCommand(args, in, out, err);
    // QTextStream buffers its writes, so the flushes are needed before the strings are read.
    out.flush();
    err.flush();
    return outText + errText;
}

// check-db and check-templates only read: on a read-only file they work,
// and on a writable one they leave every byte as it was (check-templates
// used to create the rules table 配伍禁忌 in the file it checked).
TEST(AdminTool, ChecksOnlyReadAndWorkOnAReadOnlyFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    {
        Database db = createClinicDatabase(path);
        // An older file: no rules table yet (made on first use), no record
        // of converted line texts; a template with only a line text.
        db.execScript(
            "drop table 药方项转换表;"
            "insert into 类别表 (ID, 类别名称, 一级科目名) values (1, '药方库', '经方');"
            "insert into 药方主表 (ID, 类别ID, 药方名, 说明2) values (8, '1', '旧方', '制附子10克|浙贝母9克');");
    }
    auto contents = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = contents();
    ASSERT_FALSE(before.isEmpty());
    // The second pass restores write permission and checks that a writable file is left unchanged
    // too.
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only file" : "writable file");
        ASSERT_TRUE(QFile::setPermissions(path,
            readOnly
                ? QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther // 0444
                : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        int status = -1;
        // The expected line carries the ID and name from the insert above, the two items of its
        // line text and 十八反.
        EXPECT_EQ(runAdmin({"check-templates", path}, &status), QStringLiteral("8\t旧方\t制附子\t浙贝母\t十八反\n"));
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(runAdmin({"check-db", path}, &status).contains(QStringLiteral("数据库正常")));
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(contents() == before) << "the checked file was written";
        // QFileInfo gives size 0 for a missing file too, so either way no write-ahead log was
        // written.
        EXPECT_EQ(QFileInfo(dir.filePath("OK.db-wal")).size(), 0);
    }
    Database db = Database::openReadOnly(path);
    // Neither check created 配伍禁忌 or recreated the dropped 药方项转换表.
    EXPECT_TRUE(db.tableColumns(QStringLiteral("配伍禁忌")).isEmpty());
    EXPECT_TRUE(db.tableColumns(QStringLiteral("药方项转换表")).isEmpty());
}

TEST(AdminTool, CommandsAndExitStatus)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    int status = -1;
    runAdmin({"init-db", path}, &status);
    EXPECT_EQ(status, 0);
    // A second init-db on the same path fails, and its message names the path.
    EXPECT_NE(runAdmin({"init-db", path}, &status).indexOf(path), -1);
    EXPECT_NE(status, 0);
    runAdmin({"check-db", path}, &status);
    EXPECT_EQ(status, 0);
    runAdmin({"check-db", dir.filePath("none.db")}, &status);
    EXPECT_NE(status, 0);
    // check-db on a missing path fails without creating the file.
    EXPECT_FALSE(QFile::exists(dir.filePath("none.db")));
    // Codes come one per line; the leading spaces of "  甘草" are ignored.
    EXPECT_EQ(runAdmin({"input-code", "维生素C", "  甘草"}, &status), "WSSC\nGC\n");
    EXPECT_EQ(status, 0);
    // With no words as arguments, input-code reads them line by line from the input stream.
    EXPECT_EQ(runAdmin({"input-code"}, &status, "麻黄\n桂枝\n"), "MH\nGZ\n");
    EXPECT_TRUE(runAdmin({"frobnicate"}, &status).contains("用法"));
    EXPECT_NE(status, 0);
    // No arguments at all is also an error.
    runAdmin({}, &status);
    EXPECT_NE(status, 0);
}

// `query` prints the rows as CSV: a header, then one line per row, a field
// with a comma, a quote or a line break quoted; a bad criterion prints a
// message and no rows.
TEST(AdminTool, QueryPrintsCsv)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("OK.db");
    int status = -1;
    runAdmin({"init-db", path}, &status);
    ASSERT_EQ(status, 0);
    {
        Database db = Database::open(path);
        db.execute("insert into 病历表 (病历编号, 姓名, 年龄, 主诉, 诊断) values (?, ?, ?, ?, ?)",
            {"T1", "张三", 30, "头痛,发热", "感冒 \"风寒\"\n三日"});
        db.execute("insert into 病历表 (病历编号, 姓名) values ('T2', '李四')");
    }
    const QString csv = runAdmin({"query", "records", path, "病人姓名=张"}, &status);
    EXPECT_EQ(status, 0);
    // Rows end in CRLF, so a trailing empty piece follows the last row. The LF inside the quoted
    // 诊断 field does not split it.
    const QStringList lines = csv.split("\r\n");
    ASSERT_EQ(lines.size(), 3) << csv.toStdString(); // header, one row, the empty rest
    EXPECT_TRUE(lines[0].startsWith("ID,病历编号,姓名,性别,年龄,"));
    // The empty field between 张三 and 30 is 性别, which was not set.
    EXPECT_TRUE(lines[1].startsWith("1,T1,张三,,30,"));
    EXPECT_TRUE(lines[1].contains(",\"头痛,发热\","));
    // Quotes inside a quoted field are doubled.
    EXPECT_TRUE(lines[1].contains(",\"感冒 \"\"风寒\"\"\n三日\","));

    // No match prints only the header, hence one CRLF.
    EXPECT_EQ(runAdmin({"query", "records", path, "病人姓名=王"}, &status).count("\r\n"), 1);
    EXPECT_EQ(status, 0);
    // An unknown criterion key ends with status 2.
    EXPECT_TRUE(runAdmin({"query", "records", path, "姓名=张"}, &status).contains("未知的查询条件：姓名=张"));
    EXPECT_EQ(status, 2);
    const QString refused = runAdmin({"query", "history", path, "剂数=1 or 1=1"}, &status);
    EXPECT_EQ(status, 1);
    // A criterion carrying SQL text is refused with status 1, and no CSV line is printed.
    EXPECT_FALSE(refused.contains("\r\n"));
}

} // namespace
