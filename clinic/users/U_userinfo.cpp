/*
 * The user-list maintenance dialog: a read-only grid over 用户表, two line edits bound to the current
 * row, six maintenance buttons and a button that sets a password. MaintenanceController carries
 * out add, delete, modify, save, cancel and refresh on the DataSet. Add and delete first pass
 * their AccountOps check, and save passes CheckSaveUser through beforePost. Setting a password
 * asks for it twice, hashes it and posts it through the same DataSet.
 */
#include "clinic/users/U_userinfo.h"
#include "clinic/common/Openers.h"

#include "clinic/common/ProgramValues.h"
#include "clinic/db/TDM.h"
#include "clinic/users/AccountOps.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/Messages.h"
#include "clinic/common/MaintenanceController.h"
#include "platform/widgets/FieldBinder.h"
#include "clinic/common/MaintenanceLayout.h"
#include "clinic/common/MdiWindows.h"
#include "platform/data/DataSet.h"
#include "platform/widgets/DataGrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <algorithm>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmUserinfo::TfrmUserinfo(QWidget* parent)
    : QDialog(parent)
    , ADOQuery1(new DataSet(this))
    , DBGridEh1(new DataGrid(this))
    , bsSkinDBEdit1(new QLineEdit(this))
    , bsSkinDBEdit2(new QLineEdit(this))
    , btnSetPassword(new QPushButton(QStringLiteral("设置密码…"), this))
{
    setWindowTitle(QStringLiteral("用户列表维护"));
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    bsSkinDBEdit1->setObjectName(QStringLiteral("bsSkinDBEdit1"));
    bsSkinDBEdit2->setObjectName(QStringLiteral("bsSkinDBEdit2"));
    btnSetPassword->setObjectName(QStringLiteral("btnSetPassword"));
    // The tuple's order decides which click handler each button gets below.
    std::tie(bsSkinButton1, bsSkinButton2, bsSkinButton3, bsSkinButton4, bsSkinButton5, bsSkinButton6)
        = makeMaintenanceButtons(this, 1);
    const QList<QPushButton*> buttons{
        bsSkinButton1, bsSkinButton2, bsSkinButton3, bsSkinButton4, bsSkinButton5, bsSkinButton6, btnSetPassword};

    auto* fieldsGrid = new QGridLayout;
    // The labels and the columns are crossed. The 登陆名 label edits the 用户名 column, the column the
    // account checks treat as the login, and the grid titles these two columns the same way.
    addLabelledRow(fieldsGrid, 0, QStringLiteral("登陆名："), bsSkinDBEdit1);
    addLabelledRow(fieldsGrid, 1, QStringLiteral("用户名："), bsSkinDBEdit2);
    fieldsGrid->setColumnStretch(2, 1);
    for (QLineEdit* edit : {bsSkinDBEdit1, bsSkinDBEdit2})
        edit->setMinimumWidth(240);

    auto* listBox = new QGroupBox(QStringLiteral("用户列表"), this);
    listBox->setObjectName(QStringLiteral("bsSkinGroupBox1"));
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(DBGridEh1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fieldsGrid);
    layout->addLayout(buttonRow({buttons.begin(), buttons.end()}));
    layout->addWidget(listBox, 1);
    resize(600, 460);

    // The query selects every column, including 密码, which btnSetPasswordClick writes through this
    // same DataSet.
    ADOQuery1->openForEditing(
        TDM::instance().ADOmain(), QStringLiteral("select   *  from  用户表 order by ID"), QStringLiteral("用户表"));
    DBGridEh1->setDataSet(ADOQuery1,
        {fieldColumn(QStringLiteral("用户名"), 0, QStringLiteral("登陆名")),
            fieldColumn(QStringLiteral("登陆名"), 0, QStringLiteral("用户名"))});
    // The grid only selects rows. Values are changed through the bound line edits.
    DBGridEh1->setReadOnly(true);
    // At least the widths of old, and never narrower than a title or a name.
    DBGridEh1->resizeColumnsToContents();
    DBGridEh1->setColumnWidth(0, std::max(DBGridEh1->columnWidth(0), 57));
    DBGridEh1->setColumnWidth(1, std::max(DBGridEh1->columnWidth(1), 122));

    m_fields = new FieldBinder(ADOQuery1, this);
    m_fields->bindText(bsSkinDBEdit1, QStringLiteral("用户名"));
    m_fields->bindText(bsSkinDBEdit2, QStringLiteral("登陆名"));

    m_controller = new MaintenanceController(this, ADOQuery1, m_fields,
        {bsSkinButton1, bsSkinButton2, bsSkinButton3, bsSkinButton4, bsSkinButton5, bsSkinButton6, {btnSetPassword}});
    // The row's ID (empty for a new row) and the edited 用户名 are read from the DataSet when the
    // save happens, so the check sees the name about to be stored.
    m_controller->beforePost = [](DataSet& users) {
        return clinic::CheckSaveUser(TDM::instance().ADOmain(), programValues().CurrentUserID,
            users.text(QStringLiteral("ID")), users.text(QStringLiteral("用户名")));
    };
    m_controller->setKeyEdit(bsSkinDBEdit2);
    m_controller->setLockedWhileEditing({DBGridEh1});

    connect(bsSkinButton1, &QPushButton::clicked, this, &TfrmUserinfo::bsSkinButton1Click);
    connect(bsSkinButton2, &QPushButton::clicked, this, &TfrmUserinfo::bsSkinButton2Click);
    connect(bsSkinButton3, &QPushButton::clicked, this, &TfrmUserinfo::bsSkinButton3Click);
    connect(bsSkinButton4, &QPushButton::clicked, this, &TfrmUserinfo::bsSkinButton4Click);
    connect(bsSkinButton5, &QPushButton::clicked, this, &TfrmUserinfo::bsSkinButton5Click);
    connect(bsSkinButton6, &QPushButton::clicked, this, &TfrmUserinfo::bsSkinButton6Click);
    connect(btnSetPassword, &QPushButton::clicked, this, &TfrmUserinfo::btnSetPasswordClick);
}

