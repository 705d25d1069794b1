/*
 * Runs the shared body of the two prescription windows: it moves the header between its boxes and
 * PrescriptionHeader values, and it prices, prints, saves and deducts the lines held by
 * PrescriptionLineSet. Each action first goes through linesForAction, which checks the header's
 * numbers, settles a pending 剂数 change, drops an untouched line and, in the writing window,
 * validates the lines and may ask about safety findings. Print and save then pass through
 * settleTypedAmounts, which compares the amount boxes with m_priced. A deduction freezes the lines
 * and records the 剂数 in m_dosesDeducted. Later 剂数 changes are offered as stock adjustments against
 * that value. A separate loop re-runs the safety check on every row change and colours the grid
 * from m_findings.
 */
#include "clinic/prescription/PrescriptionForm.h"

#include "clinic/db/ParentRows.h"

#include "clinic/common/MdiWindows.h"
#include "clinic/common/Openers.h"
#include "clinic/common/ProgramValues.h"
#include "clinic/db/TDM.h"
#include "clinic/lines/LinePanel.h"
#include "clinic/prescription/LineOps.h"
#include "clinic/prescription/PrescriptionLineSet.h"
#include "clinic/prescription/PrintPreview.h"
#include "clinic/prescription/RecordLink.h"
#include "clinic/prescription/TfrmURL001.h"
#include "clinic/safety/DoseLimits.h"
#include "clinic/safety/IncompatibilityRules.h"
#include "clinic/safety/IncompatibilityWarning.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/ErrorGuard.h"
#include "platform/widgets/KeyboardConventions.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/MoneyBox.h"
#include "platform/widgets/WholeNumberBox.h"

#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <algorithm>
#include <stdexcept>
#include <tuple>

// The fields are, in order: caption, header tab caption, save button caption, writing, and the
// library save style.
PrescriptionFormKind writingFormKind()
{
    return {QStringLiteral("开药方"), QStringLiteral("开处方"), QStringLiteral("保存到旧药方"), true,
        writingWindowLibraryStyle()};
}

// writing is false here, so the lines are never evaluated, validated or frozen, and 保存 writes the
// header back.
PrescriptionFormKind historyFormKind()
{
    return {QStringLiteral("旧药方"), QStringLiteral("旧处方"), QStringLiteral("保存回旧药方"), false,
        historyWindowLibraryStyle()};
}

PrescriptionForm::PrescriptionForm(const PrescriptionFormKind& kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setWindowTitle(kind.caption);
    m_lines = new PrescriptionLineSet(db(), this);
    m_lines->setEvaluationOn(kind.writing);
    // watchIncompatibilities and setUpHeaderKeys dereference the grid, the sex box and the line
    // panel, so they must run after buildWidgets has created them.
    buildWidgets();
    connectHandlers();
    setUpHeaderKeys();
    watchIncompatibilities();
}

PrescriptionForm::~PrescriptionForm()
{
    // Ends a 关联病历 wait still pending under m_linkKey, also when the window is destroyed without a
    // close event.
    endRecordLinkWait(m_linkKey);
}

Database& PrescriptionForm::db()
{
    // Every query and save of the window goes through this one connection.
    return TDM::instance().ADOmain();
}

int PrescriptionForm::doses() const
{
    return bsSkinNumericEdit1->value();
}

PrescriptionHeader PrescriptionForm::header() const
{
    PrescriptionHeader h;
    h.patientName = bsSkinEdit1->text();
    h.sex = bsSkinComboBox1->currentText();
    h.age = bsSkinComboBox2->currentText();
    h.date = bsSkinEdit2->text();
    h.doctor = bsSkinEdit3->text();
    h.advice = bsSkinEdit4->text();
    h.usage = bsSkinEdit5->text();
    h.documentNumber = bsSkinEdit6->text();
    h.doses = doses();
    h.deductionCount = bsSkinNumericEdit2->value();
    h.registrationFee = bsSkinCurrencyEdit2->value();
    h.otherFee = bsSkinCurrencyEdit3->value();
    h.amount = bsSkinCurrencyEdit1->value();
    h.totalAmount = bsSkinCurrencyEdit4->value();
    h.recordId = bsSkinEditillID->text();
    h.recordNumber = bsSkinEdit7->text();
    return h;
}

