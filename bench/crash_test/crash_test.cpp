// Crash injection: a child process runs the clinic's real saves in a loop on
// a copy of a clinic database and is killed with SIGKILL at random moments.
// After each kill the database must be whole:
//   - the integrity and schema checks of `mazurel-admin check-db` find nothing;
//   - no 药方从表 row points at a missing 药方主表 row (none more than before);
//   - every prescription the child saved has all of its 30 lines, and every
//     save it reported done is there;
//   - each drug's stock equals its starting stock less the deductions the
//     child completed (the one in flight at the kill: all of it or none);
//   - each drug's 说明 is the last drug save completed or the one in flight;
//   - the test record's 主诉 likewise;
//   - every template whose line text the child converted has all of its
//     lines, and one in flight at the kill has all of them or none.
//
//   crash_test [--kills N] [--db PATH] [--work DIR] [--seed N] [--max-delay MS]
//              [--full-check-every N]
//   crash_test --two-programs SECONDS [--db PATH] [--work DIR] [--seed N]
//     --db PATH   a clinic database to copy (say, the ten-year demo database
//                 made by `mazurel-admin demo-db PATH --scale ten-years`);
//                 without it a small fresh database is made. A server's
//                 database (postgresql://…) is copied into a scratch
//                 database on the same server, dropped at the end unless a
//                 fault keeps it (no connection to the source may be open
//                 while it is copied)
//     --kills N   how many times the child is killed (default 1000)
//     --full-check-every N
//                 the engine's full integrity check (that of `mazurel-admin
//                 check-db`) after every Nth kill and after the last; the
//                 other kills get the quick check (every page and record,
//                 indexes not compared with their tables). Default 1: the
//                 full check after every kill, which takes seconds on a
//                 ten-year database.
//   --two-programs SECONDS
//               instead of killing: two programs save, deduct and save
//               drugs on the same drugs at once for that long; no deduction
//               may be lost or doubled and neither may see a failure
//               ("database is locked" included); waits for the other
//               program's lock are counted (a busy handler that counts and
//               waits as the usual busy timeout does)
//   Prints the figures and exits 1 on the first fault.
//
// The child is this program run with --child; it prints "ready" once the
// database is open and writes what it begins and completes to a log file
// (plain writes survive SIGKILL, only a power cut could lose them).
#include "clinic/db/ClinicSchema.h"
#include "clinic/library/LineText.h"
#include "clinic/prescription/LineOps.h"
#include "clinic/prescription/SaveOps.h"
#include "clinic/stock/StockLedger.h"
#include "clinic/records/RecordOps.h"
#include "platform/data/DataSet.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Counts the lines whose 药方主表ID names no prescription. A file looks a
// "not in" subquery up in a temporary index; a server re-reads it for every
// line once it no longer fits in memory (on ten years of lines that never
// ends), so a server is given the anti-join it hashes.
QString allOrphanLinesSql(const Database& db)
{
    if (db.isServer())
        return QStringLiteral("select count(*) from 药方从表 b where b.药方主表ID is not null and not exists "
                              "(select 1 from 药方主表 a where cast(a.ID as text) = b.药方主表ID)");
    return QStringLiteral(
        "select count(*) from 药方从表 where 药方主表ID not in (select cast(ID as text) from 药方主表)");
}

constexpr int kLinesPerPrescription = 30;
const QString kPatient = QStringLiteral("断电测试");
const QString kRecordNumber = QStringLiteral("K断电测试");
const QString kTemplatePrefix = QStringLiteral("断电模板");
// The line text of the templates the child converts: 12 items, parenthesised
// grades, full-width bars and a decimal quantity among them.
const QString kLineText = QStringLiteral(
    "黄芪30克|附子(制)10g|当归（酒洗）12克｜白术15克|防风6克|甘草3克|川芎9克|白芍12克|熟地黄15克|茯苓12克|人参(红)4.5克|陈皮6克");
constexpr int kTemplateLines = 12;

