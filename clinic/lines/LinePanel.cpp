/*
 * Builds one editor for a set of prescription lines: form boxes bound to the current row, the
 * maintenance buttons, a grid over the same rows and a floating list of drugs found by input code.
 * FieldBinder and MaintenanceController run the add, edit and save cycle on the shared DataSet;
 * the panel adds fast entry on top of them. Typing in 药品名, in the box or in a grid cell, runs
 * nameEdited, which looks up matches and shows them. handleNameKey and takeChoice turn a choice
 * into a filled line, and Enter in 数量 saves it quietly and starts the next. m_touched decides
 * whether an empty new line may be dropped.
 */
#include "clinic/lines/LinePanel.h"

#include "clinic/common/MaintenanceController.h"
#include "clinic/common/MaintenanceLayout.h"
#include "clinic/common/NumberLimits.h"
#include "clinic/db/TDM.h"
#include "clinic/lines/DescriptionMenu.h"
#include "clinic/lines/DrugChoiceTable.h"
#include "clinic/lines/DrugMatch.h"
#include "clinic/lines/LineCellDelegate.h"
#include "clinic/lines/LineTypes.h"
#include "platform/data/DataSet.h"
#include "platform/data/QueryRunner.h"
#include "platform/db/Row.h"
#include "platform/text/NumberText.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/FieldBinder.h"
#include "platform/widgets/GridItemDelegate.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/NumberBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

// Prescription lines are priced, editable in the grid, have no 刷新 button and a three-line 备注, and
// 删除 on an empty set shows a message instead of asking.
LinePanelKind prescriptionLinePanel()
{
    return {LinePricing::Priced, false, true, 3, QStringLiteral("没有药品项，无法删除。")};
}

// Template lines have no price columns, a read-only grid, a 刷新 button and a two-line 备注; the empty
// message lets the controller's own removal question come.
LinePanelKind templateLinePanel()
{
    return {LinePricing::Unpriced, true, false, 2, QString()};
}

namespace {

// Sets the object name and returns the same widget, so a widget can be created, named and assigned
// in one expression.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A null value shows as an empty cell rather than 0; subtotals use yuanText, while priceCell uses
// fullYuanText so a price keeps every decimal it holds.
QString moneyCell(const QVariant& value)
{
    return value.isNull() ? QString() : yuanText(valueDecimal(value));
}

QString priceCell(const QVariant& value)
{
    return value.isNull() ? QString() : fullYuanText(valueDecimal(value));
}

QString quantityCell(const QVariant& value)
{
    return value.isNull() ? QString() : valueDecimal(value).toString();
}

// Takes the column by value and returns the changed copy, so it can wrap each column as the list
// is built.
GridColumn editable(GridColumn column, bool on)
{
    column.editable = on;
    return column;
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The editor of the grid's 药品名 cell: an input code typed there opens the
// same choice list as in the box. Keys the list takes never reach the
// view, so Enter on an open list does not store the code as a name.
class LineNameCellDelegate : public GridItemDelegate
{
public:
    LineNameCellDelegate(LinePanel* panel, std::function<bool(QWidget*, int)> keyHandler,
        std::function<void(QWidget*, const QString&)> edited)
        : GridItemDelegate(panel)
        , m_keyHandler(std::move(keyHandler))
        , m_edited(std::move(edited))
    { }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // textEdited fires only when the user types, not when the model's text is set into the
        // editor, so loading a cell does not look up drugs.
        QWidget* editor = GridItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            connect(edit, &QLineEdit::textEdited, edit, [this, edit](const QString& text) { m_edited(edit, text); });
        return editor;
    }

protected:
    // A key press that the key handler takes, such as Up, Down, Escape or Enter on an open list,
    // returns true before the base filter sees it, so the view never commits or moves on that key.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            if (auto* editor = qobject_cast<QWidget*>(object);
                editor && m_keyHandler(editor, static_cast<QKeyEvent*>(event)->key()))
                return true;
        return GridItemDelegate::eventFilter(object, event);
    }

