/*
 * Looks up a page's labels and memos by name and turns a memo's runs into plain text lines.
 */
#include "platform/report/ReportPage.h"

namespace {
// Returns the first item of kind T with that name, in painting order; items of other kinds with
// the same name are skipped.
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

QStringList ReportMemo::texts() const
{
    QStringList texts;
    for (const QList<ReportRun>& line : lines) {
        QStringList runs;
        for (const ReportRun& run : line)
            runs << run.text;
        // A line without runs still adds an empty string, keeping one entry per line.
        texts << runs.join(QLatin1Char(' '));
    }
    return texts;
}
