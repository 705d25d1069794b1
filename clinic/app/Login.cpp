/*
 * Shows the login dialog and checks what is typed against a user list loaded once from 用户表,
 * repeating until a user matches or the dialog is cancelled. LoginDialog itself only holds the two
 * boxes and a caption naming the open data. Login prefills it from the lowest-ID row of 设置表, from
 * this computer's default password and from the data module's database file, then reads the boxes
 * back after each OK. A matched user whose stored password is not yet a hash has it upgraded
 * before the current-user values are set, and a failed upgrade is only logged.
 */
#include "clinic/app/Login.h"

#include <stdexcept>

#include "clinic/db/TDM.h"
#include "clinic/app/UserInfo.h"
#include "clinic/common/DatabaseLocation.h"
#include "clinic/common/ProgramFolder.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/common/Skins.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/users/AccountOps.h"
#include "platform/widgets/Messages.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

LoginDialog::LoginDialog(QWidget* parent)
    : QDialog(parent)
    , m_loginName(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_database(new QLabel(this))
{
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(QStringLiteral("登录      "));
    m_loginName->setObjectName(QStringLiteral("LoginNameEdit"));
    m_password->setObjectName(QStringLiteral("PasswordEdit"));
    // Only the display is masked; password() still returns the typed text.
    m_password->setEchoMode(QLineEdit::Password);
    // The boxes keep a plain black font whatever the skin.
    for (QLineEdit* box : {m_loginName, m_password}) {
        box->setStyleSheet(QStringLiteral("QLineEdit { color: black; background-color: white; }"));
        // Both boxes get the same minimum width, so the form column lines up whatever the label
        // lengths.
        box->setMinimumWidth(220);
    }

    auto* form = new QFormLayout;
    // The labels show the login name and password a freshly created database accepts
    // (kInitialLoginName, kInitialPassword), so a first user knows what to type.
    form->addRow(QStringLiteral("登录名(新库初始为%1)    ").arg(kInitialLoginName), m_loginName);
    form->addRow(QStringLiteral("密码(新库初始为%1)    ").arg(kInitialPassword), m_password);
    m_database->setObjectName(QStringLiteral("DatabaseLabel"));
    // The caption is for reading only: it cannot be selected or take focus, so Tab moves between
    // the boxes and the buttons.
    m_database->setTextInteractionFlags(Qt::NoTextInteraction);
    m_database->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    layout->addLayout(form);
    layout->addWidget(m_database);
    layout->addWidget(buttons);
    // An empty location hides the caption and sizes the dialog without it; Login sets the real
    // location once the dialog is filled.
    setDatabaseLocation(QString());
}

void LoginDialog::setDatabaseLocation(const QString& location)
{
    // An empty location only hides the label; its previous text is not cleared, so databaseText()
    // still returns whatever was set before.
    m_database->setVisible(!location.isEmpty());
    if (!location.isEmpty()) {
        m_database->setText(clinic::DatabaseCaption(location));
        m_database->setToolTip(clinic::DatabaseDetail(location));
    }
    // The size is fixed at the hint computed after the caption was shown or hidden, so the dialog
    // grows or shrinks with the caption and the user cannot resize it.
    setFixedSize(sizeHint());
}

QString LoginDialog::databaseText() const
{
    return m_database->text();
}

QString LoginDialog::loginName() const
{
    return m_loginName->text();
}

QString LoginDialog::password() const
{
    return m_password->text();
}

void LoginDialog::setLoginName(const QString& name)
{
    m_loginName->setText(name);
}

void LoginDialog::setPassword(const QString& password)
{
    m_password->setText(password);
}

namespace {
// A row of an older file still holds its password as plain text: it is
// replaced by its hash now, before the day's automatic backup copies the
// file. A file that cannot be written keeps the text; the next login tries
// again.
void upgradePassword(Database& db, const TUserInfoObj& user, const QString& typed)
{
    try {
        // Both the stored plain text and the typed password are passed in. Catching here keeps a
        // failed write from turning a successful login into an error.
        clinic::UpgradePlainPassword(db, user.ID, user.Password, typed);
    } catch (const DatabaseError& e) {
        qWarning("password of user %s not hashed: %s", qPrintable(user.ID), qPrintable(e.message()));
    } catch (const std::runtime_error& e) {
        // The hashing library failed (out of memory): the login stands.
        qWarning("password of user %s not hashed: %s", qPrintable(user.ID), e.what());
    }
}
} // namespace

bool Login()
{
    TDM& dm = TDM::instance();
    ProgramValues& values = programValues();

    QList<TUserInfoObj> users;
    // The list is read once before the dialog opens, so every retry in the loop below checks
    // against the same rows.
    LoadUserList(users, *dm.adotmp, dm.ADOmain());

    dm.adotmp2->close();
    // adotmp2 is reopened on 设置表 and moved to its lowest-ID row, whose 默认登陆名 prefills the name
    // box.
    dm.adotmp2->open(dm.ADOmain(), QStringLiteral("select * from 设置表 order by ID"));
    dm.adotmp2->first();
    // The default password is this computer's own (li.ini), never the database's.
    values.DefaultPassword = defaultPasswordOfThisComputer();
    values.DefaultLoginName = dm.adotmp2->text(QStringLiteral("默认登陆名"));

    LoginDialog dialog;
    ApplySkin(&dialog);
    dialog.setLoginName(values.DefaultLoginName);
    dialog.setPassword(values.DefaultPassword);
    // The caption under the boxes comes from DatabaseCaption and its tooltip from DatabaseDetail,
    // both given the data module's database file.
    dialog.setDatabaseLocation(dm.databaseFile());
    // The same dialog object is shown on each pass, so after a failed try the boxes still hold
    // what was last typed.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const QString name = dialog.loginName();
        const QString password = dialog.password();
        // findLoginUser decides the match. A null result falls through to the error message and
        // another pass.
        if (const TUserInfoObj* user = findLoginUser(users, name, password)) {
            // Only a row that isPasswordHash does not recognise is rewritten, and it is rewritten
            // from the password just typed, since that password has just matched.
            if (!clinic::isPasswordHash(user->Password))
                upgradePassword(dm.ADOmain(), *user, password);
            values.CurrentUserID = user->ID;
            // The typed password, not the stored value (which may be a hash), becomes
            // CurrentPassword.
            values.CurrentPassword = password;
            values.CurrentUserName = user->LoginShow;
            return true;
        }
        // The message is parented to the dialog so it shows above it. After it is dismissed, the
        // loop opens the dialog again.
        Messages::show(&dialog, QStringLiteral("用户或密码错误,请重新输入!"), QStringLiteral("提示:"));
    }
}
