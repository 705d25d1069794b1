#pragma once

#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <stdexcept>

// The line text of a library template (药方主表.说明2): an older way of keeping
// a template's lines as one text, e.g. "黄芪30克|附子(制)10g|当归（酒洗）12克",
// and the form texts copied from the classics take ("黄芪 30克，附子90g(炮)").
// A template gets its lines from this text once: the conversion writes the
// lines and records the template in the side table 药方项转换表, in one
// transaction; a template recorded there (or with lines of its own) never
// has its text read for lines again, even after its lines were deleted.
// 说明2 itself is kept as it is.
//
// Reading the text is a pure function (ParseLineText); writing the lines is
// one step that writes all of a template's lines or none
// (ConvertTemplateLineText). Every reader of a template's lines (the library
// window, the library query, the prescription pickers) goes through
// EnsureTemplateLines before reading the rows.

// The side table of converted templates: 药方主表ID (the template's ID as
// text) and 项数 (the lines the conversion wrote).
inline const QString kLineTextConversionTable = QStringLiteral("药方项转换表");

// One item of a line text, split into the fields of a template line.
struct LineTextItem
{
    QString source;   // the item as it stood in the text
    QString name;     // 药品名
    QString grade;    // 规格: what stood in parentheses, before or after the dose
    QString quantity; // 数量 as text: digits and points
    QString unit;     // 单位
    QString note;     // 备注: how it is decocted or taken, written after the unit (30g先煎)
    QString fault;    // why the item does not read as a line; empty when it does

    bool operator==(const LineTextItem&) const = default;
};

// Splits a line text into its items. "|", "｜", "，", "、", "；" and line
// breaks separate items; a blank separates them too, except next to the
// dose (a blank before or after the quantity, or before a parenthesis, is
// part of the item: "黄芪 30克", "附子90g (炮)"). Inside parentheses that
// close before the line's end nothing separates: "附子（炮，去皮）30g，干姜9g"
// is two items. Other characters 1 to 32
// and every other space (the full-width blank too) count as blanks. Empty items are skipped. An item
// starting with a double quote runs to the closing quote, two quotes inside
// standing for one, and is taken as it stands. Full-width digits and "．"
// read as their ASCII forms.
QStringList SplitLineTextItems(const QString& lineText);

// Reads one item as name, optional 规格 in ASCII or full-width parentheses
// (before the dose, or after it as a note: 附子90g(炮)), quantity and unit:
// 黄芪30克 -> 黄芪 / "" / 30 / 克; 附子(制)10g -> 附子 / 制 / 10 / g;
// 附子90g(炮) -> 附子 / 炮 / 90 / g. Blanks around the dose are dropped. A
// note of decoction after the unit (30g先煎, 30g（先煎）) is the 备注, not the
// 规格. An
// item that does not read so (no name, no quantity, no unit, a quantity
// that is no number or beyond 99 999.9999, an unclosed parenthesis, two
// notes, anything after the note) gets a fault.
LineTextItem ParseLineTextItem(const QString& item);

// The notes written after a dose's unit: 先煎, 后下, 包煎, 冲服, 烊化 … A
// unit such as "g先煎" is split into "g" and "先煎"; a unit without such a
// note is returned whole, with an empty note.
std::pair<QString, QString> SplitUnitNote(const QString& unit);

// The whole text: SplitLineTextItems, then ParseLineTextItem of each item.
QList<LineTextItem> ParseLineText(const QString& lineText);

// A line text item that does not read as a line; its message names the item.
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

// The message for an item that cannot be written as a line: it does not
// read (its fault), or its name, grade or unit is longer than
// kLineFieldWidth characters. Empty when the item can be written.
QString lineTextItemProblem(const LineTextItem& item, int position);

// Writes the lines of a line text as the template's rows of 药方从表 and
// records the template in 药方项转换表, in one transaction: every item is
// checked first, and an item that cannot be written (lineTextItemProblem)
// throws LineTextError naming it, leaving the template as it was. Nothing is
// written when the template has lines or was converted before (checked
// inside the transaction, so two windows never write them twice). Returns
// the number of lines written.
int ConvertTemplateLineText(Database& db, const QString& templateId, const QString& lineText);

// Makes sure a template has its lines: when it was never converted, has no
// rows in 药方从表 and its line text is not empty, converts the text
// (ConvertTemplateLineText). Returns the number of lines written (0 when
// nothing was converted).
int EnsureTemplateLines(Database& db, const QString& templateId);

// Whether the template's line text was converted (it is in 药方项转换表).
// Only reads: a file without the side table has no template converted.
bool TemplateLineTextConverted(Database& db, const QString& templateId);
