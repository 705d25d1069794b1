/*
 * Builds the 进货 window. The top row holds the supplier, date and 送货单号. The entry row finds a drug
 * by input code or name through a floating choice list, and Enter then walks through quantity,
 * price, batch and expiry to add a line. m_lines holds the delivery, and showLines redraws the
 * table and the total from it after every change. Drug use counts are read off the GUI thread once
 * the window shows, and they rank the choice list. Posting checks the delivery, asks about an
 * earlier delivery with the same note, calls PostReceipt, and clears the lines only on success.
 */
#include "clinic/stock/ReceivingWindow.h"

#include "clinic/catalog/U_selectzgoods.h"
#include "clinic/common/MdiWindows.h"
#include "clinic/common/NumberLimits.h"
#include "clinic/common/Openers.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/db/TDM.h"
#include "clinic/lines/DrugChoiceTable.h"
#include "clinic/lines/DrugLookup.h"
#include "platform/data/QueryRunner.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/Messages.h"

#include <QDateEdit>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A width of zero or less leaves the width free.
QLineEdit* lineEdit(const char* objectName, int width)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(objectName));
    if (width > 0)
        edit->setFixedWidth(width);
    return edit;
}

QPushButton* button(const char* objectName, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(objectName));
    return b;
}

// The delivery's date: Tab and Shift+Tab leave it in one step instead of
// walking through its year, month and day, so that a Tab meant for the next
// box never lands in the day and changes the date unseen.
class DeliveryDateEdit : public QDateEdit
{
public:
    using QDateEdit::QDateEdit;

protected:
    // Tab is handled in event() before QDateEdit sees it. Ctrl or Alt with Tab is left to the
    // normal handling.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // Only Tab without Shift moves forward; Shift+Tab and Backtab move back.
                QWidget::focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                return true;
            }
        }
        return QDateEdit::event(event);
    }
    // Other calls that move the focus also skip QDateTimeEdit's stepping through sections.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Empty grade or unit parts are left out, and the parts are joined with " · ". The stock follows
// in full-width parentheses.
QString drugCaption(const InputCodeMatch& drug)
{
    QStringList caption{drug.name};
    for (const QString& part : {drug.grade, drug.unit})
        if (!part.isEmpty())
            caption << part;
    return caption.join(QStringLiteral(" · ")) + QStringLiteral("（库存 %1）").arg(drug.stock.toString());
}

} // namespace

