/*
 * Implements the check-box tree dialog. Filling is staged: addGroup and addItem build detached
 * items in m_pendingGroups, and showFilled moves them into the tree in one step with signals
 * blocked. pick clears the last run, runs the caller's fill under runShowingErrors, applies the
 * filter, shows the dialog modally and reads tickedItems after an accept. CellDelegate limits
 * typing to editable columns on item rows. The Tree subclass makes sure an open editor's text
 * reaches its cell before confirming or reading.
 */
#include "platform/widgets/CheckTreePicker.h"

#include "platform/widgets/ErrorGuard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Role that holds the caller's key in column 0 of each item.
const int kKeyRole = Qt::UserRole + 1;

// Edits only the cells of editable columns on item rows, and draws those
// cells as boxes to type into.
class CellDelegate : public QStyledItemDelegate
{
public:
    CellDelegate(const QList<CheckTreeColumn>* columns, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_columns(columns)
    { }

    // Group rows have no valid parent, so they are never editable; a column beyond the configured
    // list is not editable either.
    bool editable(const QModelIndex& index) const
    {
        return index.parent().isValid() && index.column() < m_columns->size() && (*m_columns)[index.column()].editable;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Returning no editor refuses the edit, even though items carry ItemIsEditable and every
        // edit trigger is on.
        return editable(index) ? QStyledItemDelegate::createEditor(parent, option, index) : nullptr;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!editable(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        // The box is inset 2 pixels at the sides and 1 at the top and bottom; drawRect covers one
        // pixel more than its rect, hence the extra -1.
        const QRect box = option.rect.adjusted(2, 1, -2, -1);
        painter->fillRect(box, option.palette.base());
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        painter->restore();
        QStyleOptionViewItem plain = option;
        // The selected state is dropped so the selection highlight does not cover the input box;
        // the text is then drawn over the base colour.
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
    }

private:
    // Points at the picker's m_columns, so a setColumns call made after construction still takes
    // effect here.
    const QList<CheckTreeColumn>* m_columns;
};

} // namespace

// The tree, able to hand an open editor's text to its cell before the
// ticked items are read.
class CheckTreePicker::Tree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

