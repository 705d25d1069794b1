/*
 * The recipe-library window: a category grid on the left picks which templates ADOQuery3 shows,
 * and a second tab shows the chosen template's lines in ADOQueryD. A row change in the categories
 * (ADOQuery1) reloads the templates unless m_holdTemplateLoads is set, and the lines are loaded
 * only when their tab is chosen. Template and line edits run through MaintenanceController objects
 * whose beforePost hooks pass the current category or template ID. The constructor opens the data
 * sets, builds the widgets, then binds the controllers, which need the buttons and the line panel
 * built before them.
 */
#include "clinic/library/U_paper.h"

#include "clinic/db/ParentRows.h"

#include "clinic/catalog/U_paperclass.h"
#include "clinic/common/MaintenanceController.h"
#include "clinic/common/MaintenanceLayout.h"
#include "clinic/common/MdiWindows.h"
#include "clinic/lines/DrugChoiceTable.h"
#include "clinic/lines/LinePanel.h"
#include "clinic/lines/LineTypes.h"
#include "clinic/lines/OpenPrescription.h"
#include "clinic/common/Openers.h"
#include "clinic/common/TmpClass.h"
#include "clinic/db/TDM.h"
#include "clinic/library/LibraryOps.h"
#include "platform/data/DataSet.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/FieldBinder.h"
#include "platform/widgets/Messages.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Sets the object name and hands back the same pointer, so a widget is created, named and stored
// in one expression.
template <class W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QPlainTextEdit* makeMemo(const QString& name, int lines, QWidget* parent)
{
    auto* memo = named(new QPlainTextEdit(parent), name);
    // Tab moves the focus on instead of typing a tab into the memo.
    memo->setTabChangesFocus(true);
    // Fixed height for the given number of text lines plus 14 pixels: three lines at a 17-pixel
    // spacing give 3*17+14 = 65.
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * lines + 14);
    return memo;
}

} // namespace

Tfrmpaper::Tfrmpaper(QWidget* parent)
    : QWidget(parent)
    , ADOQuery1(named(new DataSet(this), QStringLiteral("ADOQuery1")))
    , ADOQuery3(named(new DataSet(this), QStringLiteral("ADOQuery3")))
    , ADOQueryD(named(new DataSet(this), QStringLiteral("ADOQueryD")))
{
    setWindowTitle(QStringLiteral("药方库管理"));
    Database& db = TDM::instance().ADOmain();
    ADOQuery3->openForEditing(db, kNoTemplatesSql, kTemplateTable);
    ADOQueryD->openForEditing(db, kNoTemplateLinesSql, kTemplateLineTable);
    ADOQuery3->setWriteCheck(requireCategory());
    ADOQueryD->setWriteCheck(requireTemplate());
    // Each new line row starts with a default-constructed Decimal4 in its quantity column.
    ADOQueryD->setNewRowDefaults(
        [](DataSet& lines) { lines.setValue(LineColumn::Quantity, QVariant::fromValue(Decimal4())); });
    // The categories are opened before the currentRowChanged connection below, so this open does
    // not load templates; the constructor's last step does the first load itself.
    ADOQuery1->open(db, libraryCategoriesSql());
    buildWidgets();
    bindControllers();

    connect(ADOQuery1, &DataSet::currentRowChanged, this, &Tfrmpaper::ADOQuery1AfterScroll);
    connect(PageControl2, &QTabWidget::currentChanged, this, &Tfrmpaper::PageControl2Change);
    // Connects each template button to its handler in one loop.
    for (auto [button, handler] : {
             std::pair{bsSkinButton1, &Tfrmpaper::bsSkinButton1Click},
             std::pair{bsSkinButton2, &Tfrmpaper::bsSkinButton2Click},
             std::pair{bsSkinButton3, &Tfrmpaper::bsSkinButton3Click},
             std::pair{bsSkinButton4, &Tfrmpaper::bsSkinButton4Click},
             std::pair{bsSkinButton5, &Tfrmpaper::bsSkinButton5Click},
             std::pair{bsSkinButton6, &Tfrmpaper::bsSkinButton6Click},
             std::pair{bsSkinButton7, &Tfrmpaper::bsSkinButton7Click},
             std::pair{bsSkinButton14, &Tfrmpaper::bsSkinButton14Click},
         })
        connect(button, &QPushButton::clicked, this, handler);

    // The page "药方库" is shown first, with the templates of its first category.
    loadTemplates();
}

