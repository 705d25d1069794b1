// The main window: its menu, toolbar, tabs, note and status bar; every
// command wired; the settings commands; the about window; related programs.
#include "GuiTestSupport.h"
#include "clinic/app/NoteMdiArea.h"
#include "clinic/common/Openers.h"
#include "clinic/app/RelatedPrograms.h"
#include "clinic/db/TDM.h"
#include "clinic/app/Tfrmabout.h"
#include "clinic/app/TfrmMain.h"
#include "clinic/lines/LineFields.h"
#include "clinic/common/MdiWindows.h"
#include "clinic/common/ProgramFolder.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/common/ShowTextFile.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/prescription/PrescriptionForm.h"
#include "clinic/prescription/PrescriptionLineSet.h"
#include "platform/widgets/Messages.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QtTest>

namespace {
// Records one launcher call. program and folder are filled for startProgram, url for openUrl, and
// the other fields stay empty.
struct Launch
{
    QString program;
    QString folder;
    QUrl url;
};

void makeExecutable(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    // Writes a shell header and adds the owner's execute bit. The related-programs commands then
    // find a runnable file at this path.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}
} // namespace

// Each test gets a fresh folder, a TDM, a shown main window and a current administrator. Launcher
// hooks append to m_launches instead of starting programs or opening URLs.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempClinicFolder> m_folder;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TfrmMain> m_main;
    // Launcher calls in the order they happened. relatedProgramsStartFromTheirFolders checks them
    // by index.
    QList<Launch> m_launches;

    // What a command did: the classes of the tabs it opened, the class of the
    // modal window it showed (both closed again), and the boxes it showed.
    struct Outcome
    {
        QStringList tabs;
        QString modal;
        QList<Messages::Shown> messages;
    };

    Outcome run(QAction* action)
    {
        Outcome outcome;
        Messages::reset();
        // A cancelled input makes a settings command change nothing, so running every command
        // leaves the data as it was.
        Messages::setNextInput(std::nullopt); // settings commands: cancel
        // Only subwindows added after this count serve to record the tabs this action opened.
        const int before = int(m_main->mdi()->subWindowList().size());
        whenModalShown([&outcome](QWidget* w) {
            outcome.modal = QString::fromLatin1(w->metaObject()->className());
            // The text file viewer is closed through its OK button, other dialogs are rejected and
            // plain windows closed. outcome.modal keeps the class name either way.
            if (auto* viewer = qobject_cast<TextFileDialog*>(w))
                QTest::mouseClick(viewer->okButton(), Qt::LeftButton);
            else if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
                w->close();
        });
        action->trigger();
        // Drops the handler if no modal showed. Without this, cleanup's zero-pending check would
        // fail for tab-only commands.
        clearModalHandlers();
        const auto windows = m_main->mdi()->subWindowList();
        for (int i = before; i < windows.size(); ++i)
            outcome.tabs << QString::fromLatin1(windows[i]->widget()->metaObject()->className());
        m_main->mdi()->closeAllSubWindows();
        // Lets the closing subwindows finish before the next run counts subwindows again.
        QCoreApplication::processEvents();
        outcome.messages = Messages::shown();
        Messages::reset();
        return outcome;
    }

    QStringList settingsRow(int row = 0)
    {
        // Ordered by ID so row 0 is the first row. A row index past the end gives an empty list.
        const RowSet rows = m_folder->open().query("select * from 设置表 order by ID");
        if (row >= rows.size())
            return {};
        return {rows[row].text("诊所名称"), rows[row].text("默认登陆名"), rows[row].text("默认密码")};
    }

