/*
 * Turns exceptions into error boxes. errorText picks the message by the exception's dynamic type,
 * runShowingErrors wraps one action and reports whether it succeeded, and GuardedApplication
 * catches whatever escapes the delivery of any event.
 */
#include "platform/widgets/ErrorGuard.h"

#include "platform/db/DatabaseError.h"
#include "platform/widgets/Messages.h"

QString errorText(const std::exception& error)
{
    // Types are checked from the most specific to the most general; any other std::exception falls
    // back to what(), read as UTF-8.
    if (const auto* db = dynamic_cast<const DatabaseError*>(&error))
        return db->displayText();
    if (const auto* mistake = dynamic_cast<const ProgrammingError*>(&error))
        return mistake->message();
    return QString::fromUtf8(error.what());
}

bool runShowingErrors(QWidget* parent, const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        Messages::showError(parent, errorText(e));
    }
    return false;
}

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{ }

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Messages::showError(nullptr, errorText(e));
    }
    // After a caught exception the event counts as not handled.
    return false;
}
