#pragma once

#include <QList>
#include <QMap>
#include <QString>

// The searches of the clinic: what each one asks (its criteria rows) and
// how its SQL text is built from the answers. Pure: no database, no widgets.
//
// Criteria are held by row label without "=" ("开方日期起", "含药品名1"); a
// label that is absent reads as empty. Text values are spliced exactly as
// typed, through the one escape function, so a quote never ends a literal;
// "%" and "_" keep their wildcard meaning inside like. Number and date
// criteria must pass CheckQueryCriteria first: a builder splices a number as
// typed and formats a date from its text.
using QueryCriteria = QMap<QString, QString>;

// How a criterion is typed in its row.
enum class CriterionKind {
    Text,   // a single-line edit
    Number, // a single-line edit whose text is used as a number
    Date,   // a masked date edit; blank reads as kBlankDate
    Choice, // a pick list ("男", "女"), nothing chosen at first
};

// What a blank masked date edit reads as.
inline const QString kBlankDate = QStringLiteral("    -  -  ");

struct CriterionRow
{
    QString label;      // the row's key without "="
    QString objectName; // the input control's object name
    CriterionKind kind = CriterionKind::Text;
    QStringList choices; // for Choice
};

using QueryBuilder = QString (*)(const QueryCriteria&);

// One search: its rows in the order shown, and its builder.
struct QueryKind
{
    QString name; // the command-line name: drugs, templates, history, usage, records, ledger, receipts
    QList<CriterionRow> rows;
    QueryBuilder build = nullptr;
};

const QueryKind& DrugQueryKind();
const QueryKind& LibraryQueryKind();
const QueryKind& HistoryQueryKind();
const QueryKind& UsageQueryKind();
const QueryKind& RecordQueryKind();
// The stock ledger (库存流水查询) and the deliveries (进货查询).
const QueryKind& StockLedgerQueryKind();
const QueryKind& ReceiptQueryKind();
// By command-line name; nullptr for an unknown name.
const QueryKind* QueryKindNamed(const QString& name);
QList<const QueryKind*> AllQueryKinds();

QString BuildDrugQuery(const QueryCriteria& c);
QString BuildLibraryQuery(const QueryCriteria& c);
QString BuildHistoryQuery(const QueryCriteria& c);
QString BuildUsageQuery(const QueryCriteria& c);
QString BuildRecordQuery(const QueryCriteria& c);
QString BuildStockLedgerQuery(const QueryCriteria& c);
QString BuildReceiptQuery(const QueryCriteria& c);

// Whether a criterion counts: a text that is not empty, a date that is
// neither empty nor blank.
bool CriterionCounts(const QueryCriteria& c, const QString& label);

// The message for the first number criterion that is not a number or date
// criterion that is not a whole, valid date ("yyyy-mm-dd"); empty when all
// criteria that count can be spliced. Checked before any SQL is built.
QString CheckQueryCriteria(const QueryKind& kind, const QueryCriteria& c);

// The statement for a search, or the message that stops it: every window and
// the command line go through this one step.
struct PreparedQuery
{
    QString sql;     // empty when message is set
    QString message; // why the criteria cannot be run
};
PreparedQuery PrepareQuery(const QueryKind& kind, const QueryCriteria& c);

// The criteria that a masked date edit's text "2024-01-05" gives the builder,
// read from its digits; an invalid or half-typed text gives an empty text.
QString NormalizedDate(const QString& text);
