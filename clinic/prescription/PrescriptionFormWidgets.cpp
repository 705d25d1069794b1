// The widgets of the prescription windows and how they are laid out and
// connected; the handlers are in PrescriptionForm.cpp.
#include "clinic/prescription/PrescriptionForm.h"

#include "clinic/common/MaintenanceLayout.h"
#include "clinic/common/NumberLimits.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/lines/LinePanel.h"
#include "clinic/prescription/PrescriptionLineSet.h"
#include "platform/text/NumberText.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/MoneyBox.h"
#include "platform/widgets/WholeNumberBox.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Sets the object name from a Latin-1 literal and returns the same pointer, keeping its type, so a
// widget is created, named and stored in one expression.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QPushButton(caption, parent), name);
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name)
{
    auto* edit = named(new QLineEdit(parent), name);
    edit->setReadOnly(true);
    return edit;
}

// An editable box accepts 1 to 9999 and a read-only one 0 to 9999, so a read-only count can show
// 0. The range is set before the value because setValue clamps into the current range:
// bsSkinNumericEdit2 starts at 0, which a lower bound of 1 would raise to 1. A read-only box also
// loses its step arrows.
WholeNumberBox* wholeNumberBox(QWidget* parent, const char* name, int value, bool readOnly)
{
    auto* box = named(new WholeNumberBox(parent), name);
    box->setRange(readOnly ? 0 : 1, 9999);
    box->setValue(value);
    box->setReadOnly(readOnly);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (readOnly)
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

// A red note label; every note shares the object name "note".
QLabel* note(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("note"));
    label->setStyleSheet(QStringLiteral("color: #b03020;"));
    return label;
}

} // namespace

// Both tabs are built before the layout because the layout and showDosesTotal use the grid, the
// total label and the fee boxes they create. The grid belongs to the line panel, but adding it to
// this layout moves it into the window. It therefore stays visible below the tabs even when the
// line tab is hidden.
void PrescriptionForm::buildWidgets()
{
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    TabSheet1 = buildHeaderTab();
    PageControl1->addTab(TabSheet1, m_kind.headerTabCaption);
    TabSheet2 = buildLineTab();
    PageControl1->addTab(TabSheet2, QStringLiteral("手工输入药品项"));
    // Tab 1 is the manual line tab, shown only in the writing window.
    PageControl1->setTabVisible(1, m_kind.writing);
    PageControl1->setCurrentIndex(0);
    // A Maximum vertical policy keeps the tabs at their preferred height, so the grid, with
    // stretch 1, takes the extra height.
    PageControl1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(PageControl1);
    layout->addWidget(DBGridEhD, 1);
    layout->addWidget(dosesTotal);
    resize(1000, 680);
    // Fills the total label once at start, before any change of the rows has fired priceAgain.
    showDosesTotal();
}

