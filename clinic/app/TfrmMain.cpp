/*
 * Builds the clinic's main window and routes its menu items, toolbar buttons and status panels to
 * the openers and commands declared elsewhere. The constructor creates the MDI area, the menu, the
 * toolbar and then the status bar, and finally applies the skin. Every menu item is made through
 * addCommand, so an exception from its handler is reported by runShowingErrors while the window
 * stays open. The toolbar buttons find their menu items by exact caption and trigger them. The
 * status panels are filled by FormShow on the first show, and again whenever a restore or
 * automatic backup forces a new login through logInAgain.
 */
#include "clinic/app/TfrmMain.h"

#include "clinic/app/Login.h"
#include "clinic/app/NoteMdiArea.h"
#include "clinic/common/Openers.h"
#include "clinic/app/RelatedPrograms.h"
#include "clinic/app/SettingsCommands.h"
#include "clinic/db/TDM.h"
#include "clinic/lines/DrugChoiceTable.h"
#include "clinic/app/Tfrmabout.h"
#include "clinic/app/ToolBarIcons.h"
#include "clinic/app/U_dbconnect.h"
#include "clinic/common/DatabaseLocation.h"
#include "clinic/common/MdiWindows.h"
#include "clinic/common/ProgramFolder.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/common/ShowTextFile.h"
#include "clinic/common/Skins.h"
#include "clinic/maintenance/MaintenanceCommands.h"
#include "clinic/users/AdministratorRights.h"
#include "platform/widgets/ErrorGuard.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent)
    , m_mdi(new NoteMdiArea(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(productCaption());
    setCentralWidget(m_mdi);
    // setMdiArea makes m_mdi the area that mdiArea() returns to the rest of the program. The
    // destructor undoes this.
    setMdiArea(m_mdi);
    buildMenu();
    // buildToolBar must follow buildMenu: each toolbar button looks up its menu action by caption,
    // and before the menu exists that lookup finds nothing.
    buildToolBar();
    buildStatusBar();
    resize(1024, 700);
    // FormCreate runs last, once the menu, toolbar and status bar exist.
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The program-wide MDI area is cleared only while it still points to this window's area, so an
    // area registered later is left alone.
    if (mdiArea() == m_mdi)
        setMdiArea(nullptr);
}

QString TfrmMain::productCaption()
{
    return QStringLiteral("Mazurel 中医诊所管理 V2.5（2013）");
}

// The skin: the window is dressed first (no skin file is in use yet, so the
// built-in one), then the persisted skin is loaded.
void TfrmMain::FormCreate()
{
    ApplySkin(this);
    SelectSkin(this, SkinMode::StartUp);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // FormShow runs on the first show only. logInAgain calls it directly before show(), so later
    // shows do not read 設置表 through this path. Any error from it is reported instead of escaping
    // the event handler.
    if (!m_shownOnce) {
        m_shownOnce = true;
        runShowingErrors(this, [this] { FormShow(); });
    }
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // closeAllMdiChildren gives false when a child with unsaved work stays open. Ignoring the
    // event then keeps the main window open too.
    if (!closeAllMdiChildren()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TfrmMain::FormShow()
{
    TDM& dm = TDM::instance();
    dm.adotmp->close();
    // Only 诊所名称 is selected, and the lowest-ID row supplies it, as in Login. The value is stored
    // program-wide before the panel shows it.
    dm.adotmp->open(dm.ADOmain(), QStringLiteral("select 诊所名称 from 设置表 order by ID"));
    dm.adotmp->first();
    programValues().ClinicName = dm.adotmp->text(QStringLiteral("诊所名称"));
    // The panels are created by buildStatusBar in the constructor, so FormShow needs the window
    // fully constructed.
    m_userPanel->setText(QStringLiteral("当前用户：") + programValues().CurrentUserName);
    m_clinicPanel->setText(QStringLiteral("诊所名称：") + programValues().ClinicName);
    m_databasePanel->setText(clinic::DatabaseCaption(dm.databaseFile()));
    m_databasePanel->setToolTip(clinic::DatabaseDetail(dm.databaseFile()));
}

QAction* TfrmMain::addCommand(
    QMenu* menu, const QString& caption, const QString& objectName, void (TfrmMain::*handler)())
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(objectName);
    // A failing command reports its error once; the main window stays open.
    connect(
        action, &QAction::triggered, this, [this, handler] { runShowingErrors(this, [&] { (this->*handler)(); }); });
    return action;
}

void TfrmMain::buildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    QMenu* classes = bar->addMenu(QStringLiteral("类别管理"));
    addCommand(
        classes, QStringLiteral("药品类别"), QStringLiteral("mnuDrugCategories"), &TfrmMain::mnuDrugCategoriesClick);
    addCommand(classes, QStringLiteral("药方类别"), QStringLiteral("mnuRecipeCategories"),
        &TfrmMain::mnuRecipeCategoriesClick);

    QMenu* pharmacy = bar->addMenu(QStringLiteral("药房管理"));
    addCommand(pharmacy, QStringLiteral("药品进销存说明"), QStringLiteral("mnuInventoryNote"),
        &TfrmMain::mnuInventoryNoteClick);
    addCommand(pharmacy, QStringLiteral("进货"), QStringLiteral("mnuPurchase"), &TfrmMain::mnuPurchaseClick);
    addCommand(pharmacy, QStringLiteral("销货(即开药方)"), QStringLiteral("mnuSale"), &TfrmMain::mnuNoActionClick);
    // The caption ends in a space. The toolbar's 存货管理 button looks this item up by that exact
    // text, so the two must change together.
    addCommand(pharmacy, QStringLiteral("存货管理 "), QStringLiteral("mnuInventory"), &TfrmMain::mnuInventoryClick);
    addCommand(pharmacy, QStringLiteral("药品库查询"), QStringLiteral("mnuDrugQuery"), &TfrmMain::mnuDrugQueryClick);
    addCommand(
        pharmacy, QStringLiteral("配伍禁忌"), QStringLiteral("mnuIncompatibility"), &TfrmMain::mnuIncompatibilityClick);
    pharmacy->addSeparator();
    addCommand(pharmacy, QStringLiteral("盘点"), QStringLiteral("mnuStocktake"), &TfrmMain::mnuStocktakeClick);
    addCommand(pharmacy, QStringLiteral("库存流水查询"), QStringLiteral("mnuStockLedgerQuery"),
        &TfrmMain::mnuStockLedgerQueryClick);
    addCommand(
        pharmacy, QStringLiteral("进货查询"), QStringLiteral("mnuReceiptQuery"), &TfrmMain::mnuReceiptQueryClick);
    addCommand(
        pharmacy, QStringLiteral("库存提醒"), QStringLiteral("mnuStockReminder"), &TfrmMain::mnuStockReminderClick);

    QMenu* prescriptions = bar->addMenu(QStringLiteral("药方管理"));
    addCommand(prescriptions, QStringLiteral("开药方"), QStringLiteral("mnuWritePrescription"),
        &TfrmMain::mnuWritePrescriptionClick);
    addCommand(
        prescriptions, QStringLiteral("药方库"), QStringLiteral("mnuRecipeLibrary"), &TfrmMain::mnuRecipeLibraryClick);
    addCommand(prescriptions, QStringLiteral("药方库查询"), QStringLiteral("mnuRecipeLibraryQuery"),
        &TfrmMain::mnuRecipeLibraryQueryClick);
    addCommand(prescriptions, QStringLiteral("历史药方查询"), QStringLiteral("mnuHistoryQuery"),
        &TfrmMain::mnuHistoryQueryClick);

    QMenu* records = bar->addMenu(QStringLiteral("病历管理"));
    addCommand(records, QStringLiteral("新增病历"), QStringLiteral("mnuNewRecord"), &TfrmMain::mnuNewRecordClick);
    addCommand(records, QStringLiteral("查询病历"), QStringLiteral("mnuRecordQuery"), &TfrmMain::mnuRecordQueryClick);

    QMenu* users = bar->addMenu(QStringLiteral("用户管理"));
    addCommand(users, QStringLiteral("用户列表"), QStringLiteral("mnuUserList"), &TfrmMain::mnuUserListClick);
    addCommand(
        users, QStringLiteral("设置诊所名称"), QStringLiteral("mnuSetClinicName"), &TfrmMain::mnuSetClinicNameClick);
    addCommand(users, QStringLiteral("设置默认登陆名"), QStringLiteral("mnuSetDefaultLoginName"),
        &TfrmMain::mnuSetDefaultLoginNameClick);
    addCommand(users, QStringLiteral("设置默认密码"), QStringLiteral("mnuSetDefaultPassword"),
        &TfrmMain::mnuSetDefaultPasswordClick);

    QMenu* reports = bar->addMenu(QStringLiteral("统计和报表"));
    addCommand(
        reports, QStringLiteral("用药统计"), QStringLiteral("mnuUsageStatistics"), &TfrmMain::mnuUsageStatisticsClick);

    QMenu* maintenance = bar->addMenu(QStringLiteral("数据维护"));
    addCommand(maintenance, QStringLiteral("备份数据库…"), QStringLiteral("mnuBackupDatabase"),
        &TfrmMain::mnuBackupDatabaseClick);
    addCommand(maintenance, QStringLiteral("恢复数据库…"), QStringLiteral("mnuRestoreDatabase"),
        &TfrmMain::mnuRestoreDatabaseClick);
    addCommand(maintenance, QStringLiteral("检查数据库"), QStringLiteral("mnuCheckDatabase"),
        &TfrmMain::mnuCheckDatabaseClick);
    addCommand(maintenance, QStringLiteral("数据库连接…"), QStringLiteral("mnuDatabaseConnection"),
        &TfrmMain::mnuDatabaseConnectionClick);
    addCommand(maintenance, QStringLiteral("由本机每日备份"), QStringLiteral("mnuDailyBackupHere"),
        &TfrmMain::mnuDailyBackupHereClick);
    addCommand(maintenance, QStringLiteral("首选规格…"), QStringLiteral("mnuPreferredGrade"),
        &TfrmMain::mnuPreferredGradeClick);

    QMenu* related = bar->addMenu(QStringLiteral("相关软件"));
    addCommand(related, QStringLiteral("Tamsor（电脑版）"), QStringLiteral("mnuTamsor"), &TfrmMain::mnuTamsorClick);
    addCommand(related, QStringLiteral("Meridor（电脑版）"), QStringLiteral("mnuMeridor"), &TfrmMain::mnuMeridorClick);
    addCommand(
        related, QStringLiteral("Tamsor（网页版）"), QStringLiteral("mnuTamsorWeb"), &TfrmMain::mnuTamsorWebClick);
    addCommand(
        related, QStringLiteral("Meridor（网页版）"), QStringLiteral("mnuMeridorWeb"), &TfrmMain::mnuMeridorWebClick);
    addCommand(related, QStringLiteral("安卓手机版软件（APK）"), QStringLiteral("mnuApk"), &TfrmMain::mnuApkClick);

    QMenu* help = bar->addMenu(QStringLiteral("帮助"));
    addCommand(help, QStringLiteral("关于本软件"), QStringLiteral("mnuAbout"), &TfrmMain::mnuAboutClick);
    addCommand(help, QStringLiteral("本软件使用说明"), QStringLiteral("mnuManual"), &TfrmMain::mnuManualClick);
    addCommand(help, QStringLiteral("选择皮肤"), QStringLiteral("mnuSelectSkin"), &TfrmMain::mnuSelectSkinClick);
    addCommand(help, QStringLiteral("版本修改历史"), QStringLiteral("mnuHistoryOfChanges"),
        &TfrmMain::mnuHistoryOfChangesClick);
}

void TfrmMain::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("工具栏"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    // The toolbar stays docked at the top: it can be neither dragged to another edge nor floated.
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(32, 32));

    struct Button
    {
        QString caption;
        QString objectName;
        QString performs; // caption of the menu item it performs; empty: own action
    };
    // Each entry's third field must equal a menu caption exactly, spaces included. If it does not,
    // menuAction finds no item and the button has nothing to trigger.
    const Button buttons[] = {
        {QStringLiteral("存货管理"), QStringLiteral("tbInventory"), QStringLiteral("存货管理 ")},
        {QStringLiteral("药方库"), QStringLiteral("tbRecipeLibrary"), QStringLiteral("药方库")},
        {QStringLiteral("开药方"), QStringLiteral("tbWritePrescription"), QString()},
        {QStringLiteral("查询病历"), QStringLiteral("tbRecordQuery"), QStringLiteral("查询病历")},
        {QStringLiteral("选择皮肤"), QStringLiteral("tbSelectSkin"), QStringLiteral("选择皮肤")},
        {QStringLiteral("历史药方查询"), QStringLiteral("tbHistoryQuery"), QStringLiteral("历史药方查询")},
        {QStringLiteral("药品库查询"), QStringLiteral("tbDrugQuery"), QStringLiteral("药品库查询")},
        {QStringLiteral("药方库查询"), QStringLiteral("tbRecipeLibraryQuery"), QStringLiteral("药方库查询")},
    };
    for (const Button& b : buttons) {
        // The icon is chosen by the button caption, not by its objectName.
        QAction* action = m_toolBar->addAction(toolBarIcon(b.caption), b.caption);
        action->setObjectName(b.objectName);
        if (b.performs.isEmpty()) {
            // Opens a new prescription with no medical record.
            connect(action, &QAction::triggered, this,
                [this] { runShowingErrors(this, [] { OpenPrescriptionWriting(); }); });
        } else {
            QAction* target = menuAction(b.performs);
            // The button only triggers the menu action, so the command's code and error handling
            // live in one place, behind addCommand.
            connect(action, &QAction::triggered, target, &QAction::trigger);
        }
    }
}

void TfrmMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    m_userPanel = new QLabel(this);
    m_userPanel->setObjectName(QStringLiteral("StatusPanelUser"));
    // Panel 1 keeps a fixed width. Panel 2 takes the remaining width through its stretch factor of
    // 1. Panel 3 is permanent, so it sits at the right end and is not covered by temporary status
    // messages.
    m_userPanel->setFixedWidth(300);
    m_clinicPanel = new QLabel(this);
    m_clinicPanel->setObjectName(QStringLiteral("StatusPanelClinic"));
    m_clinicPanel->setMinimumWidth(50);
    m_databasePanel = new QLabel(this);
    m_databasePanel->setObjectName(QStringLiteral("StatusPanelDatabase"));
    bar->addWidget(m_userPanel);
    bar->addWidget(m_clinicPanel, 1);
    bar->addPermanentWidget(m_databasePanel);
}

QAction* TfrmMain::menuAction(const QString& caption) const
{
    // findChildren searches the whole tree below the menu bar, so items in every menu are found.
    // Actions that open a submenu are skipped, and the first match in child order wins. Returns
    // nullptr when no item has the caption.
    for (QAction* action : menuBar()->findChildren<QAction*>())
        if (action->text() == caption && !action->menu())
            return action;
    return nullptr;
}

