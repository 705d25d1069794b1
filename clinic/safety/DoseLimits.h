#pragma once

#include "clinic/safety/DrugNames.h"
#include "platform/db/Database.h"
#include "platform/text/Decimal4.h"

#include <QList>
#include <QString>
#include <optional>

// The dose check: a toxic drug (有大毒, 有毒, 有小毒) whose daily dose in a
// line passes the pharmacopoeia's highest oral dose. The built-in table is
// compiled in from data/clinic/dose_limits.tsv; a clinic may raise or lower a
// drug's range for its own practice in the table 本院用量, kept apart from the
// built-in rows.
namespace clinic {

inline const QString kToxicityGreat = QStringLiteral("有大毒");
inline const QString kToxicityPlain = QStringLiteral("有毒");
inline const QString kToxicityMild = QStringLiteral("有小毒");

// The clinic's own ranges and their columns.
inline const QString kLocalDoseTable = QStringLiteral("本院用量");
namespace dosecol {
inline const QString kId = QStringLiteral("ID");
inline const QString kName = QStringLiteral("药名");
inline const QString kLowest = QStringLiteral("最低");
inline const QString kHighest = QStringLiteral("最高");
inline const QString kNote = QStringLiteral("备注");
} // namespace dosecol

// One drug's daily oral range in grams, as the check uses it.
struct DoseLimit
{
    QString name; // 药名, as the table of drug names writes it
    std::optional<Decimal4> lowest;
    std::optional<Decimal4> highest; // none: no oral dose (external use, or only after processing)
    QString toxicity;                // 有大毒, 有毒 or 有小毒
    bool externalOnly = false;       // 只外用
    QString source;                  // the pharmacopoeia's edition and monograph
    QString note;
    // 必示: told on every line of the drug whatever its dose (the 毒性中药品种
    // of the 医疗用毒性药品管理办法, 关木通, 雷公藤), with its source.
    QString always;
    bool local = false; // the range is the clinic's own (本院用量)

    bool hasOralRange() const { return highest.has_value(); }
};

// Reads the tab-separated source: 药名, 最低, 最高, 毒性, 只外用, 出处, 备注, 必示;
// "#" starts a comment line. Throws RuleFileError naming the line of a
// malformed row.
QList<DoseLimit> parseDoseLimits(const QString& text);
// The table that comes with the program.
const QList<DoseLimit>& builtInDoseLimits();

// The built-in table with the clinic's own ranges put in place of the
// built-in ones. Only reads: a file without the table 本院用量 gives the
// built-in table.
QList<DoseLimit> loadDoseLimits(Database& db);

// Sets the clinic's own range of a drug of the built-in table, creating the
// table 本院用量 when it is missing; lowest and highest are typed texts in
// grams. Returns why it cannot be set (a drug the table does not hold, a
// number that does not read, lowest above highest), or "" when it was set.
QString setLocalDoseLimit(
    Database& db, const QString& name, const QString& lowest, const QString& highest, const QString& note);
// Removes the clinic's own range of a drug: the built-in range applies again.
void deleteLocalDoseLimit(Database& db, const QString& name);
// Makes the empty table of the clinic's own limits on a file that has none
// (a server database has it from its schema).
void createLocalDoseTable(Database& db);

// The list of the rules window: one row a drug of the built-in table, its
// built-in range and, apart from it, the clinic's own (columns 药名, 毒性,
// 药典最低, 药典最高, 本院最低, 本院最高, 只外用, 出处, 备注).
RowSet doseLimitListRows(Database& db);

// The line of a prescription as far as the check needs it.
struct DoseLine
{
    QString name;      // 药品名
    Decimal4 quantity; // 数量: one dose
    QString unit;      // 单位
    QString grade = {}; // 规格 or the note of a line text: tells the drug's form (生, 制 …)
};

// What a line's unit says about its weight.
struct DoseUnit
{
    std::optional<int> milligrams; // a weight unit (g, 克, mg, 毫克, full-width ｇ too): milligrams per unit
    // A unit of the old measures (两, 钱, 分, 厘): grams per unit in the 市制
    // (1两 = 30 g, 1钱 = 3 g), for information only; the classics' 两 is
    // not the 市制 两, so such a line is not checked.
    std::optional<Decimal4> oldMeasureGrams;
};
// Reads a unit, a note after it (g先煎) left aside.
DoseUnit readDoseUnit(const QString& unit);

// A line over its drug's range, a line of a drug without an oral dose, a
// line of a drug told on every line (DoseLimit::always), or several lines of
// one drug whose sum passes its range.
struct DoseFinding
{
    int line = -1;          // the first line the finding names
    QList<int> lines;       // every line it names
    QString nameAsWritten;  // the names as written, "、" between them
    Decimal4 quantity;      // the line's, or the sum in grams
    QString unit;
    DoseLimit limit;
    bool summed = false;    // the lines of one drug summed (quantity in grams)
    // Over the range, or of a drug without an oral dose; false for a line
    // told only because its drug is told on every line (DoseLimit::always).
    bool over = true;
};

// A line of a drug of the dose table whose dose cannot be checked: a unit
// that is no weight (袋, 片), an old measure (两, 钱), a form that cannot be
// told.
struct UncheckedDose
{
    int line = -1;
    QString nameAsWritten;
    Decimal4 quantity;
    QString unit;
    QString reason;
};

struct DoseReport
{
    QList<DoseFinding> findings;
    // Shown on their lines and listed in a warning shown for findings; they
    // ask nothing alone (clinics dispensing granules in 袋 would be asked on
    // every prescription).
    QList<UncheckedDose> unchecked;

    bool isEmpty() const { return findings.isEmpty(); }
    QList<int> flaggedLines() const;
    QList<int> uncheckedLines() const;
};

// Checks every line whose drug (read from its name and 规格: resolveLineDrug)
// the table holds, or whose drug is a raw form of one it holds: its 数量 in a
// weight unit against the highest dose (a dose at the limit or below the
// lowest is not warned). Several lines of one drug are summed and the sum
// checked instead (附子 10 g and 黑顺片 10 g are 20 g of 附子). Any line of a
// drug without an oral dose, or of a drug told on every line, is a finding
// whatever its unit. A line whose dose cannot be read is unchecked. Other
// drugs are never checked.
DoseReport CheckDoses(
    const QList<DoseLine>& lines, const QList<DoseLimit>& limits, const DrugNameTable& names = builtInDrugNames());

// One finding as a line of the warning:
// "【附子】30克，药典用量3～15克（有毒）", "【红粉】1克，药典只供外用（有大毒）",
// "【附子、黑顺片】合计20克，药典用量3～15克（有毒）".
QString doseFindingText(const DoseFinding& finding);
// "剂量无法核对：【附子】2袋，单位“袋”不是重量".
QString uncheckedDoseText(const UncheckedDose& unchecked);
// The dose part of the warning box: the findings, then the lines that could
// not be checked.
QString doseWarningText(const DoseReport& report);

} // namespace clinic
