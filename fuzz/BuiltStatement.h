#pragma once

// Checks of a statement built from user texts, for the query-builder fuzz
// targets:
//   - it prepares against the clinic schema as exactly one SQLite statement
//     (nothing but blanks and semicolons after the first);
//   - the user's texts stay inside string literals: the statement with every
//     literal's content blanked out is the same as the one built from
//     harmless stand-ins of the same texts (see standIn()).
// A failed check aborts with the statement (fuzz::fail).

#include <QString>
#include <QStringList>
#include <functional>

namespace fuzz {

// The texts of string literals in a statement, quotes undone ('' -> ').
QStringList literalsOf(const QString& sql);
// The statement with each literal's content replaced by nothing: its shape.
QString shapeOf(const QString& sql);

// A harmless text that any builder treats like `text`: blanks stay where
// they are (so trimming and emptiness tests agree), and so do backslashes (a
// like pattern holding one names its escape character), every other
// character becomes 'a'.
QString standIn(const QString& text);

// Prepares `sql` against an in-memory clinic database; fails unless it is
// exactly one statement.
void checkPreparesAsOneStatement(const QString& sql);

// Builds with the texts and with their stand-ins, prepares the first, and
// compares their shapes.
void checkBuilder(const QStringList& texts, const std::function<QString(const QStringList&)>& build);

} // namespace fuzz