private:
    std::function<bool(QWidget*, int)> m_keyHandler;
    std::function<void(QWidget*, const QString&)> m_edited;
};

LinePanel::LinePanel(const LinePanelKind& kind, DataSet* rows, QWidget* owner, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_rows(rows)
    , m_owner(owner)
    , m_useDay(QDate::currentDate())
{
    // The order matters: bindFields hands the buttons and boxes made by buildWidgets to the
    // controller, and buildGrid must create DBGridEhD before the context-menu connection below
    // uses it.
    buildWidgets();
    buildGrid();
    bindFields();

    const std::pair<QPushButton*, void (LinePanel::*)()> buttons[] = {
        {bsSkinButton8, &LinePanel::bsSkinButton8Click},
        {bsSkinButton9, &LinePanel::bsSkinButton9Click},
        {bsSkinButton10, &LinePanel::bsSkinButton10Click},
        {bsSkinButton11, &LinePanel::bsSkinButton11Click},
        {bsSkinButton12, &LinePanel::bsSkinButton12Click},
        {bsSkinButton13, &LinePanel::bsSkinButton13Click},
    };
    // bsSkinButton13 exists only when the kind has a refresh button, so a null entry is skipped.
    for (const auto& [button, handler] : buttons)
        if (button)
            connect(button, &QPushButton::clicked, this, handler);
    bsSkinDBEdit2->installEventFilter(this);
    bsSkinDBNumericEdit1->installEventFilter(this);
    connect(bsSkinDBEdit2, &QLineEdit::textEdited, this, &LinePanel::nameEdited);
    // Any field change while a line is being inserted counts as typing; bsSkinButton8Click clears
    // the flag again after add().
    connect(m_rows, &DataSet::fieldChanged, this, [this] {
        if (m_rows->state() == DataSet::State::Insert)
            m_touched = true;
    });
    connect(m_rows, &DataSet::stateChanged, this, [this](DataSet::State state) {
        // Once the set leaves Insert and Edit, for example after save or cancel, a list still open
        // would fill a line that is no longer being edited.
        if (state != DataSet::State::Insert && state != DataSet::State::Edit)
            hideChoices();
    });
    connect(DBGridEhD, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu is filled first and shown only if it received entries; PopupMenu1Popup leaves
        // it empty when there is no current row.
        PopupMenu1Popup();
        if (!PopupMenu1->isEmpty())
            PopupMenu1->popup(DBGridEhD->viewport()->mapToGlobal(at));
    });
    // The focus leaving the line editor (for a header box, a button of the
    // window, another window) drops a new line nobody started.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus moving inside the panel, into the grid or its cell editors, or onto the choice
        // list keeps the new line; a null target means focus left the application and also keeps
        // it.
        if (!now || isAncestorOf(now) || now == DBGridEhD || DBGridEhD->isAncestorOf(now) || now == PopupMenu2)
            return;
        dropUntouchedNewLine();
    });
}

Database& LinePanel::db()
{
    return TDM::instance().ADOmain();
}

