/*
 * Provides the template picker dialog and the command that adds picked templates' lines to a
 * prescription's line set. selectTemplates loads the templates of one category class and computes
 * each template's pinyin initials for the filter. It then fills the checkable tree by category
 * and, after the modal pick, maps the ticked keys back to templates. InsertFromLibrary runs the
 * picker to the end, then turns each picked template into lines, asking about a missing 规格 when
 * needed, and appends them.
 */
#include "clinic/library/U_selectpaper.h"

#include "clinic/catalog/CategoryOps.h"
#include "clinic/catalog/U_selectzgoods.h"
#include "clinic/common/InputCode.h"
#include "clinic/common/ItemLoaders.h"
#include "clinic/common/Openers.h"
#include "clinic/common/Skins.h"
#include "clinic/db/TDM.h"
#include "clinic/library/LibraryOps.h"
#include "clinic/lines/DrugChoiceTable.h"
#include "platform/widgets/ErrorGuard.h"

TFrmSelectPaper::TFrmSelectPaper(QWidget* parent)
    : CheckTreePicker(parent)
{
    setObjectName(QStringLiteral("FrmSelectPaper"));
    setColumns({
        {QStringLiteral("一级科目名/药方名"), 250},
        {QStringLiteral("说明"), 340},
    });
    setNote(QStringLiteral("注：只有勾选的药方才能返回它的药方项！"));
}

GoodsList TFrmSelectPaper::selectTemplates(Database& db, const QString& categoryClass)
{
    setWindowTitle(QStringLiteral("选择") + categoryClass);
    GoodsList templates;
    QHash<int, QString> codes; // the pinyin initials of each template's name
    // The filter and the load callback both capture templates and codes by reference, so the
    // filter reads what the load filled; a key is an index into templates and into codes alike.
    setFilter(QStringLiteral("输入药方名或拼音首字母筛选"), [&](int key, const QString& text) {
        return drugMatchesFilter(templates.value(key).Name, codes.value(key), text);
    });
    const QList<Picked> picked = pick([&] {
        templates = LoadRecipesByClass(db, categoryClass);
        for (int key = 0; key < templates.size(); ++key)
            codes.insert(key, InputCodeOf(templates[key].Name));
        fillPickerByCategory(*this, templates, [](const TGoodsObj& recipe) {
            // A description of several lines shows on one.
            return QStringList{recipe.Name, recipe.Kind.simplified()};
        });
    });
    // Each picked key is used as an index into templates, so the result follows the picker's order
    // and holds only the ticked ones.
    GoodsList result;
    for (const Picked& one : picked)
        result << templates[one.key];
    return result;
}

void InsertFromLibrary(QWidget* parent, DataSet& lines)
{
    GoodsList templates;
    {
        // The picker lives in its own block, so the dialog is destroyed before any line is read or
        // appended.
        TFrmSelectPaper picker(parent);
        ApplySkin(&picker);
        templates = picker.selectTemplates(TDM::instance().ADOmain(), kLibraryClass);
    }
    // Template by template, in the picker's order; an error stops there and
    // the lines added before it stay.
    runShowingErrors(parent, [&] {
        Database& db = TDM::instance().ADOmain();
        for (const TGoodsObj& recipe : templates) {
            const std::optional<QList<LineFields>> fields = TemplateLinesForPrescription(
                db, recipe.ID, [parent](const LineFields& line, const QList<InputCodeMatch>& forms) {
                    return askTemplateGrade(parent, line, forms);
                });
            // The return leaves the whole loop, so the templates after a cancelled one add nothing
            // either, while lines appended before it stay.
            if (!fields)
                return; // the choice of a 规格 was cancelled: this template adds nothing
            appendPrescriptionLines(lines, *fields);
        }
    });
}
