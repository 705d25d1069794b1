/*
 * Builds the 数据库连接 dialog, which shows the data open now and lets the user pick, for the next
 * start, either the working folder's database file or a server described by host, port, database,
 * user, sslmode and root certificate. The constructor lays out the widgets, wires the buttons and
 * fills the fields through showChoice. Those fields come from the kept setting when it names a
 * server, and otherwise from the location open now. chosenLocation turns the fields back into a
 * location. btnTestClick hands that location to TestDatabaseConnection with a one-time password,
 * and btnSaveClick writes it into the setting. choiceChanged enables the server fields and moves
 * the default button between test and save, so that Enter follows whether a server still needs
 * trying.
 */
#include "clinic/app/U_dbconnect.h"

#include "clinic/common/ProgramFolder.h"
#include "clinic/db/ClinicSchema.h"
#include "platform/db/Database.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace clinic;

namespace {
// Text for lblCurrent. A server location gets its caption and, when one is given, its user, all on
// one line. Any other location gets its caption and its detail on two lines.
QString currentText(const QString& location)
{
    if (Database::isServerLocation(location)) {
        const ServerAddress address = ParseServerLocation(location);
        QString text = DatabaseCaption(location);
        if (!address.user.isEmpty())
            text += QStringLiteral("，用户 ") + address.user;
        return text;
    }
    return DatabaseCaption(location) + QStringLiteral("\n") + DatabaseDetail(location);
}
} // namespace