void LinePanel::buildWidgets()
{
    bsSkinDBEdit2 = named(new QLineEdit(this), "bsSkinDBEdit2");
    bsSkinDBEdit3 = named(new QLineEdit(this), "bsSkinDBEdit3");
    bsSkinDBEdit4 = named(new QLineEdit(this), "bsSkinDBEdit4");
    bsSkinDBNumericEdit1 = named(new NumberBox(NumberBox::Format::Quantity, this), "bsSkinDBNumericEdit1");
    bsSkinDBNumericEdit1->setRange(clinic::quantityRange());
    DBMemo2 = named(new QPlainTextEdit(this), "DBMemo2");
    DBMemo2->setTabChangesFocus(true);
    // Sized to the kind's number of lines: with memoLines 3 and a line spacing of 17 px the box is
    // 3 × 17 + 14 = 65 px high.
    DBMemo2->setFixedHeight(DBMemo2->fontMetrics().lineSpacing() * m_kind.memoLines + 14);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);
    addLabelledRow(fields, 0, QStringLiteral("药品名："), bsSkinDBEdit2, 0);
    addLabelledRow(fields, 0, QStringLiteral("规格："), bsSkinDBEdit3, 1);
    addLabelledRow(fields, 0, QStringLiteral("单位："), bsSkinDBEdit4, 2);
    addLabelledRow(fields, 1, QStringLiteral("数量："), bsSkinDBNumericEdit1, 0);
    if (m_kind.pricing == LinePricing::Priced) {
        // 单价 shows every decimal it holds: a price of 0.078 is not 0.08.
        bsSkinDBNumericEdit2 = named(new NumberBox(NumberBox::Format::Price, this), "bsSkinDBNumericEdit2");
        bsSkinDBNumericEdit2->setRange(clinic::priceRange());
        addLabelledRow(fields, 1, QStringLiteral("单价："), bsSkinDBNumericEdit2, 1);
    }
    addLabelledRow(fields, 2, QStringLiteral("备注："), DBMemo2, 0, 5);
    // Columns 1, 3 and 5 share the extra width.
    for (int column : {1, 3, 5})
        fields->setColumnStretch(column, 1);

    bsSkinButton8 = named(new QPushButton(QStringLiteral("新增"), this), "bsSkinButton8");
    bsSkinButton9 = named(new QPushButton(QStringLiteral("删除"), this), "bsSkinButton9");
    bsSkinButton10 = named(new QPushButton(QStringLiteral("修改"), this), "bsSkinButton10");
    bsSkinButton11 = named(new QPushButton(QStringLiteral("保存"), this), "bsSkinButton11");
    bsSkinButton12 = named(new QPushButton(QStringLiteral("取消"), this), "bsSkinButton12");
    QList<QAbstractButton*> row{bsSkinButton8, bsSkinButton9, bsSkinButton10, bsSkinButton11, bsSkinButton12};
    // The 刷新 button is created only for kinds that have one, so bsSkinButton13 stays null
    // otherwise.
    if (m_kind.refreshButton) {
        bsSkinButton13 = named(new QPushButton(QStringLiteral("刷新"), this), "bsSkinButton13");
        row << bsSkinButton13;
    }
    lineStatus = named(new QLabel(this), "lineStatus");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields);
    auto* buttonsAndStatus = buttonRow(row);
    buttonsAndStatus->addWidget(lineStatus, 1);
    layout->addLayout(buttonsAndStatus);
    for (const char* hint : {"注意：[药品名]框中可以输入[输入码]后回车", "注意：右键点击药品，会显示药品说明。"}) {
        auto* label = new QLabel(QString::fromUtf8(hint), this);
        label->setObjectName(QStringLiteral("note"));
        label->setStyleSheet(QStringLiteral("color: #b03020;"));
        layout->addWidget(label);
    }

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    // The choice list floats over the window under the box it belongs to;
    // it never takes the focus, so typing goes on in the box.
    PopupMenu2 = named(new DrugChoiceTable(m_owner), "PopupMenu2");
    PopupMenu2->setFocusPolicy(Qt::NoFocus);
    PopupMenu2->setFrameShape(QFrame::Box);
    PopupMenu2->hide();
    // A click takes the entry by row index into m_choices, which showChoices filled in the same
    // order as the table.
    connect(PopupMenu2, &QTableWidget::cellClicked, this, [this](int row) { takeChoice(row); });
}

