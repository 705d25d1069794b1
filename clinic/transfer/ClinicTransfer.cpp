#include "clinic/transfer/ClinicTransfer.h"

#include "clinic/common/PrivateFiles.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/safety/DoseLimits.h"
#include "clinic/safety/IncompatibilityRules.h"
#include "platform/db/OnlineBackup.h"
#include "platform/text/Decimal4.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <vector>

namespace clinic {

void removeDatabaseFile(const QString& path)
{
    for (const QString& suffix :
        {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

QString replaceInPlace(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return QStringLiteral("无法把 %1 改名为 %2：%3").arg(from, to, QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
}

namespace {

enum class Kind { Integer, Number, Text };

// One table as copied: its columns in the server schema's order and kinds.
struct TablePlan
{
    QString name;
    QStringList columns;
    QList<Kind> kinds;
    bool orderedByKey = false; // the first column is an integer key
    bool hasId = false;        // an ID column with a counter
};

// The tables of a clinic: the server schema's, which has every table a file
// may have (the safety checks' two tables are made on a file when first used).
const QList<TablePlan>& clinicTables()
{
    static const QList<TablePlan> plans = [] {
        QList<TablePlan> list;
        for (const SchemaTable& table : clinicSchemaTables(Database::Engine::PostgreSQL)) {
            TablePlan plan;
            plan.name = table.name;
            for (const SchemaColumn& column : table.columns) {
                plan.columns << column.name;
                const QString type = column.type.toLower();
                plan.kinds << (type == QLatin1String("bigint") || type == QLatin1String("integer") ? Kind::Integer
                        : type.startsWith(QLatin1String("numeric"))                                ? Kind::Number
                                                                                                   : Kind::Text);
            }
            plan.orderedByKey = !plan.kinds.isEmpty() && plan.kinds.front() == Kind::Integer;
            plan.hasId = !plan.columns.isEmpty() && plan.columns.front() == QLatin1String("ID");
            list << plan;
        }
        return list;
    }();
    return plans;
}

bool tableExists(Database& db, const QString& table)
{
    return !db.tableColumns(table).isEmpty();
}

// A read of one moment: on a server a repeatable-read, read-only
// transaction (it takes no lock, so saves go on meanwhile), on a file one
// read transaction. Rolled back when it goes: nothing is written through it.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Database& db)
        : m_db(db)
    {
        m_db.execScript(m_db.isServer() ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY")
                                        : QStringLiteral("BEGIN"));
    }
    ~ReadSnapshot()
    {
        try {
            m_db.rollback();
        } catch (...) { }
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Database& m_db;
};

QString shortestText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The four-decimal text of an amount: "12.3456", "-0.0780", "3.0000".
QByteArray fourDecimalText(Decimal4 value)
{
    const qint64 raw = value.raw();
    const quint64 magnitude = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    QByteArray text = raw < 0 ? QByteArrayLiteral("-") : QByteArray();
    text += QByteArray::number(magnitude / 10000);
    text += '.';
    text += QByteArray::number(magnitude % 10000).rightJustified(4, '0');
    return text;
}

// A stored floating-point number as an amount, when it has at most four
// decimals up to the float's own noise.
std::optional<Decimal4> amountOfReal(double value)
{
    const std::optional<Decimal4> nearest = Decimal4::tryFromDouble(value);
    if (!nearest)
        return std::nullopt;
    const double scaled = value * double(Decimal4::kScale);
    const double tolerance = std::max(1e-6, std::abs(scaled) * 1e-12);
    if (std::abs(scaled - double(nearest->raw())) > tolerance)
        return std::nullopt;
    return nearest;
}

// An amount written as text (a server's numeric, or a text in a file's
// number column): digits with at most four significant decimals.
std::optional<Decimal4> amountOfText(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]*)?$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        qsizetype last = text.size() - 1;
        while (last > point && text[last] == QLatin1Char('0'))
            --last;
        if (last - point > 4)
            return std::nullopt;
    }
    return Decimal4::parse(text);
}

// Reads one table's rows in the comparison's order, each value checked and
// brought to the form written to the target, and hashes their canonical text.
class TableReader
{
public:
    TableReader(Database& db, const TablePlan& plan)
        : m_db(db)
        , m_plan(plan)
    { }

    // Calls `each` with every row's values, in order; returns the count and
    // checksum. Throws DatabaseError for a value that cannot be copied.
    TableComparison read(const std::function<void(const std::vector<QVariant>&)>& each)
    {
        TableComparison result;
        result.table = m_plan.name;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!tableExists(m_db, m_plan.name)) {
            result.checksum = hash.result().toHex();
            return result;
        }
        Statement statement(m_db, selectText());
        const int n = int(m_plan.columns.size());
        std::vector<QVariant> values(static_cast<size_t>(n));
        QByteArray canonical;
        // The small tables keyed by a name are ordered by their rows' text,
        // the same on both engines whatever their collations.
        std::vector<std::pair<QByteArray, std::vector<QVariant>>> sorted;
        std::vector<QVariant> read;
        while (statement.step()) {
            statement.row(read);
            canonical.clear();
            for (int i = 0; i < n; ++i)
                values[size_t(i)] = normalized(read, i, canonical);
            canonical += '\n';
            ++result.rows;
            if (m_plan.orderedByKey) {
                hash.addData(canonical);
                if (each)
                    each(values);
            } else {
                sorted.emplace_back(canonical, values);
            }
        }
        if (!m_plan.orderedByKey) {
            std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [text, rowValues] : sorted) {
                hash.addData(text);
                if (each)
                    each(rowValues);
            }
        }
        result.checksum = hash.result().toHex();
        return result;
    }

private:
    QString selectText() const
    {
        QStringList columns;
        for (int i = 0; i < m_plan.columns.size(); ++i)
            // A server's numeric is read as its exact text.
            columns << (m_db.isServer() && m_plan.kinds[i] == Kind::Number
                    ? QStringLiteral("cast(%1 as text)").arg(m_plan.columns[i])
                    : m_plan.columns[i]);
        QString sql = QStringLiteral("select %1 from %2").arg(columns.join(QStringLiteral(", ")), m_plan.name);
        if (m_plan.orderedByKey)
            sql += QStringLiteral(" order by %1").arg(m_plan.columns.front());
        return sql;
    }

    [[noreturn]] void refuse(
        const std::vector<QVariant>& row, int column, const QString& value, const QString& why) const
    {
        throw DatabaseError(
            QStringLiteral("表 %1 中 %2 为 %3 的行：字段 %4 的值 %5 %6。")
                .arg(m_plan.name, m_plan.columns.front(), valueText(row.front()), m_plan.columns[column], value, why));
    }

    static void addCanonical(QByteArray& canonical, const QByteArray& text)
    {
        canonical += 'V';
        canonical += QByteArray::number(text.size());
        canonical += ':';
        canonical += text;
    }

    QVariant normalized(const std::vector<QVariant>& row, int i, QByteArray& canonical) const
    {
        const QVariant& value = row[size_t(i)];
        if (value.isNull()) {
            canonical += 'N';
            return QVariant();
        }
        switch (m_plan.kinds[i]) {
        case Kind::Integer: {
            qint64 integer = 0;
            bool ok = false;
            if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
                integer = value.toLongLong();
                ok = true;
            } else if (value.typeId() == QMetaType::Double) {
                const double real = value.toDouble();
                ok = std::isfinite(real) && real == std::trunc(real) && std::abs(real) < 9e15;
                integer = qint64(real);
            } else {
                integer = value.toString().toLongLong(&ok);
            }
            if (!ok)
                refuse(row, i, valueText(value), QStringLiteral("不是整数"));
            addCanonical(canonical, QByteArray::number(integer));
            return integer;
        }
        case Kind::Number: {
            std::optional<Decimal4> amount;
            QString shown;
            if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
                amount = Decimal4::tryFromInteger(value.toLongLong());
                shown = value.toString();
            } else if (value.typeId() == QMetaType::Double) {
                amount = amountOfReal(value.toDouble());
                shown = shortestText(value.toDouble());
            } else {
                shown = value.toString();
                amount = amountOfText(shown);
                if (!amount)
                    refuse(row, i, QStringLiteral("“%1”").arg(shown), QStringLiteral("不是数字"));
            }
            if (!amount)
                refuse(row, i, shown, QStringLiteral("超过四位小数（或超出范围）"));
            addCanonical(canonical, fourDecimalText(*amount));
            return QVariant::fromValue(*amount);
        }
        case Kind::Text:
            break;
        }
        const QString text = value.toString();
        addCanonical(canonical, text.toUtf8());
        return text;
    }

    Database& m_db;
    const TablePlan& m_plan;
};

