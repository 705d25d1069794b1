/*
 * Builds the medical record window, binds its edits and the seven section memos to one editable
 * record set, and keeps a second set with the prescriptions written against that record. prepare
 * must run before the window is used. It opens the record for editing, or appends a new row
 * stamped with the clock's time, and shows it through the binder. Saving checks text widths,
 * posts, then calls prepare again with the row's ID, so a new record becomes an edited one. The
 * prescription list is read when its tab is shown, after a save, and when a prescription opened
 * from here is saved.
 */
#include "clinic/records/U_ill.h"

#include "clinic/common/MaintenanceLayout.h"
#include "clinic/common/MdiWindows.h"
#include "clinic/db/TDM.h"
#include "clinic/prescription/PrescriptionTypes.h"
#include "clinic/records/RecordOps.h"
#include "platform/data/DataSet.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/FieldBinder.h"
#include "platform/widgets/KeyboardConventions.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

std::function<QDateTime()>& recordClock()
{
    // A function-local static holds the clock, so setClock changes it for every window. It starts
    // as the local time.
    static std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    return now;
}

template <class W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace

void Tfrmill::setClock(std::function<QDateTime()> now)
{
    // An empty function restores the local time, so the clock is never left unset.
    recordClock() = now ? std::move(now) : [] { return QDateTime::currentDateTime(); };
}

Tfrmill::Tfrmill(QWidget* parent)
    : QWidget(parent)
    , ADOQuery1(named(new DataSet(this), QStringLiteral("ADOQuery1")))
    , ADOQuery2(named(new DataSet(this), QStringLiteral("ADOQuery2")))
{
    setWindowTitle(QStringLiteral("病历管理"));
    buildWidgets();
    connect(bsSkinButton1, &QPushButton::clicked, this, &Tfrmill::bsSkinButton1Click);
    connect(bsSkinButton2, &QPushButton::clicked, this, &Tfrmill::bsSkinButton2Click);
    connect(bsSkinButton3, &QPushButton::clicked, this, &Tfrmill::bsSkinButton3Click);
    connect(PageControl1, &QTabWidget::currentChanged, this, &Tfrmill::PageControl1Change);
    addButtonShortcut(bsSkinButton1, QKeySequence(Qt::CTRL | Qt::Key_S), this);
}

