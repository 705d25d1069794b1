#include "clinic/db/ClinicSchema.h"

#include "clinic/common/PrivateFiles.h"

#include "ClinicSchemaText.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The schema in the engine's own types: a file's, or a server's.
const char* schemaText(const Database& db)
{
    return db.isServer() ? kClinicServerSchemaSql : kClinicSchemaSql;
}

// The statements of a schema text, in order. The comment lines go first, so
// that a semicolon in a comment cannot split a statement.
QStringList schemaStatements(const char* schema)
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(schema).split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines << line;
    QStringList found;
    for (const QString& part : lines.join(QLatin1Char('\n')).split(QLatin1Char(';')))
        if (!part.trimmed().isEmpty())
            found << part.trimmed();
    return found;
}

// The statements of the schema an older database is brought up with: every
// "CREATE TABLE IF NOT EXISTS", "CREATE INDEX IF NOT EXISTS" and
// "DROP INDEX IF EXISTS", in order.
QStringList findUpgradeStatements(const char* schema)
{
    QStringList found;
    for (const QString& statement : schemaStatements(schema))
        for (const char* start : {"CREATE TABLE IF NOT EXISTS", "CREATE INDEX IF NOT EXISTS",
                 "CREATE UNIQUE INDEX IF NOT EXISTS", "DROP INDEX IF EXISTS"})
            if (statement.startsWith(QLatin1String(start), Qt::CaseInsensitive))
                found << statement;
    return found;
}

const QStringList& upgradeStatements(const Database& db)
{
    static const QStringList file = findUpgradeStatements(kClinicSchemaSql);
    static const QStringList server = findUpgradeStatements(kClinicServerSchemaSql);
    return db.isServer() ? server : file;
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
        for (const QString& statement : upgradeStatements(db))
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

namespace {
// The engine's code for a file that is no database (SQLITE_NOTADB).
constexpr int kNotADatabase = 26;
} // namespace

ClinicFileCheck inspectClinicFile(const QString& location)
{
    if (Database::isServerLocation(location))
        return {};
    const QString shown = QDir::toNativeSeparators(location);
    const QString what = QStringLiteral("诊所数据库文件");
    if (!nameTaken(location))
        return {ClinicFileKind::Missing,
            QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(QFileInfo(location).absoluteFilePath()))};
    const QString notAFile = notAFileText(location, what);
    if (!notAFile.isEmpty())
        return {ClinicFileKind::NotAFile, notAFile};
    if (QFileInfo(location).size() == 0)
        return {ClinicFileKind::Empty, QStringLiteral("文件 %1 是空的，不是可用的数据库。").arg(shown), kNotADatabase};
    try {
        Database db = Database::openReadOnly(location);
        QStringList missing;
        int originalTables = 0;
        for (const SchemaTable& table : clinicSchemaTables(Database::Engine::SQLite)) {
            if (table.madeOnOpen)
                continue;
            ++originalTables;
            if (db.tableColumns(table.name).isEmpty())
                missing << table.name;
        }
        if (missing.isEmpty())
            return {};
        if (missing.size() == originalTables)
            return {ClinicFileKind::Foreign,
                QStringLiteral("%1 是别的程序的数据库，不是%2（没有诊所的数据表）。").arg(shown, what)};
        return {ClinicFileKind::Incomplete,
            QStringLiteral("%1 不是完整的%2，缺少表：%3。").arg(shown, what, missing.join(QStringLiteral("、")))};
    } catch (const DatabaseError& e) {
        if (e.primaryCode() == kNotADatabase)
            return {ClinicFileKind::NotADatabase, e.message(), e.code()};
        return {ClinicFileKind::Unreadable, e.message(), e.code()};
    }
}

QString notAClinicFileText(const QString& location, bool allowIncomplete)
{
    const ClinicFileCheck found = inspectClinicFile(location);
    switch (found.kind) {
    case ClinicFileKind::Clinic:
    case ClinicFileKind::Missing:
    case ClinicFileKind::Unreadable:
        return QString();
    case ClinicFileKind::Incomplete:
        return allowIncomplete ? QString() : found.problem;
    default:
        return found.problem;
    }
}

void createClinicSchema(Database& db)
{
    db.execScript(QString::fromUtf8(schemaText(db)));
}

