/*
 * Carries out the library window's steps on templates and their lines. It loads a category's
 * templates, falling back to an empty list, and deletes a template with its lines in one
 * transaction. It loads a template's lines after EnsureTemplateLines has converted its line text.
 * The category ID that loading returns is what later saves file templates under, so an empty one
 * blocks saving.
 */
#include "clinic/library/LibraryOps.h"

#include "clinic/catalog/CategoryOps.h"
#include "clinic/library/LineText.h"
#include "clinic/lines/LineTypes.h"
#include "platform/db/SqlText.h"

#include <exception>

QString libraryCategoriesSql()
{
    return categoryListSql(kLibraryClass);
}

QString templatesOfCategorySql(const QString& categoryId)
{
    // The ID is spliced in quoted, with its quotes doubled, because 类别ID holds the category's ID
    // as text.
    return "select  *   from  药方主表  where  类别ID='" + escapeSql(categoryId) + "' order by ID";
}

QString templateLinesSql(const QString& templateId)
{
    return "select  *   from  药方从表  where  药方主表ID='" + escapeSql(templateId) + "' order by ID";
}

QString loadTemplatesOfCategory(Database& db, DataSet& templates, const QString& categoryId)
{
    try {
        templates.close();
        templates.openForEditing(db, templatesOfCategorySql(categoryId), kTemplateTable);
        return categoryId;
    } catch (const std::exception&) { }
    // Reached only when the category's query failed. The list is reopened empty and the returned
    // ID stays empty, so prepareTemplateForSave asks for a refresh.
    try {
        templates.close();
        templates.openForEditing(db, kNoTemplatesSql, kTemplateTable);
    } catch (const std::exception&) {
        // The list stays closed; the next action on it reports the fault.
    }
    return QString();
}

QString prepareTemplateForSave(DataSet& templates, const QString& currentCategoryId)
{
    if (currentCategoryId.isEmpty())
        return QStringLiteral("数据已变化，请先刷新。");
    templates.setValue(QStringLiteral("类别ID"), currentCategoryId);
    return QString();
}

void DeleteTemplate(Database& db, DataSet& templates)
{
    const QString id = templates.text(QStringLiteral("ID"));
    Transaction transaction(db);
    // The lines and the conversion record are deleted inside the same transaction as the template
    // row, so a failed commit keeps all of them.
    db.execute("delete   from  药方从表  where 药方主表ID='" + escapeSql(id) + "'");
    db.execute(QStringLiteral("delete from 药方项转换表 where 药方主表ID=?"), {id});
    templates.remove();
    try {
        transaction.commit();
    } catch (...) {
        // The row left the list but not the database: show the database.
        templates.refresh();
        throw;
    }
}

QString linePageRefusal(bool templateEditing, bool noTemplate)
{
    if (templateEditing)
        return QStringLiteral("请先保存药方名或取消药方名，才能打开药方项。");
    if (noTemplate)
        return QStringLiteral("请先增加一个药方名，才能打开药方项。");
    return QString();
}

void loadTemplateLines(Database& db, DataSet& lines, const QString& templateId)
{
    lines.close();
    try {
        EnsureTemplateLines(db, templateId);
    } catch (...) {
        // On a conversion failure the list still opens with the stored lines, so it is not left
        // closed while the error goes on.
        lines.openForEditing(db, templateLinesSql(templateId), kTemplateLineTable);
        throw;
    }
    lines.openForEditing(db, templateLinesSql(templateId), kTemplateLineTable);
}

void prepareLineForSave(DataSet& lines, const QString& templateId)
{
    lines.setValue(LineColumn::MasterId, templateId);
}

QList<LineFields> TemplateLineFields(Database& db, const QString& templateId)
{
    EnsureTemplateLines(db, templateId);
    QList<LineFields> fields;
    // The rows come in ID order, and that order becomes the order of the prescription lines.
    for (const Row& line : db.query(templateLinesSql(templateId)).rows) {
        fields.append({line.text(LineColumn::Name), line.text(LineColumn::Grade),
            line.decimal(LineColumn::Quantity).toString(), line.text(LineColumn::Unit)});
    }
    return fields;
}

std::optional<QList<LineFields>> TemplateLinesForPrescription(
    Database& db, const QString& templateId, const GradeChooser& choose)
{
    return ChooseTemplateGrades(db, TemplateLineFields(db, templateId), choose);
}
