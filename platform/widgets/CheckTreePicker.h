#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// One column of a check-box tree picker.
struct CheckTreeColumn
{
    QString title;
    int width = 100;
    bool editable = false; // only such a column's cells of items can be typed in
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// A modal picker over a two-level tree with a check box on every node:
// groups at the top level (their caption in blue, always expanded) and the
// items under them. Ticking or unticking a group gives all its items the same
// tick; ticking an item changes nothing else. Cells of an editable column
// can be typed into at once (a click or a key starts the edit, no double
// click); all other cells are read-only.
//
//   vGridTree  the tree
//   BtnOk      确认: closes as confirmed
//   BtnCancel  取消: closes as cancelled
//
// With a filter (setFilter), a box over the tree narrows it as the user
// types: only the items the filter accepts stay shown, and groups left
// without a shown item are hidden; ticks are kept while items are hidden,
// and ticking a group ticks only its shown items. Enter in the box moves to
// the first shown item.
//
//   filterEdit the filter box (hidden without a filter)
//
// pick() fills the tree, shows it modally and returns the ticked items in
// tree order with the texts of their cells; cancelling, closing, or an error
// while filling gives an empty list (the error is shown).
class CheckTreePicker : public QDialog
{
    Q_OBJECT

public:
    explicit CheckTreePicker(QWidget* parent = nullptr);

    void setColumns(const QList<CheckTreeColumn>& columns);
    // The note under the tree.
    void setNote(const QString& note);
    // Shows the filter box with a placeholder text; matches(key, text) says
    // whether an item stays shown for the typed text (never called with an
    // empty text: then every item is shown).
    void setFilter(const QString& placeholder, const std::function<bool(int key, const QString& text)>& matches);
    // Shows only the items matching text, as typing it into the box does.
    void applyFilter(const QString& text);

    // Filling: a group, then its items. key identifies an item to the caller.
    void addGroup(const QString& caption);
    void addItem(int key, const QStringList& cells);

    struct Picked
    {
        int key = -1;
        QStringList cells; // the item's cells as they read now
    };
    // The ticked items (never groups), in tree order.
    QList<Picked> tickedItems() const;

    QList<Picked> pick(const std::function<void()>& fill);

    QTreeWidget* tree() const;

    void BtnOkClick();
    void BtnCancelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusFirstShownItem();
    void showFilled();
    void itemTicked(QTreeWidgetItem* item, int column);

    class Tree;
    QLineEdit* filterEdit;
    Tree* vGridTree;
    QLabel* m_note;
    std::function<bool(int, const QString&)> m_matches;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;
    QList<CheckTreeColumn> m_columns;
    QList<QTreeWidgetItem*> m_pendingGroups; // filled, not yet in the tree
    bool m_settingTicks = false;
};
