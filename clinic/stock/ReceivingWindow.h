#pragma once

#include "clinic/stock/ReceivingOps.h"

#include <QDate>
#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// 进货: one delivery typed from its delivery note. The header (供应商, 日期,
// 送货单号), then the lines: a drug by its input code (Enter; the choice list
// of the line editors when several match) or from the picker (选药…), 数量, 进价 (the drug's 买入单价 to start
// with), 批号 and 有效期, each closed with Enter; Enter in 有效期 adds the line
// and returns to the drug box. "入库" posts the whole delivery in one
// transaction; the window then empties for the next one.
//
//   edtSupplier, dateEdit, edtNote        the header
//   edtDrug, edtQuantity, edtPrice, edtBatch, edtExpiry   the line being typed
//   tblLines                              the delivery's lines
//   btnPick 选药…  btnRemove 删除行  btnImport 从CSV导入…  btnPost 入库
class ReceivingWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ReceivingWindow(QWidget* parent = nullptr);

    void setToday(const QDate& today);
    // The drug box's input code looked up: one match is taken, several are offered.
    void lookUpDrug();
    // The typed line added to the delivery; a message when it is not complete.
    bool addTypedLine();
    void removeCurrentLine();
    void importCsv();
    void post();

    Receipt receipt() const;
    const QList<ReceiptLine>& lines() const { return m_lines; }
    void addLine(const ReceiptLine& line);

private:
    void showLines();

    QLineEdit* m_supplier;
    QDateEdit* m_date;
    QLineEdit* m_note;
    QLineEdit* m_drug;
    QLabel* m_drugLabel;
    QLineEdit* m_quantity;
    QLineEdit* m_price;
    QLineEdit* m_batch;
    QLineEdit* m_expiry;
    QTableWidget* m_table;
    QLabel* m_summary;
    std::optional<ReceiptLine> m_chosen; // the drug of the line being typed
    QList<ReceiptLine> m_lines;
};