// Writes rows into one table with multi-row inserts.
class TableWriter
{
public:
    TableWriter(Database& db, const TablePlan& plan)
        : m_db(db)
        , m_plan(plan)
        , m_batch(std::max(1, std::min(500, 10000 / int(std::max<qsizetype>(1, plan.columns.size())))))
    { }

    void add(const std::vector<QVariant>& values)
    {
        for (const QVariant& value : values)
            m_pending << value;
        if (++m_rows == m_batch)
            flush();
    }

    void flush()
    {
        if (m_rows == 0)
            return;
        // Full batches share one prepared statement; the last, shorter one has its own.
        std::optional<Statement> last;
        if (m_rows == m_batch && !m_full)
            m_full = std::make_unique<Statement>(m_db, insertText(m_batch));
        Statement& statement = m_rows == m_batch ? *m_full : last.emplace(m_db, insertText(m_rows));
        statement.bind(m_pending);
        statement.step();
        statement.reset();
        m_pending.clear();
        m_rows = 0;
    }

private:
    QString insertText(int rows) const
    {
        QStringList marks;
        for (int i = 0; i < m_plan.columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString one = QStringLiteral("(%1)").arg(marks.join(QLatin1Char(',')));
        QStringList all;
        for (int i = 0; i < rows; ++i)
            all << one;
        return QStringLiteral("insert into %1 (%2) values %3")
            .arg(m_plan.name, m_plan.columns.join(QStringLiteral(", ")), all.join(QLatin1Char(',')));
    }

    Database& m_db;
    const TablePlan& m_plan;
    const int m_batch;
    int m_rows = 0;
    QList<QVariant> m_pending;
    std::unique_ptr<Statement> m_full;
};

// The highest ID a table's counter has given out (a deleted last row
// included), so that the copy never gives an ID out twice either.
qint64 idCounter(Database& db, const QString& table)
{
    if (db.isServer()) {
        const QString sequence
            = db.scalar(QStringLiteral("select pg_get_serial_sequence(?, 'id')"), {table}).toString();
        if (sequence.isEmpty())
            return 0;
        const Row row = db.query(QStringLiteral("select last_value, is_called from %1").arg(sequence)).firstOrEmpty();
        return row.boolean(QStringLiteral("is_called")) ? row.integer(QStringLiteral("last_value")) : 0;
    }
    return db.scalar(QStringLiteral("select seq from sqlite_sequence where name = ?"), {table}).toLongLong();
}

void setIdCounter(Database& db, const QString& table, qint64 counter)
{
    if (db.isServer()) {
        // setval(…, n, true): the next ID is n + 1; an unused counter starts at 1.
        if (counter > 0)
            db.scalar(QStringLiteral("select setval(pg_get_serial_sequence(?, 'id'), ?, true)"), {table, counter});
        else
            db.scalar(QStringLiteral("select setval(pg_get_serial_sequence(?, 'id'), 1, false)"), {table});
        return;
    }
    if (counter <= 0)
        return;
    if (db.execute(QStringLiteral("update sqlite_sequence set seq = ? where name = ?"), {counter, table}) == 0)
        db.execute(QStringLiteral("insert into sqlite_sequence (name, seq) values (?, ?)"), {table, counter});
}

// The target file's tables the file schema does not make: the safety
// checks' tables, made there when the source has them.
void addFileOnlyTables(Database& source, Database& target)
{
    if (target.isServer())
        return;
    if (tableExists(source, QStringLiteral("配伍禁忌")))
        createIncompatibilityRulesTable(target);
    if (tableExists(source, QStringLiteral("本院用量")))
        createLocalDoseTable(target);
    if (tableExists(source, QStringLiteral("本院药名")))
        createLocalNamesTable(target);
}

// A table's indexes other than its key and its unique ones, as the
// statements that make them. A table filled in one go is filled faster
// without them and indexed afterwards, in the same transaction.
QStringList secondaryIndexes(Database& db, const QString& table)
{
    QStringList statements;
    const RowSet rows = db.isServer()
        ? db.query(QStringLiteral("select i.indexdef from pg_indexes i join pg_class c on c.relname = i.indexname"
                                  " join pg_index x on x.indexrelid = c.oid"
                                  " where i.schemaname = current_schema() and i.tablename = ?"
                                  " and not x.indisunique and not x.indisprimary order by i.indexname"),
            {table})
        : db.query(QStringLiteral("select sql from sqlite_master where type = 'index' and tbl_name = ?"
                                  " and sql is not null and sql not like 'CREATE UNIQUE%' order by name"),
            {table});
    for (const Row& row : rows.rows)
        statements << row.at(0).toString();
    return statements;
}

QString indexName(const QString& statement)
{
    static const QRegularExpression name(
        QStringLiteral("INDEX\\s+(?:IF NOT EXISTS\\s+)?(\\S+)\\s+ON"), QRegularExpression::CaseInsensitiveOption);
    return name.match(statement).captured(1);
}

qint64 rowCount(Database& db, const QString& table)
{
    return tableExists(db, table) ? db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toLongLong() : 0;
}

// A file made before tables that opening it adds: those tables are missing.
bool lacksTablesAddedOnOpen(Database& db)
{
    for (const SchemaTable& table : clinicSchemaTables(db.engine()))
        if (table.madeOnOpen && !tableExists(db, table.name))
            return true;
    return false;
}

// The source as it is read: the database at `location`, or, for a file from
// before tables its opening adds, a private copy of it brought up to the
// schema, as opening it in Mazurel would (the stock ledger starts with each
// drug's stock). The private copy lives in a folder only the user can read.
class SourceClinic
{
public:
    explicit SourceClinic(const QString& location)
        : m_db(Database::openReadOnly(location))
    {
        const QStringList problems = checkClinicDatabase(m_db, IntegrityCheck::Quick);
        if (!problems.isEmpty())
            throw DatabaseError(QStringLiteral("来源数据库不完整，没有复制：\n%1").arg(problems.mid(0, 10).join('\n')));
        if (m_db.isServer() || !lacksTablesAddedOnOpen(m_db))
            return;
        m_folder.emplace();
        if (!m_folder->isValid())
            throw DatabaseError(QStringLiteral("无法建立临时文件夹：%1").arg(m_folder->errorString()));
        const QString copyPath = m_folder->filePath(QStringLiteral("upgraded.db"));
        Database copy = Database::create(copyPath);
        copyDatabaseOnline(m_db, copy);
        upgradeClinicSchema(copy);
        m_db = std::move(copy);
    }
    Database& db() { return m_db; }

private:
    std::optional<QTemporaryDir> m_folder; // declared first: removed after the copy closes
    Database m_db;
};

// Puts a finished file in place under a name that must still be free: a
// hard link refuses an existing name (a rename would replace it).
QString linkInPlace(const QString& from, const QString& to)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return QStringLiteral("无法把 %1 改名为 %2：%3").arg(from, to, QString::fromLocal8Bit(std::strerror(errno)));
    QFile::remove(from);
    return QString();
}

