#pragma once

#include "clinic/common/Openers.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class DataGrid;
class DataSet;
class FieldBinder;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The medical record window "病历管理" (an MDI child): one patient's record
// (病历表), always in editing (an existing record) or being inserted (a new
// one) while the window is open; nothing is written until "保存".
//
//   ADOQuery1             the one record shown; every record control is bound to it
//   ADOQuery2             the prescriptions (药方主表) written against the record
//   bsSkinDBEdit1         姓名       bsSkinDBComboBox1  性别 (男, 女)
//   bsSkinDBComboBox2     年龄 (01岁 … 99岁)
//   bsSkinDBEdit2         联系方式   bsSkinDBEdit5      身份证号
//   bsSkinDBEdit3         首诊日期 (read-only)
//   bsSkinDBEdit4         病历编号 (read-only)
//   bsSkinDBEdit6         ID, hidden: the saved record's ID
//   bsSkinButton1         保存 (Ctrl+S)
//   PageControl1          pages TabSheet1 "病历主体" and TabSheet2 "相关处方"
//   PageControl2          the seven sections, DBMemo1 … DBMemo7 (药物过敏史 主诉
//                         病史 体检 诊断 处理意见 复诊记录)
//   DBGridEh1             the prescription list, read-only: 单据号 日期 医师
//   bsSkinButton2         查看关联药方: the current prescription in the history window
//   bsSkinButton3         开药方: a new prescription linked to this record; it
//                         tells this window when it saves, and the list is read again
class Tfrmill : public QWidget, public PrescriptionSavedListener
{
    Q_OBJECT

public:
    explicit Tfrmill(QWidget* parent = nullptr);

    // Shows a record: an existing one (by 病历表.ID) in editing, or, for an
    // empty ID, a new one stamped with the clock's time.
    void prepare(const QString& recordId);
    QString recordId() const { return m_recordId; }

    // The clock that stamps new records (the local time unless a test sets one).
    static void setClock(std::function<QDateTime()> clock);

    void bsSkinButton1Click(); // 保存
    void bsSkinButton2Click(); // 查看关联药方
    void bsSkinButton3Click(); // 开药方
    void PageControl1Change(int page);

    // A prescription opened from here was saved to the history.
    void prescriptionSaved() override;

private:
    void buildWidgets();
    void fillAgeList();
    void loadPrescriptionList();

    QString m_recordId;
    DataSet* ADOQuery1;
    DataSet* ADOQuery2;
    FieldBinder* m_binder = nullptr;
    QLineEdit* bsSkinDBEdit1;
    QComboBox* bsSkinDBComboBox1;
    QComboBox* bsSkinDBComboBox2;
    QLineEdit* bsSkinDBEdit2;
    QLineEdit* bsSkinDBEdit3;
    QLineEdit* bsSkinDBEdit4;
    QLineEdit* bsSkinDBEdit5;
    QLineEdit* bsSkinDBEdit6;
    QPushButton* bsSkinButton1;
    QTabWidget* PageControl1;
    QTabWidget* PageControl2;
    QList<QPlainTextEdit*> m_sectionMemos;
    DataGrid* DBGridEh1;
    QPushButton* bsSkinButton2;
    QPushButton* bsSkinButton3;
};