void Tfrmpaper::buildWidgets()
{
    // Left: the category list under "编辑类别".
    auto* left = new QWidget(this);
    bsSkinButton1 = named(new QPushButton(QStringLiteral("编辑类别"), left), QStringLiteral("bsSkinButton1"));
    PageControl1 = named(new QTabWidget(left), QStringLiteral("PageControl1"));
    DBGridEh1 = named(new DataGrid(PageControl1), QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(ADOQuery1, {fieldColumn(QStringLiteral("一级科目名"))});
    DBGridEh1->setReadOnly(true);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    auto* categoryPage = named(new QWidget(PageControl1), QStringLiteral("TabSheet1"));
    auto* categoryLayout = new QVBoxLayout(categoryPage);
    categoryLayout->setContentsMargins(2, 2, 2, 2);
    categoryLayout->addWidget(DBGridEh1);
    PageControl1->addTab(categoryPage, QStringLiteral("药方库"));
    left->setMinimumWidth(200);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(bsSkinButton1);
    leftLayout->addWidget(PageControl1, 1);

    // Right: the pages of templates and of lines.
    PageControl2 = named(new QTabWidget(this), QStringLiteral("PageControl2"));
    // The pages are kept as members: PageControl2Change finds the lines tab by TabSheet3's index.
    TabSheet2 = buildTemplatePage();
    TabSheet3 = buildLinePage();
    PageControl2->addTab(TabSheet2, QStringLiteral("药方名"));
    PageControl2->addTab(TabSheet3, QStringLiteral("药方项"));
    PageControl2->setUsesScrollButtons(false);

    auto* splitter = named(new QSplitter(Qt::Horizontal, this), QStringLiteral("Splitter1"));
    splitter->addWidget(left);
    splitter->addWidget(PageControl2);
    // Only the right side takes extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 830});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(splitter);
    resize(1056, 529);
}

QWidget* Tfrmpaper::buildTemplatePage()
{
    auto* page = named(new QWidget(PageControl2), QStringLiteral("TabSheet2"));
    bsSkinDBEdit1 = named(new QLineEdit(page), QStringLiteral("bsSkinDBEdit1"));
    DBMemo1 = makeMemo(QStringLiteral("DBMemo1"), 3, page);
    auto* panel = new QGridLayout;
    panel->setHorizontalSpacing(8);
    panel->setVerticalSpacing(6);
    addLabelledRow(panel, 0, QStringLiteral("药方名："), bsSkinDBEdit1);
    addLabelledRow(panel, 1, QStringLiteral("说明："), DBMemo1);
    panel->setColumnStretch(1, 1);

    // The six buttons, in handler order: add, remove, modify, save, cancel, refresh.
    std::tie(bsSkinButton2, bsSkinButton3, bsSkinButton4, bsSkinButton5, bsSkinButton6, bsSkinButton7)
        = makeMaintenanceButtons(page, 2);
    bsSkinButton14 = named(new QPushButton(QStringLiteral("添加到开药方"), page), QStringLiteral("bsSkinButton14"));

    DBGridEh3 = named(new DataGrid(page), QStringLiteral("DBGridEh3"));
    DBGridEh3->setDataSet(ADOQuery3, {fieldColumn(QStringLiteral("药方名"), 20), fieldColumn(QStringLiteral("说明"))});
    DBGridEh3->setReadOnly(true);
    DBGridEh3->horizontalHeader()->setStretchLastSection(true);
    DBGridEh3->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(panel);
    layout->addLayout(buttonRow(
        {bsSkinButton2, bsSkinButton3, bsSkinButton4, bsSkinButton5, bsSkinButton6, bsSkinButton7, bsSkinButton14}));
    layout->addWidget(DBGridEh3, 1);
    return page;
}

QWidget* Tfrmpaper::buildLinePage()
{
    auto* page = named(new QWidget(PageControl2), QStringLiteral("TabSheet3"));
    // The lines grid belongs to the panel and is placed under it in this page.
    m_linePanel = named(new LinePanel(templateLinePanel(), ADOQueryD, this, page), QStringLiteral("linePanel"));
    DBGridEhD = m_linePanel->grid();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_linePanel);
    layout->addWidget(DBGridEhD, 1);
    return page;
}