QStringList clinicTablesPresent(Database& db)
{
    QStringList present;
    for (const TablePlan& plan : clinicTables())
        if (tableExists(db, plan.name))
            present << plan.name;
    return present;
}

// A server plans its queries by the statistics of each table; a table
// filled in one go has none until the server's own rounds gather them.
void gatherStatistics(Database& db)
{
    try {
        db.execScript(QStringLiteral("ANALYZE"));
    } catch (const DatabaseError&) { } // the rows are in; the server gathers them later itself
}

// A restore empties and refills every table, which only the tables' owner
// may do; a workstation's role is told who may, before anything is touched.
void refuseWithoutOwnership(Database& db)
{
    const Row row = db.query(QStringLiteral("select t.tableowner as 所有者, pg_has_role(current_user, t.tableowner, "
                                            "'USAGE') as 可以 from pg_tables t where t.schemaname = current_schema() "
                                            "and t.tablename = '药品表'"))
                        .firstOrEmpty();
    if (!row.values().empty() && !row.boolean(QStringLiteral("可以")))
        throw DatabaseError(QStringLiteral("恢复要清空并重写诊所的每张表，只有这些表的所有者（角色 %1）可以做；"
                                           "本机用的角色 %2 不行。请以所有者的身份恢复：\n"
                                           "mazurel-admin restore 备份文件.db 'postgresql://%1@服务器/数据库' --yes")
                                .arg(row.text(QStringLiteral("所有者")),
                                    db.scalar(QStringLiteral("select current_user")).toString()));
}

