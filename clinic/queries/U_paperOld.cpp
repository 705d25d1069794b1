/*
 * Builds the prescription history query: a QueryController whose result panel is the first of two
 * tabs, and a second tab listing the lines of whichever prescription is current. The lines are not
 * kept in step with the result. TabSheet3Show reads them again from the database each time the
 * lines tab becomes current. The three buttons act on the current prescription. One copies its
 * lines into the open prescription window, one opens its linked medical record, and one opens it
 * in the historical prescription window, which a row double click also does.
 */
#include "clinic/queries/U_paperOld.h"

#include "clinic/common/MdiWindows.h"
#include "clinic/common/Openers.h"
#include "clinic/queries/QueryController.h"
#include "clinic/db/TDM.h"
#include "clinic/queries/QueryColumns.h"
#include "clinic/queries/QueryOps.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/Messages.h"

#include <QPushButton>
#include <QTabWidget>
#include <QSplitter>
#include <QVBoxLayout>

TfrmpaperOld::TfrmpaperOld(QWidget* parent)
    : QWidget(parent)
    , m_query(new QueryController(this, HistoryQueryKind(), TDM::instance().databaseFile()))
    , m_lines(new DataSet(this))
{
    setWindowTitle(QStringLiteral("历史药方查询"));
    resize(1056, 529);
    auto* add = queryButton("bsSkinButton14", QStringLiteral("添加到[开药方]"));
    auto* record = queryButton("bsSkinButton2", QStringLiteral("查看关联病历"));
    auto* open = queryButton("bsSkinButton3", QStringLiteral("修改和查看旧药方"));
    for (QPushButton* button : {add, record, open})
        m_query->addActionButton(button);
    m_query->setColumns({textColumn("姓名", 10), textColumn("性别", 4), textColumn("日期", 20), textColumn("年龄", 5),
        textColumn("医师", 7), textColumn("医嘱", 13), textColumn("用法用量", 12), textColumn("单据号", 19, "药方编号"),
        textColumn("病历编号", 19), numberColumn("剂数", 5), moneyColumn("挂号费", 7), moneyColumn("其它费", 7),
        moneyColumn("处方金额", 8), moneyColumn("处方总金额", 9), numberColumn("扣减库存次数", 10)});

    m_lines->setObjectName(QStringLiteral("ADOQueryD"));
    m_linesPage = new QWidget;
    m_linesPage->setObjectName(QStringLiteral("TabSheet3"));
    m_linesGrid = new DataGrid(m_linesPage);
    m_linesGrid->setObjectName(QStringLiteral("DBGridEhD"));
    m_linesGrid->setDataSet(m_lines,
        {textColumn("药品名", 14), textColumn("规格", 12), numberColumn("数量", 8), textColumn("单位", 6),
            textColumn("备注", 20)});
    m_linesGrid->setReadOnly(true);
    auto* linesLayout = new QVBoxLayout(m_linesPage);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    linesLayout->addWidget(m_linesGrid);

    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_query->resultPanel()->setObjectName(QStringLiteral("TabSheet1"));
    m_pages->addTab(m_query->resultPanel(), QStringLiteral("药方名"));
    m_pages->addTab(m_linesPage, QStringLiteral("药方项"));
    // The tab widget, holding the result panel as its first page, is what the controller lays out,
    // where the other queries call layOutWindow with no argument.
    m_query->layOutWindow(m_pages);

    connect(add, &QPushButton::clicked, this, &TfrmpaperOld::bsSkinButton14Click);
    connect(record, &QPushButton::clicked, this, &TfrmpaperOld::bsSkinButton2Click);
    connect(open, &QPushButton::clicked, this, &TfrmpaperOld::bsSkinButton3Click);
    connect(m_query, &QueryController::rowDoubleClicked, this, &TfrmpaperOld::bsSkinButton3Click);
    // Only the lines tab triggers a load. Going back to the result tab leaves the last loaded
    // lines untouched.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (m_pages->widget(page) == m_linesPage)
            TabSheet3Show();
    });
}

void TfrmpaperOld::bsSkinButton14Click()
{
    if (!m_query->requireCurrentRow())
        return;
    const QString id = m_query->currentText(QStringLiteral("ID"));
    // The ID is captured by value at the click. The lines fetched are therefore those of the
    // prescription current then, whenever the controller runs the callback.
    m_query->addToOpenPrescription([id] { return PrescriptionLineFields(TDM::instance().ADOmain(), id); });
}

void TfrmpaperOld::bsSkinButton2Click()
{
    if (!m_query->requireCurrentRow())
        return;
    // The link is judged by 病历编号 being filled, and the record is then opened by 病历ID. A
    // prescription with an empty number gets a message instead of a record window.
    if (m_query->currentText(QStringLiteral("病历编号")).isEmpty())
        Messages::show(this, QStringLiteral("此药方没有关联病历"));
    else
        OpenMedicalRecord(m_query->currentText(QStringLiteral("病历ID")));
}

void TfrmpaperOld::bsSkinButton3Click()
{
    if (m_query->requireCurrentRow())
        OpenHistoricalPrescription(m_query->currentText(QStringLiteral("ID")));
}

void TfrmpaperOld::TabSheet3Show()
{
    // Re-enabled on every show because the branch below disables the grid when there was nothing
    // to load.
    m_linesGrid->setEnabled(true);
    DataSet& prescriptions = m_query->result();
    // Loads the lines of the current prescription. runShowingErrors reports a failed query as a
    // message rather than letting it escape the tab change.
    if (prescriptions.isOpen() && !prescriptions.isEmpty()) {
        const QString sql = prescriptionLinesSql(prescriptions.text(QStringLiteral("ID")));
        runShowingErrors(this, [&] { m_lines->open(TDM::instance().ADOmain(), sql); });
        return;
    }
    // With no prescription current, the grid is disabled and the set closed, so lines loaded for
    // an earlier prescription are not left on show.
    Messages::show(this, QStringLiteral("请先增加一个药方名，才能打开药方项。"));
    m_linesGrid->setEnabled(false);
    m_lines->close();
}

bool OpenHistoryQuery()
{
    // Opens the history query as an MDI child and returns what openMdiWindow returns.
    return openMdiWindow<TfrmpaperOld>();
}