QWidget* PrescriptionForm::buildHeaderTab()
{
    auto* tab = named(new QWidget(PageControl1), "TabSheet1");
    bsSkinEdit1 = named(new QLineEdit(tab), "bsSkinEdit1");
    bsSkinComboBox1 = named(new QComboBox(tab), "bsSkinComboBox1");
    bsSkinComboBox1->addItems({QStringLiteral("男"), QStringLiteral("女")});
    // An index of -1 leaves 性别 and 年龄 blank, matching the "" those header fields allow.
    bsSkinComboBox1->setCurrentIndex(-1);
    bsSkinComboBox2 = named(new QComboBox(tab), "bsSkinComboBox2");
    bsSkinComboBox2->addItems(ageListEntries());
    bsSkinComboBox2->setCurrentIndex(-1);
    bsSkinComboBox2->setMaxVisibleItems(15);
    const QDateTime now = QDateTime::currentDateTime(); // 日期 and 单据号 are taken once, here
    // Both the date and the document number come from the same moment, so their minutes agree.
    bsSkinEdit2 = readOnlyEdit(tab, "bsSkinEdit2");
    bsSkinEdit2->setText(prescriptionDateText(now));
    bsSkinEdit3 = readOnlyEdit(tab, "bsSkinEdit3");
    bsSkinEdit3->setText(programValues().CurrentUserName);
    bsSkinEdit4 = named(new QLineEdit(tab), "bsSkinEdit4");
    bsSkinEdit5 = named(new QLineEdit(tab), "bsSkinEdit5");
    bsSkinEdit6 = readOnlyEdit(tab, "bsSkinEdit6");
    bsSkinEdit6->setText(prescriptionNumberText(now));
    bsSkinEdit7 = readOnlyEdit(tab, "bsSkinEdit7");
    bsSkinEditillID = named(new QLineEdit(tab), "bsSkinEditillID");
    // The box is created and hidden; it gets no row in the field grid.
    bsSkinEditillID->hide();
    bsSkinNumericEdit1 = wholeNumberBox(tab, "bsSkinNumericEdit1", 1, false);
    bsSkinNumericEdit2 = wholeNumberBox(tab, "bsSkinNumericEdit2", 0, true);
    bsSkinCurrencyEdit1 = named(new MoneyBox(tab), "bsSkinCurrencyEdit1");
    bsSkinCurrencyEdit2 = named(new MoneyBox(tab), "bsSkinCurrencyEdit2");
    bsSkinCurrencyEdit3 = named(new MoneyBox(tab), "bsSkinCurrencyEdit3");
    bsSkinCurrencyEdit4 = named(new MoneyBox(tab), "bsSkinCurrencyEdit4");
    // Only 挂号费 and 其它费 get the fee range; the two amount boxes keep MoneyBox's own range.
    bsSkinCurrencyEdit2->setRange(clinic::feeRange());
    bsSkinCurrencyEdit3->setRange(clinic::feeRange());

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(6);
    addLabelledRow(fields, 0, QStringLiteral("姓名："), bsSkinEdit1, 0);
    addLabelledRow(fields, 0, QStringLiteral("性别："), bsSkinComboBox1, 1);
    addLabelledRow(fields, 0, QStringLiteral("年龄："), bsSkinComboBox2, 2);
    addLabelledRow(fields, 0, QStringLiteral("日期："), bsSkinEdit2, 3);
    addLabelledRow(fields, 1, QStringLiteral("医师："), bsSkinEdit3, 0);
    addLabelledRow(fields, 1, QStringLiteral("单据号"), bsSkinEdit6, 1);
    addLabelledRow(fields, 1, QStringLiteral("病历编号："), bsSkinEdit7, 2);
    addLabelledRow(fields, 1, QStringLiteral("剂数："), bsSkinNumericEdit1, 3);
    addLabelledRow(fields, 2, QStringLiteral("医嘱："), bsSkinEdit4, 0, 3);
    addLabelledRow(fields, 2, QStringLiteral("用法用量："), bsSkinEdit5, 2, 3);
    addLabelledRow(fields, 3, QStringLiteral("挂号费："), bsSkinCurrencyEdit2, 0);
    addLabelledRow(fields, 3, QStringLiteral("其它费："), bsSkinCurrencyEdit3, 1);
    addLabelledRow(fields, 3, QStringLiteral("处方金额："), bsSkinCurrencyEdit1, 2);
    addLabelledRow(fields, 3, QStringLiteral("处方总金额："), bsSkinCurrencyEdit4, 3);
    addLabelledRow(fields, 4, QStringLiteral("扣减库存次数："), bsSkinNumericEdit2, 0);
    // Columns 1, 3, 5 and 7 share any extra width equally; the other columns keep their natural
    // width.
    for (int column : {1, 3, 5, 7})
        fields->setColumnStretch(column, 1);

    bsSkinButton1 = button(tab, "bsSkinButton1", QStringLiteral("批量输入中药品"));
    bsSkinButton2 = button(tab, "bsSkinButton2", QStringLiteral("批量输入西药品"));
    bsSkinButton3 = button(tab, "bsSkinButton3", QStringLiteral("选择输入药方库"));
    bsSkinButton4 = button(tab, "bsSkinButton4", QStringLiteral("选择输入旧药方"));
    bsSkinButton16 = button(tab, "bsSkinButton16", QStringLiteral("关联病历"));
    bsSkinButton17 = button(tab, "bsSkinButton17", QStringLiteral("查看关联病历"));
    bsSkinButton5 = button(tab, "bsSkinButton5", QStringLiteral("处方计价"));
    bsSkinButton6 = button(tab, "bsSkinButton6", QStringLiteral("打印预览"));
    bsSkinButton15 = button(tab, "bsSkinButton15", QStringLiteral("扣减库存"));
    bsSkinButton7 = button(tab, "bsSkinButton7", QStringLiteral("保存到药方库"));
    bsSkinButton14 = button(tab, "bsSkinButton14", m_kind.saveCaption);
    // In a window that is not writing, these four source buttons stay in their row but are hidden.
    for (QPushButton* source : {bsSkinButton1, bsSkinButton2, bsSkinButton3, bsSkinButton4})
        source->setVisible(m_kind.writing);

    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(fields);
    layout->addLayout(
        buttonRow({bsSkinButton1, bsSkinButton2, bsSkinButton3, bsSkinButton4, bsSkinButton16, bsSkinButton17}));
    layout->addLayout(buttonRow({bsSkinButton5, bsSkinButton6, bsSkinButton15, bsSkinButton7, bsSkinButton14}));
    layout->addWidget(note(tab, QStringLiteral("注意：右键点击药品，会显示药品说明。打印药方要用A5纸来打印的。")));
    layout->addWidget(note(tab,
        QStringLiteral("注意有个【剂数】，无论中药还是西药，都会乘以这个剂数的，\n"
                       "如果中药才要乘剂数，西药不乘剂数，可以分开成开两个【开药方】。")));
    return tab;
}

