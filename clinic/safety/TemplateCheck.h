#pragma once

#include "clinic/safety/DoseLimits.h"
#include "clinic/safety/IncompatibilityCheck.h"
#include "platform/db/Database.h"

#include <QList>
#include <QString>

namespace clinic {

// A 十八反 or 十九畏 conflict inside one library template, a line on a
// pregnancy list (when asked; nameB empty), or an item of a template's line
// text that does not read (nameA the item as written, group "无法读取：…").
struct TemplateConflict
{
    QString templateId;   // 药方主表.ID
    QString templateName; // 药方名
    QString nameA;        // the two drug names as the template writes them
    QString nameB;
    QString group;
};

// Checks every library template (单据号 null): its lines, or, for a template
// without lines, the items of its line text (read, never written). Each
// line's drug is read from its name and 规格. The pregnancy lists are applied
// only when `pregnant` is set: a template has no patient.
QList<TemplateConflict> checkLibraryTemplates(Database& db, const QList<IncompatibilityRule>& rules,
    const DrugNameTable& names = builtInDrugNames(), bool pregnant = false);

// One conflict as the tab-separated line the admin tool prints:
// template ID, template name, the two names, the group.
QString templateConflictLine(const TemplateConflict& conflict);

// What the dose check found in a library template: a finding, a line whose
// dose could not be checked, or an item of its line text that does not read.
struct TemplateDoseFinding
{
    QString templateId;
    QString templateName;
    DoseFinding finding;
    std::optional<UncheckedDose> unchecked; // set: the line could not be checked
    QString unreadableItem;                 // set: the item, as written, that does not read
    QString fault;                          // why it does not read
};

// Checks the doses of every library template's lines (or line text, read,
// never written), as the prescription windows check a prescription's.
QList<TemplateDoseFinding> checkLibraryTemplateDoses(
    Database& db, const QList<DoseLimit>& limits, const DrugNameTable& names = builtInDrugNames());

// One finding as the tab-separated line the admin tool prints: template ID,
// template name, the drug as written, dose and unit ("30克"), and the kind:
// the range ("3～15克", "只供外用" or "未列内服用量", with what is told on
// every line of the drug), "无法核对：…" or "无法读取：…". A template named
// …丸, …散, …膏 or …丹 adds "（如为丸散总量，请按每次或每日服用量核对）" to a
// finding.
QString templateDoseLine(const TemplateDoseFinding& found);

// The note a dose finding of a template so named takes, or "".
QString pillOrPowderNote(const QString& templateName);

} // namespace clinic
