#pragma once

#include "platform/db/Database.h"
#include "platform/text/Decimal4.h"

#include <QList>
#include <QString>
#include <optional>

class DataSet;

// Finding a drug by the input code typed into a 药品名 box (the prescription
// windows and the library's line page).

// A drug found by its input code.
struct InputCodeMatch
{
    QString id;            // 药品表.ID as text
    QString name;          // 药品名
    QString grade;         // 规格
    QString unit;          // 单位
    Decimal4 sellingPrice; // 卖出单价
    int sameNameCount = 1; // how many of the found drugs share this name

    // The entry of the choice menu: the bare name, or name, 规格 and 单位
    // joined by "," when several found drugs share the name.
    QString caption() const;
};

// The SELECT of the drugs whose input code begins with `code`, each with
// `c`, the number of them that share its 药品名.
QString BuildInputCodeQuery(const QString& code);

// The code as looked up: the typed text trimmed and in capitals.
QString inputCodeOfTyped(const QString& typed);

// Fills the missing input codes first (cheap when none is missing), then
// finds the drugs for the typed code, in the engine's order. One match fills
// the line, several are offered in a menu, none leaves the typed text.
QList<InputCodeMatch> LookupInputCode(Database& db, const QString& typed);

// The drug of a menu entry, when its row is still there.
std::optional<InputCodeMatch> inputCodeChoice(Database& db, const QString& drugId);

// Whether some drug has no input code or a blank one: an indexed probe, so
// that it costs next to nothing when every drug has its code.
bool hasMissingInputCodes(Database& db);

// Fills the current line of a prescription's line set (editing or
// inserting) from a found drug: 药品名, 规格, 单位, 数量 1 and 单价.
void fillLineFromDrug(DataSet& lines, const InputCodeMatch& drug);