    void commitOpenEditor()
    {
        // Outside EditingState there is no open editor to commit.
        if (state() != QAbstractItemView::EditingState)
            return;
        if (QWidget* editor = indexWidget(currentIndex())) {
            // The editor's text is written into the item first, then the editor is closed without
            // a hint to move to another cell.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

CheckTreePicker::CheckTreePicker(QWidget* parent)
    : QDialog(parent)
    , filterEdit(new QLineEdit(this))
    , vGridTree(new Tree(this))
    , m_note(new QLabel(this))
    , BtnOk(new QPushButton(QStringLiteral("确认"), this))
    , BtnCancel(new QPushButton(QStringLiteral("取消"), this))
{
    // The widgets get fixed object names so they can be looked up by name.
    filterEdit->setObjectName(QStringLiteral("filterEdit"));
    filterEdit->setClearButtonEnabled(true);
    // The box stays hidden until setFilter supplies a match function.
    filterEdit->hide();
    vGridTree->setObjectName(QStringLiteral("vGridTree"));
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    m_note->setObjectName(QStringLiteral("lblNote"));

    vGridTree->setRootIsDecorated(false); // no tree lines
    vGridTree->setUniformRowHeights(true);
    vGridTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any click or key starts an edit at once; the delegate refuses every cell outside the
    // editable columns.
    vGridTree->setEditTriggers(QAbstractItemView::AllEditTriggers);
    vGridTree->setItemDelegate(new CellDelegate(&m_columns, vGridTree));
    vGridTree->setAlternatingRowColors(true);
    vGridTree->header()->setStretchLastSection(true);

    // Enter in the tree confirms the dialog; in the filter box, eventFilter catches Enter first.
    BtnOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_note, 1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filterEdit);
    layout->addWidget(vGridTree, 1);
    layout->addLayout(buttons);
    resize(640, 436);

    connect(BtnOk, &QPushButton::clicked, this, &CheckTreePicker::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &CheckTreePicker::BtnCancelClick);
    // itemChanged also fires for typed cell texts; itemTicked ignores everything except a group's
    // tick in column 0.
    connect(vGridTree, &QTreeWidget::itemChanged, this, &CheckTreePicker::itemTicked);
    connect(filterEdit, &QLineEdit::textChanged, this, &CheckTreePicker::applyFilter);
    // Enter in the filter goes to the first shown item instead of confirming.
    filterEdit->installEventFilter(this);
}

bool CheckTreePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == filterEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusFirstShownItem();
            // The key is consumed, so the default button is not pressed.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CheckTreePicker::focusFirstShownItem()
{
    // Searches groups and items in tree order; when every item is hidden, focus and the current
    // item stay as they are.
    for (int g = 0; g < vGridTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = vGridTree->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (!group->child(i)->isHidden()) {
                vGridTree->setCurrentItem(group->child(i), 0);
                vGridTree->setFocus();
                return;
            }
    }
}

void CheckTreePicker::setFilter(
    const QString& placeholder, const std::function<bool(int key, const QString& text)>& matches)
{
    m_matches = matches;
    filterEdit->setPlaceholderText(placeholder);
    // An empty function hides the box again.
    filterEdit->setVisible(bool(matches));
    // Tab moves from the box into the tree.
    setTabOrder(filterEdit, vGridTree);
}

void CheckTreePicker::applyFilter(const QString& text)
{
    // Surrounding spaces are trimmed, so a box holding only spaces counts as empty and shows
    // everything.
    const QString wanted = text.trimmed();
    for (int g = 0; g < vGridTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = vGridTree->topLevelItem(g);
        bool anyShown = false;
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem* item = group->child(i);
            // The matcher gets the item's key, not its cells; with no matcher every item stays
            // shown.
            const bool shown = wanted.isEmpty() || !m_matches || m_matches(item->data(0, kKeyRole).toInt(), wanted);
            item->setHidden(!shown);
            anyShown = anyShown || shown;
        }
        // A group with no shown item is hidden, including a group that has no items at all.
        group->setHidden(!anyShown);
        // Groups are expanded again, so a group that was hidden comes back open.
        group->setExpanded(true);
    }
}

QTreeWidget* CheckTreePicker::tree() const
{
    return vGridTree;
}

void CheckTreePicker::setColumns(const QList<CheckTreeColumn>& columns)
{
    m_columns = columns;
    QStringList titles;
    for (const CheckTreeColumn& column : columns)
        titles << column.title;
    // The column count follows the list; each column then gets its width and header alignment.
    vGridTree->setColumnCount(int(columns.size()));
    vGridTree->setHeaderLabels(titles);
    for (int i = 0; i < columns.size(); ++i) {
        vGridTree->setColumnWidth(i, columns[i].width);
        vGridTree->headerItem()->setTextAlignment(i, columns[i].alignment);
    }
}

void CheckTreePicker::setNote(const QString& note)
{
    m_note->setText(note);
}

void CheckTreePicker::addGroup(const QString& caption)
{
    auto* group = new QTreeWidgetItem(QStringList{caption});
    // Groups are checkable but not editable; items add ItemIsEditable.
    group->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    group->setCheckState(0, Qt::Unchecked);
    group->setForeground(0, QColor(Qt::blue));
    m_pendingGroups.append(group);
}

void CheckTreePicker::addItem(int key, const QStringList& cells)
{
    // An item added before any group gets a group without a caption.
    if (m_pendingGroups.isEmpty())
        addGroup(QString());
    // The item hangs under the last pending group, not in the tree yet.
    auto* item = new QTreeWidgetItem(m_pendingGroups.last(), cells);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setCheckState(0, Qt::Unchecked);
    item->setData(0, kKeyRole, key);
    // Alignment is set only for columns that are both defined and filled.
    for (int i = 0; i < m_columns.size() && i < cells.size(); ++i)
        item->setTextAlignment(i, m_columns[i].alignment);
}

void CheckTreePicker::showFilled()
{
    // The groups go into the tree whole, with their items, in one step.
    const QSignalBlocker blocker(vGridTree);
    // Signals are blocked, so adding the items emits no itemChanged.
    vGridTree->addTopLevelItems(m_pendingGroups);
    // Each group starts expanded.
    for (QTreeWidgetItem* group : std::as_const(m_pendingGroups))
        group->setExpanded(true);
    m_pendingGroups.clear();
}

void CheckTreePicker::itemTicked(QTreeWidgetItem* item, int column)
{
    // Only a group's tick in column 0 spreads. m_settingTicks ignores the itemChanged signals that
    // the loop below causes itself.
    if (m_settingTicks || column != 0 || item->parent())
        return;
    m_settingTicks = true;
    const Qt::CheckState tick = item->checkState(0);
    // Hidden items keep their tick, so with a filter a group's tick reaches only the items that
    // are shown.
    for (int i = 0; i < item->childCount(); ++i)
        if (!item->child(i)->isHidden())
            item->child(i)->setCheckState(0, tick);
    m_settingTicks = false;
}

QList<CheckTreePicker::Picked> CheckTreePicker::tickedItems() const
{
    // An open edit is committed first, so the cells read include the latest typing.
    vGridTree->commitOpenEditor();
    QList<Picked> picked;
    for (int g = 0; g < vGridTree->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = vGridTree->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            const QTreeWidgetItem* item = group->child(i);
            // Hidden items are returned too when ticked; only Checked counts.
            if (item->checkState(0) != Qt::Checked)
                continue;
            Picked one{item->data(0, kKeyRole).toInt(), {}};
            // One text per tree column, empty ones included.
            for (int c = 0; c < vGridTree->columnCount(); ++c)
                one.cells << item->text(c);
            picked << one;
        }
    }
    return picked;
}

QList<CheckTreePicker::Picked> CheckTreePicker::pick(const std::function<void()>& fill)
{
    // The previous run's tree items and any groups still pending are deleted.
    vGridTree->clear();
    qDeleteAll(m_pendingGroups);
    m_pendingGroups.clear();
    // When the fill fails, the groups it built are freed and the dialog is not shown.
    if (!runShowingErrors(parentWidget(), fill)) {
        qDeleteAll(m_pendingGroups);
        m_pendingGroups.clear();
        return {};
    }
    showFilled();
    // The filter text left from a previous run is applied to the new items.
    applyFilter(filterEdit->text());
    if (m_matches)
        filterEdit->setFocus();
    // exec blocks until the dialog closes; ticks are read only after an accept.
    if (exec() != QDialog::Accepted)
        return {};
    return tickedItems();
}

void CheckTreePicker::BtnOkClick()
{
    // A typed cell is committed before accept, so it is not lost.
    vGridTree->commitOpenEditor();
    accept();
}

void CheckTreePicker::BtnCancelClick()
{
    reject();
}
