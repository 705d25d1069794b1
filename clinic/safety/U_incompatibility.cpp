#include "clinic/safety/U_incompatibility.h"

#include "clinic/common/MdiWindows.h"
#include "clinic/common/Openers.h"
#include "clinic/db/TDM.h"
#include "clinic/safety/IncompatibilityRules.h"
#include "platform/data/DataSet.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/Messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace clinic;

namespace {
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QLineEdit* makeEdit(QWidget* parent, const QString& name, const QString& placeholder = QString())
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    return edit;
}
} // namespace

TfrmIncompatibility::TfrmIncompatibility(QWidget* parent)
    : QWidget(parent)
    , ADOQuery1(new DataSet(this))
    , DBGridEh1(new DataGrid(this))
    , cbGroup(new QComboBox(this))
    , edName(makeEdit(this, QStringLiteral("edName")))
    , edSideA(makeEdit(this, QStringLiteral("edSideA"), QStringLiteral("药名之间用“、”分隔")))
    , edSideB(makeEdit(this, QStringLiteral("edSideB"), QStringLiteral("妊娠禁忌不填")))
    , edSource(makeEdit(this, QStringLiteral("edSource")))
    , btnAdd(makeButton(this, QStringLiteral("btnAdd"), QStringLiteral("添加规则")))
    , btnToggle(makeButton(this, QStringLiteral("btnToggle"), QStringLiteral("停用/启用")))
    , btnDelete(makeButton(this, QStringLiteral("btnDelete"), QStringLiteral("删除")))
    , btnRefresh(makeButton(this, QStringLiteral("btnRefresh"), QStringLiteral("刷新")))
{
    setObjectName(QStringLiteral("frmIncompatibility"));
    setWindowTitle(QStringLiteral("配伍禁忌"));
    resize(900, 560);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    cbGroup->addItems({kGroupEighteenOpposed, kGroupNineteenFeared, kGroupPregnancyForbidden, kGroupPregnancyCaution});

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("组别："), cbGroup);
    form->addRow(QStringLiteral("规则名："), edName);
    form->addRow(QStringLiteral("甲方药名："), edSideA);
    form->addRow(QStringLiteral("乙方药名："), edSideB);
    form->addRow(QStringLiteral("出处："), edSource);
    auto* newRule = new QGroupBox(QStringLiteral("新增本院规则"), this);
    newRule->setLayout(form);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnAdd, btnToggle, btnDelete, btnRefresh})
        buttons->addWidget(button);
    buttons->addStretch();

    auto* note = new QLabel(
        QStringLiteral("药品名与规则中的药名去掉首尾空格后完全相同才算匹配；内置规则不能删除，只能停用。"), this);
    note->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(note);
    layout->addWidget(newRule);
    layout->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmIncompatibility::btnAddClick);
    connect(btnToggle, &QPushButton::clicked, this, &TfrmIncompatibility::btnToggleClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmIncompatibility::btnDeleteClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmIncompatibility::btnRefreshClick);

    reread();
    DBGridEh1->setDataSet(ADOQuery1,
        {{.field = QStringLiteral("组别"), .displayWidth = 8}, {.field = QStringLiteral("规则名"), .displayWidth = 14},
            {.field = QStringLiteral("甲方"), .displayWidth = 30},
            {.field = QStringLiteral("乙方"), .displayWidth = 30}, {.field = QStringLiteral("启用"), .displayWidth = 4},
            {.field = QStringLiteral("内置"), .displayWidth = 4},
            {.field = QStringLiteral("出处"), .displayWidth = 40}});
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setTitleClickSort(true);
}

void TfrmIncompatibility::reread()
{
    Database& db = TDM::instance().ADOmain();
    ensureIncompatibilityRules(db);
    const qint64 keep = currentRuleId();
    ADOQuery1->open(db, incompatibilityRuleListSql());
    if (keep > 0)
        ADOQuery1->locate(QStringLiteral("ID"), keep);
}

qint64 TfrmIncompatibility::currentRuleId() const
{
    return ADOQuery1->isOpen() && ADOQuery1->currentRow() >= 0 ? ADOQuery1->integer(QStringLiteral("ID")) : 0;
}

void TfrmIncompatibility::btnAddClick()
{
    IncompatibilityRule rule;
    rule.group = cbGroup->currentText();
    rule.name = edName->text();
    rule.sideA = splitRuleNames(edSideA->text());
    rule.sideB = splitRuleNames(edSideB->text());
    rule.source = edSource->text().trimmed().isEmpty() ? QStringLiteral("本院") : edSource->text();
    runShowingErrors(this, [&] {
        const QString refusal = addLocalIncompatibilityRule(TDM::instance().ADOmain(), rule);
        if (!refusal.isEmpty())
            return Messages::show(this, refusal);
        for (QLineEdit* edit : {edName, edSideA, edSideB, edSource})
            edit->clear();
        reread();
        ADOQuery1->last();
    });
}

void TfrmIncompatibility::btnToggleClick()
{
    const qint64 id = currentRuleId();
    if (id <= 0)
        return Messages::show(this, QStringLiteral("没有相关记录"));
    const bool enabled = ADOQuery1->text(QStringLiteral("启用")) == QStringLiteral("是");
    runShowingErrors(this, [&] {
        setIncompatibilityRuleEnabled(TDM::instance().ADOmain(), id, !enabled);
        reread();
    });
}

void TfrmIncompatibility::btnDeleteClick()
{
    const qint64 id = currentRuleId();
    if (id <= 0)
        return Messages::show(this, QStringLiteral("没有相关记录"));
    if (!Messages::askOkCancel(this, QStringLiteral("删除确认"), QStringLiteral("是否删除当前记录？")))
        return;
    runShowingErrors(this, [&] {
        const QString refusal = deleteIncompatibilityRule(TDM::instance().ADOmain(), id);
        if (!refusal.isEmpty())
            return Messages::show(this, refusal);
        reread();
    });
}

void TfrmIncompatibility::btnRefreshClick()
{
    runShowingErrors(this, [&] { reread(); });
}

bool OpenIncompatibilityRules()
{
    return openMdiWindow<TfrmIncompatibility>();
}
