/*
 * A window with three tabs for maintaining safety data: incompatibility rules, local dose limits
 * of toxic drugs, and local writings of drug names. Each tab pairs a read-only DataGrid over its
 * own DataSet with a form and buttons. Clicking a row in the dose or names grid copies that row
 * into the form. Every write calls a clinic function on TDM's main database inside
 * runShowingErrors; a non-empty string it returns is a refusal that is shown and leaves the list
 * as it was, otherwise the tab is reread with its current row reselected by key.
 */
#include "clinic/safety/U_incompatibility.h"

#include "clinic/common/MdiWindows.h"
#include "clinic/common/Openers.h"
#include "clinic/db/TDM.h"
#include "clinic/safety/DoseLimits.h"
#include "clinic/safety/IncompatibilityRules.h"
#include "platform/data/DataSet.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace clinic;

namespace {
// The button is parented to the window, which owns it; the object name lets it be found by name.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

// With no placeholder given, the edit shows no hint text.
QLineEdit* makeEdit(QWidget* parent, const QString& name, const QString& placeholder = QString())
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    return edit;
}
} // namespace

// Every child is first created with the window as parent; the build*Page functions then place them
// in tab pages through layouts, which reparents them.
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
    , PageControl1(new QTabWidget(this))
    , ADOQuery2(new DataSet(this))
    , DBGridEh2(new DataGrid(this))
    , edDoseName(makeEdit(this, QStringLiteral("edDoseName"), QStringLiteral("药典用量表中的药名")))
    , edDoseLowest(makeEdit(this, QStringLiteral("edDoseLowest"), QStringLiteral("克")))
    , edDoseHighest(makeEdit(this, QStringLiteral("edDoseHighest"), QStringLiteral("克")))
    , edDoseNote(makeEdit(this, QStringLiteral("edDoseNote")))
    , btnSetDose(makeButton(this, QStringLiteral("btnSetDose"), QStringLiteral("设定本院用量")))
    , btnResetDose(makeButton(this, QStringLiteral("btnResetDose"), QStringLiteral("恢复药典用量")))
    , ADOQuery3(new DataSet(this))
    , DBGridEh3(new DataGrid(this))
    , edLocalWriting(makeEdit(this, QStringLiteral("edLocalWriting"), QStringLiteral("本院处方的写法，如 熟川附")))
    , edLocalName(makeEdit(this, QStringLiteral("edLocalName"), QStringLiteral("规则或用量表中的药名，如 附子")))
    , chkNotRuleDrug(new QCheckBox(QStringLiteral("不是规则中的药"), this))
    , edLocalNote(makeEdit(this, QStringLiteral("edLocalNote")))
    , btnSetName(makeButton(this, QStringLiteral("btnSetName"), QStringLiteral("保存写法")))
    , btnDeleteName(makeButton(this, QStringLiteral("btnDeleteName"), QStringLiteral("删除写法")))
{
    setObjectName(QStringLiteral("frmIncompatibility"));
    setWindowTitle(QStringLiteral("配伍禁忌"));
    resize(900, 560);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Tabs are built first, so the grids and forms exist before any data is read.
    PageControl1->addTab(buildRulesPage(), QStringLiteral("配伍禁忌规则"));
    PageControl1->addTab(buildDosePage(), QStringLiteral("有毒药用量"));
    PageControl1->addTab(buildNamesPage(), QStringLiteral("本院药名"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);

    // Button clicks go straight to their handlers; only the dose and names grids react to a cell
    // click, which fills the form from the clicked row.
    connect(btnAdd, &QPushButton::clicked, this, &TfrmIncompatibility::btnAddClick);
    connect(btnToggle, &QPushButton::clicked, this, &TfrmIncompatibility::btnToggleClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmIncompatibility::btnDeleteClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmIncompatibility::btnRefreshClick);
    connect(btnSetDose, &QPushButton::clicked, this, &TfrmIncompatibility::btnSetDoseClick);
    connect(btnResetDose, &QPushButton::clicked, this, &TfrmIncompatibility::btnResetDoseClick);
    connect(DBGridEh2, &DataGrid::cellClicked, this, &TfrmIncompatibility::DBGridEh2CellClick);
    connect(btnSetName, &QPushButton::clicked, this, &TfrmIncompatibility::btnSetNameClick);
    connect(btnDeleteName, &QPushButton::clicked, this, &TfrmIncompatibility::btnDeleteNameClick);
    connect(DBGridEh3, &DataGrid::cellClicked, this, &TfrmIncompatibility::DBGridEh3CellClick);
    // Ticking 不是规则中的药 disables the drug-name edit and unticking enables it again, since such a
    // writing is saved with no drug name.
    connect(chkNotRuleDrug, &QCheckBox::toggled, edLocalName, &QLineEdit::setDisabled);

    // The rules DataSet is opened before setDataSet binds it to the grid and names its columns
    // with display widths.
    reread();
    DBGridEh1->setDataSet(ADOQuery1,
        {{.field = QStringLiteral("组别"), .displayWidth = 8}, {.field = QStringLiteral("规则名"), .displayWidth = 14},
            {.field = QStringLiteral("甲方"), .displayWidth = 30},
            {.field = QStringLiteral("乙方"), .displayWidth = 30}, {.field = QStringLiteral("启用"), .displayWidth = 4},
            {.field = QStringLiteral("内置"), .displayWidth = 4},
            {.field = QStringLiteral("出处"), .displayWidth = 40}});
    // Rules change only through the form and buttons below; clicking a column title sorts the grid
    // by that column.
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setTitleClickSort(true);

    // Doses and names follow the same order: fill the DataSet, then bind and size the columns.
    rereadDoses();
    DBGridEh2->setDataSet(ADOQuery2,
        {{.field = QStringLiteral("药名"), .displayWidth = 10}, {.field = QStringLiteral("毒性"), .displayWidth = 6},
            {.field = QStringLiteral("药典最低"), .displayWidth = 8},
            {.field = QStringLiteral("药典最高"), .displayWidth = 8},
            {.field = QStringLiteral("本院最低"), .displayWidth = 8},
            {.field = QStringLiteral("本院最高"), .displayWidth = 8},
            {.field = QStringLiteral("只外用"), .displayWidth = 6},
            {.field = QStringLiteral("备注"), .displayWidth = 38},
            {.field = QStringLiteral("出处"), .displayWidth = 30}});
    DBGridEh2->setReadOnly(true);
    DBGridEh2->setTitleClickSort(true);

    rereadNames();
    DBGridEh3->setDataSet(ADOQuery3,
        {{.field = QStringLiteral("写法"), .displayWidth = 14}, {.field = QStringLiteral("药名"), .displayWidth = 14},
            {.field = QStringLiteral("备注"), .displayWidth = 40}});
    DBGridEh3->setReadOnly(true);
    DBGridEh3->setTitleClickSort(true);
}

QWidget* TfrmIncompatibility::buildRulesPage()
{
    auto* page = new QWidget(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    // The combo offers the four rule groups; its current text becomes the new rule's group in
    // btnAddClick.
    cbGroup->addItems({kGroupEighteenOpposed, kGroupNineteenFeared, kGroupPregnancyForbidden, kGroupPregnancyCaution});

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("组别："), cbGroup);
    form->addRow(QStringLiteral("规则名："), edName);
    form->addRow(QStringLiteral("甲方药名："), edSideA);
    form->addRow(QStringLiteral("乙方药名："), edSideB);
    form->addRow(QStringLiteral("出处："), edSource);
    auto* newRule = new QGroupBox(QStringLiteral("新增本院规则"), page);
    newRule->setLayout(form);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnAdd, btnToggle, btnDelete, btnRefresh})
        buttons->addWidget(button);
    buttons->addStretch();

    auto* note = new QLabel(QStringLiteral("药品名按药名对照表认药：别名、古籍写法和炮制品（如栝楼根、炙草、象贝）"
                                           "与规则中的药名同指一药才算匹配，不拆字、不猜；白附子不是附子，"
                                           "土贝母不是贝母。内置规则不能删除，只能停用。"),
        page);
    note->setWordWrap(true);

    auto* layout = new QVBoxLayout(page);
    // Stretch factor 1 gives the grid all spare height, while the note, form and buttons keep
    // their natural size.
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(note);
    layout->addWidget(newRule);
    layout->addLayout(buttons);
    return page;
}