void Tfrmill::buildWidgets()
{
    bsSkinDBEdit1 = named(new QLineEdit(this), QStringLiteral("bsSkinDBEdit1"));
    bsSkinDBComboBox1 = named(new QComboBox(this), QStringLiteral("bsSkinDBComboBox1"));
    bsSkinDBComboBox1->addItems({QStringLiteral("男"), QStringLiteral("女")});
    bsSkinDBComboBox2 = named(new QComboBox(this), QStringLiteral("bsSkinDBComboBox2"));
    bsSkinDBComboBox2->setMaxVisibleItems(20);
    bsSkinDBEdit2 = named(new QLineEdit(this), QStringLiteral("bsSkinDBEdit2"));
    bsSkinDBEdit3 = named(new QLineEdit(this), QStringLiteral("bsSkinDBEdit3"));
    // 首诊日期 and 病历编号 are stamped by prepare for a new record and only shown here.
    bsSkinDBEdit3->setReadOnly(true);
    bsSkinDBEdit4 = named(new QLineEdit(this), QStringLiteral("bsSkinDBEdit4"));
    bsSkinDBEdit4->setReadOnly(true);
    bsSkinDBEdit5 = named(new QLineEdit(this), QStringLiteral("bsSkinDBEdit5"));
    bsSkinDBEdit6 = named(new QLineEdit(this), QStringLiteral("bsSkinDBEdit6"));
    // Hidden but bound to ID, it carries the saved record's ID that 保存 and 开药方 read back.
    bsSkinDBEdit6->setVisible(false);
    bsSkinButton1 = named(new QPushButton(QStringLiteral("保存"), this), QStringLiteral("bsSkinButton1"));

    auto* particulars = new QGridLayout;
    particulars->setHorizontalSpacing(8);
    particulars->setVerticalSpacing(6);
    addLabelledRow(particulars, 0, QStringLiteral("姓名："), bsSkinDBEdit1, 0);
    addLabelledRow(particulars, 0, QStringLiteral("性别："), bsSkinDBComboBox1, 1);
    addLabelledRow(particulars, 0, QStringLiteral("年龄："), bsSkinDBComboBox2, 2);
    addLabelledRow(particulars, 1, QStringLiteral("联系方式："), bsSkinDBEdit2, 0);
    addLabelledRow(particulars, 1, QStringLiteral("首诊日期："), bsSkinDBEdit3, 1);
    addLabelledRow(particulars, 1, QStringLiteral("病历编号："), bsSkinDBEdit4, 2);
    addLabelledRow(particulars, 2, QStringLiteral("身份证号："), bsSkinDBEdit5, 0, 3);
    particulars->addWidget(bsSkinButton1, 2, 5);
    for (int column : {1, 3, 5})
        particulars->setColumnStretch(column, 1);

    // Page 病历主体: the seven sections, each a label and a multi-line box.
    PageControl1 = named(new QTabWidget(this), QStringLiteral("PageControl1"));
    auto* body = named(new QWidget(PageControl1), QStringLiteral("TabSheet1"));
    PageControl2 = named(new QTabWidget(body), QStringLiteral("PageControl2"));
    const QStringList sections = recordSectionColumns();
    for (int i = 0; i < sections.size(); ++i) {
        // Section i gets page TabSheet(i+3) and memo DBMemo(i+1). The first section, 药物过敏史, gets
        // TabSheet3 and DBMemo1.
        auto* page = named(new QWidget(PageControl2), QStringLiteral("TabSheet%1").arg(i + 3));
        auto* memo = named(new QPlainTextEdit(page), QStringLiteral("DBMemo%1").arg(i + 1));
        // Tab moves focus to the next control instead of being typed into the section text.
        memo->setTabChangesFocus(true);
        m_sectionMemos << memo;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(new QLabel(sections[i] + QStringLiteral("："), page));
        pageLayout->addWidget(memo, 1);
        PageControl2->addTab(page, sections[i]);
    }
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(4, 4, 4, 4);
    bodyLayout->addWidget(PageControl2);
    PageControl1->addTab(body, QStringLiteral("病历主体"));

    // Page 相关处方: the prescription list and its two buttons.
    auto* related = named(new QWidget(PageControl1), QStringLiteral("TabSheet2"));
    DBGridEh1 = named(new DataGrid(related), QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(ADOQuery2,
        {fieldColumn(QStringLiteral("单据号")), fieldColumn(QStringLiteral("日期")),
            fieldColumn(QStringLiteral("医师"))});
    // A list, as every other result list: nothing typed here reaches 药方主表.
    DBGridEh1->setReadOnly(true);
    int column = 0;
    for (int width : {143, 116, 78})
        DBGridEh1->setColumnWidth(column++, width);
    bsSkinButton2 = named(new QPushButton(QStringLiteral("查看关联药方"), related), QStringLiteral("bsSkinButton2"));
    bsSkinButton3 = named(new QPushButton(QStringLiteral("开药方"), related), QStringLiteral("bsSkinButton3"));
    auto* relatedLayout = new QVBoxLayout(related);
    relatedLayout->setContentsMargins(4, 4, 4, 4);
    relatedLayout->addWidget(DBGridEh1, 1);
    relatedLayout->addLayout(buttonRow({bsSkinButton2, bsSkinButton3}));
    PageControl1->addTab(related, QStringLiteral("相关处方"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(particulars);
    layout->addWidget(PageControl1, 1);
    resize(760, 520);

    // The binder is created only after every control exists. The memos are bound in section order,
    // so m_sectionMemos[i] pairs with sections[i].
    m_binder = new FieldBinder(ADOQuery1, this);
    m_binder->bindText(bsSkinDBEdit1, RecordColumn::Name);
    m_binder->bindChoice(bsSkinDBComboBox1, RecordColumn::Sex);
    m_binder->bindChoice(bsSkinDBComboBox2, RecordColumn::Age);
    m_binder->bindText(bsSkinDBEdit2, RecordColumn::Contact);
    m_binder->bindText(bsSkinDBEdit3, RecordColumn::FirstVisit);
    m_binder->bindText(bsSkinDBEdit4, RecordColumn::Number);
    m_binder->bindText(bsSkinDBEdit5, RecordColumn::IdentityCard);
    m_binder->bindText(bsSkinDBEdit6, RecordColumn::Id);
    for (int i = 0; i < sections.size(); ++i)
        m_binder->bindMemo(m_sectionMemos[i], sections[i]);
}

void Tfrmill::fillAgeList()
{
    // Cleared first, because prepare runs again after every save and would otherwise add the age
    // entries a second time.
    bsSkinDBComboBox2->clear();
    bsSkinDBComboBox2->addItems(ageListEntries());
}

void Tfrmill::prepare(const QString& recordId)
{
    m_recordId = recordId;
    fillAgeList();
    Database& db = TDM::instance().ADOmain();
    // Closed first because prepare also runs on an already open set after each save.
    ADOQuery1->close();
    if (!m_recordId.isEmpty()) {
        // An existing record goes straight into editing, so 保存 can post it with no further step.
        ADOQuery1->openForEditing(db, recordSql(m_recordId), QStringLiteral("病历表"));
        ADOQuery1->edit();
    } else {
        ADOQuery1->openForEditing(db, kNewRecordSql, QStringLiteral("病历表"));
        ADOQuery1->append();
        // The new row is stamped at once, so 首诊日期 and 病历编号 are filled before the user types
        // anything.
        ADOQuery1->setValue(RecordColumn::FirstVisit, firstVisitText(recordClock()()));
        ADOQuery1->setValue(RecordColumn::Number, recordNumberText(recordClock()()));
    }
    // Pushes the current row into the bound controls. Without it they would still show the
    // previous record.
    m_binder->showCurrentRow();
}

void Tfrmill::loadPrescriptionList()
{
    ADOQuery2->close();
    // For an unsaved record, recordPrescriptionsSql returns an empty query and the view button is
    // disabled.
    ADOQuery2->open(TDM::instance().ADOmain(), recordPrescriptionsSql(m_recordId));
    bsSkinButton2->setEnabled(!m_recordId.isEmpty());
}

void Tfrmill::bsSkinButton1Click()
{
    // The width check runs before post, so an over-long text is reported with its column and
    // limit, and nothing is written.
    const QString problem = checkRecordTexts(*ADOQuery1);
    if (!problem.isEmpty()) {
        Messages::show(this, problem);
        return;
    }
    // A failed write leaves the record in editing with the typed values.
    if (!runShowingErrors(this, [this] { ADOQuery1->post(); }))
        return;
    // Refreshes the controls so bsSkinDBEdit6 holds the ID of the row just written, which prepare
    // then reopens.
    m_binder->showCurrentRow();
    // Reopening, reloading the list and the success message share one guard. A failure here is
    // reported, but the record is already written.
    runShowingErrors(this, [this] {
        prepare(bsSkinDBEdit6->text());
        loadPrescriptionList();
        Messages::show(this, QStringLiteral("保存成功"));
    });
}

void Tfrmill::bsSkinButton2Click()
{
    // Opens the prescription at the list's current row. An empty list gets a message instead.
    if (ADOQuery2->isEmpty()) {
        Messages::show(this, QStringLiteral("没有相关记录"));
        return;
    }
    OpenHistoricalPrescription(ADOQuery2->text(QStringLiteral("ID")));
}

void Tfrmill::bsSkinButton3Click()
{
    // The hidden ID edit is empty until the record has been saved, so a new record cannot get a
    // prescription.
    if (bsSkinDBEdit6->text().isEmpty()) {
        Messages::show(this, QStringLiteral("你还没有保存病历，不能开药方"));
        return;
    }
    // This window goes along as the listener whose prescriptionSaved reloads the list.
    OpenPrescriptionWriting(bsSkinDBEdit6->text(), this);
}

void Tfrmill::PageControl1Change(int page)
{
    // The page is found by object name rather than by a fixed index.
    if (page == PageControl1->indexOf(findChild<QWidget*>(QStringLiteral("TabSheet2"))))
        runShowingErrors(this, [this] { loadPrescriptionList(); });
}

void Tfrmill::prescriptionSaved()
{
    // Reloads the list under an error guard, because a query error here would otherwise escape
    // into the prescription window's save.
    runShowingErrors(this, [this] { loadPrescriptionList(); });
}

bool OpenMedicalRecord(const QString& recordId)
{
    // An empty ID means a new record and skips the existence check.
    if (!recordId.isEmpty()) {
        // A record deleted meanwhile is said so; editing an empty result would
        // start a blank record instead.
        bool exists = false;
        // If the lookup itself fails, the error has been shown and no window opens.
        if (!runShowingErrors(
                QApplication::activeWindow(), [&] { exists = recordExists(TDM::instance().ADOmain(), recordId); }))
            return false;
        if (!exists) {
            Messages::show(QApplication::activeWindow(), missingRecordText(recordId), QStringLiteral("提示"));
            return false;
        }
    }
    // prepare runs in the callback with the same ID, on the new or reused window.
    return openMdiWindow<Tfrmill>([&](Tfrmill& window) { window.prepare(recordId); });
}
