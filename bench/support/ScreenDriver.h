#pragma once

#include "platform/db/Database.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

class QWidget;

// What the screenshot drivers share: reading "WHICH OUT.png [more…]", a
// sample clinic database in a temporary working folder, and the grab of a
// window once it is laid out. The window then stays on the screen a little
// longer so that `import -window root` under Xvfb can take the whole screen.

struct ScreenArguments
{
    QString which;   // the first argument: what to show
    QString out;     // the PNG to write, as an absolute path
    QStringList all; // every argument, the program's name first
};

// The arguments after Qt's own; prints USAGE to standard error and gives
// nothing when fewer than two were given.
std::optional<ScreenArguments> readScreenArguments(const QApplication& app, const char* usage);

// A fresh clinic database (OK.db) filled by FILL, in a temporary folder that
// is the working folder while this object lives.
class SampleClinicFolder
{
public:
    explicit SampleClinicFolder(const std::function<void(Database&)>& fill);
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Grabs WINDOW into OUT after GRAB_AFTER_MS, quits two seconds later, and
// returns the application's exit code.
int grabWhenShown(QApplication& app, QWidget* window, const QString& out, int grabAfterMs = 800);