// The table's seven columns follow the CSV column order.
ReceivingWindow::ReceivingWindow(QWidget* parent)
    : QWidget(parent)
    , m_supplier(lineEdit("edtSupplier", 220))
    , m_date(new DeliveryDateEdit)
    , m_note(lineEdit("edtNote", 160))
    , m_drug(lineEdit("edtDrug", 140))
    , m_drugLabel(new QLabel)
    , m_quantity(lineEdit("edtQuantity", 80))
    , m_price(lineEdit("edtPrice", 80))
    , m_batch(lineEdit("edtBatch", 110))
    , m_expiry(lineEdit("edtExpiry", 100))
    , m_choiceList(new DrugChoiceTable(this))
    , m_dateNote(new QLabel)
    , m_table(new QTableWidget(0, 7))
    , m_summary(new QLabel)
{
    setWindowTitle(QStringLiteral("进货"));
    resize(1000, 560);
    m_date->setObjectName(QStringLiteral("dateEdit"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    // The window is not visible yet, so setToday does not start reading use counts here; showEvent
    // does that later.
    setToday(QDate::currentDate());
    m_drug->setPlaceholderText(QStringLiteral("输入码或药名"));
    m_expiry->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    m_drugLabel->setObjectName(QStringLiteral("lblDrug"));
    m_drugLabel->setMinimumWidth(260);
    m_dateNote->setObjectName(QStringLiteral("lblDateNote"));
    m_dateNote->setStyleSheet(QStringLiteral("color: #b03020;"));
    m_supplier->setMaxLength(receiptLimits::kSupplier);
    m_note->setMaxLength(receiptLimits::kNoteNumber);
    m_batch->setMaxLength(receiptLimits::kBatch);
    // Ten characters is exactly yyyy-mm-dd.
    m_expiry->setMaxLength(10);
    // The choice list floats under the drug box and never takes the focus,
    // so typing goes on in the box.
    m_choiceList->setObjectName(QStringLiteral("lstDrugs"));
    m_choiceList->setFocusPolicy(Qt::NoFocus);
    m_choiceList->setFrameShape(QFrame::Box);
    m_choiceList->hide();

    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("供应商：")));
    header->addWidget(m_supplier);
    header->addSpacing(16);
    header->addWidget(new QLabel(QStringLiteral("日期：")));
    header->addWidget(m_date);
    header->addWidget(m_dateNote);
    header->addSpacing(16);
    header->addWidget(new QLabel(QStringLiteral("送货单号：")));
    header->addWidget(m_note);
    header->addStretch();

    auto* entry = new QHBoxLayout;
    // An entry with a null caption gets no label in front of its widget.
    const std::pair<const char*, QWidget*> boxes[] = {{"药品：", m_drug}, {nullptr, m_drugLabel},
        {"数量：", m_quantity}, {"进价：", m_price}, {"批号：", m_batch}, {"有效期：", m_expiry}};
    for (const auto& [caption, box] : boxes) {
        if (caption)
            entry->addWidget(new QLabel(QString::fromUtf8(caption)));
        entry->addWidget(box);
    }
    entry->addStretch();

    m_table->setObjectName(QStringLiteral("tblLines"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("药品名"), QStringLiteral("规格"), QStringLiteral("单位"),
        QStringLiteral("数量"), QStringLiteral("进价"), QStringLiteral("批号"), QStringLiteral("有效期")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setDefaultSectionSize(24);
    m_table->setColumnWidth(0, 180);

    auto* pick = button("btnPick", QStringLiteral("选药…"));
    auto* remove = button("btnRemove", QStringLiteral("删除行"));
    auto* import = button("btnImport", QStringLiteral("从CSV导入…"));
    auto* postButton = button("btnPost", QStringLiteral("入库"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {pick, remove, import})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_summary);
    buttons->addSpacing(16);
    buttons->addWidget(postButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(entry);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    m_drug->installEventFilter(this);
    connect(m_drug, &QLineEdit::textEdited, this, &ReceivingWindow::drugEdited);
    // A click takes the drug directly, without the question about grades that Enter can ask.
    connect(m_choiceList, &QTableWidget::cellClicked, this, [this](int row) {
        if (row >= 0 && row < m_choices.size())
            takeDrug(m_choices[row]);
    });
    connect(m_date, &QDateEdit::dateChanged, this, &ReceivingWindow::showDateNote);
    // Enter moves on from quantity to price to batch to expiry, and Enter in expiry tries to add
    // the line.
    connect(m_quantity, &QLineEdit::returnPressed, this, [this] { m_price->setFocus(); });
    connect(m_price, &QLineEdit::returnPressed, this, [this] { m_batch->setFocus(); });
    connect(m_batch, &QLineEdit::returnPressed, this, [this] { m_expiry->setFocus(); });
    connect(m_expiry, &QLineEdit::returnPressed, this, [this] { addTypedLine(); });
    connect(remove, &QPushButton::clicked, this, &ReceivingWindow::removeCurrentLine);
    connect(import, &QPushButton::clicked, this, [this] { runShowingErrors(this, [&] { importCsv(); }); });
    connect(postButton, &QPushButton::clicked, this, [this] { runShowingErrors(this, [&] { post(); }); });
    connect(pick, &QPushButton::clicked, this, [this] {
        runShowingErrors(this, [&] {
            TFrmSelectZGoods picker(this);
            Database& db = TDM::instance().ADOmain();
            // The picker's quantity text is read here. Empty or unreadable text becomes 0, which
            // addLine accepts but receiptProblem refuses at posting.
            GoodsList picked = picker.selectDrugs(db, QStringLiteral("中药"));
            for (const TGoodsObj& drug : picked) {
                const std::optional<Decimal4> quantity = readPlainNumber(drug.Quantity, false);
                ReceiptLine line;
                line.drugId = drug.ID.toLongLong();
                line.name = drug.Name;
                line.grade = drug.Spec;
                line.unit = drug.Unit;
                line.quantity = quantity.value_or(Decimal4());
                addLine(line);
            }
        });
    });
    // Fills the summary for the empty delivery.
    showLines();
    setTabOrder(m_supplier, m_date);
    setTabOrder(m_date, m_note);
    setTabOrder(m_note, m_drug);
    setTabOrder(m_drug, m_quantity);
    setTabOrder(m_quantity, m_price);
    setTabOrder(m_price, m_batch);
    setTabOrder(m_batch, m_expiry);
}

// The use counts depend on today, so they are dropped. They are read again at once only when the
// window is visible.
void ReceivingWindow::setToday(const QDate& today)
{
    m_today = today;
    m_date->setDate(today);
    showDateNote();
    m_uses.reset();
    if (isVisible())
        readUseCounts();
}

void ReceivingWindow::showDateNote()
{
    // The red note appears whenever the chosen date is not m_today.
    m_dateNote->setText(m_date->date() == m_today ? QString() : QStringLiteral("不是今天"));
}

void ReceivingWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Reads only when there are no counts and no reader has been made yet.
    if (!m_uses && !m_useReader)
        readUseCounts();
}

void ReceivingWindow::readUseCounts()
{
    // The same year of use the line editors rank by, read off the GUI
    // thread; until it arrives the list ranks by code and name only.
    if (!m_useReader) {
        // The reader is made once and reused. A failed query still stores empty counts, so the
        // ranking falls back to code and name.
        m_useReader = new QueryRunner(this);
        connect(m_useReader, &QueryRunner::finished, this, [this](QueryRunner::Result& result) {
            DrugUseCounts uses;
            if (result.ok)
                for (int row = 0; row < result.rows.rowCount(); ++row)
                    uses.addRow(result.rows.row(row));
            m_uses = std::move(uses);
        });
    }
    m_useReader->run(TDM::instance().databaseFile(), BuildDrugUseQuery(m_today));
}

QStringList ReceivingWindow::choiceCaptions() const
{
    QStringList captions;
    for (const InputCodeMatch& match : m_choices)
        captions << match.caption();
    return captions;
}

int ReceivingWindow::chosenChoice() const
{
    // -1 while the list is hidden.
    return m_choiceList->isVisible() ? m_choiceList->currentRow() : -1;
}

void ReceivingWindow::drugEdited(const QString& text)
{
    // Any edit forgets the chosen drug, so a line cannot be added for a drug that no longer
    // matches the text.
    m_chosen.reset();
    m_drugLabel->clear();
    if (text.trimmed().isEmpty()) {
        hideChoices();
        return;
    }
    // Used until the counts arrive.
    static const DrugUseCounts none;
    QList<InputCodeMatch> matches;
    // When the lookup fails, the list stays as it was.
    if (!runShowingErrors(this, [&] {
            matches = lookUpReceivingDrug(TDM::instance().ADOmain(), text, m_uses ? *m_uses : none);
        }))
        return;
    if (matches.isEmpty())
        hideChoices();
    else
        showChoices(matches);
}

void ReceivingWindow::showChoices(const QList<InputCodeMatch>& matches)
{
    m_choices = matches;
    // A new list starts with no choice made by the arrow keys.
    m_picked = false;
    m_choiceList->showDrugs(matches);
    // Under the box, at most twelve entries high, inside the window.
    const int rowHeight = m_choiceList->verticalHeader()->defaultSectionSize();
    // For example, 20 matches with 24-pixel rows show 12 rows: 288 pixels plus the header height
    // plus 4. The height is cut at the window's bottom and the width at its right edge.
    const int shown = std::min<int>(int(matches.size()), 12);
    const QPoint at = m_drug->mapTo(this, QPoint(0, m_drug->height()));
    const int height = std::min(
        m_choiceList->horizontalHeader()->sizeHint().height() + rowHeight * shown + 4, this->height() - at.y());
    m_choiceList->setGeometry(at.x(), at.y(), std::min(m_choiceList->fullWidth(), width() - at.x()), height);
    m_choiceList->show();
    m_choiceList->raise();
}

void ReceivingWindow::hideChoices()
{
    m_choices.clear();
    m_picked = false;
    m_choiceList->hide();
}

void ReceivingWindow::moveChoice(int step)
{
    // With no current row, Down selects the first entry and Up the last. Moves past either end are
    // ignored rather than wrapped.
    const int current = m_choiceList->currentIndex().isValid() ? m_choiceList->currentRow() : -1;
    const int row = current < 0 ? (step > 0 ? 0 : int(m_choices.size()) - 1) : current + step;
    if (row < 0 || row >= m_choices.size())
        return;
    m_choiceList->selectRow(row);
    m_picked = true;
}

void ReceivingWindow::drugEntered()
{
    // Enter with the list hidden runs the lookup again on the trimmed text, so a typed code can be
    // taken in one step.
    if (!m_choiceList->isVisible()) {
        const QString typed = m_drug->text().trimmed();
        if (typed.isEmpty())
            return;
        drugEdited(typed);
        if (m_choices.isEmpty()) {
            Messages::show(this,
                QStringLiteral("没有找到“%1”：它既不是药品的输入码，也不在任何药品名中。可以用“选药…”在药品库中挑选。")
                    .arg(typed));
            return;
        }
    }
    // The row is -1 when the list has no current entry, for example right after the grades list
    // was narrowed.
    const int row = m_choiceList->currentIndex().isValid() ? m_choiceList->currentRow() : -1;
    if (row < 0 || row >= m_choices.size()) {
        m_drugLabel->setText(QStringLiteral("请用 ↑↓ 选定规格后回车。"));
        return;
    }
    const InputCodeMatch drug = m_choices[row];
    // For example, "dg" matching three grades of 当归 shows only those three on the first Enter.
    // showChoices sets m_picked back to false, so another Enter without the arrows lands in the
    // "请用 ↑↓" branch.
    if (drug.sameNameCount > 1 && !m_picked) {
        // A grade nobody picked is never taken: the list keeps only this
        // drug's grades, none chosen.
        QList<InputCodeMatch> grades;
        for (const InputCodeMatch& match : std::as_const(m_choices))
            if (match.name == drug.name)
                grades << match;
        showChoices(grades);
        m_choiceList->clearSelection();
        m_choiceList->setCurrentIndex(QModelIndex());
        m_drugLabel->setText(
            QStringLiteral("“%1”有 %2 种规格，请用 ↑↓ 选定后回车。").arg(drug.name).arg(grades.size()));
        return;
    }
    takeDrug(drug);
}

void ReceivingWindow::takeDrug(const InputCodeMatch& drug)
{
    // Only ID, name, grade and unit are kept here; addTypedLine fills in the rest from the boxes.
    hideChoices();
    ReceiptLine line;
    line.drugId = drug.id.toLongLong();
    line.name = drug.name;
    line.grade = drug.grade;
    line.unit = drug.unit;
    m_chosen = line;
    // setText does not emit textEdited, so drugEdited does not clear the m_chosen just set.
    m_drug->setText(drug.name);
    m_drugLabel->setText(drugCaption(drug));
    runShowingErrors(this, [&] {
        const QVariant price = TDM::instance().ADOmain().scalar(
            QStringLiteral("select 买入单价 from 药品表 where ID = ?"), {line.drugId});
        // The price box starts with the drug's current 买入单价, or empty when it is null.
        m_price->setText(price.isNull() ? QString() : valueDecimal(price).toString());
    });
    m_quantity->setFocus();
}

bool ReceivingWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Up, Down and Esc are taken only while the list is open. Enter is always taken, so the box
    // itself never sees it.
    if (watched == m_drug && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool open = m_choiceList->isVisible();
        if (open && (key == Qt::Key_Down || key == Qt::Key_Up)) {
            moveChoice(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
        if (open && key == Qt::Key_Escape) {
            hideChoices();
            return true;
        }
        if (isEnterKey(key)) {
            runShowingErrors(this, [&] { drugEntered(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool ReceivingWindow::addTypedLine()
{
    // Each refusal shows a message and puts the focus on the box at fault.
    if (!m_chosen) {
        Messages::show(this, QStringLiteral("请先在“药品”框输入输入码或药名，按回车选定药品。"));
        m_drug->setFocus();
        return false;
    }
    ReceiptLine line = *m_chosen;
    const QString quantityProblem = numberProblem(QStringLiteral("数量"), m_quantity->text(), clinic::quantityRange());
    const std::optional<Decimal4> quantity = readNumberInRange(m_quantity->text(), clinic::quantityRange());
    // The number must both pass the range check and be above zero.
    if (!quantityProblem.isEmpty() || !quantity || *quantity <= Decimal4()) {
        Messages::show(this, quantityProblem.isEmpty() ? QStringLiteral("数量必须大于 0。") : quantityProblem);
        m_quantity->setFocus();
        return false;
    }
    line.quantity = *quantity;
    // An empty price box leaves the price unset, which keeps 买入单价 as it is at posting.
    if (!m_price->text().trimmed().isEmpty()) {
        const QString problem = numberProblem(QStringLiteral("进价"), m_price->text(), clinic::priceRange());
        const std::optional<Decimal4> price = readNumberInRange(m_price->text(), clinic::priceRange());
        if (!problem.isEmpty() || !price || *price < Decimal4()) {
            Messages::show(this, problem.isEmpty() ? QStringLiteral("进价不能小于 0。") : problem);
            m_price->setFocus();
            return false;
        }
        line.price = price;
    }
    line.batch = m_batch->text().trimmed();
    line.expiry = m_expiry->text().trimmed();
    if (!line.expiry.isEmpty() && !isIsoDate(line.expiry)) {
        Messages::show(this, QStringLiteral("有效期必须写成“年-月-日”，如 2027-06-30。"));
        m_expiry->setFocus();
        return false;
    }
    // After a successful add, every entry box is cleared and the focus goes back to the drug box
    // for the next line.
    addLine(line);
    m_chosen.reset();
    for (QLineEdit* box : {m_drug, m_quantity, m_price, m_batch, m_expiry})
        box->clear();
    m_drugLabel->clear();
    hideChoices();
    m_drug->setFocus();
    return true;
}

void ReceivingWindow::addLine(const ReceiptLine& line)
{
    // No checks are made here; the new last row is selected.
    m_lines.append(line);
    showLines();
    m_table->selectRow(m_table->rowCount() - 1);
}

void ReceivingWindow::removeCurrentLine()
{
    // After a removal, the row now at the same index is selected, or the new last row when the
    // last one was removed.
    const int row = m_table->currentRow();
    if (row < 0 || row >= m_lines.size())
        return;
    m_lines.removeAt(row);
    showLines();
    if (!m_lines.isEmpty())
        m_table->selectRow(std::min(row, int(m_lines.size()) - 1));
}

void ReceivingWindow::importCsv()
{
    const QString path = Messages::openFileName(
        this, QStringLiteral("导入送货清单"), QString(), QStringLiteral("CSV 文件 (*.csv);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Messages::show(this, QStringLiteral("读不了文件：%1").arg(file.errorString()));
        return;
    }
    // The import is all or nothing: on an error no line is added. Read lines go after the ones
    // already there.
    const ReceiptImport read = readReceiptCsv(TDM::instance().ADOmain(), file.readAll());
    if (!read.error.isEmpty()) {
        Messages::show(this, read.error + QStringLiteral("\n没有导入任何药品。"));
        return;
    }
    for (const ReceiptLine& line : read.lines)
        addLine(line);
}

Receipt ReceivingWindow::receipt() const
{
    // `again` stays false here; post() sets it after asking.
    return {m_supplier->text().trimmed(), m_date->date().toString(Qt::ISODate), m_note->text().trimmed(), m_lines};
}

void ReceivingWindow::post()
{
    Receipt typed = receipt();
    // Checked first, so that the question about a repeat is never asked for a delivery that cannot
    // be posted.
    const QString problem = receiptProblem(typed);
    if (!problem.isEmpty()) {
        Messages::show(this, problem);
        return;
    }
    Database& db = TDM::instance().ADOmain();
    // This check only serves the question. PostReceipt checks again inside its transaction unless
    // `again` is set.
    const QString earlier = earlierReceiptText(db, typed.supplier, typed.noteNumber);
    if (!earlier.isEmpty()) {
        if (Messages::ask(this, QStringLiteral("重复入库"),
                earlier + QStringLiteral("\n再入库一次，这些药品的库存会再加一遍。是否继续？"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return; // the delivery stays as typed
        typed.again = true;
    }
    const StockResult result = PostReceipt(db, typed, {programValues().CurrentUserName, {}});
    Messages::show(this, result.message);
    if (!result.ok)
        return; // the delivery stays as typed
    // Only the lines and 送货单号 are cleared; the supplier and date stay.
    m_lines.clear();
    m_note->clear();
    showLines();
    m_drug->setFocus();
}

void ReceivingWindow::showLines()
{
    // Every cell is rebuilt on each call.
    m_table->setRowCount(int(m_lines.size()));
    Decimal4 total;
    bool totalKnown = true;
    for (int r = 0; r < m_lines.size(); ++r) {
        const ReceiptLine& line = m_lines[r];
        const QStringList cells{line.name, line.grade, line.unit, line.quantity.toString(),
            line.price ? line.price->toString() : QString(), line.batch, line.expiry};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 3 || c == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(r, c, item);
        }
        try {
            // Lines without a price add nothing. An overflow shows the total as "—" instead of a
            // wrong number.
            if (line.price)
                total += line.quantity * *line.price;
        } catch (const std::out_of_range&) {
            totalKnown = false;
        }
    }
    m_summary->setText(QStringLiteral("共 %1，进货金额 %2")
                           .arg(receiptCountText(m_lines))
                           .arg(totalKnown ? total.toMoneyText() : QStringLiteral("—")));
}

bool OpenReceiving()
{
    return openMdiWindow<ReceivingWindow>();
}
