/*
 * Finds and starts the companion programs Tamsor and Meridor from the program folder, and opens
 * their web pages or the APK folder. Every program start and URL open goes through the Launcher
 * returned by launcher(), a pair of functions that defaults to QProcess::startDetached and
 * QDesktopServices::openUrl. Code can replace that pair by assigning to launcher(), and
 * resetLauncher puts the desktop pair back.
 */
#include "clinic/app/RelatedPrograms.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace {

Launcher desktopLauncher()
{
    return Launcher{
        [](const QString& program, const QString& folder) { return QProcess::startDetached(program, {}, folder); },
        [](const QUrl& url) { return QDesktopServices::openUrl(url); },
    };
}

// Returns the absolute path of the first candidate that is a regular, executable file, in list
// order. It returns an empty string when none is, and start() then does nothing.
QString firstExecutable(const QStringList& candidates)
{
    for (const QString& path : candidates) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return QString();
}

void start(const QString& program)
{
    // The program runs detached, with its own folder as the working folder and no arguments.
    if (!program.isEmpty())
        launcher().startProgram(program, QFileInfo(program).absolutePath());
}

} // namespace

Launcher& launcher()
{
    // The function-local static is built on the first call. Assigning to the returned reference
    // replaces it for every later caller.
    static Launcher l = desktopLauncher();
    return l;
}

void resetLauncher()
{
    launcher() = desktopLauncher();
}

QString findTamsorProgram(const QString& programFolder)
{
    // The paths are joined by plain concatenation, so programFolder must end with a separator. For
    // example, "/opt/m/" gives "/opt/m/Tamsor_V45_EXE/tamsor" first, then the .exe name, then the
    // copies lying directly in the folder.
    return firstExecutable({programFolder + QStringLiteral("Tamsor_V45_EXE/tamsor"),
        programFolder + QStringLiteral("Tamsor_V45_EXE/tamsor.exe"), programFolder + QStringLiteral("tamsor"),
        programFolder + QStringLiteral("tamsor.exe")});
}

QString findMeridorProgram(const QString& programFolder)
{
    return firstExecutable({programFolder + QStringLiteral("Meridor45_exe/MeridorV4.5"),
        programFolder + QStringLiteral("Meridor45_exe/MeridorV4.5.exe")});
}

void startTamsor(const QString& programFolder)
{
    start(findTamsorProgram(programFolder));
}

void startMeridor(const QString& programFolder)
{
    start(findMeridorProgram(programFolder));
}

void openTamsorPage()
{
    launcher().openUrl(QUrl(kMakerSite + QStringLiteral("/tamsor.asp")));
}

void openMeridorPage()
{
    launcher().openUrl(QUrl(kMakerSite + QStringLiteral("/meridor.asp")));
}

void openApkFolder(const QString& programFolder)
{
    const QString folder = programFolder + QStringLiteral("APK");
    // The folder is opened as a local file URL only when it exists as a directory. Otherwise
    // nothing happens.
    if (QFileInfo(folder).isDir())
        launcher().openUrl(QUrl::fromLocalFile(folder));
}
