// Choosing the clinic's data: the 数据库连接… dialog (the URI its fields make,
// a save that keeps no password anywhere, the administrator only), and
// Mazurel started on the location MAZUREL_DATABASE or li.ini names: on the
// test server it opens there and says so in the login dialog and the status
// bar; an unreachable server or a location holding a password ends the
// program with one message.
#include "GuiTestSupport.h"
#include "clinic/app/ClinicProgram.h"
#include "clinic/app/Login.h"
#include "clinic/app/TfrmMain.h"
#include "clinic/app/U_dbconnect.h"
#include "clinic/common/DatabaseLocation.h"
#include "clinic/common/ProgramFolder.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/db/TDM.h"
#include "clinic/maintenance/DatabaseUseLock.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QScopeGuard>
#include <QSpinBox>
#include <QtTest>

using namespace clinic;

namespace {

const QString kSecret = QStringLiteral("Pw-测试-9f3e");

QString testServer()
{
    return qEnvironmentVariable("MAZUREL_TEST_PG");
}

// A database of its own on the test server, with the clinic's tables and
// first rows, dropped at the end. Its URI is written by hand (dbname as a
// parameter), not by the code under test.
class ServerClinic
{
public:
    explicit ServerClinic(const QString& name)
        : m_name(name)
    {
        Database admin = Database::open(testServer());
        admin.execScript(QStringLiteral("drop database if exists %1 with (force)").arg(quotedIdentifier(name)));
        admin.execScript(QStringLiteral("create database %1 template template0 encoding 'UTF8' "
                                        "lc_collate 'C' lc_ctype 'C'")
                             .arg(quotedIdentifier(name)));
        const ServerAddress server = ParseServerLocation(testServer());
        m_uri = QStringLiteral("postgresql:///?host=%1&port=%2&user=%3&dbname=%4")
                    .arg(QString::fromLatin1(QUrl::toPercentEncoding(server.host)), QString::number(server.port),
                        server.user, QString::fromLatin1(QUrl::toPercentEncoding(name)));
        createClinicDatabase(m_uri);
    }
    ~ServerClinic()
    {
        Database admin = Database::open(testServer());
        admin.execScript(QStringLiteral("drop database if exists %1 with (force)").arg(quotedIdentifier(m_name)));
    }
    QString uri() const { return m_uri; }

private:
    QString m_name;
    QString m_uri;
};

// Every file under a folder, read whole: where a password must not be.
QStringList filesHolding(const QString& folder, const QByteArray& text)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            found << file.fileName();
    }
    return found;
}

template <typename T> T* child(QWidget* parent, const char* name)
{
    T* widget = parent->findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no %s", name);
    return widget;
}

void fillServer(TfrmDbConnect& dialog, const ServerAddress& address)
{
    child<QRadioButton>(&dialog, "rbServer")->click();
    child<QLineEdit>(&dialog, "edHost")->setText(address.host);
    child<QSpinBox>(&dialog, "edPort")->setValue(address.port);
    child<QLineEdit>(&dialog, "edDatabase")->setText(address.database);
    child<QLineEdit>(&dialog, "edUser")->setText(address.user);
}

} // namespace

class TestDbConnect : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempClinicFolder> m_folder;

