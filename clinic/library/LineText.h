#pragma once

#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <stdexcept>

// The line text of a library template (药方主表.说明2): an older way of keeping
// a template's lines as one text, e.g. "黄芪30克|附子(制)10g|当归（酒洗）12克".
// A template without rows in 药方从表 gets its lines from this text once; from
// then on its lines are the rows.
//
// Reading the text is a pure function (ParseLineText); writing the lines is
// one step that writes all of a template's lines or none
// (ConvertTemplateLineText). Every reader of a template's lines (the library
// window, the library query, the prescription pickers) goes through
// EnsureTemplateLines before reading the rows.

// One item of a line text, split into the fields of a template line.
struct LineTextItem
{
    QString source;   // the item as it stood in the text
    QString name;     // 药品名
    QString grade;    // 规格: what stood in parentheses
    QString quantity; // 数量 as text: digits and points, "0" when absent
    QString unit;     // 单位

    bool operator==(const LineTextItem&) const = default;
};

// Splits a line text into its items. Full-width bars "｜" count as "|".
// Characters 1 to 32 separate items as the bar does (blanks too); leading
// ones are skipped. An item starting with a double quote runs to the closing
// quote, two quotes inside standing for one. Two bars in a row give an empty
// item between them, and a bar that is the very last character one empty
// item at the end.
QStringList SplitLineTextItems(const QString& lineText);

// Reads one item, comparing characters as characters:
//   name           the longest prefix free of "(", ")", "（", "）" and digits;
//   then, with every occurrence of the name and every "(" and "（" removed,
//   grade (规格)   the text before the first ")" or "）" (empty without one);
//   then, with every occurrence of the grade and every ")" and "）"
//   removed,
//   quantity       the longest prefix of digits and ".", "0" when empty;
//   unit           the rest with every occurrence of the quantity removed.
// 黄芪30克 -> 黄芪 / "" / 30 / 克; 附子(制)10g -> 附子 / 制 / 10 / g.
LineTextItem ParseLineTextItem(const QString& item);

// The whole text: SplitLineTextItems, then ParseLineTextItem of each item.
QList<LineTextItem> ParseLineText(const QString& lineText);

// A line text item whose quantity is not a number (a lone point, two
// points); its message names the item.
class LineTextError : public std::runtime_error
{
public:
    explicit LineTextError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The most characters a line's 药品名, 规格 and 单位 take.
constexpr int kLineFieldWidth = 50;

// The message for an item that cannot be written as a line: its quantity
// text is not a number, or its name, grade or unit is longer than
// kLineFieldWidth characters. Empty when the item can be written.
QString lineTextItemProblem(const LineTextItem& item, int position);

// Writes the lines of a line text as the template's rows of 药方从表, in one
// transaction: every item is checked first, and an item that cannot be
// written (lineTextItemProblem) throws LineTextError naming it, leaving the template without
// lines, as it was. The template's lines are written only when it has none
// (checked inside the transaction, so two windows never write them twice).
// Returns the number of lines written.
int ConvertTemplateLineText(Database& db, const QString& templateId, const QString& lineText);

// Makes sure a template has its lines: when it has no rows in 药方从表 and
// its line text is not empty, converts the text (ConvertTemplateLineText).
// Returns the number of lines written (0 when nothing was converted).
int EnsureTemplateLines(Database& db, const QString& templateId);
