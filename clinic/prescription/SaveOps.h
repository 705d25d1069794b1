#pragma once

#include "clinic/prescription/PrescriptionTypes.h"
#include "clinic/stock/StockLedger.h"
#include "platform/db/Database.h"

#include <QList>
#include <QString>

// The database side of a prescription: stock deduction and the three saves.
// Each runs in one transaction begun for writing, so after any failure
// (the process being killed included) the database holds all of it or none
// of it. None shows a dialog: the windows ask, call and show `message`.

struct SaveResult
{
    bool ok = false;
    QString message; // the completion message, or the failure message and its reason
    qint64 id = 0;   // the new 药方主表.ID of a saved prescription or template
    // The save was refused only because the linked medical record is no
    // longer there; the window may offer to save without the link.
    bool recordMissing = false;
    // DeductStock: how many times the database says the prescription was
    // deducted before; with needsConfirmation nothing was deducted because
    // that is more than the caller agreed to deduct again over.
    int deductedBefore = 0;
    bool needsConfirmation = false;
};

// How many times the prescription with this 单据号 had its stock deducted,
// as the database tells it: the most 扣减 rows one drug has under the number
// in the stock ledger (a deduction writes one per drug it lowers), or the
// saved prescription's 扣减库存次数 when that says more. 0 for an empty number.
int deductionsOf(Database& db, const QString& document);

// What the caller of DeductStock agreed to.
struct DeductionTerms
{
    // The deductions the user was told of and agreed to deduct again over.
    // When the database holds more (another window or workstation deducted
    // meanwhile), nothing is deducted and the result asks again.
    int agreedDeductions = 0;
    // A saved 药方主表 row whose 扣减库存次数 goes up by one with the deduction.
    qint64 savedPrescriptionId = 0;
};

// A line a deduction or an adjustment left alone, and why.
struct SkippedLine
{
    QString line;   // "黄芪 30克"
    QString reason; // "库存不足，现有25克", "药品表中没有这个药品（名称、规格、单位相同）"
};
// The completion message naming the skipped lines, one a line.
QString deductionMessage(const QString& done, const QList<SkippedLine>& skipped);

// Lowers 药品表.库存量 by 数量 × doses for each line whose first matching drug
// has that much in stock; other lines are skipped and named in the message.
// The test and the decrement are one statement, so two programs deducting at
// once never overdraw a drug or lose a deduction. Each deduction writes its
// 扣减 row in the stock ledger, naming the prescription's 单据号 (`document`)
// and the user. The count of earlier deductions is read inside the same
// transaction (deductionsOf); when it exceeds terms.agreedDeductions nothing
// is written and the result says needsConfirmation with that count.
SaveResult DeductStock(Database& db, const QList<PrescriptionLine>& lines, int doses,
    const QString& document = QString(), const StockActor& actor = {}, const DeductionTerms& terms = {});

// After a deducted prescription's 剂数 changed: brings what its ledger rows
// under `document` took of each line's drug to 数量 × doses for each
// deduction the line had, deducting the difference (more 剂) or giving it
// back (fewer) as 调整 rows under the document. A deduction skips a line
// whose drug has too little, as DeductStock does, and a later change makes
// up for it; a line never deducted, or whose drug is gone, is skipped too;
// all are named in the message.
SaveResult AdjustDeductedDoses(Database& db, const QList<PrescriptionLine>& lines, int doses,
    const QString& document, const StockActor& actor = {});

// A new history prescription: one 药方主表 row with the header and one
// 药方从表 row per line, its texts trimmed. An over-long text is refused
// before anything is written. A linked record that another window or program
// deleted meanwhile refuses the save (recordMissing) and nothing is written.
SaveResult SaveToHistory(Database& db, const PrescriptionHeader& header, const QList<PrescriptionLine>& lines);

// A saved prescription's header as the window read it: the header its boxes
// were filled from, and the row's stored values of the header columns.
struct StoredHeader
{
    PrescriptionHeader header;
    QList<QVariant> values; // in the order of prescriptionHeaderColumns()
};
// The 药方主表 columns a prescription header is saved in.
QStringList prescriptionHeaderColumns();
StoredHeader storedHeaderFromRow(const Row& row, PrescriptionHeader header);

// Writes the header's changed fields over a saved prescription's 药方主表 row
// (日期 and 单据号 as the header holds them); its lines are not touched. Only
// over the row as it was read: a field that another window or program
// changed or a row it deleted meanwhile refuses the save (staleRowMessage())
// and nothing is written. After a save `asRead` holds what was written, so
// the window can save again.
SaveResult SaveBackToHistory(
    Database& db, const PrescriptionHeader& header, const QString& prescriptionId, StoredHeader& asRead);

// The save-to-library dialog's answers (savelib001 … savelib003).
struct LibraryAnswers
{
    QString category;    // 一级科目名 of a 药方库 category, may be empty
    QString name;        // 药方名
    QString description; // 说明
};
LibraryAnswers libraryAnswersFromSharedValues();

// How a window saves to the library: the writing window trims the line
// texts and ends its messages with "！", the old-prescription window writes
// the texts as stored.
struct LibrarySaveStyle
{
    bool trimTexts = true;
    QString doneMessage;
    QString failedMessage;
};
LibrarySaveStyle writingWindowLibraryStyle();
LibrarySaveStyle historyWindowLibraryStyle();

// A new template under the first 药方库 category of that name (none: an
// empty 类别ID), with one line per prescription line (names, units, remarks
// and quantities; no prices).
SaveResult SaveToLibrary(
    Database& db, const QList<PrescriptionLine>& lines, const LibraryAnswers& answers, const LibrarySaveStyle& style);

// The first line text that the line table would refuse as too long, as a
// message ("第2行的药品名超过50个字符"); empty when all fit.
QString lineWidthProblem(const QList<PrescriptionLine>& lines, bool trimTexts);

// The names (一级科目名) of the 药方库 categories, in the engine's order: the
// choices of the save-to-library dialog.
QStringList libraryCategoryNames(Database& db);
