/*
 * Builds the 存货管理 window. On the left are the 中药 and 西药 category lists, one per tab; on the right
 * are the drugs of the category selected on the shown tab, with an edit panel, a filter and
 * buttons. ADOQuery1 and ADOQuery2 hold the two category lists and ADOQuery3 the drugs. A change
 * of tab, or of the current row of the shown list, reloads ADOQuery3 through loadDrugs, which also
 * records the category that a saved drug is filed under. A MaintenanceController drives the drug
 * editing. m_holdDrugLoads suppresses those reloads while positionOn and the category button
 * change several positions at once.
 */
#include "clinic/catalog/U_goods.h"

#include "clinic/db/ParentRows.h"
#include "clinic/common/Openers.h"

#include "clinic/db/TDM.h"
#include "clinic/catalog/CategoryOps.h"
#include "clinic/catalog/InventoryOps.h"
#include "clinic/catalog/U_goodsclass.h"
#include "clinic/common/InputCode.h"
#include "clinic/common/MaintenanceController.h"
#include "clinic/common/NumberLimits.h"
#include "platform/widgets/FieldBinder.h"
#include "clinic/common/MaintenanceLayout.h"
#include "platform/widgets/NumberBox.h"
#include "clinic/common/MdiWindows.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/lines/OpenPrescription.h"
#include "clinic/common/TmpClass.h"
#include "clinic/stock/StocktakeOps.h"
#include "platform/data/DataSet.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/Messages.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A null price shows as an empty cell instead of a zero amount.
QString moneyCell(const QVariant& value)
{
    return value.isNull() ? QString() : yuanText(valueDecimal(value));
}

QString quantityCell(const QVariant& value)
{
    return value.isNull() ? QString() : valueDecimal(value).toString();
}

QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

// Sets the object name and returns the widget, so that creating and naming fit in one expression.
template <class W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// A read-only category grid that shows only 一级科目名, its single column stretched to the grid's
// width.
DataGrid* makeCategoryGrid(const QString& name, DataSet* categories, QWidget* parent)
{
    auto* grid = named(new DataGrid(parent), name);
    grid->setDataSet(categories, {fieldColumn(QStringLiteral("一级科目名"))});
    grid->setReadOnly(true);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace

TfrmGoods::TfrmGoods(QWidget* parent)
    : QWidget(parent)
    , ADOQuery1(named(new DataSet(this), QStringLiteral("ADOQuery1")))
    , ADOQuery2(named(new DataSet(this), QStringLiteral("ADOQuery2")))
    , ADOQuery3(named(new DataSet(this), QStringLiteral("ADOQuery3")))
{
    setWindowTitle(QStringLiteral("存货管理"));
    Database& db = TDM::instance().ADOmain();
    // The drug list starts with no rows but with the columns of 药品表, so the grid and the bindings
    // have fields before any category loads.
    ADOQuery3->openForEditing(db, kNoDrugsSql, kDrugTable);
    ADOQuery3->setWriteCheck(requireCategory());
    // After each write, the stock record gets the written row, its state before the write and the
    // current user's name.
    ADOQuery3->setAfterWrite([](Database& db, const DataSet& drugs, const Row* before) {
        recordDrugRowStock(db, drugs, before, {programValues().CurrentUserName, {}});
    });
    // A new drug starts with zero prices and stock, never with missing
    // numbers that later arithmetic on stock would turn into nothing.
    ADOQuery3->setNewRowDefaults([](DataSet& drugs) {
        for (const char* field : {"买入单价", "卖出单价", "库存量"})
            drugs.setValue(QString::fromUtf8(field), QVariant::fromValue(Decimal4()));
    });
    // buildWidgets must run before the connects below, which use the widgets it creates.
    openCategoryLists();
    buildWidgets();

    // Only the tab change and the current-row changes of the two lists reload the drugs, and each
    // handler checks m_holdDrugLoads first.
    connect(ADOQuery1, &DataSet::currentRowChanged, this, &TfrmGoods::ADOQuery1AfterScroll);
    connect(ADOQuery2, &DataSet::currentRowChanged, this, &TfrmGoods::ADOQuery2AfterScroll);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmGoods::PageControl1Change);
    connect(bsSkinButton1, &QPushButton::clicked, this, &TfrmGoods::bsSkinButton1Click);
    connect(bsSkinButton2, &QPushButton::clicked, this, &TfrmGoods::bsSkinButton2Click);
    connect(bsSkinButton3, &QPushButton::clicked, this, &TfrmGoods::bsSkinButton3Click);
    connect(bsSkinButton4, &QPushButton::clicked, this, &TfrmGoods::bsSkinButton4Click);
    connect(bsSkinButton5, &QPushButton::clicked, this, &TfrmGoods::bsSkinButton5Click);
    connect(bsSkinButton6, &QPushButton::clicked, this, &TfrmGoods::bsSkinButton6Click);
    connect(bsSkinButton7, &QPushButton::clicked, this, &TfrmGoods::bsSkinButton7Click);
    connect(bsSkinButton8, &QPushButton::clicked, this, &TfrmGoods::bsSkinButton8Click);
    connect(btnMinimumStock, &QPushButton::clicked, this, &TfrmGoods::btnMinimumStockClick);
    // The window watches the name field for focus loss, so that a missing input code is filled
    // when the user leaves it.
    bsSkinDBEdit1->installEventFilter(this);

    // The 中药 page is shown first, with the drugs of its first category.
    loadDrugs();
}

