/*
 * The drug usage statistics window. It is a QueryController over UsageQueryKind with five columns,
 * and footer sums of 总数量 and 总金额 under the label 合计：. The sums are set again after every run.
 */
#include "clinic/queries/U_Query001.h"

#include "clinic/common/MdiWindows.h"
#include "clinic/common/Openers.h"
#include "clinic/queries/QueryController.h"
#include "clinic/db/TDM.h"
#include "clinic/queries/QueryColumns.h"
#include "platform/widgets/DataGrid.h"

#include <QSplitter>

TfrmQuery001::TfrmQuery001(QWidget* parent)
    : QWidget(parent)
    , m_query(new QueryController(this, UsageQueryKind(), TDM::instance().databaseFile()))
{
    setWindowTitle(QStringLiteral("用药统计"));
    resize(1056, 529);
    m_query->setColumns({textColumn("药品名", 20), textColumn("单位", 6), textColumn("规格", 12),
        numberColumn("总数量", 13), moneyColumn("总金额", 12)});
    m_query->grid()->setAlternatingRowColors(true);
    m_query->grid()->setFooterLabel(QStringLiteral("药品名"), QStringLiteral("合计："));
    // The sums are set here for the first layout and again in ADOQuery3AfterOpen after each run.
    m_query->grid()->setFooterSums({QStringLiteral("总数量"), QStringLiteral("总金额")});
    m_query->layOutWindow();
    // queryFinished fires after success, failure and cancel alike, so the footer sums are set
    // again in every case.
    connect(m_query, &QueryController::queryFinished, this, &TfrmQuery001::ADOQuery3AfterOpen);
}

void TfrmQuery001::ADOQuery3AfterOpen()
{
    m_query->grid()->setFooterSums({QStringLiteral("总数量"), QStringLiteral("总金额")});
}

bool OpenUsageStatistics()
{
    return openMdiWindow<TfrmQuery001>();
}
