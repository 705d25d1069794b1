/*
 * Routes every box and file dialog through one process-wide TestState. Each request is first
 * recorded in shown. It is then answered from its queue (answers, inputs or fileNames) when an
 * entry is waiting, by a default in test mode, or else by a real modal Qt dialog. Recording also
 * reports, through problemHandler, any box asked for while a Transaction is open.
 * checkUnseenErrors reports error boxes recorded after the last shown() or lastShown() call. File
 * dialogs start at filedialog::startPath, and the chosen path is checked against the database
 * files the program has open before it is returned.
 */
#include "platform/widgets/Messages.h"

#include "platform/db/Database.h"
#include "platform/widgets/FileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QQueue>
#include <functional>

namespace {

// One shared instance, reached through state(). Each queue is consumed in order, one entry per box
// of the matching kind.
struct TestState
{
    bool testMode = false;
    QQueue<QMessageBox::StandardButton> answers;
    QQueue<std::optional<QString>> inputs;
    QQueue<QString> fileNames;
    QList<Messages::Shown> shown;
    qsizetype seen = 0; // records before this one were read by the test
    std::function<void(const QString&)> problemHandler;
};

TestState& state()
{
    // The function-local static is built on first use, so the state exists before any test touches
    // it.
    static TestState s;
    return s;
}

// Boxes sit over a window so that they wear its skin: the given one, else
// the active window, else the visible main window.
QWidget* boxParent(QWidget* parent)
{
    if (parent)
        return parent;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // Only a visible QMainWindow qualifies; null lets the box stand on its own.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->inherits("QMainWindow"))
            return top;
    return nullptr;
}

QString titleOrProgramName(const QString& title)
{
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

void reportProblem(const QString& problem)
{
    if (state().problemHandler)
        state().problemHandler(problem);
    else
        qWarning("%s", qPrintable(problem));
}

void record(Messages::Kind kind, const QString& title, const QString& text, const QString& value, bool answered,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    // A box holds the user's attention for as long as it is open; inside a
    // transaction it would hold the file locked as long.
    if (Transaction::openCount() > 0)
        reportProblem(QStringLiteral("a box was shown inside an open transaction: %1").arg(text));
    // Tests read the latest boxes; a long working session must not grow the record without end.
    constexpr qsizetype kMaxRecorded = 1000;
    auto& s = state();
    // Beyond 1000 records the oldest is dropped and seen moves back one, so it still marks the
    // same records. Example: with 1000 records and seen at 1000, after the append there are 1000
    // records, seen is 999, and the new record is unseen.
    if (s.shown.size() >= kMaxRecorded) {
        s.shown.removeFirst();
        s.seen = qMax<qsizetype>(0, s.seen - 1);
    }
    s.shown.append(Messages::Shown{kind, title, text, value, answered, defaultButton});
}

// The answer a closed box gives: Cancel, No or Abort when offered, else the
// only button.
QMessageBox::StandardButton escapeButton(QMessageBox::StandardButtons buttons)
{
    // Checked in this order, so a box offering both Cancel and No answers Cancel; a box with none
    // of the four answers Ok, even when Ok is not one of its buttons.
    for (auto b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Abort, QMessageBox::Close})
        if (buttons.testFlag(b))
            return b;
    return QMessageBox::Ok;
}

QMessageBox::StandardButton runBox(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton, Messages::Kind kind)
{
    auto& s = state();
    // A queued answer wins even outside test mode; it is recorded as answered and no box appears.
    if (!s.answers.isEmpty()) {
        record(kind, title, text, QString(), true, defaultButton);
        return s.answers.dequeue();
    }
    // In test mode with no queued answer, a question gets its escape button and any other box gets
    // Ok, and the record is marked unanswered.
    if (s.testMode) {
        record(kind, title, text, QString(), false, defaultButton);
        return kind == Messages::Kind::Question ? escapeButton(buttons) : QMessageBox::Ok;
    }
    // The record is made before exec, so a box the user closes is recorded too.
    record(kind, title, text, QString(), true, defaultButton);
    QMessageBox box(icon, titleOrProgramName(title), text, buttons, boxParent(parent));
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // A box sized for a short text would cut a long title ("没有相关记录，
    // 是否继续查找相关记录？" over "是否继续"): it is made wide enough for the
    // whole title and the title bar's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(box.fontMetrics().horizontalAdvance(box.windowTitle()) + 160, 0,
                          QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    const int result = box.exec();
    // A result of 0 is taken as no button and mapped through escapeButton; any other result is the
    // clicked standard button.
    return result == 0 ? escapeButton(buttons) : QMessageBox::StandardButton(result);
}

QString runFileDialog(
    Messages::Kind kind, const QString& caption, const QString& folder, const std::function<QString()>& showDialog)
{
    auto& s = state();
    // A queued file name bypasses the dialog, but the caller's refusal checks still apply to it.
    if (!s.fileNames.isEmpty()) {
        record(kind, caption, folder, QString(), true);
        return s.fileNames.dequeue();
    }
    // In test mode the dialog is recorded as unanswered and yields the empty text, which callers
    // treat as cancel.
    record(kind, caption, folder, QString(), !s.testMode);
    return s.testMode ? QString() : showDialog();
}

} // namespace

void Messages::show(QWidget* parent, const QString& text, const QString& title)
{
    runBox(QMessageBox::NoIcon, parent, title, text, QMessageBox::Ok, QMessageBox::Ok, Kind::Message);
}

void Messages::showError(QWidget* parent, const QString& text)
{
    runBox(QMessageBox::Critical, parent, QString(), text, QMessageBox::Ok, QMessageBox::Ok, Kind::Error);
}

