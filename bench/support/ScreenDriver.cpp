#include "ScreenDriver.h"

#include "clinic/db/ClinicSchema.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <cstdio>

std::optional<ScreenArguments> readScreenArguments(const QApplication& app, const char* usage)
{
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return std::nullopt;
    }
    return ScreenArguments{args[1], QFileInfo(args[2]).absoluteFilePath(), args};
}

SampleClinicFolder::SampleClinicFolder(const std::function<void(Database&)>& fill)
{
    QDir::setCurrent(m_dir.path());
    Database db = createClinicDatabase(QDir(m_dir.path()).filePath(kClinicDatabaseFile));
    fill(db);
}

int grabWhenShown(QApplication& app, QWidget* window, const QString& out, int grabAfterMs)
{
    QTimer::singleShot(grabAfterMs, window, [window, out] { window->grab().save(out); });
    // exit(), not quit(): quit() first asks every window to close, and a
    // window with unsaved work would ask the user and stay.
    QTimer::singleShot(grabAfterMs + 2000, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
