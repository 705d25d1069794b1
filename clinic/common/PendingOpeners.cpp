#include "clinic/common/Openers.h"

#include "platform/widgets/Messages.h"

#include <QApplication>

// The openers of windows that are not built yet. Each says so in a message
// box; when a window is built, its stub goes and its real opener is defined
// beside it.

QString notYetImplementedText(const QString& windowName)
{
    return QStringLiteral("“%1”窗口尚未实现。").arg(windowName);
}

namespace {
bool notYetImplemented(const QString& windowName)
{
    Messages::show(QApplication::activeWindow(), notYetImplementedText(windowName), QStringLiteral("提示"));
    return false;
}
} // namespace

bool OpenRecipeLibrary(const QString& /*categoryId*/, const QString& /*templateId*/)
{
    return notYetImplemented(QStringLiteral("药方库"));
}

void InsertPickedDrugs(QWidget* /*parent*/, DataSet& /*lines*/, const QString& kind)
{
    notYetImplemented(QStringLiteral("选择") + kind);
}

void InsertFromLibrary(QWidget* /*parent*/, DataSet& /*lines*/)
{
    notYetImplemented(QStringLiteral("选择药方库"));
}
