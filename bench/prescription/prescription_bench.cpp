// Writing a 60-line prescription on a large clinic database (a program, not
// a test):
//
//   mazurel-admin demo-db big.db --scale ten-years
//   prescription_bench big.db [RUNS]
//
// Works on a copy of the file (the saves and deductions write). DATABASE
// may be a server's database (postgresql://…): the bench then writes into
// it, so give it a copy made for the purpose. Prints the
// median of RUNS runs (30 unless given) of: re-evaluating every line after a
// change of 剂数, ValidateLines + PricePrescription, SaveToHistory,
// DeductStock, and an input code with Enter up to the filled line.

#include "clinic/lines/LineFields.h"
#include "clinic/prescription/LineOps.h"
#include "clinic/lines/DrugLookup.h"
#include "clinic/prescription/PrescriptionLineSet.h"
#include "clinic/prescription/SaveOps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The median time of step(i); prepare(i) and finish(i), around it, are not timed.
double medianMs(int runs, const std::function<void(int)>& step, const std::function<void(int)>& prepare = {},
    const std::function<void(int)>& finish = {})
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare(i);
        QElapsedTimer timer;
        timer.start();
        step(i);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (finish)
            finish(i);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char* what, double ms, double limit)
{
    std::printf("%-48s %8.3f ms  (limit %g ms)%s\n", what, ms, limit, ms <= limit ? "" : "  TOO SLOW");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: prescription_bench DATABASE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 30;
    QTemporaryDir dir;
    const QString given = QString::fromLocal8Bit(argv[1]);
    const bool server = Database::isServerLocation(given);
    const QString path = server ? given : dir.filePath(QStringLiteral("bench.db"));
    if (!server && !QFile::copy(given, path)) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    Database db = Database::open(path);
    std::printf("drugs %lld, prescriptions %lld, lines %lld; %d runs each\n",
        db.scalar("select count(*) from 药品表").toLongLong(),
        db.scalar("select count(*) from 药方主表 where 单据号 is not null").toLongLong(),
        db.scalar("select count(*) from 药方从表").toLongLong(), runs);

    // Sixty different drugs in stock, spread over the catalogue.
    const RowSet drugs = db.query(QStringLiteral(
        "select 药品名, 规格, 单位, 输入码 from 药品表 where ID in (select min(ID) from 药品表 where 库存量 > 0"
        " group by 药品名, 规格, 单位) and ID % 50 = 7 limit 60"));
    QList<LineFields> fields;
    QStringList codes;
    for (const Row& drug : drugs.rows) {
        fields << LineFields{drug.text("药品名"), drug.text("规格"), QStringLiteral("10"), drug.text("单位")};
        codes << drug.text("输入码");
    }
    PrescriptionLineSet set(db);
    appendPrescriptionLines(set.rows(), fields);
    std::printf("a prescription of %d lines\n\n", set.rows().rowCount());

    report("剂数 changed: every line re-evaluated", medianMs(runs, [&](int i) { set.setDoses(2 + i % 2); }), 20);

    const QList<PrescriptionLine> lines = set.lines();
    QString message;
    report("ValidateLines + PricePrescription",
        medianMs(runs,
            [&](int) {
                message = ValidateLines(lines).message;
                PricePrescription(lines, 3, Decimal4::fromInteger(5), Decimal4());
            }),
        5);
    if (!message.isEmpty())
        std::printf("  (the check said: %s)\n", qPrintable(message));

    PrescriptionHeader header;
    header.patientName = QStringLiteral("测试");
    header.date = QStringLiteral("2026-12-12 10:00");
    header.documentNumber = QStringLiteral("C20261212100000");
    header.doses = 3;
    bool saved = true;
    report("SaveToHistory", medianMs(runs, [&](int) { saved = SaveToHistory(db, header, lines).ok && saved; }), 50);
    bool deducted = true;
    report("DeductStock", medianMs(runs, [&](int) { deducted = DeductStock(db, lines, 1).ok && deducted; }), 50);

    DataSet& rows = set.rows();
    int filled = 0;
    report("input code + Enter to the filled line",
        medianMs(
            runs,
            [&](int) {
                const QList<InputCodeMatch> found = LookupInputCode(db, rows.text(LineColumn::Name));
                if (!found.isEmpty()) {
                    fillLineFromDrug(rows, found.first());
                    ++filled;
                }
            },
            [&](int i) { // the code typed into a new line
                rows.append();
                rows.setValue(LineColumn::Name, codes[i % codes.size()]);
            },
            [&](int) { rows.cancel(); }),
        20);
    std::printf("\nsaves %s, deductions %s, %d of %d lookups found a drug\n", saved ? "ok" : "FAILED",
        deducted ? "ok" : "FAILED", filled, runs);
    return 0;
}