QString TfrmMain::userPanelText() const
{
    return m_userPanel->text();
}

QString TfrmMain::clinicPanelText() const
{
    return m_clinicPanel->text();
}

QString TfrmMain::databasePanelText() const
{
    return m_databasePanel->text();
}

void TfrmMain::setAboutWindow(Tfrmabout* about)
{
    // Only the stored pointer is replaced; a window made earlier by aboutWindow() is not deleted
    // here.
    m_about = about;
}

Tfrmabout* TfrmMain::aboutWindow()
{
    // When no window was given, one is made on first use with this window as parent, so Qt deletes
    // it with the main window.
    if (!m_about)
        m_about = new Tfrmabout(this);
    return m_about;
}

void TfrmMain::mnuDrugCategoriesClick()
{
    OpenDrugCategoryEditor();
}

void TfrmMain::mnuRecipeCategoriesClick()
{
    OpenRecipeCategoryEditor();
}

void TfrmMain::mnuInventoryNoteClick()
{
    ShowTextFile(
        QStringLiteral("药品进销存说明"), QStringLiteral("药品进销存说明"), QStringLiteral("药品进销存说明.txt"), 1000);
}

void TfrmMain::mnuNoActionClick() { }

void TfrmMain::mnuInventoryClick()
{
    OpenDrugInventory();
}

