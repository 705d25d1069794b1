#pragma once

#include "platform/db/Database.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// Moving a whole clinic between two databases, each a file or a server
// database: row by row, table by table, with the rows' own IDs, and then a
// comparison of both sides.
//
// The comparison reads every table on both sides in the same order (by its
// integer key, or by the rows' text for the small tables keyed by a name)
// and hashes a canonical text of its rows with SHA-256: a number as text with
// four decimals ("12.3456", "0.0780"), an integer as it is, a text as it is,
// null as a mark of its own (so null and '' differ). Two sides with equal
// counts and checksums hold the same data.
//
// A number column takes at most four decimals, as the programs' fixed-point
// amounts have. A file may hold a floating-point value such as
// 0.1 + 0.2 = 0.30000000000000004: within a millionth of a ten-thousandth
// (relative to the value for very large ones) of a four-decimal value, such
// a value is that value. Anything further from it (12.34565) stops the copy,
// naming the table, the row and the column, as does a text in a number
// column.
namespace clinic {

// Where a copy stands: the table being copied, its rows copied so far and
// in all, and the same over all tables. Returning false stops the copy.
struct TransferStep
{
    QString table;
    qint64 tableRows = 0;
    qint64 tableTotal = 0;
    qint64 rows = 0;
    qint64 total = 0;
};
using TransferProgress = std::function<bool(const TransferStep&)>;

// One table as compared on both sides.
struct TableComparison
{
    QString table;
    qint64 rows = 0;
    QByteArray checksum; // SHA-256 of the canonical text, hex
};

struct TransferResult
{
    QString error; // empty on success
    QList<TableComparison> tables;
    bool ok() const { return error.isEmpty(); }
};

// The text a copy stopped by its progress ends with.
QString transferCancelledText();

// Why a location cannot take a copy: a file that exists, or a server
// database that already has clinic tables (or cannot be reached). Empty
// when the copy may go there.
QString targetNotEmptyProblem(const QString& location);

// Copies the clinic at `from` into the empty location `to` and compares the
// two. The source is read as it stood at one moment (one read transaction);
// the target gets the schema and every row in one transaction, which commits
// only when every table compares equal. A file target is written beside its
// name and renamed when complete and checked, so a failed copy leaves no
// file, and a server target no tables. A source file from before tables the
// schema adds on opening is first brought up to the schema on a private
// copy (the source itself is only read).
TransferResult CopyClinic(const QString& from, const QString& to, const TransferProgress& progress = {});

// The comparison, one line a table: name, rows, the checksum's first
// sixteen digits and 相同.
QString comparisonLines(const QList<TableComparison>& tables);

// Removes a database file and whatever the engine may have left beside it
// (-wal, -shm, -journal).
void removeDatabaseFile(const QString& path);
// Puts a finished file in place, over a file of that name if there is one
// (a rename, so never half a file). Empty, or what went wrong.
QString replaceInPlace(const QString& from, const QString& to);

// The steps the backups and restores build on.
//
// Copies every clinic table of `source`, read in a consistent snapshot
// opened here, into `target`, whose clinic tables exist and are empty and
// which is inside a transaction the caller commits; compares both sides and
// sets the target's ID counters. Throws DatabaseError naming what went wrong
// (a value, a difference, the engine's refusal), or transferCancelledText()
// as the message when progress stopped it.
QList<TableComparison> copyClinicTables(Database& source, Database& target, const TransferProgress& progress = {});

// Writes the clinic at `from` as a new clinic file at `path`: under the
// temporary name path + ".part", compared, checked with the quick integrity
// check, then renamed. A single file (no write-ahead log). An existing file
// at `path` is refused, or with replaceExisting replaced by the good copy.
TransferResult writeClinicFile(
    const QString& from, const QString& path, const TransferProgress& progress = {}, bool replaceExisting = false);

// The name in 设置项表 of the server restore's stamp: the server's time of
// the last restore ("2026-03-01 10:15:02.123456"), written by the restore's
// own transaction.
inline QString restoreStampSetting()
{
    return QStringLiteral("最近恢复时间");
}

// Replaces the data of the server clinic `location` with the clinic file's
// at `backupPath`, in one transaction on the server: every clinic table
// emptied and its ID counter restarted, the file's rows copied, compared,
// the ID counters set, the restore's stamp written. The counters commit or
// roll back with the rows. A file from
// before tables the schema adds is brought up to the schema on a private copy
// first. The caller has made sure nobody else uses the clinic.
TransferResult replaceServerClinic(
    const QString& backupPath, const QString& location, const TransferProgress& progress = {});

} // namespace clinic
