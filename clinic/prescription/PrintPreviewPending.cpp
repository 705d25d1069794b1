#include "clinic/prescription/PrintPreview.h"

#include "clinic/common/Openers.h"
#include "platform/widgets/Messages.h"

// Stands in for the print preview until the printing module defines it.
bool ShowPrintPreview(QWidget* parent, const PrescriptionHeader& /*header*/, const QList<PrescriptionLine>& /*lines*/)
{
    Messages::show(parent, notYetImplementedText(QStringLiteral("打印预览")), QStringLiteral("提示"));
    return false;
}
