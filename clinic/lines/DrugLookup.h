#pragma once

#include "platform/db/Database.h"
#include "platform/text/Decimal4.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class DataSet;

// Finding a drug by the input code typed into a 药品名 box or cell (every
// line editor: the prescription windows and the library's line page).

// A drug found by its input code.
struct InputCodeMatch
{
    QString id;            // 药品表.ID as text
    QString name;          // 药品名
    QString grade;         // 规格
    QString unit;          // 单位
    Decimal4 sellingPrice; // 卖出单价
    Decimal4 stock;        // 库存量
    QString inputCode;     // 输入码
    int sameNameCount = 1; // how many of the found drugs share this name

    // The bare name, or name, 规格 and 单位 joined by "," when several found
    // drugs share the name.
    QString caption() const;
};

class Row;

// How often the clinic dispensed each drug (药品名, 规格, 单位) in the year
// before a given day: the lines of saved prescriptions (those with a
// 单据号) dated from that day one year back. Read once per line editor (off
// the GUI thread, see LinePanel), so that ranking a list costs no query per key.
class DrugUseCounts
{
public:
    int countOf(const QString& name, const QString& grade, const QString& unit) const;
    void add(const QString& name, const QString& grade, const QString& unit, int count);
    // Adds one row of BuildDrugUseQuery (药品名, 规格, 单位, c).
    void addRow(const Row& row);
    bool isEmpty() const { return m_counts.isEmpty(); }

private:
    QHash<QString, int> m_counts;
};

// The SELECT of those counts; `today` is the day the year ends with.
QString BuildDrugUseQuery(const QDate& today);
DrugUseCounts LoadDrugUseCounts(Database& db, const QDate& today);

// The SELECT of the drugs whose input code begins with `code`, each with
// `c`, the number of them that share its 药品名.
QString BuildInputCodeQuery(const QString& code);

// The code as looked up: the typed text trimmed and in capitals.
QString inputCodeOfTyped(const QString& typed);

// The order of a choice list. The grades of one drug name stand together,
// the name ranked by the best of them: an input code equal to the code
// first, then the most dispensed, then one in stock, then by input code and
// name (pinyin order). Within a name its grades rank the same way. Drugs
// equal in all of these keep the engine's order.
void rankInputCodeMatches(QList<InputCodeMatch>& matches, const QString& code, const DrugUseCounts& uses);

// Whether a drug name's full pinyin reading (PinyinFull) begins with the
// typed letters, at least two of them: "dangs" reads 党参 (dangshen).
bool readsAsFullPinyin(const QString& name, const QString& code);
// Adds to `matches` the drugs not in it whose name reads as the code in full
// pinyin, and counts again how many found drugs share each name.
void addFullPinyinMatches(Database& db, const QString& code, QList<InputCodeMatch>& matches);

// Fills the missing input codes first (cheap when none is missing), then
// finds the drugs for the typed code, by input code or by a prefix of the
// name's full pinyin, ranked (rankInputCodeMatches). One
// match fills the line, several are offered in the choice list, none leaves
// the typed text.
QList<InputCodeMatch> LookupInputCode(Database& db, const QString& typed, const DrugUseCounts& uses = {});

// The drug of a list entry, when its row is still there.
std::optional<InputCodeMatch> inputCodeChoice(Database& db, const QString& drugId);

// Whether some drug has no input code or a blank one: an indexed probe, so
// that it costs next to nothing when every drug has its code.
bool hasMissingInputCodes(Database& db);

// Whether a line takes its price from the drug (a prescription's line) or
// carries none (a library template's line).
enum class LinePricing { Priced, Unpriced };

// The one way a found drug becomes a line: fills the current line of a line
// set (editing or inserting) with 药品名, 规格, 单位, 数量 1 and, for a priced
// line, 单价.
void fillLineFromDrug(DataSet& lines, const InputCodeMatch& drug, LinePricing pricing = LinePricing::Priced);
