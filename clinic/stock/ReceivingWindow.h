#pragma once

#include "clinic/lines/DrugLookup.h"
#include "clinic/stock/ReceivingOps.h"

#include <QDate>
#include <QWidget>

class DrugChoiceTable;
class QDateEdit;
class QLabel;
class QueryRunner;
class QLineEdit;
class QPushButton;
class QTableWidget;

// 进货: one delivery typed from its delivery note. The header (供应商, 日期,
// 送货单号; Tab leaves the date box in one step), then the lines: a drug by
// its input code or its name, or from the picker (选药…), then 数量, 进价 (the
// drug's 买入单价 to start with), 批号 and 有效期, each closed with Enter;
// Enter in 有效期 adds the line and returns to the drug box. "入库" posts the
// whole delivery in one transaction (asking first when its 送货单号 and
// 供应商 were posted before); the window then empties for the next one.
//
// The drug box shows the line editors' ranked choice list as letters are
// typed (Up/Down choose, Enter takes, Esc closes). A delivery is of one
// stated grade: Enter never takes a grade nobody picked. On a drug that has
// several grades, Enter alone narrows the list to its grades with none
// chosen, and Up/Down then pick one.
//
//   edtSupplier, dateEdit, edtNote        the header
//   edtDrug, edtQuantity, edtPrice, edtBatch, edtExpiry   the line being typed
//   lstDrugs                              the choice list under edtDrug
//   lblDrug                               the chosen drug, or what to do next
//   tblLines                              the delivery's lines
//   btnPick 选药…  btnRemove 删除行  btnImport 从CSV导入…  btnPost 入库
class ReceivingWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ReceivingWindow(QWidget* parent = nullptr);

    void setToday(const QDate& today);
    // Enter in the drug box: takes the chosen entry of the open list (see
    // above), or looks the text up when no list is open (one match is
    // taken, several are offered, none is said).
    void drugEntered();
    // The entries of the choice list as shown (药品名,规格,单位 when a name
    // has several), and which one is chosen (-1: none).
    QStringList choiceCaptions() const;
    int chosenChoice() const;
    bool useCountsReady() const { return m_uses.has_value(); }
    // The typed line added to the delivery; a message when it is not complete.
    bool addTypedLine();
    void removeCurrentLine();
    void importCsv();
    void post();

    Receipt receipt() const;
    const QList<ReceiptLine>& lines() const { return m_lines; }
    void addLine(const ReceiptLine& line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showLines();
    void drugEdited(const QString& text);
    void showChoices(const QList<InputCodeMatch>& matches);
    void hideChoices();
    void moveChoice(int step);
    void takeDrug(const InputCodeMatch& drug);
    void readUseCounts();
    void showDateNote();

    QLineEdit* m_supplier;
    QDateEdit* m_date;
    QLineEdit* m_note;
    QLineEdit* m_drug;
    QLabel* m_drugLabel;
    QLineEdit* m_quantity;
    QLineEdit* m_price;
    QLineEdit* m_batch;
    QLineEdit* m_expiry;
    DrugChoiceTable* m_choiceList;
    QLabel* m_dateNote;
    QTableWidget* m_table;
    QLabel* m_summary;
    std::optional<ReceiptLine> m_chosen; // the drug of the line being typed
    QList<InputCodeMatch> m_choices;     // the entries of the open choice list
    bool m_picked = false;               // an entry was chosen with Up/Down
    QDate m_today;
    std::optional<DrugUseCounts> m_uses;
    QueryRunner* m_useReader = nullptr;
    QList<ReceiptLine> m_lines;
};
