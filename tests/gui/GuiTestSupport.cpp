/*
 * Sets up and tears down GUI tests of the clinic program. A TempClinicFolder builds a temporary
 * folder with a new database and a program folder holding copies of the shipped .qss skins. While
 * it lives, that folder is the current folder and the program folder; its destructor restores
 * both. Handlers queued by whenModalShown are run by a 5 ms timer, one per poll, against the
 * visible active modal widget, and the timer stops once the queue is empty. A problem handler set
 * during static initialisation turns unexpected message boxes into failures, and a post routine
 * checks for unseen errors when the application object goes away.
 */
#include "GuiTestSupport.h"

#include "clinic/common/ProgramFolder.h"
#include "clinic/db/ClinicSchema.h"
#include "platform/text/TextCodec.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QQueue>
#include <QTimer>
#include "platform/widgets/Messages.h"

#include <cstdio>
#include <cstdlib>
#include <QtTest>

TempClinicFolder::TempClinicFolder()
    : m_previousFolder(QDir::currentPath())
{
    // mkpath creates program/ and program/skin/ in one call, before the skin copies need them.
    QDir(m_dir.path()).mkpath(QStringLiteral("program/skin"));
    createClinicDatabase(databasePath());
    // SOURCE_DIR is a compile-time path. The destination folder is new, so every *.qss file found
    // there is copied.
    const QDir shipped(QStringLiteral(SOURCE_DIR "/data/skin"));
    for (const QString& name : shipped.entryList({QStringLiteral("*.qss")}, QDir::Files))
        QFile::copy(shipped.filePath(name), programFolder() + QStringLiteral("skin/") + name);
    // Current folder and program folder switch only after the database and skins exist. The
    // destructor undoes both and leaves the program folder empty.
    QDir::setCurrent(m_dir.path());
    setProgramFolder(programFolder());
}

TempClinicFolder::~TempClinicFolder()
{
    QDir::setCurrent(m_previousFolder);
    setProgramFolder(QString());
}

QString TempClinicFolder::databasePath() const
{
    return m_dir.filePath(QStringLiteral("OK.db"));
}

QString TempClinicFolder::programFolder() const
{
    return m_dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
}

Database TempClinicFolder::open() const
{
    return Database::open(databasePath());
}

void TempClinicFolder::writeFile(const QString& name, const QString& text, bool gbk) const
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(name));
    // When a file cannot be opened, qFatal stops the whole test program rather than failing one
    // test.
    file.write(gbk ? encodeGbk(text) : text.toUtf8());
}

namespace {

// Every GUI test fails on an error box it did not expect (one it never looked
// at through Messages::shown() or lastShown()) and on any box shown inside a
// transaction. Inside a test function the function fails; after the last one
// (checked when the application object goes away) the whole program does.
bool g_problemOutsideTests = false;

void failOnProblem(const QString& problem)
{
    // currentTestFunction() is null outside a test function, for example when checkAtTheEnd runs
    // as a post routine.
    if (QTest::currentTestFunction()) {
        QTest::qFail(qPrintable(problem), __FILE__, __LINE__);
    } else {
        std::fprintf(stderr, "FAIL!  : %s\n", qPrintable(problem));
        g_problemOutsideTests = true;
    }
}

void checkAtTheEnd()
{
    Messages::checkUnseenErrors();
    if (g_problemOutsideTests)
        std::_Exit(1);
}

// Runs once, during static initialisation of this file, before any test function.
[[maybe_unused]] const bool g_problemHandlerInstalled = [] {
    Messages::setProblemHandler(failOnProblem);
    qAddPostRoutine(checkAtTheEnd);
    return true;
}();

struct ModalQueue : QObject
{
    QQueue<std::function<void(QWidget*)>> handlers;
    QTimer timer;

    ModalQueue()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, this, [this] { poll(); });
    }

    void poll()
    {
        if (handlers.isEmpty()) {
            timer.stop();
            return;
        }
        // Nothing is dequeued until a modal widget is visible, so a handler waits across polls for
        // its dialog.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        auto handler = handlers.dequeue();
        handler(modal);
    }
};

ModalQueue& modalQueue()
{
    // Built on first use; one queue serves the whole program.
    static ModalQueue* queue = new ModalQueue;
    return *queue;
}

} // namespace

void whenModalShown(std::function<void(QWidget*)> handler)
{
    modalQueue().handlers.enqueue(std::move(handler));
    modalQueue().timer.start();
}

int pendingModalHandlers()
{
    return int(modalQueue().handlers.size());
}

void clearModalHandlers()
{
    modalQueue().handlers.clear();
}

std::unique_ptr<TempClinicFolder> startClinicTest()
{
    Messages::reset();
    Messages::setTestMode(true);
    // Handlers left by an earlier, failed test are dropped before the new folder is made.
    clearModalHandlers();
    return std::make_unique<TempClinicFolder>();
}

void acceptDialog(QWidget* dialog)
{
    // Clicking the OK button runs its connected slots as a user's click would. accept() is called
    // only when there is no such button, and a widget that is not a QDialog stays open.
    if (auto* box = dialog->findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) {
            QTest::mouseClick(ok, Qt::LeftButton);
            return;
        }
    }
    if (auto* d = qobject_cast<QDialog*>(dialog))
        d->accept();
}

void rejectDialog(QWidget* dialog)
{
    if (auto* box = dialog->findChild<QDialogButtonBox*>()) {
        if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) {
            QTest::mouseClick(cancel, Qt::LeftButton);
            return;
        }
    }
    if (auto* d = qobject_cast<QDialog*>(dialog))
        d->reject();
}
