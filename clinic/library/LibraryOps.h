#pragma once

#include "clinic/lines/LineFields.h"
#include "clinic/lines/TemplateGrades.h"
#include "platform/data/DataSet.h"
#include "platform/db/Database.h"

#include <QList>
#include <QString>

// The operations of the prescription library window: templates (药方主表
// rows without 单据号, filed under a 药方库 category by 类别ID) and their lines
// (药方从表 rows whose 药方主表ID is the template's ID).

// The tables the library's lists write to.
inline const QString kTemplateTable = QStringLiteral("药方主表");
inline const QString kTemplateLineTable = QStringLiteral("药方从表");

// The template list before any category is loaded and after one failed to
// load, and the line list before any template's lines are shown.
inline const QString kNoTemplatesSql = QStringLiteral("select  *   from  药方主表  where  1=2");
inline const QString kNoTemplateLinesSql = QStringLiteral("select  *   from  药方从表  where  1=2");

// The library's categories (类别名称 药方库).
QString libraryCategoriesSql();
QString templatesOfCategorySql(const QString& categoryId);
QString templateLinesSql(const QString& templateId);

// Loads the templates of a category into the template list and returns the
// category ID a saved template is then filed under. Any failure is
// swallowed: the list is reopened empty and the result is empty, so that
// saving asks for a refresh.
QString loadTemplatesOfCategory(Database& db, DataSet& templates, const QString& categoryId);

// Before a template is posted: it needs a loaded category (the message
// otherwise) and is filed under it. Empty result: post it.
QString prepareTemplateForSave(DataSet& templates, const QString& currentCategoryId);

// Deletes the current template, all its lines and its record in
// 药方项转换表 in one transaction, so that no line is ever left without its
// template. On failure nothing is
// deleted and the error goes on.
void DeleteTemplate(Database& db, DataSet& templates);

// Why the page of lines cannot be opened now: the template is being edited,
// or the category has no template. Empty: open it.
QString linePageRefusal(bool templateEditing, bool noTemplate);

// Shows the lines of a template in the line list, converting the template's
// line text first when it has no lines (EnsureTemplateLines). A line text
// that cannot be converted throws LineTextError; the list then shows the
// template's lines as they are (none).
void loadTemplateLines(Database& db, DataSet& lines, const QString& templateId);

// Before a line is posted: it belongs to the given template.
void prepareLineForSave(DataSet& lines, const QString& templateId);

// The lines of a template as lines for a prescription (药品名, 规格, 数量 as
// text, 单位, in the order stored), converting its line text first when it
// has no lines. Throws LineTextError when that text cannot be converted.
QList<LineFields> TemplateLineFields(Database& db, const QString& templateId);

// The lines of a template as a prescription takes them: TemplateLineFields,
// then each line without 规格 given one of its drug's forms
// (ChooseTemplateGrades), so that the lines find their drugs and come
// priced. The template is not changed. No value when `choose` gives up.
std::optional<QList<LineFields>> TemplateLinesForPrescription(
    Database& db, const QString& templateId, const GradeChooser& choose);
