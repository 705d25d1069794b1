// The login against a real OK.db: the dialog's captions and prefill, the
// matching rule, unlimited attempts, cancelling, and the program's start
// and end around it.
#include "GuiTestSupport.h"
#include "clinic/app/ClinicProgram.h"
#include "clinic/app/Login.h"
#include "clinic/db/TDM.h"
#include "clinic/app/TfrmMain.h"
#include "clinic/app/UserInfo.h"
#include "clinic/common/ProgramFolder.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/users/AccountOps.h"
#include "clinic/db/ClinicSchema.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QCalendarWidget>
#include <QMessageBox>
#include <QToolButton>
#include <QtTest>

namespace {
// Types a text key by key (QTest::keyClicks handles only ASCII).
void typeText(QWidget* box, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types a login into the dialog and presses OK.
std::function<void(QWidget*)> typeLogin(const QString& name, const QString& password)
{
    // Returns a handler for one showing of the login dialog. It captures by value, so the name and
    // password stay valid until the dialog appears during a later Login() call. Both boxes are
    // cleared first because the dialog may arrive prefilled from the settings, or holding the last
    // typed values after a failed attempt.
    return [=](QWidget* w) {
        auto* dialog = qobject_cast<LoginDialog*>(w);
        QVERIFY(dialog);
        auto* nameBox = dialog->findChild<QLineEdit*>("LoginNameEdit");
        auto* passwordBox = dialog->findChild<QLineEdit*>("PasswordEdit");
        nameBox->clear();
        typeText(nameBox, name);
        passwordBox->clear();
        typeText(passwordBox, password);
        acceptDialog(dialog);
    };
}

// This is the exact text of the box shown after each failed attempt. wrongLoginMessages counts a
// box only if both this text and the title match.
const QString kWrongLogin = "用户或密码错误,请重新输入!";
} // namespace

// Each test gets a fresh temporary clinic folder and a TDM on its OK.db, built in init and torn
// down in cleanup. A test's queued modal handlers answer the login dialog in the order it is
// shown.
class TestLogin : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempClinicFolder> m_folder;
    // Built after m_folder so it opens the database file inside that folder. Destroyed before it
    // in cleanup.
    std::unique_ptr<TDM> m_dm;

    int wrongLoginMessages() const
    {
        int count = 0;
        for (const auto& shown : Messages::shown())
            count += shown.text == kWrongLogin && shown.title == "提示:";
        return count;
    }

private slots:
    // Runs once before all tests. The zh_CN expectations of qtWidgetsSpeakChinese depend on this
    // set-up.
    void initTestCase() { loadQtTranslations(*qApp); }

    // After the start's set-up Qt's own widgets write Chinese: a calendar's
    // month and day names, a file dialog's dates and sizes (by the default
    // locale), and standard buttons.
    void qtWidgetsSpeakChinese()
    {
        QCOMPARE(QLocale().name(), QString("zh_CN"));
        QCalendarWidget calendar;
        // A December date makes the calendar's month button show December's name. 2026-12-13 is a
        // Sunday, so the long date format below ends with Sunday's name.
        calendar.setSelectedDate(QDate(2026, 12, 13));
        QStringList buttonTexts;
        for (const QToolButton* button : calendar.findChildren<QToolButton*>())
            buttonTexts << button->text();
        QVERIFY2(buttonTexts.contains("十二月"), qPrintable(buttonTexts.join(',')));
        // Qt numbers weekdays from 1, so dayName(1) is Monday.
        QCOMPARE(calendar.locale().dayName(1, QLocale::ShortFormat), QString("周一"));
        QCOMPARE(QLocale().toString(QDate(2026, 12, 13), QLocale::LongFormat), QString("2026年12月13日星期日"));
        QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
        // startsWith allows the button text to carry more after the word.
        QVERIFY(box.button(QMessageBox::No)->text().startsWith("否"));
    }

    void init()
    {
        // Messages is reset and put in test mode, and modal handlers and programValues are
        // cleared. This keeps state from an earlier test from leaking into this one.
        Messages::reset();
        Messages::setTestMode(true);
        clearModalHandlers();
        programValues() = ProgramValues();
        m_folder = std::make_unique<TempClinicFolder>();
        m_dm = std::make_unique<TDM>(kClinicDatabaseFile);
    }

    void cleanup()
    {
        // A handler still queued means a dialog the test expected never showed. The test fails
        // here rather than passing silently.
        QCOMPARE(pendingModalHandlers(), 0);
        m_dm.reset();
        m_folder.reset();
    }