// m_environmentSet records whether the location open now came from the environment, so that a save
// can warn that the new setting has no effect while the variable stays set.
TfrmDbConnect::TfrmDbConnect(const ResolvedLocation& current, QWidget* parent)
    : QDialog(parent)
    , lblCurrent(new QLabel(this))
    , lblSource(new QLabel(this))
    , rbLocalFile(new QRadioButton(QStringLiteral("本机文件 %1（工作文件夹中）").arg(kClinicDatabaseFile), this))
    , rbServer(new QRadioButton(QStringLiteral("数据库服务器"), this))
    , edHost(new QLineEdit(this))
    , edPort(new QSpinBox(this))
    , edDatabase(new QLineEdit(this))
    , edUser(new QLineEdit(this))
    , cbSslMode(new QComboBox(this))
    , edSslRootCert(new QLineEdit(this))
    , edTestPassword(new QLineEdit(this))
    , btnTest(new QPushButton(QStringLiteral("测试连接"), this))
    , btnSave(new QPushButton(QStringLiteral("保存"), this))
    , btnClose(new QPushButton(QStringLiteral("关闭"), this))
    , lblResult(new QLabel(this))
    , m_environmentSet(current.source == LocationSource::Environment)
{
    setObjectName(QStringLiteral("frmDbConnect"));
    setWindowTitle(QStringLiteral("数据库连接"));
    lblCurrent->setObjectName(QStringLiteral("lblCurrent"));
    lblSource->setObjectName(QStringLiteral("lblSource"));
    rbLocalFile->setObjectName(QStringLiteral("rbLocalFile"));
    rbServer->setObjectName(QStringLiteral("rbServer"));
    edHost->setObjectName(QStringLiteral("edHost"));
    edPort->setObjectName(QStringLiteral("edPort"));
    edDatabase->setObjectName(QStringLiteral("edDatabase"));
    edUser->setObjectName(QStringLiteral("edUser"));
    cbSslMode->setObjectName(QStringLiteral("cbSslMode"));
    edSslRootCert->setObjectName(QStringLiteral("edSslRootCert"));
    // Each item carries the sslmode value as its data, and showChoice matches a kept location
    // against these values. The first item carries an empty value and is labelled as the default
    // require.
    cbSslMode->addItem(QStringLiteral("加密（默认，require）"), QString());
    cbSslMode->addItem(QStringLiteral("加密并验证证书（verify-ca）"), QStringLiteral("verify-ca"));
    cbSslMode->addItem(QStringLiteral("加密并验证证书和服务器名（verify-full）"), QStringLiteral("verify-full"));
    cbSslMode->addItem(QStringLiteral("能加密就加密（prefer）"), QStringLiteral("prefer"));
    cbSslMode->addItem(QStringLiteral("不加密（disable，只用于本机）"), QStringLiteral("disable"));
    edSslRootCert->setPlaceholderText(QStringLiteral("诊所证书的路径，如 /etc/mazurel/clinic-root.crt"));
    edTestPassword->setObjectName(QStringLiteral("edTestPassword"));
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    lblResult->setObjectName(QStringLiteral("lblResult"));

    // The text of the current location is selectable, so it can be copied.
    lblCurrent->setText(currentText(current.location));
    lblCurrent->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblSource->setText(LocationSourceText(current));
    lblSource->setWordWrap(true);
    // The port is held to the valid TCP range 1..65535, and kDefaultServerPort applies until
    // showChoice puts in a kept server's port.
    edPort->setRange(1, 65535);
    edPort->setValue(kDefaultServerPort);
    edHost->setPlaceholderText(QStringLiteral("服务器的名称或地址，如 192.168.1.10"));
    edUser->setPlaceholderText(QStringLiteral("空：本机的登录用户名"));
    // The test password is masked and read only by btnTestClick; chosenLocation never puts it into
    // the address.
    edTestPassword->setEchoMode(QLineEdit::Password);
    edTestPassword->setPlaceholderText(QStringLiteral("只用于这次测试，不会保存"));
    lblResult->setWordWrap(true);
    lblResult->setMinimumHeight(60);
    lblResult->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLineEdit* box : {edHost, edDatabase, edUser, edSslRootCert, edTestPassword})
        box->setMinimumWidth(280);

    auto* currentBox = new QGroupBox(QStringLiteral("现在使用的数据"), this);
    auto* currentLayout = new QVBoxLayout(currentBox);
    currentLayout->addWidget(lblCurrent);
    currentLayout->addWidget(lblSource);

    auto* choiceBox = new QGroupBox(QStringLiteral("下次启动时使用"), this);
    // The skins leave a radio button's circle unstyled, and an unchecked one
    // then vanishes into the background: both states are drawn here.
    for (QRadioButton* choice : {rbLocalFile, rbServer})
        choice->setStyleSheet(QStringLiteral(
            "QRadioButton::indicator { width: 12px; height: 12px; border: 1px solid #7a7262; border-radius: 7px;"
            " background: white; }"
            "QRadioButton::indicator:checked { background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5,"
            " fy:0.5, stop:0 #303030, stop:0.45 #303030, stop:0.55 white, stop:1 white); }"
            "QRadioButton::indicator:disabled { border-color: #b8b0a0; }"));
    // The group keeps one of the two choices checked at a time, and rbServer's toggled signal then
    // drives choiceChanged.
    auto* group = new QButtonGroup(this);
    group->addButton(rbLocalFile);
    group->addButton(rbServer);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("主机："), edHost);
    form->addRow(QStringLiteral("端口："), edPort);
    form->addRow(QStringLiteral("数据库："), edDatabase);
    form->addRow(QStringLiteral("用户："), edUser);
    form->addRow(QStringLiteral("加密："), cbSslMode);
    form->addRow(QStringLiteral("根证书："), edSslRootCert);
    form->addRow(QStringLiteral("测试用密码："), edTestPassword);
    auto* choiceLayout = new QVBoxLayout(choiceBox);
    choiceLayout->addWidget(rbLocalFile);
    choiceLayout->addWidget(rbServer);
    choiceLayout->addLayout(form);
    auto* note = new QLabel(QStringLiteral("服务器的密码不保存：写在 ~/.pgpass 中（权限 0600），或者在每次启动时输入。"
                                           "\n保存的设置在下次启动 Mazurel 时生效。"),
        this);
    note->setWordWrap(true);
    choiceLayout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnTest);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(currentBox);
    layout->addWidget(choiceBox);
    layout->addWidget(lblResult);
    layout->addLayout(buttons);

    // Tab runs top to bottom: the two choices, the server fields in form order, then the three
    // buttons.
    setTabOrder(rbLocalFile, rbServer);
    setTabOrder(rbServer, edHost);
    setTabOrder(edHost, edPort);
    setTabOrder(edPort, edDatabase);
    setTabOrder(edDatabase, edUser);
    setTabOrder(edUser, cbSslMode);
    setTabOrder(cbSslMode, edSslRootCert);
    setTabOrder(edSslRootCert, edTestPassword);
    setTabOrder(edTestPassword, btnTest);
    setTabOrder(btnTest, btnSave);
    setTabOrder(btnSave, btnClose);

    connect(btnTest, &QPushButton::clicked, this, &TfrmDbConnect::btnTestClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmDbConnect::btnSaveClick);
    // 关闭 rejects the dialog, the same as Esc, and nothing is saved.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Only rbServer's toggled is needed: with both buttons in one group, checking either of them
    // toggles rbServer.
    connect(rbServer, &QRadioButton::toggled, this, &TfrmDbConnect::choiceChanged);
    // A changed field is a new, untried server: Enter tests it again.
    for (QLineEdit* box : {edHost, edDatabase, edUser, edSslRootCert})
        connect(box, &QLineEdit::textEdited, this, [this] { btnTest->setDefault(rbServer->isChecked()); });
    // Choosing another sslmode also makes the server untried, so Enter tests again, but only while
    // the server choice is on.
    connect(cbSslMode, &QComboBox::activated, this, [this] { btnTest->setDefault(rbServer->isChecked()); });

    // The fields start from what li.ini keeps, else from the data open now.
    const QString kept = databaseLocationSetting().trimmed();
    // A kept setting that is not a server (empty, or the file) falls back to the open location.
    // When that is not a server either, the file choice is checked and the server fields keep
    // their defaults.
    showChoice(Database::isServerLocation(kept) ? kept : current.location);
    setMinimumWidth(520);
}