void LinePanel::buildGrid()
{
    const bool cells = m_kind.gridEditable;
    QList<GridColumn> columns{
        editable(fieldColumn(LineColumn::Name, 16), cells),
        editable(fieldColumn(LineColumn::Grade, 10), cells),
        editable(numberColumn(LineColumn::Quantity, 8, quantityCell), cells),
        editable(fieldColumn(LineColumn::Unit, 6), cells),
        editable(fieldColumn(LineColumn::Remark, 24), cells),
    };
    // 单价 may be editable, but 小计 never is: it is only displayed.
    if (m_kind.pricing == LinePricing::Priced)
        columns << editable(numberColumn(LineColumn::Price, 10, priceCell), cells)
                << numberColumn(LineColumn::Subtotal, 10, moneyCell);
    DBGridEhD = named(new DataGrid(this), "DBGridEhD");
    DBGridEhD->setDataSet(m_rows, columns);
    DBGridEhD->horizontalHeader()->setStretchLastSection(true);
    DBGridEhD->setReadOnly(!cells);
    DBGridEhD->setContextMenuPolicy(Qt::CustomContextMenu);
    if (cells) {
        // The edit callback records which cell editor and which grid row the typed code belongs to
        // before looking it up, so takeChoice fills that row even if the grid's current row
        // changes meanwhile.
        auto* names = new LineNameCellDelegate(
            this, [this](QWidget* editor, int key) { return handleNameKey(editor, key); },
            [this](QWidget* editor, const QString& text) {
                m_choiceEditor = editor;
                m_choiceRow = DBGridEhD->currentIndex().row();
                nameEdited(text);
            });
        DBGridEhD->setItemDelegateForColumn(DBGridEhD->dataModel()->columnOfField(LineColumn::Name), names);
        auto* numbers = new LineCellDelegate(DBGridEhD);
        // One LineCellDelegate serves both number columns; these delegates exist only when the
        // grid is editable.
        for (const QString& field : {LineColumn::Quantity, LineColumn::Price})
            DBGridEhD->setItemDelegateForColumn(DBGridEhD->dataModel()->columnOfField(field), numbers);
    }
}

void LinePanel::bindFields()
{
    m_fields = new FieldBinder(m_rows, this);
    m_fields->bindText(bsSkinDBEdit2, LineColumn::Name);
    m_fields->bindText(bsSkinDBEdit3, LineColumn::Grade);
    m_fields->bindText(bsSkinDBEdit4, LineColumn::Unit);
    m_fields->bindNumber(bsSkinDBNumericEdit1, LineColumn::Quantity, LineColumn::Quantity);
    if (bsSkinDBNumericEdit2)
        m_fields->bindNumber(bsSkinDBNumericEdit2, LineColumn::Price, LineColumn::Price);
    m_fields->bindMemo(DBMemo2, LineColumn::Remark);
    // bsSkinButton13 may be null here for kinds without a refresh button.
    m_controller = new MaintenanceController(m_owner, m_rows, m_fields,
        {bsSkinButton8, bsSkinButton9, bsSkinButton10, bsSkinButton11, bsSkinButton12, bsSkinButton13, {}});
    // 单价 stays writable in every state.
    m_controller->setBrowseReadOnly({bsSkinDBEdit2, bsSkinDBEdit3, bsSkinDBEdit4, bsSkinDBNumericEdit1, DBMemo2});
    // Gives the removal question the 药品名 of the line being removed.
    m_controller->removalDetail = [](const DataSet& rows) { return rows.text(LineColumn::Name); };
}

void LinePanel::setUseCountDay(const QDate& day)
{
    // Setting the day always starts a new read, even after the counts were read once.
    m_useDay = day;
    readUseCounts();
}

void LinePanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Reads only on the first show: once the reader exists, later shows start nothing.
    if (!m_uses && !m_useReader)
        readUseCounts();
}