// The restore's stamp: the server's time of the restore, written in its
// transaction, so that a workstation that logged in before it can tell
// that the data under it was replaced.
void markRestored(Database& db)
{
    db.execute(QStringLiteral("insert into 设置项表 (名称, 值) values (?, "
                              "to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS.US')) "
                              "on conflict (名称) do update set 值 = excluded.值"),
        {restoreStampSetting()});
}

QString failedText(const QString& message)
{
    return message == transferCancelledText() ? message
                                              : QStringLiteral("复制失败，目标没有留下任何数据：%1").arg(message);
}

} // namespace

QString transferCancelledText()
{
    return QStringLiteral("复制已取消，目标没有留下任何数据。");
}

QList<TableComparison> copyClinicTables(Database& source, Database& target, const TransferProgress& progress)
{
    ReadSnapshot snapshot(source);
    addFileOnlyTables(source, target);
    TransferStep step;
    std::vector<qint64> totals;
    for (const TablePlan& plan : clinicTables()) {
        totals.push_back(rowCount(source, plan.name));
        step.total += totals.back();
    }
    QList<TableComparison> compared;
    for (qsizetype t = 0; t < clinicTables().size(); ++t) {
        const TablePlan& plan = clinicTables()[t];
        step.table = plan.name;
        step.tableRows = 0;
        step.tableTotal = totals[size_t(t)];
        if (progress && !progress(step))
            throw DatabaseError(transferCancelledText());
        const bool targetHasTable = tableExists(target, plan.name);
        std::optional<TableWriter> writer;
        QStringList indexes;
        if (targetHasTable) {
            writer.emplace(target, plan);
            if (step.tableTotal > 0)
                indexes = secondaryIndexes(target, plan.name);
            for (const QString& index : indexes)
                target.execScript(QStringLiteral("DROP INDEX %1").arg(indexName(index)));
        }
        const TableComparison fromSource = TableReader(source, plan).read([&](const std::vector<QVariant>& values) {
            if (!writer)
                throw DatabaseError(QStringLiteral("目标数据库没有表 %1。").arg(plan.name));
            writer->add(values);
            ++step.tableRows;
            ++step.rows;
            if (step.tableRows % 5000 == 0 && progress && !progress(step))
                throw DatabaseError(transferCancelledText());
        });
        if (writer)
            writer->flush();
        for (const QString& index : indexes)
            target.execScript(index);
        const TableComparison fromTarget = TableReader(target, plan).read({});
        if (fromSource.rows != fromTarget.rows || fromSource.checksum != fromTarget.checksum)
            throw DatabaseError(
                QStringLiteral("表 %1 复制后与来源不同（来源 %2 行，校验值 %3；目标 %4 行，校验值 %5）。")
                    .arg(plan.name)
                    .arg(fromSource.rows)
                    .arg(QString::fromLatin1(fromSource.checksum.left(16)))
                    .arg(fromTarget.rows)
                    .arg(QString::fromLatin1(fromTarget.checksum.left(16))));
        if (plan.hasId && targetHasTable) {
            const qint64 highest
                = target.scalar(QStringLiteral("select coalesce(max(ID), 0) from %1").arg(plan.name)).toLongLong();
            const qint64 counter = tableExists(source, plan.name) ? idCounter(source, plan.name) : 0;
            setIdCounter(target, plan.name, std::max(highest, counter));
        }
        compared << fromSource;
        if (progress && !progress(step))
            throw DatabaseError(transferCancelledText());
    }
    return compared;
}