QWidget* TfrmIncompatibility::buildDosePage()
{
    auto* page = new QWidget(this);
    ADOQuery2->setObjectName(QStringLiteral("ADOQuery2"));
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("药名："), edDoseName);
    form->addRow(QStringLiteral("本院最低用量（克）："), edDoseLowest);
    form->addRow(QStringLiteral("本院最高用量（克）："), edDoseHighest);
    form->addRow(QStringLiteral("备注："), edDoseNote);
    auto* own = new QGroupBox(QStringLiteral("本院用量"), page);
    own->setLayout(form);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnSetDose, btnResetDose})
        buttons->addWidget(button);
    buttons->addStretch();

    auto* note
        = new QLabel(QStringLiteral("《中国药典》2020年版一部标明有毒的药，一剂的数量（克、毫克）超过最高用量时，"
                                    "处方计价、打印、保存和扣减库存前会提醒。本院用量代替药典用量，"
                                    "药典用量保留不改。"),
            page);
    note->setWordWrap(true);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(DBGridEh2, 1);
    layout->addWidget(note);
    layout->addWidget(own);
    layout->addLayout(buttons);
    return page;
}

QWidget* TfrmIncompatibility::buildNamesPage()
{
    auto* page = new QWidget(this);
    ADOQuery3->setObjectName(QStringLiteral("ADOQuery3"));
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    chkNotRuleDrug->setObjectName(QStringLiteral("chkNotRuleDrug"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("写法："), edLocalWriting);
    form->addRow(QStringLiteral("指药名："), edLocalName);
    // The check box sits in an unlabelled row directly under the drug-name field it stands in for.
    form->addRow(QString(), chkNotRuleDrug);
    form->addRow(QStringLiteral("备注："), edLocalNote);
    auto* own = new QGroupBox(QStringLiteral("本院写法"), page);
    own->setLayout(form);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnSetName, btnDeleteName})
        buttons->addWidget(button);
    buttons->addStretch();

    auto* note = new QLabel(QStringLiteral("内置药名对照表没有的本院写法，在这里指明它是规则或用量表中的哪一味药，"
                                           "或标为“不是规则中的药”（如香附子之于附子）。内置写法不能改动。"
                                           "mazurel-admin check-names 列出尚未对照的写法。"),
        page);
    note->setWordWrap(true);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(DBGridEh3, 1);
    layout->addWidget(note);
    layout->addWidget(own);
    layout->addLayout(buttons);
    return page;
}