    void theDialogIsPrefilledFromTheSettingsAndLogsIn()
    {
        // Writes this computer's default password, which the dialog must prefill. The name ADMIN
        // comes from 设置表.
        setDefaultPasswordOfThisComputer("123");
        whenModalShown([this](QWidget* w) {
            // The title is compared with its trailing spaces, so padding is part of the caption.
            QCOMPARE(w->windowTitle(), QString("登录      "));
            QCOMPARE(w->findChild<QLineEdit*>("LoginNameEdit")->text(), QString("ADMIN"));
            auto* password = w->findChild<QLineEdit*>("PasswordEdit");
            QCOMPARE(password->text(), QString("123"));
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            // Which data the login is for: the file's name, its folder in the tooltip.
            auto* data = w->findChild<QLabel*>("DatabaseLabel");
            QVERIFY(data && data->isVisible());
            QCOMPARE(data->text(), QString("数据：OK.db"));
            QCOMPARE(data->toolTip(), "文件夹：" + QDir::toNativeSeparators(m_folder->path()));
            // The labels note the initial login of a new database.
            QStringList labels;
            for (auto* label : w->findChildren<QLabel*>())
                labels << label->text();
            // Joining with '|' lets one contains check cover every label at once.
            QVERIFY(labels.join('|').contains("登录名(") && labels.join('|').contains(kInitialLoginName));
            QVERIFY(labels.join('|').contains("密码(") && labels.join('|').contains(kInitialPassword));
            acceptDialog(w);
        });
        // After acceptance Login() returns true and fills programValues. The user's shown name and
        // ID come from the matched row, and CurrentPassword is the text as typed.
        QVERIFY(Login());
        QCOMPARE(programValues().CurrentUserName, QString("管理员"));
        QCOMPARE(programValues().CurrentUserID, QString("1"));
        QCOMPARE(programValues().CurrentPassword, QString("123"));
        QCOMPARE(programValues().DefaultLoginName, QString("ADMIN"));
        QCOMPARE(programValues().DefaultPassword, QString("123"));
        QCOMPARE(wrongLoginMessages(), 0);
    }

    // The default password is this computer's (li.ini, its owner's only),
    // not the database's: the 默认密码 of 设置表 prefills nothing.
    void theDefaultPasswordIsThisComputersOwn()
    {
        // 设置表 does hold a default password, yet the box stays empty below. Only li.ini prefills
        // it.
        QCOMPARE(m_folder->open().scalar("select 默认密码 from 设置表").toString(), QString("123"));
        whenModalShown([](QWidget* w) {
            QCOMPARE(w->findChild<QLineEdit*>("LoginNameEdit")->text(), QString("ADMIN"));
            QCOMPARE(w->findChild<QLineEdit*>("PasswordEdit")->text(), QString());
            rejectDialog(w);
        });
        // Cancelling makes Login() return false. With no li.ini written yet, DefaultPassword stays
        // empty.
        QVERIFY(!Login());
        QCOMPARE(programValues().DefaultPassword, QString());

        setDefaultPasswordOfThisComputer("本机密码");
        const QString ini = programFolder() + "li.ini";
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(QFile::exists(ini));
        // The mask keeps only group and other bits. An owner-only file therefore compares equal to
        // an empty Permissions.
        QCOMPARE(QFile::permissions(ini) & others, QFileDevice::Permissions());
        whenModalShown([](QWidget* w) {
            QCOMPARE(w->findChild<QLineEdit*>("PasswordEdit")->text(), QString("本机密码"));
            rejectDialog(w);
        });
        QVERIFY(!Login());
        QCOMPARE(programValues().DefaultPassword, QString("本机密码"));
    }

    // A row of an older file holds its password as plain text: it logs in
    // once and is then a hash (and 设置表's default password is emptied); the
    // hash accepts the password in any Latin case and refuses a wrong one
    // with the usual message.
    void aPlainTextRowLogsInOnceAndIsThenAHash()
    {
        // The fixture's ADMIN row stores 123 as plain text. Lowercase "admin" still matches the
        // login name, and the login rewrites the row as a hash.
        whenModalShown(typeLogin("admin", "123"));
        QVERIFY(Login());
        const QString stored = m_folder->open().scalar("select 密码 from 用户表 where ID = 1").toString();
        QVERIFY2(clinic::isPasswordHash(stored), qPrintable(stored));
        QVERIFY(!stored.contains("123"));
        QCOMPARE(m_folder->open().scalar("select 默认密码 from 设置表").toString(), QString());

        // Stores a hash of "Abc" and resets programValues. One Login() call then consumes the
        // three handlers: "123" is wrong, "abc " fails on its trailing space, and "aBC" matches by
        // case folding. That gives 2 wrong-login boxes, and CurrentPassword keeps the typed "aBC".
        m_folder->open().execute("update 用户表 set 密码 = ? where ID = 1", {clinic::HashPassword("Abc")});
        programValues() = ProgramValues();
        whenModalShown(typeLogin("ADMIN", "123"));
        whenModalShown(typeLogin("ADMIN", "abc "));
        whenModalShown(typeLogin("ADMIN", "aBC"));
        QVERIFY(Login());
        QCOMPARE(wrongLoginMessages(), 2);
        QCOMPARE(programValues().CurrentUserID, QString("1"));
        QCOMPARE(programValues().CurrentPassword, QString("aBC"));
    }