void PrescriptionForm::showHeader(const PrescriptionHeader& h)
{
    bsSkinEdit1->setText(h.patientName);
    bsSkinComboBox1->setCurrentIndex(bsSkinComboBox1->findText(h.sex));
    bsSkinComboBox2->setCurrentIndex(bsSkinComboBox2->findText(h.age));
    bsSkinEdit2->setText(h.date);
    bsSkinEdit3->setText(h.doctor);
    bsSkinEdit4->setText(h.advice);
    bsSkinEdit5->setText(h.usage);
    bsSkinEdit6->setText(h.documentNumber);
    bsSkinNumericEdit1->setValue(h.doses);
    bsSkinNumericEdit2->setValue(h.deductionCount);
    bsSkinCurrencyEdit2->setValue(h.registrationFee);
    bsSkinCurrencyEdit3->setValue(h.otherFee);
    bsSkinCurrencyEdit1->setValue(h.amount);
    bsSkinCurrencyEdit4->setValue(h.totalAmount);
    bsSkinEditillID->setText(h.recordId);
    bsSkinEdit7->setText(h.recordNumber);
}

// Fills only the patient fields and the link. The fees, 剂数 and lines keep what they hold.
void PrescriptionForm::showPatient(const RecordPatient& patient)
{
    bsSkinEditillID->setText(patient.id);
    bsSkinEdit1->setText(patient.name);
    bsSkinComboBox1->setCurrentIndex(bsSkinComboBox1->findText(patient.sex));
    bsSkinComboBox2->setCurrentIndex(bsSkinComboBox2->findText(patient.age));
    bsSkinEdit7->setText(patient.number);
}

std::optional<QList<PrescriptionLine>> PrescriptionForm::linesForAction(IncompatibilityCheck incompatibilityCheck)
{
    // A number box whose text is no number within its range is named
    // before anything reads the header: nothing is priced, printed or saved.
    if (const QString problem = headerNumberProblem(); !problem.isEmpty()) {
        Messages::show(this, problem);
        return std::nullopt;
    }
    // A changed 剂数 is settled against the stock before the lines are read, so the action works
    // with the adjusted deduction.
    offerDoseAdjustment(); // a 剂数 typed but not yet left
    m_linePanel->dropUntouchedNewLine(); // a line started but never typed into is no line
    const QList<PrescriptionLine> lines = m_lines->linesForPass();
    // The history window hands back its saved lines unchecked.
    if (!m_kind.writing)
        return lines;
    const LineCheck check = ValidateLines(lines);
    // The current row moves to the row ValidateLines names, whether or not a message comes with
    // it.
    if (check.row >= 0)
        m_lines->rows().setCurrentRow(check.row);
    if (!check.message.isEmpty()) {
        Messages::show(this, check.message);
        return std::nullopt;
    }
    // Callers that pass Skip, such as 保存到药方库, are never asked about findings.
    if (incompatibilityCheck == IncompatibilityCheck::Ask
        && !clinic::confirmDespiteFindings(this, incompatibilities(lines)))
        return std::nullopt;
    return lines;
}

QString PrescriptionForm::headerNumberProblem() const
{
    // 剂数 is checked first, then the four money boxes in the order listed; only the first problem
    // is reported.
    if (const QString problem = bsSkinNumericEdit1->problem(QStringLiteral("剂数")); !problem.isEmpty())
        return problem;
    const std::pair<const MoneyBox*, QString> fees[]
        = {{bsSkinCurrencyEdit2, QStringLiteral("挂号费")}, {bsSkinCurrencyEdit3, QStringLiteral("其它费")},
            {bsSkinCurrencyEdit1, QStringLiteral("处方金额")}, {bsSkinCurrencyEdit4, QStringLiteral("处方总金额")}};
    for (const auto& [box, caption] : fees)
        if (const QString problem = box->problem(caption); !problem.isEmpty())
            return problem;
    return QString();
}

clinic::SafetyReport PrescriptionForm::incompatibilities(const QList<PrescriptionLine>& lines) const
{
    QList<clinic::DoseLine> doseLines;
    // One DoseLine is made per line and in the same order, so a line index in the report is also
    // the grid row.
    for (const PrescriptionLine& line : lines)
        doseLines << clinic::DoseLine{line.name, line.quantity, line.unit, line.grade};
    return clinic::CheckPrescriptionSafety(
        doseLines, {bsSkinComboBox1->currentText()}, m_rules, m_doseLimits, m_drugNames);
}