void TfrmDbConnect::showChoice(const QString& location)
{
    const bool server = Database::isServerLocation(location);
    if (server) {
        const ServerAddress address = ParseServerLocation(location);
        edHost->setText(address.host);
        edPort->setValue(address.port);
        edDatabase->setText(address.database);
        edUser->setText(address.user);
        // An sslmode not among the items, such as allow or an explicitly written require, is added
        // as a new item whose text and data are the value itself, so a save writes it back
        // unchanged. Example: sslmode=allow finds no match among the five items and is added and
        // selected at index 5.
        int mode = cbSslMode->findData(address.sslmode);
        if (mode < 0) { // allow, or require written out: kept as written
            cbSslMode->addItem(address.sslmode, address.sslmode);
            mode = cbSslMode->count() - 1;
        }
        cbSslMode->setCurrentIndex(mode);
        edSslRootCert->setText(address.sslrootcert);
        // Parameters the dialog has no field for are held here, and chosenLocation puts them back
        // so that a save keeps them.
        m_otherParameters = address.otherParameters;
    }
    // Both buttons are set explicitly. choiceChanged is then called directly, because setChecked
    // emits toggled only when the state actually changes.
    rbServer->setChecked(server);
    rbLocalFile->setChecked(!server);
    choiceChanged();
}

void TfrmDbConnect::choiceChanged()
{
    // The server fields, the test password included, are enabled only for the server choice. Enter
    // then tests a server, and for the file choice it saves, since there is nothing to try.
    const bool server = rbServer->isChecked();
    for (QWidget* field :
        std::initializer_list<QWidget*>{edHost, edPort, edDatabase, edUser, cbSslMode, edSslRootCert, edTestPassword})
        field->setEnabled(server);
    btnTest->setDefault(server);
    btnSave->setDefault(!server);
}

QString TfrmDbConnect::chosenLocation() const
{
    // The file choice always yields kClinicDatabaseFile, whatever the server fields still hold.
    if (!rbServer->isChecked())
        return kClinicDatabaseFile;
    // The text fields are trimmed, and the sslmode comes from the selected item's data, not its
    // label.
    ServerAddress address;
    address.host = edHost->text().trimmed();
    address.port = edPort->value();
    address.database = edDatabase->text().trimmed();
    address.user = edUser->text().trimmed();
    address.sslmode = cbSslMode->currentData().toString();
    address.sslrootcert = edSslRootCert->text().trimmed();
    address.otherParameters = m_otherParameters;
    return ServerLocationUri(address);
}

// The message last shown, whether from a test or a save.
QString TfrmDbConnect::resultText() const
{
    return lblResult->text();
}

void TfrmDbConnect::btnTestClick()
{
    // A server needs a database name. The check stops before any connection is tried and puts the
    // cursor into the empty field.
    if (rbServer->isChecked() && edDatabase->text().trimmed().isEmpty()) {
        lblResult->setText(QStringLiteral("请填写数据库的名称。"));
        edDatabase->setFocus();
        return;
    }
    lblResult->setText(QStringLiteral("正在连接……"));
    // repaint draws the label at once, because the test below blocks the event loop until it
    // returns.
    lblResult->repaint();
    // A server that does not answer takes up to ten seconds to give up.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ConnectionTestResult result = TestDatabaseConnection(chosenLocation(), edTestPassword->text());
    QApplication::restoreOverrideCursor();
    lblResult->setText(result.text);
    // Tried and reached: Enter now saves.
    btnSave->setDefault(result.connected);
    // After a failed test, Enter stays on test so the user can retry after changing a field.
    btnTest->setDefault(!result.connected);
}

void TfrmDbConnect::btnSaveClick()
{
    // This is the same check as in btnTestClick, so a server is never saved without a database
    // name.
    if (rbServer->isChecked() && edDatabase->text().trimmed().isEmpty()) {
        lblResult->setText(QStringLiteral("请填写数据库的名称。"));
        edDatabase->setFocus();
        return;
    }
    const QString location = chosenLocation();
    // The working folder's OK.db is the default: no setting is kept for it.
    setDatabaseLocationSetting(rbServer->isChecked() ? location : QString());
    // For the file choice the setting is cleared, and the message names the location from
    // DatabaseName.
    QString text = QStringLiteral("已保存到 li.ini：%1。\n下次启动 Mazurel 时生效。").arg(DatabaseName(location));
    // The message says that the environment variable takes precedence over li.ini, and the warning
    // is added only when the open location came from it.
    if (m_environmentSet)
        text += QStringLiteral("\n注意：环境变量 %1 已设置，只要它还在，就优先于 li.ini 中的设置。")
                    .arg(kDatabaseEnvironmentVariable);
    lblResult->setText(text);
    // The outcome is shown both in lblResult, where resultText can read it, and in a message box.
    Messages::show(this, text, QStringLiteral("数据库连接"));
}