    void wrongAttemptsRepeatUntilARightOne()
    {
        // Three handlers for one Login() call. "124" is wrong, the shown name 管理员 is refused, and
        // "admin"/"123" succeeds, so exactly 2 boxes appear.
        whenModalShown(typeLogin("ADMIN", "124"));
        whenModalShown([](QWidget* w) {
            // The dialog shows the last typed values again.
            QCOMPARE(w->findChild<QLineEdit*>("PasswordEdit")->text(), QString("124"));
            typeLogin("管理员", "123")(w); // the shown name is not the login name
        });
        whenModalShown(typeLogin("admin", "123"));
        QVERIFY(Login());
        QCOMPARE(wrongLoginMessages(), 2);
        QCOMPARE(programValues().CurrentPassword, QString("123"));
    }

    void cancellingEndsTheLoginWithoutAUser()
    {
        // One failed attempt, then cancel. Login() returns false after 1 box and leaves no current
        // user.
        whenModalShown(typeLogin("ADMIN", "x"));
        whenModalShown([](QWidget* w) { rejectDialog(w); });
        QVERIFY(!Login());
        QCOMPARE(wrongLoginMessages(), 1);
        QVERIFY(programValues().CurrentUserName.isEmpty());
        QVERIFY(programValues().CurrentUserID.isEmpty());
    }

    void anEmptyUserTableRefusesEveryAttempt()
    {
        // With no rows even empty typing fails, unlike theMatchingRule's empty-row case, because
        // there is no row to match. Two refusals, then cancel.
        m_folder->open().execute("delete from 用户表");
        whenModalShown(typeLogin("ADMIN", "123"));
        whenModalShown(typeLogin("", ""));
        whenModalShown([](QWidget* w) { rejectDialog(w); });
        QVERIFY(!Login());
        QCOMPARE(wrongLoginMessages(), 2);
    }

    void anEmptySettingsTableLeavesTheBoxesEmpty()
    {
        // With no settings row there is nothing to prefill. Both boxes come up empty.
        m_folder->open().execute("delete from 设置表");
        whenModalShown([](QWidget* w) {
            QVERIFY(w->findChild<QLineEdit*>("LoginNameEdit")->text().isEmpty());
            QVERIFY(w->findChild<QLineEdit*>("PasswordEdit")->text().isEmpty());
            rejectDialog(w);
        });
        QVERIFY(!Login());
    }

    void theFirstMatchingRowWins()
    {
        Database db = m_folder->open();
        // Both new rows match "Doc"/"PW" under case folding. The row inserted first must be the
        // one taken, shown by its name 张医生 and its ID.
        db.execute("insert into 用户表 (用户名, 登陆名, 密码) values ('doc', '张医生', 'Pw'), ('DOC', '李医生', 'pW')");
        whenModalShown(typeLogin("Doc", "PW"));
        QVERIFY(Login());
        QCOMPARE(programValues().CurrentUserName, QString("张医生"));
        QCOMPARE(programValues().CurrentUserID, db.scalar("select ID from 用户表 where 登陆名='张医生'").toString());
        QCOMPARE(programValues().CurrentPassword, QString("PW")); // as typed
    }

    void theMatchingRule_data()
    {
        // Each row gives one stored user and one typed pair. The rows show that only ASCII a-z is
        // folded, that spaces on either side count, that non-Latin text must match exactly, and
        // that an all-empty row matches empty typing.
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<bool>("matches");
        QTest::newRow("lower stored, upper typed") << "abc"
                                                   << "pwd"
                                                   << "ABC"
                                                   << "PWD" << true;
        QTest::newRow("upper stored, lower typed") << "ABC"
                                                   << "PWD"
                                                   << "abc"
                                                   << "pwd" << true;
        QTest::newRow("trailing space typed") << "abc"
                                              << "pwd"
                                              << "abc "
                                              << "pwd" << false;
        QTest::newRow("trailing space in password") << "abc"
                                                    << "pwd"
                                                    << "abc"
                                                    << "pwd " << false;
        QTest::newRow("leading space stored") << " abc"
                                              << "pwd"
                                              << "abc"
                                              << "pwd" << false;
        QTest::newRow("Chinese name exact") << "张三"
                                            << "密码1"
                                            << "张三"
                                            << "密码1" << true;
        QTest::newRow("only a-z are folded") << "ä"
                                             << "x"
                                             << "Ä"
                                             << "x" << false;
        QTest::newRow("full-width letters are not folded") << "ａ"
                                                           << "x"
                                                           << "Ａ"
                                                           << "x" << false;
        QTest::newRow("wrong password") << "abc"
                                        << "pwd"
                                        << "abc"
                                        << "pwe" << false;
        QTest::newRow("empty user, empty typing") << ""
                                                  << ""
                                                  << ""
                                                  << "" << true;
    }