void TfrmMain::mnuDrugQueryClick()
{
    OpenDrugQuery();
}

void TfrmMain::mnuIncompatibilityClick()
{
    OpenIncompatibilityRules();
}

// The menu item does what the toolbar button of the same caption does.
void TfrmMain::mnuWritePrescriptionClick()
{
    OpenPrescriptionWriting();
}

void TfrmMain::mnuRecipeLibraryClick()
{
    OpenRecipeLibrary();
}

void TfrmMain::mnuRecipeLibraryQueryClick()
{
    OpenRecipeLibraryQuery();
}

void TfrmMain::mnuHistoryQueryClick()
{
    OpenHistoryQuery();
}

void TfrmMain::mnuNewRecordClick()
{
    OpenMedicalRecord();
}

void TfrmMain::mnuRecordQueryClick()
{
    OpenRecordQuery();
}

void TfrmMain::mnuUserListClick()
{
    OpenUserAccounts();
}

void TfrmMain::mnuSetClinicNameClick()
{
    // The panel is refreshed only when the command wrote a value; a refusal or a cancelled box
    // leaves it as it was.
    if (runSettingCommand(this, ClinicSetting::ClinicName))
        m_clinicPanel->setText(QStringLiteral("诊所名称：") + programValues().ClinicName);
}