// Both lists are read again from the start. Callers that reload the drugs afterwards hold the
// reloads around this call, as bsSkinButton1Click does.
void TfrmGoods::openCategoryLists()
{
    Database& db = TDM::instance().ADOmain();
    ADOQuery1->open(db, categoryListSql(kChineseDrugClass));
    ADOQuery2->open(db, categoryListSql(kWesternDrugClass));
}

void TfrmGoods::buildWidgets()
{
    // Left: the category pages under "编辑类别".
    auto* left = new QWidget(this);
    bsSkinButton1 = makeButton(QStringLiteral("bsSkinButton1"), QStringLiteral("编辑类别"), left);
    PageControl1 = named(new QTabWidget(left), QStringLiteral("PageControl1"));
    DBGridEh1 = makeCategoryGrid(QStringLiteral("DBGridEh1"), ADOQuery1, PageControl1);
    DBGridEh2 = makeCategoryGrid(QStringLiteral("DBGridEh2"), ADOQuery2, PageControl1);
    // Each grid gets its own page: index 0 is 中药 and index 1 is 西药, which shownCategories and
    // positionOn rely on.
    for (auto [grid, name, caption] :
        {std::tuple{DBGridEh1, "TabSheet1", "中药"}, std::tuple{DBGridEh2, "TabSheet2", "西药"}}) {
        auto* page = named(new QWidget(PageControl1), QString::fromUtf8(name));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(2, 2, 2, 2);
        pageLayout->addWidget(grid);
        PageControl1->addTab(page, QString::fromUtf8(caption));
    }
    // Both page tabs stay readable whatever the skin's tab width.
    PageControl1->setUsesScrollButtons(false);
    left->setMinimumWidth(236);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(bsSkinButton1);
    leftLayout->addWidget(PageControl1, 1);

    // Right, on top: the edit panel of the current drug and the buttons.
    auto* right = new QWidget(this);
    bsSkinDBEdit1 = named(new QLineEdit(right), QStringLiteral("bsSkinDBEdit1"));
    bsSkinDBEdit2 = named(new QLineEdit(right), QStringLiteral("bsSkinDBEdit2"));
    bsSkinDBEdit3 = named(new QLineEdit(right), QStringLiteral("bsSkinDBEdit3"));
    bsSkinDBEdit4 = named(new QLineEdit(right), QStringLiteral("bsSkinDBEdit4"));
    bsSkinDBEdit5 = named(new QLineEdit(right), QStringLiteral("bsSkinDBEdit5"));
    bsSkinDBCurrencyEdit2
        = named(new NumberBox(NumberBox::Format::Money, right), QStringLiteral("bsSkinDBCurrencyEdit2"));
    bsSkinDBCurrencyEdit1
        = named(new NumberBox(NumberBox::Format::Money, right), QStringLiteral("bsSkinDBCurrencyEdit1"));
    bsSkinDBNumericEdit1
        = named(new NumberBox(NumberBox::Format::Quantity, right), QStringLiteral("bsSkinDBNumericEdit1"));
    // Only the two prices are given priceRange here; the stock box gets no range in this code.
    bsSkinDBCurrencyEdit2->setRange(clinic::priceRange());
    bsSkinDBCurrencyEdit1->setRange(clinic::priceRange());
    DBMemo1 = named(new QPlainTextEdit(right), QStringLiteral("DBMemo1"));
    DBMemo1->setTabChangesFocus(true);
    // The memo is three text lines plus 14 pixels high, as in the category editor.
    DBMemo1->setFixedHeight(DBMemo1->fontMetrics().lineSpacing() * 3 + 14);

    auto* panel = new QGridLayout;
    panel->setHorizontalSpacing(8);
    panel->setVerticalSpacing(6);
    // The fields stand three to a row, and the field columns 1, 3 and 5 share the extra width as
    // set below.
    addLabelledRow(panel, 0, QStringLiteral("药品名："), bsSkinDBEdit1, 0);
    addLabelledRow(panel, 0, QStringLiteral("品种："), bsSkinDBEdit2, 1);
    addLabelledRow(panel, 0, QStringLiteral("规格："), bsSkinDBEdit3, 2);
    addLabelledRow(panel, 1, QStringLiteral("单位："), bsSkinDBEdit4, 0);
    addLabelledRow(panel, 1, QStringLiteral("买入单价："), bsSkinDBCurrencyEdit2, 1);
    addLabelledRow(panel, 1, QStringLiteral("卖出单价："), bsSkinDBCurrencyEdit1, 2);
    addLabelledRow(panel, 2, QStringLiteral("库存量："), bsSkinDBNumericEdit1, 0);
    addLabelledRow(panel, 2, QStringLiteral("输入码："), bsSkinDBEdit5, 1);
    addLabelledRow(panel, 3, QStringLiteral("说明："), DBMemo1, 0, 5);
    for (int column : {1, 3, 5})
        panel->setColumnStretch(column, 1);

    // The six standard buttons come in the controller's order. 添加到开药方 and 最低库存… follow, and are
    // handed to the controller together in its last slot.
    std::tie(bsSkinButton2, bsSkinButton3, bsSkinButton4, bsSkinButton5, bsSkinButton6, bsSkinButton7)
        = makeMaintenanceButtons(right, 2);
    bsSkinButton8 = makeButton(QStringLiteral("bsSkinButton8"), QStringLiteral("添加到开药方"), right);
    btnMinimumStock = makeButton(QStringLiteral("btnMinimumStock"), QStringLiteral("最低库存…"), right);

    // Right, below: the drugs of the category.
    DBGridEh3 = named(new DataGrid(right), QStringLiteral("DBGridEh3"));
    DBGridEh3->setDataSet(ADOQuery3,
        {
            fieldColumn(QStringLiteral("药品名"), 14),
            numberColumn(QStringLiteral("库存量"), 8, quantityCell),
            fieldColumn(QStringLiteral("单位"), 6),
            fieldColumn(QStringLiteral("规格"), 10),
            fieldColumn(QStringLiteral("品种"), 8),
            numberColumn(QStringLiteral("买入单价"), 10, moneyCell),
            numberColumn(QStringLiteral("卖出单价"), 10, moneyCell),
            fieldColumn(QStringLiteral("输入码"), 8),
            fieldColumn(QStringLiteral("说明")),
        });
    DBGridEh3->setReadOnly(true);
    DBGridEh3->setTitleClickSort(true);
    // Titles at the left, so that the very wide 说明 column shows its title.
    DBGridEh3->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The filter over the drug list: name or input code, narrowing as typed.
    filterEdit = named(new QLineEdit(right), QStringLiteral("filterEdit"));
    filterEdit->setPlaceholderText(QStringLiteral("输入药品名或输入码筛选"));
    filterEdit->setClearButtonEnabled(true);
    // The filter is read at each check. An empty or blank filter shows every row; otherwise
    // drugMatchesFilter decides from the row's 药品名 and 输入码.
    DBGridEh3->setRowFilter([this](int row) {
        const QString text = filterEdit->text().trimmed();
        return text.isEmpty()
            || drugMatchesFilter(ADOQuery3->valueAt(row, QStringLiteral("药品名")).toString(),
                ADOQuery3->valueAt(row, QStringLiteral("输入码")).toString(), text);
    });
    // Each change of the text reapplies the filter, so the list narrows as the user types.
    connect(filterEdit, &QLineEdit::textChanged, DBGridEh3, &DataGrid::applyRowFilter);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("筛选："), right));
    filterRow->addWidget(filterEdit, 1);

    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(6, 0, 0, 0);
    rightLayout->addLayout(panel);
    rightLayout->addLayout(buttonRow({bsSkinButton2, bsSkinButton3, bsSkinButton4, bsSkinButton5, bsSkinButton6,
        bsSkinButton7, bsSkinButton8, btnMinimumStock}));
    rightLayout->addLayout(filterRow);
    rightLayout->addWidget(DBGridEh3, 1);

    auto* splitter = named(new QSplitter(Qt::Horizontal, this), QStringLiteral("Splitter1"));
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // The starting widths of 240 and 780 add up to the window's 1020, and the right side takes any
    // extra width.
    splitter->setSizes({240, 780});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(splitter);
    resize(1020, 529);

    // The edit panel follows the current drug; the buttons its state.
    m_fields = new FieldBinder(ADOQuery3, this);
    m_fields->bindText(bsSkinDBEdit1, QStringLiteral("药品名"));
    m_fields->bindText(bsSkinDBEdit2, QStringLiteral("品种"));
    m_fields->bindText(bsSkinDBEdit3, QStringLiteral("规格"));
    m_fields->bindText(bsSkinDBEdit4, QStringLiteral("单位"));
    m_fields->bindNumber(bsSkinDBCurrencyEdit2, QStringLiteral("买入单价"), QStringLiteral("买入单价"));
    m_fields->bindNumber(bsSkinDBCurrencyEdit1, QStringLiteral("卖出单价"), QStringLiteral("卖出单价"));
    m_fields->bindNumber(bsSkinDBNumericEdit1, QStringLiteral("库存量"), QStringLiteral("库存量"));
    m_fields->bindText(bsSkinDBEdit5, QStringLiteral("输入码"));
    m_fields->bindMemo(DBMemo1, QStringLiteral("说明"));

    m_controller = new MaintenanceController(this, ADOQuery3, m_fields,
        {bsSkinButton2, bsSkinButton3, bsSkinButton4, bsSkinButton5, bsSkinButton6, bsSkinButton7,
            {bsSkinButton8, btnMinimumStock}});
    // These fields are read-only while browsing.
    m_controller->setBrowseReadOnly({bsSkinDBEdit1, bsSkinDBEdit2, bsSkinDBEdit3, bsSkinDBEdit4, bsSkinDBEdit5,
        bsSkinDBCurrencyEdit2, bsSkinDBCurrencyEdit1, DBMemo1});
    // While a drug is being edited, the drug list, the category tabs and the category editor
    // button are locked, so neither the drug nor its category can change under an unposted edit.
    m_controller->setLockedWhileEditing({DBGridEh3, PageControl1, bsSkinButton1});
    m_controller->addButtonShortcuts();

    // Tab goes as the window reads: the categories, the edit panel row by
    // row, the buttons, the filter, the drug list.
    const QList<QWidget*> readingOrder = {bsSkinButton1, PageControl1, bsSkinDBEdit1, bsSkinDBEdit2, bsSkinDBEdit3,
        bsSkinDBEdit4, bsSkinDBCurrencyEdit2, bsSkinDBCurrencyEdit1, bsSkinDBNumericEdit1, bsSkinDBEdit5, DBMemo1,
        bsSkinButton2, bsSkinButton3, bsSkinButton4, bsSkinButton5, bsSkinButton6, bsSkinButton7, bsSkinButton8,
        filterEdit, DBGridEh3};
    // Each step links one widget to the next: 19 links for the 20 widgets listed.
    for (int i = 1; i < readingOrder.size(); ++i)
        setTabOrder(readingOrder[i - 1], readingOrder[i]);
    // The category comes from m_currentCategoryId at post time, not from the row. After a failed
    // load that ID is empty, which stops the save with the refresh message.
    m_controller->beforePost = [this](DataSet& drugs) { return prepareDrugForSave(drugs, m_currentCategoryId); };
    m_controller->afterPost = [](DataSet& drugs) { drugs.refresh(); };
}

