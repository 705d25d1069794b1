#pragma once

#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// The rules of 配伍禁忌: pairs of drugs that must not be given together
// (十八反, 十九畏) and drugs to be avoided or used with care in pregnancy
// (妊娠禁用, 妊娠慎用). Each side lists its drug names one by one; a line's
// 药品名 matches only a name written here, after trimming.
namespace clinic {

inline const QString kGroupEighteenOpposed = QStringLiteral("十八反");
inline const QString kGroupNineteenFeared = QStringLiteral("十九畏");
inline const QString kGroupPregnancyForbidden = QStringLiteral("妊娠禁用");
inline const QString kGroupPregnancyCaution = QStringLiteral("妊娠慎用");

// The table and its columns.
inline const QString kRulesTable = QStringLiteral("配伍禁忌");
namespace rulecol {
inline const QString kId = QStringLiteral("ID");
inline const QString kGroup = QStringLiteral("组别");
inline const QString kName = QStringLiteral("规则名");
inline const QString kSideA = QStringLiteral("甲方");
inline const QString kSideB = QStringLiteral("乙方");
inline const QString kSource = QStringLiteral("出处");
inline const QString kEnabled = QStringLiteral("启用");
inline const QString kBuiltIn = QStringLiteral("内置");
} // namespace rulecol

struct IncompatibilityRule
{
    qint64 id = 0;
    QString group;
    QString name;
    QStringList sideA;
    QStringList sideB; // empty for the pregnancy groups
    QString source;
    bool enabled = true;
    bool builtIn = false;

    bool isPair() const { return group == kGroupEighteenOpposed || group == kGroupNineteenFeared; }
};

// A rule file that cannot be read; the message names the line.
class RuleFileError : public std::runtime_error
{
public:
    explicit RuleFileError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One row of a tab-separated table of ours (the rules, the drug names, the
// doses): its line number and its fields, untrimmed.
struct TableFileRow
{
    int line = 0;
    QStringList fields;
    // "<table>第N行：", the start of every message about this row.
    QString where;
};

// The rows of such a table: blank lines and lines starting with # are
// skipped and a carriage return before a line's end is dropped. A row with
// another number of fields than `fieldCount` is a RuleFileError naming the
// table (`tableName`) and the line.
QList<TableFileRow> readTableFile(const QString& text, const QString& tableName, int fieldCount);

// The names of one side as stored: separated by "、" (or ","), trimmed, no
// empty names.
QStringList splitRuleNames(const QString& text);
QString joinRuleNames(const QStringList& names);

// Reads the tab-separated rule source (data/clinic/incompatibilities.tsv):
// group, name, side A, side B, source; "#" starts a comment line. Throws
// RuleFileError naming the line of a malformed rule.
QList<IncompatibilityRule> parseIncompatibilityRules(const QString& text);

// The rules that come with the program, from the source compiled in.
const QList<IncompatibilityRule>& builtInIncompatibilityRules();

// Creates the table 配伍禁忌 when it is missing and adds every built-in rule
// it does not hold yet (by group and name), in one transaction. Rules the
// clinic added or switched off are left as they are, so an older OK.db
// gains the table on open and a newer program adds only its new rules.
void ensureIncompatibilityRules(Database& db);
// Makes the empty rules table on a file that has none (a server database
// has it from its schema); no rules are written.
void createIncompatibilityRulesTable(Database& db);

// The rules switched on (making the table first when it is missing).
QList<IncompatibilityRule> loadIncompatibilityRules(Database& db);
// The same rules without writing anything: the table's rules switched on,
// then the built-in rules it does not hold yet (those the table would get),
// or all built-in rules when the file has no table. For tools that only read.
QList<IncompatibilityRule> readIncompatibilityRules(Database& db);

// The list of the maintenance window: every rule, built-in ones first, with
// 启用 and 内置 as "是"/"否".
QString incompatibilityRuleListSql();

// Adds a rule of the clinic's own. Returns why it cannot be added (a missing
// name or side, an unknown group, a name the group already has), or the empty
// text when it was added.
QString addLocalIncompatibilityRule(Database& db, const IncompatibilityRule& rule);
// Switches a rule on or off.
void setIncompatibilityRuleEnabled(Database& db, qint64 id, bool enabled);
// Deletes a rule of the clinic's own; a built-in rule is refused with the
// message returned (it can only be switched off).
QString deleteIncompatibilityRule(Database& db, qint64 id);

} // namespace clinic