QString targetNotEmptyProblem(const QString& location)
{
    if (!Database::isServerLocation(location)) {
        if (QFileInfo::exists(location))
            return QStringLiteral("目标文件 %1 已存在，不会覆盖。请指定一个还不存在的文件。")
                .arg(QDir::toNativeSeparators(location));
        return QString();
    }
    try {
        Database db = Database::openReadOnly(location);
        const QStringList present = clinicTablesPresent(db);
        if (!present.isEmpty())
            return QStringLiteral("服务器上的数据库 %1 已有诊所数据表（%2），不会覆盖。请指定一个空数据库。")
                .arg(Database::serverDatabaseName(location), present.join(QStringLiteral("、")));
    } catch (const DatabaseError& e) {
        return e.message();
    }
    return QString();
}

TransferResult writeClinicFile(
    const QString& from, const QString& path, const TransferProgress& progress, bool replaceExisting)
{
    TransferResult result;
    if (!replaceExisting && QFileInfo::exists(path)) {
        result.error = targetNotEmptyProblem(path);
        return result;
    }
    const QString temporary = path + QStringLiteral(".part");
    removeDatabaseFile(temporary);
    try {
        SourceClinic source(from);
        Database target = Database::create(temporary);
        makeOwnerOnly(temporary); // patients' data, like the database
        // The file is a new one under a temporary name, removed on any
        // failure: its transaction needs no journal to roll back into, and
        // writing one would double the writes of a large copy. The commit
        // still syncs the file before it is checked and put in place.
        target.scalar(QStringLiteral("PRAGMA journal_mode=OFF"));
        target.execScript(QStringLiteral("PRAGMA cache_size=-65536"));
        Transaction transaction(target);
        createClinicSchema(target);
        result.tables = copyClinicTables(source.db(), target, progress);
        transaction.commit();
    } catch (const DatabaseError& e) {
        removeDatabaseFile(temporary);
        result.error = failedText(e.message());
        result.tables.clear();
        return result;
    }
    QStringList problems;
    try {
        Database written = Database::openReadOnly(temporary);
        problems = checkClinicDatabase(written, IntegrityCheck::Quick);
    } catch (const DatabaseError& e) {
        problems << e.message();
    }
    if (!problems.isEmpty()) {
        removeDatabaseFile(temporary);
        result.error = QStringLiteral("复制出的文件未通过检查，没有留下：\n%1").arg(problems.mid(0, 10).join('\n'));
        result.tables.clear();
        return result;
    }
    const QString error = replaceExisting ? replaceInPlace(temporary, path) : linkInPlace(temporary, path);
    if (!error.isEmpty()) {
        removeDatabaseFile(temporary);
        result.error = failedText(error);
        result.tables.clear();
    }
    return result;
}

