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

bool OpenDrugQuery()
{
    return notYetImplemented(QStringLiteral("药品库查询"));
}

bool OpenRecipeLibraryQuery()
{
    return notYetImplemented(QStringLiteral("药方库查询"));
}

bool OpenHistoryQuery()
{
    return notYetImplemented(QStringLiteral("历史药方查询"));
}

bool OpenRecordQuery(const QString& /*selectionKey*/)
{
    return notYetImplemented(QStringLiteral("查询病历"));
}

bool OpenUsageStatistics()
{
    return notYetImplemented(QStringLiteral("用药统计"));
}