void TfrmIncompatibility::rereadNames()
{
    // The current row's 写法 is remembered before the rows are replaced; an unopened or empty set
    // remembers nothing, and then no row is located afterwards.
    const QString keep
        = ADOQuery3->isOpen() && ADOQuery3->currentRow() >= 0 ? ADOQuery3->text(QStringLiteral("写法")) : QString();
    // assign replaces the whole set with the rows localDrugNameRows reads from the main database.
    ADOQuery3->assign(localDrugNameRows(TDM::instance().ADOmain()));
    if (!keep.isEmpty())
        ADOQuery3->locate(QStringLiteral("写法"), keep);
}

void TfrmIncompatibility::DBGridEh3CellClick()
{
    // A click with no current row, such as on an empty grid, leaves the form untouched.
    if (!ADOQuery3->isOpen() || ADOQuery3->currentRow() < 0)
        return;
    const QString name = ADOQuery3->text(QStringLiteral("药名"));
    // A row whose 药名 reads 不是规则中的药 ticks the box and clears the name edit instead of copying that
    // text into it.
    const bool notRuleDrug = name == QStringLiteral("不是规则中的药");
    edLocalWriting->setText(ADOQuery3->text(QStringLiteral("写法")));
    chkNotRuleDrug->setChecked(notRuleDrug);
    edLocalName->setText(notRuleDrug ? QString() : name);
    edLocalNote->setText(ADOQuery3->text(QStringLiteral("备注")));
}