// Tab index 1 is 西药; any other index, including -1, gives 中药.
DataSet* TfrmGoods::shownCategories() const
{
    return PageControl1->currentIndex() == 1 ? ADOQuery2 : ADOQuery1;
}

void TfrmGoods::loadDrugs()
{
    // The ID is cleared first, so nothing of the previous category is kept while the new one
    // loads.
    m_currentCategoryId.clear();
    DataSet* categories = shownCategories();
    // A closed category list gives an empty ID. The load then returns an empty ID as well, and
    // saving a drug asks for a refresh.
    const QString id = categories->isOpen() ? categories->text(QStringLiteral("ID")) : QString();
    m_currentCategoryId = loadDrugsOfCategory(TDM::instance().ADOmain(), *ADOQuery3, id);
    // The description column shows its own text, 300 characters wide.
    tmpclass::attachMemoAsText(DBGridEh3, QStringLiteral("说明"), 300);
}

// Example: 西药 category 7 with drug 42 switches to tab 1 and moves ADOQuery2 to ID 7 with reloads
// held. It then loads that category's drugs once and moves to drug 42. Any class other than 中药, an
// empty one included, picks the 西药 tab.
void TfrmGoods::positionOn(const QString& categoryId, const QString& drugId, const QString& categoryClass)
{
    if (categoryId.isEmpty())
        return;
    const bool chinese = categoryClass == kChineseDrugClass;
    m_holdDrugLoads = true;
    PageControl1->setCurrentIndex(chinese ? 0 : 1);
    (chinese ? ADOQuery1 : ADOQuery2)->locate(QStringLiteral("ID"), categoryId);
    m_holdDrugLoads = false;
    loadDrugs();
    ADOQuery3->locate(QStringLiteral("ID"), drugId);
}

