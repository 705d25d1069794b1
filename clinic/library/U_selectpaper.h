#pragma once

#include "clinic/common/GoodsObj.h"
#include "platform/widgets/CheckTreePicker.h"

class Database;

// The template picker "选择药方库" (a modal dialog): the library's templates
// grouped by category; the user ticks the templates whose lines he wants.
//
//   vGridTree  columns 一级科目名/药方名 and 说明, neither editable
//   filterEdit narrows the tree to the templates whose name holds the typed
//              text or whose pinyin initials start with it
//   BtnOk      确认;  BtnCancel  取消
class TFrmSelectPaper : public CheckTreePicker
{
    Q_OBJECT

public:
    explicit TFrmSelectPaper(QWidget* parent = nullptr);

    // Shows the templates of the category class modally and returns the
    // ticked ones in tree order. Cancelled, or failed: an empty list.
    GoodsList selectTemplates(Database& db, const QString& categoryClass);
};