void TfrmIncompatibility::btnSetNameClick()
{
    const bool notRuleDrug = chkNotRuleDrug->isChecked();
    // A writing must name a drug unless the box is ticked; this check runs before any database
    // access.
    if (!notRuleDrug && edLocalName->text().trimmed().isEmpty())
        return Messages::show(this, QStringLiteral("请填写它指的药名，或勾选“不是规则中的药”。"));
    runShowingErrors(this, [&] {
        // With the box ticked an empty drug name is passed, whatever text the disabled edit still
        // holds.
        const QString refusal = setLocalDrugName(TDM::instance().ADOmain(), edLocalWriting->text(),
            notRuleDrug ? QString() : edLocalName->text(), edLocalNote->text());
        // A refusal is shown and returns from the lambda, so nothing is reread and the form keeps
        // its input.
        if (!refusal.isEmpty())
            return Messages::show(this, refusal);
        rereadNames();
        // After the reread the saved writing is located by its trimmed text.
        ADOQuery3->locate(QStringLiteral("写法"), edLocalWriting->text().trimmed());
    });
}

void TfrmIncompatibility::btnDeleteNameClick()
{
    // Deletion needs a writing in the edit, typed or copied from a row, and an OK in the
    // confirmation.
    if (edLocalWriting->text().trimmed().isEmpty())
        return Messages::show(this, QStringLiteral("请先选择写法"));
    if (!Messages::askOkCancel(this, QStringLiteral("删除确认"),
            QStringLiteral("是否删除写法“%1”？").arg(edLocalWriting->text().trimmed())))
        return;
    runShowingErrors(this, [&] {
        // No refusal is checked here: the list is reread after the call, and any failure is left
        // to runShowingErrors.
        deleteLocalDrugName(TDM::instance().ADOmain(), edLocalWriting->text());
        rereadNames();
    });
}

void TfrmIncompatibility::reread()
{
    Database& db = TDM::instance().ADOmain();
    // ensureIncompatibilityRules runs on every reread, before the current ID is taken and the list
    // reopened.
    ensureIncompatibilityRules(db);
    const qint64 keep = currentRuleId();
    ADOQuery1->open(db, incompatibilityRuleListSql());
    // An ID of 0 means no row was current, so nothing is located.
    if (keep > 0)
        ADOQuery1->locate(QStringLiteral("ID"), keep);
}

qint64 TfrmIncompatibility::currentRuleId() const
{
    // 0 stands for an unopened set or no current row; the button handlers treat any ID up to 0 as
    // no record.
    return ADOQuery1->isOpen() && ADOQuery1->currentRow() >= 0 ? ADOQuery1->integer(QStringLiteral("ID")) : 0;
}

void TfrmIncompatibility::btnAddClick()
{
    IncompatibilityRule rule;
    // Both sides go through splitRuleNames; a pregnancy rule leaves 乙方 empty, as the edit's
    // placeholder tells.
    rule.group = cbGroup->currentText();
    rule.name = edName->text();
    rule.sideA = splitRuleNames(edSideA->text());
    rule.sideB = splitRuleNames(edSideB->text());
    // A blank 出处 becomes 本院; a non-blank one is passed untrimmed.
    rule.source = edSource->text().trimmed().isEmpty() ? QStringLiteral("本院") : edSource->text();
    runShowingErrors(this, [&] {
        const QString refusal = addLocalIncompatibilityRule(TDM::instance().ADOmain(), rule);
        if (!refusal.isEmpty())
            return Messages::show(this, refusal);
        // The fields are cleared only after a successful add, so a refused rule can be corrected
        // in place.
        for (QLineEdit* edit : {edName, edSideA, edSideB, edSource})
            edit->clear();
        reread();
        // After the reread the cursor moves to the last row of the list.
        ADOQuery1->last();
    });
}