void PrescriptionForm::watchIncompatibilities()
{
    // Without its rules the window still works; it just marks nothing.
    runShowingErrors(this, [&] {
        m_rules = clinic::loadIncompatibilityRules(db());
        m_doseLimits = clinic::loadDoseLimits(db());
        m_drugNames = clinic::loadDrugNames(db());
    });
    // Red for a finding; dark orange for a toxic drug's dose that could not
    // be checked (asks nothing, the tooltip says why).
    DBGridEhD->dataModel()->setRowColour([this](int row) {
        // A flagged row stays red even when it is also unchecked. An invalid QColor leaves the row
        // uncoloured.
        if (m_incompatibleRows.contains(row))
            return QColor(Qt::red);
        return m_uncheckedRows.contains(row) ? QColor(0xC0, 0x60, 0x00) : QColor();
    });
    DBGridEhD->dataModel()->setRowToolTip([this](int row) { return m_findings.reasonsOf(row); });
    DataSet& rows = m_lines->rows();
    // Every change to the rows, and a change of sex (the check depends on it), runs the whole
    // check again.
    connect(&rows, &DataSet::rowsReset, this, &PrescriptionForm::markIncompatibleLines);
    connect(&rows, &DataSet::rowsInserted, this, &PrescriptionForm::markIncompatibleLines);
    connect(&rows, &DataSet::rowsRemoved, this, &PrescriptionForm::markIncompatibleLines);
    connect(&rows, &DataSet::rowChanged, this, &PrescriptionForm::markIncompatibleLines);
    connect(bsSkinComboBox1, &QComboBox::currentTextChanged, this, &PrescriptionForm::markIncompatibleLines);
    // Marks the rows that are already there when the window opens.
    markIncompatibleLines();
}

void PrescriptionForm::markIncompatibleLines()
{
    const DataSet& rows = m_lines->rows();
    QList<PrescriptionLine> lines;
    // Reads every row of the data set through lineAt, not through linesForPass.
    for (int row = 0; row < rows.rowCount(); ++row)
        lines << lineAt(rows, row);
    const clinic::SafetyReport findings = incompatibilities(lines);
    const QList<int> flagged = findings.flaggedLines();
    const QList<int> unchecked = findings.uncheckedLines();
    const auto sameReasons = [&](const QList<int>& rows) {
        return std::all_of(rows.cbegin(), rows.cend(),
            [&](int row) { return findings.reasonsOf(row) == m_findings.reasonsOf(row); });
    };
    // sameReasons only looks at rows in the new lists; a row that left a list is caught by the
    // list comparison below.
    const bool same = sameReasons(flagged) && sameReasons(unchecked);
    // The report is replaced before the early return, so tooltips show fresh reasons even when the
    // colours need no repaint.
    m_findings = findings;
    // For example, if row 2 stays flagged but its reason text changes, same is false and the
    // colours are refreshed.
    if (flagged == m_incompatibleRows && unchecked == m_uncheckedRows && same)
        return;
    m_incompatibleRows = flagged;
    m_uncheckedRows = unchecked;
    DBGridEhD->dataModel()->refreshRowColours();
}

// ---- line sources ----

void PrescriptionForm::bsSkinButton1Click()
{
    runShowingErrors(this, [&] { InsertPickedDrugs(this, m_lines->rows(), QStringLiteral("中药")); });
}

void PrescriptionForm::bsSkinButton2Click()
{
    runShowingErrors(this, [&] { InsertPickedDrugs(this, m_lines->rows(), QStringLiteral("西药")); });
}

void PrescriptionForm::bsSkinButton3Click()
{
    runShowingErrors(this, [&] { InsertFromLibrary(this, m_lines->rows()); });
}

void PrescriptionForm::bsSkinButton4Click()
{
    OpenHistoryQuery();
}

void PrescriptionForm::bsSkinNumericEdit1Change()
{
    // Only the writing window passes the new 剂数 to the line set; both windows price again.
    if (m_kind.writing)
        m_lines->setDoses(doses());
    priceAgain();
}

void PrescriptionForm::DBGridEhDCellClick()
{
    const int lineTab = PageControl1->indexOf(TabSheet2);
    // The line tab comes forward only when it exists, is visible (a deduction hides it), is not
    // already in front, and fewer than four switches have been made. m_tabSwitches is never reset
    // here.
    if (lineTab < 0 || !PageControl1->isTabVisible(lineTab) || PageControl1->currentIndex() == lineTab
        || m_tabSwitches >= 4)
        return;
    PageControl1->setCurrentIndex(lineTab);
    ++m_tabSwitches;
}

