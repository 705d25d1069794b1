/*
 * Builds the medical record query window on a QueryController and turns its buttons and row double
 * clicks into record actions: opening, adding and deleting records or, in selection mode, handing
 * one record ID back through SharedValues. The selection answer goes through answer(), which the
 * return button, closeEvent and the destructor all call. Whichever call comes first writes the
 * value, and the later calls find it set and do nothing. Deletion asks for confirmation, lets
 * DeleteMedicalRecord refuse with a message, and reruns the query only after a successful delete.
 */
#include "clinic/queries/U_illQuery.h"

#include "clinic/common/MdiWindows.h"
#include "clinic/common/Openers.h"
#include "clinic/queries/QueryController.h"
#include "clinic/common/SharedValues.h"
#include "clinic/db/TDM.h"
#include "clinic/queries/QueryColumns.h"
#include "clinic/queries/QueryOps.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/Messages.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QSplitter>

TfrmillQuery::TfrmillQuery(QWidget* parent)
    : QWidget(parent)
    , m_query(new QueryController(this, RecordQueryKind(), TDM::instance().databaseFile()))
{
    setWindowTitle(QStringLiteral("病历查询"));
    resize(1056, 529);
    m_returnButton = queryButton("bsSkinButton14", QStringLiteral("返回关联病历ID"));
    // Stays disabled until setSelectionKey gets a non-empty key, so a window opened for browsing
    // cannot hand back an ID.
    m_returnButton->setEnabled(false);
    auto* open = queryButton("bsSkinButton2", QStringLiteral("修改和查看病历"));
    auto* remove = queryButton("bsSkinButton4", QStringLiteral("删除病历"));
    auto* add = queryButton("bsSkinButton3", QStringLiteral("新增病历"));
    for (QPushButton* button : {m_returnButton, open, remove, add})
        m_query->addActionButton(button);
    m_query->setColumns({textColumn("姓名", 10), textColumn("性别", 4), textColumn("身份证号", 25),
        textColumn("病历编号", 19), textColumn("首诊日期", 23), textColumn("年龄", 5), textColumn("药物过敏史", 15),
        textColumn("联系方式", 14), textColumn("主诉", 20), textColumn("诊断", 16)});
    m_query->layOutWindow();
    connect(m_returnButton, &QPushButton::clicked, this, &TfrmillQuery::bsSkinButton14Click);
    connect(open, &QPushButton::clicked, this, &TfrmillQuery::bsSkinButton2Click);
    connect(remove, &QPushButton::clicked, this, &TfrmillQuery::bsSkinButton4Click);
    connect(add, &QPushButton::clicked, this, &TfrmillQuery::bsSkinButton3Click);
    connect(m_query, &QueryController::rowDoubleClicked, this, &TfrmillQuery::DBGridEh3DblClick);
}

TfrmillQuery::~TfrmillQuery()
{
    // A window that goes without being closed (its owner deleted) still
    // answers, so that a waiting prescription window is never left waiting.
    answer(QStringLiteral("-1"));
}

void TfrmillQuery::setSelectionKey(const QString& key)
{
    m_key = key;
    m_returnButton->setEnabled(!key.isEmpty());
}

void TfrmillQuery::answer(const QString& value)
{
    // With no key the window is browsing and nothing is written. A value already under the key is
    // kept. For example, choosing a record writes its ID, then closeMdiChild leads to closeEvent's
    // "-1", which this check drops.
    if (m_key.isEmpty() || !SharedValues::instance().value(m_key).isEmpty())
        return;
    SharedValues::instance().setValue(m_key, value);
}

void TfrmillQuery::closeEvent(QCloseEvent* event)
{
    answer(QStringLiteral("-1"));
    event->accept();
}

void TfrmillQuery::bsSkinButton14Click()
{
    DataSet& records = m_query->result();
    if (records.isOpen() && !records.isEmpty()) {
        answer(records.text(QStringLiteral("ID")));
        closeMdiChild(this);
        return;
    }
    // Yes keeps the window open to search again, with no answer written. No writes "-1" and
    // closes.
    if (Messages::askYesNo(this, QStringLiteral("没有相关记录，是否继续查找相关记录？"), QStringLiteral("是否继续")))
        return;
    answer(QStringLiteral("-1"));
    closeMdiChild(this);
}

void TfrmillQuery::DBGridEh3DblClick()
{
    if (m_key.isEmpty())
        bsSkinButton2Click();
    else
        bsSkinButton14Click();
}

void TfrmillQuery::bsSkinButton2Click()
{
    if (m_query->requireCurrentRow())
        OpenMedicalRecord(m_query->currentText(QStringLiteral("ID")));
}

void TfrmillQuery::bsSkinButton3Click()
{
    OpenMedicalRecord();
}

void TfrmillQuery::bsSkinButton4Click()
{
    if (!m_query->requireCurrentRow())
        return;
    if (!Messages::askYesNoDestructive(this, QStringLiteral("是否真的要删除？"), QStringLiteral("是否继续")))
        return;
    // DeleteMedicalRecord takes the ID as an integer and returns a non-empty text only when it
    // refuses, for example when a prescription refers to the record.
    const qint64 id = m_query->result().integer(QStringLiteral("ID"));
    runShowingErrors(this, [&] {
        const QString refusal = DeleteMedicalRecord(TDM::instance().ADOmain(), id);
        if (!refusal.isEmpty()) {
            Messages::show(this, refusal);
            return;
        }
        // The query is rerun only after a successful delete, so the removed row drops out of the
        // list. A refusal leaves the list as it was.
        m_query->rerun();
        Messages::show(this, QStringLiteral("完成删除病历！"));
    });
}

bool OpenRecordQuery(const QString& selectionKey)
{
    // The key reaches the window through the callback, so an empty key gives a plain browsing
    // window. The result is whatever openMdiWindow returns.
    return openMdiWindow<TfrmillQuery>([&](TfrmillQuery& w) { w.setSelectionKey(selectionKey); });
}