// Waits for another program's lock as the usual busy timeout does (short
// sleeps, growing, up to 5 s in all) and counts the statements that waited.
struct BusyCount
{
    int waits = 0;    // times a statement found the file locked
    int waitedMs = 0; // the time spent waiting
};
int countingBusyHandler(void* data, int tries)
{
    auto* busy = static_cast<BusyCount*>(data);
    static thread_local int spentMs = 0;
    if (tries == 0) {
        ++busy->waits;
        spentMs = 0;
    }
    if (spentMs >= Database::kDefaultBusyTimeoutMs)
        return 0;
    const int delay = std::min(1 + tries * 2, 25);
    QThread::msleep(delay);
    spentMs += delay;
    busy->waitedMs += delay;
    return 1;
}

struct Drug
{
    qint64 id = 0;
    QString name, grade, unit;
};

QList<Drug> readDrugs(const QString& file)
{
    QList<Drug> drugs;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return drugs;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QStringList parts = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (parts.size() == 4)
            drugs << Drug{parts[0].toLongLong(), parts[1], parts[2], parts[3]};
    }
    return drugs;
}

// ---- the child ----

// Runs until killed, or for `forMs` milliseconds when that is positive.
int runChild(const QString& dbPath, const QString& drugFile, const QString& logPath, quint64 seed, qint64 forMs)
{
    QElapsedTimer clock;
    clock.start();
    const QList<Drug> drugs = readDrugs(drugFile);
    QFile log(logPath);
    if (drugs.size() < kLinesPerPrescription || !log.open(QIODevice::Append | QIODevice::Unbuffered))
        return 2;
    auto note = [&](const QString& text) { log.write((text + QLatin1Char('\n')).toUtf8()); };
    // A save the other program's save overtook between the read and the
    // write is refused as stale (X), as a window would refuse it; it writes
    // nothing, so it is no fault.
    auto postUnlessStale = [&](DataSet& set, const QString& tag) {
        try {
            set.post();
            return true;
        } catch (const DatabaseError& e) {
            if (e.message() != staleRowMessage())
                throw;
            note(QStringLiteral("X ") + tag);
            return false;
        }
    };
    Database db = openClinicDatabase(dbPath);
    BusyCount busy;
    // On a file, waits for the other program's lock are counted; a server
    // makes a writer wait for a row, not the whole database, and does not say.
    if (db.handle())
        sqlite3_busy_handler(db.handle(), &countingBusyHandler, &busy);
    const QString recordId
        = db.scalar(QStringLiteral("select ID from 病历表 where 病历编号 = ?"), {kRecordNumber}).toString();
    std::printf("ready\n");
    std::fflush(stdout);
    QRandomGenerator rng(seed);
    for (int k = 0; forMs <= 0 || clock.elapsed() < forMs; ++k) {
        const QString tag = QStringLiteral("%1-%2").arg(seed).arg(k);
        // 30 distinct drugs, 0.5 g steps, 1 to 7 doses.
        QList<PrescriptionLine> lines;
        QList<int> picked;
        while (picked.size() < kLinesPerPrescription) {
            const int i = int(rng.bounded(drugs.size()));
            if (!picked.contains(i))
                picked << i;
        }
        for (int i : picked) {
            PrescriptionLine line;
            line.name = drugs[i].name;
            line.grade = drugs[i].grade;
            line.unit = drugs[i].unit;
            line.quantity = Decimal4::fromRaw(qint64(1 + rng.bounded(60)) * 5000);
            line.price = Decimal4::fromRaw(qint64(rng.bounded(100000)));
            line.subtotal = line.quantity * line.price;
            lines << line;
        }
        const int doses = 1 + int(rng.bounded(7));
        switch (rng.bounded(5)) {
        case 0: {
            PrescriptionHeader header;
            header.patientName = kPatient;
            header.documentNumber = QStringLiteral("K") + tag;
            header.date = QStringLiteral("2026-12-01 09:00");
            header.doses = doses;
            note(QStringLiteral("S ") + tag);
            const SaveResult r = SaveToHistory(db, header, lines);
            note((r.ok ? QStringLiteral("s ") : QStringLiteral("F ")) + tag + QLatin1Char(' ') + r.message);
            break;
        }
        case 1: {
            QStringList amounts;
            for (const PrescriptionLine& line : lines)
                amounts << QStringLiteral("%1=%2")
                               .arg(findStockRow(db, line)->id)
                               .arg((line.quantity * Decimal4::fromInteger(doses)).raw());
            note(QStringLiteral("D ") + tag + QLatin1Char(' ') + amounts.join(QLatin1Char(',')));
            const SaveResult r = DeductStock(db, lines, doses);
            note((r.ok ? QStringLiteral("d ") : QStringLiteral("F ")) + tag + QLatin1Char(' ') + r.message);
            break;
        }
        case 3: {
            // The record saved as the record window saves it.
            DataSet set;
            set.openForEditing(
                db, QStringLiteral("select * from 病历表 where ID = %1").arg(recordId), QStringLiteral("病历表"));
            note(QStringLiteral("R ") + tag);
            set.edit();
            set.setValue(QStringLiteral("主诉"), QStringLiteral("改") + tag);
            set.setValue(QStringLiteral("复诊记录"), QStringLiteral("复诊") + tag);
            const QString problem = checkRecordTexts(set);
            if (!problem.isEmpty()) {
                note(QStringLiteral("F ") + tag + QLatin1Char(' ') + problem);
                break;
            }
            if (postUnlessStale(set, tag))
                note(QStringLiteral("r ") + tag);
            break;
        }
        case 4: {
            // A template kept as line text, converted to its lines.
            const QString id = QString::number(
                db.insertReturningId(QStringLiteral("insert into 药方主表 (类别ID, 药方名, 说明2) values ('3', ?, ?)"),
                    {kTemplatePrefix + tag, kLineText}));
            note(QStringLiteral("T ") + tag);
            const int written = ConvertTemplateLineText(db, id, kLineText);
            note((written == kTemplateLines ? QStringLiteral("t ") : QStringLiteral("F ")) + tag
                + QStringLiteral(" %1 lines").arg(written));
            break;
        }
        default: {
            // A drug saved as the drug window saves it: a list opened for
            // editing, two fields changed, the row posted.
            const Drug& drug = drugs[int(rng.bounded(drugs.size()))];
            DataSet set;
            set.openForEditing(
                db, QStringLiteral("select * from 药品表 where ID = %1").arg(drug.id), QStringLiteral("药品表"));
            note(QStringLiteral("G %1 %2").arg(tag).arg(drug.id));
            set.edit();
            set.setValue(QStringLiteral("说明"), QStringLiteral("改") + tag);
            set.setValue(QStringLiteral("卖出单价"), double(rng.bounded(1000)) / 10.0);
            if (postUnlessStale(set, tag))
                note(QStringLiteral("g ") + tag);
            break;
        }
        }
    }
    note(QStringLiteral("W %1 %2").arg(busy.waits).arg(busy.waitedMs));
    return 0;
}