QWidget* PrescriptionForm::buildLineTab()
{
    auto* tab = named(new QWidget(PageControl1), "TabSheet2");
    // m_lines must already exist, since its rows are taken here; the panel edits that same row
    // set.
    m_linePanel = named(new LinePanel(prescriptionLinePanel(), &m_lines->rows(), this, tab), "linePanel");
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(m_linePanel);
    layout->addStretch(1);

    // The grid is taken from the panel so buildWidgets can place it in the window and the form can
    // handle its clicks.
    DBGridEhD = m_linePanel->grid();
    DBGridEhD->setFooterLabel(LineColumn::Name, QStringLiteral("合计："));
    DBGridEhD->setFooterSums({LineColumn::Subtotal});
    DBGridEhD->setReadOnly(!m_kind.writing);
    // How the total is worked out stands beside the grid's footer. Every
    // change of the lines prices again at once.
    dosesTotal = named(new QLabel(this), "dosesTotal");
    dosesTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DataSet& rows = m_lines->rows();
    // The line set connected its own fieldChanged handler in its constructor, before this point.
    // Slots run in connection order, so the edited line is re-evaluated before priceAgain reads
    // it.
    connect(&rows, &DataSet::rowsReset, this, &PrescriptionForm::priceAgain);
    connect(&rows, &DataSet::rowChanged, this, &PrescriptionForm::priceAgain);
    connect(&rows, &DataSet::rowsInserted, this, &PrescriptionForm::priceAgain);
    connect(&rows, &DataSet::rowsRemoved, this, &PrescriptionForm::priceAgain);
    connect(&rows, &DataSet::fieldChanged, this, &PrescriptionForm::priceAgain);
    return tab;
}

void PrescriptionForm::showDosesTotal()
{
    // When currentPrice has nothing, the label is emptied; otherwise priceWorking shows the price
    // together with 剂数 and the two fee boxes.
    if (const std::optional<PrescriptionPrice> price = currentPrice())
        dosesTotal->setText(
            priceWorking(*price, doses(), bsSkinCurrencyEdit2->value(), bsSkinCurrencyEdit3->value()));
    else
        dosesTotal->setText(QString());
}

// Must run after buildWidgets, since every widget connected here is created there.
void PrescriptionForm::connectHandlers()
{
    const QList<std::pair<QPushButton*, void (PrescriptionForm::*)()>> buttons = {
        {bsSkinButton1, &PrescriptionForm::bsSkinButton1Click},
        {bsSkinButton2, &PrescriptionForm::bsSkinButton2Click},
        {bsSkinButton3, &PrescriptionForm::bsSkinButton3Click},
        {bsSkinButton4, &PrescriptionForm::bsSkinButton4Click},
        {bsSkinButton5, &PrescriptionForm::bsSkinButton5Click},
        {bsSkinButton6, &PrescriptionForm::bsSkinButton6Click},
        {bsSkinButton7, &PrescriptionForm::bsSkinButton7Click},
        {bsSkinButton14, &PrescriptionForm::bsSkinButton14Click},
        {bsSkinButton15, &PrescriptionForm::bsSkinButton15Click},
        {bsSkinButton16, &PrescriptionForm::bsSkinButton16Click},
        {bsSkinButton17, &PrescriptionForm::bsSkinButton17Click},
    };
    for (const auto& [widget, handler] : buttons)
        connect(widget, &QPushButton::clicked, this, handler);
    // 剂数 and the fees price again at once, in both windows.
    connect(bsSkinNumericEdit1, &QSpinBox::valueChanged, this, &PrescriptionForm::bsSkinNumericEdit1Change);
    // editingFinished fires once, on Enter or loss of focus, so offerDoseAdjustment runs once per
    // edit, while valueChanged fires at every step.
    connect(bsSkinNumericEdit1, &QAbstractSpinBox::editingFinished, this, &PrescriptionForm::offerDoseAdjustment);
    // textEdited fires only for the user's typing, not for text set by code, so filling the fees
    // from code does not reprice through this connection.
    for (MoneyBox* fee : {bsSkinCurrencyEdit2, bsSkinCurrencyEdit3})
        connect(fee, &QLineEdit::textEdited, this, &PrescriptionForm::priceAgain);
    // Cell clicks are handled only in the writing window, where the grid is editable.
    if (m_kind.writing)
        connect(DBGridEhD, &DataGrid::cellClicked, this, &PrescriptionForm::DBGridEhDCellClick);
}