    // The three settings as the commands keep them: the clinic name and the
    // default login name in 设置表, the default password in this computer's li.ini.
    QStringList settingsValues()
    {
        const QStringList row = settingsRow();
        // value(0) and value(1) give empty strings when the table has no row.
        return {row.value(0), row.value(1), defaultPasswordOfThisComputer()};
    }

private slots:
    void init()
    {
        Messages::reset();
        Messages::setTestMode(true);
        clearModalHandlers();
        programValues() = ProgramValues();
        programValues().CurrentUserName = "管理员";
        // settingsCommands and theSettingsAreTheAdministrators rely on ID 1 being the
        // administrator.
        programValues().CurrentUserID = "1"; // ADMIN: the settings are the administrator's
        m_folder = std::make_unique<TempClinicFolder>();
        m_dm = std::make_unique<TDM>(kClinicDatabaseFile);
        m_launches.clear();
        launcher().startProgram = [this](const QString& program, const QString& folder) {
            m_launches.append({program, folder, {}});
            // Returning true reports the launch as successful without starting anything.
            return true;
        };
        launcher().openUrl = [this](const QUrl& url) {
            m_launches.append({{}, {}, url});
            return true;
        };
        m_main = std::make_unique<TfrmMain>();
        m_main->show();
        // Waits for exposure so geometry such as tab widths and the status panel width is real.
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        QCOMPARE(pendingModalHandlers(), 0);
        // The window goes first, then the TDM, then the folder. The launcher is restored so later
        // tests start real programs again.
        m_main.reset();
        m_dm.reset();
        m_folder.reset();
        resetLauncher();
    }

    void menuHasTheItemsInOrder()
    {
        // Captions are compared exactly, trailing spaces included. An empty entry is a separator
        // action.
        const QList<QPair<QString, QStringList>> expected = {
            {"类别管理", {"药品类别", "药方类别"}},
            {"药房管理",
                {"药品进销存说明", "进货", "销货(即开药方)", "存货管理 ", "药品库查询", "配伍禁忌", "", "盘点",
                    "库存流水查询", "进货查询", "库存提醒"}},
            {"药方管理", {"开药方", "药方库", "药方库查询", "历史药方查询"}},
            {"病历管理", {"新增病历", "查询病历"}},
            {"用户管理", {"用户列表", "设置诊所名称", "设置默认登陆名", "设置默认密码"}},
            {"统计和报表", {"用药统计"}},
            {"数据维护", {"备份数据库…", "恢复数据库…", "检查数据库", "数据库连接…", "由本机每日备份", "首选规格…"}},
            {"相关软件",
                {"Tamsor（电脑版）", "Meridor（电脑版）", "Tamsor（网页版）", "Meridor（网页版）",
                    "安卓手机版软件（APK）"}},
            {"帮助", {"关于本软件", "本软件使用说明", "选择皮肤", "版本修改历史"}},
        };
        const QList<QAction*> menus = m_main->menuBar()->actions();
        QCOMPARE(menus.size(), expected.size());
        for (int i = 0; i < menus.size(); ++i) {
            QCOMPARE(menus[i]->text(), expected[i].first);
            QStringList items;
            for (QAction* item : menus[i]->menu()->actions())
                items << item->text();
            QCOMPARE(items, expected[i].second);
        }
    }

    void toolbarHasTheButtonsInOrder()
    {
        auto* toolBar = m_main->findChild<QToolBar*>("ToolBar1");
        QVERIFY(toolBar);
        QStringList captions;
        for (QAction* action : toolBar->actions()) {
            captions << action->text();
            // Every toolbar button must carry an icon as well as its caption.
            QVERIFY(!action->icon().isNull());
        }
        QCOMPARE(captions,
            QStringList(
                {"存货管理", "药方库", "开药方", "查询病历", "选择皮肤", "历史药方查询", "药品库查询", "药方库查询"}));
    }

