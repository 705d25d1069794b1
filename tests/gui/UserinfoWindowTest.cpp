// The user accounts window: grid titles by role and no password shown, the
// display name locked outside 新增/修改, unique login names, the
// administrator's rights, and "设置密码…".
#include "CatalogTestHelpers.h"
#include "GuiTestSupport.h"
#include "clinic/db/TDM.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/users/AccountOps.h"
#include "clinic/users/U_userinfo.h"
#include "platform/data/DataSet.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace {
const QStringList kButtons
    = {"bsSkinButton1", "bsSkinButton2", "bsSkinButton3", "bsSkinButton4", "bsSkinButton5", "bsSkinButton6"};
}

class TestUserinfo : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempClinicFolder> m_folder;
    std::unique_ptr<TDM> m_dm;

    DataSet* users(QWidget* window) { return window->findChild<DataSet*>("ADOQuery1"); }
    RowSet stored() { return m_folder->open().query("select * from 用户表 order by ID"); }

private slots:
    void init()
    {
        Messages::reset();
        Messages::setTestMode(true);
        m_folder = std::make_unique<TempClinicFolder>(); // holds ADMIN / 管理员 / 123
        m_folder->open().execute("insert into 用户表 (用户名, 登陆名, 密码) values ('doc', '张医生', 'x')");
        programValues() = ProgramValues();
        programValues().CurrentUserID = "1"; // ADMIN
        m_dm = std::make_unique<TDM>(kClinicDatabaseFile);
    }

    void cleanup()
    {
        m_dm.reset();
        m_folder.reset();
    }

    void gridTitlesFollowTheRolesOfTheColumnsAndShowNoPassword()
    {
        TfrmUserinfo window;
        QCOMPARE(window.windowTitle(), QString("用户列表维护"));
        QCOMPARE(child<QGroupBox>(&window, "bsSkinGroupBox1")->title(), QString("用户列表"));
        auto* grid = child<QTableView>(&window, "DBGridEh1");
        QAbstractItemModel* model = grid->model();
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("登陆名"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString("用户名"));
        QCOMPARE(model->index(0, 0).data().toString(), QString("ADMIN"));  // 用户名: the login
        QCOMPARE(model->index(0, 1).data().toString(), QString("管理员")); // 登陆名: the display name
        // No title and no name is cut; never narrower than of old.
        QVERIFY(grid->columnWidth(0) >= 57);
        QVERIFY(grid->columnWidth(1) >= 122);
        for (int column = 0; column < 2; ++column) {
            QVERIFY(grid->columnWidth(column) >= grid->horizontalHeader()->sectionSizeHint(column));
            for (int row = 0; row < model->rowCount(); ++row)
                QVERIFY(grid->columnWidth(column)
                    > grid->fontMetrics().horizontalAdvance(model->index(row, column).data().toString()));
        }
        // The boxes: login name and display name; no password anywhere.
        QCOMPARE(lineText(&window, "bsSkinDBEdit1"), QString("ADMIN"));
        QCOMPARE(lineText(&window, "bsSkinDBEdit2"), QString("管理员"));
        QVERIFY(!window.findChild<QLineEdit*>("bsSkinDBEdit3"));
        for (auto* box : window.findChildren<QLineEdit*>())
            QVERIFY2(box->text() != "123" && box->text() != "x", qPrintable(box->objectName()));
        QCOMPARE(child<QPushButton>(&window, "btnSetPassword")->text(), QString("设置密码…"));
    }

    // The administrator adds a user; a login name already used, in any
    // Latin case, is refused and the row stays as typed.
    void addingAUserWithALoginNameOfItsOwn()
    {
        TfrmUserinfo window;
        QVERIFY(isReadOnly(&window, "bsSkinDBEdit2"));
        click(&window, "bsSkinButton1");
        QCOMPARE(enabledButtons(&window, kButtons + QStringList{"btnSetPassword"}),
            QStringList({"bsSkinButton4", "bsSkinButton5"}));
        QVERIFY(!isReadOnly(&window, "bsSkinDBEdit2"));
        typeInto(&window, "bsSkinDBEdit1", "Doc");
        typeInto(&window, "bsSkinDBEdit2", "王医生");
        click(&window, "bsSkinButton4");
        QVERIFY2(lastMessage().contains("已有其他用户使用"), qPrintable(lastMessage()));
        QCOMPARE(users(&window)->state(), DataSet::State::Insert);
        QCOMPARE(stored().size(), 2);
        retype(&window, "bsSkinDBEdit1", "wang");
        click(&window, "bsSkinButton4");
        QCOMPARE(lastMessage(), QString("保存完成"));
        QVERIFY(isReadOnly(&window, "bsSkinDBEdit2"));
        const RowSet rows = stored();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[2].text("用户名"), QString("wang"));
        QCOMPARE(rows[2].text("登陆名"), QString("王医生"));
    }

    void typingALoginStartsAnEditButNotTheDisplayName()
    {
        TfrmUserinfo window;
        users(&window)->setCurrentRow(1); // doc
        typeInto(&window, "bsSkinDBEdit1", "4");
        QCOMPARE(users(&window)->state(), DataSet::State::Edit);
        QVERIFY(isReadOnly(&window, "bsSkinDBEdit2"));
        click(&window, "bsSkinButton5"); // 取消
        QCOMPARE(lineText(&window, "bsSkinDBEdit1"), QString("doc"));
        QCOMPARE(stored()[1].text("用户名"), QString("doc"));

        click(&window, "bsSkinButton3"); // 修改
        QVERIFY(!isReadOnly(&window, "bsSkinDBEdit2"));
        retype(&window, "bsSkinDBEdit2", "院长");
        retype(&window, "bsSkinDBEdit1", "dean");
        click(&window, "bsSkinButton4");
        QCOMPARE(stored()[1].text("登陆名"), QString("院长"));
        QCOMPARE(stored()[1].text("用户名"), QString("dean"));
        QCOMPARE(stored()[1].text("密码"), QString("x"));
    }

    // Nobody deletes the administrator or the user logged in, nor changes
    // the administrator's login name; other users go.
    void theAdministratorAndTheLoggedInUserStay()
    {
        TfrmUserinfo window;
        click(&window, "bsSkinButton2");
        QCOMPARE(Messages::shown().size(), 1); // refused before the question
        QVERIFY2(lastMessage().contains("不能删除管理员"), qPrintable(lastMessage()));
        retype(&window, "bsSkinDBEdit1", "boss");
        click(&window, "bsSkinButton4");
        QVERIFY2(lastMessage().contains("不能修改管理员的登陆名"), qPrintable(lastMessage()));
        click(&window, "bsSkinButton5");
        QCOMPARE(stored()[0].text("用户名"), QString("ADMIN"));

        users(&window)->setCurrentRow(1);
        Messages::setNextAnswer(QMessageBox::Ok);
        click(&window, "bsSkinButton2");
        QCOMPARE(lastMessage(), QString("删除完成"));
        QCOMPARE(stored().size(), 1);

        // In a file without ADMIN the first user by ID is the administrator,
        // and is not deleted either.
        m_folder->open().execute("update 用户表 set 用户名 = 'chief' where ID = 1");
        click(&window, "bsSkinButton6");
        Messages::clearShown();
        click(&window, "bsSkinButton2");
        QVERIFY2(lastMessage().contains("不能删除管理员"), qPrintable(lastMessage()));
        QCOMPARE(stored().size(), 1);
    }

    // Logged in as doc: adding, deleting, renaming a login and setting
    // another user's password are refused with a message; doc's own
    // display name and password are doc's to change.
    void onlyTheAdministratorDoesTheListedThings()
    {
        m_folder->open().execute("insert into 用户表 (用户名, 登陆名, 密码) values ('nurse', '护士', 'y')");
        programValues().CurrentUserID = "2";
        TfrmUserinfo window;
        const QString onlyAdmin = "只有管理员（ADMIN）才能";
        click(&window, "bsSkinButton1");
        QCOMPARE(lastMessage(), onlyAdmin + "新增用户。");
        QCOMPARE(users(&window)->state(), DataSet::State::Browse);

        users(&window)->setCurrentRow(2); // nurse
        click(&window, "bsSkinButton2");
        QCOMPARE(lastMessage(), onlyAdmin + "删除用户。");
        retype(&window, "bsSkinDBEdit1", "nurse2");
        click(&window, "bsSkinButton4");
        QCOMPARE(lastMessage(), onlyAdmin + "修改登陆名。");
        click(&window, "bsSkinButton5");
        click(&window, "btnSetPassword");
        QCOMPARE(lastMessage(), onlyAdmin + "设置其他用户的密码。");
        QCOMPARE(stored().size(), 3);
        QCOMPARE(stored()[2].text("用户名"), QString("nurse"));
        QCOMPARE(stored()[2].text("密码"), QString("y"));

        users(&window)->setCurrentRow(1); // doc himself
        click(&window, "bsSkinButton3");
        retype(&window, "bsSkinDBEdit2", "张主任");
        click(&window, "bsSkinButton4");
        QCOMPARE(lastMessage(), QString("保存完成"));
        QCOMPARE(stored()[1].text("登陆名"), QString("张主任"));
        Messages::setNextInput(QString("Neu-1"));
        Messages::setNextInput(QString("Neu-1"));
        click(&window, "btnSetPassword");
        QVERIFY(clinic::PasswordMatches(stored()[1].text("密码"), "neu-1"));
    }

    // "设置密码…": typed twice; two different typings change nothing; the
    // password is stored as its hash, which the login accepts.
    void aPasswordIsSetByTypingItTwice()
    {
        TfrmUserinfo window;
        users(&window)->setCurrentRow(1); // doc
        Messages::setNextInput(QString("abc"));
        Messages::setNextInput(QString("abd"));
        click(&window, "btnSetPassword");
        QCOMPARE(lastMessage(), clinic::passwordsDifferText());
        QCOMPARE(stored()[1].text("密码"), QString("x"));

        Messages::clearShown();
        Messages::setNextInput(QString("Abc-2"));
        Messages::setNextInput(QString("Abc-2"));
        click(&window, "btnSetPassword");
        const auto shown = Messages::shown();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0].kind, Messages::Kind::Input);
        QVERIFY(shown[0].text.contains("doc"));
        QCOMPARE(shown[0].value, QString()); // nothing prefilled
        QCOMPARE(shown[2].text, QString("密码已设置。"));
        const QString hash = stored()[1].text("密码");
        QVERIFY2(clinic::isPasswordHash(hash), qPrintable(hash));
        QVERIFY(clinic::PasswordMatches(hash, "ABC-2"));
        QCOMPARE(users(&window)->state(), DataSet::State::Browse);
        for (auto* box : window.findChildren<QLineEdit*>())
            QVERIFY(!box->text().contains("argon2"));
    }
};

QTEST_MAIN(TestUserinfo)
#include "UserinfoWindowTest.moc"
