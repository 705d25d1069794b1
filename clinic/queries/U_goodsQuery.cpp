/*
 * The drug library search window, a QueryController over DrugQueryKind. 定位到药品库 opens the drug
 * inventory at the current row's 类别ID and ID. 添加到开药方 adds the current drug as one line to the open
 * prescription. A double click picks one of the two, depending on whether an open prescription is
 * found.
 */
#include "clinic/queries/U_goodsQuery.h"

#include "clinic/common/MdiWindows.h"
#include "clinic/lines/OpenPrescription.h"
#include "clinic/common/Openers.h"
#include "clinic/queries/QueryController.h"
#include "clinic/db/TDM.h"
#include "clinic/queries/QueryColumns.h"

#include <QPushButton>
#include <QSplitter>

TfrmgoodsQuery::TfrmgoodsQuery(QWidget* parent)
    : QWidget(parent)
    , m_query(new QueryController(this, DrugQueryKind(), TDM::instance().databaseFile()))
{
    setWindowTitle(QStringLiteral("药品库查询"));
    resize(1056, 529);
    auto* returnId = queryButton("bsSkinButton14", QStringLiteral("返回关联药品ID"));
    returnId->setEnabled(false);
    auto* locate = queryButton("bsSkinButton2", QStringLiteral("定位到药品库"));
    auto* add = queryButton("bsSkinButton3", QStringLiteral("添加到开药方"));
    for (QPushButton* button : {returnId, locate, add})
        m_query->addActionButton(button);
    m_query->setColumns({textColumn("药品名", 14), textColumn("单位", 5), textColumn("规格", 12), textColumn("品种", 8),
        moneyColumn("买入单价", 9), moneyColumn("卖出单价", 9), textColumn("说明", 30), numberColumn("库存量", 9),
        textColumn("输入码", 8), textColumn("类别名称", 9), textColumn("一级科目名", 10)});
    m_query->layOutWindow();
    connect(locate, &QPushButton::clicked, this, &TfrmgoodsQuery::bsSkinButton2Click);
    connect(add, &QPushButton::clicked, this, &TfrmgoodsQuery::bsSkinButton3Click);
    connect(m_query, &QueryController::rowDoubleClicked, this, &TfrmgoodsQuery::DBGridEh3DblClick);
}

void TfrmgoodsQuery::DBGridEh3DblClick()
{
    // With an open prescription to add to, a double click adds the drug; otherwise it locates the
    // drug in the library.
    if (findOpenPrescription().target)
        bsSkinButton3Click();
    else
        bsSkinButton2Click();
}

void TfrmgoodsQuery::bsSkinButton2Click()
{
    if (m_query->requireCurrentRow())
        OpenDrugInventory(m_query->currentText(QStringLiteral("类别ID")), m_query->currentText(QStringLiteral("ID")));
}

void TfrmgoodsQuery::bsSkinButton3Click()
{
    if (!m_query->requireCurrentRow())
        return;
    // The line is read from the current row now and captured by value, so it no longer depends on
    // the row that is current later.
    const LineFields line = drugLine([this](const QString& column) { return m_query->currentText(column); });
    // This reader never gives up, so a line is always attempted once the open-prescription check
    // passes.
    m_query->addToOpenPrescription([line] { return QList<LineFields>{line}; });
}

bool OpenDrugQuery()
{
    return openMdiWindow<TfrmgoodsQuery>();
}
