/*
 * Gives the drug category editor its drug kind and a modal opener that shows it.
 */
#include "clinic/catalog/U_goodsclass.h"
#include "clinic/common/Openers.h"

#include "clinic/common/MdiWindows.h"

TfrmGoodsClass::TfrmGoodsClass(QWidget* parent)
    : CategoryEditor(drugCategoryEditorKind(), parent)
{ }

bool OpenDrugCategoryEditor()
{
    return openModalWindow<TfrmGoodsClass>();
}
