#include "clinic/app/ClinicProgram.h"

#include "clinic/app/Login.h"
#include "clinic/db/TDM.h"
#include "clinic/app/Tfrmabout.h"
#include "clinic/app/TfrmMain.h"
#include "clinic/common/Openers.h"
#include "clinic/printing/TfrmPrintPaper.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/maintenance/DatabaseUseLock.h"
#include "platform/widgets/ChineseLocale.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {
// The one message of a database that cannot be opened: which file, where.
QString databaseProblemText(const QString& file, const QString& engineMessage)
{
    const QString folder = QDir::toNativeSeparators(QDir::currentPath());
    if (!QFileInfo::exists(file))
        return QStringLiteral("找不到数据库文件 %1。\n文件夹：%2\n\n程序将退出。").arg(file, folder);
    // The engine's message mostly names the file already ("文件 OK.db 不是可用的数据库。").
    if (engineMessage.contains(file))
        return QStringLiteral("%1\n文件夹：%2\n\n程序将退出。").arg(engineMessage, folder);
    return QStringLiteral("无法打开数据库文件 %1。\n文件夹：%2\n%3\n\n程序将退出。").arg(file, folder, engineMessage);
}
} // namespace

void loadQtTranslations(QApplication& app)
{
    useChineseLocale(app);
}

void setClinicProgramIdentity(QApplication& app)
{
    // The name titles message boxes. No display name: the desktop would add
    // it to every window caption ("登录 — Mazurel").
    app.setApplicationName(QStringLiteral("Mazurel"));
    loadQtTranslations(app);
}

int runClinicProgram(QApplication& app)
{
    setClinicProgramIdentity(app);

    // The data module first, so that it is destroyed last: no window outlives
    // the connection its row sets read from.
    TDM dm(kClinicDatabaseFile);
    TfrmMain frmMain;
    auto* frmabout = new Tfrmabout(&frmMain);
    frmMain.setAboutWindow(frmabout);
    TfrmPrintPaper frmPrintPaper;

    // Marks this copy as a user of the database, so that a restore elsewhere
    // waits for it; a restore in progress is waited for a little.
    DatabaseUseLock useLock(dm.databaseFile());
    if (QFileInfo::exists(dm.databaseFile()) && !useLock.lockShared(15000)) {
        Messages::showError(nullptr,
            useLock.errorText().isEmpty()
                ? QStringLiteral("数据库文件 %1 正在恢复，请稍后再启动。").arg(dm.databaseFile())
                : useLock.errorText());
        return 1;
    }
    DatabaseUseLock::setHeldByProgram(&useLock);

    bool loggedIn = false;
    try {
        loggedIn = Login();
    } catch (const DatabaseError& e) {
        Messages::showError(nullptr, databaseProblemText(dm.databaseFile(), e.displayText()));
        return 1;
    }
    if (!loggedIn)
        return 0;
    frmMain.show();
    // The day's first login takes the automatic backup once the window is up.
    QTimer::singleShot(0, &frmMain, [&frmMain] { frmMain.runAutomaticBackup(); });
    // Then the stock reminder, when there is a drug short or a batch near its end.
    QTimer::singleShot(0, &frmMain, [] { OpenStockReminder(true); });
    return app.exec();
}
