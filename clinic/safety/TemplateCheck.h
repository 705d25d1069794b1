#pragma once

#include "clinic/safety/DoseLimits.h"
#include "clinic/safety/IncompatibilityCheck.h"
#include "platform/db/Database.h"

#include <QList>
#include <QString>

namespace clinic {

// A 十八反 or 十九畏 conflict inside one library template.
struct TemplateConflict
{
    QString templateId;   // 药方主表.ID
    QString templateName; // 药方名
    QString nameA;        // the two drug names as the template writes them
    QString nameB;
    QString group;
};

// Checks every library template (单据号 null): its lines, or, for a template
// without lines, the items of its line text (read, never written). Pregnancy
// lists are not applied: a template has no patient.
QList<TemplateConflict> checkLibraryTemplates(Database& db, const QList<IncompatibilityRule>& rules);

// One conflict as the tab-separated line the admin tool prints:
// template ID, template name, the two names, the group.
QString templateConflictLine(const TemplateConflict& conflict);

// A line of a library template over its drug's range (or of a drug without
// an oral dose), found by the dose check.
struct TemplateDoseFinding
{
    QString templateId;
    QString templateName;
    DoseFinding finding;
};

// Checks the doses of every library template's lines (or line text, read,
// never written), as the prescription windows check a prescription's.
QList<TemplateDoseFinding> checkLibraryTemplateDoses(Database& db, const QList<DoseLimit>& limits);

// One finding as the tab-separated line the admin tool prints: template ID,
// template name, the drug as written, dose and unit ("30克"), the range
// ("3～15克", "只供外用" or "未列内服用量").
QString templateDoseLine(const TemplateDoseFinding& found);

} // namespace clinic