void Tfrmpaper::bindControllers()
{
    // Ties the name edit and the memo to ADOQuery3's 药方名 and 说明 columns.
    m_templateFields = new FieldBinder(ADOQuery3, this);
    m_templateFields->bindText(bsSkinDBEdit1, QStringLiteral("药方名"));
    m_templateFields->bindMemo(DBMemo1, QStringLiteral("说明"));
    m_templates = new MaintenanceController(this, ADOQuery3, m_templateFields,
        {bsSkinButton2, bsSkinButton3, bsSkinButton4, bsSkinButton5, bsSkinButton6, bsSkinButton7, {bsSkinButton14}});
    m_templates->setBrowseReadOnly({bsSkinDBEdit1, DBMemo1});
    // While a template is edited, the template grid, category grid and category button are locked,
    // so the edited row cannot be moved away from.
    m_templates->setLockedWhileEditing({DBGridEh3, DBGridEh1, bsSkinButton1});
    // Uses m_currentCategoryId, the category loadTemplates recorded, so a template is saved under
    // the category being shown.
    m_templates->beforePost
        = [this](DataSet& templates) { return prepareTemplateForSave(templates, m_currentCategoryId); };
    m_templates->afterPost = [](DataSet& templates) { templates.refresh(); };
    m_templates->removeRow = [](DataSet& templates) { DeleteTemplate(TDM::instance().ADOmain(), templates); };

    MaintenanceController* lines = m_linePanel->controller();
    lines->setLockedWhileEditing({DBGridEhD, DBGridEh1, bsSkinButton1});
    // Passes the template whose lines were loaded, and never returns a message.
    lines->beforePost = [this](DataSet& rows) {
        prepareLineForSave(rows, m_linesTemplateId);
        return QString();
    };
    lines->afterPost = [](DataSet& rows) { rows.refresh(); };
}

void Tfrmpaper::loadTemplates()
{
    // Cleared first: if loadTemplatesOfCategory throws, the assignment below never happens and no
    // stale category stays behind.
    m_currentCategoryId.clear();
    // A closed category set gives an empty ID.
    const QString id = ADOQuery1->isOpen() ? ADOQuery1->text(QStringLiteral("ID")) : QString();
    m_currentCategoryId = loadTemplatesOfCategory(TDM::instance().ADOmain(), *ADOQuery3, id);
    // The 说明 memo column is shown in the grid as text, with 60 passed as its length.
    tmpclass::attachMemoAsText(DBGridEh3, QStringLiteral("说明"), 60);
}

void Tfrmpaper::positionOn(const QString& categoryId, const QString& templateId)
{
    // With no category there is nothing to locate, so the window keeps its default position.
    if (categoryId.isEmpty())
        return;
    // Held so the locate does not load templates for the category; they are then loaded once
    // explicitly before the template is located.
    m_holdTemplateLoads = true;
    ADOQuery1->locate(QStringLiteral("ID"), categoryId);
    m_holdTemplateLoads = false;
    loadTemplates();
    ADOQuery3->locate(QStringLiteral("ID"), templateId);
}

void Tfrmpaper::ADOQuery1AfterScroll()
{
    if (!m_holdTemplateLoads)
        loadTemplates();
}