namespace {
// Runs one of the checks of AccountOps; false (after telling why) when it
// refuses or cannot read the users.
bool allowed(QWidget* window, const std::function<QString(Database&)>& check)
{
    QString refused;
    // Returns false both when the read fails and when the check refuses. Only a refusal is shown
    // here.
    if (!runShowingErrors(window, [&] { refused = check(TDM::instance().ADOmain()); }))
        return false;
    if (!refused.isEmpty())
        Messages::show(window, refused);
    return refused.isEmpty();
}
} // namespace

void TfrmUserinfo::bsSkinButton1Click()
{
    if (allowed(this, [](Database& db) { return clinic::CheckAddUser(db, programValues().CurrentUserID); }))
        m_controller->add();
}

void TfrmUserinfo::bsSkinButton2Click()
{
    // The ID is taken before the check. With an empty list it is empty, which passes
    // CheckDeleteUser's row checks.
    const QString id = ADOQuery1->isEmpty() ? QString() : ADOQuery1->text(QStringLiteral("ID"));
    if (allowed(this, [&](Database& db) { return clinic::CheckDeleteUser(db, programValues().CurrentUserID, id); }))
        m_controller->remove();
}

void TfrmUserinfo::bsSkinButton3Click()
{
    // No check runs here. Changes are checked when they are saved, through beforePost.
    m_controller->modify();
}

void TfrmUserinfo::bsSkinButton4Click()
{
    m_controller->save();
}

void TfrmUserinfo::bsSkinButton5Click()
{
    m_controller->cancel();
}

void TfrmUserinfo::bsSkinButton6Click()
{
    m_controller->refresh();
}

void TfrmUserinfo::btnSetPasswordClick()
{
    // An empty list has no row whose password could be set.
    if (ADOQuery1->isEmpty())
        return;
    const QString id = ADOQuery1->text(QStringLiteral("ID"));
    if (!allowed(this, [&](Database& db) { return clinic::CheckSetPassword(db, programValues().CurrentUserID, id); }))
        return;
    const QString caption = QStringLiteral("设置密码");
    const std::optional<QString> first = Messages::inputText(this, caption,
        QStringLiteral("%1 的新密码：").arg(ADOQuery1->text(QStringLiteral("用户名"))), QString(), QLineEdit::Password);
    // An empty optional from either prompt ends without any change.
    if (!first)
        return;
    const std::optional<QString> second
        = Messages::inputText(this, caption, QStringLiteral("再输入一次新密码："), QString(), QLineEdit::Password);
    if (!second)
        return;
    // The two typings are compared exactly, before upper-casing. "abc" and "ABC" are refused here,
    // although HashPassword would treat them alike.
    if (*first != *second) {
        Messages::show(this, clinic::passwordsDifferText());
        return;
    }
    const bool saved = runShowingErrors(this, [&] {
        // Hashing before edit() means a library error throws before the row enters editing.
        const QString hash = clinic::HashPassword(*first);
        ADOQuery1->edit();
        ADOQuery1->setValue(QStringLiteral("密码"), hash);
        ADOQuery1->post();
    });
    if (!saved) {
        // A failure after edit() leaves the DataSet editing. Cancelling drops the unsaved hash, so
        // the row shows what is stored.
        if (ADOQuery1->isEditing())
            ADOQuery1->cancel();
        return;
    }
    Messages::show(this, QStringLiteral("密码已设置。"), caption);
}

bool OpenUserAccounts()
{
    return openModalWindow<TfrmUserinfo>();
}
