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
};

// Lowers 药品表.库存量 by 数量 × doses for each line whose first matching drug
// has that much in stock; other lines are skipped. The test and the decrement
// are one statement, so two programs deducting at once never overdraw a drug
// or lose a deduction. Each deduction writes its 扣减 row in the stock
// ledger, naming the prescription's 单据号 (`document`) and the user.
SaveResult DeductStock(Database& db, const QList<PrescriptionLine>& lines, int doses,
    const QString& document = QString(), const StockActor& actor = {});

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
