/*
 * Runs the modal drug picker and turns its ticked rows into prescription lines. selectDrugs loads
 * the class's drugs from inside pick and fills the tree grouped by category. It then maps each
 * returned key back to its drug by list position, taking the quantity from the 数量 cell.
 * InsertPickedDrugs closes the picker before it builds one line per drug from name, spec and unit
 * and appends them under an error guard.
 */
#include "clinic/catalog/U_selectzgoods.h"

#include "clinic/common/InputCode.h"
#include "clinic/common/ItemLoaders.h"
#include "clinic/lines/LineFields.h"
#include "clinic/common/Openers.h"
#include "clinic/common/Skins.h"
#include "clinic/db/TDM.h"
#include "platform/widgets/ErrorGuard.h"

#include <QHash>

namespace {
// Index of 数量 among the columns given to setColumns, counting from zero: 一级科目名/药品名 is 0, so 数量 is
// 4.
const int kQuantityColumn = 4;
}

void fillPickerByCategory(
    CheckTreePicker& picker, const GoodsList& items, const std::function<QStringList(const TGoodsObj&)>& cellsOf)
{
    for (int i = 0; i < items.size(); ++i) {
        // A group starts at the first item and wherever ClassID differs from the item before, so
        // the items must come sorted by category; ClassIDs A, A, B, A give three groups A, B, A.
        if (i == 0 || items[i].ClassID != items[i - 1].ClassID)
            picker.addGroup(items[i].Category);
        picker.addItem(i, cellsOf(items[i]));
    }
}

TFrmSelectZGoods::TFrmSelectZGoods(QWidget* parent)
    : CheckTreePicker(parent)
{
    setObjectName(QStringLiteral("FrmSelectZGoods"));
    setColumns({
        {QStringLiteral("一级科目名/药品名"), 250},
        {QStringLiteral("品种"), 120},
        {QStringLiteral("规格"), 100},
        {QStringLiteral("单位"), 60},
        {QStringLiteral("数量"), 70, true, Qt::AlignCenter},
    });
    setNote(QStringLiteral("注：只有勾选的药品才能返回它的数量！"));
}

GoodsList TFrmSelectZGoods::selectDrugs(Database& db, const QString& drugClass)
{
    setWindowTitle(QStringLiteral("选择") + drugClass);
    GoodsList drugs;
    // The filter holds drugs by reference, so it sees the list that pick's loader fills later;
    // value() gives an empty drug for a key out of range.
    setFilter(QStringLiteral("输入药品名或输入码筛选"), [&drugs](int key, const QString& text) {
        return drugMatchesFilter(drugs.value(key).Name, drugs.value(key).InputCode, text);
    });
    const QList<Picked> picked = pick([&] {
        drugs = LoadDrugsByClass(db, drugClass);
        fillPickerByCategory(*this, drugs, [](const TGoodsObj& drug) {
            return QStringList{drug.Name, drug.Kind, drug.Spec, drug.Unit, drug.Quantity};
        });
    });
    GoodsList result;
    for (const Picked& one : picked) {
        // one.key is the list position set by fillPickerByCategory, so it indexes drugs directly,
        // and the copy keeps every other loaded field.
        TGoodsObj drug = drugs[one.key];
        // The quantity is the cell text as typed, not checked here; a missing cell gives an empty
        // string.
        drug.Quantity = one.cells.value(kQuantityColumn);
        result << drug;
    }
    return result;
}

void InsertPickedDrugs(QWidget* parent, DataSet& lines, const QString& kind)
{
    GoodsList drugs;
    {
        // The scope destroys the dialog before any line is appended.
        TFrmSelectZGoods picker(parent);
        ApplySkin(&picker);
        drugs = picker.selectDrugs(TDM::instance().ADOmain(), kind);
    }
    QList<LineFields> fields;
    for (const TGoodsObj& drug : drugs) {
        const QHash<QString, QString> columns{{QStringLiteral("药品名"), drug.Name},
            {QStringLiteral("规格"), drug.Spec}, {QStringLiteral("单位"), drug.Unit}};
        // The lookup answers only these three columns; any other column drugLine asks for gets an
        // empty string.
        fields.append(drugLine([&](const QString& column) { return columns.value(column); }, drug.Quantity));
    }
    // A quantity that is no number stops there with a message naming the
    // drug; the lines before it stay.
    runShowingErrors(parent, [&] { appendPrescriptionLines(lines, fields); });
}