void LinePanel::readUseCounts()
{
    // Resetting first makes useCountsReady false and the lookup use no counts until the new result
    // arrives.
    m_uses.reset();
    // The reader and its connection are made once; a second call reuses them, so the finished
    // handler is never connected twice.
    if (!m_useReader) {
        m_useReader = new QueryRunner(this);
        // Without the counts (the file cannot be read now) the list keeps
        // its order by code; nothing is shown.
        connect(m_useReader, &QueryRunner::finished, this, [this](QueryRunner::Result& result) {
            // A failed read still stores an empty set of counts, so useCountsReady turns true and
            // the list ranks as it does without counts.
            DrugUseCounts uses;
            if (result.ok)
                for (int row = 0; row < result.rows.rowCount(); ++row)
                    uses.addRow(result.rows.row(row));
            m_uses = std::move(uses);
        });
    }
    m_useReader->run(TDM::instance().databaseFile(), BuildDrugUseQuery(m_useDay));
}

const DrugUseCounts& LinePanel::useCounts() const
{
    // Until counts arrive, lookups receive this empty set instead of waiting.
    static const DrugUseCounts none;
    return m_uses ? *m_uses : none;
}

bool LinePanel::dropUntouchedNewLine()
{
    // Only a line in Insert that no field change has marked is dropped; an edited existing line or
    // a touched new one stays.
    if (m_rows->state() != DataSet::State::Insert || m_touched)
        return false;
    hideChoices();
    m_controller->cancel();
    return true;
}

// ---- the current line ----

void LinePanel::bsSkinButton8Click()
{
    // m_touched is cleared after add(), so field changes made while the line is being appended do
    // not count as typing.
    m_controller->add();
    m_touched = false;
    if (m_rows->state() == DataSet::State::Insert)
        bsSkinDBEdit2->setFocus();
}

void LinePanel::bsSkinButton9Click()
{
    // Only kinds with a message check for an empty set; the others leave the empty case to the
    // controller.
    if (!m_kind.nothingToDelete.isEmpty() && m_rows->isEmpty()) {
        Messages::show(m_owner, m_kind.nothingToDelete);
        return;
    }
    m_controller->remove();
}

void LinePanel::bsSkinButton10Click()
{
    m_controller->modify();
}

void LinePanel::bsSkinButton11Click()
{
    // The list is hidden before saving because a failed save keeps the Edit state, and the
    // stateChanged handler would then not hide it.
    hideChoices();
    m_controller->save();
}

void LinePanel::bsSkinButton12Click()
{
    hideChoices();
    m_controller->cancel();
}

void LinePanel::bsSkinButton13Click()
{
    m_controller->refresh();
}

// ---- the input code and its choice list ----

QStringList LinePanel::choiceCaptions() const
{
    QStringList captions;
    for (const InputCodeMatch& match : m_choices)
        captions << match.caption();
    return captions;
}

bool LinePanel::choiceListOpen() const
{
    return PopupMenu2->isVisible();
}

void LinePanel::nameEdited(const QString& text)
{
    // A grid cell editor owns the list only while it is still visible; otherwise typing is taken
    // to come from the 药品名 box.
    QWidget* editor = m_choiceEditor && m_choiceEditor != bsSkinDBEdit2 && m_choiceEditor->isVisible()
        ? m_choiceEditor.data()
        : bsSkinDBEdit2;
    // Typing in the box while the set is only browsed looks up nothing; grid cells can only be
    // typed into while a line is being edited.
    if (editor == bsSkinDBEdit2 && !m_rows->isEditing())
        return;
    const QString code = inputCodeOfTyped(text);
    // Only letters and digits make an input code; a typed name looks up nothing.
    const bool looksLikeCode = !code.isEmpty()
        && std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); });
    if (!looksLikeCode) {
        hideChoices();
        return;
    }
    QList<InputCodeMatch> matches;
    // If the lookup fails, the error is shown and the list is left as it was.
    if (!runShowingErrors(m_owner, [&] { matches = LookupInputCode(db(), code, useCounts()); }))
        return;
    if (matches.isEmpty())
        hideChoices();
    else
        showChoices(matches, editor);
}

