/*
 * Builds the two stock query windows on QueryController, which runs its query kind against the
 * main database file. The receipt window adds a button that reverses the current delivery through
 * ReverseReceipt and runs the query again when that succeeds. The two Open functions hand each
 * window to openMdiWindow.
 */
#include "clinic/stock/StockQueryWindows.h"

#include "clinic/common/MdiWindows.h"
#include "clinic/common/Openers.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/db/TDM.h"
#include "clinic/queries/QueryColumns.h"
#include "clinic/queries/QueryController.h"
#include "clinic/stock/ReceivingOps.h"
#include "platform/widgets/Messages.h"

#include <QPushButton>

StockLedgerQueryWindow::StockLedgerQueryWindow(QWidget* parent)
    : QWidget(parent)
    , m_query(new QueryController(this, StockLedgerQueryKind(), TDM::instance().databaseFile()))
{
    setWindowTitle(QStringLiteral("库存流水查询"));
    resize(1056, 529);
    // Both constructors set their columns, and any action button, before calling layOutWindow.
    m_query->setColumns({textColumn("时间", 21), textColumn("类型", 5), textColumn("药品名", 12), textColumn("规格", 8),
        textColumn("单位", 4), numberColumn("变动量", 9), numberColumn("变动后库存", 10), textColumn("单据号", 19),
        textColumn("操作员", 8)});
    m_query->layOutWindow();
}

ReceiptQueryWindow::ReceiptQueryWindow(QWidget* parent)
    : QWidget(parent)
    , m_query(new QueryController(this, ReceiptQueryKind(), TDM::instance().databaseFile()))
{
    setWindowTitle(QStringLiteral("进货查询"));
    resize(1056, 529);
    // The button is given to the controller before layOutWindow, the same order as setColumns.
    auto* reverse = queryButton("btnReverse", QStringLiteral("作废进货单"));
    m_query->addActionButton(reverse);
    m_query->setColumns(
        {textColumn("日期", 13), textColumn("供应商", 12), textColumn("送货单号", 18), textColumn("状态", 6),
            textColumn("药品名", 12), textColumn("规格", 8), textColumn("单位", 4), numberColumn("数量", 8),
            numberColumn("进价", 8), textColumn("批号", 10), textColumn("有效期", 13), textColumn("操作员", 8)});
    m_query->layOutWindow();
    connect(reverse, &QPushButton::clicked, this, &ReceiptQueryWindow::reverseCurrentReceipt);
}

void ReceiptQueryWindow::reverseCurrentReceipt()
{
    // Without a current row, requireCurrentRow returns false and nothing is asked or changed.
    if (!m_query->requireCurrentRow())
        return;
    // The delivery is found by its 进货单ID; 日期 and 供应商 only word the question.
    const qint64 id = m_query->currentText(QStringLiteral("进货单ID")).toLongLong();
    const QString date = m_query->currentText(QStringLiteral("日期"));
    const QString supplier = m_query->currentText(QStringLiteral("供应商"));
    if (!Messages::askYesNoDestructive(this, QStringLiteral("作废进货单"),
            QStringLiteral("作废 %1 %2 的这张进货单吗？\n它入库的药品将从库存中减去。").arg(date, supplier)))
        return;
    // The actor is the current user with a default QDateTime, which StockActor::timeText reads as
    // now.
    const StockResult result = ReverseReceipt(TDM::instance().ADOmain(), id, {programValues().CurrentUserName, {}});
    Messages::show(this, result.message);
    // The result's message is shown either way; only a successful reversal reads the result again.
    if (result.ok)
        m_query->rerun();
}

bool OpenStockLedgerQuery()
{
    return openMdiWindow<StockLedgerQueryWindow>();
}

bool OpenReceiptQuery()
{
    return openMdiWindow<ReceiptQueryWindow>();
}