// ---- the parent ----

struct Expectations
{
    QHash<qint64, Decimal4> stockStart;     // by drug ID
    QHash<qint64, Decimal4> deducted;       // completed deductions
    QSet<QString> savedDone;                // prescriptions reported saved
    QHash<qint64, QString> descriptionDone; // last completed drug save
    QString recordDone;                     // 主诉 of the last completed record save
    QSet<QString> convertedDone;            // templates whose conversion completed
    IntegrityCheck depth = IntegrityCheck::Full;
    qint64 orphansBefore = 0;
    qint64 lastLineBefore = 0;     // 药方从表's highest ID at the start
    bool checkDescriptions = true; // not with two writers: their order is unknown
    qsizetype logOffset = 0;
    // figures
    int saves = 0, deductions = 0, drugSaves = 0, recordSaves = 0, conversions = 0, inFlightApplied = 0,
        inFlightLost = 0;
    int waits = 0, waitedMs = 0, failures = 0, staleRefusals = 0; // two programs
};

QString checkAfterKill(const QString& dbPath, const QString& logPath, Expectations& e)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("no log");
    log.seek(e.logOffset);
    const QByteArray fresh = log.readAll();
    e.logOffset += fresh.size();
    // What was begun and not completed when the child died (at most one).
    QString pendingSave, pendingDrug, pendingDrugDescription, pendingRecord, pendingTemplate;
    QHash<qint64, Decimal4> pendingDeduction;
    bool deductionPending = false;
    for (const QByteArray& raw : fresh.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char(' '));
        const QString kind = f[0];
        if (kind == QLatin1String("F")) {
            ++e.failures;
            return QStringLiteral("a save failed in the child: ") + line;
        }
        if (kind == QLatin1String("W")) {
            e.waits += f.value(1).toInt();
            e.waitedMs += f.value(2).toInt();
        } else if (kind == QLatin1String("R")) {
            pendingRecord = QStringLiteral("改") + f[1];
        } else if (kind == QLatin1String("r")) {
            e.recordDone = pendingRecord;
            pendingRecord.clear();
            ++e.recordSaves;
        } else if (kind == QLatin1String("T")) {
            pendingTemplate = f[1];
        } else if (kind == QLatin1String("t")) {
            e.convertedDone.insert(f[1]);
            pendingTemplate.clear();
            ++e.conversions;
        } else if (kind == QLatin1String("S")) {
            pendingSave = f[1];
        } else if (kind == QLatin1String("s")) {
            e.savedDone.insert(f[1]);
            pendingSave.clear();
            ++e.saves;
        } else if (kind == QLatin1String("D")) {
            pendingDeduction.clear();
            for (const QString& pair : f.value(2).split(QLatin1Char(','), Qt::SkipEmptyParts))
                pendingDeduction[pair.section(QLatin1Char('='), 0, 0).toLongLong()]
                    += Decimal4::fromRaw(pair.section(QLatin1Char('='), 1).toLongLong());
            deductionPending = true;
        } else if (kind == QLatin1String("d")) {
            for (auto it = pendingDeduction.cbegin(); it != pendingDeduction.cend(); ++it)
                e.deducted[it.key()] += it.value();
            deductionPending = false;
            ++e.deductions;
        } else if (kind == QLatin1String("X")) {
            pendingRecord.clear();
            pendingDrug.clear();
            ++e.staleRefusals;
        } else if (kind == QLatin1String("G")) {
            pendingDrug = f[2];
            pendingDrugDescription = QStringLiteral("改") + f[1];
        } else if (kind == QLatin1String("g")) {
            e.descriptionDone[pendingDrug.toLongLong()] = pendingDrugDescription;
            pendingDrug.clear();
            ++e.drugSaves;
        }
    }

    Database db = Database::open(dbPath);
    // The checks read the whole file: mapped, its pages are not copied.
    if (!db.isServer())
        db.query(QStringLiteral("PRAGMA mmap_size = 1000000000"));
    const QStringList problems = checkClinicDatabase(db, e.depth);
    if (!problems.isEmpty())
        return QStringLiteral("check-db: ") + problems.join(QStringLiteral("; "));
    // The child never deletes: lines that lost their master can only be
    // lines it wrote. All lines are counted along with the full check.
    const qint64 orphans = e.depth == IntegrityCheck::Full
        ? db.scalar(allOrphanLinesSql(db)).toLongLong() - e.orphansBefore
        : db.scalar(QStringLiteral(
                        "select count(*) from 药方从表 b where b.ID > ? and not exists (select 1 from 药方主表 a "
                        "where a.ID = cast(b.药方主表ID as integer) and cast(a.ID as text) = b.药方主表ID)"),
                {e.lastLineBefore})
              .toLongLong();
    if (orphans != 0)
        return QStringLiteral("%1 lines point at a missing prescription").arg(orphans);

    // Prescriptions: each complete, the completed ones all there.
    const RowSet saved = db.query(
        QStringLiteral(
            "select a.单据号 as no, (select count(*) from 药方从表 b where b.药方主表ID = cast(a.ID as text)) as n"
            " from 药方主表 a where a.姓名 = ?"),
        {kPatient});
    QSet<QString> present;
    for (const Row& row : saved.rows) {
        const QString tag = row.text(QStringLiteral("no")).mid(1);
        if (row.integer(QStringLiteral("n")) != kLinesPerPrescription)
            return QStringLiteral("prescription %1 has %2 lines").arg(tag).arg(row.integer(QStringLiteral("n")));
        if (!e.savedDone.contains(tag) && tag != pendingSave)
            return QStringLiteral("prescription %1 was never saved").arg(tag);
        present.insert(tag);
    }
    for (const QString& tag : e.savedDone)
        if (!present.contains(tag))
            return QStringLiteral("saved prescription %1 is missing").arg(tag);
    if (!pendingSave.isEmpty() && present.contains(pendingSave)) {
        e.savedDone.insert(pendingSave);
        ++e.saves;
    }

    // Stock: start less completed, and the one in flight whole or not at all.
    QHash<qint64, Decimal4> stock;
    for (const Row& row : db.query(QStringLiteral("select ID, 库存量 from 药品表")).rows)
        stock[row.integer(QStringLiteral("ID"))] = Decimal4::fromDouble(row.value(QStringLiteral("库存量")).toDouble());
    auto matches = [&](bool withPending) {
        for (auto it = e.stockStart.cbegin(); it != e.stockStart.cend(); ++it) {
            Decimal4 expected = it.value() - e.deducted.value(it.key());
            if (withPending)
                expected -= pendingDeduction.value(it.key());
            if (stock.value(it.key()) != expected)
                return false;
        }
        return true;
    };
    if (matches(false)) {
        if (deductionPending)
            ++e.inFlightLost;
    } else if (deductionPending && matches(true)) {
        for (auto it = pendingDeduction.cbegin(); it != pendingDeduction.cend(); ++it)
            e.deducted[it.key()] += it.value();
        ++e.deductions;
        ++e.inFlightApplied;
    } else {
        return QStringLiteral("stock figures differ from the completed deductions");
    }
    // The stock ledger: every deduction wrote its rows with it, or none.
    if (!findStockMismatches(db).isEmpty())
        return QStringLiteral("a drug's stock ledger does not add up to its stock");

    // Templates: converted whole; the one in flight whole or untouched.
    const RowSet templates = db.query(
        QStringLiteral(
            "select a.药方名 as name, (select count(*) from 药方从表 b where b.药方主表ID = cast(a.ID as text)) as n"
            " from 药方主表 a where a.药方名 like ? and a.单据号 is null"),
        {kTemplatePrefix + QLatin1Char('%')});
    QSet<QString> converted;
    for (const Row& row : templates.rows) {
        const QString tag = row.text(QStringLiteral("name")).mid(kTemplatePrefix.size());
        const qint64 n = row.integer(QStringLiteral("n"));
        if (n != 0 && n != kTemplateLines)
            return QStringLiteral("template %1 has %2 lines").arg(tag).arg(n);
        if (n == 0 && e.convertedDone.contains(tag))
            return QStringLiteral("converted template %1 has no lines").arg(tag);
        if (n == kTemplateLines)
            converted.insert(tag);
    }
    for (const QString& tag : e.convertedDone)
        if (!converted.contains(tag))
            return QStringLiteral("converted template %1 is missing").arg(tag);
    if (!pendingTemplate.isEmpty() && converted.contains(pendingTemplate)) {
        e.convertedDone.insert(pendingTemplate);
        ++e.conversions;
    }

    // Drug and record saves: the last completed or the one in flight.
    if (!e.checkDescriptions)
        return QString();
    const QString complaint
        = db.scalar(QStringLiteral("select 主诉 from 病历表 where 病历编号 = ?"), {kRecordNumber}).toString();
    if (complaint != e.recordDone) {
        if (pendingRecord.isEmpty() || complaint != pendingRecord)
            return QStringLiteral("the record reads %1, expected %2").arg(complaint, e.recordDone);
        e.recordDone = complaint;
        ++e.recordSaves;
    }
    for (auto it = e.descriptionDone.cbegin(); it != e.descriptionDone.cend(); ++it) {
        const QString now = db.scalar(QStringLiteral("select 说明 from 药品表 where ID = ?"), {it.key()}).toString();
        if (now != it.value() && !(it.key() == pendingDrug.toLongLong() && now == pendingDrugDescription))
            return QStringLiteral("drug %1 reads %2, expected %3").arg(it.key()).arg(now, it.value());
        if (it.key() == pendingDrug.toLongLong() && now == pendingDrugDescription)
            e.descriptionDone[it.key()] = now;
    }
    if (!pendingDrug.isEmpty() && !e.descriptionDone.contains(pendingDrug.toLongLong())) {
        const QString now
            = db.scalar(QStringLiteral("select 说明 from 药品表 where ID = ?"), {pendingDrug.toLongLong()}).toString();
        if (now == pendingDrugDescription)
            e.descriptionDone[pendingDrug.toLongLong()] = now;
    }
    return QString();
}