void TfrmMain::mnuSetDefaultLoginNameClick()
{
    // No status panel shows the default login name, so nothing needs refreshing.
    runSettingCommand(this, ClinicSetting::DefaultLoginName);
}

void TfrmMain::mnuSetDefaultPasswordClick()
{
    // The value is kept on this computer rather than in 设置表, and no panel shows it.
    runSettingCommand(this, ClinicSetting::DefaultPassword);
}

void TfrmMain::mnuUsageStatisticsClick()
{
    OpenUsageStatistics();
}

void TfrmMain::mnuPurchaseClick()
{
    OpenReceiving();
}

void TfrmMain::mnuStocktakeClick()
{
    OpenStocktake();
}

void TfrmMain::mnuStockLedgerQueryClick()
{
    OpenStockLedgerQuery();
}

void TfrmMain::mnuReceiptQueryClick()
{
    OpenReceiptQuery();
}

void TfrmMain::mnuStockReminderClick()
{
    OpenStockReminder();
}

void TfrmMain::mnuBackupDatabaseClick()
{
    BackupDatabaseCommand(this);
}

// After a restore every window is closed and the user logs in again, as at
// start; cancelling that login ends the program.
void TfrmMain::mnuRestoreDatabaseClick()
{
    if (RestoreDatabaseCommand(this))
        logInAgain();
}

void TfrmMain::runAutomaticBackup()
{
    if (RunAutomaticBackup(this))
        logInAgain();
}

void TfrmMain::logInAgain()
{
    // The window is hidden while the login dialog runs, so errors are reported without a parent.
    hide();
    bool loggedIn = false;
    runShowingErrors(nullptr, [&] { loggedIn = Login(); });
    // A cancelled login, or one that threw, leaves loggedIn false, and the main window is closed.
    if (!loggedIn) {
        close();
        return;
    }
    // FormShow is called directly because showEvent runs it only on the first show. The call
    // refreshes the user, clinic-name and database panels for the new login and data.
    FormShow();
    show();
}

void TfrmMain::mnuCheckDatabaseClick()
{
    CheckDatabaseCommand(this);
}

// Where the data is and where it will be at the next start; the
// administrator's only.
void TfrmMain::mnuDailyBackupHereClick()
{
    TakeDailyBackupHereCommand(this);
}

void TfrmMain::mnuPreferredGradeClick()
{
    EditPreferredGrade(this);
}

void TfrmMain::mnuDatabaseConnectionClick()
{
    // Non-administrators stop here; the command's name is passed for requireAdministrator to show.
    if (!requireAdministrator(this, QStringLiteral("设置数据库连接")))
        return;
    // The dialog starts from the location the data module resolved. It is skinned before exec so
    // it opens already dressed.
    TfrmDbConnect dialog(TDM::instance().resolvedLocation(), this);
    ApplySkin(&dialog);
    dialog.exec();
}

void TfrmMain::mnuTamsorClick()
{
    // RelatedPrograms joins programFolder() to subfolder names by plain concatenation, so the
    // folder must end with a separator.
    startTamsor(programFolder());
}

void TfrmMain::mnuMeridorClick()
{
    startMeridor(programFolder());
}

void TfrmMain::mnuTamsorWebClick()
{
    openTamsorPage();
}

void TfrmMain::mnuMeridorWebClick()
{
    openMeridorPage();
}

void TfrmMain::mnuApkClick()
{
    // The APK folder is opened only when it exists; otherwise the item does nothing.
    openApkFolder(programFolder());
}

void TfrmMain::mnuAboutClick()
{
    aboutWindow()->showAbout();
}

void TfrmMain::mnuManualClick()
{
    ShowTextFile(QStringLiteral("使用说明"), QStringLiteral("使用说明"), QStringLiteral("使用说明.txt"), 1000);
}

void TfrmMain::mnuSelectSkinClick()
{
    // Chooser lets the user pick a skin, unlike the StartUp mode in FormCreate, which loads the
    // persisted one.
    SelectSkin(this, SkinMode::Chooser);
}

void TfrmMain::mnuHistoryOfChangesClick()
{
    ShowTextFile(
        QStringLiteral("版本修改历史"), QStringLiteral("版本修改历史"), QStringLiteral("版本修改历史.txt"), 1000);
}