    void frameHasTabsNoteCaptionAndStatusBar()
    {
        NoteMdiArea* mdi = m_main->mdi();
        QCOMPARE(mdi->viewMode(), QMdiArea::TabbedView);
        QVERIFY(mdi->tabsClosable());
        QVERIFY(mdi->tabsMovable());
        QCOMPARE(NoteMdiArea::noteLines().first(), QString("注意："));
        QVERIFY(NoteMdiArea::noteLines()[1].startsWith("一些常用的字符串"));
        QVERIFY(mdi->noteFont().bold());
        const QString caption = m_main->windowTitle();
        // The window caption must contain the program name, the version and the year.
        QVERIFY(caption.contains("Mazurel") && caption.contains("V2.5") && caption.contains("2013"));
        QCOMPARE(m_main->userPanelText(), QString("当前用户：管理员"));
        QCOMPARE(m_main->clinicPanelText(), QString("诊所名称：我的诊所"));
        QCOMPARE(programValues().ClinicName, QString("我的诊所"));
        // The user panel must be exactly 300 pixels wide.
        QCOMPARE(m_main->findChild<QLabel*>("StatusPanelUser")->width(), 300);
        // The data open: the file's name, its folder in the tooltip.
        QCOMPARE(m_main->databasePanelText(), QString("数据：OK.db"));
        QCOMPARE(m_main->findChild<QLabel*>("StatusPanelDatabase")->toolTip(),
            "文件夹：" + QDir::toNativeSeparators(m_folder->path()));

        // A child window opens as a closable tab at least 100 pixels wide.
        auto* child = new QWidget;
        child->setWindowTitle("测试窗口");
        // Opens a plain QWidget as a subwindow. The tab bar must show one tab at least 100 pixels
        // wide.
        showMdiChild(child);
        auto* tabs = mdi->findChild<QTabBar*>();
        QCOMPARE(tabs->count(), 1);
        QVERIFY(tabs->tabRect(0).width() >= 100);
        QCOMPARE(mdiChildrenOfClass("qwidget").size(), 1);
        QPointer<QWidget> watch(child);
        mdi->closeAllSubWindows();
        // Closing removes the child asynchronously. QTRY_VERIFY waits until the QPointer reports
        // it gone.
        QTRY_VERIFY(watch.isNull());
    }

    // Every menu item and toolbar button runs without an error: it opens its
    // window (a tab or a modal window, closed again here) or shows its text.
    void everyCommandIsWired()
    {
        // Writes the three help texts so the text commands show them.
        // aMissingHelpFileIsReportedByName covers the missing case, which is an error.
        for (const char* name : {"使用说明.txt", "药品进销存说明.txt", "版本修改历史.txt"})
            m_folder->writeFile(name, "说明", true);
        QList<QAction*> actions;
        for (QAction* menu : m_main->menuBar()->actions())
            actions += menu->menu()->actions();
        actions += m_main->findChild<QToolBar*>("ToolBar1")->actions();
        for (QAction* action : actions) {
            const Outcome outcome = run(action);
            for (const auto& shown : outcome.messages)
                QVERIFY2(shown.kind != Messages::Kind::Error, qPrintable(action->text() + ": " + shown.text));
            QVERIFY(m_main->isVisible());
        }
        // The about window stays open after its command. It is closed here before cleanup destroys
        // the main window.
        m_main->aboutWindow()->close();
    }

    void windowCommandsOpenTheirWindow()
    {
        for (const char* caption : {"药品类别", "药方类别", "存货管理 ", "药品库查询", "开药方", "药方库", "药方库查询",
                 "历史药方查询", "新增病历", "查询病历", "用户列表", "用药统计", "配伍禁忌"}) {
            QAction* action = m_main->menuAction(caption);
            QVERIFY2(action, caption);
            const Outcome outcome = run(action);
            // A command passes if it opened at least one tab or showed a modal window.
            const bool opened = !outcome.tabs.isEmpty() || !outcome.modal.isEmpty();
            QVERIFY2(opened, caption);
        }
    }

    void toolbarButtonsPerformTheirMenuItems()
    {
        auto* toolBar = m_main->findChild<QToolBar*>("ToolBar1");
        for (QAction* button : toolBar->actions()) {
            // The toolbar's 存货管理 is the menu's "存货管理 "; its 开药方 (a new
            // prescription) is what the menu item of that caption does too.
            QAction* item = m_main->menuAction(button->text() == "存货管理" ? "存货管理 " : button->text());
            QVERIFY2(item, qPrintable(button->text()));
            const Outcome byButton = run(button);
            const Outcome byItem = run(item);
            // Button and item must open the same tab classes and the same modal. They must also
            // show the same number of messages with the same texts.
            QCOMPARE(byButton.tabs, byItem.tabs);
            QCOMPARE(byButton.modal, byItem.modal);
            QCOMPARE(byButton.messages.size(), byItem.messages.size());
            for (int i = 0; i < byButton.messages.size(); ++i)
                QCOMPARE(byButton.messages[i].text, byItem.messages[i].text);
        }
    }

