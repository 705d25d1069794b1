#include "clinic/db/ClinicSchema.h"

#include "clinic/common/PrivateFiles.h"

#include "ClinicSchemaText.h"

#include <QDateTime>

void createClinicSchema(Database& db)
{
    db.execScript(QString::fromUtf8(kClinicSchemaSql));
}

namespace {

// The statements of the schema an older file is brought up with: every
// "CREATE TABLE IF NOT EXISTS", "CREATE INDEX IF NOT EXISTS" and
// "DROP INDEX IF EXISTS", in order.
const QStringList& upgradeStatements()
{
    static const QStringList statements = [] {
        // Comments go first: a semicolon in a comment must not split a statement.
        QStringList code;
        for (const QString& line : QString::fromUtf8(kClinicSchemaSql).split(QLatin1Char('\n')))
            if (!line.trimmed().startsWith(QLatin1String("--")))
                code << line;
        QStringList found;
        for (const QString& part : code.join(QLatin1Char('\n')).split(QLatin1Char(';'))) {
            const QString statement = part.trimmed();
            for (const char* start : {"CREATE TABLE IF NOT EXISTS", "CREATE INDEX IF NOT EXISTS",
                     "CREATE UNIQUE INDEX IF NOT EXISTS", "DROP INDEX IF EXISTS"})
                if (statement.startsWith(QLatin1String(start), Qt::CaseInsensitive))
                    found << statement;
        }
        return found;
    }();
    return statements;
}

// The tables an older file gets when it is opened; the check does not count
// them missing.
const QStringList kTablesAddedOnOpen{QStringLiteral("药方项转换表"), QStringLiteral("库存流水"),
    QStringLiteral("进货单"), QStringLiteral("进货明细"), QStringLiteral("盘点单"), QStringLiteral("盘点明细"),
    QStringLiteral("药品库存下限"), QStringLiteral("设置项表")};

// A file from before the stock ledger: the ledger begins with one 期初 row
// per drug holding its stock, so that every drug's rows add up to its stock
// from then on. Looked at again inside the writing transaction, so that two
// programs opening the old file at once write one 期初 row per drug.
void addStockLedger(Database& db)
{
    const QString ledger = QStringLiteral("库存流水");
    if (!db.tableColumns(ledger).isEmpty())
        return;
    Transaction transaction(db);
    if (db.tableColumns(ledger).isEmpty()) {
        for (const QString& statement : upgradeStatements())
            if (statement.contains(ledger))
                db.execScript(statement);
        db.execute(QStringLiteral("insert into 库存流水 (药品ID, 时间, 类型, 变动量, 变动后库存, 单据号, 操作员)"
                                  " select ID, ?, '期初', round(coalesce(库存量, 0), 4), round(coalesce(库存量, 0), 4),"
                                  " '', '' from 药品表 order by ID"),
            {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    }
    transaction.commit();
}

} // namespace

void upgradeClinicSchema(Database& db)
{
    const QString conversions = QStringLiteral("药方项转换表");
    // A file from before the side table of converted line texts: a template
    // that already has lines never has its line text read again, so each
    // such template is recorded as converted when the table is made. Looked
    // at again inside the writing transaction, so that two programs opening
    // the old file at once make and fill it once; a current file takes no
    // write lock here.
    if (db.tableColumns(conversions).isEmpty()) {
        Transaction transaction(db);
        if (db.tableColumns(conversions).isEmpty()) {
            for (const QString& statement : upgradeStatements())
                if (statement.contains(conversions))
                    db.execScript(statement);
            db.execute(QStringLiteral(
                "insert into 药方项转换表 (药方主表ID, 项数)"
                " select cast(a.ID as text), (select count(*) from 药方从表 where 药方主表ID=cast(a.ID as text))"
                " from 药方主表 a where a.单据号 is null and coalesce(a.说明2, '') <> ''"
                " and exists (select 1 from 药方从表 where 药方主表ID=cast(a.ID as text))"));
        }
        transaction.commit();
    }
    addStockLedger(db);
    // The indexes of the current schema; on a current file each statement
    // finds its index in place and writes nothing.
    for (const QString& statement : upgradeStatements())
        if (!statement.contains(conversions))
            db.execScript(statement);
}

Database openClinicDatabase(const QString& path)
{
    // Before the engine opens it: the -wal and -shm it creates take the file's mode.
    makeDatabaseOwnerOnly(path);
    Database db = Database::open(path);
    // What is deleted or overwritten (an old password, a deleted record) is
    // zeroed in the file instead of staying readable in free space.
    db.execScript(QStringLiteral("PRAGMA secure_delete = ON"));
    if (db.journalMode() != QLatin1String("wal")) {
        try {
            db.useWriteAheadLog();
        } catch (const DatabaseError&) {
            // Another copy holds the file with the classic journal right now;
            // it works, only a reader can then delay a save. The next start
            // switches.
        }
    }
    // An older file gets the indexes of the current schema. A file that
    // cannot be written (read-only, locked) still works without them.
    try {
        upgradeClinicSchema(db);
    } catch (const DatabaseError&) { }
    return db;
}

Database createClinicDatabase(const QString& path)
{
    Database db = Database::create(path);
    makeOwnerOnly(path); // before the engine creates its -wal and -shm beside it
    db.useWriteAheadLog();
    Transaction transaction(db);
    createClinicSchema(db);
    db.execScript(QString::fromUtf8(kClinicInitialSql));
    transaction.commit();
    return db;
}

QStringList checkClinicDatabase(Database& db, IntegrityCheck depth)
{
    QStringList problems;
    const RowSet integrity = db.query(depth == IntegrityCheck::Quick ? QStringLiteral("PRAGMA quick_check")
                                                                     : QStringLiteral("PRAGMA integrity_check"));
    for (const Row& row : integrity.rows) {
        const QString line = row.at(0).toString();
        if (line != QLatin1String("ok"))
            problems << QStringLiteral("完整性检查：%1").arg(line);
    }
    // Compare with the tables a fresh database has.
    Database reference = Database::openInMemory();
    createClinicSchema(reference);
    const RowSet tables = reference.query(
        QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite%' order by name"));
    for (const Row& table : tables.rows) {
        const QString name = table.text(QStringLiteral("name"));
        const QStringList present = db.tableColumns(name);
        if (present.isEmpty() && kTablesAddedOnOpen.contains(name))
            continue; // made when Mazurel opens the file
        if (present.isEmpty()) {
            problems << QStringLiteral("缺少表：%1").arg(name);
            continue;
        }
        for (const QString& column : reference.tableColumns(name))
            if (!present.contains(column, Qt::CaseInsensitive))
                problems << QStringLiteral("表 %1 缺少字段：%2").arg(name, column);
    }
    return problems;
}