void TfrmGoods::PageControl1Change(int /*page*/)
{
    // The hold is set during positionOn and the category reload, which each call loadDrugs once
    // themselves.
    if (!m_holdDrugLoads)
        loadDrugs();
}

void TfrmGoods::ADOQuery1AfterScroll()
{
    // Row changes in the list of the hidden tab do not reload the drugs.
    if (!m_holdDrugLoads && shownCategories() == ADOQuery1)
        loadDrugs();
}

void TfrmGoods::ADOQuery2AfterScroll()
{
    if (!m_holdDrugLoads && shownCategories() == ADOQuery2)
        loadDrugs();
}

bool TfrmGoods::eventFilter(QObject* watched, QEvent* event)
{
    // Focus leaving the name field fills a missing input code, and the event is still passed on.
    if (watched == bsSkinDBEdit1 && event->type() == QEvent::FocusOut)
        bsSkinDBEdit1Exit();
    return QWidget::eventFilter(watched, event);
}

void TfrmGoods::bsSkinDBEdit1Exit()
{
    // Errors from writing the code are shown instead of escaping the event filter.
    runShowingErrors(this, [&] { fillMissingInputCode(*ADOQuery3); });
}

void TfrmGoods::bsSkinButton1Click()
{
    OpenDrugCategoryEditor();
    // The categories may have changed: read both lists again (each back on
    // its first row) and the drugs of the page shown.
    runShowingErrors(this, [&] {
        // The hold is released before rethrowing, so a failed reopen does not leave later tab and
        // row changes without reloads.
        m_holdDrugLoads = true;
        try {
            openCategoryLists();
        } catch (...) {
            m_holdDrugLoads = false;
            throw;
        }
        m_holdDrugLoads = false;
        loadDrugs();
    });
}

