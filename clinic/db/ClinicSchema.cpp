#include "clinic/db/ClinicSchema.h"

#include "clinic/common/PrivateFiles.h"

#include "ClinicSchemaText.h"

void createClinicSchema(Database& db)
{
    db.execScript(QString::fromUtf8(kClinicSchemaSql));
}

void upgradeClinicSchema(Database& db)
{
    static const QStringList statements = [] {
        QStringList found;
        const QStringList parts = QString::fromUtf8(kClinicSchemaSql).split(QLatin1Char(';'));
        for (const QString& part : parts) {
            QStringList lines;
            for (const QString& line : part.split(QLatin1Char('\n')))
                if (!line.trimmed().startsWith(QLatin1String("--")))
                    lines << line;
            const QString statement = lines.join(QLatin1Char('\n')).trimmed();
            if (statement.startsWith(QLatin1String("CREATE INDEX IF NOT EXISTS"), Qt::CaseInsensitive)
                || statement.startsWith(QLatin1String("DROP INDEX IF EXISTS"), Qt::CaseInsensitive))
                found << statement;
        }
        return found;
    }();
    for (const QString& statement : statements)
        db.execScript(statement);
}

Database openClinicDatabase(const QString& path)
{
    // Before the engine opens it: the -wal and -shm it creates take the file's mode.
    makeDatabaseOwnerOnly(path);
    Database db = Database::open(path);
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