// Stores the matches and the owning editor first, so takeChoice and handleNameKey read the same
// entries the table shows.
void LinePanel::showChoices(const QList<InputCodeMatch>& matches, QWidget* under)
{
    m_choices = matches;
    m_choiceEditor = under;
    PopupMenu2->showDrugs(matches);
    // Under the box, at most twelve entries high, inside the window.
    const int rowHeight = PopupMenu2->verticalHeader()->defaultSectionSize();
    const int shown = std::min<int>(int(matches.size()), 12);
    const int width = PopupMenu2->fullWidth();
    const QPoint at = under->mapTo(m_owner, QPoint(0, under->height()));
    // Worked example: 20 matches, 24 px rows and a 26 px header give 26 + 12 × 24 + 4 = 318 px;
    // with the box's bottom at y 500 in a 700 px window the list is cut to 200 px. Width is cut
    // the same way at the window's right edge.
    const int height = std::min(
        PopupMenu2->horizontalHeader()->sizeHint().height() + rowHeight * shown + 4, m_owner->height() - at.y());
    PopupMenu2->setGeometry(at.x(), at.y(), std::min(width, m_owner->width() - at.x()), height);
    PopupMenu2->show();
    PopupMenu2->raise();
}

void LinePanel::hideChoices()
{
    m_choices.clear();
    // The null check lets this run even before buildWidgets has created the list.
    if (PopupMenu2)
        PopupMenu2->hide();
}

bool LinePanel::handleNameKey(QWidget* editor, int key)
{
    // Keys count only when the open list belongs to this editor; otherwise they go on to the box
    // or cell.
    const bool open = PopupMenu2->isVisible() && editor == m_choiceEditor;
    // Up and Down are taken even at either end of the list, so they never move the cursor or the
    // grid row while the list is open.
    if (open && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        const int row = PopupMenu2->currentRow() + (key == Qt::Key_Down ? 1 : -1);
        if (row >= 0 && row < PopupMenu2->rowCount())
            PopupMenu2->selectRow(row);
        return true;
    }
    if (open && key == Qt::Key_Escape) {
        hideChoices();
        return true;
    }
    if (open && isEnter(key)) {
        // With no entry selected, currentRow is -1, and Enter takes the first entry.
        takeChoice(std::max(0, PopupMenu2->currentRow()));
        return true;
    }
    return false;
}

void LinePanel::takeChoice(int row)
{
    if (row < 0 || row >= m_choices.size())
        return;
    // The drug and the editor are copied before hideChoices clears m_choices.
    const InputCodeMatch drug = m_choices[row];
    QWidget* editor = m_choiceEditor;
    hideChoices();
    if (editor && editor != bsSkinDBEdit2) {
        // A grid cell: the code typed there is not stored; the line takes
        // the drug and the cursor goes to its 数量 cell.
        auto* delegate = DBGridEhD->itemDelegateForColumn(DBGridEhD->dataModel()->columnOfField(LineColumn::Name));
        // Closing the editor without committing its data keeps the typed code out of 药品名; the
        // drug's fields are filled next.
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        const int line = m_choiceRow;
        runShowingErrors(m_owner, [&] {
            // The set moves back to the row the code was typed in, if that row still exists.
            if (line >= 0 && line < m_rows->rowCount() && m_rows->currentRow() != line)
                m_rows->setCurrentRow(line);
            if (!m_rows->isEditing())
                m_rows->edit();
            fillLineFromDrug(*m_rows, drug, m_kind.pricing);
        });
        const QModelIndex quantity = DBGridEhD->dataModel()->index(
            m_rows->currentRow(), DBGridEhD->dataModel()->columnOfField(LineColumn::Quantity));
        DBGridEhD->setCurrentIndex(quantity);
        // The cursor then moves into the line's 数量 cell, which opens at once for typing.
        DBGridEhD->edit(quantity);
        return;
    }
    // From the box, the drug is read again by its id rather than taking the list entry as it
    // stands.
    PopupMenu2Click(drug.id);
}