void PrescriptionForm::PopupMenu1Popup()
{
    m_linePanel->PopupMenu1Popup();
}

// ---- pricing, printing, saving, deduction ----

void PrescriptionForm::bsSkinButton5Click()
{
    // Safety findings are asked about first. Both amount boxes then take the new price even if an
    // amount was typed, and m_priced becomes the reference that settleTypedAmounts compares
    // against.
    const std::optional<QList<PrescriptionLine>> lines = linesForAction(IncompatibilityCheck::Ask);
    if (!lines)
        return;
    const PrescriptionPrice price
        = PricePrescription(*lines, doses(), bsSkinCurrencyEdit2->value(), bsSkinCurrencyEdit3->value());
    m_priced = price;
    bsSkinCurrencyEdit1->setValue(price.amount);
    bsSkinCurrencyEdit4->setValue(price.totalAmount);
    showDosesTotal();
}

std::optional<PrescriptionPrice> PrescriptionForm::currentPrice() const
{
    try {
        // Uses m_lines->lines() as they stand, without the posting that linesForPass does.
        return PricePrescription(
            m_lines->lines(), doses(), bsSkinCurrencyEdit2->value(), bsSkinCurrencyEdit3->value());
    } catch (const std::out_of_range&) {
        return std::nullopt; // a sum beyond what an amount holds: the boxes keep what they show
    }
}

void PrescriptionForm::priceAgain()
{
    // Set while a saved prescription is loaded into the boxes; then neither the amounts nor the
    // doses total change.
    if (m_holdPricing)
        return;
    if (const std::optional<PrescriptionPrice> price = currentPrice()) {
        m_priced = *price;
        bsSkinCurrencyEdit1->setValue(price->amount);
        bsSkinCurrencyEdit4->setValue(price->totalAmount);
    }
    showDosesTotal();
}

void PrescriptionForm::notePriceAsShown()
{
    // Records the price without writing the boxes, so a saved amount that differs from the
    // computed price is raised later by settleTypedAmounts.
    if (const std::optional<PrescriptionPrice> price = currentPrice())
        m_priced = *price;
    showDosesTotal();
}

