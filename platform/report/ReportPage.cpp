#include "platform/report/ReportPage.h"

namespace {
template <class T> const T* findItem(const QList<ReportItem>& items, const QString& name)
{
    for (const ReportItem& item : items)
        if (const T* found = std::get_if<T>(&item); found && found->name == name)
            return found;
    return nullptr;
}
} // namespace

const ReportLabel* ReportPage::label(const QString& name) const
{
    return findItem<ReportLabel>(items, name);
}

const ReportMemo* ReportPage::memo(const QString& name) const
{
    return findItem<ReportMemo>(items, name);
}
