#pragma once

#include "clinic/lines/DrugLookup.h"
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
    // Post it even though a delivery of the same 送货单号 and 供应商 was
    // posted before (the user was asked, or the command was given --again).
    bool again = false;
};

// The longest texts a delivery keeps: 供应商, 送货单号 and 批号, and the
// 药品名, 规格 and 单位 a delivery list names (as a prescription line's).
namespace receiptLimits {
constexpr int kSupplier = 100;
constexpr int kNoteNumber = 50;
constexpr int kBatch = 50;
constexpr int kDrugText = 50;
} // namespace receiptLimits

struct StockResult
{
    bool ok = false;
    QString message;
    qint64 id = 0; // the new document's ID
};

// Why a delivery cannot be posted as it stands (empty when it can): no
// lines, a line without a drug, a quantity not above zero, a bad date, a
// text longer than its column keeps.
QString receiptProblem(const Receipt& receipt);

// The earlier delivery with the same 送货单号 and 供应商 that still stands
// (not a reversal, not reversed), described for a question or a refusal
// ("送货单号“KM-7”（康美药业）已在 2026-12-01 入库过（进货单 12）。"); empty when
// there is none or the 送货单号 is empty.
QString earlierReceiptText(Database& db, const QString& supplier, const QString& noteNumber);

// "12 行，10 种药品": a delivery's lines and the drugs among them.
QString receiptCountText(const QList<ReceiptLine>& lines);

// The drugs a text typed into 进货's drug box finds. Letters and digits are
// an input code, looked up and ranked as every line editor does
// (LookupInputCode with the clinic's use counts); anything else is a name:
// drugs of exactly that name first, then those whose name begins with it,
// then those that contain it, each group by use and then name.
QList<InputCodeMatch> lookUpReceivingDrug(Database& db, const QString& typed, const DrugUseCounts& uses);

// True for an existing calendar date written yyyy-mm-dd.
bool isIsoDate(const QString& text);

// Posts a delivery: one 进货单 row, its 进货明细 rows, each drug's stock
// raised with its 入库 ledger row, and each drug's 买入单价 set to its latest
// 进价. All of it or nothing. A repeat of a delivery that still stands
// (earlierReceiptText) is refused unless `receipt.again`.
StockResult PostReceipt(Database& db, const Receipt& receipt, const StockActor& actor);

// Takes a posted delivery back with a reversing document: each drug's stock
// lowered by what the delivery brought, with 作废 ledger rows. Refused, with
// the drugs named, when a stock would fall below zero; refused for a
// reversal itself and for a delivery already reversed. 买入单价 stays.
StockResult ReverseReceipt(Database& db, qint64 receiptId, const StockActor& actor);

// A supplier's delivery list (CSV with the header
// 药品名,规格,单位,数量,进价,批号,有效期, clean UTF-8 or GBK) as a delivery,
// read strictly. Each row has the header's number of fields and names
// exactly one drug by 药品名, 规格 and 单位 (an empty 规格 or 单位 matches a
// drug whose own is empty), with 数量 above zero, numbers of at most four
// decimals within the boxes' ranges, texts within their lengths and no line
// breaks, and a good date. A bad byte, a malformed line or a bad row gives
// the error, naming its line, and no lines.
struct ReceiptImport
{
    QList<ReceiptLine> lines;
    QString error;
};
ReceiptImport readReceiptCsv(Database& db, const QByteArray& bytes);
