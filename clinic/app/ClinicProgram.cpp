#include "clinic/app/ClinicProgram.h"

#include "clinic/app/Login.h"
#include "clinic/db/TDM.h"
#include "clinic/app/Tfrmabout.h"
#include "clinic/app/TfrmMain.h"
#include "clinic/common/DatabaseLocation.h"
#include "clinic/common/Openers.h"
#include "clinic/common/ProgramFolder.h"
#include "clinic/printing/TfrmPrintPaper.h"
#include "clinic/db/ClinicSchema.h"
#include "clinic/maintenance/DatabaseUseLock.h"
#include "platform/widgets/ChineseLocale.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

namespace {
// The one message of a database that cannot be opened: which file, where;
// for a server, the engine's message names the host and the reason.
QString databaseProblemText(const QString& file, const QString& engineMessage)
{
    if (Database::isServerLocation(file))
        return QStringLiteral("%1\n\n程序将退出。").arg(engineMessage);
    const QString folder = QDir::toNativeSeparators(QDir::currentPath());
    if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink())
        return QStringLiteral("找不到数据库文件 %1。\n文件夹：%2\n\n程序将退出。").arg(file, folder);
    // The engine's message mostly names the file already ("文件 OK.db 不是可用的数据库。").
    if (engineMessage.contains(file))
        return QStringLiteral("%1\n文件夹：%2\n\n程序将退出。").arg(engineMessage, folder);
    return QStringLiteral("无法打开数据库文件 %1。\n文件夹：%2\n%3\n\n程序将退出。").arg(file, folder, engineMessage);
}

// What the password box says: which server and user want the password, and
// that it is kept for this run only.
QString passwordPrompt(const QString& location, bool again)
{
    const clinic::ServerAddress address = clinic::ParseServerLocation(location);
    QString text = again ? QStringLiteral("用户名或密码不对，请重新输入。\n") : QString();
    text += QStringLiteral("连接数据库服务器需要密码。\n%1").arg(clinic::DatabaseName(location));
    if (!address.user.isEmpty())
        text += QStringLiteral("\n用户：%1").arg(address.user);
    return text + QStringLiteral("\n\n密码只在这次运行中留在内存里，不会保存。");
}

// The connection to a server comes first: the use lock's own connection
// needs the password as well. A server that asks for a password that
// ~/.pgpass does not hold gets it typed, a few times at most. Returns the
// exit code when the program must end, -1 when connected.
int connectToServer(TDM& dm)
{
    constexpr int kAttempts = 3;
    for (int attempt = 0;; ++attempt) {
        try {
            dm.ADOmain();
            return -1;
        } catch (const DatabaseError& e) {
            if (e.code() != kServerPasswordCode || attempt == kAttempts) {
                Messages::showError(nullptr, databaseProblemText(dm.databaseFile(), e.displayText()));
                return 1;
            }
            const std::optional<QString> typed = Messages::inputText(nullptr, QStringLiteral("数据库服务器密码"),
                passwordPrompt(dm.databaseFile(), attempt > 0 || Database::hasServerPassword()), QString(),
                QLineEdit::Password);
            if (!typed)
                return 0; // given up, as a cancelled login
            Database::setServerPassword(*typed);
        }
    }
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

    // Where the data is: MAZUREL_DATABASE, else li.ini, else OK.db here.
    const clinic::ResolvedLocation where = clinic::ResolveDatabaseLocation(
        qEnvironmentVariable(qPrintable(clinic::kDatabaseEnvironmentVariable)), databaseLocationSetting());
    if (!where.problem.isEmpty()) {
        Messages::showError(nullptr, where.problem + QStringLiteral("\n\n程序将退出。"));
        return 1;
    }
    // A file location that is no clinic database (a folder, a device, a
    // FIFO, a link to one, an empty or foreign file) ends the program before
    // anything is made or changed beside it (the use lock's file, a mode).
    const QString notClinic = notAClinicFileText(where.location);
    if (!notClinic.isEmpty()) {
        Messages::showError(nullptr, databaseProblemText(where.location, notClinic));
        return 1;
    }

    // The data module first, so that it is destroyed last: no window outlives
    // the connection its row sets read from.
    TDM dm(where);
    const bool onServer = Database::isServerLocation(dm.databaseFile());
    TfrmMain frmMain;
    auto* frmabout = new Tfrmabout(&frmMain);
    frmMain.setAboutWindow(frmabout);
    TfrmPrintPaper frmPrintPaper;

    if (onServer) {
        const int exitCode = connectToServer(dm);
        if (exitCode >= 0)
            return exitCode;
    }

    // Marks this copy as a user of the database, so that a restore elsewhere
    // waits for it; a restore in progress is waited for a little. A missing
    // file is reported by the login's first read instead.
    DatabaseUseLock useLock(dm.databaseFile());
    if ((onServer || QFileInfo::exists(dm.databaseFile())) && !useLock.lockShared(15000)) {
        Messages::showError(nullptr,
            useLock.errorText().isEmpty()
                ? (onServer ? QStringLiteral("%1 上的诊所数据正在恢复，请稍后再启动。")
                                  .arg(clinic::DatabaseName(dm.databaseFile()))
                            : QStringLiteral("数据库文件 %1 正在恢复，请稍后再启动。").arg(dm.databaseFile()))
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