// Picks the drugs the child writes: distinct names that find themselves,
// with stock enough that no deduction is ever skipped.
QList<Drug> prepareDrugs(const QString& dbPath, int count)
{
    Database db = openClinicDatabase(dbPath);
    if (db.scalar(QStringLiteral("select count(*) from 药品表")).toInt() < count) {
        Transaction t(db);
        for (int i = 0; i < count; ++i)
            db.execute(
                QStringLiteral(
                    "insert into 药品表 (类别ID, 药品名, 规格, 单位, 卖出单价, 库存量) values ('1', ?, '10g', '克', 1, 0)"),
                {QStringLiteral("试药%1").arg(i, 3, 10, QLatin1Char('0'))});
        t.commit();
    }
    QList<Drug> drugs;
    const RowSet rows = db.query(
        QStringLiteral(
            "select min(ID) as ID, 药品名, 规格, 单位 from 药品表 where coalesce(单位,'') <> '' and coalesce(药品名,'') <> ''"
            " group by 药品名, 规格, 单位 order by min(ID) limit ?"),
        {count});
    Transaction t(db);
    for (const Row& row : rows.rows) {
        Drug d{row.integer(QStringLiteral("ID")), row.text(QStringLiteral("药品名")), row.text(QStringLiteral("规格")),
            row.text(QStringLiteral("单位"))};
        PrescriptionLine line;
        line.name = d.name;
        line.grade = d.grade;
        line.unit = d.unit;
        const std::optional<StockRow> found = findStockRow(db, line);
        if (!found || found->id != d.id)
            continue;
        // Stocked up as the inventory window would, with its ledger row.
        const Decimal4 before
            = valueDecimal(db.scalar(QStringLiteral("select 库存量 from 药品表 where ID = ?"), {d.id}));
        changeStock(db, d.id, Decimal4::fromInteger(1000000) - before, StockChangeKind::Adjustment, QString(),
            {QStringLiteral("crash_test"), {}});
        drugs << d;
    }
    db.execute(QStringLiteral("insert into 病历表 (病历编号, 姓名, 性别, 首诊日期, 主诉) values (?, ?, '男', ?, '')"),
        {kRecordNumber, kPatient, QStringLiteral("2026-12-01 09:00:00")});
    t.commit();
    return drugs;
}

