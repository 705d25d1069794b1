/*
 * Builds the recipe library query on a QueryController and routes its actions to locating a
 * template in the library or copying its lines into the open prescription window. A double click
 * picks between the two by whether findOpenPrescription reports a target. The same grid therefore
 * picks templates while a prescription is being written and browses the library otherwise.
 */
#include "clinic/queries/U_paperQuery.h"

#include "clinic/common/MdiWindows.h"
#include "clinic/lines/OpenPrescription.h"
#include "clinic/common/Openers.h"
#include "clinic/queries/QueryController.h"
#include "clinic/db/TDM.h"
#include "clinic/library/LibraryOps.h"
#include "clinic/lines/DrugChoiceTable.h"
#include "clinic/queries/QueryOps.h"
#include "clinic/queries/QueryColumns.h"

#include <QPushButton>
#include <QSplitter>

TfrmpaperQuery::TfrmpaperQuery(QWidget* parent)
    : QWidget(parent)
    , m_query(new QueryController(this, LibraryQueryKind(), TDM::instance().databaseFile()))
{
    setWindowTitle(QStringLiteral("药方库查询"));
    resize(1056, 529);
    auto* returnId = queryButton("bsSkinButton14", QStringLiteral("返回关联药方ID"));
    returnId->setEnabled(false);
    auto* locate = queryButton("bsSkinButton2", QStringLiteral("定位到药方库"));
    auto* add = queryButton("bsSkinButton3", QStringLiteral("添加到开药方"));
    for (QPushButton* button : {returnId, locate, add})
        m_query->addActionButton(button);
    m_query->setColumns({textColumn("药方名", 24), textColumn("一级科目名", 12), textColumn("说明", 30)});
    m_query->layOutWindow();
    connect(locate, &QPushButton::clicked, this, &TfrmpaperQuery::bsSkinButton2Click);
    connect(add, &QPushButton::clicked, this, &TfrmpaperQuery::bsSkinButton3Click);
    connect(m_query, &QueryController::rowDoubleClicked, this, &TfrmpaperQuery::DBGridEh3DblClick);
}

void TfrmpaperQuery::DBGridEh3DblClick()
{
    // With a target there is a prescription to add to. Without one, the double click falls back to
    // locating the template.
    if (findOpenPrescription().target)
        bsSkinButton3Click();
    else
        bsSkinButton2Click();
}

void TfrmpaperQuery::bsSkinButton2Click()
{
    if (m_query->requireCurrentRow())
        OpenRecipeLibrary(m_query->currentText(QStringLiteral("类别ID")), m_query->currentText(QStringLiteral("ID")));
}

void TfrmpaperQuery::bsSkinButton3Click()
{
    if (!m_query->requireCurrentRow())
        return;
    const QString id = m_query->currentText(QStringLiteral("ID"));
    // The lines are built inside the callback. TemplateLinesForPrescription calls back with a line
    // and its candidate forms, and askTemplateGrade lets the user choose among them in this
    // window.
    m_query->addToOpenPrescription([this, id] {
        return TemplateLinesForPrescription(
            TDM::instance().ADOmain(), id, [this](const LineFields& line, const QList<InputCodeMatch>& forms) {
                return askTemplateGrade(this, line, forms);
            });
    });
}

bool OpenRecipeLibraryQuery()
{
    return openMdiWindow<TfrmpaperQuery>();
}
