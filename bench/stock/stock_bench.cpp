// Times the stock operations a dispensary feels, on a copy of a clinic
// database (the ten-year demo one): posting a 40-line delivery, reversing
// it, the ledger search for one drug, and the whole-ledger check.
//
//   stock_bench DB [runs] [drug]   (drug: the ledger search's 药品名, 炙甘草 unless given)
//
// Or, reading only, the stock reminder shown after login (both lists) on a
// file or a server's database, as of a day (2026-12-01 unless given):
//
//   stock_bench --reminder DB [yyyy-mm-dd] [runs]
#include "clinic/queries/QueryBuilders.h"
#include "clinic/stock/ReceivingOps.h"
#include "clinic/stock/StocktakeOps.h"
#include "platform/db/PackedRows.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <algorithm>

namespace {

// Sorts its own copy of the times and takes the middle one; with an even count that is the upper
// of the two middle values (four sorted times 1, 2, 3, 4 give values[2] = 3), and an empty list
// gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        out << "usage: stock_bench DB [runs]\n";
        return 2;
    }
    // The reminder mode needs a database after the flag; "--reminder" given alone falls through to
    // the timing mode below and is treated as the database path.
    if (args[1] == QLatin1String("--reminder") && args.size() >= 3) {
        Database db = Database::openReadOnly(args[2]);
        const QDate today = QDate::fromString(args.value(3, QStringLiteral("2026-12-01")), Qt::ISODate);
        QList<double> times;
        StockReminder reminder;
        // The run count defaults to 5; text that is not a number reads as 0, so nothing is timed
        // and the median printed is 0.
        for (int i = 0; i < args.value(4, QStringLiteral("5")).toInt(); ++i) {
            QElapsedTimer timer;
            timer.start();
            reminder = loadStockReminder(db, today);
            times << timer.nsecsElapsed() / 1e6;
        }
        out << QStringLiteral("stock reminder as of %1: %2 drugs short, %3 batches on the shelf near or past their end;"
                              " median %4 ms\n")
                   .arg(today.toString(Qt::ISODate))
                   .arg(reminder.lowStock.size())
                   .arg(reminder.expiring.size())
                   .arg(median(times), 0, 'f', 1);
        return 0;
    }
    // Runs default to 20, used by both the posting loop and the search loop.
    const int runs = args.value(2, QStringLiteral("20")).toInt();
    // The writes go to a copy beside the given file, so the original is never posted to; a copy
    // left from an earlier run is removed first because QFile::copy will not overwrite.
    const QString copy = args[1] + QStringLiteral(".stock-bench");
    QFile::remove(copy);
    if (!QFile::copy(args[1], copy)) {
        out << "cannot copy " << args[1] << '\n';
        return 1;
    }
    Database db = Database::open(copy);
    // The first 40 drugs by ID make up the delivery, so a database with fewer drugs gives a
    // shorter one.
    const RowSet drugs = db.query(QStringLiteral("select ID, 药品名, 规格, 单位 from 药品表 order by ID limit 40"));
    Receipt receipt{QStringLiteral("康美药业"), QStringLiteral("2026-12-01"), QStringLiteral("S1"), {}};
    for (const Row& drug : drugs.rows) {
        ReceiptLine line;
        line.drugId = drug.value(QStringLiteral("ID")).toLongLong();
        line.name = drug.text(QStringLiteral("药品名"));
        line.quantity = Decimal4::fromInteger(500);
        line.price = Decimal4::fromInteger(1);
        line.batch = QStringLiteral("B1");
        line.expiry = QStringLiteral("2028-12-01");
        receipt.lines << line;
    }
    QList<double> post, reverse, search;
    qint64 rows = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        // The reversal is timed separately, right after the posting it undoes, using the id the
        // posting returned.
        const StockResult posted = PostReceipt(db, receipt, {QStringLiteral("bench"), {}});
        post << timer.nsecsElapsed() / 1e6;
        timer.restart();
        const StockResult reversed = ReverseReceipt(db, posted.id, {QStringLiteral("bench"), {}});
        reverse << timer.nsecsElapsed() / 1e6;
        // Failure is checked only after both calls are timed, so a failed posting is still
        // followed by a reversal attempt before the program stops.
        if (!posted.ok || !reversed.ok) {
            out << posted.message << reversed.message << '\n';
            return 1;
        }
    }
    const QString drugName = args.value(3, QStringLiteral("炙甘草"));
    const QString sql = BuildStockLedgerQuery({{QStringLiteral("药品名"), drugName}});
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Each run prepares the statement afresh and reads every row, so the time covers both.
        Statement statement(db, sql);
        rows = PackedRows::read(statement).rowCount();
        search << timer.nsecsElapsed() / 1e6;
    }
    QElapsedTimer timer;
    timer.start();
    // The whole-ledger check runs once and is not part of the median.
    const int mismatches = int(findStockMismatches(db).size());
    const double check = timer.nsecsElapsed() / 1e6;
    out << QStringLiteral("40-line delivery posted: median %1 ms\n").arg(median(post), 0, 'f', 2)
        << QStringLiteral("the same reversed:       median %1 ms\n").arg(median(reverse), 0, 'f', 2)
        << QStringLiteral("ledger search %1 (%2 rows): median %3 ms\n")
               .arg(drugName)
               .arg(rows)
               .arg(median(search), 0, 'f', 2)
        << QStringLiteral("whole-ledger check: %1 ms, %2 drugs not adding up\n").arg(check, 0, 'f', 0).arg(mismatches);
    // Putting an in-memory database in db means the copy is no longer held open by db when its
    // files are removed, including the -wal and -shm files SQLite keeps beside it.
    db = Database::openInMemory();
    QFile::remove(copy);
    QFile::remove(copy + QStringLiteral("-wal"));
    QFile::remove(copy + QStringLiteral("-shm"));
    return 0;
}