void TfrmIncompatibility::btnToggleClick()
{
    const qint64 id = currentRuleId();
    if (id <= 0)
        return Messages::show(this, QStringLiteral("没有相关记录"));
    // Only the text 是 counts as enabled; any other value is read as disabled, so the click enables
    // the rule.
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
    // The destructive OK/Cancel question is used, and cancelling returns before any database call.
    if (!Messages::askOkCancelDestructive(this, QStringLiteral("删除确认"), QStringLiteral("是否删除当前记录？")))
        return;
    runShowingErrors(this, [&] {
        // A non-empty refusal is shown and the list is not reread.
        const QString refusal = deleteIncompatibilityRule(TDM::instance().ADOmain(), id);
        if (!refusal.isEmpty())
            return Messages::show(this, refusal);
        reread();
    });
}

void TfrmIncompatibility::btnRefreshClick()
{
    // Refreshing goes through runShowingErrors like the writes, so a failing read is handled the
    // same way.
    runShowingErrors(this, [&] { reread(); });
}

void TfrmIncompatibility::rereadDoses()
{
    // The current 药名 is kept across the reread, as rereadNames does for 写法.
    const QString keep
        = ADOQuery2->isOpen() && ADOQuery2->currentRow() >= 0 ? ADOQuery2->text(QStringLiteral("药名")) : QString();
    ADOQuery2->assign(doseLimitListRows(TDM::instance().ADOmain()));
    if (!keep.isEmpty())
        ADOQuery2->locate(QStringLiteral("药名"), keep);
}

void TfrmIncompatibility::DBGridEh2CellClick()
{
    if (!ADOQuery2->isOpen() || ADOQuery2->currentRow() < 0)
        return;
    // A non-empty 本院最高 marks a local limit: the form then shows the local range and note,
    // otherwise the pharmacopoeia range and an empty note; e.g. a row with 药典最低 3, 药典最高 9 and no
    // local values fills 3 and 9.
    const bool own = !ADOQuery2->text(QStringLiteral("本院最高")).isEmpty();
    edDoseName->setText(ADOQuery2->text(QStringLiteral("药名")));
    edDoseLowest->setText(ADOQuery2->text(own ? QStringLiteral("本院最低") : QStringLiteral("药典最低")));
    edDoseHighest->setText(ADOQuery2->text(own ? QStringLiteral("本院最高") : QStringLiteral("药典最高")));
    edDoseNote->setText(own ? ADOQuery2->text(QStringLiteral("备注")) : QString());
}

void TfrmIncompatibility::btnSetDoseClick()
{
    runShowingErrors(this, [&] {
        // The edits' texts go to setLocalDoseLimit unparsed; whether they are valid numbers is for
        // it to decide, and it reports a problem as a refusal text.
        const QString refusal = setLocalDoseLimit(TDM::instance().ADOmain(), edDoseName->text(), edDoseLowest->text(),
            edDoseHighest->text(), edDoseNote->text());
        if (!refusal.isEmpty())
            return Messages::show(this, refusal);
        rereadDoses();
        // After the reread the drug is located again by its trimmed name.
        ADOQuery2->locate(QStringLiteral("药名"), edDoseName->text().trimmed());
    });
}

void TfrmIncompatibility::btnResetDoseClick()
{
    // Resetting needs a drug name, typed or taken from a row.
    if (edDoseName->text().trimmed().isEmpty())
        return Messages::show(this, QStringLiteral("请先选择药名"));
    runShowingErrors(this, [&] {
        // The local limit for the name is removed and the list reread; nothing here asks for
        // confirmation.
        deleteLocalDoseLimit(TDM::instance().ADOmain(), edDoseName->text());
        rereadDoses();
    });
}

bool OpenIncompatibilityRules()
{
    // Returns whatever openMdiWindow returns for this window type.
    return openMdiWindow<TfrmIncompatibility>();
}