void LinePanel::PopupMenu2Click(const QString& drugId)
{
    std::optional<InputCodeMatch> drug;
    // A failed read or an id that no longer matches a drug leaves the list and the line unchanged.
    if (!runShowingErrors(m_owner, [&] { drug = inputCodeChoice(db(), drugId); }) || !drug)
        return;
    hideChoices();
    fillFromDrug(*drug);
}

void LinePanel::fillFromDrug(const InputCodeMatch& drug)
{
    // Browsing lines are switched to Edit before filling; on an error nothing takes focus.
    if (!runShowingErrors(m_owner, [&] {
            if (!m_rows->isEditing())
                m_rows->edit();
            fillLineFromDrug(*m_rows, drug, m_kind.pricing);
        }))
        return;
    // Selecting all of 数量 lets the next digits replace the default quantity.
    bsSkinDBNumericEdit1->setFocus();
    bsSkinDBNumericEdit1->selectAll();
}

// Runs on Enter in the box when no list of its own is open. It looks up the raw box text: one
// match fills the line directly, several open the list, and none does nothing.
void LinePanel::bsSkinDBEdit2KeyUp()
{
    if (!m_rows->isEditing())
        return;
    QList<InputCodeMatch> matches;
    if (!runShowingErrors(m_owner, [&] { matches = LookupInputCode(db(), bsSkinDBEdit2->text(), useCounts()); }))
        return;
    if (matches.size() == 1)
        fillFromDrug(matches.first());
    else if (matches.size() > 1)
        showChoices(matches, bsSkinDBEdit2);
}

void LinePanel::quantityEntered()
{
    // Enter in 数量 does nothing unless a line is being edited and has a 药品名.
    if (!m_rows->isEditing() || m_rows->text(LineColumn::Name).trimmed().isEmpty())
        return;
    const QString name = m_rows->text(LineColumn::Name);
    // If the quiet save fails, the line stays in editing and no new line is started.
    if (!m_controller->saveQuietly())
        return;
    const QString quantity = m_rows->decimal(LineColumn::Quantity).toString();
    // With quantity 2 and unit 盒 the status reads "已保存：<name> 2盒".
    showStatus(QStringLiteral("已保存：%1 %2%3").arg(name, quantity, m_rows->text(LineColumn::Unit)));
    bsSkinButton8Click();
}

void LinePanel::showStatus(const QString& text)
{
    lineStatus->setText(text);
    // The status also goes to the main window's status bar for five seconds, when the top-level
    // window is a QMainWindow.
    if (auto* main = qobject_cast<QMainWindow*>(window()))
        main->statusBar()->showMessage(text, 5000);
}

bool LinePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == bsSkinDBEdit2) {
            // With the list closed the box becomes its owner, so handleNameKey treats it as the
            // editor the keys belong to; an open list keeps its current owner, which may be a grid
            // cell.
            m_choiceEditor = PopupMenu2->isVisible() ? m_choiceEditor : QPointer<QWidget>(bsSkinDBEdit2);
            if (handleNameKey(bsSkinDBEdit2, key))
                return true;
            // Enter that the list did not take is consumed here, after looking up the box text.
            if (isEnter(key)) {
                bsSkinDBEdit2KeyUp();
                return true;
            }
        } else if (watched == bsSkinDBNumericEdit1 && isEnter(key) && m_rows->isEditing()) {
            quantityEntered();
            return true;
        }
        // Escape drops a new line nobody typed into.
        if (key == Qt::Key_Escape && dropUntouchedNewLine())
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LinePanel::PopupMenu1Popup()
{
    runShowingErrors(m_owner, [&] {
        // The menu is cleared first, so a line without a current row leaves it empty and the
        // context-menu handler does not show it.
        PopupMenu1->clear();
        if (!m_rows->isOpen() || m_rows->currentRow() < 0)
            return;
        const PrescriptionLine line = lineAt(*m_rows, m_rows->currentRow());
        fillDescriptionMenu(PopupMenu1, line.name, drugDescription(db(), line.name, line.grade, line.unit));
    });
}