int runParent(const QStringList& args)
{
    auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const int kills = option(QStringLiteral("--kills"), QStringLiteral("1000")).toInt();
    const int maxDelay = option(QStringLiteral("--max-delay"), QStringLiteral("200")).toInt();
    const int fullCheckEvery = std::max(1, option(QStringLiteral("--full-check-every"), QStringLiteral("1")).toInt());
    const quint64 seed = option(QStringLiteral("--seed"), QStringLiteral("1")).toULongLong();
    const QString source = option(QStringLiteral("--db"), QString());
    QString work = option(QStringLiteral("--work"), QString());
    if (work.isEmpty())
        work = QDir::temp().filePath(QStringLiteral("crash_test-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(work);
    const bool server = Database::isServerLocation(source);
    const QString scratch = QStringLiteral("crash_test_%1").arg(QCoreApplication::applicationPid());
    const QString maintenance = server ? Database::serverLocationOf(source, QStringLiteral("postgres")) : QString();
    const QString dbPath
        = server ? Database::serverLocationOf(source, scratch) : QDir(work).filePath(QStringLiteral("OK.db"));
    const QString logPath = QDir(work).filePath(QStringLiteral("child.log"));
    const QString drugFile = QDir(work).filePath(QStringLiteral("drugs.tsv"));
    for (const QString& f : {dbPath, dbPath + QStringLiteral("-wal"), dbPath + QStringLiteral("-shm"), logPath})
        if (!server)
            QFile::remove(f);
    QFile::remove(logPath);
    // The scratch database on a server goes with the run, unless a fault keeps it.
    auto dropScratch = [&] {
        if (!server)
            return;
        Database admin = Database::open(maintenance);
        admin.execScript(QStringLiteral("drop database if exists %1 with (force)").arg(quotedIdentifier(scratch)));
    };
    if (server) {
        Database admin = Database::open(maintenance);
        admin.execScript(QStringLiteral("create database %1 template %2")
                             .arg(quotedIdentifier(scratch), quotedIdentifier(Database::serverDatabaseName(source))));
        std::printf("working in the scratch database %s\n", qPrintable(scratch));
    } else if (source.isEmpty()) {
        createClinicDatabase(dbPath);
    } else {
        Database from = Database::open(source);
        from.execute(QStringLiteral("VACUUM INTO ?"), {dbPath});
    }
    const QList<Drug> drugs = prepareDrugs(dbPath, 120);
    if (drugs.size() < kLinesPerPrescription) {
        std::fprintf(stderr, "too few drugs\n");
        return 2;
    }
    {
        QFile f(drugFile);
        f.open(QIODevice::WriteOnly);
        for (const Drug& d : drugs)
            f.write(QStringLiteral("%1\t%2\t%3\t%4\n").arg(d.id).arg(d.name, d.grade, d.unit).toUtf8());
    }
    Expectations e;
    {
        Database db = Database::open(dbPath);
        for (const Row& row : db.query(QStringLiteral("select ID, 库存量 from 药品表")).rows)
            e.stockStart[row.integer(QStringLiteral("ID"))]
                = Decimal4::fromDouble(row.value(QStringLiteral("库存量")).toDouble());
        e.orphansBefore = db.scalar(allOrphanLinesSql(db)).toLongLong();
        e.lastLineBefore = db.scalar(QStringLiteral("select coalesce(max(ID), 0) from 药方从表")).toLongLong();
        for (const Drug& d : drugs)
            e.descriptionDone[d.id]
                = db.scalar(QStringLiteral("select 说明 from 药品表 where ID = ?"), {d.id}).toString();
    }
    QFile(logPath).open(QIODevice::WriteOnly);

    const int twoProgramsSeconds = option(QStringLiteral("--two-programs"), QStringLiteral("0")).toInt();
    if (twoProgramsSeconds > 0) {
        // Two programs on one file: both save, deduct and save drugs on the
        // same drugs at once; then the stock must equal the start less every
        // deduction either reported, and neither may have seen a failure.
        e.checkDescriptions = false;
        QList<QProcess*> workers;
        QStringList logs;
        for (int w = 0; w < 2; ++w) {
            logs << QDir(work).filePath(QStringLiteral("worker%1.log").arg(w));
            QFile::remove(logs.last());
            auto* p = new QProcess;
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), dbPath, drugFile, logs.last(), QString::number(seed * 10 + w),
                    QString::number(twoProgramsSeconds * 1000)});
            workers << p;
        }
        for (QProcess* p : workers) {
            p->waitForFinished(-1);
            if (p->exitCode() != 0) {
                std::printf("FAULT: a program ended with status %d\n", p->exitCode());
                return 1;
            }
            delete p;
        }
        QFile all(logPath);
        all.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const QString& l : logs) {
            QFile f(l);
            f.open(QIODevice::ReadOnly);
            all.write(f.readAll());
        }
        all.close();
        const QString fault = checkAfterKill(dbPath, logPath, e);
        if (!fault.isEmpty()) {
            std::printf("FAULT with two programs: %s\n(database kept in %s)\n", qPrintable(fault), qPrintable(work));
            return 1;
        }
        std::printf("two programs for %d s: %d operations (%d saves, %d deductions, %d drug saves, %d record saves, "
                    "%d template conversions); %d waits for the other's lock (%.1f s in all), %d failures shown, "
                    "%d edits refused as overtaken by the other's; "
                    "stock equals the start less every deduction\n",
            twoProgramsSeconds, e.saves + e.deductions + e.drugSaves + e.recordSaves + e.conversions, e.saves,
            e.deductions, e.drugSaves, e.recordSaves, e.conversions, e.waits, e.waitedMs / 1000.0, e.failures,
            e.staleRefusals);
        if (option(QStringLiteral("--work"), QString()).isEmpty())
            QDir(work).removeRecursively();
        dropScratch();
        return 0;
    }

    QRandomGenerator rng(seed);
    QElapsedTimer total, checking;
    total.start();
    qint64 checkMs = 0;
    for (int kill = 1; kill <= kills; ++kill) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child"), dbPath, drugFile, logPath, QString::number(seed * 100000 + kill)});
        if (!child.waitForReadyRead(30000)) {
            std::fprintf(stderr, "the child did not start\n");
            return 2;
        }
        QThread::usleep(rng.bounded(maxDelay * 1000 + 1));
        if (child.state() != QProcess::Running) {
            std::fprintf(stderr, "the child ended by itself: %s\n", child.readAll().constData());
            return 1;
        }
        child.kill(); // SIGKILL
        child.waitForFinished(-1);
        checking.start();
        e.depth = kill % fullCheckEvery == 0 || kill == kills ? IntegrityCheck::Full : IntegrityCheck::Quick;
        const QString fault = checkAfterKill(dbPath, logPath, e);
        checkMs += checking.elapsed();
        if (!fault.isEmpty()) {
            std::printf("FAULT after kill %d: %s\n(database kept in %s)\n", kill, qPrintable(fault),
                qPrintable(server ? dbPath : work));
            return 1;
        }
        if (kill % 50 == 0 || kill == kills)
            std::printf("%d kills, 0 faults; %d saves, %d deductions, %d drug saves, %d record saves, %d template "
                        "conversions done (in flight at a kill: %d deductions kept whole, %d dropped whole)\n",
                kill, e.saves, e.deductions, e.drugSaves, e.recordSaves, e.conversions, e.inFlightApplied,
                e.inFlightLost);
        std::fflush(stdout);
    }
    std::printf("%d kills in %.1f s (checks %.1f s; full integrity check after every %d%s), 0 faults\n", kills,
        total.elapsed() / 1000.0, checkMs / 1000.0, fullCheckEvery, fullCheckEvery == 1 ? "" : " and the last");
    if (option(QStringLiteral("--work"), QString()).isEmpty())
        QDir(work).removeRecursively();
    dropScratch();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 6 && args[1] == QLatin1String("--child"))
        return runChild(args[2], args[3], args[4], args[5].toULongLong(), args.value(6).toLongLong());
    return runParent(args);
}
