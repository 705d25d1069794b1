#pragma once

#include "clinic/stock/StockLedger.h"

#include <QList>
#include <QString>

// Receiving deliveries (进货): a delivery is posted whole in one transaction
// and never edited after; it is taken back by a reversing document.

struct ReceiptLine
{
    qint64 drugId = 0;
    QString name; // 药品名, 规格 and 单位 as the drug had them, kept with the line
    QString grade;
    QString unit;
    Decimal4 quantity;
    std::optional<Decimal4> price; // 进价; none leaves 买入单价 as it is
    QString batch;                 // 批号
    QString expiry;                // 有效期, yyyy-mm-dd or empty
};

struct Receipt
{
    QString supplier;
    QString date; // yyyy-mm-dd
    QString noteNumber;
    QList<ReceiptLine> lines;
};

struct StockResult
{
    bool ok = false;
    QString message;
    qint64 id = 0; // the new document's ID
};

// Why a delivery cannot be posted as it stands (empty when it can): no
// lines, a line without a drug, a quantity not above zero, a bad date.
QString receiptProblem(const Receipt& receipt);

// True for an existing calendar date written yyyy-mm-dd.
bool isIsoDate(const QString& text);

// Posts a delivery: one 进货单 row, its 进货明细 rows, each drug's stock
// raised with its 入库 ledger row, and each drug's 买入单价 set to its latest
// 进价. All of it or nothing.
StockResult PostReceipt(Database& db, const Receipt& receipt, const StockActor& actor);

// Takes a posted delivery back with a reversing document: each drug's stock
// lowered by what the delivery brought, with 作废 ledger rows. Refused, with
// the drugs named, when a stock would fall below zero; refused for a
// reversal itself and for a delivery already reversed. 买入单价 stays.
StockResult ReverseReceipt(Database& db, qint64 receiptId, const StockActor& actor);

// A supplier's delivery list (CSV with the header
// 药品名,规格,单位,数量,进价,批号,有效期, UTF-8 or GBK) as a delivery. Each row
// must name exactly one drug by 药品名, 规格 and 单位 (an empty 规格 or 单位
// matches a drug whose own is empty), with 数量 above zero and a good date.
// The first bad row gives the error, naming its line number, and no lines.
struct ReceiptImport
{
    QList<ReceiptLine> lines;
    QString error;
};
ReceiptImport readReceiptCsv(Database& db, const QByteArray& bytes);
