/*
 * Turns a folder of tab-separated text files into a SQLite content database. buildContentDatabase
 * writes into a ".part" file beside the target. loadContent runs schema.sql there, then within one
 * transaction parses each table's file with parseTableSource and inserts its rows with loadTable,
 * converting fields by the column types the schema declares. Every problem surfaces as a
 * ContentSourceError naming the file and, where known, the line. A failure while loading deletes
 * the partial file, so the existing output is removed only after a complete build.
 */
#include "calculator/tools/ContentSources.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

QString located(const QString& fileName, int line, const QString& message)
{
    // A line of zero or less stands for the whole file and drops the number, giving "path:
    // message" instead of "path:12: message".
    return line > 0 ? QStringLiteral("%1:%2: %3").arg(fileName).arg(line).arg(message)
                    : QStringLiteral("%1: %2").arg(fileName, message);
}

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    // An empty file reads as empty bytes, not as an error; only a failed open throws, carrying
    // Qt's error string.
    if (!file.open(QIODevice::ReadOnly))
        throw ContentSourceError(located(path, 0, QStringLiteral("cannot open: %1").arg(file.errorString())));
    return file.readAll();
}

struct ColumnInfo
{
    QString name;
    bool isInteger = false;
};

std::vector<ColumnInfo> columnsOf(Database& db, const QString& table)
{
    std::vector<ColumnInfo> columns;
    // table_info gives one row per column; a column counts as integer only when its declared type
    // is exactly INTEGER in any letter case, so other declared types load as text.
    const RowSet info = db.query(QStringLiteral("PRAGMA table_info(%1)").arg(quotedIdentifier(table)));
    for (const Row& row : info.rows)
        columns.push_back({row.text(QStringLiteral("name")),
            row.text(QStringLiteral("type")).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0});
    return columns;
}

QStringList tablesOf(Database& db)
{
    QStringList names;
    // The underscore is escaped because "_" alone matches any character in LIKE; the name order
    // set here is also the order in which tables load.
    const RowSet rows = db.query(QStringLiteral(
        "select name from sqlite_master where type='table' and name not like 'sqlite\\_%' escape '\\' order by name"));
    for (const Row& row : rows.rows)
        names << row.text(QStringLiteral("name"));
    return names;
}

void loadTable(Database& db, const QString& table, const TableSource& source)
{
    const std::vector<ColumnInfo> columns = columnsOf(db, table);
    std::vector<bool> integerColumn;
    QStringList quotedNames;
    for (const QString& name : source.header) {
        // Header names match schema columns without regard to case, but the insert uses the
        // schema's own spelling of the name.
        auto found = std::find_if(columns.begin(), columns.end(),
            [&](const ColumnInfo& c) { return c.name.compare(name, Qt::CaseInsensitive) == 0; });
        if (found == columns.end())
            throw ContentSourceError(located(
                source.fileName, source.headerLine, QStringLiteral("table %1 has no column \"%2\"").arg(table, name)));
        if (source.header.count(name) > 1)
            throw ContentSourceError(located(source.fileName, source.headerLine,
                QStringLiteral("column \"%1\" appears twice in the header").arg(name)));
        integerColumn.push_back(found->isInteger);
        quotedNames << quotedIdentifier(found->name);
    }
    QStringList marks;
    // One placeholder per header column: values are bound rather than spliced, so field text needs
    // no SQL escaping.
    for (qsizetype i = 0; i < quotedNames.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert
        = QStringLiteral("insert into %1 (%2) values (%3)")
              .arg(quotedIdentifier(table), quotedNames.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));

    // An optional minus followed by digits only: "+5", "5.0" and " 5" are rejected, as fields are
    // not trimmed.
    static const QRegularExpression integerPattern(QStringLiteral("^-?[0-9]+$"));
    for (const TableSource::Line& line : source.rows) {
        QList<QVariant> values;
        for (qsizetype i = 0; i < line.fields.size(); ++i) {
            // Each field gets its own location naming the header column, so escape and integer
            // errors point at file, line and column.
            const QString where
                = located(source.fileName, line.number, QStringLiteral("column \"%1\"").arg(source.header[i]));
            const QString value = unescapeField(line.fields[i], where);
            if (integerColumn[size_t(i)]) {
                if (!integerPattern.match(value).hasMatch())
                    throw ContentSourceError(QStringLiteral("%1: \"%2\" is not an integer").arg(where, value));
                values << QVariant(value.toLongLong());
            } else {
                values << QVariant(value);
            }
        }
        try {
            // A refused row, such as a duplicate key, is rethrown with its source line so the
            // message points into the text file.
            db.execute(insert, values);
        } catch (const DatabaseError& e) {
            throw ContentSourceError(located(source.fileName, line.number, e.message()));
        }
    }
}

} // namespace

QString unescapeField(const QString& field, const QString& where)
{
    // Fields without a backslash are returned as they are, with no copy built.
    if (!field.contains(QLatin1Char('\\')))
        return field;
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // A backslash at the very end has no following character and falls to the error branch
        // with an empty name.
        const QChar next = i + 1 < field.size() ? field[i + 1] : QChar();
        if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else
            throw ContentSourceError(QStringLiteral("%1: unknown escape \"\\%2\" (use \\n, \\t or \\\\)")
                                         .arg(where, next.isNull() ? QString() : QString(next)));
        // Steps past the escape letter already handled, so the field text \\n gives a backslash
        // followed by the letter n, not a line break.
        ++i;
    }
    return out;
}

