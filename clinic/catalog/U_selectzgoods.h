#pragma once

#include "clinic/common/GoodsObj.h"
#include "platform/widgets/CheckTreePicker.h"

class Database;

// The drug picker "选择中药" / "选择西药" (a modal dialog): all drugs of one
// class grouped by category; the user ticks drugs and types each one's
// quantity.
//
//   filterEdit narrows the tree to the drugs whose name holds the typed text
//              or whose input code starts with it (letters in either case)
//   vGridTree  columns 一级科目名/药品名, 品种, 规格, 单位, 数量 (only 数量
//              can be typed into, "1" to start with)
//   BtnOk      确认;  BtnCancel  取消
class TFrmSelectZGoods : public CheckTreePicker
{
    Q_OBJECT

public:
    explicit TFrmSelectZGoods(QWidget* parent = nullptr);

    // Shows the drugs of the class modally and returns the ticked ones in
    // tree order, each with the quantity text of its 数量 cell as typed.
    // Cancelled, or failed: an empty list.
    GoodsList selectDrugs(Database& db, const QString& drugClass);
};

// Fills a picker with items grouped by category: a new group, captioned with
// the category's name, wherever an item's category differs from the one
// before it. key is the item's position in the list.
void fillPickerByCategory(
    CheckTreePicker& picker, const GoodsList& items, const std::function<QStringList(const TGoodsObj&)>& cellsOf);