TransferResult CopyClinic(const QString& from, const QString& to, const TransferProgress& progress)
{
    TransferResult result;
    if (!Database::isServerLocation(from) && !QFileInfo::exists(from)) {
        result.error = QStringLiteral("来源数据库文件不存在：%1").arg(QDir::toNativeSeparators(from));
        return result;
    }
    result.error = targetNotEmptyProblem(to);
    if (!result.ok())
        return result;
    if (!Database::isServerLocation(to))
        return writeClinicFile(from, to, progress);
    try {
        SourceClinic source(from);
        Database target = Database::create(to);
        // The schema, every row and the comparison commit together, or nothing does.
        Transaction transaction(target);
        createClinicSchema(target);
        const QStringList unfit = target.serverProblems();
        if (!unfit.isEmpty())
            throw DatabaseError(unfit.join(QLatin1Char('\n')));
        result.tables = copyClinicTables(source.db(), target, progress);
        transaction.commit();
        gatherStatistics(target);
    } catch (const DatabaseError& e) {
        result.error = failedText(e.message());
        result.tables.clear();
    }
    return result;
}

TransferResult replaceServerClinic(const QString& backupPath, const QString& location, const TransferProgress& progress)
{
    TransferResult result;
    try {
        SourceClinic source(backupPath);
        Database target = Database::open(location);
        refuseWithoutOwnership(target);
        Transaction transaction(target);
        const QStringList present = clinicTablesPresent(target);
        // A setval is never undone by a rollback, but RESTART IDENTITY
        // gives each table's counter a new home that lives and dies with
        // this transaction: the counters set after the copy change with the
        // rows, or not at all when the restore fails or is killed.
        if (!present.isEmpty())
            target.execScript(
                QStringLiteral("TRUNCATE %1 RESTART IDENTITY").arg(present.join(QStringLiteral(", "))));
        result.tables = copyClinicTables(source.db(), target, progress);
        markRestored(target);
        transaction.commit();
        gatherStatistics(target);
    } catch (const DatabaseError& e) {
        result.error = e.message();
        result.tables.clear();
    }
    return result;
}

QString comparisonLines(const QList<TableComparison>& tables)
{
    QString text;
    for (const TableComparison& table : tables)
        text += QStringLiteral("%1　%2 行　校验值 %3…　相同\n")
                    .arg(table.table)
                    .arg(table.rows)
                    .arg(QString::fromLatin1(table.checksum.left(16)));
    return text;
}

} // namespace clinic
