#pragma once

#include "clinic/safety/SafetyCheck.h"

#include "clinic/common/MdiWindows.h"
#include "clinic/prescription/LineOps.h"
#include "clinic/prescription/PrescriptionTypes.h"
#include "clinic/prescription/SaveOps.h"

#include <QList>
#include <functional>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class DataGrid;
class LinePanel;
class MoneyBox;
class PrescriptionLineSet;
class QComboBox;
class QLabel;
class QLabel;
class QLineEdit;
class QPushButton;
class WholeNumberBox;
class QTabWidget;
struct RecordPatient;

// What tells the two prescription windows apart.
struct PrescriptionFormKind
{
    QString caption;          // the window's caption
    QString headerTabCaption; // the tab with the header and the buttons
    QString saveCaption;      // bsSkinButton14
    // Writing a new prescription: the lines are typed, evaluated against the
    // stock, checked before every action and frozen by a deduction; the line
    // tab and the line sources are there; 保存 makes a new history row. An
    // old prescription shows its saved lines as they are and 保存 writes the
    // header back over its row.
    bool writing = true;
    LibrarySaveStyle libraryStyle;
};
PrescriptionFormKind writingFormKind(); // 开药方
PrescriptionFormKind historyFormKind(); // 旧药方

// The body both prescription windows share (an MDI child):
//
//   PageControl1          TabSheet1 (header tab) and TabSheet2 "手工输入药品项"
//   bsSkinEdit1           姓名          bsSkinComboBox1  性别 (男, 女)
//   bsSkinComboBox2       年龄 (01岁 … 99岁)
//   bsSkinEdit2           日期 (read-only)   bsSkinEdit3  医师 (read-only)
//   bsSkinEdit4           医嘱          bsSkinEdit5  用法用量
//   bsSkinEdit6           单据号 (read-only)  bsSkinEdit7  病历编号 (read-only)
//   bsSkinEditillID       the linked 病历表.ID (hidden)
//   bsSkinNumericEdit1    剂数          bsSkinNumericEdit2  扣减库存次数 (read-only)
//   bsSkinCurrencyEdit2/3 挂号费 / 其它费
//   bsSkinCurrencyEdit1/4 处方金额 / 处方总金额 (set by 处方计价, also typable)
//   bsSkinButton1/2       批量输入中药品 / 批量输入西药品 (the drug picker)
//   bsSkinButton3         选择输入药方库      bsSkinButton4  选择输入旧药方
//   bsSkinButton16        关联病历            bsSkinButton17 查看关联病历
//   bsSkinButton5         处方计价            bsSkinButton6  打印预览
//   bsSkinButton7         保存到药方库        bsSkinButton14 保存到旧药方 / 保存回旧药方
//   bsSkinButton15        扣减库存
//   linePanel             the line editor on TabSheet2 (LinePanel: 药品名 …
//                         备注, 新增 删除 修改 保存 取消, the choice list, the
//                         description menu) and its grid DBGridEhD under the
//                         tabs, footer "合计：", the sum of 小计 for one dose and
//                         that sum × 剂数
class PrescriptionForm : public QWidget, public UnsavedWorkHolder
{
    Q_OBJECT

public:
    ~PrescriptionForm() override;

    const PrescriptionFormKind& kind() const { return m_kind; }
    PrescriptionLineSet& lineSet() { return *m_lines; }
    // The header as its boxes hold it.
    PrescriptionHeader header() const;
    // The lines are frozen by a deduction (writing window only).
    bool linesFrozen() const { return m_linesFrozen; }
    int tabSwitches() const { return m_tabSwitches; }
    // The key of the last 关联病历 wait ("" before the first).
    QString linkKey() const { return m_linkKey; }
    // Work that closing would lose: a new prescription's lines not saved to
    // the history, or an old prescription's header changed since it was
    // read or last saved back. Closing then asks first.
    bool hasUnsavedWork() const override;

    void bsSkinButton1Click();  // 批量输入中药品
    void bsSkinButton2Click();  // 批量输入西药品
    void bsSkinButton3Click();  // 选择输入药方库
    void bsSkinButton4Click();  // 选择输入旧药方
    void bsSkinButton5Click();  // 处方计价
    void bsSkinButton6Click();  // 打印预览
    void bsSkinButton7Click();  // 保存到药方库
    void bsSkinButton14Click(); // 保存到旧药方 / 保存回旧药方
    void bsSkinButton15Click(); // 扣减库存
    void bsSkinButton16Click(); // 关联病历
    void bsSkinButton17Click(); // 查看关联病历
    void bsSkinNumericEdit1Change();
    void DBGridEhDCellClick();
    void PopupMenu1Popup(); // fills the description menu for the current line
    // Ctrl+N from anywhere in the writing window: the line tab comes to the
    // front with a new line started (or the line being typed); after a
    // deduction it only says why not.
    void startNewLine();
    LinePanel* linePanel() const { return m_linePanel; }

protected:
    PrescriptionForm(const PrescriptionFormKind& kind, QWidget* parent);

    // Header boxes from values (a pick list shows the equal entry or nothing).
    void showHeader(const PrescriptionHeader& header);
    void showPatient(const RecordPatient& patient);
    // What bsSkinButton14 does beyond the checks.
    void saveAsNewHistoryPrescription(const QList<PrescriptionLine>& lines);
    void saveBackOverHistoryPrescription();
    SaveResult saveOfferingUnlinked(const std::function<SaveResult(const PrescriptionHeader&)>& save);

    void closeEvent(QCloseEvent* event) override;

