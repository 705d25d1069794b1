#include "clinic/stock/ReceivingWindow.h"

#include "clinic/catalog/U_selectzgoods.h"
#include "clinic/common/MdiWindows.h"
#include "clinic/common/NumberLimits.h"
#include "clinic/common/Openers.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/db/TDM.h"
#include "clinic/lines/DrugChoiceTable.h"
#include "clinic/lines/DrugLookup.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/Messages.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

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

// The list of several drugs an input code found, as every line editor shows
// it; Enter or a double click takes the chosen one (the first to start
// with), Esc takes none.
std::optional<InputCodeMatch> chooseDrug(QWidget* parent, const QList<InputCodeMatch>& drugs)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("选择药品"));
    auto* table = new DrugChoiceTable(&dialog);
    table->setObjectName(QStringLiteral("lstDrugs"));
    table->showDrugs(drugs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    dialog.resize(table->fullWidth() + 40, 360);
    if (dialog.exec() != QDialog::Accepted || table->currentRow() < 0)
        return std::nullopt;
    return drugs.value(table->currentRow());
}

} // namespace

ReceivingWindow::ReceivingWindow(QWidget* parent)
    : QWidget(parent)
    , m_supplier(lineEdit("edtSupplier", 220))
    , m_date(new QDateEdit)
    , m_note(lineEdit("edtNote", 160))
    , m_drug(lineEdit("edtDrug", 140))
    , m_drugLabel(new QLabel)
    , m_quantity(lineEdit("edtQuantity", 80))
    , m_price(lineEdit("edtPrice", 80))
    , m_batch(lineEdit("edtBatch", 110))
    , m_expiry(lineEdit("edtExpiry", 100))
    , m_table(new QTableWidget(0, 7))
    , m_summary(new QLabel)
{
    setWindowTitle(QStringLiteral("进货"));
    resize(1000, 560);
    m_date->setObjectName(QStringLiteral("dateEdit"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    setToday(QDate::currentDate());
    m_drug->setPlaceholderText(QStringLiteral("输入码或药名"));
    m_expiry->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    m_drugLabel->setMinimumWidth(200);

    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("供应商：")));
    header->addWidget(m_supplier);
    header->addSpacing(16);
    header->addWidget(new QLabel(QStringLiteral("日期：")));
    header->addWidget(m_date);
    header->addSpacing(16);
    header->addWidget(new QLabel(QStringLiteral("送货单号：")));
    header->addWidget(m_note);
    header->addStretch();

    auto* entry = new QHBoxLayout;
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

    connect(m_drug, &QLineEdit::returnPressed, this, [this] { runShowingErrors(this, [&] { lookUpDrug(); }); });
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
    showLines();
    setTabOrder(m_supplier, m_date);
    setTabOrder(m_date, m_note);
    setTabOrder(m_note, m_drug);
    setTabOrder(m_drug, m_quantity);
    setTabOrder(m_quantity, m_price);
    setTabOrder(m_price, m_batch);
    setTabOrder(m_batch, m_expiry);
}

void ReceivingWindow::setToday(const QDate& today)
{
    m_date->setDate(today);
}

void ReceivingWindow::lookUpDrug()
{
    const QString typed = m_drug->text().trimmed();
    if (typed.isEmpty())
        return;
    Database& db = TDM::instance().ADOmain();
    const QList<InputCodeMatch> found = LookupInputCode(db, typed);
    if (found.isEmpty()) {
        Messages::show(this, QStringLiteral("没有输入码为“%1”的药品，可以用“选药…”在药品库中挑选。").arg(typed));
        return;
    }
    const std::optional<InputCodeMatch> drug = found.size() == 1 ? found.first() : ::chooseDrug(this, found);
    if (!drug)
        return;
    ReceiptLine line;
    line.drugId = drug->id.toLongLong();
    line.name = drug->name;
    line.grade = drug->grade;
    line.unit = drug->unit;
    m_chosen = line;
    QStringList caption{drug->name};
    for (const QString& part : {drug->grade, drug->unit})
        if (!part.isEmpty())
            caption << part;
    m_drugLabel->setText(caption.join(QStringLiteral(" · ")));
    const QVariant price = db.scalar(QStringLiteral("select 买入单价 from 药品表 where ID = ?"), {line.drugId});
    m_price->setText(price.isNull() ? QString() : valueDecimal(price).toString());
    m_quantity->setFocus();
}

bool ReceivingWindow::addTypedLine()
{
    if (!m_chosen) {
        Messages::show(this, QStringLiteral("请先在“药品”框输入输入码或药名，按回车选定药品。"));
        m_drug->setFocus();
        return false;
    }
    ReceiptLine line = *m_chosen;
    const QString quantityProblem = numberProblem(QStringLiteral("数量"), m_quantity->text(), clinic::quantityRange());
    const std::optional<Decimal4> quantity = readNumberInRange(m_quantity->text(), clinic::quantityRange());
    if (!quantityProblem.isEmpty() || !quantity || *quantity <= Decimal4()) {
        Messages::show(this, quantityProblem.isEmpty() ? QStringLiteral("数量必须大于 0。") : quantityProblem);
        m_quantity->setFocus();
        return false;
    }
    line.quantity = *quantity;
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
    addLine(line);
    m_chosen.reset();
    for (QLineEdit* box : {m_drug, m_quantity, m_price, m_batch, m_expiry})
        box->clear();
    m_drugLabel->clear();
    m_drug->setFocus();
    return true;
}

void ReceivingWindow::addLine(const ReceiptLine& line)
{
    m_lines.append(line);
    showLines();
    m_table->selectRow(m_table->rowCount() - 1);
}

void ReceivingWindow::removeCurrentLine()
{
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
    return {m_supplier->text().trimmed(), m_date->date().toString(Qt::ISODate), m_note->text().trimmed(), m_lines};
}

void ReceivingWindow::post()
{
    const Receipt typed = receipt();
    const QString problem = receiptProblem(typed);
    if (!problem.isEmpty()) {
        Messages::show(this, problem);
        return;
    }
    const StockResult result = PostReceipt(TDM::instance().ADOmain(), typed, {programValues().CurrentUserName, {}});
    Messages::show(this, result.message);
    if (!result.ok)
        return; // the delivery stays as typed
    m_lines.clear();
    m_note->clear();
    showLines();
    m_drug->setFocus();
}

void ReceivingWindow::showLines()
{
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
            if (line.price)
                total += line.quantity * *line.price;
        } catch (const std::out_of_range&) {
            totalKnown = false;
        }
    }
    m_summary->setText(QStringLiteral("共 %1 种药品，进货金额 %2")
                           .arg(m_lines.size())
                           .arg(totalKnown ? total.toMoneyText() : QStringLiteral("—")));
}

bool OpenReceiving()
{
    return openMdiWindow<ReceivingWindow>();
}