TableSource parseTableSource(const QByteArray& bytes, const QString& fileName)
{
    TableSource source;
    source.fileName = fileName;
    QByteArray data = bytes;
    // A UTF-8 byte-order mark is dropped so it cannot become part of the first column name.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // Splitting on LF and then chopping one CR accepts both LF and CRLF files; a final newline
    // leaves an empty last piece that the blank-line test skips.
    const QList<QByteArray> lines = data.split('\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const int number = int(index) + 1;
        QByteArray raw = lines[index];
        if (raw.endsWith('\r'))
            raw.chop(1);
        // A fresh decoder for each line keeps one line's bad bytes from affecting the next and
        // lets the error carry that line's number.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString line = decoder.decode(raw);
        if (decoder.hasError())
            throw ContentSourceError(located(fileName, number, QStringLiteral("not valid UTF-8")));
        // Only a line starting exactly with '#' is a comment, so an indented '#' line is data;
        // whitespace-only lines count as blank.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Fields are split on every tab without trimming, and empty fields are kept, so "a", tab,
        // tab, "b" gives three fields.
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (source.header.isEmpty()) {
            for (const QString& name : fields)
                if (name.trimmed().isEmpty() || name != name.trimmed())
                    throw ContentSourceError(
                        located(fileName, number, QStringLiteral("empty or padded column name in the header")));
            source.header = fields;
            source.headerLine = number;
            continue;
        }
        // A trailing tab adds an empty field, which counts toward the field total.
        if (fields.size() != source.header.size())
            throw ContentSourceError(located(fileName, number,
                QStringLiteral("expected %1 fields, found %2").arg(source.header.size()).arg(fields.size())));
        source.rows.push_back({number, fields});
    }
    if (source.header.isEmpty())
        throw ContentSourceError(located(fileName, 0, QStringLiteral("no header line")));
    return source;
}

void loadContent(Database& db, const QString& sourceDir, const QStringList& tablesAllowedMissing, QStringList* warnings)
{
    const QDir dir(sourceDir);
    const QString schemaPath = dir.filePath(QStringLiteral("schema.sql"));
    const QString schema = QString::fromUtf8(readWhole(schemaPath));
    try {
        // The schema runs before the table list is read, so the list reflects exactly what it
        // created.
        db.execScript(schema);
    } catch (const DatabaseError& e) {
        throw ContentSourceError(located(schemaPath, 0, e.message()));
    }

    const QStringList tables = tablesOf(db);
    // Every .tsv file is checked against the tables before any data loads; completeBaseName makes
    // "a.b.tsv" name table "a.b".
    for (const QString& file : dir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name)) {
        const QString table = QFileInfo(file).completeBaseName();
        if (!tables.contains(table))
            throw ContentSourceError(
                located(dir.filePath(file), 0, QStringLiteral("schema.sql creates no table \"%1\"").arg(table)));
    }

    // All tables load inside one transaction and commit only after the last one; any exception
    // before that skips the commit.
    Transaction transaction(db);
    // Loading is driven by the schema's tables in name order, not by the files present.
    for (const QString& table : tables) {
        const QString path = dir.filePath(table + QStringLiteral(".tsv"));
        if (!QFileInfo::exists(path)) {
            if (!tablesAllowedMissing.contains(table))
                throw ContentSourceError(
                    located(path, 0, QStringLiteral("missing: every table needs its source file")));
            if (warnings)
                *warnings << QStringLiteral("%1 is absent: table %2 stays empty").arg(path, table);
            continue;
        }
        loadTable(db, table, parseTableSource(readWhole(path), path));
    }
    transaction.commit();
}

void buildContentDatabase(
    const QString& sourceDir, const QString& outputPath, const QStringList& tablesAllowedMissing, QStringList* warnings)
{
    const QString partPath = outputPath + QStringLiteral(".part");
    // A leftover ".part" from an earlier failed run is cleared so the build starts from a new
    // file.
    QFile::remove(partPath);
    try {
        // The database object lives only inside the try block, so it has gone out of scope before
        // the file is renamed.
        Database db = Database::create(partPath);
        loadContent(db, sourceDir, tablesAllowedMissing, warnings);
    } catch (...) {
        QFile::remove(partPath);
        throw;
    }
    // The old output is removed first because QFile::rename does not overwrite an existing file.
    if (QFileInfo::exists(outputPath) && !QFile::remove(outputPath))
        throw ContentSourceError(located(outputPath, 0, QStringLiteral("cannot replace the existing file")));
    // The program opens the database with a write-ahead log. A log left
    // behind by a program that was killed belongs to the old file: replayed
    // into the new one it would corrupt it, so it goes with the old file.
    for (const char* suffix : {"-wal", "-shm"})
        QFile::remove(outputPath + QLatin1String(suffix));
    if (!QFile::rename(partPath, outputPath))
        throw ContentSourceError(located(outputPath, 0, QStringLiteral("cannot move %1 into place").arg(partPath)));
}