    // The amounts as the lines, 剂数 and fees price them now; none when they
    // do not fit an amount.
    std::optional<PrescriptionPrice> currentPrice() const;
    // Takes the price of what the window shows as the priced one without
    // writing the amount boxes (a saved prescription keeps its amounts).
    void notePriceAsShown();

    QString m_prescriptionId;          // the old prescription's 药方主表.ID
    bool m_holdPricing = false;        // while a saved prescription is put into the boxes
    int m_dosesDeducted = 0;           // the 剂数 the stock was deducted for; 0 when it was not
    StoredHeader m_storedHeader;       // its header as read (or as last saved)
    QPointer<QWidget> m_savedListener; // told of a save to the history
    bool m_savedToHistory = false;     // the new prescription's lines are in the history

    // widgets (PrescriptionFormWidgets.cpp)
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLineEdit* bsSkinEdit1 = nullptr;
    QComboBox* bsSkinComboBox1 = nullptr;
    QComboBox* bsSkinComboBox2 = nullptr;
    QLineEdit* bsSkinEdit2 = nullptr;
    QLineEdit* bsSkinEdit3 = nullptr;
    QLineEdit* bsSkinEdit4 = nullptr;
    QLineEdit* bsSkinEdit5 = nullptr;
    QLineEdit* bsSkinEdit6 = nullptr;
    QLineEdit* bsSkinEdit7 = nullptr;
    QLineEdit* bsSkinEditillID = nullptr;
    WholeNumberBox* bsSkinNumericEdit1 = nullptr;
    WholeNumberBox* bsSkinNumericEdit2 = nullptr;
    MoneyBox* bsSkinCurrencyEdit1 = nullptr;
    MoneyBox* bsSkinCurrencyEdit2 = nullptr;
    MoneyBox* bsSkinCurrencyEdit3 = nullptr;
    MoneyBox* bsSkinCurrencyEdit4 = nullptr;
    QPushButton* bsSkinButton1 = nullptr;
    QPushButton* bsSkinButton2 = nullptr;
    QPushButton* bsSkinButton3 = nullptr;
    QPushButton* bsSkinButton4 = nullptr;
    QPushButton* bsSkinButton5 = nullptr;
    QPushButton* bsSkinButton6 = nullptr;
    QPushButton* bsSkinButton7 = nullptr;
    QPushButton* bsSkinButton14 = nullptr;
    QPushButton* bsSkinButton15 = nullptr;
    QPushButton* bsSkinButton16 = nullptr;
    QPushButton* bsSkinButton17 = nullptr;
    LinePanel* m_linePanel = nullptr;
    DataGrid* DBGridEhD = nullptr;
    QLabel* dosesTotal = nullptr; // the lines' sum × 剂数, beside the grid's footer

private:
    void buildWidgets();
    QWidget* buildHeaderTab();
    QWidget* buildLineTab();
    void showDosesTotal();
    void connectHandlers();
    // The header tab's keyboard: Tab in reading order, keys for its main buttons.
    void setUpHeaderKeys();

    Database& db();
    int doses() const;
    // The lines for an action: the header's numbers checked first
    // (headerNumberProblem), the lines posted and re-read; for the writing
    // window checked too (a message is shown and nothing comes back). With
    // IncompatibilityCheck::Ask the writing window then asks whether to go on
    // when the lines hold a 配伍禁忌 or a toxic drug over its dose (nothing
    // comes back on 否).
    enum class IncompatibilityCheck { Skip, Ask };
    std::optional<QList<PrescriptionLine>> linesForAction(IncompatibilityCheck check = IncompatibilityCheck::Skip);
    // The 配伍禁忌 and dose findings of the lines as they stand, for the patient's sex.
    clinic::SafetyReport incompatibilities(const QList<PrescriptionLine>& lines) const;
    // The header's number boxes (剂数, 挂号费, 其它费): the message naming the
    // first whose text is no number within its range; empty when all read.
    QString headerNumberProblem() const;
    // Shows the lines that take part in a finding in red, the finding as the tooltip.
    void watchIncompatibilities();
    void markIncompatibleLines();
    void setLinesFrozen(bool frozen);
    // Prices again at once after a change of the lines, 剂数 or the fees:
    // both amount boxes take the new price, a typed amount included.
    void priceAgain();
    // Before printing or saving: when an amount box holds a typed amount
    // other than the priced one, asks which to use naming both; false when
    // the user cancels.
    bool settleTypedAmounts();
    // Deducts the lines (DeductStock). When the database says the
    // prescription was deducted already, asks first (default 否) and
    // deducts nothing on 否. `savedId` is a saved row whose 扣减库存次数
    // goes up with it. No value when the user declined.
    std::optional<SaveResult> deductAsking(const QList<PrescriptionLine>& lines, qint64 savedId);
    // After 剂数 changed on a deducted prescription: asks whether to deduct
    // or give back the difference (AdjustDeductedDoses).
    void offerDoseAdjustment();
    void linkRecord(const QString& recordId);

    PrescriptionFormKind m_kind;
    PrescriptionLineSet* m_lines = nullptr;
    bool m_linesFrozen = false;
    int m_tabSwitches = 0;
    QString m_linkKey;
    QList<clinic::IncompatibilityRule> m_rules; // read once when the window opens
    QList<clinic::DoseLimit> m_doseLimits;      // read once when the window opens
    clinic::DrugNameTable m_drugNames = clinic::builtInDrugNames(); // with the clinic's own writings
    PrescriptionPrice m_priced;  // the last price worked out (see priceAgain)
    int m_dosesDeclined = 0;     // a 剂数 whose stock adjustment the user declined
    QList<int> m_incompatibleRows;
    QList<int> m_uncheckedRows; // a toxic drug whose dose could not be checked
    clinic::SafetyReport m_findings; // of the lines as they stand
};