QList<SchemaTable> clinicSchemaTables(Database::Engine engine)
{
    static const QRegularExpression tableStart(
        QStringLiteral("^CREATE TABLE (IF NOT EXISTS )?(\\S+) \\("), QRegularExpression::CaseInsensitiveOption);
    static const QStringList notColumns{QStringLiteral("UNIQUE"), QStringLiteral("CONSTRAINT"),
        QStringLiteral("PRIMARY"), QStringLiteral("CHECK"), QStringLiteral(")")};
    QList<SchemaTable> tables;
    for (const QString& statement :
        schemaStatements(engine == Database::Engine::PostgreSQL ? kClinicServerSchemaSql : kClinicSchemaSql)) {
        const QRegularExpressionMatch start = tableStart.match(statement);
        if (!start.hasMatch())
            continue;
        SchemaTable table{start.captured(2), {}, !start.captured(1).isEmpty()};
        // One column a line: its name, then its type.
        for (const QString& line : statement.split(QLatin1Char('\n')).mid(1)) {
            const QStringList words = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() < 2 || notColumns.contains(words[0], Qt::CaseInsensitive))
                continue; // a table constraint or the closing parenthesis
            table.columns << SchemaColumn{
                words[0], words[1].endsWith(QLatin1Char(',')) ? words[1].chopped(1) : words[1]};
        }
        tables << table;
    }
    return tables;
}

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
            for (const QString& statement : upgradeStatements(db))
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
    // finds its index in place and writes nothing. A server locks the whole
    // table for "create index" before it sees the index is there, which
    // would hold up every save while a program starts, so there a statement
    // runs only when its object is missing (or, for a drop, present).
    for (const QString& statement : upgradeStatements(db)) {
        if (statement.contains(conversions))
            continue;
        if (db.isServer()) {
            static const QRegularExpression objectName(
                QStringLiteral("EXISTS\\s+([^\\s(]+)"), QRegularExpression::CaseInsensitiveOption);
            const QString object = objectName.match(statement).captured(1);
            const bool present = db.scalar(QStringLiteral("select to_regclass(?) is not null"), {object}).toBool();
            if (present != statement.startsWith(QLatin1String("DROP"), Qt::CaseInsensitive))
                continue;
        }
        db.execScript(statement);
    }
}

Database openClinicDatabase(const QString& path)
{
    if (!Database::isServerLocation(path)) {
        const ClinicFileCheck found = inspectClinicFile(path);
        switch (found.kind) {
        case ClinicFileKind::Clinic:
            break;
        case ClinicFileKind::Missing:
            break; // the engine's own message
        default:
            throw DatabaseError(found.problem, found.code);
        }
        // Recognised: its files are made owner-only by name, before the
        // engine opens it for writing.
        makeDatabaseOwnerOnly(path);
    }
    Database db = Database::open(path);
    if (db.isServer()) {
        // A database in another collation, or without citext, would sort
        // and compare texts differently from a file, silently: refused.
        const QStringList unfit = db.serverProblems();
        if (!unfit.isEmpty())
            throw DatabaseError(unfit.join(QLatin1Char('\n')));
        // A server keeps its own files and journal; only the tables and
        // indexes of the current schema are looked after here.
        try {
            upgradeClinicSchema(db);
        } catch (const DatabaseError&) { }
        return db;
    }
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
    if (!Database::isServerLocation(path) && nameTaken(path)) {
        const QString notAFile = notAFileText(path, QStringLiteral("诊所数据库文件"));
        throw DatabaseError(notAFile.isEmpty()
                ? QStringLiteral("文件已存在，不会覆盖：%1").arg(path)
                : notAFile + QStringLiteral("没有新建数据库。"));
    }
    Database db = Database::create(path);
    if (!db.isServer()) {
        makeOwnerOnly(path); // before the engine creates its -wal and -shm beside it
        db.useWriteAheadLog();
    }
    Transaction transaction(db);
    createClinicSchema(db);
    db.execScript(QString::fromUtf8(kClinicInitialSql));
    transaction.commit();
    return db;
}

namespace {

// A server database compared with the server schema: each table with its
// columns in their types (a column made text instead of citext would compare
// case by case, silently), and the cstr functions the statements call. The
// server looks after its own pages, so there is no integrity check to run. A
// table made on open is not counted missing.
QStringList checkServerSchema(Database& db)
{
    static const QRegularExpression functionStart(
        QStringLiteral("^CREATE OR REPLACE FUNCTION (\\S+\\([^)]*\\))"), QRegularExpression::CaseInsensitiveOption);
    QStringList problems;
    for (const QString& statement : schemaStatements(kClinicServerSchemaSql)) {
        const QRegularExpressionMatch function = functionStart.match(statement);
        if (function.hasMatch()
            && db.scalar(QStringLiteral("select to_regprocedure(?) is null"), {function.captured(1)}).toBool())
            problems << QStringLiteral("缺少函数：%1").arg(function.captured(1));
    }
    for (const SchemaTable& table : clinicSchemaTables(Database::Engine::PostgreSQL)) {
        QHash<QString, QString> present; // lower-cased column name -> type
        for (const Row& row : db.query(QStringLiteral("select a.attname, format_type(a.atttypid, a.atttypmod)"
                                                      " from pg_attribute a where a.attrelid = to_regclass(?)"
                                                      " and a.attnum > 0 and not a.attisdropped"),
                                    {table.name})
                                  .rows)
            present.insert(row.at(0).toString().toLower(), row.at(1).toString());
        if (present.isEmpty()) {
            if (!table.madeOnOpen)
                problems << QStringLiteral("缺少表：%1").arg(table.name);
            continue;
        }
        for (const SchemaColumn& column : table.columns) {
            const auto it = present.constFind(column.name.toLower());
            if (it == present.cend())
                problems << QStringLiteral("表 %1 缺少字段：%2").arg(table.name, column.name);
            else if (it->compare(column.type, Qt::CaseInsensitive) != 0)
                problems << QStringLiteral("表 %1 字段 %2 的类型是 %3，应为 %4")
                                .arg(table.name, column.name, *it, column.type);
        }
    }
    return problems;
}

} // namespace

QStringList checkClinicDatabase(Database& db, IntegrityCheck depth)
{
    if (db.isServer())
        return checkServerSchema(db);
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
