/*
 * Holds two stock commands. check-stock opens the clinic file read-only and lists each drug whose
 * ledger sum differs from its 库存量. receive reads its options and checks the date and both paths,
 * then reads the CSV into lines and posts them as one receipt through PostReceipt. Both refuse a
 * location that is no clinic file before opening it, and both use status 2 for usage errors and 1
 * for any other failure.
 */
#include "clinic/admin/StockCommands.h"

#include "clinic/common/PrivateFiles.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/stock/ReceivingOps.h"
#include "platform/text/SpreadsheetText.h"

#include <QDate>
#include <QFile>

int runCheckStock(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 2) {
        err << "用法：mazurel-admin check-stock DB\n";
        return 2;
    }
    if (const QString notClinic = notAClinicFileText(args[1]); !notClinic.isEmpty()) {
        err << notClinic << '\n';
        return 1;
    }
    try {
        Database db = Database::openReadOnly(args[1]);
        // A database without the 库存流水 table has no columns for it, which ends with status 1 and a
        // hint rather than an empty list.
        if (db.tableColumns(QStringLiteral("库存流水")).isEmpty()) {
            err << "这个数据库还没有库存流水（用 Mazurel 打开一次就会建立）：" << args[1] << '\n';
            return 1;
        }
        const QList<StockMismatch> mismatches = findStockMismatches(db);
        for (const StockMismatch& m : mismatches)
            out << m.drugId << '\t' << spreadsheetSafeText(m.name) << '\t' << spreadsheetSafeText(m.grade) << '\t' << "库存量 " << m.stock.toString() << '\t'
                << "流水合计 " << m.ledgerSum.toString() << '\n';
        // Any mismatch makes the status 1, with the count on err.
        if (!mismatches.isEmpty()) {
            err << mismatches.size() << " 种药品的库存流水与库存量不符。\n";
            return 1;
        }
        out << "库存流水与库存量全部相符。\n";
        return 0;
    } catch (const DatabaseError& e) {
        err << e.message() << '\n';
        return 1;
    }
}

int runReceive(const QStringList& args, const QDate& today, QTextStream& out, QTextStream& err)
{
    const QString usage = QStringLiteral("用法：mazurel-admin receive DB FILE.csv [--supplier 供应商] [--date yyyy-mm-dd]"
                                         " [--note 送货单号] [--again]\n");
    if (args.size() < 3) {
        err << usage;
        return 2;
    }
    Receipt receipt;
    // The date defaults to today and is checked like a given one.
    receipt.date = today.toString(Qt::ISODate);
    // Options follow the two paths in any order. --again takes no value and the others need one,
    // so a trailing --note is a usage error. A repeated option keeps its last value.
    for (int i = 3; i < args.size(); ++i) {
        const QString& option = args[i];
        if (option == QLatin1String("--again")) {
            receipt.again = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            err << usage;
            return 2;
        }
        const QString& value = args[++i];
        if (option == QLatin1String("--supplier"))
            receipt.supplier = value;
        else if (option == QLatin1String("--date"))
            receipt.date = value;
        else if (option == QLatin1String("--note"))
            receipt.noteNumber = value;
        else {
            err << usage;
            return 2;
        }
    }
    if (!isIsoDate(receipt.date)) {
        err << "日期必须写成 yyyy-mm-dd：" << receipt.date << '\n';
        return 2;
    }
    // Neither is opened when it is no clinic file or no file at all: a FIFO
    // given for the list would be read until some other program wrote to it.
    for (const QString& notUsable : {notAClinicFileText(args[1]), notAFileText(args[2], QStringLiteral("CSV 文件"))})
        if (!notUsable.isEmpty()) {
            err << notUsable << "\n没有入库任何药品。\n";
            return 1;
        }
    QFile file(args[2]);
    // Opened without text mode; readReceiptCsv gets all the bytes at once.
    if (!file.open(QIODevice::ReadOnly)) {
        err << "读不了文件 " << args[2] << "：" << file.errorString() << '\n';
        return 1;
    }
    try {
        Database db = openClinicDatabase(args[1]);
        const ReceiptImport read = readReceiptCsv(db, file.readAll());
        // Any error in the list posts nothing.
        if (!read.error.isEmpty()) {
            err << args[2] << "：" << read.error << "\n没有入库任何药品。\n";
            return 1;
        }
        receipt.lines = read.lines;
        const StockResult posted = PostReceipt(db, receipt, {QStringLiteral("mazurel-admin"), {}});
        if (!posted.ok) {
            err << posted.message << '\n';
            // The --again hint is added only when --again was not given and an earlier receipt of
            // this supplier and note exists.
            if (!receipt.again && !earlierReceiptText(db, receipt.supplier, receipt.noteNumber).isEmpty())
                err << "没有入库任何药品。确是另一批货时，加上 --again 再入库。\n";
            return 1;
        }
        out << posted.message << " 进货单 ID " << posted.id << '\n';
        return 0;
    } catch (const DatabaseError& e) {
        err << e.message() << '\n';
        return 1;
    }
}