private slots:
    void init()
    {
        Messages::reset();
        Messages::setTestMode(true);
        clearModalHandlers();
        programValues() = ProgramValues();
        qunsetenv("MAZUREL_DATABASE");
        m_folder = std::make_unique<TempClinicFolder>();
    }

    void cleanup()
    {
        QCOMPARE(pendingModalHandlers(), 0);
        clearModalHandlers();
        qunsetenv("MAZUREL_DATABASE");
        Database::setServerPassword(QString());
        m_folder.reset();
    }

    void fieldsMakeTheUri_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port"); // 0: the port box left as it opens
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("uri");
        QTest::newRow("default port") << "clinic-server" << 0 << "clinic"
                                      << "clinic"
                                      << "postgresql://clinic@clinic-server:5432/clinic";
        QTest::newRow("own port, no user") << "192.168.1.10" << 6543 << "clinic"
                                           << ""
                                           << "postgresql://192.168.1.10:6543/clinic";
        QTest::newRow("odd names") << " srv " << 0 << "诊所 a/b?#%'&"
                                   << "o'brien@x:y"
                                   << "postgresql://o%27brien%40x%3Ay@srv:5432/"
                                      "%E8%AF%8A%E6%89%80%20a%2Fb%3F%23%25%27%26";
        QTest::newRow("socket folder") << "/run/postgresql" << 0 << "clinic"
                                       << ""
                                       << "postgresql:///clinic?host=%2Frun%2Fpostgresql&port=5432";
    }

    void fieldsMakeTheUri()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, uri);
        TDM dm(kClinicDatabaseFile);
        TfrmDbConnect dialog(dm.resolvedLocation());
        QCOMPARE(dialog.chosenLocation(), kClinicDatabaseFile);
        QCOMPARE(child<QSpinBox>(&dialog, "edPort")->value(), 5432);
        fillServer(dialog, {host, port ? port : child<QSpinBox>(&dialog, "edPort")->value(), database, user});
        QCOMPARE(dialog.chosenLocation(), uri);
        child<QRadioButton>(&dialog, "rbLocalFile")->click();
        QCOMPARE(dialog.chosenLocation(), kClinicDatabaseFile);
    }

    // A password typed for the test reaches no file: not li.ini, nor any
    // other file in the program's or the working folder, nor a message.
    void savingKeepsNoPassword()
    {
        TDM dm(kClinicDatabaseFile);
        TfrmDbConnect dialog(dm.resolvedLocation());
        ServerAddress server{"127.0.0.1", 1, "clinic", "clinic"};
        if (!testServer().isEmpty()) {
            server = ParseServerLocation(testServer());
            server.database = "postgres";
        }
        fillServer(dialog, server);
        child<QLineEdit>(&dialog, "edTestPassword")->insert(kSecret);
        child<QPushButton>(&dialog, "btnTest")->click();
        QVERIFY2(dialog.resultText().startsWith(testServer().isEmpty() ? "连接失败" : "连接成功"),
            qPrintable(dialog.resultText()));
        child<QPushButton>(&dialog, "btnSave")->click();
        QCOMPARE(databaseLocationSetting(), ServerLocationUri(server));
        QCOMPARE(Messages::shown().size(), 1);
        QVERIFY(Messages::shown().first().text.contains("下次启动"));

        for (const Messages::Shown& shown : Messages::shown())
            QVERIFY(!shown.text.contains(kSecret));
        QVERIFY(!dialog.resultText().contains(kSecret));
        QCOMPARE(filesHolding(m_folder->path(), kSecret.toUtf8()), QStringList());
        QVERIFY(QFile::exists(skinSettingsFile()));
        QCOMPARE(QFile::permissions(skinSettingsFile()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        // Back to the file: the setting is gone, OK.db is the default.
        child<QRadioButton>(&dialog, "rbLocalFile")->click();
        child<QPushButton>(&dialog, "btnSave")->click();
        QCOMPARE(databaseLocationSetting(), QString());
    }

    // The dialog says where the data open now came from, and that the
    // variable overrides li.ini; its fields start from what li.ini keeps.
    void showsWhereTheDataComesFrom()
    {
        setDatabaseLocationSetting("postgresql://kept@srv:6000/clinic2");
        const ResolvedLocation resolved = ResolveDatabaseLocation("/data/OK.db", databaseLocationSetting());
        TDM dm(resolved);
        TfrmDbConnect dialog(dm.resolvedLocation());
        QVERIFY(child<QLabel>(&dialog, "lblCurrent")->text().contains("数据：OK.db"));
        QVERIFY(child<QLabel>(&dialog, "lblCurrent")->text().contains(QDir::toNativeSeparators("/data")));
        const QString source = child<QLabel>(&dialog, "lblSource")->text();
        QVERIFY2(source.contains("MAZUREL_DATABASE") && source.contains("优先于 li.ini"), qPrintable(source));
        QVERIFY(child<QRadioButton>(&dialog, "rbServer")->isChecked());
        QCOMPARE(child<QLineEdit>(&dialog, "edHost")->text(), QString("srv"));
        QCOMPARE(child<QSpinBox>(&dialog, "edPort")->value(), 6000);
        QCOMPARE(child<QLineEdit>(&dialog, "edUser")->text(), QString("kept"));
        // Saving while the variable is set says it still wins.
        child<QPushButton>(&dialog, "btnSave")->click();
        QVERIFY(Messages::shown().last().text.contains("MAZUREL_DATABASE"));
    }

    // Only the administrator opens the dialog; another user is told so.
    void onlyTheAdministrator()
    {
        TDM dm(kClinicDatabaseFile);
        dm.ADOmain().execute("insert into 用户表 (用户名, 登陆名, 密码) values ('doc', '张医生', 'x')");
        TfrmMain main;
        QAction* item = main.findChild<QAction*>("mnuDatabaseConnection");
        QVERIFY(item);
        QCOMPARE(item->text(), QString("数据库连接…"));

        programValues().CurrentUserID = "2";
        bool opened = false;
        whenModalShown([&](QWidget* w) {
            opened = true;
            rejectDialog(w);
        });
        item->trigger();
        QVERIFY(!opened);
        clearModalHandlers();
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::shown().first().text, QString("只有管理员（ADMIN）才能设置数据库连接。"));

        Messages::clearShown();
        programValues().CurrentUserID = "1";
        QString title;
        whenModalShown([&](QWidget* w) {
            title = w->windowTitle();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        item->trigger();
        QCOMPARE(title, QString("数据库连接"));
        QCOMPARE(Messages::shown().size(), 0);
    }

    // On the test server: a database whose name needs escaping is reached
    // through the URI the fields make, and its clinic tables are found.
    void testReachesADatabaseWithAnOddName()
    {
        if (testServer().isEmpty())
            QSKIP("MAZUREL_TEST_PG is not set");
        const QString name = QStringLiteral("诊所 a/b?#%'&_%1").arg(QCoreApplication::applicationPid());
        ServerClinic clinicData(name);
        TDM dm(kClinicDatabaseFile);
        TfrmDbConnect dialog(dm.resolvedLocation());
        ServerAddress server = ParseServerLocation(testServer());
        server.database = name;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        fillServer(dialog, server);
        QTest::keyClick(child<QLineEdit>(&dialog, "edDatabase"), Qt::Key_Return); // Enter tests
        QVERIFY2(dialog.resultText().contains("诊所的数据表都在"), qPrintable(dialog.resultText()));
        QVERIFY2(dialog.resultText().contains(name), qPrintable(dialog.resultText()));

        // A database without the clinic's tables is told apart.
        server.database = "postgres";
        fillServer(dialog, server);
        child<QPushButton>(&dialog, "btnTest")->click();
        QVERIFY2(dialog.resultText().contains("还没有诊所的数据表"), qPrintable(dialog.resultText()));
    }

    // Mazurel started with MAZUREL_DATABASE naming a server database opens
    // it: the login dialog and the status bar name the server and database.
    void startsOnTheServerTheVariableNames()
    {
        if (testServer().isEmpty())
            QSKIP("MAZUREL_TEST_PG is not set");
        ServerClinic clinicData(QStringLiteral("mazurel_start_%1").arg(QCoreApplication::applicationPid()));
        {
            DatabaseUseLock probe(clinicData.uri());
            if (!probe.lockShared())
                QSKIP("the use lock does not take a server location yet");
        }
        // li.ini names another place; the variable wins.
        setDatabaseLocationSetting("postgresql://127.0.0.1:1/elsewhere");
        qputenv("MAZUREL_DATABASE", clinicData.uri().toUtf8());
        const QString expected = DatabaseCaption(clinicData.uri());
        QVERIFY(expected.startsWith("数据：服务器 "));

        QString loginSays;
        whenModalShown([&](QWidget* w) {
            auto* dialog = qobject_cast<LoginDialog*>(w);
            QVERIFY(dialog);
            loginSays = dialog->databaseText();
            dialog->setLoginName("ADMIN");
            dialog->setPassword("123");
            acceptDialog(dialog);
        });
        QString statusSays;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* main = qobject_cast<TfrmMain*>(top); main && main->isVisible()) {
                    poll.stop();
                    statusSays = main->databasePanelText();
                    qApp->exit(0);
                }
        });
        poll.start(20);
        QCOMPARE(runClinicProgram(*qApp), 0);
        QCOMPARE(loginSays, expected);
        QCOMPARE(statusSays, expected);
    }

    // A server that asks for a password ~/.pgpass does not hold: Mazurel
    // asks at start, again after a wrong one, and keeps the right one in
    // memory for every later connection of the process; no file gets it.
    // The test server trusts everyone, so one role of its own is made to
    // give a password (a line before the others in its pg_hba.conf, taken
    // out again at the end).
    void passwordAskedAtStartLivesInMemoryOnly()
    {
        if (testServer().isEmpty())
            QSKIP("MAZUREL_TEST_PG is not set");
        const QString role = QStringLiteral("mazurel_pw_%1").arg(QCoreApplication::applicationPid());
        ServerClinic clinicData(QStringLiteral("mazurel_pw_%1").arg(QCoreApplication::applicationPid()));
        {
            DatabaseUseLock probe(clinicData.uri());
            if (!probe.lockShared())
                QSKIP("the use lock does not take a server location yet");
        }
        Database admin = Database::open(testServer());
        Database owner = Database::open(clinicData.uri());
        admin.execScript(QStringLiteral("drop role if exists %1; create role %1 login password %2")
                             .arg(quotedIdentifier(role), quoted(kSecret)));
        owner.execScript(QStringLiteral("grant all on all tables in schema public to %1;"
                                        "grant all on all sequences in schema public to %1")
                             .arg(quotedIdentifier(role)));
        const QString hbaFile = admin.scalar("select setting from pg_settings where name = 'hba_file'").toString();
        const QString hba = admin.scalar("select pg_read_file(?::text)", {hbaFile}).toString();
        // Written line by line, byte for byte (no field needs quoting with
        // these two control characters as delimiter and quote).
        const auto writeHba = [&](const QString& text) {
            // COPY takes no parameters: the text goes in as a quoted literal.
            admin.execScript(QStringLiteral("copy (select l from unnest(string_to_array(%1, E'\\n')) l where l <> '') "
                                            "to %2 with (format csv, delimiter E'\\x01', quote E'\\x02')")
                                 .arg(quoted(text), quoted(hbaFile)));
            admin.scalar("select pg_reload_conf()");
        };
        writeHba(QStringLiteral("local all %1 scram-sha-256\n").arg(role) + hba);
        const auto restore = qScopeGuard([&] {
            writeHba(hba);
            owner.execScript(QStringLiteral("drop owned by %1").arg(quotedIdentifier(role)));
            admin.execScript(QStringLiteral("drop role if exists %1").arg(quotedIdentifier(role)));
        });
        QString uri = clinicData.uri();
        uri.replace(QStringLiteral("user=postgres"), QStringLiteral("user=") + role);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                try {
                    Database::open(uri);
                    return false;
                } catch (const DatabaseError& e) {
                    return e.code() == kServerPasswordCode;
                }
            }(),
            5000);

        qputenv("MAZUREL_DATABASE", uri.toUtf8());
        Messages::setNextInput(QStringLiteral("wrong"));
        Messages::setNextInput(kSecret);
        whenModalShown([&](QWidget* w) {
            auto* dialog = qobject_cast<LoginDialog*>(w);
            QVERIFY(dialog);
            dialog->setLoginName("ADMIN");
            dialog->setPassword("123");
            acceptDialog(dialog);
        });
        bool laterConnection = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* main = qobject_cast<TfrmMain*>(top); main && main->isVisible()) {
                    poll.stop();
                    // Another connection of the process, as a query window opens.
                    laterConnection = Database::open(uri).scalar("select current_user").toString() == role;
                    qApp->exit(0);
                }
        });
        poll.start(20);
        QCOMPARE(runClinicProgram(*qApp), 0);
        QVERIFY(laterConnection);

        QList<Messages::Shown> inputs;
        for (const Messages::Shown& shown : Messages::shown()) {
            QVERIFY2(!shown.text.contains(kSecret), qPrintable(shown.text));
            if (shown.kind == Messages::Kind::Input)
                inputs << shown;
        }
        QCOMPARE(inputs.size(), 2);
        QVERIFY2(inputs[0].text.contains("需要密码") && inputs[0].text.contains(role), qPrintable(inputs[0].text));
        QVERIFY2(inputs[1].text.contains("用户名或密码不对"), qPrintable(inputs[1].text));
        QCOMPARE(filesHolding(m_folder->path(), kSecret.toUtf8()), QStringList());
    }

    // At start, a server that cannot be reached or a location holding a
    // password: one message, exit code 1, no login dialog.
    void startEndsWithOneMessage_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("refused, from the variable")
            << "postgresql://127.0.0.1:1/clinic"
            << "" << QStringList{"无法连接数据库服务器 127.0.0.1:1", "服务器拒绝连接", "程序将退出"};
        QTest::newRow("refused, from li.ini") << ""
                                              << "postgresql://clinic@127.0.0.1:1/clinic"
                                              << QStringList{"无法连接数据库服务器 127.0.0.1:1", "服务器拒绝连接"};
        QTest::newRow("password in the variable") << "postgresql://clinic:" + kSecret + "@127.0.0.1:1/clinic"
                                                  << "" << QStringList{"MAZUREL_DATABASE", "含有密码", "~/.pgpass"};
        QTest::newRow("password parameter in li.ini")
            << ""
            << "postgresql://127.0.0.1:1/clinic?password=" + kSecret << QStringList{"li.ini", "含有密码"};
    }

    void startEndsWithOneMessage()
    {
        QFETCH(QString, environment);
        QFETCH(QString, settings);
        QFETCH(QStringList, expected);
        if (!environment.isEmpty())
            qputenv("MAZUREL_DATABASE", environment.toUtf8());
        if (!settings.isEmpty()) {
            // Written by hand, as someone might: the program never writes one.
            QSettings ini(skinSettingsFile(), QSettings::IniFormat);
            ini.setValue("DATABASE/LOCATION", settings);
        }
        bool loginShown = false;
        whenModalShown([&](QWidget* w) {
            loginShown = true;
            rejectDialog(w);
        });
        QCOMPARE(runClinicProgram(*qApp), 1);
        clearModalHandlers();
        QVERIFY(!loginShown);
        QCOMPARE(Messages::shown().size(), 1);
        const QString text = Messages::shown().first().text;
        for (const QString& part : expected)
            QVERIFY2(text.contains(part), qPrintable(text));
        QVERIFY2(!text.contains(kSecret), qPrintable(text));
    }
};

QTEST_MAIN(TestDbConnect)
#include "DatabaseConnectionTest.moc"
