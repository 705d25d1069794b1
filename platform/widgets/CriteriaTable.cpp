/*
 * Makes a two-column criteria form whose value cells hold real input controls. Each add*Row builds
 * its control, hooks Enter to submitted where the control is a line edit, and hands it to addRow.
 * addRow stores the label and control at the same index in m_labels and m_editors; the value
 * readers and writers find a control by looking its label up in that list. The table itself takes
 * no focus, selection or edits, so input goes only through the controls.
 */
#include "platform/widgets/CriteriaTable.h"

#include <QAction>
#include <QCalendarWidget>
#include <QVBoxLayout>
#include <QFrame>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>

namespace {

// Label column width in pixels.
constexpr int kKeyColumnWidth = 120;
// Four, two and two digits, each one optional, with literal dashes; "; " makes the blank character
// a space.
const QString kDateMask = QStringLiteral("0000-00-00; ");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Shows a calendar under a date edit and writes the picked day into it. A
// popup frame of its own sized by its layout, not a menu item: a skin's
// menu padding left the calendar's last row cut off.
void popUpCalendar(QLineEdit* edit)
{
    // Qt::Popup closes on a click outside; WA_DeleteOnClose then deletes the frame and the
    // calendar.
    auto* popup = new QFrame(edit, Qt::Popup);
    popup->setObjectName(QStringLiteral("calendarPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    auto* calendar = new QCalendarWidget(popup);
    calendar->setGridVisible(true);
    // displayText keeps the mask's blanks, so a blank or partly typed date fails to parse and
    // today is selected instead.
    const QDate typed = QDate::fromString(edit->displayText(), kDateFormat);
    calendar->setSelectedDate(typed.isValid() ? typed : QDate::currentDate());
    layout->addWidget(calendar);
    // clicked and activated (Enter or a double click) both write the day and close the popup.
    QObject::connect(calendar, &QCalendarWidget::clicked, popup, [edit, popup](QDate date) {
        edit->setText(date.toString(kDateFormat));
        popup->close();
    });
    QObject::connect(calendar, &QCalendarWidget::activated, popup, [edit, popup](QDate date) {
        edit->setText(date.toString(kDateFormat));
        popup->close();
    });
    // Sized to its layout, then placed under the edit's lower left corner.
    popup->adjustSize();
    popup->move(edit->mapToGlobal(QPoint(0, edit->height())));
    popup->show();
    // Focus goes to the calendar so the arrow keys and Enter work at once.
    calendar->setFocus();
}

} // namespace

CriteriaTable::CriteriaTable(QWidget* parent)
    : QTableWidget(0, 2, parent)
{
    // No headers: the table serves as a label-and-input form.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(0, kKeyColumnWidth);
    setSelectionMode(QAbstractItemView::NoSelection);
    // The table's own cells are never edited; the cell widgets take the input.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    // Rows are 12 pixels taller than the font, leaving room for the controls.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 12);
}

QString CriteriaTable::blankDateText()
{
    // What an empty edit with the date mask shows: spaces where the digits go, with the dashes
    // kept.
    return QStringLiteral("    -  -  ");
}

int CriteriaTable::addRow(const QString& label, QWidget* editor)
{
    // Rows are appended; the returned index is the row count before the call.
    const int row = rowCount();
    insertRow(row);
    auto* key = new QTableWidgetItem(label);
    // The label cell is only enabled: not selectable and not editable.
    key->setFlags(Qt::ItemIsEnabled);
    setItem(row, 0, key);
    setCellWidget(row, 1, editor);
    // Parallel lists where index i is row i; with a repeated label, lookups find only the first
    // row.
    m_labels.append(label);
    m_editors.append(editor);
    return row;
}

QLineEdit* CriteriaTable::addTextRow(const QString& label, const QString& objectName)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    edit->setFrame(false);
    connect(edit, &QLineEdit::returnPressed, this, &CriteriaTable::submitted);
    addRow(label, edit);
    return edit;
}

QLineEdit* CriteriaTable::addDateRow(const QString& label, const QString& objectName)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    edit->setFrame(false);
    // Typing is held to the mask's digit places.
    edit->setInputMask(kDateMask);
    // A trailing arrow action opens the calendar popup.
    QAction* calendar = edit->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendar->setToolTip(QStringLiteral("选择日期"));
    connect(calendar, &QAction::triggered, edit, [edit] { popUpCalendar(edit); });
    connect(edit, &QLineEdit::returnPressed, this, &CriteriaTable::submitted);
    addRow(label, edit);
    return edit;
}

QComboBox* CriteriaTable::addChoiceRow(const QString& label, const QString& objectName, const QStringList& choices)
{
    auto* box = new QComboBox(this);
    box->setObjectName(objectName);
    box->setFrame(false);
    box->addItems(choices);
    // Index -1 leaves nothing chosen, which reads as an empty text.
    box->setCurrentIndex(-1);
    addRow(label, box);
    return box;
}

QString CriteriaTable::valueText(const QString& label) const
{
    // An unknown label reads as an empty text.
    const qsizetype i = m_labels.indexOf(label);
    if (i < 0)
        return {};
    QWidget* editor = m_editors[i];
    if (auto* box = qobject_cast<QComboBox*>(editor))
        return box->currentIndex() < 0 ? QString() : box->currentText();
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // Controls of any other kind read as empty.
    if (!edit)
        return {};
    // With a mask, the text as shown keeps the separators and blanks.
    return edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
}

QMap<QString, QString> CriteriaTable::values() const
{
    QMap<QString, QString> result;
    for (const QString& label : m_labels)
        result.insert(label, valueText(label));
    return result;
}

bool CriteriaTable::setValueText(const QString& label, const QString& text)
{
    const qsizetype i = m_labels.indexOf(label);
    if (i < 0)
        return false;
    QWidget* editor = m_editors[i];
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // findText gives -1 for text that is not a choice, which clears the choice; true is still
        // returned.
        box->setCurrentIndex(box->findText(text));
        return true;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(text);
    // true also when the control is neither a pick list nor a line edit.
    return true;
}

void CriteriaTable::clearValues()
{
    for (QWidget* editor : m_editors) {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentIndex(-1);
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->clear();
    }
}