    void aMissingHelpFileIsReportedByName()
    {
        // The fresh folder has no 使用说明.txt. The command shows one error naming the file and the
        // window stays.
        m_main->menuAction("本软件使用说明")->trigger();
        QCOMPARE(Messages::shown().size(), 1);
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Error);
        QVERIFY(Messages::lastShown()->text.contains("使用说明.txt"));
        QVERIFY(m_main->isVisible());
    }

    void settingsCommands_data()
    {
        // caption and prompt are the input box's title and label, trailing spaces included. column
        // indexes both settingsValues and the value array below.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("column");
        QTest::newRow("clinic name") << "设置诊所名称"
                                     << "设置诊所名称"
                                     << "设置诊所名称" << 0;
        QTest::newRow("login name") << "设置默认登陆名"
                                    << "设置默认登陆名       "
                                    << "设置默认登陆名         " << 1;
        QTest::newRow("password") << "设置默认密码"
                                  << "设置默认密码       "
                                  << "设置默认密码        " << 2;
    }

    void settingsCommands()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QString, prompt);
        QFETCH(int, column);
        programValues().DefaultLoginName = "ADMIN";
        programValues().DefaultPassword = "123";
        setDefaultPasswordOfThisComputer("123");
        const QStringList storedBefore = settingsRow();
        const QStringList before = settingsValues();
        // Pointers to the in-memory copies, in the same column order. They check that each command
        // updates programValues along with the stored value.
        QString* value[]
            = {&programValues().ClinicName, &programValues().DefaultLoginName, &programValues().DefaultPassword};
        // A second row is never read or written.
        m_folder->open().execute("insert into 设置表 (诊所名称, 默认登陆名, 默认密码) values ('二', '二', '二')");

        // Cancel: nothing changes.
        Messages::setNextInput(std::nullopt);
        m_main->menuAction(item)->trigger();
        QCOMPARE(Messages::lastShown()->title, caption);
        QCOMPARE(Messages::lastShown()->text, prompt);
        // The input box is prefilled with the current value. Cancelling then changes neither
        // storage nor memory.
        QCOMPARE(Messages::lastShown()->value, before[column]); // prefilled with the current value
        QCOMPARE(settingsValues(), before);
        QCOMPARE(*value[column], before[column]);

        // A value with a quote and spaces is stored as typed.
        const QString typed = " 张's  诊所 ";
        Messages::setNextInput(typed);
        m_main->menuAction(item)->trigger();
        QStringList after = before;
        after[column] = typed;
        QCOMPARE(settingsValues(), after);
        QCOMPARE(settingsRow(1), QStringList({"二", "二", "二"}));
        // The default password never goes into the database.
        QCOMPARE(settingsRow()[2], storedBefore[2]);
        QCOMPARE(*value[column], typed);
        // Only the clinic name command changes the clinic panel text.
        if (column == 0)
            QCOMPARE(m_main->clinicPanelText(), "诊所名称：" + typed);
        else
            QCOMPARE(m_main->clinicPanelText(), QString("诊所名称：我的诊所"));

        // An empty value is stored as empty text.
        Messages::setNextInput(QString());
        m_main->menuAction(item)->trigger();
        QCOMPARE(settingsValues()[column], QString());
        // For the two database columns an empty value must be stored as '' rather than NULL. The
        // query yields 1 only when the column is not null. The password has no database column to
        // check.
        if (column < 2)
            QVERIFY(!m_folder->open()
                         .scalar("select 1 from 设置表 where ID=1 and "
                             + QStringList({"诊所名称", "默认登陆名"})[column] + " is not null")
                         .isNull());
    }

    // Only the administrator changes the settings; the others are told so
    // and asked nothing.
    void theSettingsAreTheAdministrators()
    {
        // The new user is row 2 of the fresh table. Acting as it, each command shows one box
        // naming the command, and the prepared input is never used.
        m_folder->open().execute("insert into 用户表 (用户名, 登陆名, 密码) values ('doc', '张医生', 'x')");
        programValues().CurrentUserID = "2";
        const QStringList before = settingsValues();
        for (const QString item : {"设置诊所名称", "设置默认登陆名", "设置默认密码"}) {
            Messages::clearShown();
            Messages::setNextInput(QString("改了"));
            m_main->menuAction(item)->trigger();
            QCOMPARE(Messages::shown().size(), 1);
            QCOMPARE(Messages::lastShown()->text, "只有管理员（ADMIN）才能" + item + "。");
        }
        // Messages is reset and put back in test mode as in init. The settings must be unchanged
        // afterwards.
        Messages::reset();
        Messages::setTestMode(true);
        QCOMPARE(settingsValues(), before);
    }

    void aSettingsCommandOnAnEmptyTableInsertsTheFirstRow()
    {
        // With no settings row, the clinic name command inserts one row. Its other two columns
        // hold empty text.
        m_folder->open().execute("delete from 设置表");
        Messages::setNextInput(QString("新诊所"));
        m_main->menuAction("设置诊所名称")->trigger();
        QCOMPARE(m_folder->open().scalar("select count(*) from 设置表").toInt(), 1);
        QCOMPARE(settingsRow(), QStringList({"新诊所", "", ""}));
        QCOMPARE(m_main->clinicPanelText(), QString("诊所名称：新诊所"));
    }

    void anEmptySettingsTableShowsAnEmptyClinicName()
    {
        // The window is destroyed before emptying the table and rebuilt after. The clinic panel
        // then shows an empty clinic name.
        m_main.reset();
        m_folder->open().execute("delete from 设置表");
        m_main = std::make_unique<TfrmMain>();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        QCOMPARE(m_main->clinicPanelText(), QString("诊所名称："));
    }

    void theAboutWindowIsOneFixedWindow()
    {
        m_main->menuAction("关于本软件")->trigger();
        Tfrmabout* about = m_main->aboutWindow();
        QVERIFY(about->isVisible());
        QCOMPARE(about->windowTitle(), QString("关于本软件"));
        // A minimum size equal to the maximum makes the window fixed, so the resize below has no
        // effect.
        QCOMPARE(about->minimumSize(), about->maximumSize());
        const QStringList lines = about->memo()->toPlainText().split('\n');
        QCOMPARE(lines.mid(0, 3),
            QStringList({"软件名称：Mazurel",
                "实现了药品管理，药方管理，开药方，药方计价，打印药方，病历管理等功能。十分方便简单",
                "，适合小型诊所使用。"}));
        QCOMPARE(about->memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        about->resize(about->width() + 50, about->height() + 50);
        QCOMPARE(about->size(), about->minimumSize());
        about->close();
        m_main->menuAction("关于本软件")->trigger();
        // Showing it again gives back the same object, not a new window.
        QCOMPARE(m_main->aboutWindow(), about);
        QVERIFY(about->isVisible());
    }

    // Closing the main window ends the event loop, also while the about
    // window is open.
    void closingTheMainWindowEndsTheProgram()
    {
        // Runs once exec() has started. It closes the main window while the about window is open,
        // and exec() must then return 0.
        QTimer::singleShot(0, this, [this] {
            m_main->menuAction("关于本软件")->trigger();
            m_main->close();
        });
        // If the loop is still running after five seconds, it exits with 99. QCOMPARE then fails
        // instead of hanging.
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); }); // still running: fail, not hang
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // Closing the main window closes its windows first: a prescription with
    // lines not saved to the history asks ("否" by default keeps it, and the
    // main window with it); "是" lets everything close.
    void closingTheMainWindowAsksForUnsavedPrescriptions()
    {
        // Opens one prescription tab. Adding a line makes it hold lines not saved to the history.
        m_main->findChild<QAction*>("tbWritePrescription")->trigger();
        QCOMPARE(m_main->mdi()->subWindowList().size(), 1);
        auto* paper = qobject_cast<PrescriptionForm*>(m_main->mdi()->subWindowList().last()->widget());
        QVERIFY(paper);
        appendPrescriptionLines(paper->lineSet().rows(), {LineFields{"黄芪", "", "10", "g"}});
        Messages::clearShown();
        // With no prepared answer the question's default 否 applies. The close is refused and the
        // tab stays.
        QVERIFY(!m_main->close());
        QVERIFY(m_main->isVisible());
        QCOMPARE(m_main->mdi()->subWindowList().size(), 1);
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Question);
        QCOMPARE(Messages::lastShown()->defaultButton, QMessageBox::No);
        // Answering 是 lets the prescription close, and with it the main window.
        Messages::setNextAnswer(QMessageBox::Yes);
        QVERIFY(m_main->close());
        QVERIFY(m_main->mdi()->subWindowList().isEmpty());
    }

    void relatedProgramsStartFromTheirFolders()
    {
        // Nothing there: nothing started, no message.
        m_main->menuAction("Tamsor（电脑版）")->trigger();
        m_main->menuAction("Meridor（电脑版）")->trigger();
        m_main->menuAction("安卓手机版软件（APK）")->trigger();
        QVERIFY(m_launches.isEmpty());
        QVERIFY(Messages::shown().isEmpty());

        // Beside the program, then in Tamsor_V45_EXE (which wins).
        const QString program = m_folder->programFolder();
        // A program beside the main program is started with the program folder as its working
        // folder. canonical paths are compared so temporary-path aliases do not matter.
        makeExecutable(program + "tamsor");
        m_main->menuAction("Tamsor（电脑版）")->trigger();
        QCOMPARE(m_launches.size(), 1);
        QCOMPARE(
            QFileInfo(m_launches[0].program).canonicalFilePath(), QFileInfo(program + "tamsor").canonicalFilePath());
        QCOMPARE(QDir(m_launches[0].folder).canonicalPath(), QDir(program).canonicalPath());

        makeExecutable(program + "Tamsor_V45_EXE/tamsor");
        makeExecutable(program + "Meridor45_exe/MeridorV4.5");
        QDir().mkpath(program + "APK");
        // Now the Tamsor_V45_EXE copy wins over the one beside the program. The web versions open
        // URLs and the APK command opens its folder as a local file URL, for five launches after
        // the first: six in all.
        m_main->menuAction("Tamsor（电脑版）")->trigger();
        m_main->menuAction("Meridor（电脑版）")->trigger();
        m_main->menuAction("Tamsor（网页版）")->trigger();
        m_main->menuAction("Meridor（网页版）")->trigger();
        m_main->menuAction("安卓手机版软件（APK）")->trigger();
        QCOMPARE(m_launches.size(), 6);
        QCOMPARE(QDir(m_launches[1].folder).canonicalPath(), QDir(program + "Tamsor_V45_EXE").canonicalPath());
        QVERIFY(m_launches[1].program.endsWith("Tamsor_V45_EXE/tamsor"));
        QVERIFY(m_launches[2].program.endsWith("Meridor45_exe/MeridorV4.5"));
        QCOMPARE(m_launches[3].url.path(), QString("/tamsor.asp"));
        QCOMPARE(m_launches[4].url.path(), QString("/meridor.asp"));
        QVERIFY(m_launches[5].url.isLocalFile());
        QVERIFY(m_launches[5].url.toLocalFile().endsWith("APK"));
        QVERIFY(Messages::shown().isEmpty());
    }

    void aFailingCommandIsReportedAndTheWindowStays()
    {
        // With 设置表 dropped, the command fails. It shows an error naming the table and leaves
        // ClinicName and the window as they were.
        m_folder->open().execute("drop table 设置表");
        programValues().ClinicName = "我的诊所";
        Messages::setNextInput(QString("x"));
        m_main->menuAction("设置诊所名称")->trigger();
        QCOMPARE(Messages::lastShown()->kind, Messages::Kind::Error);
        QVERIFY(Messages::lastShown()->text.contains("设置表"));
        QCOMPARE(programValues().ClinicName, QString("我的诊所")); // unchanged
        QVERIFY(m_main->isVisible());
    }
};

// Creates the application and runs this one test object.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