QMessageBox::StandardButton Messages::ask(QWidget* parent, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return runBox(QMessageBox::Question, parent, title, text, buttons, defaultButton, Kind::Question);
}

bool Messages::askOkCancel(QWidget* parent, const QString& title, const QString& text)
{
    return ask(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

bool Messages::askYesNo(QWidget* parent, const QString& title, const QString& text)
{
    return ask(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

// With Cancel as the default, Enter answers Cancel, and escapeButton makes Escape or closing the
// box answer Cancel too.
bool Messages::askOkCancelDestructive(QWidget* parent, const QString& title, const QString& text)
{
    return ask(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
}

bool Messages::askYesNoDestructive(QWidget* parent, const QString& title, const QString& text)
{
    return ask(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> Messages::inputText(
    QWidget* parent, const QString& caption, const QString& prompt, const QString& value, QLineEdit::EchoMode echo)
{
    auto& s = state();
    // A queued nullopt means the box was cancelled.
    if (!s.inputs.isEmpty()) {
        record(Kind::Input, caption, prompt, value, true);
        return s.inputs.dequeue();
    }
    record(Kind::Input, caption, prompt, value, !s.testMode);
    if (s.testMode)
        return std::nullopt;
    bool ok = false;
    // ok stays false when the user cancels; the text comes back untrimmed.
    const QString text = QInputDialog::getText(boxParent(parent), caption, prompt, echo, value, &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
}

QString Messages::openFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    // The adjusted start path, not folder itself, is both recorded and given to the dialog.
    const QString start = filedialog::startPath(folder, filedialog::Purpose::Open);
    const QString chosen = runFileDialog(Kind::OpenFile, caption, start, [&] {
        const auto dialog = filedialog::build(boxParent(parent), filedialog::Purpose::Open, caption, start, filter);
        // An accepted dialog with no selected file counts as cancelled.
        return dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()
            ? dialog->selectedFiles().constFirst()
            : QString();
    });
    // What is opened is read as a file: a FIFO or a device would be read
    // until another program wrote to it, and a database in use must not be
    // opened beside its engine (closing the descriptor drops its locks).
    const QString refused = chosen.isEmpty() ? QString() : filedialog::notReadableAsFile(chosen);
    // A refused file shows an error box and reads as cancelled, so callers need only test for the
    // empty text.
    if (!refused.isEmpty()) {
        showError(parent, refused);
        return QString();
    }
    return chosen;
}

QString Messages::saveFileName(QWidget* parent, const QString& caption, const QString& path, const QString& filter)
{
    const QString start = filedialog::startPath(path, filedialog::Purpose::Save);
    const QString chosen = runFileDialog(Kind::SaveFile, caption, start, [&] {
        const auto dialog = filedialog::build(boxParent(parent), filedialog::Purpose::Save, caption, start, filter);
        return dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()
            ? dialog->selectedFiles().constFirst()
            : QString();
    });
    // Saving over a database in use would replace it under its connections.
    if (!chosen.isEmpty() && filedialog::isDatabaseFile(chosen)) {
        // This error box is recorded like any other, so a test expecting the refusal must read it
        // through shown() or lastShown().
        showError(parent, QStringLiteral("不能保存到正在使用的数据库文件：%1\n请换一个文件名。").arg(chosen));
        return QString();
    }
    return chosen;
}

void Messages::setTestMode(bool on)
{
    state().testMode = on;
}

bool Messages::testMode()
{
    return state().testMode;
}

void Messages::setNextAnswer(QMessageBox::StandardButton button)
{
    // The queue serves the next runBox of any kind, message and error boxes included, in the order
    // answers were queued.
    state().answers.enqueue(button);
}

void Messages::setNextInput(std::optional<QString> text)
{
    state().inputs.enqueue(std::move(text));
}

void Messages::setNextFileName(const QString& path)
{
    state().fileNames.enqueue(path);
}

QList<Messages::Shown> Messages::shown()
{
    auto& s = state();
    // Reading the record marks every present entry as seen for checkUnseenErrors.
    s.seen = s.shown.size();
    return s.shown;
}

std::optional<Messages::Shown> Messages::lastShown()
{
    auto& s = state();
    s.seen = s.shown.size();
    // lastShown also marks every present record as seen, not only the last one.
    return s.shown.isEmpty() ? std::nullopt : std::optional<Shown>(s.shown.last());
}

void Messages::clearShown()
{
    // Unseen errors are reported before the record is dropped; otherwise they would vanish without
    // notice.
    checkUnseenErrors();
    state().shown.clear();
    state().seen = 0;
}

void Messages::reset()
{
    // Test mode and the problem handler are kept; only the queues and the record are cleared.
    checkUnseenErrors();
    auto& s = state();
    s.answers.clear();
    s.inputs.clear();
    s.fileNames.clear();
    s.shown.clear();
    s.seen = 0;
}

void Messages::setProblemHandler(std::function<void(const QString&)> handler)
{
    state().problemHandler = std::move(handler);
}

void Messages::checkUnseenErrors()
{
    auto& s = state();
    // Outside test mode a user saw the error boxes, so nothing is reported.
    if (!s.testMode)
        return;
    for (qsizetype i = s.seen; i < s.shown.size(); ++i)
        if (s.shown[i].kind == Kind::Error)
            reportProblem(QStringLiteral("unexpected error box: %1").arg(s.shown[i].text));
    // Moving seen to the end means each unseen error is reported only once.
    s.seen = s.shown.size();
}
