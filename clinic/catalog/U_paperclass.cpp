/*
 * Gives the prescription category editor its library kind and a modal opener that shows it.
 */
#include "clinic/catalog/U_paperclass.h"
#include "clinic/common/Openers.h"

#include "clinic/common/MdiWindows.h"

TfrmPaperClass::TfrmPaperClass(QWidget* parent)
    : CategoryEditor(libraryCategoryEditorKind(), parent)
{ }

bool OpenRecipeCategoryEditor()
{
    return openModalWindow<TfrmPaperClass>();
}
