#pragma once

#include <QWidget>

class DataGrid;
class DataSet;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The window "配伍禁忌" (MDI child, menu 药房管理): the rules a prescription
// is checked against, on two pages.
//
//   PageControl1   "配伍禁忌规则", "有毒药用量" and "本院药名"
//
// Page "配伍禁忌规则":
//   ADOQuery1      every rule, built-in ones first, in the read-only grid DBGridEh1
//   cbGroup        组别 of a new rule: 十八反 十九畏 妊娠禁用 妊娠慎用
//   edName         规则名
//   edSideA        甲方 drug names, separated by "、"
//   edSideB        乙方 drug names (empty for the pregnancy groups)
//   edSource       出处
//   btnAdd         "添加规则": adds the typed rule as the clinic's own
//   btnToggle      "停用/启用": switches the current rule off or on
//   btnDelete      "删除": deletes a rule of the clinic's own (built-in ones
//                  can only be switched off)
//   btnRefresh     "刷新"
//
// Page "有毒药用量" (the dose check):
//   ADOQuery2      every drug of the pharmacopoeia's dose table, its range and,
//                  apart from it, the clinic's own, in the read-only grid DBGridEh2
//   edDoseName     药名 (filled from the current row)
//   edDoseLowest   本院最低 (克)     edDoseHighest  本院最高 (克)
//   edDoseNote     备注
//   btnSetDose     "设定本院用量": the typed range replaces the built-in one
//   btnResetDose   "恢复药典用量": removes the clinic's own range
//
// Page "本院药名" (the clinic's own writings, apart from the built-in ones):
//   ADOQuery3      写法, 药名, 备注 of the table 本院药名, in the read-only grid DBGridEh3
//   edLocalWriting 写法 (filled from the current row)
//   edLocalName    the 药名 of the tables it means
//   chkNotRuleDrug "不是规则中的药": the writing means no drug of the rules
//   edLocalNote    备注
//   btnSetName     "保存写法"      btnDeleteName  "删除写法"
class TfrmIncompatibility : public QWidget
{
    Q_OBJECT

public:
    // Builds the window and reads the rules; throws when they cannot be read.
    explicit TfrmIncompatibility(QWidget* parent = nullptr);

    void btnAddClick();
    void btnToggleClick();
    void btnDeleteClick();
    void btnRefreshClick();
    void btnSetDoseClick();
    void btnResetDoseClick();
    void DBGridEh2CellClick();
    void btnSetNameClick();
    void btnDeleteNameClick();
    void DBGridEh3CellClick();

private:
    QWidget* buildRulesPage();
    QWidget* buildDosePage();
    QWidget* buildNamesPage();
    void rereadNames();
    void reread();
    void rereadDoses();
    qint64 currentRuleId() const;

    DataSet* ADOQuery1;
    DataGrid* DBGridEh1;
    QComboBox* cbGroup;
    QLineEdit* edName;
    QLineEdit* edSideA;
    QLineEdit* edSideB;
    QLineEdit* edSource;
    QPushButton* btnAdd;
    QPushButton* btnToggle;
    QPushButton* btnDelete;
    QPushButton* btnRefresh;
    QTabWidget* PageControl1;
    DataSet* ADOQuery2;
    DataGrid* DBGridEh2;
    QLineEdit* edDoseName;
    QLineEdit* edDoseLowest;
    QLineEdit* edDoseHighest;
    QLineEdit* edDoseNote;
    QPushButton* btnSetDose;
    QPushButton* btnResetDose;
    DataSet* ADOQuery3;
    DataGrid* DBGridEh3;
    QLineEdit* edLocalWriting;
    QLineEdit* edLocalName;
    QCheckBox* chkNotRuleDrug;
    QLineEdit* edLocalNote;
    QPushButton* btnSetName;
    QPushButton* btnDeleteName;
};