void Tfrmpaper::PageControl2Change(int page)
{
    if (page == PageControl2->indexOf(TabSheet3))
        showLinePage();
}

void Tfrmpaper::showLinePage()
{
    TabSheet3->setEnabled(true);
    // Refused while a template is being edited or when there is none; the lines set is then closed
    // and the ID cleared so no line is written against an old template.
    const QString refusal = linePageRefusal(ADOQuery3->isEditing(), ADOQuery3->isEmpty());
    if (!refusal.isEmpty()) {
        TabSheet3->setEnabled(false);
        ADOQueryD->close();
        m_linesTemplateId.clear();
        Messages::show(this, refusal);
        return;
    }
    // Fixed at the moment the tab is shown; the lines controller's beforePost uses it.
    m_linesTemplateId = ADOQuery3->text(QStringLiteral("ID"));
    // A failing load shows its error instead of leaving this handler.
    runShowingErrors(this, [&] { loadTemplateLines(TDM::instance().ADOmain(), *ADOQueryD, m_linesTemplateId); });
}

void Tfrmpaper::PopupMenu1Popup(const QPoint& pos)
{
    // The panel fills its menu first; an empty menu is not shown, and a grid-viewport position is
    // turned into a screen position.
    m_linePanel->PopupMenu1Popup();
    QMenu* menu = m_linePanel->PopupMenu1;
    if (!menu->isEmpty())
        menu->popup(DBGridEhD->viewport()->mapToGlobal(pos));
}

void Tfrmpaper::bsSkinButton1Click()
{
    // The editor may change the categories, so the list is read again afterwards.
    OpenRecipeCategoryEditor();
    // The categories may have changed: read the list again (back on its first
    // row) and the templates of that category.
    runShowingErrors(this, [&] {
        m_holdTemplateLoads = true;
        // If the reopen throws, the hold flag is reset before the error goes on, so later row
        // changes still reload templates.
        try {
            ADOQuery1->open(TDM::instance().ADOmain(), libraryCategoriesSql());
        } catch (...) {
            m_holdTemplateLoads = false;
            throw;
        }
        m_holdTemplateLoads = false;
        loadTemplates();
    });
}

void Tfrmpaper::bsSkinButton2Click()
{
    m_templates->add();
}
void Tfrmpaper::bsSkinButton3Click()
{
    m_templates->remove();
}
void Tfrmpaper::bsSkinButton4Click()
{
    m_templates->modify();
}
void Tfrmpaper::bsSkinButton5Click()
{
    m_templates->save();
}
void Tfrmpaper::bsSkinButton6Click()
{
    m_templates->cancel();
}
void Tfrmpaper::bsSkinButton7Click()
{
    m_templates->refresh();
}
void Tfrmpaper::bsSkinButton14Click()
{
    // With no template selected there is nothing to add.
    if (ADOQuery3->isEmpty()) {
        Messages::show(this, QStringLiteral("没有相关记录"));
        return;
    }
    const QString templateId = ADOQuery3->text(QStringLiteral("ID"));
    QString message;
    // The message is shown only when the work ran without error and left a message; no line list
    // (an empty optional) adds nothing.
    if (runShowingErrors(this,
            [&] {
                const std::optional<QList<LineFields>> lines = TemplateLinesForPrescription(TDM::instance().ADOmain(),
                    templateId, [this](const LineFields& line, const QList<InputCodeMatch>& forms) {
                        return askTemplateGrade(this, line, forms);
                    });
                if (lines)
                    message = AddLinesToOpenPrescription(this, *lines);
            })
        && !message.isEmpty())
        Messages::show(this, message);
}

bool OpenRecipeLibrary(const QString& categoryId, const QString& templateId)
{
    // Opens or brings up the window through openMdiWindow, then positions it on the category and
    // template.
    return openMdiWindow<Tfrmpaper>([&](Tfrmpaper& window) { window.positionOn(categoryId, templateId); });
}