bool PrescriptionForm::settleTypedAmounts()
{
    // Compares each box with the priced amount rounded to cents. For example, box 30.00 against
    // priced 28.50 is listed; 是 keeps 30.00, 否 writes 28.50 into the box.
    const std::tuple<MoneyBox*, QString, Decimal4> amounts[] = {
        {bsSkinCurrencyEdit1, QStringLiteral("处方金额"), roundToCents(m_priced.amount)},
        {bsSkinCurrencyEdit4, QStringLiteral("处方总金额"), roundToCents(m_priced.totalAmount)},
    };
    QStringList differing;
    for (const auto& [box, caption, priced] : amounts)
        if (box->value() != priced)
            differing << QStringLiteral("%1：输入的是 %2，计价是 %3").arg(caption, yuanText(box->value()), yuanText(priced));
    if (differing.isEmpty())
        return true;
    const QMessageBox::StandardButton answer = Messages::ask(this, QStringLiteral("金额与计价不同"),
        QStringLiteral("以下金额是输入的，与按药品计价的不同：\n") + differing.join(QLatin1Char('\n'))
            + QStringLiteral("\n\n按输入的金额请选“是”，按计价的金额请选“否”。"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // Cancel stops the print or save. 是 (the default) keeps the typed amounts as they are.
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::No) {
        // Both boxes take the priced amounts; one that already matched is unchanged.
        for (const auto& [box, caption, priced] : amounts)
            box->setValue(priced);
    }
    return true;
}

void PrescriptionForm::bsSkinButton6Click()
{
    const std::optional<QList<PrescriptionLine>> lines = linesForAction(IncompatibilityCheck::Ask);
    if (lines && settleTypedAmounts())
        ShowPrintPreview(this, header(), *lines);
}

void PrescriptionForm::bsSkinButton7Click()
{
    const std::optional<QList<PrescriptionLine>> lines = linesForAction();
    // Saving to the library skips the safety question. It goes on only when the template dialog
    // answers "OK", which it does before the shared values are read below.
    if (!lines || TfrmURL001::askTemplateData(this) != QLatin1String("OK"))
        return;
    const SaveResult result = SaveToLibrary(db(), *lines, libraryAnswersFromSharedValues(), m_kind.libraryStyle);
    Messages::show(this, result.message);
}

void PrescriptionForm::bsSkinButton14Click()
{
    // The old prescription's lines are neither read nor checked; only its header is written back.
    if (!m_kind.writing) {
        saveBackOverHistoryPrescription();
        return;
    }
    const std::optional<QList<PrescriptionLine>> lines = linesForAction(IncompatibilityCheck::Ask);
    if (lines && settleTypedAmounts())
        saveAsNewHistoryPrescription(*lines);
}

void PrescriptionForm::saveAsNewHistoryPrescription(const QList<PrescriptionLine>& lines)
{
    // result.id is the new history row, which the deduction below counts against.
    const SaveResult result
        = saveOfferingUnlinked([&](const PrescriptionHeader& header) { return SaveToHistory(db(), header, lines); });
    if (!result.ok) {
        Messages::show(this, result.message);
        return;
    }
    // Set before closing, so hasUnsavedWork is false and closeEvent does not ask again.
    m_savedToHistory = true;
    // A prescription saved without a deduction: the window closes now, so
    // this is the last moment to deduct it from here.
    if (bsSkinNumericEdit2->value() == 0
        && Messages::ask(this, QStringLiteral("保存到旧药方"),
               result.message + QStringLiteral("\n此处方还没有扣减库存，是否现在扣减库存？"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes) {
        // No message appears when the user declines a repeat deduction.
        if (const std::optional<SaveResult> deducted = deductAsking(lines, result.id))
            Messages::show(this, deducted->message);
    } else if (bsSkinNumericEdit2->value() != 0) {
        Messages::show(this, result.message);
    }
    // A listener that is gone or does not implement PrescriptionSavedListener is skipped. Its
    // errors are shown without a parent, because this window is about to close.
    if (auto* listener = dynamic_cast<PrescriptionSavedListener*>(m_savedListener.data()))
        runShowingErrors(nullptr, [&] { listener->prescriptionSaved(); });
    closeMdiChild(this);
}

void PrescriptionForm::saveBackOverHistoryPrescription()
{
    // The old prescription's lines are not checked, its numbers are: a box
    // that does not read would otherwise save its last good value.
    if (const QString problem = headerNumberProblem(); !problem.isEmpty()) {
        Messages::show(this, problem);
        return;
    }
    // As in linesForAction, a changed 剂数 is settled before the amounts and the header are saved.
    offerDoseAdjustment();
    if (!settleTypedAmounts())
        return;
    const SaveResult result = saveOfferingUnlinked([&](const PrescriptionHeader& header) {
        return SaveBackToHistory(db(), header, m_prescriptionId, m_storedHeader);
    });
    Messages::show(this, result.message);
}

// Runs a save of the header as shown. When only the linked record is gone
// (another window or program deleted it while this prescription was
// written), asks whether to save without the link, and does so on 是. The
// lines and header stay in the window whatever the answer.
SaveResult PrescriptionForm::saveOfferingUnlinked(const std::function<SaveResult(const PrescriptionHeader&)>& save)
{
    // header() is read again after the dialog. Only a missing record leads to the question; on 否,
    // or for any other failure, the first result comes back.
    const SaveResult result = save(header());
    if (!result.recordMissing
        || !Messages::askYesNo(this, QStringLiteral("关联的病历已被删除"),
            missingRecordMessage(bsSkinEdit7->text()) + QStringLiteral("\n是否不关联病历，保存这张药方？")))
        return result;
    PrescriptionHeader unlinked = header();
    unlinked.recordId.clear();
    unlinked.recordNumber.clear();
    const SaveResult unlinkedResult = save(unlinked);
    // The boxes show the cleared link only when the unlinked save succeeds, so the window matches
    // what was stored.
    if (unlinkedResult.ok)
        showHeader(unlinked);
    return unlinkedResult;
}

void PrescriptionForm::bsSkinButton15Click()
{
    const std::optional<QList<PrescriptionLine>> lines = linesForAction(IncompatibilityCheck::Ask);
    if (!lines)
        return;
    // savedId 0: no saved history row takes the count.
    if (const std::optional<SaveResult> result = deductAsking(*lines, 0))
        Messages::show(this, result->message);
}

std::optional<SaveResult> PrescriptionForm::deductAsking(const QList<PrescriptionLine>& lines, qint64 savedId)
{
    const bool wasFrozen = m_linesFrozen;
    // agreedDeductions starts at 0. For example, if the database reports 2 earlier deductions, the
    // user is asked, and the retry carries 2. If the count has changed again by then, the database
    // asks again with the new number.
    DeductionTerms terms{0, savedId};
    for (;;) {
        // Freezes before DeductStock and restores the previous state on failure. In the history
        // window setLinesFrozen does nothing.
        setLinesFrozen(m_kind.writing); // before any stock is touched
        const SaveResult result = DeductStock(
            db(), lines, doses(), bsSkinEdit6->text().trimmed(), {programValues().CurrentUserName, {}}, terms);
        if (result.ok) {
            // The count box is raised by one locally rather than re-read.
            bsSkinNumericEdit2->setValue(bsSkinNumericEdit2->value() + 1);
            m_dosesDeducted = doses();
            m_dosesDeclined = 0;
            return result;
        }
        setLinesFrozen(wasFrozen);
        if (!result.needsConfirmation)
            return result;
        // The count comes from the database, read where the deduction is
        // made: another window or workstation may have deducted it too.
        if (!Messages::askYesNoDestructive(this, QStringLiteral("扣减库存"),
                QStringLiteral("此处方已扣减库存 %1 次，是否再次扣减？").arg(result.deductedBefore)))
            return std::nullopt;
        terms.agreedDeductions = result.deductedBefore;
    }
}

void PrescriptionForm::offerDoseAdjustment()
{
    const int now = doses();
    // Asks only after a deduction, for a 剂数 other than the deducted and the declined one, and only
    // when the box's typedValue reports one. For example, deducted 3 and now 5 offers 2 more; now
    // 2 offers 1 back.
    if (m_dosesDeducted <= 0 || now == m_dosesDeducted || now == m_dosesDeclined
        || !bsSkinNumericEdit1->typedValue())
        return;
    const int difference = now - m_dosesDeducted;
    const QString question = QStringLiteral("此处方已扣减库存，剂数由%1剂改为%2剂。\n").arg(m_dosesDeducted).arg(now)
        + (difference > 0 ? QStringLiteral("是否再扣减多出的%1剂的库存？").arg(difference)
                          : QStringLiteral("是否退回少了的%1剂的库存？").arg(-difference));
    if (!Messages::askYesNo(this, QStringLiteral("调整库存"), question)) {
        // Remembering the declined number stops the same 剂数 from asking again until it changes.
        m_dosesDeclined = now;
        return;
    }
    const SaveResult result = AdjustDeductedDoses(
        db(), m_lines->lines(), now, bsSkinEdit6->text().trimmed(), {programValues().CurrentUserName, {}});
    // On failure m_dosesDeducted stays, so the next action offers the adjustment again.
    if (result.ok) {
        m_dosesDeducted = now;
        m_dosesDeclined = 0;
    }
    Messages::show(this, result.message);
}

void PrescriptionForm::setLinesFrozen(bool frozen)
{
    if (!m_kind.writing)
        return;
    // Freezing turns evaluation off, hides the line tab, disables the four line sources and makes
    // the grid read-only; unfreezing reverses each step.
    m_linesFrozen = frozen;
    m_lines->setEvaluationOn(!frozen);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet2), !frozen);
    for (QPushButton* button : {bsSkinButton1, bsSkinButton2, bsSkinButton3, bsSkinButton4})
        button->setEnabled(!frozen);
    DBGridEhD->setReadOnly(frozen);
}

// ---- the linked medical record ----

void PrescriptionForm::bsSkinButton16Click()
{
    // The key is kept so closeEvent and the destructor can end the wait. The first callback opens
    // the record query for it, the second takes the chosen record's ID.
    m_linkKey = LinkMedicalRecord(
        this, [](const QString& key) { OpenRecordQuery(key); },
        [this](const QString& recordId) { linkRecord(recordId); });
}

void PrescriptionForm::linkRecord(const QString& recordId)
{
    runShowingErrors(this, [&] {
        // A record that cannot be found leaves the boxes as they are, with no message.
        if (const std::optional<RecordPatient> patient = loadRecordPatient(db(), recordId))
            showPatient(*patient);
    });
    // The window that asked comes back to the front with the cursor, before
    // the record query closes (closing it would bring forward whichever
    // tab came next).
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()); frame && frame->mdiArea())
        frame->mdiArea()->setActiveSubWindow(frame);
    // The header tab comes forward with the cursor in 医嘱.
    PageControl1->setCurrentWidget(TabSheet1);
    bsSkinEdit4->setFocus();
}

