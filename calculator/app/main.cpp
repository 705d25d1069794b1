// Tamsor, the five-movements-six-qi calculator. Creates its windows, shows
// the main window on today's date and runs until the main window closes.
#include "calculator/ui/TamsorLook.h"
#include "calculator/ui/UntMain.h"
#include "platform/widgets/ChineseLocale.h"
#include "platform/widgets/ErrorGuard.h"

#include <QDateTime>
#include <QIcon>
#include <memory>

int main(int argc, char* argv[])
{
    GuardedApplication app(argc, argv);
    // The name titles message boxes. No display name: the desktop would add
    // it to every window caption ("全年运气分析 — Tamsor").
    app.setApplicationName(QStringLiteral("Tamsor"));

    // Qt's own texts, calendars and dialogs in Chinese (确定, 取消, 是, 否).
    useChineseLocale(app);
    ApplyTamsorLook(app);
    app.setWindowIcon(QIcon(TamsorPicture(64)));

    std::unique_ptr<TfrmMain> frmMain(CreateTamsorWindows([] { return QDateTime::currentDateTime(); }));
    frmMain->show();
    return app.exec();
}
