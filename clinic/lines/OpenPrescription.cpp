/*
 * Adds lines to the one open prescription-writing MDI child. The number of open windows of that
 * class is turned into a message; with exactly one, the last window is cast to
 * PrescriptionLineTarget. The lines are appended only when a target was found; otherwise the
 * message is shown and nothing changes.
 */
#include "clinic/lines/OpenPrescription.h"

#include "clinic/common/MdiWindows.h"
#include "platform/widgets/Messages.h"

#include <QWidget>

QString openPrescriptionMessage(int openWindows)
{
    if (openWindows == 0)
        return QStringLiteral("你还没有打开[开药方]窗体！");
    if (openWindows > 1)
        return QStringLiteral("不能打开两个以上的[开药方]窗体！");
    return QString();
}

OpenPrescriptionLookup findOpenPrescription()
{
    const QList<QWidget*> windows = mdiChildrenOfClass(kPrescriptionWindowClass);
    OpenPrescriptionLookup result;
    result.message = openPrescriptionMessage(int(windows.size()));
    if (!result.message.isEmpty())
        return result;
    // With exactly one window open, last() is that window.
    result.target = dynamic_cast<PrescriptionLineTarget*>(windows.last());
    if (!result.target) // a window of that name that takes no lines: a programming fault
        result.message = openPrescriptionMessage(0);
    return result;
}

QString AddLinesToOpenPrescription(QWidget* parent, const QList<LineFields>& lines)
{
    const OpenPrescriptionLookup found = findOpenPrescription();
    if (!found.target) {
        Messages::show(parent, found.message);
        // The empty text tells the caller that nothing was added and that the reason has already
        // been shown.
        return QString();
    }
    appendPrescriptionLines(found.target->prescriptionLines(), lines);
    return QStringLiteral("成功添加到[开药方]");
}
