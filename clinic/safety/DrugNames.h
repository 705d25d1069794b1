#pragma once

#include "platform/db/Database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The table of drug names (data/clinic/drug_names.tsv): every writing of a
// drug name that the 配伍禁忌 check and the dose check accept, and the name it
// means (栝楼根 → 天花粉, 炙草 → 甘草, 象贝 → 浙贝母). Writings are looked up
// whole: nothing is stripped or guessed, so 白附子 stays 白附子 and never
// becomes 附子. A 药名 that is the raw form of another drug (生附子 of 附子)
// names that drug as its parent: every rule of the parent applies to it too.
// A clinic adds its own writings in the table 本院药名, kept apart from the
// built-in rows.
namespace clinic {

struct DrugNameRow
{
    QString writing; // 写法
    QString name;    // 药名: the name the rules and the dose table use
    QString source;  // 出处
    QString parent;  // 上级: on a raw form's own row, the drug it is a form of
    bool local = false; // a row of the clinic's own (本院药名)
};

class DrugNameTable
{
public:
    DrugNameTable() = default;
    explicit DrugNameTable(const QList<DrugNameRow>& rows);

    // The 药名 a writing means: its row's name after trimming the writing's
    // blanks; a writing that is no row means itself (trimmed).
    QString nameOf(const QString& writing) const;
    // The row of a writing (trimmed), or null.
    const DrugNameRow* find(const QString& writing) const;
    // A 药名 and the drugs it is a raw form of, nearest first: 生附子 gives
    // 生附子, 附子; a drug without a parent gives itself alone.
    QStringList lineageOf(const QString& name) const;
    // Every 药名 of the table (the names the rules and the dose table use).
    QStringList drugNames() const;
    const QList<DrugNameRow>& rows() const { return m_rows; }

private:
    QList<DrugNameRow> m_rows;
    QHash<QString, qsizetype> m_index; // writing -> row
};

// Reads the tab-separated source: 写法, 药名, 出处, 上级; "#" starts a comment
// line. Throws RuleFileError naming the line of a malformed row, a writing
// written twice, a 药名 that is not a writing meaning itself, or a 上级 that
// is no 药名.
DrugNameTable parseDrugNames(const QString& text);

// The table that comes with the program, from the source compiled in.
const DrugNameTable& builtInDrugNames();

// The drug a prescription line means, read from its name and its 规格 or
// note: 附子 with 规格 "生用" is 生附子, 川乌 with "制" is 制川乌, 巴豆 with
// "去油制霜" is 巴豆霜. Processing words are whole words of a reviewed list,
// read one by one from the note (生，去皮，破八片); other words (生晒, 野生,
// 精选饮片, 10g/袋) change nothing.
struct LineDrug
{
    QString name;        // the 药名 the line means (empty for an empty name)
    QStringList lineage; // name and the drugs it is a raw form of
    QString unreadable;  // why its form cannot be told (raw and processed words together); "" when it can
};
LineDrug resolveLineDrug(const QString& writing, const QString& grade, const DrugNameTable& names);

// The clinic's own writings: 写法, the 药名 it means ("" marks a writing as no
// drug of the rules), 备注.
inline const QString kLocalNamesTable = QStringLiteral("本院药名");

// The built-in table with the clinic's own writings added (a writing the
// built-in table holds keeps its built-in meaning). Only reads: a file
// without the table gives the built-in table.
DrugNameTable loadDrugNames(Database& db);
// Maps a writing of the clinic to a 药名 of the tables, or, with an empty
// name, marks it as no drug of the rules; makes the table on a file that has
// none. Returns why it cannot be saved (an empty writing, a writing of the
// built-in table, a name that is no 药名 of the tables), or "".
QString setLocalDrugName(Database& db, const QString& writing, const QString& name, const QString& note);
void deleteLocalDrugName(Database& db, const QString& writing);
// Makes the empty table on a file that has none (a server database has it
// from its schema).
void createLocalNamesTable(Database& db);
// The list of the rules window: 写法, 药名 ("不是规则中的药" for a writing so
// marked), 备注.
RowSet localDrugNameRows(Database& db);

// The names a clinic writes (in 药品表 and in its library templates) that
// contain a drug name of the tables but that the tables do not hold nor the
// clinic map: each with the 药名 it might mean. Multi-character names only,
// and a name inside a longer drug name of the tables does not count (附子 in
// 白附子). Only reads.
struct UnknownWriting
{
    QString writing;
    QStringList mightMean;
    QString where; // "药品表" or "药方库"
};
QList<UnknownWriting> findUnknownWritings(Database& db);

} // namespace clinic