void PrescriptionForm::bsSkinButton17Click()
{
    if (bsSkinEditillID->text().isEmpty())
        Messages::show(this, QStringLiteral("没有关联病历"));
    else
        OpenMedicalRecord(bsSkinEditillID->text());
}

void PrescriptionForm::setUpHeaderKeys()
{
    // Row by row as the header reads; read-only boxes are left out of the
    // chain anyway (the keyboard conventions of every window).
    const QList<QWidget*> readingOrder = {bsSkinEdit1, bsSkinComboBox1, bsSkinComboBox2, bsSkinEdit2, bsSkinEdit3,
        bsSkinEdit6, bsSkinEdit7, bsSkinNumericEdit1, bsSkinEdit4, bsSkinEdit5, bsSkinCurrencyEdit2,
        bsSkinCurrencyEdit3, bsSkinCurrencyEdit1, bsSkinCurrencyEdit4, bsSkinNumericEdit2, bsSkinButton1, bsSkinButton2,
        bsSkinButton3, bsSkinButton4, bsSkinButton16, bsSkinButton17, bsSkinButton5, bsSkinButton6, bsSkinButton15,
        bsSkinButton7, bsSkinButton14};
    // Each consecutive pair is chained, so Tab follows the list from 姓名 to the save button.
    for (int i = 1; i < readingOrder.size(); ++i)
        setTabOrder(readingOrder[i - 1], readingOrder[i]);

    // The keys work wherever the cursor is in the window, the line tab in
    // front included, where the header's buttons are out of sight.
    const std::pair<QPushButton*, QKeySequence> keys[] = {
        {bsSkinButton5, QKeySequence(Qt::Key_F9)},
        {bsSkinButton6, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {bsSkinButton14, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {bsSkinButton16, QKeySequence(Qt::CTRL | Qt::Key_L)},
    };
    for (const auto& [button, key] : keys) {
        auto* shortcut = new QShortcut(key, this);
        // These keys fire only while the focus is inside this window, not in other MDI children.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The binding is copied into the capture because a C++17 lambda cannot capture a
        // structured binding.
        connect(shortcut, &QShortcut::activated, button, [button = button] { button->click(); });
        button->setToolTip(QStringLiteral("快捷键：") + key.toString(QKeySequence::NativeText));
    }
    // Ctrl+N exists only in the writing window. Its tooltip goes on the line panel's 新增 button.
    if (m_kind.writing) {
        auto* newLine = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
        newLine->setContext(Qt::WidgetWithChildrenShortcut);
        connect(newLine, &QShortcut::activated, this, &PrescriptionForm::startNewLine);
        m_linePanel->bsSkinButton8->setToolTip(QStringLiteral("快捷键：")
            + QKeySequence(Qt::CTRL | Qt::Key_N).toString(QKeySequence::NativeText));
    }
}

void PrescriptionForm::startNewLine()
{
    if (m_linesFrozen) {
        Messages::show(this, QStringLiteral("此处方已扣减库存，药品项不能再修改；要改药品，请另开一张药方。"));
        return;
    }
    PageControl1->setCurrentWidget(TabSheet2);
    // A line being typed stays; the cursor goes back to it.
    if (m_lines->rows().isEditing()) {
        m_linePanel->bsSkinDBEdit2->setFocus();
        return;
    }
    m_linePanel->bsSkinButton8Click();
}

bool PrescriptionForm::hasUnsavedWork() const
{
    if (m_kind.writing)
        return !m_savedToHistory && !m_lines->rows().isEmpty();
    // Only an old prescription that was loaded counts, and only its header is compared with the
    // stored one; its lines are not.
    return !m_prescriptionId.isEmpty() && header() != m_storedHeader.header;
}

void PrescriptionForm::closeEvent(QCloseEvent* event)
{
    if (hasUnsavedWork()) {
        const QString question = m_kind.writing
            ? QStringLiteral("药方的药品项还没有保存到旧药方，关闭后将丢失。\n是否关闭窗口？")
            : QStringLiteral("旧药方的修改还没有保存回旧药方，关闭后将丢失。\n是否关闭窗口？");
        // 否 is the default; ignoring the event keeps the window open.
        if (Messages::ask(this, m_kind.caption, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    endRecordLinkWait(m_linkKey); // a pending wait ends without a link
    QWidget::closeEvent(event);
}
