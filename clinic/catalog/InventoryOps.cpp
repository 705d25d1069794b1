/*
 * Loads the drugs of one category for editing and prepares a drug row before it is posted. The
 * category a saved drug is filed under stays tied to the list that actually loaded.
 */
#include "clinic/catalog/InventoryOps.h"

#include "clinic/common/InputCode.h"
#include "platform/db/SqlText.h"

#include <exception>

QString drugsOfCategorySql(const QString& categoryId)
{
    return "select  *   from  药品表  where  类别ID='" + escapeSql(categoryId) + "' order by ID";
}

QString loadDrugsOfCategory(Database& db, DataSet& drugs, const QString& categoryId)
{
    // Each attempt closes the list first, so rows of the previous category never stay on show
    // after a failed open.
    try {
        drugs.close();
        drugs.openForEditing(db, drugsOfCategorySql(categoryId), kDrugTable);
        return categoryId;
    } catch (const std::exception&) { }
    try {
        drugs.close();
        drugs.openForEditing(db, kNoDrugsSql, kDrugTable);
    } catch (const std::exception&) {
        // The list stays closed; the next action on it reports the fault.
    }
    return QString();
}

void fillMissingInputCode(DataSet& drugs)
{
    // Nothing is written unless a row is being edited or inserted.
    if (!drugs.isEditing())
        return;
    const QString name = drugs.text("药品名");
    if (!name.trimmed().isEmpty() && drugs.text("输入码").trimmed().isEmpty())
        drugs.setValue("输入码", InputCodeOf(name));
}

QString prepareDrugForSave(DataSet& drugs, const QString& currentCategoryId)
{
    if (currentCategoryId.isEmpty())
        return QStringLiteral("数据已变化，请先刷新。");
    // The category is set on every save, so a drug is filed under the loaded category whatever
    // 类别ID the row held before.
    drugs.setValue("类别ID", currentCategoryId);
    fillMissingInputCode(drugs);
    return QString();
}

LineFields drugLineFields(const DataSet& drugs)
{
    return drugLine([&](const QString& column) { return drugs.text(column); });
}