    void theMatchingRule()
    {
        QFETCH(QString, storedName);
        QFETCH(QString, storedPassword);
        QFETCH(QString, typedName);
        QFETCH(QString, typedPassword);
        QFETCH(bool, matches);
        const QList<TUserInfoObj> users = {{"7", "显示名", storedName, storedPassword}};
        // findLoginUser returns null when no row matches. Comparing against nullptr turns the
        // result into the expected bool.
        QCOMPARE(findLoginUser(users, typedName, typedPassword) != nullptr, matches);
        // The same with the password stored as its hash.
        const QList<TUserInfoObj> hashed = {{"7", "显示名", storedName, clinic::HashPassword(storedPassword)}};
        // Both checks must agree, so a plain-text row and its hashed form follow the same rule.
        QCOMPARE(findLoginUser(hashed, typedName, typedPassword) != nullptr, matches);
    }

    void theUserListKeepsTableOrderAndAllColumns()
    {
        Database db = m_folder->open();
        db.execute("insert into 用户表 (用户名, 登陆名, 密码) values ('b', 'B医生', null)");
        QList<TUserInfoObj> users = {{"x", "x", "x", "x"}};
        // The prefilled dummy entry is replaced, not appended to: 2 rows come back, not 3. The
        // table's order is kept.
        LoadUserList(users, *m_dm->adotmp, m_dm->ADOmain());
        QCOMPARE(users.size(), 2);
        QCOMPARE(users[0].UserName, QString("ADMIN"));
        QCOMPARE(users[0].LoginShow, QString("管理员"));
        QCOMPARE(users[1].ID, QString("2"));
        // The row inserted with a null password reads back as an empty string.
        QCOMPARE(users[1].Password, QString(""));
    }
};

// The program around the login: a missing database ends it with one message
// naming the file and the folder; a cancelled login ends it quietly; the main
// window is never shown in either case.
class TestProgramStart : public QObject
{
    Q_OBJECT

private slots:
    // Unlike TestLogin, no folder is made here. Each test builds its own TempClinicFolder before
    // runClinicProgram.
    void init()
    {
        Messages::reset();
        Messages::setTestMode(true);
        clearModalHandlers();
    }

    void aMissingDatabaseEndsTheProgramWithOneMessage()
    {
        TempClinicFolder folder;
        QFile::remove(folder.databasePath());
        // A missing database makes the program return 1. It shows one box naming OK.db and the
        // native form of its folder.
        QCOMPARE(runClinicProgram(*qApp), 1);
        QCOMPARE(Messages::shown().size(), 1);
        const QString text = Messages::shown().first().text;
        QVERIFY2(text.contains("OK.db") && text.contains(QDir::toNativeSeparators(folder.path())), qPrintable(text));
        // The file must still be absent after the run. Starting must not create an empty database
        // in its place.
        QVERIFY(!QFile::exists(folder.databasePath())); // never created silently
        QCOMPARE(pendingModalHandlers(), 0);
    }

    void aCancelledLoginEndsTheProgramWithoutTheMainWindow()
    {
        TempClinicFolder folder;
        bool mainWindowSeen = false;
        // While the login dialog is up, this checks every top-level widget for a visible TfrmMain.
        // It then cancels the login.
        whenModalShown([&](QWidget* w) {
            for (QWidget* top : QApplication::topLevelWidgets())
                mainWindowSeen |= qobject_cast<TfrmMain*>(top) && top->isVisible();
            rejectDialog(w);
        });
        // A cancelled login returns 0 with no box shown. The display name is set during start-up.
        QCOMPARE(runClinicProgram(*qApp), 0);
        QVERIFY(!mainWindowSeen);
        QVERIFY(Messages::shown().isEmpty());
        QCOMPARE(QApplication::applicationDisplayName(), QString("Mazurel"));
    }
};

int main(int argc, char** argv)
{
    // One QApplication serves both test objects, since QTest::qExec needs an application to exist.
    QApplication app(argc, argv);
    int failures = 0;
    TestLogin login;
    failures += QTest::qExec(&login, argc, argv);
    TestProgramStart start;
    failures += QTest::qExec(&start, argc, argv);
    // qExec returns each object's count of failed tests. The sum is non-zero if any test in either
    // object failed.
    return failures;
}

#include "tst_login.moc"