void TfrmGoods::bsSkinButton2Click()
{
    m_controller->add();
}

void TfrmGoods::bsSkinButton3Click()
{
    m_controller->remove();
}

void TfrmGoods::bsSkinButton4Click()
{
    m_controller->modify();
}

void TfrmGoods::bsSkinButton5Click()
{
    m_controller->save();
}

void TfrmGoods::bsSkinButton6Click()
{
    m_controller->cancel();
}

void TfrmGoods::bsSkinButton7Click()
{
    m_controller->refresh();
}

void TfrmGoods::bsSkinButton8Click()
{
    // A negative row means there is no current drug, for example in an empty category.
    if (ADOQuery3->currentRow() < 0) {
        Messages::show(this, QStringLiteral("没有相关记录"));
        return;
    }
    const LineFields line = drugLineFields(*ADOQuery3);
    QString message;
    // One drug is added as a line with 数量 1. A returned message is shown only when the call did
    // not fail.
    if (runShowingErrors(this, [&] { message = AddLinesToOpenPrescription(this, {line}); }) && !message.isEmpty())
        Messages::show(this, message);
}

void TfrmGoods::btnMinimumStockClick()
{
    if (ADOQuery3->currentRow() < 0) {
        Messages::show(this, QStringLiteral("没有相关记录"));
        return;
    }
    const qint64 drugId = ADOQuery3->value(QStringLiteral("ID")).toLongLong();
    // Named with its 规格 and 单位: the grades of one drug have minimums of their own.
    const QString name = ADOQuery3->value(QStringLiteral("药品名")).toString();
    const QString grade = ADOQuery3->value(QStringLiteral("规格")).toString().trimmed();
    const QString unit = ADOQuery3->value(QStringLiteral("单位")).toString().trimmed();
    // Example: 药品名 当归, 规格 10g and 单位 克 give 当归（10g） in the prompt, followed by ，单位：克.
    const QString named = grade.isEmpty() ? name : QStringLiteral("%1（%2）").arg(name, grade);
    const QString inUnit = unit.isEmpty() ? QString() : QStringLiteral("，单位：%1").arg(unit);
    runShowingErrors(this, [&] {
        Database& db = TDM::instance().ADOmain();
        const std::optional<Decimal4> current = minimumStock(db, drugId);
        const std::optional<QString> typed = Messages::inputText(this, QStringLiteral("最低库存"),
            QStringLiteral("“%1”的最低库存（库存低于它时登录后提醒；留空为不提醒%2）：").arg(named, inUnit),
            current ? current->toString() : QString());
        // Cancel leaves the minimum as it was, while a blank entry clears it so that no reminder
        // is given.
        if (!typed)
            return;
        if (typed->trimmed().isEmpty()) {
            setMinimumStock(db, drugId, std::nullopt);
            return;
        }
        // A typed value is checked against countRange, and a problem message stops before anything
        // is written.
        const NumberRange& range = clinic::countRange();
        const QString problem = numberProblem(QStringLiteral("最低库存"), *typed, range);
        if (!problem.isEmpty()) {
            Messages::show(this, problem);
            return;
        }
        setMinimumStock(db, drugId, readNumberInRange(*typed, range));
    });
}

// Opens the window through openMdiWindow. Given a category, it positions the window on that
// category, with the class looked up in 类别表, and then on the drug. An empty category ID leaves the
// window as built, on the first 中药 category.
bool OpenDrugInventory(const QString& categoryId, const QString& drugId)
{
    return openMdiWindow<TfrmGoods>([&](TfrmGoods& window) {
        if (!categoryId.isEmpty())
            window.positionOn(categoryId, drugId, categoryClassOf(TDM::instance().ADOmain(), categoryId));
    });
}
